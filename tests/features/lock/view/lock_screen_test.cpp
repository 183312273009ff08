/*
 * Runs the lock screen in a real window, with LockWindow playing the session side. Its actions
 * decide how a member signs in, hold PIN checks back until finishChecks answers them, count
 * failures and hand new state to the screen through publish. A PIN thus goes from the pad to
 * checkPin, waits in checks, and comes back as a hint, a pause or an entered member. State reaches
 * the screen by a queued call, so a test drains events after publish before it looks at the
 * screen. The layout tests resize the window and measure what stands there.
 */
#include "data/providers/data_providers.h"
#include "features/lock/view/lock_screen.h"
#include "features/lock/view/pin_panel.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/num_pad.h"
#include "ui/controls/pin_pad.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace lock_screen_test {

namespace {

using namespace tarlex;
using namespace tarlex::lock;

// A member with neither a PIN nor the withoutPin flag cannot sign in at all, which some tests
// need.
MemberRow member(
    const char* id, const char* name, const char* role, std::optional<QString> pin, bool withoutPin = false)
{
    MemberRow row;
    row.userId = QString::fromLatin1(id);
    row.name = QString::fromUtf8(name);
    row.roleKey = QString::fromLatin1(role);
    // The test's "hash" is the PIN itself; its check compares the two.
    row.pinHash = std::move(pin);
    row.isActive = true;
    row.withoutPin = withoutPin;
    return row;
}

// The lock screen in a window, over a device whose PIN attempts follow the pause ladder's
// first step: four wrong PINs show the hint, the fifth pauses for 30 seconds.
struct LockWindow {
    explicit LockWindow(
        std::vector<MemberRow> members, const char* tag = "en", QString appMode = QStringLiteral("offline"))
        : wall(QDateTime(QDate(2026, 3, 7), QTime(9, 41, 0), Qt::UTC))
        , clock(std::make_shared<AppClock>(wall, elapsed))
        , container({ appClockProvider.overrideWithValue(clock) })
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // With motion reduced, the tests need not wait for animations to end.
        ui::setReduceMotion(window, true);
        view.members = LockView::Members::data;
        view.list = std::move(members);
        view.storeName = QStringLiteral("Corner Shop");
        view.timeZone = QStringLiteral("Asia/Baghdad");
        view.appMode = std::move(appMode);
        screen = new LockScreen(container, actions(), view, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(1200, 800);
        window.show();
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Qt gives a widget the keyboard focus only while its window is the active one.
        QApplication::setActiveWindow(&window);
        tarlex::test::drainEvents();
    }

    // The callbacks capture this LockWindow and not a screen. They go on working after the screen
    // is deleted, and a second screen made with them shares the same counters.
    LockActions actions()
    {
        return { .signIn =
                     [](const MemberRow& m) {
                         // A stored PIN wins over withoutPin, and an empty hash counts as no PIN.
                         if (m.pinHash && !m.pinHash->isEmpty()) {
                             return SignIn::pin;
                         }
                         return m.withoutPin ? SignIn::tap : SignIn::none;
                     },
            .checkPin =
                [this](const MemberRow&, const QString& pin, const QString& hash, std::function<void(bool)> answer) {
                    // The comparison is made now but the answer is kept back, so a test can let
                    // something happen in between, such as the screen being deleted.
                    checks.push_back({ pin == hash, std::move(answer) });
                },
            .whenAttemptsLoaded = [](std::function<void()> then) { then(); },
            .failed =
                [this](const QString& userId) {
                    // Noted for every report, also during a pause, while failures below counts
                    // only those outside one.
                    failedFor << userId;
                    if (view.pauseLeft >= 1) {
                        return;
                    }
                    // Failures 1 to 4 publish no pause and the hint. The fifth publishes 30
                    // seconds and sets the count back to 0, so that five more are needed after the
                    // pause.
                    if (++failures < 5) {
                        publish(0, true);
                    } else {
                        failures = 0;
                        publish(30, true);
                    }
                },
            .succeeded =
                [this](const QString&) {
                    failures = 0;
                    publish(0, false);
                },
            .clearHint =
                [this] {
                    // Left alone during a pause: publishing here would set pauseLeft to 0 and end
                    // the pause early.
                    if (view.hint && view.pauseLeft < 1) {
                        publish(0, false);
                    }
                },
            .enter = [this](const MemberRow& m) { entered << m.userId; } };
    }

    // Changes view at once but the screen only in a later turn of the event loop. A test that
    // reads lock.view needs no drain for it; one that reads the screen does. The queued call reads
    // view when it runs, so two calls in one turn both hand over the later values.
    void publish(int pauseLeft, bool hint)
    {
        view.pauseLeft = pauseLeft;
        view.hint = hint;
        // The window is the context of the queued call, so Qt drops the call once the window is
        // gone. This pointer covers the other case, a screen deleted while its window stays.
        QPointer<LockScreen> alive(screen);
        // The session side reports at the end of the turn, as the provider bridge does.
        QMetaObject::invokeMethod(
            &window,
            [alive, this] {
                if (alive) {
                    alive->setView(view);
                }
            },
            Qt::QueuedConnection);
    }

    // Runs the pending background checks.
    void finishChecks()
    {
        // Taken out first, because an answer may lead to a new check, which would change the list
        // while it is being walked.
        auto pending = std::move(checks);
        checks.clear();
        for (auto& [right, answer] : pending) {
            answer(right);
        }
        tarlex::test::drainEvents();
    }

    // Null while no PIN panel is shown and during a pause. The pad after a pause is a new one, so
    // fetch it each time and do not keep the pointer.
    ui::PinPad* pad() const { return screen->pinPanel() ? screen->pinPanel()->pad() : nullptr; }
    // Return submits the entry. A failed assertion ends only this helper, and the calling test
    // goes on.
    void typePin(const char* digits)
    {
        ui::PinPad* target = pad();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, QString::fromLatin1(digits));
        QTest::keyClick(target, Qt::Key_Return);
        tarlex::test::drainEvents();
    }

    // The order of these fields counts: clock is built from wall and elapsed, and container from
    // clock. The window comes after them, so it and the screen inside it are destroyed while the
    // container still exists.
    FakeClock wall;
    FakeMonotonicClock elapsed;
    std::shared_ptr<AppClock> clock;
    state::ProviderContainer container;
    QWidget window;
    // The state last published, and also what the actions read to tell whether a pause is running.
    LockView view;
    LockScreen* screen = nullptr;
    // For each pending check, whether the PIN was right and the callback that still waits for the
    // answer.
    std::vector<std::pair<bool, std::function<void(bool)>>> checks;
    int failures = 0;
    QStringList failedFor;
    QStringList entered;
};

// Covers the three answers signIn can give: PIN, tap and none. Tests pick members by index, so the
// order counts: staff[0] has the PIN 1234 and staff[3] has no way in.
const std::vector<MemberRow> staff { member("u-owner", "Sara Ahmed", "OWNER", QStringLiteral("1234")),
    member("u-cash", "Omar Ali", "CASHIER", QStringLiteral("5678")),
    member("u-tap", "Lina", "CASHIER", std::nullopt, true), member("u-none", "Noor", "CASHIER", std::nullopt) };

// Wrong PINs show the hint and count; the fifth starts the pause, during which no pad is
// shown; after it a fresh pad takes the right PIN, which signs the member in.
TEST(LockScreen, WrongPinsPauseThenTheRightPinEnters)
{
    LockWindow lock(staff);
    QTest::mouseClick(lock.screen->findChild<QAbstractButton*>(QStringLiteral("lock-member-u-owner")), Qt::LeftButton);
    tarlex::test::drainEvents();
    ASSERT_NE(lock.pad(), nullptr);
    EXPECT_EQ(lock.pad()->objectName(), QStringLiteral("pin-u-owner"));

    for (int attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        lock.typePin("9999");
        lock.finishChecks();
        EXPECT_EQ(lock.view.pauseLeft, 0);
        EXPECT_EQ(lock.pad()->entry(), QString()) << "a rejected PIN empties the pad";
        EXPECT_EQ(lock.screen->findChild<QLabel*>(QStringLiteral("pin-error"))->accessibleName(),
            QStringLiteral("Wrong PIN. Please try again."));
    }
    // The first new digit takes the hint away.
    QTest::keyClick(lock.pad(), Qt::Key_1);
    tarlex::test::drainEvents();
    EXPECT_FALSE(lock.view.hint);
    EXPECT_TRUE(lock.screen->findChild<QLabel*>(QStringLiteral("pin-error"))->accessibleName().isEmpty());
    EXPECT_EQ(lock.pad()->entry(), QStringLiteral("1")) << "the hint going does not rebuild the pad";
    // Empties the pad, so that the digit 1 does not become part of the PIN typed next.
    QTest::keyClick(lock.pad(), Qt::Key_Escape);

    // The fifth failure. Taking the hint away in between did not reset the count, as publish
    // leaves failures alone.
    lock.typePin("8888");
    lock.finishChecks();
    EXPECT_EQ(lock.view.pauseLeft, 30);
    EXPECT_EQ(lock.pad(), nullptr) << "nothing can be typed during the pause";
    // This pointer is used again below: the countdown has to change the text of the same label and
    // not replace it.
    auto* pause = lock.screen->findChild<QLabel*>(QStringLiteral("pin-pause-text"));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->text(), QStringLiteral("Too many attempts. Please try again in 30 seconds."));
    EXPECT_EQ(lock.failedFor.size(), 5);

    // The countdown, then the end of the pause.
    lock.publish(1, true);
    tarlex::test::drainEvents();
    EXPECT_EQ(pause->text(), QStringLiteral("Too many attempts. Please try again in 1 second."));
    lock.publish(0, false);
    tarlex::test::drainEvents();
    ASSERT_NE(lock.pad(), nullptr);
    EXPECT_EQ(lock.pad()->entry(), QString());

    // Typed on the number pad with clicks this time.
    for (const char* digit : { "1", "2", "3", "4" }) {
        QTest::mouseClick(
            lock.pad()->numPad()->key(QStringLiteral("numpad-") + QString::fromLatin1(digit)), Qt::LeftButton);
    }
    // The extra key submits the entry, as Return does on the keyboard.
    QTest::mouseClick(lock.pad()->numPad()->key(QStringLiteral("numpad-extra")), Qt::LeftButton);
    tarlex::test::drainEvents();
    lock.finishChecks();
    EXPECT_EQ(lock.entered, QStringList { QStringLiteral("u-owner") });
    EXPECT_EQ(lock.failures, 0);
}

// A check that ends after its screen has gone signs nobody in; a wrong one still counts.
TEST(LockScreen, ChecksThatEndAfterTheScreenHasGone)
{
    LockWindow lock(staff);
    lock.screen->tap(staff[0]);
    std::vector<bool> answers;
    // The first PIN is wrong and the second right. Both checks are still pending when the screen
    // is deleted, and both must answer false, since the right PIN may no longer sign anyone in.
    lock.screen->verify(staff[0], QStringLiteral("0000"), [&](bool ok) { answers.push_back(ok); });
    lock.screen->verify(staff[0], QStringLiteral("1234"), [&](bool ok) { answers.push_back(ok); });
    delete lock.screen;
    // pad() and typePin go through this pointer, so they cannot be used from here on; finishChecks
    // does not need it.
    lock.screen = nullptr;
    lock.finishChecks();
    EXPECT_EQ(answers, (std::vector<bool> { false, false }));
    EXPECT_EQ(lock.failedFor, QStringList { QStringLiteral("u-owner") });
    EXPECT_TRUE(lock.entered.isEmpty());
}

TEST(LockScreen, WhoCanSignInAndHow)
{
    {
        SCOPED_TRACE("one PIN member: the panel shows at once, with no way back");
        // Noor cannot sign in, which leaves Sara as the only choice.
        LockWindow lock({ staff[0], staff[3] });
        lock.window.resize(600, 800);
        tarlex::test::drainEvents();
        EXPECT_FALSE(lock.screen->wide());
        ASSERT_NE(lock.pad(), nullptr);
        EXPECT_EQ(lock.screen->findChild<QWidget*>(QStringLiteral("lock-back")), nullptr);
    }
    {
        SCOPED_TRACE("a member without PIN enters with one tap, even during a pause");
        LockWindow lock(staff);
        // The pause holds back PIN entry only: Lina's tap needs no check and reports no failure.
        lock.publish(25, true);
        tarlex::test::drainEvents();
        QTest::mouseClick(
            lock.screen->findChild<QAbstractButton*>(QStringLiteral("lock-member-u-tap")), Qt::LeftButton);
        EXPECT_EQ(lock.entered, QStringList { QStringLiteral("u-tap") });
        EXPECT_TRUE(lock.failedFor.isEmpty());
        EXPECT_FALSE(lock.screen->findChild<QAbstractButton*>(QStringLiteral("lock-member-u-none"))->isEnabled());
    }
    {
        SCOPED_TRACE("nobody who can sign in, in local mode: no hint, no sync, no forgot button");
        LockWindow lock({ staff[3] });
        EXPECT_NE(lock.screen->findChild<QWidget*>(QStringLiteral("lock-nobody")), nullptr);
        EXPECT_EQ(lock.screen->findChild<QWidget*>(QStringLiteral("lock-forgot")), nullptr);
    }
    {
        SCOPED_TRACE("the last user of this run is preselected");
        LockWindow lock(staff);
        // The last user has to be in the view the screen is made from, because the choice is read
        // straight after construction, before any event runs.
        LockView view = lock.view;
        view.lastUser = QStringLiteral("u-cash");
        auto* again = new LockScreen(lock.container, lock.actions(), view, &lock.window);
        EXPECT_EQ(again->selectedMember()->userId, QStringLiteral("u-cash"));
    }
}

TEST(LockScreen, LayoutByWidth)
{
    LockWindow lock(staff);
    // Both limits are tested from either side: 719 and 720 for the wide layout, 1099 and 1100 for
    // a side panel of 400 or 460. In the narrow row side is not read.
    struct Case {
        int width;
        bool wide;
        int side;
    } cases[] = { { 719, false, 0 }, { 720, true, 400 }, { 1099, true, 400 }, { 1100, true, 460 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        lock.window.resize(c.width, 800);
        tarlex::test::drainEvents();
        EXPECT_EQ(lock.screen->wide(), c.wide);
        if (c.wide) {
            EXPECT_EQ(lock.screen->findChild<QWidget*>(QStringLiteral("lock-side-panel"))->width(), c.side);
        }
    }
}

// A screen is made before it is shown, as the router makes a page, and builds its body anew for
// the width it is shown at: that body stands in place as the screen shows, before any event
// runs, so a click that comes at once meets the control drawn there and not the bare screen.
TEST(LockScreen, TheBodyBuiltAsTheScreenShowsStandsInPlaceAtOnce)
{
    // One width for each size of the side panel, 400 and 460.
    for (const int width : { 800, 1200 }) {
        SCOPED_TRACE(width);
        LockWindow lock(staff);
        lock.window.resize(width, 800);
        tarlex::test::drainEvents();
        auto* again = new LockScreen(lock.container, lock.actions(), lock.view, &lock.window);
        // Out of the way, or childAt below could meet the old screen's controls.
        lock.screen->hide();
        lock.window.layout()->addWidget(again);
        // No events are drained after this. Doing so would let a body pass that is only put in
        // place a turn later.
        again->show();
        EXPECT_TRUE(again->wide());
        const QStringList names { QStringLiteral("lock-language"), QStringLiteral("lock-member-u-owner"),
            QStringLiteral("lock-forgot") };
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            QWidget* control = nullptr;
            // An earlier body may still exist with controls of the same names, so the visible one
            // is the one to test.
            for (QWidget* candidate : again->findChildren<QWidget*>(name)) {
                if (candidate->isVisible())
                    control = candidate;
            }
            ASSERT_NE(control, nullptr);
            // childAt returns the innermost widget at the point, which may be a child of the
            // control; that is why a descendant is accepted too.
            QWidget* under = lock.window.childAt(control->mapTo(&lock.window, control->rect().center()));
            EXPECT_TRUE(under == control || control->isAncestorOf(under))
                << "met " << (under ? under->metaObject()->className() : "nothing") << " "
                << (under ? under->objectName().toStdString() : std::string());
        }
    }
}

// Before anyone is chosen the side panel asks to pick a name: its text keeps every line, in
// both languages, below the lock disc.
TEST(LockScreen, ThePickHintKeepsItsLines)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        LockWindow lock(staff, tag);
        lock.window.resize(1152, 720);
        tarlex::test::drainEvents();
        const QWidget* hint = lock.screen->findChild<QWidget*>(QStringLiteral("lock-pick-hint"));
        ASSERT_TRUE(hint);
        // The indexes below rely on the disc coming before the text. A further label in the hint
        // could shift them, which the count of 2 catches.
        const QList<QLabel*> labels = hint->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        const QLabel* disc = labels[0];
        const QLabel* text = labels[1];
        // heightForWidth is the height the wrapped text needs at its present width, so a lower
        // label would cut lines off.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A disc whose
        // bottom is 99 and a text whose top is 116 are 116 - 99 - 1 = 16 apart.
        EXPECT_GE(text->geometry().top() - disc->geometry().bottom() - 1, 16);
        EXPECT_LE(text->width(), 280);
    }
}

// Only the saving of each picture is checked, not its pixels. Demo mode brings the card of PINs
// onto the screen, and each language is grabbed both wide and narrow.
TEST(LockScreen, GrabsInArabicAndEnglish)
{
    for (const char* tag : { "ar", "en" }) {
        SCOPED_TRACE(tag);
        LockWindow lock(staff, tag, QStringLiteral("demo"));
        lock.screen->tap(staff[0]);
        tarlex::test::drainEvents();
        EXPECT_NE(lock.screen->findChild<QWidget*>(QStringLiteral("lock-demo-pins")), nullptr);
        EXPECT_FALSE(
            tarlex::testing::saveScreenGrab(lock.window, QStringLiteral("lock_%1").arg(QString::fromLatin1(tag)))
                .isEmpty());
        lock.window.resize(420, 800);
        tarlex::test::drainEvents();
        EXPECT_FALSE(
            tarlex::testing::saveScreenGrab(lock.window, QStringLiteral("lock_%1_narrow").arg(QString::fromLatin1(tag)))
                .isEmpty());
    }
}

} // namespace

} // namespace lock_screen_test
