/*
 * Types PINs into the real sheets inside a test window and checks three results: what the pad or
 * notice shows, what the sheet's callback reports, and what the member row holds afterwards. The
 * first test drives the entry flow alone. The others sign a member in before opening a sheet,
 * because the save is judged by who is signed in. A new PIN is typed twice before it is saved, and
 * a successful save is awaited through the event loop. Stored PINs are checked with
 * PinHash::verify, since a salted hash cannot be compared with an expected text.
 */
#include "app_state/lock/pin_attempts.h"
#include "core/security/pin_hash.h"
#include "data/providers/kv_repository_provider.h"
#include "features/staff/face/pin_sheets.h"
#include "features/staff/state/outdated_devices.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/pin_pad.h"
#include "ui/staff/pin_entry_flow.h"

#include "../staff_pin_support.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace staff_pin_sheets_test {

namespace {

using namespace tarlex;
using tarlex::test::StaffWindow;

// The whole error under the pad (the label itself may elide a long one).
QString padError(ui::PinPad* pad)
{
    // A null pad gives a marker text, so a closed sheet fails the comparison visibly and cannot
    // pass for a pad whose error is empty.
    return pad ? pad->findChild<QLabel*>(QStringLiteral("pin-error"))->accessibleName() : QStringLiteral("<no pad>");
}

AppLocalizations english()
{
    // Expected texts come from the same lookup as the app's own, so a reworded translation does
    // not break the tests.
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

TEST(PinEntryFlow, AMismatchStartsAgainAndAMatchHandsOverThePin)
{
    StaffWindow w;
    std::vector<QString> done;
    auto* flow = new staff::PinEntryFlow(
        QStringLiteral("Lina"), true,
        [&](const QString& pin, staff::PinEntryAnswer answer) {
            // Collecting the PINs in a list also counts the calls, so handing the PIN over twice
            // would fail the last check. The answer is given inside the callback, so nothing has
            // to be awaited.
            done.push_back(pin);
            answer(true, std::nullopt);
        },
        &w.window());
    flow->show();
    const AppLocalizations texts = english();

    // Six digits submit at once; the repeat step starts with an empty pad.
    w.typePin(QStringLiteral("123456"));
    ASSERT_TRUE(flow->repeating());
    EXPECT_EQ(w.pad()->entry(), QString());
    // 1234 is the beginning of 123456, so a comparison that stopped at the shorter entry would
    // wrongly accept it. The mismatch takes the flow back to the first step with an empty pad.
    w.typePin(QStringLiteral("1234"));
    EXPECT_FALSE(flow->repeating());
    EXPECT_EQ(flow->error(), texts.staffPinMismatch());
    EXPECT_EQ(padError(w.pad()), texts.staffPinMismatch());
    EXPECT_EQ(w.pad()->entry(), QString());
    EXPECT_TRUE(done.empty());

    // Typing again removes the error.
    QTest::keyClick(w.pad(), Qt::Key_7);
    tarlex::test::drainEvents();
    EXPECT_EQ(flow->error(), QString());
    EXPECT_EQ(padError(w.pad()), QString());

    // The 7 that cleared the error is still in the pad, so 531 completes 7531. The repeat starts
    // empty and needs all four digits.
    w.typePin(QStringLiteral("531"));
    w.typePin(QStringLiteral("7531"));
    EXPECT_EQ(done, std::vector<QString> { QStringLiteral("7531") });
}

TEST(SetPinSheet, AnOwnerSetsACashiersPin)
{
    StaffWindow w;
    w.signIn(QStringLiteral("owner"));
    // The optional tells a callback that has not run yet from one that ran with false.
    std::optional<bool> saved;
    staff::showSetPinSheet(
        &w.window(), w.container(), w.member(QStringLiteral("cashier")), [&](bool result) { saved = result; });
    ASSERT_NE(w.sheet(), nullptr);
    w.typePin(QStringLiteral("8642"));
    w.typePin(QStringLiteral("8642"));
    // The save includes hashing the PIN and ends later, so events must be processed before the
    // result can be read.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(w.sheet(), nullptr);
    const MemberRow after = w.member(QStringLiteral("cashier"));
    ASSERT_TRUE(after.pinHash.has_value());
    EXPECT_TRUE(PinHash::verify(QStringLiteral("8642"), *after.pinHash));
}

// The screens would not offer it, but the sheet's save is judged again by the staff actions.
TEST(SetPinSheet, ARefusedSaveShowsANoticeAndWritesNothing)
{
    StaffWindow w;
    w.signIn(QStringLiteral("cashier"));
    const std::optional<QString> before = w.member(QStringLiteral("manager")).pinHash;
    std::optional<bool> saved;
    staff::showSetPinSheet(
        &w.window(), w.container(), w.member(QStringLiteral("manager")), [&](bool result) { saved = result; });
    w.typePin(QStringLiteral("8642"));
    w.typePin(QStringLiteral("8642"));
    // Nothing is awaited here, unlike after a successful save: the refusal has to be visible as
    // soon as the second entry is typed.
    EXPECT_EQ(w.notice(), english().staffActionRefused());
    EXPECT_NE(w.sheet(), nullptr);
    // A refusal is not an outcome of the sheet: it stays open and its callback stays silent, so
    // the caller does not take it for a finished save.
    EXPECT_FALSE(saved.has_value());
    // Comparing the hash texts is enough to prove that nothing was written, as even the same PIN
    // hashed again would get a new salt and another text.
    EXPECT_EQ(w.member(QStringLiteral("manager")).pinHash, before);
}

TEST(SetPinSheet, ADemoPinIsRefusedUnderThePadOutsideTheDemo)
{
    StaffWindow w;
    w.signIn(QStringLiteral("owner"));
    staff::showSetPinSheet(&w.window(), w.container(), w.member(QStringLiteral("cashier")), {});
    // Taken from the app's own list, so the test keeps working when the demo PINs change. The list
    // must not be empty.
    const QString demo = app_state::demoPins().front();
    w.typePin(demo);
    w.typePin(demo);
    ASSERT_NE(w.sheet(), nullptr);
    EXPECT_EQ(padError(w.pad()), english().staffPinDemoRefused());
    EXPECT_FALSE(PinHash::verify(demo, *w.member(QStringLiteral("cashier")).pinHash));
}

// Wrong current PINs count in the device's PIN attempts and for that member; the fifth
// closes the sheet, and the pause it starts holds for the sheet as for the lock screen.
TEST(OwnPinSheet, WrongCurrentPinsCountInThePinAttempts)
{
    StaffWindow w;
    w.signIn(QStringLiteral("cashier"));
    const AppLocalizations texts = english();
    std::optional<bool> result;
    staff::showOwnPinSheet(
        &w.window(), w.container(), w.member(QStringLiteral("cashier")), [&](bool saved) { result = saved; });
    // Read from the same container that the sheet was given, so these are the very counters the
    // sheet raises.
    app_state::PinAttempts& attempts = w.container().notifier(app_state::pinAttemptsProvider);
    // Stops one short of the limit: with five tries it enters four wrong PINs, and each must leave
    // the sheet open with both counters at i. The entry after the loop is the one that closes it.
    for (int i = 1; i < staff::kOwnPinTries; ++i) {
        SCOPED_TRACE(i);
        w.typePin(QStringLiteral("1111"));
        EXPECT_EQ(padError(w.pad()), texts.staffOwnPinWrong());
        EXPECT_EQ(attempts.state().failures, i);
        EXPECT_EQ(attempts.memberCount(QStringLiteral("cashier")).failures, i);
    }
    w.typePin(QStringLiteral("1111"));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(w.sheet(), nullptr);
    EXPECT_EQ(w.notice(), texts.staffOwnPinTooMany());
    EXPECT_TRUE(attempts.state().paused());

    // Reopened during the pause, even the right PIN is not checked.
    result.reset();
    staff::showOwnPinSheet(
        &w.window(), w.container(), w.member(QStringLiteral("cashier")), [&](bool saved) { result = saved; });
    // A PIN that was checked and found right would lead on to the new PIN and leave the result
    // empty. Getting false at once shows that the pause decided.
    w.typePin(QStringLiteral("1470"));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_TRUE(attempts.state().paused());
}

TEST(OwnPinSheet, TheRightCurrentPinLeadsToTheNewOne)
{
    StaffWindow w;
    w.signIn(QStringLiteral("cashier"));
    std::optional<bool> result;
    staff::showOwnPinSheet(
        &w.window(), w.container(), w.member(QStringLiteral("cashier")), [&](bool saved) { result = saved; });
    ASSERT_NE(w.sheet(), nullptr);
    EXPECT_EQ(w.sheet()->findChild<QLabel*>(QStringLiteral("sheet-title"))->text(), english().staffOwnPinTitle());
    // One wrong entry comes first so that the member's counter has something to lose. The zero
    // checked below then proves a reset by the right PIN.
    w.typePin(QStringLiteral("1111"));
    w.typePin(QStringLiteral("1470"));
    // The same sheet moves on to the entry flow, with no second sheet opened.
    ASSERT_NE(w.sheet()->findChild<staff::PinEntryFlow*>(), nullptr);
    EXPECT_EQ(
        w.container().notifier(app_state::pinAttemptsProvider).memberCount(QStringLiteral("cashier")).failures, 0);
    w.typePin(QStringLiteral("9753"));
    w.typePin(QStringLiteral("9753"));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(PinHash::verify(QStringLiteral("9753"), *w.member(QStringLiteral("cashier")).pinHash));
}

TEST(OwnPinSheet, AMemberWithoutPinStartsAtTheNewPinWithoutTheRemoveButton)
{
    StaffWindow w;
    w.signIn(QStringLiteral("tap"));
    staff::showOwnPinSheet(&w.window(), w.container(), w.member(QStringLiteral("tap")), {});
    ui::AdaptiveSheet* sheet = w.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("sheet-title"))->text(), english().staffOwnPinSetTitle());
    // The object names tell which step was built: the new PIN is there, while the check of a
    // current PIN and the remove button are absent, as this member has no PIN to check or remove.
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("own-pin-new")), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("own-pin-check")), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("own-pin-without")), nullptr);
}

TEST(OwnPinSheet, OutdatedDevicesKeepTheOwnerFromDroppingThePin)
{
    StaffWindow w;
    // The list of outdated devices must be stored before the sheet is used. It is a JSON array
    // with one object per device, here a single one whose name the message has to repeat.
    w.container()
        .read(kvRepositoryProvider)
        ->write(QString::fromLatin1(staff::kDevicesNeedingUpdateKey), QStringLiteral("[{\"deviceName\":\"Till 2\"}]"));
    w.signIn(QStringLiteral("owner"));
    staff::showOwnPinSheet(&w.window(), w.container(), w.member(QStringLiteral("owner")), {});
    w.typePin(QStringLiteral("2580"));
    auto* remove = w.window().findChild<ui::AppButton*>(QStringLiteral("own-pin-without"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    tarlex::test::drainEvents();
    auto* text = w.window().findChild<QLabel*>(QStringLiteral("update-apps-first-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("Till 2")));
    // Confirming the message must only close it. The row read afterwards still has the PIN, so the
    // removal was stopped and not just delayed.
    QTest::mouseClick(w.window().findChild<ui::AppButton*>(QStringLiteral("update-apps-first-ok")), Qt::LeftButton);
    tarlex::test::drainEvents();
    const MemberRow owner = w.member(QStringLiteral("owner"));
    EXPECT_FALSE(owner.withoutPin);
    EXPECT_TRUE(PinHash::verify(QStringLiteral("2580"), *owner.pinHash));
}

} // namespace

} // namespace staff_pin_sheets_test
