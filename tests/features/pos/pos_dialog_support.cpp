/*
 * Builds a shown, active window over a seeded store and drives the till's dialogs in it through
 * simulated mouse and key events. Lookups start from the visible sheet, and the input helpers
 * drain the event loop at the end, so a test can check the result on its next line. Keyboard
 * helpers send to the focused widget, which is why the constructor activates the window. The
 * ASSERTs in the helpers leave only the helper: the test goes on with the failure recorded.
 */
#include "pos_dialog_support.h"

#include "app_state/lock/pin_check.h"
#include "app_state/session/app_session.h"
#include "app_state/session/unlock.h"
#include "core/security/pin_hash.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "features/pos/view/dialogs/entry_views.h"
#include "features/pos/view/dialogs/number_entry.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/num_pad.h"
#include "ui/controls/pin_pad.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tarlex::test {

namespace {

// The till's own overrides come first and the test's extra ones are appended after them.
std::vector<state::Override> tillDialogOverrides(std::vector<state::Override> extra)
{
    std::vector<state::Override> all {
        // The dialogs run on the system's clock: a rate set after another one is the later.
        appClockProvider.overrideWith([](state::Ref&) { return std::make_shared<AppClock>(); }),
        app_state::pinVerifierProvider.overrideWithValue(
            app_state::PinVerifier([](const QString& pin, const QString& hash, std::function<void(bool)> done) {
                // Calls back before returning, so the outcome of a PIN needs no waiting for
                // another thread.
                done(PinHash::verify(pin, hash));
            })),
    };
    for (state::Override& o : extra)
        all.push_back(std::move(o));
    return all;
}

// A supermarket, the column's default, in Baghdad's time.
void supermarketInBaghdad(AppDatabase& app)
{
    // An update and not an insert: the row "s1" must already exist, otherwise nothing changes.
    StoresCompanion store;
    store.businessTypeKey = QStringLiteral("SUPERMARKET");
    store.timezone = QStringLiteral("Asia/Baghdad");
    update(app.db(), app.stores(), store, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
}

} // namespace

TillDialogWindow::TillDialogWindow(const QString& language, QSize size, std::vector<state::Override> extra)
    : m_language(language)
    , m_store(nullptr, "offline", supermarketInBaghdad, tillDialogOverrides(std::move(extra)))
{
    // Staff rows are written before the window is shown, so a dialog opened by the test finds both
    // members.
    addMember(QStringLiteral("owner"), QStringLiteral("Nour"), QStringLiteral("OWNER"), QStringLiteral("2580"));
    addMember(QStringLiteral("cashier"), QStringLiteral("Lina"), QStringLiteral("CASHIER"), QStringLiteral("1470"));

    const AppLocale locale = AppLocale::fromTag(language);
    // Language and theme are set on the window before it is shown. The scope is handed the window
    // as its parent, which is why no pointer to it is kept.
    new LocalizationScope(lookupAppLocalizations(locale), &m_window);
    applyTheme(m_window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    // Without animations a sheet is in its final state once the events are drained, which the
    // lookups and grabs count on.
    ui::setReduceMotion(m_window, true);
    m_window.resize(size);
    m_window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    // Key events of type() and key() go to QApplication::focusWidget(), which is null as long as
    // no window is active.
    QApplication::setActiveWindow(&m_window);
    drainEvents();
}

// Only direct children are deleted, because each takes its own children with it; a recursive list
// would still hold pointers to widgets already gone.
TillDialogWindow::~TillDialogWindow()
{
    // The widgets go before the container they read.
    for (QWidget* child : m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // Runs what the deletions have posted while the window and the container still exist.
    drainEvents();
}

void TillDialogWindow::addMember(
    const QString& id, const QString& name, const QString& role, const std::optional<QString>& pin)
{
    AppDatabase& app = *container().read(appDatabaseProvider);
    MembersCompanion row
        = MembersCompanion::insert(id, QStringLiteral("s1"), name, role, container().read(appClockProvider)->now());
    row.isActive = true;
    // Having no PIN is stored as an explicit flag, not just as a missing hash.
    if (pin)
        row.pinHash = std::optional<QString>(PinHash::hash(*pin));
    else
        row.withoutPin = true;
    insert(app.db(), app.members(), row);
}

// The row stays and only its flag changes, so member() can still be asked for it.
void TillDialogWindow::deactivate(const QString& id)
{
    AppDatabase& app = *container().read(appDatabaseProvider);
    MembersCompanion patch;
    patch.isActive = false;
    update(app.db(), app.members(), patch, QStringLiteral("user_id = ?"), { id });
}

MemberRow TillDialogWindow::member(const QString& id)
{
    return *container().read(storeRepositoryProvider)->member(id);
}

// Goes straight to the unlock step with a freshly read row; no PIN is entered on the way.
void TillDialogWindow::signIn(const QString& id)
{
    app_state::unlockMember(container(), member(id));
}

// While a sheet is open, widgets of the window beneath it are out of reach for find() and click(),
// even under the same name.
QWidget* TillDialogWindow::searchRoot()
{
    ui::AdaptiveSheet* open = sheet();
    return open ? static_cast<QWidget*>(open) : &m_window;
}

ui::AdaptiveSheet* TillDialogWindow::sheet()
{
    // Drained first, so a sheet that was just opened or closed is seen in its new state. Hidden
    // sheets that have not been deleted yet are passed over.
    drainEvents();
    for (ui::AdaptiveSheet* open : m_window.findChildren<ui::AdaptiveSheet*>())
        if (open->isVisible())
            return open;
    return nullptr;
}

// A missing target is no test failure by itself, so the caller has to check the result. The target
// is not touched after the click, which may have destroyed it.
bool TillDialogWindow::click(const QString& name)
{
    auto* target = find<QWidget>(name);
    if (!target)
        return false;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    drainEvents();
    return true;
}

ui::PinPad* TillDialogWindow::pad()
{
    // A null name matches any object name, so this is the first visible PinPad.
    return find<ui::PinPad>(QString());
}

void TillDialogWindow::typePin(const QString& digits)
{
    ui::PinPad* target = pad();
    ASSERT_NE(target, nullptr);
    // Qt's digit keys are consecutive, so '2' minus '0' gives Qt::Key_2. The text must hold
    // nothing but the digits 0 to 9.
    for (const QChar c : digits)
        QTest::keyClick(target, Qt::Key(Qt::Key_0 + (c.unicode() - u'0')));
    // The four digits of 2580 are followed by Return; a PIN of six is sent without it.
    if (digits.size() < 6)
        QTest::keyClick(target, Qt::Key_Return);
    drainEvents();
}

void TillDialogWindow::dismiss()
{
    ui::AdaptiveSheet* open = sheet();
    ASSERT_NE(open, nullptr);
    QTest::keyClick(open, Qt::Key_Escape);
    drainEvents();
}

pos::NumberEntry* TillDialogWindow::entry()
{
    ui::AdaptiveSheet* open = sheet();
    return open ? open->findChild<pos::NumberEntry*>() : nullptr;
}

void TillDialogWindow::press(std::initializer_list<const char*> keys)
{
    // Looked up once for the whole sequence, and events are drained only after the last key, so
    // all the keys belong to the same entry.
    pos::NumberEntry* target = entry();
    ASSERT_NE(target, nullptr);
    for (const char* name : keys) {
        const QString key = QString::fromLatin1(name);
        // "7" becomes numpad-7. The double zero and the decimal point share the object name
        // numpad-extra, so either spelling presses the same key.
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

void TillDialogWindow::type(const QString& text)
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
        // Read again after every character, because a key may have moved the focus to another
        // field.
        focus = QApplication::focusWidget();
    }
    drainEvents();
}

void TillDialogWindow::key(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
    drainEvents();
}

// A missing sheet or figure comes back as a marker text, so the caller's comparison fails with the
// reason in its message.
QString TillDialogWindow::figure()
{
    ui::AdaptiveSheet* open = sheet();
    if (!open)
        return QStringLiteral("<no sheet>");
    const auto figures = open->findChildren<pos::FitFigure*>();
    return figures.isEmpty() ? QStringLiteral("<no figure>") : figures.front()->text();
}

void TillDialogWindow::useDarkTheme()
{
    // The language stays the one the window was built with; only the surface changes.
    applyTheme(m_window, ui::TarlexTheme::forLocale(ui::TarlexSurface::dark, AppLocale::fromTag(m_language)));
    drainEvents();
}

void TillDialogWindow::grab(const QString& name)
{
    drainEvents();
    // The language is appended, as in pos-quantity-dark-en, so grabs of two languages do not
    // overwrite each other. An empty result fails the test.
    EXPECT_FALSE(testing::saveScreenGrab(m_window, name + QLatin1Char('-') + m_language).isEmpty());
}

std::function<std::chrono::microseconds()> TillDialogWindow::keyClock()
{
    // The function reads m_now through this, so it must not be called after the window is gone.
    // The clock starts at one second, and advance(50 ms) takes it to 1,050,000 microseconds.
    return [this] { return m_now; };
}

} // namespace tarlex::test
