/*
 * Runs the orders screens as live Qt widgets against a seeded store: the receipts list, the
 * receipt detail, the void steps and the reprint. Each test builds an OrdersStore, signs a member
 * in, puts a screen in a ShiftWindow and works it by clicks and keys on widgets found by object
 * name. Checks cover both what is on screen and what the database or the loopback printer
 * received. Receipt data arrives from a worker, so a test waits with processEventsUntil or a
 * helper built on it before it touches the result. Pauses and the search delay run on fake timers
 * instead, and pass when OrdersStore::advance moves them. Shared steps such as managerVoidFlow and
 * showRoutedOrders hold the order of calls that several tests need.
 */
#include "app_state/lock/pin_check.h"
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_models.h"
#include "data/repositories/order_repository.h"
#include "features/orders/state/step_up_guard.h"
#include "features/orders/view/order_detail_popup.h"
#include "features/orders/view/order_detail_view.h"
#include "features/orders/view/orders_screen.h"
#include "features/orders/view/void_sheet.h"
#include "features/shifts/shifts_fixture.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/printer_settings.h"
#include "services/print_service/print_outcome.h"
#include "services/print_service/print_service.h"
#include "services/print_service/print_service_providers.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"
#include "ui/staff/staff_widgets.h"

#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/fake_timers.h"
#include "support/loopback_printer.h"
#include "support/plain_text.h"
#include "support/screen_grab.h"
#include "support/spontaneous_wheel.h"

#include "../routed_screens.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace order_screens_test {

namespace {

using namespace tarlex;
using namespace tarlex::orders;
using namespace std::chrono_literals;
using tarlex::shifts_test::ShiftStore;
using tarlex::shifts_test::ShiftWindow;
using tarlex::test::drainEvents;

// Base of the approval clock in milliseconds: the clock reads kEpoch plus the fake timers'
// nowMs(), so the time of a pause follows advance() and not the machine's clock.
constexpr int64_t kEpoch = 1'780'000'000'000;
// Must differ from the 111111 typed as the wrong PIN in the void flow, or the failures counted
// there would be approvals.
const QString kOwnerPin = QStringLiteral("482916");

// A store whose timers and approval clock move by hand and whose PIN check answers at once
// (a hash "pin:<digits>" matches those digits).
struct OrdersStore {
    // The factory has to exist before the store, since the store is built with overrides that hand
    // it out.
    OrdersStore()
        : timers(std::make_shared<test::FakeTimerFactory>())
        , store(true, overrides(timers))
    {
        // The owner gets a hash the fake verifier can match, and without_pin = 0 so that the PIN
        // pad is part of the approval. Tests about owners without a PIN update the row again.
        store.app().db().execute(QStringLiteral("UPDATE members SET pin_hash = 'pin:") + kOwnerPin
            + QStringLiteral("', without_pin = 0 WHERE user_id = 'owner'"));
    }
    // Static because it runs inside the constructor's initializer list, while the store member
    // does not exist yet.
    static std::vector<state::Override> overrides(const std::shared_ptr<test::FakeTimerFactory>& timers)
    {
        // The clock callback captures a plain pointer and does not keep the factory alive. That
        // holds because the struct keeps its own shared pointer, which outlives the store.
        test::FakeTimerFactory* clock = timers.get();
        return {
            app_state::timerFactoryProvider.overrideWithValue(timers),
            stepUpClockProvider.overrideWithValue(StepUpClock([clock] { return kEpoch + clock->nowMs(); })),
            app_state::pinVerifierProvider.overrideWithValue(
                app_state::PinVerifier([](const QString& pin, const QString& hash, std::function<void(bool)> done) {
                    // The answer is given before the call returns, so no worker or timer stands
                    // between the last digit typed and the result of the check.
                    done(hash == QStringLiteral("pin:") + pin);
                })),
        };
    }
    // Moves the fake time and then empties the event queue, so that whatever the fired timers
    // posted has run before the caller looks at a widget.
    void advance(std::chrono::milliseconds step)
    {
        timers->advance(step);
        drainEvents();
    }
    // Reads the first column of the first row as an integer. No row, a NULL (SUM over nothing) and
    // a value of another type all come back as 0, so a test that expects 0 should first have seen
    // another value from the same query, as the void flow does with -1000 and 5000.
    int64_t scalar(const QString& sql)
    {
        const auto rows = store.app().db().select(sql);
        if (rows.empty() || rows.front().values().empty())
            return 0;
        // get_if gives null when the variant holds something other than int64_t, which turns a
        // NULL or a text into 0 where std::get would throw.
        const auto* value = std::get_if<int64_t>(&rows.front().values().front());
        return value ? *value : 0;
    }

    // Declared before store on purpose: members are built in this order and destroyed in reverse,
    // so the timers are there for the store's whole life.
    std::shared_ptr<test::FakeTimerFactory> timers;
    ShiftStore store;
};

// Finds a descendant by type and object name, passing over those that are hidden within root.
// Steps and pages that are built but not showing therefore do not count, and null means "not on
// screen". With several matches the first one wins.
template <class W = QWidget> W* shown(QWidget& root, const QString& name)
{
    // isVisibleTo asks whether the widget would be visible if root were, so root itself need not
    // be shown yet.
    for (W* found : root.findChildren<W*>(name))
        if (found->isVisibleTo(&root))
            return found;
    return nullptr;
}

// Clicks the middle of the widget and lets the consequences run. A null widget is a test failure
// and not a crash, but the assertion leaves just this helper: the calling test goes on, so callers
// check the state they need afterwards.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    drainEvents();
}

// Returns the first visible sheet under the window, or null. Events are drained first because
// opening and closing may still be queued; the tests use a null result as proof that a sheet has
// closed.
ui::AdaptiveSheet* openSheet(QWidget& window)
{
    drainEvents();
    // isVisible, unlike the check in shown(), needs the window itself to be on screen, so this
    // finds nothing before window.show().
    for (ui::AdaptiveSheet* sheet : window.findChildren<ui::AdaptiveSheet*>())
        if (sheet->isVisible())
            return sheet;
    return nullptr;
}

// The receipt's data is read on a worker: true once the detail shows it, or says that it is
// missing or could not be read.
bool receiptRead(QWidget& root)
{
    // Any of the three outcomes ends the wait, so an error shows at once and does not use up the 5
    // s. True therefore does not mean the receipt was found: the caller still looks for the widget
    // it expects.
    return test::processEventsUntil(
        [&] {
            return shown(root, QStringLiteral("order-header")) || shown(root, QStringLiteral("order-not-found"))
                || shown(root, QStringLiteral("order-detail-error"));
        },
        5000);
}

// The popup over the list, which opens once its receipt's data is there.
ui::AdaptiveSheet* awaitSheet(QWidget& window)
{
    // Set again on each poll inside the condition, so it ends as the sheet that stopped the wait,
    // or null after the timeout.
    ui::AdaptiveSheet* sheet = nullptr;
    test::processEventsUntil([&] { return (sheet = openSheet(window)) != nullptr; }, 5000);
    return sheet;
}

// Sends the digits to the pad as key presses, with no confirming key after them: the sheet acts on
// the digits alone. The pad is looked up on each call because it is gone while the sheet is
// paused, and a call made then fails on the assertion.
void typePin(VoidSheet& sheet, const QString& pin)
{
    ui::PinPad* pad = sheet.pinPad();
    ASSERT_NE(pad, nullptr);
    QTest::keyClicks(pad, pin);
    drainEvents();
}

// Saves the loopback printer as a network receipt printer in the store's preferences. Call it
// before printReceipt or a reprint, so that the job has somewhere to go.
void useReceiptPrinter(ShiftStore& store, const tarlex::testing::LoopbackPrinter& receipt)
{
    printing::SavedPrinter roll;
    // The id comes from the loopback printer itself, which ties the saved entry to that one
    // listener.
    roll.id = receipt.id();
    roll.kind = printing::PrinterKind::escPos;
    roll.type = printing::PrinterType::receipt;
    roll.label = QStringLiteral("Counter");
    roll.connection = printing::PrinterConnection::network;
    roll.printLogo = false;
    // Starts from empty settings and replaces the saved JSON, so this printer is the one entry in
    // it.
    store.container.read(kvRepositoryProvider)
        ->preferences()
        .printerSettings()
        .set(printing::PrinterSettings {}.upsert(roll, true).toJson());
}

// A sale of one p1 for 8,000: 3,000 in cash, 5,000 owed by the customer.
QString debtSale(ShiftStore& store)
{
    const QDateTime at = store.now();
    // The customer is written first, because the sale below refers to it by id.
    insert(store.app().db(), store.app().customers(),
        CustomersCompanion::insert(QStringLiteral("c-debt"), QStringLiteral("s1"), QStringLiteral("Karwan"), at, at));
    SaleDraft d;
    d.id = QStringLiteral("debt-sale");
    d.cashierId = QStringLiteral("cashier");
    d.currencyCode = QStringLiteral("IQD");
    SaleLineDraft line;
    line.id = QStringLiteral("debt-sale-l");
    line.productId = QStringLiteral("p1");
    // Quantities are in thousandths: 1000 is one piece, so the line's subtotal equals its unit
    // price of 8000, and the stock movement checked later is -1000.
    line.quantityMilli = 1000;
    line.unitPriceMinor = 8000;
    line.subtotalMinor = 8000;
    d.lines = { line };
    // The payments have to add up to the total: 3000 + 5000 = 8000. The part paid as debt is
    // repeated in debtMinor and needs the customer id beside it.
    d.payments = { ShiftStore::cash(3000), ShiftStore::other(QStringLiteral("debt"), 5000) };
    d.subtotalMinor = 8000;
    d.totalMinor = 8000;
    d.debtMinor = 5000;
    d.customerId = QStringLiteral("c-debt");
    d.paymentStatusKey = QStringLiteral("partial");
    d.channelKey = QStringLiteral("pos-desktop");
    // Goes through the repository and not through plain inserts, so that the stock movement and
    // the customer's ledger entry are booked with the sale. The void is later tested on exactly
    // those.
    store.container.read(orderRepositoryProvider)->createSale(d);
    drainEvents();
    return d.id;
}

// The whole life of a voided sale in one language: a manager starts the void, wrong PINs lead to a
// pause, the owner's PIN completes it, and the receipt is then printed as original and as copy.
// `tag` picks the window's language and ends the names of the screen grabs. It is a plain function
// returning void, as the ASSERT macros require, so that both language tests can share it.
void managerVoidFlow(const char* tag)
{
    OrdersStore s;
    ShiftStore& store = s.store;
    // A debt sale: stock went out and the customer owes 5,000.
    const QString sale = debtSale(store);
    // The starting values, without which the zeros checked after the void would also pass for a
    // sale that booked nothing.
    EXPECT_EQ(
        s.scalar(QStringLiteral("SELECT SUM(qty_delta_milli) FROM stock_movements WHERE product_id = 'p1'")), -1000);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT SUM(amount_minor) FROM customer_ledger_entries")), 5000);
    // The manager signs in after the sale, so the voiding user recorded later differs from the
    // sale's cashier.
    store.signIn(QStringLiteral("manager"));

    const QString lang = QString::fromLatin1(tag);
    ShiftWindow w(tag, QSize(1200, 900));
    // Expected texts come from the window's own catalogue, which lets the same checks hold for
    // either language.
    const AppLocalizations texts = ui::catalogueOf(&w.window);
    auto* layout = new QVBoxLayout(&w.window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new OrderDetailScreen(store.container, nullptr, sale, &w.window);
    layout->addWidget(screen);
    w.window.show();
    ASSERT_TRUE(receiptRead(w.window));
    drainEvents();
    ASSERT_NE(shown(w.window, QStringLiteral("order-items-card")), nullptr);
    EXPECT_EQ(shown(w.window, QStringLiteral("order-voided-banner")), nullptr);
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("order-detail-page-") + lang);

    click(shown(w.window, QStringLiteral("order-void")));
    ui::AdaptiveSheet* sheet = openSheet(w.window);
    ASSERT_NE(sheet, nullptr);
    // The sheet is the frame around the steps; step(), pinPad() and the pause are asked of the
    // VoidSheet inside it.
    auto* voidSheet = sheet->findChild<VoidSheet*>();
    ASSERT_NE(voidSheet, nullptr);
    ASSERT_NE(shown(*sheet, QStringLiteral("void-needs-owner")), nullptr);
    // Without a reason the sheet stays where it is.
    click(shown(*sheet, QStringLiteral("void-next")));
    EXPECT_EQ(voidSheet->step(), VoidSheet::Step::reason);
    ASSERT_NE(shown<ui::KTextField>(*sheet, QStringLiteral("void-reason")), nullptr);
    // The refusal has to be visible: the reason field shows an error, besides the step staying as
    // it was.
    EXPECT_FALSE(shown<ui::KTextField>(*sheet, QStringLiteral("void-reason"))->errorShown().isEmpty());
    // Takes the first quick reason on show. The voided order must later carry its text,
    // ordersVoidReasonMistake in the window's language.
    click(shown(*sheet, QStringLiteral("void-quick-reason")));
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("void-step-reason-") + lang);
    click(shown(*sheet, QStringLiteral("void-next")));
    // One approving owner: straight to the PIN.
    ASSERT_EQ(voidSheet->step(), VoidSheet::Step::pin);
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("void-step-pin-") + lang);

    // Stops one short of the limit: with a limit of five, i runs from 1 to 4, and after each of
    // these the sheet must still offer a pad. The next wrong PIN, after the loop, is the one that
    // pauses.
    for (int i = 1; i < kApproverFailuresBeforePause; ++i) {
        SCOPED_TRACE(i);
        typePin(*voidSheet, QStringLiteral("111111"));
        EXPECT_FALSE(voidSheet->paused());
        ASSERT_NE(voidSheet->pinPad(), nullptr);
    }
    typePin(*voidSheet, QStringLiteral("111111"));
    ASSERT_TRUE(voidSheet->paused()) << "the fifth wrong PIN pauses at once";
    // While paused there is no pad at all, so no further PIN can be typed.
    EXPECT_EQ(voidSheet->pinPad(), nullptr);
    EXPECT_EQ(voidSheet->pauseText(), texts.ordersVoidPaused(30));
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("void-step-paused-") + lang);
    // 10 s into a pause of 30 s the text must say 20, which shows that the countdown is redrawn
    // from the moving clock.
    s.advance(10s);
    EXPECT_EQ(voidSheet->pauseText(), texts.ordersVoidPaused(20));
    // 10 + 21 = 31 s, one second past the pause, so the check does not hang on what happens at
    // exactly 30 s.
    s.advance(21s);
    ASSERT_FALSE(voidSheet->paused());
    ASSERT_NE(voidSheet->pinPad(), nullptr) << "the pad comes back by itself";
    // Read before the right PIN is typed: neither the failures nor the end of the pause may have
    // voided anything.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE voided_at IS NOT NULL")), 0);

    typePin(*voidSheet, kOwnerPin);
    // The end comes in two parts, each waited for: the sheet closes, and the page behind it shows
    // the receipt as voided once it has the new data.
    ASSERT_TRUE(test::processEventsUntil([&] { return openSheet(w.window) == nullptr; }, 5000));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return shown(w.window, QStringLiteral("order-voided-banner")) != nullptr; }, 5000));
    // A voided sale cannot be voided again, so the button is gone.
    EXPECT_EQ(shown(w.window, QStringLiteral("order-void")), nullptr);
    // Read again through the repository, so the checks below concern what was stored and not what
    // the page shows.
    const std::optional<OrderDetail> detail = store.container.read(orderRepositoryProvider)->orderDetail(sale);
    // Two people are recorded apart: the manager who carried out the void, and the owner whose PIN
    // allowed it.
    EXPECT_EQ(detail->order.voidedByUserId, QStringLiteral("manager"));
    EXPECT_EQ(detail->order.stepUpByUserId, QStringLiteral("owner"));
    EXPECT_EQ(detail->order.voidReason, texts.ordersVoidReasonMistake());
    // What the void does to stock and debt must cancel the sale exactly: the -1000 and the 5000
    // seen at the start both come back to 0.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT SUM(qty_delta_milli) FROM stock_movements WHERE product_id = 'p1'")), 0);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT SUM(amount_minor) FROM customer_ledger_entries")), 0);
    auto* approved = shown<QLabel>(w.window, QStringLiteral("order-voided-approved"));
    ASSERT_NE(approved, nullptr);
    EXPECT_EQ(approved->text(), texts.ordersVoidedApproved(QStringLiteral("Sara")));
    // "<day and time> · by <name>": the name ends the line, not the time.
    auto* by = shown<QLabel>(w.window, QStringLiteral("order-voided-by"));
    ASSERT_NE(by, nullptr);
    // Direction isolates are invisible characters and may end the text. They are taken off first,
    // or back() would look at one of them and the digit check would pass for the wrong reason.
    const QString byText = tarlex::test::withoutIsolates(by->text());
    EXPECT_FALSE(byText.back().isDigit()) << byText.toStdString();
    EXPECT_TRUE(byText.contains(QStringLiteral(" · "))) << byText.toStdString();
    auto* total = shown<ui::MoneyText>(w.window, QStringLiteral("order-total"));
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->struckOut());
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("order-detail-voided-") + lang);

    // The reprint is one copy with the copy mark, so it differs from the original's print.
    tarlex::testing::LoopbackPrinter receipt;
    useReceiptPrinter(store, receipt);
    // Empty until the callback has run, which is how the wait below tells "no answer yet" from a
    // result that reports a failure.
    std::optional<PrintResult> original;
    // The second argument is false for the original here and true for the copy further down.
    store.container.read(printServiceProvider)->printReceipt(sale, false, [&original](PrintResult r) { original = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return original.has_value(); }, 15000));
    ASSERT_EQ(original->outcome, PrintOutcome::printed)
        << "failure kind " << (original->failure ? static_cast<int>(*original->failure) : -1);
    // The answer alone is not enough: the connection must have closed too, so that the first job
    // is complete and jobs[0] is surely the original.
    ASSERT_TRUE(test::processEventsUntil([&] { return receipt.closed == 1; }, 15000));
    auto* view = screen->view();
    // Two quick presses print once.
    QWidget* button = shown(w.window, QStringLiteral("order-reprint"));
    ASSERT_NE(button, nullptr);
    // Pressed through QTest and not through click(), because click() drains events and could let
    // the first reprint get ahead. The direct call to reprint() on the next line thus comes while
    // the first is still under way and must be ignored.
    QTest::mouseClick(button, Qt::LeftButton);
    view->reprint();
    // Waits for both ends: the view no longer busy and the printer's second connection closed. Had
    // the second press printed as well, the count of jobs below would give it away.
    ASSERT_TRUE(test::processEventsUntil([&] { return !view->reprinting() && receipt.closed == 2; }, 15000))
        << "jobs " << receipt.jobs.size() << " closed " << receipt.closed;
    drainEvents();
    ASSERT_EQ(receipt.jobs.size(), 2u);
    // The inequality below would also hold for an empty or broken job, so the reprint must have a
    // real length as well.
    EXPECT_GT(receipt.jobs[1].size(), 1000);
    EXPECT_NE(receipt.jobs[0], receipt.jobs[1]);
    // Built from what the screen read, the copy is the one the service reads for itself.
    std::optional<PrintResult> copy;
    // Asks the service directly for a copy, by sale id alone. This third job has to equal the
    // view's reprint byte for byte, which fails if the data held by the screen and the data read
    // by the service ever lead to different receipts.
    store.container.read(printServiceProvider)->printReceipt(sale, true, [&copy](PrintResult r) { copy = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return copy.has_value() && receipt.closed == 3; }, 15000));
    ASSERT_EQ(receipt.jobs.size(), 3u);
    EXPECT_EQ(receipt.jobs[1], receipt.jobs[2]);
}

TEST(OrderVoid, AManagerVoidsASaleWithTheOwnersPinAfterAPauseAndReprintsACopy)
{
    managerVoidFlow("en");
}

// The same flow in a right-to-left window, where the grabs and the texts from the Arabic catalogue
// are what differ.
TEST(OrderVoid, TheVoidStepsReadRightToLeftInArabic)
{
    managerVoidFlow("ar");
}

// With nobody able to approve, the void has to stop with an explanation and a way back. The update
// below has no WHERE, so no member keeps a hash and no other owner can step in.
TEST(OrderVoid, AManagerWithoutAnOwnerWhoHasAPinIsToldWhy)
{
    OrdersStore s;
    ShiftStore& store = s.store;
    // An owner without a PIN hash who is not marked to sign in without one cannot approve.
    store.app().db().execute(QStringLiteral("UPDATE members SET pin_hash = NULL, without_pin = 0"));
    const QString sale = store.sell(std::nullopt, 2000, { ShiftStore::cash(2000) });
    store.signIn(QStringLiteral("manager"));
    // Both languages use the same store and sale, which works because neither round gets as far as
    // voiding it.
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        // At 500 wide the sheet takes its compact form, which is checked below; the other void
        // tests use 1200.
        ShiftWindow w(tag, QSize(500, 900));
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new OrderDetailScreen(store.container, nullptr, sale, &w.window);
        layout->addWidget(screen);
        w.window.show();
        ASSERT_TRUE(receiptRead(w.window));
        click(shown(w.window, QStringLiteral("order-void")));
        ui::AdaptiveSheet* sheet = openSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->compact());
        auto* reason = shown<ui::KTextField>(*sheet, QStringLiteral("void-reason"));
        ASSERT_NE(reason, nullptr);
        // The blanks at both ends are there to show that the field keeps the reason just as typed
        // when the user comes back to it.
        QTest::keyClicks(reason->lineEdit(), QStringLiteral("  Rung up twice  "));
        drainEvents();
        click(shown(*sheet, QStringLiteral("void-next")));
        ASSERT_NE(shown(*sheet, QStringLiteral("void-no-owner")), nullptr);
        tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("void-step-no-owner-") + QString::fromLatin1(tag));
        // The button is looked up inside the approver step, so that it is the step's own and not
        // one from the sheet around it.
        click(shown(*sheet, QStringLiteral("void-step-approver"))->findChild<ui::AppButton*>());
        EXPECT_EQ(sheet->findChild<VoidSheet*>()->step(), VoidSheet::Step::reason);
        EXPECT_EQ(sheet->findChild<VoidSheet*>()->reason(), QStringLiteral("  Rung up twice  "));
        // Closed by hand before the window goes, so that the next language starts without an open
        // sheet.
        sheet->close();
        drainEvents();
    }
    // Checked once after both rounds: walking through the steps and closing the sheet must leave
    // the sale as it was.
    EXPECT_FALSE(store.container.read(orderRepositoryProvider)->orderDetail(sale)->order.voidedAt);
}

// An owner who signs in without a PIN approves a manager's void with one tap; with a second
// owner who has a PIN both are offered, and only that one is asked for it.
TEST(OrderVoid, AnOwnerWithoutAPinApprovesAManagersVoidWithOneTap)
{
    // One owner and two owners take different routes: with one the approver step is skipped, with
    // two the manager has to choose.
    for (const bool secondOwner : { false, true }) {
        SCOPED_TRACE(secondOwner ? "with a second owner who has a PIN" : "the only owner");
        OrdersStore s;
        ShiftStore& store = s.store;
        // A missing hash together with without_pin = 1 is what allows approval by a tap. The same
        // missing hash with without_pin = 0 allows none, as the test before this one shows.
        store.app().db().execute(
            QStringLiteral("UPDATE members SET pin_hash = NULL, without_pin = 1 WHERE user_id = 'owner'"));
        if (secondOwner) {
            MembersCompanion other = MembersCompanion::insert(QStringLiteral("owner2"), QStringLiteral("s1"),
                QStringLiteral("Azad"), QStringLiteral("OWNER"), store.now());
            other.isActive = true;
            // The second owner's hash suits the fake verifier, but no PIN is typed in this test:
            // it is enough that the pad is asked for.
            other.pinHash = std::optional<QString>(QStringLiteral("pin:") + kOwnerPin);
            insert(store.app().db(), store.app().members(), other);
        }
        const QString sale = store.sell(std::nullopt, 2000, { ShiftStore::cash(2000) });
        store.signIn(QStringLiteral("manager"));
        ShiftWindow w("en", QSize(1200, 900));
        const AppLocalizations texts = ui::catalogueOf(&w.window);
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new OrderDetailScreen(store.container, nullptr, sale, &w.window));
        w.window.show();
        ASSERT_TRUE(receiptRead(w.window));
        click(shown(w.window, QStringLiteral("order-void")));
        ui::AdaptiveSheet* sheet = openSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        auto* voidSheet = sheet->findChild<VoidSheet*>();
        ASSERT_NE(voidSheet, nullptr);
        auto* note = shown<staff::InfoNote>(*sheet, QStringLiteral("void-needs-owner"));
        ASSERT_NE(note, nullptr);
        // The note tells the manager beforehand what will be needed, so its wording depends on
        // whether a tap is the one way or a PIN may be asked for.
        EXPECT_EQ(note->text(), secondOwner ? texts.ordersVoidNeedsOwnerAny() : texts.ordersVoidNeedsOwnerTap());
        click(shown(*sheet, QStringLiteral("void-quick-reason")));
        click(shown(*sheet, QStringLiteral("void-next")));
        if (secondOwner) {
            ASSERT_EQ(voidSheet->step(), VoidSheet::Step::approver);
            // The choices are named after the user id, here owner2. Picking this one first shows
            // that the pad and the tap button exclude each other.
            click(shown(*sheet, QStringLiteral("void-owner-owner2")));
            EXPECT_NE(voidSheet->pinPad(), nullptr) << "the owner with a PIN is asked for it";
            EXPECT_EQ(shown(*sheet, QStringLiteral("void-approve-without-pin")), nullptr);
            // Back leads from the PIN step to the choice of owners, and the other owner can still
            // be picked from there.
            click(shown(*sheet, QStringLiteral("void-back"))->findChild<ui::AppButton*>());
            ASSERT_EQ(voidSheet->step(), VoidSheet::Step::approver);
            click(shown(*sheet, QStringLiteral("void-owner-owner")));
        }
        // The step is called pin even when the owner has none; what it holds, a pad or a button,
        // depends on the owner chosen.
        ASSERT_EQ(voidSheet->step(), VoidSheet::Step::pin);
        EXPECT_EQ(voidSheet->pinPad(), nullptr) << "no PIN for an owner who signs in without one";
        auto* tap = shown<ui::AppButton>(*sheet, QStringLiteral("void-approve-without-pin"));
        ASSERT_NE(tap, nullptr);
        tarlex::testing::saveScreenGrab(
            *sheet, QStringLiteral("void-step-tap-") + QString::fromLatin1(secondOwner ? "mixed" : "only"));
        click(tap);
        ASSERT_TRUE(test::processEventsUntil([&] { return openSheet(w.window) == nullptr; }, 5000));
        // In both rounds the owner who tapped is the one recorded, also after owner2 had been
        // picked and left again.
        const OrderRow order = store.container.read(orderRepositoryProvider)->orderDetail(sale)->order;
        ASSERT_TRUE(order.voidedAt);
        EXPECT_EQ(order.voidedByUserId, QStringLiteral("manager"));
        EXPECT_EQ(order.stepUpByUserId, QStringLiteral("owner"));
    }
}

// Three receipts on one page in turn: an open bill, which goes to the till and cannot be voided
// here, a paid sale that an owner voids without approval, and one that does not exist. The router
// is kept throughout, so the place left by the first part is what the last part goes back to.
TEST(OrderVoid, AnOwnerVoidsDirectlyAndAnOpenBillIsSentToTheTill)
{
    OrdersStore s;
    ShiftStore& store = s.store;
    const QString sale = store.sell(std::nullopt, 2000, { ShiftStore::cash(2000) });
    OrdersCompanion bill = OrdersCompanion::insert(QStringLiteral("bill"), QStringLiteral("s1"), QStringLiteral("T-1"),
        QStringLiteral("cashier"), QStringLiteral("IQD"), store.now(), store.now());
    // The bill is written as a bare row: the status "open" and the table are what the page goes by
    // here, and the table id must turn up in the till's address.
    bill.paymentStatusKey = QStringLiteral("open");
    bill.tableId = std::optional<QString>(QStringLiteral("t9"));
    insert(store.app().db(), store.app().orders(), bill);
    store.signIn(QStringLiteral("owner"));
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/orders")));

    ShiftWindow w("ar", QSize(1200, 900));
    auto* layout = new QVBoxLayout(&w.window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new OrderDetailScreen(store.container, &router, QStringLiteral("bill"), &w.window);
    layout->addWidget(screen);
    w.window.show();
    ASSERT_TRUE(receiptRead(w.window));
    EXPECT_EQ(shown(w.window, QStringLiteral("order-void")), nullptr);
    ASSERT_NE(shown(w.window, QStringLiteral("order-open-bill")), nullptr);
    click(shown(w.window, QStringLiteral("order-open-in-till")));
    EXPECT_EQ(router.currentLocation().toString(), QStringLiteral("/pos?table=t9"));
    // The old page goes before the next is added. Otherwise both would sit in the window, and a
    // lookup by name could find a widget of the wrong one.
    delete screen;

    screen = new OrderDetailScreen(store.container, &router, sale, &w.window);
    layout->addWidget(screen);
    ASSERT_TRUE(receiptRead(w.window));
    click(shown(w.window, QStringLiteral("order-void")));
    ui::AdaptiveSheet* sheet = openSheet(w.window);
    ASSERT_NE(sheet, nullptr);
    // The signed-in user is an owner, so no approval is announced, and Next on the reason step
    // completes the void without an approver or PIN step.
    EXPECT_EQ(shown(*sheet, QStringLiteral("void-needs-owner")), nullptr);
    QTest::keyClicks(
        shown<ui::KTextField>(*sheet, QStringLiteral("void-reason"))->lineEdit(), QStringLiteral("Returned"));
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("void-step-reason-direct-ar"));
    click(shown(*sheet, QStringLiteral("void-next")));
    ASSERT_TRUE(test::processEventsUntil([&] { return openSheet(w.window) == nullptr; }, 5000));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return shown(w.window, QStringLiteral("order-voided-banner")) != nullptr; }, 5000));
    // No second person took part, so neither the page nor the stored order may name one;
    // stepUpByUserId stays empty.
    EXPECT_EQ(shown<QLabel>(w.window, QStringLiteral("order-voided-approved")), nullptr);
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("order-detail-voided-direct-ar"));
    EXPECT_EQ(store.container.read(orderRepositoryProvider)->orderDetail(sale)->order.stepUpByUserId, std::nullopt);

    // A missing receipt, and the page's way back.
    delete screen;
    // Pushed on top of /pos?table=t9, where the open bill's button had led. That is why the way
    // back from the missing receipt must end at the till and not at /orders.
    router.push(app_state::Location::parse(QStringLiteral("/orders/missing")));
    screen = new OrderDetailScreen(store.container, &router, QStringLiteral("missing"), &w.window);
    layout->addWidget(screen);
    ASSERT_TRUE(receiptRead(w.window));
    auto* missing = shown<ui::EmptyState>(w.window, QStringLiteral("order-not-found"));
    ASSERT_NE(missing, nullptr);
    click(missing->actionButton());
    EXPECT_EQ(router.currentLocation().toString(), QStringLiteral("/pos?table=t9"));
}

// Sales of today, one voided, and older ones.
QStringList seedSales(ShiftStore& store, int count)
{
    // Ids come back in the order of booking, so ids[0] is the oldest. The totals are 1000, 1001
    // and so on, which gives each sale its own amount. Callers void ids[0] themselves.
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << store.sell(std::nullopt, 1000 + i, { ShiftStore::cash(1000 + i) });
    return ids;
}

// The router's view in `window` with the orders screen as its page, as in the program (a page
// that is left takes what it opened along), shown with the list's first page read.
app_state::RouterView* showRoutedOrders(
    ShiftStore& store, app_state::Router& router, app_state::ScreenRegistry& screens, QWidget& window)
{
    // The factory captures the store by reference, so the store must outlive the registry; in the
    // tests it is declared first.
    screens.add(QStringLiteral("OrdersScreen"), [&store](const app_state::ScreenRequest& request, QWidget& parent) {
        return new OrdersScreen(store.container, &request.router, &parent);
    });
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view builds its page for the router's current location while it is constructed, which is
    // why currentScreen() can be asked right after.
    auto* view = new app_state::RouterView(router, screens, store.container, &window);
    layout->addWidget(view);
    auto* screen = qobject_cast<OrdersScreen*>(view->currentScreen());
    // Null stands for both failures, a page that is not the orders screen and a first read that
    // never came, so callers assert on the result before using it.
    if (screen == nullptr)
        return nullptr;
    window.show();
    if (!test::processEventsUntil([&] { return screen->lastPage().has_value(); }, 5000))
        return nullptr;
    drainEvents();
    return view;
}

// 27 sales make one full page of 25 and a second of 2. Both languages run over the same store and
// router, so each round has to leave the router at /orders and the search empty.
TEST(OrdersScreen, TheListPagesSearchesAfterAPauseAndOpensTheDetailOverItself)
{
    OrdersStore s;
    ShiftStore& store = s.store;
    const QStringList ids = seedSales(store, 27);
    store.signIn(QStringLiteral("owner"));
    store.voidOrder(ids[0]);
    // The number of the newest sale, used as a search that must match one receipt alone.
    const QString lastNumber = store.container.read(orderRepositoryProvider)->orderDetail(ids[26])->order.invoiceNumber;
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/orders")));

    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        app_state::ScreenRegistry screens;
        ShiftWindow w(tag, QSize(1200, 900));
        auto* view = showRoutedOrders(store, router, screens, w.window);
        ASSERT_NE(view, nullptr);
        auto* screen = qobject_cast<OrdersScreen*>(view->currentScreen());
        ASSERT_NE(screen, nullptr);
        // The voided receipt still counts: all 27 are listed, not 26.
        EXPECT_EQ(screen->lastPage()->total, 27);
        EXPECT_EQ(screen->lastPage()->items.size(), 25u);
        // The literal sentence is English, so it is compared in that round only.
        if (QString::fromLatin1(tag) == u"en") {
            EXPECT_EQ(screen->description(), QStringLiteral("27 receipts · Today"));
        }
        ASSERT_NE(shown(w.window, QStringLiteral("orders-pager")), nullptr);
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("orders-screen-") + QString::fromLatin1(tag));

        // Page 2 holds the remainder, 27 - 25 = 2. It also gives the search something to reset,
        // since a result of one receipt has no page 2.
        screen->goTo(2);
        drainEvents();
        EXPECT_EQ(screen->lastPage()->page, 2);
        EXPECT_EQ(screen->lastPage()->items.size(), 2u);

        // Typing waits for the pause; the page goes back to 1.
        auto* search = shown<ui::SearchField>(w.window, QStringLiteral("orders-search"));
        ASSERT_NE(search, nullptr);
        QTest::keyClicks(search->lineEdit(), lastNumber);
        drainEvents();
        // Draining events does not move the fake timers, so the typed text has not been taken over
        // yet.
        EXPECT_TRUE(screen->search().isEmpty());
        // Moves the clock by the whole delay at once, with no real waiting.
        s.advance(kOrderSearchDebounce);
        EXPECT_EQ(screen->search(), lastNumber);
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->lastPage()->total == 1; }, 5000));
        EXPECT_EQ(screen->page(), 1);
        // A search runs over all dates, so the range control is switched off while one is active
        // and comes back when the search is cleared.
        EXPECT_FALSE(shown(w.window, QStringLiteral("orders-range"))->isEnabled());
        if (QString::fromLatin1(tag) == u"en") {
            EXPECT_EQ(screen->description(), QStringLiteral("1 receipt · all dates"));
        }
        screen->clearSearch();
        drainEvents();
        EXPECT_TRUE(shown(w.window, QStringLiteral("orders-range"))->isEnabled());

        // A tap opens the receipt as a dialog; going elsewhere takes it away.
        screen->openOrder(ids[0]);
        ui::AdaptiveSheet* popup = awaitSheet(w.window);
        ASSERT_NE(popup, nullptr);
        // At 1200 wide the receipt is a dialog over the list, no wider than 1040; the compact
        // window in the next test gets a sheet.
        EXPECT_FALSE(popup->compact());
        EXPECT_LE(popup->panelGeometry().width(), 1040);
        // ids[0] is the voided sale, so its banner proves that the popup shows the receipt asked
        // for.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return shown(*popup, QStringLiteral("order-voided-banner")) != nullptr; }, 5000));
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("order-detail-dialog-") + QString::fromLatin1(tag));
        // The popup belongs to the list's page, so moving the router elsewhere has to close it
        // with no click from the user.
        router.push(app_state::Location::parse(QStringLiteral("/customers/c1")));
        ASSERT_TRUE(test::processEventsUntil([&] { return openSheet(w.window) == nullptr; }, 5000));
        router.pop();
        drainEvents();
        // The same pointer as before: the list was kept beneath the pushed page and not built
        // anew, so its state survives the trip.
        EXPECT_EQ(view->currentScreen(), screen) << "back on the same list";

        // A receipt tapped and the list left before its data came (it is read on a worker):
        // no sheet comes up over the page shown instead.
        screen->openOrder(ids[1]);
        // Comes directly after openOrder with no events run between, so the page is left while the
        // receipt is still being read.
        router.push(app_state::Location::parse(QStringLiteral("/customers/c1")));
        // The receipt's data comes and is turned away: the busy pointer goes with the wait.
        ASSERT_TRUE(test::processEventsUntil([] { return QGuiApplication::overrideCursor() == nullptr; }, 60000))
            << "the receipt's data never came";
        // Looking for a sheet too early would prove nothing, as a late one could still follow. The
        // window is first brought to rest, and then the absence counts.
        ASSERT_TRUE(test::stepDone()) << "the window never came to rest";
        EXPECT_EQ(openSheet(w.window), nullptr);
        router.pop();
        drainEvents();
        // Removes the view while the router and the registry it was given still exist; the router
        // goes on into the next round.
        delete view;
    }
}

// Starts with no sales at all, so that each empty range can be looked at, then books one to open
// it in a narrow window. There is no router: the list has to manage without one.
TEST(OrdersScreen, EmptyPeriodsOfferTheirWayOutAndCompactWindowsUseASheet)
{
    OrdersStore s;
    ShiftStore& store = s.store;
    store.signIn(QStringLiteral("owner"));
    ShiftWindow w("en", QSize(500, 900));
    auto* layout = new QVBoxLayout(&w.window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new OrdersScreen(store.container, nullptr, &w.window);
    layout->addWidget(screen);
    w.window.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->lastPage().has_value(); }, 5000));
    drainEvents();
    auto* empty = shown<ui::EmptyState>(w.window, QStringLiteral("orders-empty"));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->actionButton(), nullptr) << "an owner may open the till";
    // The list waits on the new range's read meanwhile (longer on a loaded or instrumented
    // build than one turn of the loop): the empty state comes back with it.
    screen->setRange(OrderRange::fixed(RangePreset::days7));
    // The pointer is fetched anew on each poll, because the empty state found earlier may have
    // been replaced. The click below must go to the one now on show.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return (empty = shown<ui::EmptyState>(w.window, QStringLiteral("orders-empty"))) != nullptr; }, 10000))
        << "the week's empty state never showed";
    // The way out of an empty week is a wider range: the button has to lead from 7 days to 30.
    click(empty->actionButton());
    EXPECT_EQ(screen->range(), OrderRange::fixed(RangePreset::days30));
    // The later day is given first, and no sale falls on those days. The description must still
    // read as a range, with a dash between two dates, and count 0 receipts.
    screen->setRange(OrderRange::custom(QStringLiteral("2025-05-03"), QStringLiteral("2025-05-01")));
    drainEvents();
    EXPECT_TRUE(screen->description().startsWith(QStringLiteral("0 receipts · ")))
        << screen->description().toStdString();
    EXPECT_TRUE(screen->description().contains(QStringLiteral(" – ")));
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("orders-screen-empty-compact-en"));

    const QString sale = store.sell(std::nullopt, 2000, { ShiftStore::cash(2000) });
    // The default range covers today, so the sale booked a moment ago is the one receipt it finds.
    screen->setRange(OrderRange());
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->lastPage()->total == 1; }, 5000));
    screen->openOrder(sale);
    ui::AdaptiveSheet* popup = awaitSheet(w.window);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->compact());
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("order-detail-sheet-en"));
    // Closing needs no wait: the receipt's own close button must have taken the sheet away once
    // the events are drained.
    click(shown(*popup, QStringLiteral("order-close")));
    EXPECT_EQ(openSheet(w.window), nullptr);
}

// The receipts list: Tab reaches it from the search, the arrows move over the receipts, a sale
// booked meanwhile comes in above without moving the current receipt or the page, and Return
// opens the receipt the keys are on; a voided receipt's total is struck through, in either
// direction and at either width.
TEST(OrdersScreen, KeysOpenTheCurrentReceiptWhichASaleBookedMeanwhileLeavesInPlace)
{
    // One window to try: its language, its size and whether the list is expected as cards or as a
    // table at that width.
    struct Case {
        const char* tag;
        QSize size;
        bool cards;
    };
    // The windows are kept low so that eight receipts do not fit, since the page has to have
    // something to scroll further down.
    for (const Case& c : { Case { "en", QSize(1200, 520), false }, Case { "ar", QSize(1200, 520), false },
             Case { "en", QSize(520, 700), true } }) {
        SCOPED_TRACE(std::string(c.tag) + (c.cards ? " cards" : " table"));
        OrdersStore s;
        ShiftStore& store = s.store;
        const QStringList ids = seedSales(store, 8);
        store.signIn(QStringLiteral("owner"));
        store.voidOrder(ids[0]);
        app_state::Router router({}, app_state::Location::parse(QStringLiteral("/orders")));
        app_state::ScreenRegistry screens;
        ShiftWindow w(c.tag, c.size);
        auto* view = showRoutedOrders(store, router, screens, w.window);
        ASSERT_NE(view, nullptr);
        auto* screen = qobject_cast<OrdersScreen*>(view->currentScreen());
        ASSERT_NE(screen, nullptr);
        auto* list = shown<ui::ColumnList>(w.window, QStringLiteral("orders-list"));
        ASSERT_NE(list, nullptr);
        // Watches the model for the rest of the round and aborts on a broken row count or signal,
        // above all when the later sale is inserted while a row is current.
        QAbstractItemModelTester tester(list->view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(list->showsCards(), c.cards);
        ASSERT_EQ(list->model().rowCount(), 8);
        // Newest first; only the voided receipt's total is struck through and muted.
        for (int row = 0; row < 8; ++row) {
            const ui::ColumnRow& shownRow = *list->model().itemAt(row);
            // Row 0 is the newest, ids[7], and row 7 the oldest, ids[0], which is the voided one.
            EXPECT_EQ(shownRow.key, ids[7 - row]);
            const ui::CellPiece& total = shownRow.cells.back().front().front();
            EXPECT_EQ(total.strikeOut, row == 7) << row;
            EXPECT_EQ(total.muted, row == 7) << row;
        }
        // Striking out cannot be heard, so the text given to screen readers has to say that the
        // receipt is void.
        const QString voidedText = list->model().index(7).data(Qt::AccessibleTextRole).toString();
        const AppLocalizations texts = ui::catalogueOf(list);
        EXPECT_TRUE(voidedText.contains(texts.commonPaymentStatusVoid())) << voidedText.toStdString();
        EXPECT_TRUE(voidedText.contains(texts.commonPaymentCash()))
            << "the methods are named: " << voidedText.toStdString();

        // From the search field, Tab goes over the range to the receipts.
        auto* search = shown<ui::SearchField>(w.window, QStringLiteral("orders-search"));
        ASSERT_NE(search, nullptr);
        search->lineEdit()->setFocus(Qt::TabFocusReason);
        drainEvents();
        // How many stops lie in between is left open. The limit of ten keeps a list that cannot be
        // reached from looping forever; the assertion after it then fails.
        for (int tab = 0; tab < 10 && QApplication::focusWidget() != list->view(); ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list->view()) << "Tab reaches the list";
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Down);
        drainEvents();
        const QString current = list->currentKey();
        const int currentRow = list->view()->currentIndex().row();
        // Where two presses of Down end depends on whether a row was current to begin with, so the
        // row is read and not assumed. At least row 1 is needed, and the key must fit it: row 2,
        // say, means ids[5].
        ASSERT_GE(currentRow, 1);
        EXPECT_EQ(current, ids[7 - currentRow]);

        // The wheel over the list scrolls the page around it.
        auto* page = screen->findChild<ui::KSliverPage*>();
        ASSERT_NE(page, nullptr);
        test::turnWheel(*list->view()->viewport(), 3);
        const double offset = page->scrollOffset();
        // Without a real offset, the later check that the page stayed put would hold at 0 by
        // itself.
        EXPECT_GT(offset, 0) << "the page scrolled";

        // Booked behind the screen's back: nothing tells the list to reload, so it has to notice
        // the change in the data by itself.
        const QString later = store.sell(std::nullopt, 5000, { ShiftStore::cash(5000) });
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->lastPage()->total == 9; }, 5000));
        drainEvents();
        // The same widget must have been updated in place. A rebuilt list would lose the focus,
        // the current row and the scroll position checked below.
        EXPECT_EQ(shown<ui::ColumnList>(w.window, QStringLiteral("orders-list")), list) << "the same list";
        ASSERT_EQ(list->model().rowCount(), 9);
        EXPECT_EQ(list->model().itemAt(0)->key, later);
        EXPECT_EQ(list->currentKey(), current) << "the current receipt stays";
        // The new sale goes in at row 0 and pushes the rest down by one, so the same receipt is
        // now one row further on.
        EXPECT_EQ(list->view()->currentIndex().row(), currentRow + 1);
        EXPECT_EQ(QApplication::focusWidget(), list->view());
        EXPECT_DOUBLE_EQ(page->scrollOffset(), offset) << "the page stays";

        tarlex::testing::saveScreenGrab(w.window,
            QStringLiteral("orders-list-keys-") + QString::fromLatin1(c.tag)
                + (c.cards ? QStringLiteral("-cards") : QStringLiteral("-table")));
        QTest::keyClick(list->view(), Qt::Key_Return);
        ui::AdaptiveSheet* popup = awaitSheet(w.window);
        ASSERT_NE(popup, nullptr);
        auto* detail = popup->findChild<OrderDetailView*>();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(test::processEventsUntil([&] { return detail->shown().has_value(); }, 5000));
        // Return must follow the receipt and not the old row number, which by now belongs to the
        // receipt above it.
        EXPECT_EQ(detail->shown()->detail.order.id, current) << "the receipt the keys were on";
        delete view;
    }
}

// The middle of the character at `at` of a plain label, across the window, where QLabel draws
// it: the text laid out in the direction of its own letters (left to right without any) and
// placed by the label's alignment.
int charMiddle(const QLabel& label, qsizetype at, const QWidget& window)
{
    const QString text = label.text();
    QTextLayout layout(text, label.font());
    // visualAlignment turns a leading or trailing alignment into left or right for the label's
    // direction. AlignAbsolute then keeps the layout from mirroring it a second time for
    // right-to-left text.
    QTextOption option(QStyle::visualAlignment(label.layoutDirection(), label.alignment() & Qt::AlignHorizontal_Mask)
        | Qt::AlignAbsolute);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line gets the label's full inner width, since without spare room the alignment would
    // shift nothing. This has to happen between beginLayout and endLayout.
    line.setLineWidth(label.contentsRect().width());
    layout.endLayout();
    // The two edges of the character, averaged. In right-to-left text the second edge is the
    // smaller x, yet the middle is the same: 18 and 10 give 14, as do 10 and 18.
    const double middle = (line.cursorToX(at) + line.cursorToX(at + 1)) / 2;
    return label.mapTo(&window, label.contentsRect().topLeft()).x() + int(middle);
}

// A receipt's line reads as the till's does, in either direction: how many, the sign, the price
// of one. Right to left the count's label read "1 ×" left to right, the sign first.
TEST(OrderDetail, ALinesCountSignAndPriceReadInTheTillsOrder)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        OrdersStore s;
        ShiftStore& store = s.store;
        // One piece for 750, so the count is the digit 1 that the search below looks for.
        const QString sale = store.sell(std::nullopt, 750, { ShiftStore::cash(750) });
        store.signIn(QStringLiteral("owner"));
        ShiftWindow w(tag, QSize(1200, 900));
        // Opens the receipt by its address, so the detail is the page that the routes themselves
        // build.
        test::RoutedScreens routed(QStringLiteral("/orders/") + sale);
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(routed.makeView(store.container, w.window));
        w.window.show();
        ASSERT_TRUE(receiptRead(w.window));
        drainEvents();
        QWidget* item = shown(w.window, QStringLiteral("order-item"));
        ASSERT_NE(item, nullptr);
        tarlex::testing::saveScreenGrab(*item, QStringLiteral("order-item-line-") + QString::fromLatin1(tag));
        // Each part's place along the line, in the order the line is read.
        std::vector<std::pair<QString, int>> parts;
        for (QLabel* label : item->findChildren<QLabel*>()) {
            // Hidden labels and those nested deeper, inside another widget of the item, are not
            // parts of the line as read here.
            if (!label->isVisibleTo(item) || label->parentWidget() != item)
                continue;
            const QString text = label->text();
            for (qsizetype i = 0; i < text.size(); ++i) {
                // The sign counts in whichever label it stands, while the digit counts in the
                // quantity label alone, so a 1 in some other text is not taken for the count.
                if (text[i] == u'×')
                    parts.emplace_back(QStringLiteral("sign"), charMiddle(*label, i, w.window));
                else if (text[i] == u'1' && label->objectName() == u"order-item-qty")
                    parts.emplace_back(QStringLiteral("count"), charMiddle(*label, i, w.window));
            }
        }
        ui::MoneyText* price = nullptr;
        // The item may show more than one amount; the lowest one is taken as the price of one
        // piece.
        for (ui::MoneyText* money : item->findChildren<ui::MoneyText*>())
            if (money->isVisibleTo(item) && (!price || money->y() > price->y()))
                price = money;
        ASSERT_NE(price, nullptr);
        parts.emplace_back(QStringLiteral("price"), price->mapTo(&w.window, price->rect().center()).x());
        const bool rtl = QString::fromLatin1(tag) == u"ar";
        // Sorted the way the line is read: by rising x from left to right, by falling x in Arabic.
        // With the count at 900, the sign at 880 and the price at 840, Arabic gives count, sign,
        // price.
        std::sort(parts.begin(), parts.end(),
            [rtl](const auto& a, const auto& b) { return rtl ? a.second > b.second : a.second < b.second; });
        QStringList order;
        for (const auto& part : parts)
            order << part.first;
        // Comparing the whole sentence also catches a part that is missing or appears twice, since
        // either changes the number of words.
        EXPECT_EQ(order.join(u' ').toStdString(), "count sign price");
    }
}

} // namespace

} // namespace order_screens_test
