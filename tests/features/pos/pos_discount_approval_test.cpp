/*
 * Checks the texts for discount rules and denials, then drives the approval sheet through a till
 * window as an owner and cashier would. A verdict from the discount repository goes into the
 * sheet, clicks and typed PINs move it through reason, approver and PIN steps, and the answer
 * arrives in a callback that the tests count. Wrong PINs feed two shared states, the device's
 * attempt count and a throttle stored per owner in the key-value store, and either can replace the
 * pad with a pause note. Stored pauses and changes to the members are put in place before the
 * sheet opens, except where a change during approval is the point.
 */
#include "app_state/lock/pin_attempts.h"
#include "core/sale/discount_policy.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/discount_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/discount_repository.h"
#include "features/orders/face/owner_approval.h"
#include "features/orders/state/step_up_guard.h"
#include "features/pos/view/dialogs/discount_approval_sheet.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/pin_pad.h"
#include "ui/staff/staff_widgets.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"
#include "support/fake_timers.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace pos_discount_approval_test {

namespace {

using namespace tarlex;
using namespace std::chrono_literals;
using pos::DiscountApprovalSheet;
using tarlex::test::TillDialogWindow;

AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// U+2066 and U+2069 are Unicode's left-to-right isolate and its closing mark. Percent labels and
// long pause clocks are expected inside this pair, which keeps "10 %" in order within
// right-to-left text, so a comparison without the marks fails although both texts look the same.
const QString kOpen = QStringLiteral("\u2066");
const QString kClose = QStringLiteral("\u2069");

// A cashier with the role's rule (10 %, two a day) giving 15 % of 8200.
DiscountVerdict cashierAt15(TillDialogWindow& w)
{
    // 1230 / 8200 = 0.15, or 1500 basis points, which is above the role's 1000. The tests need a
    // verdict that is denied as too high, so changing either amount must keep the quotient above
    // the limit.
    return w.container().read(discountRepositoryProvider)->check(1230, 8200, QStringLiteral("cashier"));
}

// Both fields are needed to read an answer: no approver with zero calls means the sheet is still
// waiting, while no approver with one call means it closed without approval.
struct Approval {
    int calls = 0;
    std::optional<pos::DiscountApproval> approver;
};

// The callback holds out by reference, so out must be alive whenever the sheet answers. Opening a
// second sheet with the same Approval goes on counting from the first one's calls.
void open(TillDialogWindow& w, const DiscountVerdict& verdict, Approval& out)
{
    pos::showDiscountApprovalSheet(
        &w.window(), w.container(), verdict, [&out](std::optional<pos::DiscountApproval> approver) {
            ++out.calls;
            out.approver = std::move(approver);
        });
}

DiscountApprovalSheet* approvalSheet(TillDialogWindow& w)
{
    return w.find<DiscountApprovalSheet>(QStringLiteral("pos-discount-approval"));
}

// A missing pad gives a text that matches no real message, so the expectation fails with a
// readable value instead of dereferencing null. The error is read from the label's accessible
// name, not from its visible text.
QString padError(ui::PinPad* pad)
{
    return pad ? pad->findChild<QLabel*>(QStringLiteral("pin-error"))->accessibleName() : QStringLiteral("<no pad>");
}

TEST(DiscountTexts, PercentLabelsClocksRulesAndDenials)
{
    const AppLocalizations texts = english();
    EXPECT_EQ(pos::discountPercentLabel(1000), kOpen + QStringLiteral("10 %") + kClose);
    EXPECT_EQ(pos::discountPercentLabel(1250), kOpen + QStringLiteral("12.5 %") + kClose);
    EXPECT_EQ(pos::discountPercentLabel(1275), kOpen + QStringLiteral("12.75 %") + kClose);

    struct Clock {
        int64_t seconds;
        const char* text;
    };
    // Hours appear from 3600 seconds on, and only the parts after the first are padded to two
    // digits: 3725 = 3600 + 2 * 60 + 5 gives "1:02:05", while 90 gives "1:30".
    for (const Clock& c : { Clock { 59, "0:59" }, Clock { 90, "1:30" }, Clock { 120, "2:00" },
             Clock { 3600, "1:00:00" }, Clock { 3725, "1:02:05" } }) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(approval::pauseCountdownText(c.seconds), QString::fromLatin1(c.text));
    }

    // The policy's values are whether discounts are allowed, the highest percentage in basis
    // points and the daily limit, where nullopt means no limit. An expected nullopt means that no
    // hint is shown at all.
    struct Rule {
        const char* name;
        DiscountPolicy policy;
        int64_t used;
        std::optional<QString> expected;
    };
    const QString ten = pos::discountPercentLabel(1000);
    // No hint is due only when nothing restricts the role; 10000 basis points with a daily limit
    // of 3 still gets one. With a limit of 2 and 1 used, 2 - 1 = 1 is left; with 2 used, the hint
    // turns into the "too often" text.
    for (const Rule& r : {
             Rule { "everything open", { true, 10000, std::nullopt }, 0, std::nullopt },
             Rule { "not allowed", { false, 1000, 2 }, 0, texts.posDiscountNotAllowed() },
             Rule { "no daily limit", { true, 1000, std::nullopt }, 5, texts.posDiscountRule(ten) },
             Rule { "some left today", { true, 1000, 2 }, 1, texts.posDiscountRuleToday(1, ten) },
             Rule { "used up today", { true, 1000, 2 }, 2, texts.posDiscountTooOften(2, 2) },
             Rule { "a full percentage with a daily limit", { true, 10000, 3 }, 0,
                 texts.posDiscountRuleToday(3, pos::discountPercentLabel(10000)) },
         }) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pos::discountRuleHint(texts, r.policy, r.used), r.expected);
    }

    DiscountVerdict high;
    high.denial = DiscountDenial::tooHigh;
    high.percentBp = 1500;
    high.policy = { true, 1000, 2 };
    EXPECT_EQ(pos::discountDenialText(texts, high), texts.posDiscountOverLimit(ten, pos::discountPercentLabel(1500)));
    // The copy keeps 1500 against a limit of 1000, so the percentage is still too high. The text
    // must follow the denial and not work the reason out again from the numbers.
    DiscountVerdict often = high;
    often.denial = DiscountDenial::tooOften;
    often.usedToday = 2;
    EXPECT_EQ(pos::discountDenialText(texts, often), texts.posDiscountTooOften(2, 2));
    // A verdict without a denial gives an empty text, not a general message.
    DiscountVerdict none;
    EXPECT_EQ(pos::discountDenialText(texts, none), QString());
}

TEST(DiscountApproval, OneOwnerApprovesWithTheirPinAfterAWrongOne)
{
    // Each language gets its own window, so the failure count starts at zero again, and the
    // expected texts are looked up in the language of that window.
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillDialogWindow w(QString::fromLatin1(language));
        const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(language)));
        const DiscountVerdict verdict = cashierAt15(w);
        // Everything below depends on this denial, so a changed default rule stops the test here
        // and not at some later widget lookup.
        ASSERT_EQ(verdict.denial, DiscountDenial::tooHigh);
        Approval out;
        open(w, verdict, out);
        DiscountApprovalSheet* sheet = approvalSheet(w);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->step(), DiscountApprovalSheet::Step::reason);
        auto* hint = w.find<QLabel>(QStringLiteral("pos-discount-approval-hint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), texts.posDiscountApprovalHint());
        ASSERT_NE(w.find(QStringLiteral("pos-discount-denied")), nullptr);
        w.grab(QStringLiteral("pos-discount-approval-reason"));

        // With one owner the approve button goes straight to the PIN; back returns.
        ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approve")));
        EXPECT_EQ(sheet->step(), DiscountApprovalSheet::Step::pin);
        ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approval-back")));
        EXPECT_EQ(sheet->step(), DiscountApprovalSheet::Step::reason);
        ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approve")));
        ASSERT_NE(w.pad(), nullptr);

        // One wrong PIN leaves the sheet open with an emptied pad, so the next PIN starts from its
        // first digit. It adds one to the device's count and does not call back, because the
        // request is still undecided.
        w.typePin(QStringLiteral("9999"));
        EXPECT_TRUE(sheet->wrongPin());
        EXPECT_EQ(padError(w.pad()), texts.uiPinWrong());
        EXPECT_EQ(w.pad()->entry(), QString());
        EXPECT_EQ(w.container().read(app_state::pinAttemptsProvider).failures, 1);
        EXPECT_EQ(out.calls, 0);
        w.grab(QStringLiteral("pos-discount-approval-wrong-pin"));

        w.typePin(QStringLiteral("2580"));
        EXPECT_EQ(out.calls, 1);
        ASSERT_TRUE(out.approver.has_value());
        EXPECT_EQ(out.approver->approverId, QStringLiteral("owner"));
        // The sheet closes by itself once the PIN is right; the test sends no further click.
        EXPECT_EQ(w.sheet(), nullptr);
        // A right PIN clears the device's count.
        EXPECT_EQ(w.container().read(app_state::pinAttemptsProvider).failures, 0);
    }
}

TEST(DiscountApproval, FiveWrongPinsPauseThePad)
{
    TillDialogWindow w;
    const AppLocalizations texts = english();
    Approval out;
    open(w, cashierAt15(w), out);
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approve")));
    // Five is the threshold for the first pause. The pad is not looked at between the entries
    // here; the countdown test below checks that it survives the first four.
    for (int i = 0; i < 5; ++i)
        w.typePin(QStringLiteral("1111"));
    DiscountApprovalSheet* sheet = approvalSheet(w);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->paused());
    EXPECT_EQ(w.pad(), nullptr);
    auto* note = w.find<staff::InfoNote>(QStringLiteral("pos-discount-paused"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), texts.ordersVoidPaused(30));
    w.grab(QStringLiteral("pos-discount-approval-paused"));

    // The pause runs on after the sheet closes; reopening shows it at once.
    w.dismiss();
    // Dismissing counts as an answer: one call without an approver. The caller is therefore told
    // about it just as it is about an approval.
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.approver.has_value());
    open(w, cashierAt15(w), out);
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approve")));
    EXPECT_EQ(w.pad(), nullptr);
    ASSERT_NE(w.find(QStringLiteral("pos-discount-paused")), nullptr);
}

// A moment in 2026 by the device clock, which moves with the hand-driven timers.
constexpr int64_t kEpoch = 1'780'000'000'000;

// The till's window whose timers and step-up clock the test moves on by hand.
struct TimedWindow {
    // One fake factory drives both the timers and the step-up clock, whose time is kEpoch plus the
    // factory's own. If only one of them moved, a tick would compare the pause's end with a time
    // that stands still and the note would not count down.
    TimedWindow()
        : timers(std::make_shared<test::FakeTimerFactory>())
        , w(QStringLiteral("en"), QSize(1000, 800),
              { app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)),
                  orders::stepUpClockProvider.overrideWithValue(
                      orders::StepUpClock([t = timers.get()] { return kEpoch + t->nowMs(); })) })
    {
    }
    // Draining the events afterwards lets work queued by the timers finish, so the next
    // expectation sees the updated widgets.
    void advance(std::chrono::milliseconds step)
    {
        timers->advance(step);
        test::drainEvents();
    }
    QString note()
    {
        auto* paused = w.find<staff::InfoNote>(QStringLiteral("pos-discount-paused"));
        return paused ? paused->text() : QStringLiteral("<no pause>");
    }
    // Replaces the whole stored throttle, a JSON object keyed by owner id, as if an earlier
    // approval had left it. The tests call it before opening the sheet.
    void storeThrottle(const QString& json)
    {
        w.container().read(kvRepositoryProvider)->write(QString::fromLatin1(orders::kStepUpThrottleKey), json);
    }

    // Must stay declared above the window: members are initialised in this order, and the window's
    // overrides already read this pointer. In the other order they would read it before it is
    // constructed.
    std::shared_ptr<test::FakeTimerFactory> timers;
    TillDialogWindow w;
};

TEST(DiscountApproval, ThePauseCountsDownAndThePadComesBack)
{
    TimedWindow t;
    const AppLocalizations texts = english();
    Approval out;
    open(t.w, cashierAt15(t.w), out);
    ASSERT_TRUE(t.w.click(QStringLiteral("pos-discount-approve")));
    // The pad must still be there after each of the first four wrong PINs; the fifth, typed below,
    // takes it away.
    for (int i = 0; i < 4; ++i) {
        t.w.typePin(QStringLiteral("1111"));
        ASSERT_NE(t.w.pad(), nullptr) << i;
    }
    t.w.typePin(QStringLiteral("1111"));
    EXPECT_EQ(t.w.pad(), nullptr);
    EXPECT_EQ(t.note(), texts.ordersVoidPaused(30));
    // The steps add up to the pause exactly: 1 + 28 + 1 = 30 seconds. The note still shows 1 after
    // 29 seconds, and the last second brings the pad back, still with the wrong-PIN message.
    t.advance(1s);
    EXPECT_EQ(t.note(), texts.ordersVoidPaused(29));
    t.advance(28s);
    EXPECT_EQ(t.note(), texts.ordersVoidPaused(1));
    t.advance(1s);
    ASSERT_NE(t.w.pad(), nullptr);
    EXPECT_EQ(padError(t.w.pad()), texts.uiPinWrong());
    // The countdown must stop its timer when the pause ends, or it would go on ticking behind the
    // pad.
    EXPECT_EQ(t.timers->activeCount(), 0);
    // Both throttles start afresh after the pause: the owner's one wrong PIN does not pause.
    t.w.typePin(QStringLiteral("1111"));
    ASSERT_NE(t.w.pad(), nullptr);
    t.w.typePin(QStringLiteral("2580"));
    EXPECT_EQ(out.calls, 1);
    ASSERT_TRUE(out.approver.has_value());
    // The right PIN removes the stored value altogether, so reading the key gives nullopt and not
    // an empty JSON object.
    EXPECT_EQ(t.w.container().read(kvRepositoryProvider)->read(QString::fromLatin1(orders::kStepUpThrottleKey)),
        std::nullopt);
}

TEST(DiscountApproval, PausesFromEarlierShowAtOnce)
{
    const AppLocalizations texts = english();
    const auto clock = [](const char* text) { return kOpen + QString::fromLatin1(text) + kClose; };
    struct Case {
        const char* name;
        // Runs before the sheet is opened, so the sheet has to find the pause in the stored or
        // shared state and cannot have seen it begin.
        std::function<void(TimedWindow&)> arrange;
        // Typed before the note is read; empty: nothing is typed.
        QString pin;
        QString note;
    };
    // The pauses of 90 and 120 seconds are expected in the clock wording, the 30-second one in the
    // wording that counts seconds.
    for (const Case& c : {
             Case { "the owner's second pause begins",
                 [](TimedWindow& t) { t.storeThrottle(QStringLiteral("{\"owner\":{\"f\":4,\"l\":1,\"u\":5}}")); },
                 QStringLiteral("1111"), texts.ordersVoidPausedFor(clock("2:00")) },
             Case { "the owner is still paused from an earlier approval",
                 [](TimedWindow& t) {
                     // The clock starts at kEpoch in milliseconds and nobody advances it, so an
                     // end 90'000 later leaves 90 seconds, shown as "1:30".
                     t.storeThrottle(QStringLiteral("{\"owner\":{\"f\":0,\"l\":2,\"u\":%1}}").arg(kEpoch + 90'000));
                 },
                 QString(), texts.ordersVoidPausedFor(clock("1:30")) },
             Case { "the lock screen paused the device",
                 [](TimedWindow& t) {
                     // These failures reach only the device's count and no owner's throttle, yet
                     // the sheet must hold back its pad as well.
                     for (int i = 0; i < 5; ++i)
                         t.w.container().notifier(app_state::pinAttemptsProvider).failed(std::nullopt);
                 },
                 QString(), texts.ordersVoidPaused(30) },
         }) {
        SCOPED_TRACE(c.name);
        TimedWindow t;
        c.arrange(t);
        Approval out;
        open(t.w, cashierAt15(t.w), out);
        ASSERT_TRUE(t.w.click(QStringLiteral("pos-discount-approve")));
        if (!c.pin.isEmpty())
            t.w.typePin(c.pin);
        EXPECT_EQ(t.w.pad(), nullptr);
        EXPECT_EQ(t.note(), c.note);
        EXPECT_EQ(out.calls, 0);
    }
}

TEST(DiscountApproval, AnotherOwnersPauseIsNotThisOnes)
{
    TimedWindow t;
    // The second owner makes the approver list appear; with a single one the sheet would go
    // straight to the PIN step and there would be nobody to compare with.
    t.w.addMember(QStringLiteral("owner2"), QStringLiteral("Sara"), QStringLiteral("OWNER"), QStringLiteral("3690"));
    // Only the first owner's id is in the stored throttle. Choosing that owner shows no pad, and
    // going back to pick the other one must bring it, since the device itself is not paused.
    t.storeThrottle(QStringLiteral("{\"owner\":{\"f\":0,\"l\":1,\"u\":%1}}").arg(kEpoch + 60'000));
    Approval out;
    open(t.w, cashierAt15(t.w), out);
    ASSERT_TRUE(t.w.click(QStringLiteral("pos-discount-approve")));
    ASSERT_TRUE(t.w.click(QStringLiteral("pos-approver-owner")));
    EXPECT_EQ(t.w.pad(), nullptr);
    ASSERT_TRUE(t.w.click(QStringLiteral("pos-discount-approval-back")));
    ASSERT_TRUE(t.w.click(QStringLiteral("pos-approver-owner2")));
    ASSERT_NE(t.w.pad(), nullptr);
    t.w.typePin(QStringLiteral("3690"));
    ASSERT_TRUE(out.approver.has_value());
    EXPECT_EQ(out.approver->approverId, QStringLiteral("owner2"));
}

TEST(DiscountApproval, TwoOwnersAreListedAndOneTapsWithoutPin)
{
    TillDialogWindow w;
    const AppLocalizations texts = english();
    // Without a PIN this owner approves by a tap, so the two owners differ in how they approve and
    // the hint must be the one that covers both.
    w.addMember(QStringLiteral("owner2"), QStringLiteral("Sara"), QStringLiteral("OWNER"), std::nullopt);
    Approval out;
    open(w, cashierAt15(w), out);
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("pos-discount-approval-hint"))->text(), texts.posDiscountApprovalHintAny());
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approve")));
    DiscountApprovalSheet* sheet = approvalSheet(w);
    EXPECT_EQ(sheet->step(), DiscountApprovalSheet::Step::approver);
    ASSERT_NE(w.find(QStringLiteral("pos-approver-owner")), nullptr);
    w.grab(QStringLiteral("pos-discount-approval-owners"));

    // From the PIN of one owner, back returns to the list.
    ASSERT_TRUE(w.click(QStringLiteral("pos-approver-owner")));
    EXPECT_EQ(sheet->step(), DiscountApprovalSheet::Step::pin);
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approval-back")));
    EXPECT_EQ(sheet->step(), DiscountApprovalSheet::Step::approver);

    ASSERT_TRUE(w.click(QStringLiteral("pos-approver-owner2")));
    // The pad and the tap button exclude each other: choosing an owner without a PIN shows only
    // the button.
    EXPECT_EQ(w.pad(), nullptr);
    ASSERT_NE(w.find(QStringLiteral("approve-without-pin")), nullptr);
    ASSERT_TRUE(w.click(QStringLiteral("approve-without-pin")));
    EXPECT_EQ(out.calls, 1);
    ASSERT_TRUE(out.approver.has_value());
    EXPECT_EQ(out.approver->approverId, QStringLiteral("owner2"));
}

TEST(DiscountApproval, WhoMayApprove)
{
    struct Case {
        const char* name;
        std::function<void(TillDialogWindow&)> arrange;
        // The approver step is skipped with one owner; none shows the no-owner note.
        std::optional<QString> tapOwner;
        bool noOwner;
    };
    for (const Case& c : {
             Case { "only owners who tap: the tap hint",
                 [](TillDialogWindow& w) {
                     // Once the owner with a PIN is gone, the only one left taps. The hint changes
                     // to the tap wording and the list is skipped, so approve leads directly to
                     // the tap button.
                     w.deactivate(QStringLiteral("owner"));
                     w.addMember(QStringLiteral("tap"), QStringLiteral("Sami"), QStringLiteral("OWNER"), std::nullopt);
                 },
                 QStringLiteral("tap"), false },
             Case { "no owner left", [](TillDialogWindow& w) { w.deactivate(QStringLiteral("owner")); }, std::nullopt,
                 true },
             Case { "an owner whose own rule stops below the discount",
                 [](TillDialogWindow& w) {
                     AppDatabase& app = *w.container().read(appDatabaseProvider);
                     MembersCompanion patch;
                     // A cap of 1000 basis points lies below the 1500 asked for. The owner is
                     // still active but may not give this discount, so the sheet must act as if
                     // there were no owner.
                     patch.discountPolicy = std::optional<DiscountPolicy>(DiscountPolicy { true, 1000, std::nullopt });
                     update(app.db(), app.members(), patch, QStringLiteral("user_id = ?"), { QStringLiteral("owner") });
                 },
                 std::nullopt, true },
         }) {
        SCOPED_TRACE(c.name);
        TillDialogWindow w;
        const AppLocalizations texts = english();
        c.arrange(w);
        Approval out;
        open(w, cashierAt15(w), out);
        if (c.noOwner) {
            // With nobody to ask, the approve button is absent rather than disabled, and
            // cancelling answers once without an approver.
            ASSERT_NE(w.find(QStringLiteral("pos-discount-no-owner")), nullptr);
            EXPECT_EQ(w.find(QStringLiteral("pos-discount-approve")), nullptr);
            ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approval-cancel")));
            EXPECT_EQ(out.calls, 1);
            EXPECT_FALSE(out.approver.has_value());
            continue;
        }
        EXPECT_EQ(
            w.find<QLabel>(QStringLiteral("pos-discount-approval-hint"))->text(), texts.posDiscountApprovalHintTap());
        ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approve")));
        ASSERT_TRUE(w.click(QStringLiteral("approve-without-pin")));
        ASSERT_TRUE(out.approver.has_value());
        EXPECT_EQ(out.approver->approverId, *c.tapOwner);
    }
}

TEST(DiscountApproval, AnOwnerDeactivatedMeanwhileApprovesNothing)
{
    TillDialogWindow w;
    Approval out;
    open(w, cashierAt15(w), out);
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-approve")));
    // The PIN step is already open when the owner is deactivated, so being listed at the start is
    // not enough. Even the right PIN must then end in one answer without an approver.
    w.deactivate(QStringLiteral("owner"));
    w.typePin(QStringLiteral("2580"));
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.approver.has_value());
}

} // namespace

} // namespace pos_discount_approval_test
