#pragma once

// A window themed as the till in one language, for the till's widget tests.

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QWidget>

namespace tarlex::testing {

struct TillWindow {
    explicit TillWindow(const char* language = "en", bool dark = true, QSize size = QSize(1280, 800))
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(language));
        ui::applyTheme(window, ui::TarlexTheme::till(dark, locale));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        window.resize(size);
    }
    QWidget window;
};

} // namespace tarlex::testing
