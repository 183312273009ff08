#pragma once

// A window for the store settings screens over the store of settings_store.h, in the
// language, direction and theme of the test.

#include "features/settings/settings_store.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "ui/container_scope.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>

namespace tarlex::store_settings::settings_window {

class SettingsWindow : public SettingsStore {
public:
    // `role` "OWNER" or "CASHIER"; `mode` the app mode; `extra` further overrides.
    explicit SettingsWindow(const char* role, const char* locale = "en", const char* mode = "offline",
        const std::function<void(AppDatabase&)>& seed = {}, std::vector<state::Override> extra = {})
        : SettingsStore(role, mode, seed, std::move(extra))
    {
        ui::attachContainerScope(window, *container);
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(locale));
        new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        window.setLayoutDirection(QByteArray(locale) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(800, 1100);
    }
    ~SettingsWindow()
    {
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    template <class W> W* show(W* screen)
    {
        window.layout()->addWidget(screen);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        settle();
        return screen;
    }

    // As a running event loop would, this also deletes what was put aside with deleteLater
    // (closed sheets, rebuilt rows), so that finding a widget by name finds the live one.
    void settle()
    {
        test::drainEvents();
        EXPECT_TRUE(test::stepDone()) << "the window never came to rest";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::drainEvents();
    }

    template <class W = QWidget> W* find(const QString& name) const { return window.findChild<W*>(name); }

    void grab(const QString& name) { testing::saveScreenGrab(window, name); }

    // The text of the newest notice shown, empty without one.
    QString notice() const
    {
        const QList<QLabel*> labels = window.findChildren<QLabel*>(QStringLiteral("notice-message"));
        return labels.isEmpty() ? QString() : labels.back()->text();
    }

    QWidget window;
};

} // namespace tarlex::store_settings::settings_window
