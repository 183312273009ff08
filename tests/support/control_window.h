#pragma once

// A shown window for driving shared controls: it speaks one language, wears the light theme
// without motion, mirrors for right-to-left languages and lays its content out in a column.

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSize>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace tarlex::test {

struct ControlWindow {
    explicit ControlWindow(const char* tag = "en", QSize size = { 800, 900 })
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &root);
        ui::applyTheme(root, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        ui::setReduceMotion(root, true);
        root.setLayoutDirection(isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight);
        column = new QVBoxLayout(&root);
        root.resize(size);
        root.show();
    }
    template <class W> W* find(const QString& key) const { return root.findChild<W*>(key); }
    QWidget root;
    QVBoxLayout* column = nullptr;
};

// The events of this turn handed out, and the widgets it deleted later gone.
inline void endControlTurn()
{
    drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types `text` key by key; letters outside ASCII come as key events carrying their text, as an
// input method delivers them.
inline void typeControlKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(widget, QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace tarlex::test
