/*
 * Seeds a store into a database in a temporary directory, shows a window over it and drives the
 * till's dialogs there with mouse clicks and key events. The constructor does all the setting up,
 * and a test then signs in a member and opens a dialog itself. The helpers keep no pointer to a
 * sheet: entry, press and figure go through sheet(), which drains the events and searches afresh.
 * Typing goes to whichever widget has the focus, so the window has to be active.
 */
#include "pos_keypad_dialog_support.h"

#include "app_state/session/app_session.h"
#include "app_state/session/unlock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "features/pos/dialogs/entry_views.h"
#include "features/pos/dialogs/number_entry.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/num_pad.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "screen_grab.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tarlex::test {

// The path lies in m_dir, which is declared before m_container and so exists before it and is
// removed after it.
PosDialogWindow::PosDialogWindow(const QString& language, QSize size)
    : m_container(std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
        databasePathProvider.overrideWithValue(m_dir.filePath(QStringLiteral("t.sqlite"))) }))
{
    AppDatabase& app = *m_container->read(appDatabaseProvider);
    const QDateTime now = m_container->read(appClockProvider)->now();
    // The store goes in first because the members below refer to it as "s1".
    insert(app.db(), app.stores(),
        StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Corner Shop"), QStringLiteral("IQD"), now));
    struct Seed {
        const char* id;
        const char* name;
        const char* role;
    };
    // All three are stored as active and without a PIN, "gone" included, so a test that needs an
    // inactive member has to change the row itself.
    for (const Seed& s : { Seed { "owner", "Nour", "OWNER" }, Seed { "cashier", "Lina", "CASHIER" },
             Seed { "gone", "Omar", "CASHIER" } }) {
        MembersCompanion row = MembersCompanion::insert(QString::fromLatin1(s.id), QStringLiteral("s1"),
            QString::fromUtf8(s.name), QString::fromLatin1(s.role), now);
        row.isActive = true;
        row.withoutPin = true;
        insert(app.db(), app.members(), row);
    }
    // The mode is set both in the stored settings and in the session, which is pointed at the
    // store seeded above. Choosing a member is left to signIn.
    m_container->read(kvRepositoryProvider)->appMode().set(QStringLiteral("offline"));
    m_container->notifier(app::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));

    const AppLocale locale = AppLocale::fromTag(language);
    new LocalizationScope(lookupAppLocalizations(locale), &m_window);
    applyTheme(m_window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    ui::setReduceMotion(m_window, true);
    m_window.resize(size);
    m_window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    // type() and key() rely on QApplication::focusWidget(), which is null while no window of the
    // application is active.
    QApplication::setActiveWindow(&m_window);
    drainEvents();
}

PosDialogWindow::~PosDialogWindow()
{
    // The widgets go before the container they read.
    for (QWidget* child : m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // Runs what the deletions have posted while the window and the container still exist.
    drainEvents();
}

MemberRow PosDialogWindow::member(const QString& id)
{
    // The id has to be that of a stored member, as the result is dereferenced as it comes.
    return *m_container->read(storeRepositoryProvider)->member(id);
}

void PosDialogWindow::signIn(const QString& id)
{
    app::unlockMember(*m_container, member(id));
}

ui::AdaptiveSheet* PosDialogWindow::sheet()
{
    drainEvents();
    // A sheet that has closed may still be a child of the window for a while, so only a visible
    // one counts.
    for (ui::AdaptiveSheet* sheet : m_window.findChildren<ui::AdaptiveSheet*>())
        if (sheet->isVisible())
            return sheet;
    return nullptr;
}

pos::NumberEntry* PosDialogWindow::entry()
{
    ui::AdaptiveSheet* open = sheet();
    return open ? open->findChild<pos::NumberEntry*>() : nullptr;
}

// A failed ASSERT leaves this helper only. The calling test goes on to its next statement.
void PosDialogWindow::press(std::initializer_list<const char*> keys)
{
    pos::NumberEntry* target = entry();
    ASSERT_NE(target, nullptr);
    for (const char* name : keys) {
        const QString key = QString::fromLatin1(name);
        // The name "7" becomes numpad-7. "00" and "." share one object name, numpad-extra, as the
        // pad has a single extra key.
        QString object = QStringLiteral("numpad-") + key;
        if (key == QLatin1String("back"))
            object = QStringLiteral("numpad-backspace");
        else if (key == QLatin1String("00") || key == QLatin1String("."))
            object = QStringLiteral("numpad-extra");
        ui::PadKey* pad = target->pad()->key(object);
        ASSERT_NE(pad, nullptr) << name;
        QTest::mouseClick(pad, Qt::LeftButton);
    }
    drainEvents();
}

void PosDialogWindow::type(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(focus, c.toLatin1());
        } else {
            // A character without a key of its own on the test keyboard, sent as typed.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &press);
        }
        // A key may move the focus, so the next character goes to whatever has it now.
        focus = QApplication::focusWidget();
    }
    drainEvents();
}

void PosDialogWindow::key(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
    drainEvents();
}

// Missing parts come back as marker texts, so a failed comparison shows whether the sheet or the
// figure was absent.
QString PosDialogWindow::figure()
{
    ui::AdaptiveSheet* open = sheet();
    if (!open)
        return QStringLiteral("<no sheet>");
    const auto figures = open->findChildren<pos::FitFigure*>();
    return figures.isEmpty() ? QStringLiteral("<no figure>") : figures.front()->text();
}

void PosDialogWindow::grab(const QString& name)
{
    drainEvents();
    EXPECT_FALSE(testing::saveScreenGrab(m_window, name).isEmpty());
}

// The clock reads m_now at each call, so a later advance() is seen by whoever holds it. It must
// not be called after the window is gone.
std::function<std::chrono::microseconds()> PosDialogWindow::keyClock()
{
    return [this] { return m_now; };
}

} // namespace tarlex::test
