/*
 * Drives the payment sheet in a real window against a seeded store and checks both what it shows
 * and what ends up in the database. Keys and clicks reach the sheet, the sheet books through the
 * payment flow, and the answer comes back over the event loop, so events have to be drained before
 * a test looks at the result. Printers, timers, the key clock and the customer picker are fakes
 * that the fixture controls. The time between keys matters throughout, as it decides whether input
 * counts as typing or as a barcode scan.
 */
#include "app_state/session/app_session.h"
#include "app_state/session/unlock.h"
#include "app_state/timer/app_timer.h"
#include "core/errors.h"
#include "data/db/table_access.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/store_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "features/pos/state/after_sale_error.h"
#include "features/pos/state/payment_booking.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/table_bill_drafts.h"
#include "features/pos/state/till_ports.h"
#include "features/pos/view/payment/auto_new_sale_countdown.h"
#include "features/pos/view/payment/payment_controls.h"
#include "features/pos/view/payment/payment_sheet.h"
#include "features/pos/view/payment/sale_success_view.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "services/print_service/print_service_providers.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "features/pos/pos_test_carts.h"
#include "support/event_loop.h"
#include "support/fake_timers.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace payment_sheet_test {
namespace {

using namespace std::chrono_literals;

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");
constexpr int64_t kDinarsPerDollar = 1'310'000'000;

// The receipt printer of the sale: answers each after-sale job on the next turn, or holds it
// until the test lets it finish.
class FakeSaleReceiptPrinter final : public SaleReceiptPrinter {
public:
    void afterSale(const QString& orderId, AfterSaleDone done) override
    {
        // Recorded before the answer, so a held job counts as well.
        orders.push_back(orderId);
        if (hold) {
            // There is one slot, so a test holds a single job at a time and ends it by calling
            // pending itself.
            pending = std::move(done);
            return;
        }
        // Copied now, so a later change to answer does not reach a job already queued. The zero
        // timer answers from the event loop, after the caller has returned.
        const std::optional<PrintResult> result = answer;
        QTimer::singleShot(0, [done, result] { done({ result, std::nullopt }); });
    }
    std::vector<QString> orders;
    bool hold = false;
    AfterSaleDone pending;
    std::optional<PrintResult> answer = PrintResult::of(PrintOutcome::printed);
};

class FakePrintService final : public PrintService {
public:
    // A manual print fails on the next turn of the event loop. The tests look at what the request
    // does to the countdown, not at a printed page, and a request flagged as a reprint fails the
    // check.
    void printReceipt(const QString& orderId, bool reprint, PrintResultDone done) override
    {
        receipts.push_back(orderId);
        EXPECT_FALSE(reprint);
        QTimer::singleShot(0, [done] { done(PrintResult::failedWith(std::nullopt)); });
    }
    void printTestPage(PrintResultDone done) override { done(PrintResult::of(PrintOutcome::printed)); }
    // The till prints no shift reports or statements.
    void printShiftReport(const QString&, PrintResultDone done) override
    {
        done(PrintResult::of(PrintOutcome::noPrinter));
    }
    void printCustomerStatement(const QString&, PrintResultDone done) override
    {
        done(PrintResult::of(PrintOutcome::noPrinter));
    }
    std::vector<QString> receipts;
};

// The seeded store as a supermarket selling in dinar with dollars at 1,310, cash rounded up
// to 250, credit sales on; its staff a cashier and an owner, three products, a customer with
// a credit limit.
void seedPaymentStore(AppDatabase& app)
{
    const QDateTime now = tarlex::testing::seededStoreTime();
    StoresCompanion store;
    store.businessTypeKey = QStringLiteral("SUPERMARKET");
    store.creditSalesEnabled = true;
    store.customersEnabled = true;
    store.cashRoundingStep = 250;
    update(app.db(), app.stores(), store, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    // Dinars have no decimals and a step of 250, dollars two decimals and a step of 1.
    // insertOrReplace also works over rows that already exist, where a plain insert would break on
    // the key.
    for (const auto& [code, digits, step] : { std::tuple { kIqd, 0, 250 }, std::tuple { kUsd, 2, 1 } }) {
        CurrenciesCompanion currency = CurrenciesCompanion::insert(code, code);
        currency.minorUnits = digits;
        currency.roundingStepMinor = step;
        insert(app.db(), app.currencies(), currency, InsertMode::insertOrReplace);
        StoreCurrenciesCompanion link = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), code);
        link.isPrimary = code == kIqd;
        link.isActive = true;
        insert(app.db(), app.storeCurrencies(), link, InsertMode::insertOrReplace);
    }
    // Dated a minute before the seeded store time, so the rate is already in force then. setup()
    // reads it back as the current one.
    insert(app.db(), app.exchangeRates(),
        ExchangeRatesCompanion::insert(
            QStringLiteral("r1"), QStringLiteral("s1"), kUsd, kIqd, kDinarsPerDollar, now.addSecs(-60)));
    // Ids and roles have to agree with signIn(), which takes o1 for the owner and any other id for
    // a cashier.
    for (const auto& [id, role] : { std::pair { "c1", "CASHIER" }, std::pair { "o1", "OWNER" } }) {
        MembersCompanion member = MembersCompanion::insert(
            QString::fromLatin1(id), QStringLiteral("s1"), QString::fromLatin1(id), QString::fromLatin1(role), now);
        member.isActive = true;
        member.withoutPin = true;
        insert(app.db(), app.members(), member);
    }
    for (const char* id : { "p1", "p2", "p3" }) {
        insert(app.db(), app.products(),
            ProductsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), now, now));
    }
    CustomersCompanion customer
        = CustomersCompanion::insert(QStringLiteral("cu1"), QStringLiteral("s1"), QStringLiteral("Ali"), now, now);
    customer.creditLimitMinor = 50000;
    insert(app.db(), app.customers(), customer);
    insert(app.db(), app.kvEntries(), KvEntriesCompanion::insert(QStringLiteral("deviceCode"), QStringLiteral("A")),
        InsertMode::insertOrUpdate);
}

// That store with its cashier signed in and a window to show the sheet in. Timers and the
// key clock move only when a test moves them.
class PaymentSheetTest : public ::testing::Test {
protected:
    // Each test starts with the cashier signed in and English texts; one that needs the owner or
    // Arabic switches over from there.
    void SetUp() override
    {
        signIn(QStringLiteral("c1"));
        new ui::ContainerScope(*container, window);
        showIn(QStringLiteral("en"));
    }

    void TearDown() override
    {
        // The widgets go while the whole fixture is still alive. Members declared after window,
        // such as paid and answers, are destroyed before it, and the callbacks given to the sheet
        // write to them.
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        drainAll();
    }

    AppDatabase& db() { return *container->read(appDatabaseProvider); }

    // The id has to be a seeded member, because the looked-up value is used directly. The new user
    // takes effect at the next open(), which copies it into the request.
    void signIn(const QString& id)
    {
        app_state::unlockMember(*container, *container->read(storeRepositoryProvider)->member(id));
        user = app_state::SessionUser { id, id, id == u"o1" ? QStringLiteral("OWNER") : QStringLiteral("CASHIER") };
    }

    void showIn(const QString& language)
    {
        for (QObject* child : window.children())
            if (qobject_cast<LocalizationScope*>(child))
                delete child;
        const AppLocale locale = AppLocale::fromTag(language);
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        ui::applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        ui::setReduceMotion(window, true);
        window.resize(1200, 820);
        window.show();
        // Keyboard focus needs a shown and active window, and the success view depends on it: its
        // new-sale button receives the keys through the focus.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        drainAll();
    }

    // Describes the till to the sheet: dinars as the sale currency and dollars as the second one,
    // at the rate of the seeded row, so a dollar counts as 1,310 dinars.
    PosSetup setup()
    {
        PosSetup s;
        s.store = *container->read(storeRepositoryProvider)->currentStore();
        s.currency = kIqd;
        s.secondary = kUsd;
        s.rate = container->read(currencyRepositoryProvider)->currentRate(kUsd, kIqd);
        s.terminalId = QStringLiteral("term1");
        s.deviceId = QStringLiteral("dev1");
        return s;
    }

    // Puts the cart on the till and opens the sheet for it.
    void open(const PosCartPtr& cart, std::function<void(PaymentRequest&)> adjust = {})
    {
        // The till gets its cart before the request is adjusted. A cart that adjust swaps in goes
        // to the sheet alone, and the till keeps this one.
        container->notifier(posCartProvider).replace(cart);
        PaymentRequest request;
        request.setup = setup();
        request.cart = cart;
        request.user = user;
        // The order is noted before the throw, so paid counts the after-sale call even when the
        // display step fails.
        request.onPaid = [this](const SaleResult& result, const PosCartPtr&) {
            paid.push_back(result.orderId);
            if (paidFails)
                throw AfterSaleError({ AfterSaleStep::display });
        };
        request.onNextCode = [this](const QString& code) { nextCodes.push_back(code); };
        // Comes last, so a test can override anything set above.
        if (adjust)
            adjust(request);
        // Opened as the till opens it: the services come from the till's scope.
        payment = startTillPayment(tillPorts(*container).payment, std::move(request));
        // The result is empty when the sheet closes without a sale. Counting the calls shows a
        // second answer that the stored value alone would hide.
        showPaymentSheet(&window, payment, [this](std::optional<SaleResult> result) {
            ++answers;
            answer = std::move(result);
        });
        drainAll();
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_NE(sheet(), nullptr);
    }

    // Gives the sheet that is on screen. A closed one can live on until its deferred deletion, so
    // hidden sheets are passed over and null means that none is showing.
    PaymentSheet* sheet()
    {
        for (PaymentSheet* s : window.findChildren<PaymentSheet*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // Sees visible widgets only, so null stands for a missing widget as well as a hidden one.
    // Tests use this to check what a mode leaves out.
    template <class W = QWidget> W* find(const QString& name)
    {
        for (W* w : window.findChildren<W*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void click(const QString& name)
    {
        QWidget* target = find(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        drainAll();
    }
    // Keys as a person types them, 200 ms apart.
    void type(const QString& keys, std::chrono::microseconds gap = 200ms)
    {
        // The gap is added before each key, so the first one also stands apart from whatever came
        // before. The sheet reads the time from keyNow, so the real speed of this loop does not
        // matter.
        for (const QChar c : keys) {
            keyNow += gap;
            QTest::keyClick(sheet(), c.toLatin1());
        }
        drainAll();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, std::chrono::microseconds gap = 200ms)
    {
        keyNow += gap;
        // The success view's keys reach it through its new-sale button, which holds the focus.
        QWidget* target
            = sheet()->successView() ? find(QStringLiteral("pos-success-new-sale")) : static_cast<QWidget*>(sheet());
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, modifiers);
        drainAll();
    }
    // The events due now, a booking under way first: its answer comes from the booking's writer.
    void drainAll()
    {
        // Before the first open() there is no payment and so nothing to wait for.
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return !payment || !payment->busy(); }, 10000))
            << "the booking did not end";
        // Handling one event can queue another: a finished booking starts the receipt job, and the
        // fake printer answers that with a timer of its own. One pass might stop short of it.
        tarlex::test::drainEvents();
        tarlex::test::drainEvents();
        tarlex::test::drainEvents();
    }
    void seconds(int count)
    {
        // Moves one second at a time with a drain in between, so the countdown can act on each
        // second before the next one comes.
        for (int i = 0; i < count; ++i) {
            timers->advance(1000ms);
            drainAll();
        }
    }
    // The marker text keeps a missing or hidden label apart from one that is empty.
    QString labelText(const QString& name)
    {
        QLabel* label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    OrderDetail order(const QString& id)
    {
        // A missing order fails the check and gives an empty detail, so a test has to check the
        // number of payments before it indexes them.
        const std::optional<OrderDetail> stored = container->read(orderRepositoryProvider)->orderDetail(id);
        EXPECT_TRUE(stored.has_value()) << id.toStdString();
        return stored.value_or(OrderDetail {});
    }
    // Reads the first column of the first row, so the query has to return one number.
    int64_t count(const QString& sql)
    {
        Statement statement = db().db().prepare(sql);
        EXPECT_TRUE(statement.step());
        return statement.integer(0);
    }
    void grab(const QString& name)
    {
        drainAll();
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(window, name).isEmpty());
    }

    // The fakes are declared before seeded because its initialiser copies them into the provider
    // overrides, and members are built in the order of their declaration.
    std::shared_ptr<tarlex::test::FakeTimerFactory> timers = std::make_shared<tarlex::test::FakeTimerFactory>();
    // Swaps parts of the booking if it is set. It is applied when the provider builds the booking,
    // so a test sets it before opening the sheet.
    std::function<void(PaymentBooking&)> tamper;
    // The time the sheet sees between keys. It moves with type(), key() and the tests' own steps;
    // seconds() moves the timers and leaves it alone.
    std::chrono::microseconds keyNow { 1'000'000'000 };
    std::shared_ptr<FakeSaleReceiptPrinter> receiptPrinter = std::make_shared<FakeSaleReceiptPrinter>();
    std::shared_ptr<FakePrintService> printService = std::make_shared<FakePrintService>();
    // Empty stands for a picker closed without a choice. The fake answers within the call that
    // opens it.
    std::optional<PosCustomerRef> pickerAnswer;
    int pickerOpened = 0;
    // The lambdas hold the fixture and read its fields when they are called, so a test can still
    // change keyNow or pickerAnswer after the container has been built.
    tarlex::testing::SeededStore seeded { nullptr, "offline", seedPaymentStore,
        {
            app_state::timerFactoryProvider.overrideWithValue(timers),
            posKeyClockProvider.overrideWithValue(PosKeyClock([this] { return keyNow; })),
            saleReceiptPrinterProvider.overrideWithValue(std::shared_ptr<SaleReceiptPrinter>(receiptPrinter)),
            printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(printService)),
            paymentBookingProvider.overrideWith([this](state::Ref& ref) {
                PaymentBooking booking = repositoryBooking(ref);
                if (tamper) {
                    tamper(booking);
                    // The pieces changed here are the interface thread's: the booking runs in place.
                    booking.aside = {};
                }
                return booking;
            }),
            paymentCustomerPickerProvider.overrideWithValue(PaymentCustomerPicker(
                [this](QWidget*, const QString&, std::function<void(std::optional<PosCustomerRef>)> done) {
                    ++pickerOpened;
                    done(pickerAnswer);
                })),
        } };
    // Refers into seeded and therefore has to be declared after it.
    std::unique_ptr<state::ProviderContainer>& container = seeded.container;
    app_state::SessionUser user;
    QWidget window;
    std::vector<QString> paid;
    bool paidFails = false;
    std::vector<QString> nextCodes;
    int answers = 0;
    std::optional<SaleResult> answer;
    // Kept as the till's pay action keeps it, also after the sheet has gone.
    std::shared_ptr<PaymentFlow> payment;
};

// A line with an id of its own: order items are stored under their line's id.
PosCartLine uniqueLine(const char* productId, int64_t unitPriceMinor, int64_t quantityMilli)
{
    // Counts over the whole test program, so ids stay distinct when one test books several sales.
    // Carts with fixed ids such as l1 are used where a test books a single one.
    static int serial = 0;
    PosCartLine line = test::productLine("l", productId, unitPriceMinor, quantityMilli);
    line.id = QStringLiteral("line-%1").arg(++serial);
    return line;
}

// 2 × 1,100 and 1 × 1,400 dinars: 3,600, cash-rounded up to 3,750.
PosCartPtr threeItems()
{
    return test::cartOf({ uniqueLine("p1", 1100, 2000), uniqueLine("p2", 1400, 1000) });
}

// The default limit is that of the seeded customer. Another limit reaches the sheet through the
// cart and does not alter the stored row.
PosCustomerRef ali(int64_t limit = 50000)
{
    return PosCustomerRef { .id = QStringLiteral("cu1"),
        .name = QStringLiteral("Ali"),
        .phone = std::nullopt,
        .creditLimitMinor = limit,
        .creditLimitCurrency = std::nullopt };
}

// Follows one cash sale from the keys to the stored order. In cash 3,600 becomes 3,750, so 5,000
// gives 1,250 back. The order keeps the plain total and notes 3,600 − 3,750 = −150 as rounding.
TEST_F(PaymentSheetTest, CashIsRoundedToTheStepAndTheChangeIsBookedAndShown)
{
    open(threeItems());
    EXPECT_EQ(sheet()->session().cashTotalMinor(), 3750);
    ASSERT_NE(find(QStringLiteral("pos-given")), nullptr);
    // The prefilled amount is replaced by the first typed key.
    type(QStringLiteral("5000"));
    EXPECT_EQ(sheet()->session().changeInChangeCurrency(), 1250);
    EXPECT_EQ(labelText(QStringLiteral("pos-standing-text")), QStringLiteral("Change"));
    EXPECT_NE(labelText(QStringLiteral("pay-rounding")), QStringLiteral("<none>"));
    grab(QStringLiteral("payment_cash_en"));

    // The digits came 200 ms apart, too slow for a scanner, so Enter confirms the sale.
    key(Qt::Key_Return);
    ASSERT_TRUE(sheet()->result().has_value());
    const QString orderId = sheet()->result()->orderId;
    EXPECT_EQ(paid, std::vector<QString> { orderId });
    EXPECT_TRUE(container->read(posCartProvider)->lines.empty()) << "the till's cart is emptied";
    EXPECT_EQ(receiptPrinter->orders, std::vector<QString> { orderId });
    EXPECT_EQ(labelText(QStringLiteral("pos-success-title")), QStringLiteral("Paid"));
    EXPECT_EQ(labelText(QStringLiteral("pos-success-receipt-status")),
        printOutcomeMessage(
            lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), PrintResult::of(PrintOutcome::printed)));
    grab(QStringLiteral("payment_cash_success_en"));

    const OrderDetail stored = order(orderId);
    EXPECT_EQ(stored.order.totalMinor, 3600);
    EXPECT_EQ(stored.order.roundingMinor, -150);
    EXPECT_EQ(stored.order.paymentStatusKey, QStringLiteral("paid"));
    EXPECT_EQ(stored.order.cashierId, QStringLiteral("c1"));
    ASSERT_EQ(stored.payments.size(), 1u);
    EXPECT_EQ(stored.payments[0].methodKey, QStringLiteral("cash"));
    EXPECT_EQ(stored.payments[0].tenderedMinor, 5000);
    EXPECT_EQ(stored.payments[0].changeMinor, 1250);
    // Counts lines, not pieces: three items were sold on two lines.
    ASSERT_EQ(stored.items.size(), 2u);

    // Ten seconds later the next sale starts by itself, and the till gets the result once.
    SaleSuccessView* view = sheet()->successView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(find<ui::AppButton>(QStringLiteral("pos-success-new-sale"))->text(), QStringLiteral("New sale · 10"));
    // The fake printer has already answered, so the countdown runs. While a receipt is printing it
    // would stand still.
    seconds(9);
    EXPECT_EQ(find<ui::AppButton>(QStringLiteral("pos-success-new-sale"))->text(), QStringLiteral("New sale · 1"));
    EXPECT_EQ(answers, 0);
    seconds(1);
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->orderId, orderId);
    EXPECT_EQ(sheet(), nullptr);
}

// Two cash tenders share one rounding. 3,000 and 1,310 make 4,310, which is 560 over the rounded
// 3,750; only whole steps of 250 go back, so the change is 500.
TEST_F(PaymentSheetTest, DinarsAndADollarSplitTheSaleWithChangeInDinars)
{
    // 3,700 dinars rounded to 3,750; 3,000 dinars and a dollar (1,310) give 560 back... as
    // the settlement counts it, in dinars.
    open(test::cartOf({ test::productLine("l1", "p1", 1500, 2000), test::productLine("l2", "p2", 700, 1000) }));
    click(QStringLiteral("pos-pay-other"));
    ASSERT_TRUE(sheet()->advanced());
    type(QStringLiteral("3000"));
    // Cash added beside another tender starts empty, so the 1 typed next means one dollar and is
    // stored as 100 cents.
    click(QStringLiteral("pos-method-cash-USD"));
    type(QStringLiteral("1"));
    EXPECT_NE(find(QStringLiteral("pos-tender-equals")), nullptr) << "a dollar tender shows its dinar value";
    const int64_t change = sheet()->session().changeInChangeCurrency();
    EXPECT_EQ(change, 500);
    grab(QStringLiteral("payment_two_currencies_en"));
    click(QStringLiteral("pos-confirm"));
    ASSERT_TRUE(sheet()->result().has_value());

    const OrderDetail stored = order(sheet()->result()->orderId);
    EXPECT_EQ(stored.order.totalMinor, 3700);
    EXPECT_EQ(stored.order.secondaryCurrencyCode, kUsd);
    ASSERT_EQ(stored.payments.size(), 2u);
    EXPECT_EQ(stored.payments[0].currencyCode, kIqd);
    EXPECT_EQ(stored.payments[0].amountMinor, 3000);
    EXPECT_EQ(stored.payments[1].currencyCode, kUsd);
    EXPECT_EQ(stored.payments[1].amountMinor, 100);
    // The change is kept with the dollar payment although it is handed out in dinars, so it
    // carries a currency of its own.
    EXPECT_EQ(stored.payments[1].changeMinor, 500);
    EXPECT_EQ(stored.payments[1].changeCurrencyCode, kIqd);
}

// The same cart that takes 3,750 in cash is charged at 3,600 here, because the step applies to
// cash alone. With the amount fixed by the total, the sheet shows no number pad.
TEST_F(PaymentSheetTest, ACardPaymentCoversTheExactTotal)
{
    open(threeItems());
    click(QStringLiteral("pos-mode-electronic"));
    click(QStringLiteral("pos-provider-card"));
    EXPECT_EQ(sheet()->mode(), PayMode::electronic);
    EXPECT_EQ(find(QStringLiteral("pos-numpad")), nullptr) << "nothing is typed for a provider";
    click(QStringLiteral("pos-confirm"));
    ASSERT_TRUE(sheet()->result().has_value());
    const OrderDetail stored = order(sheet()->result()->orderId);
    EXPECT_EQ(stored.order.totalMinor, 3600);
    EXPECT_EQ(stored.order.roundingMinor, 0) << "a card is not cash-rounded";
    ASSERT_EQ(stored.payments.size(), 1u);
    EXPECT_EQ(stored.payments[0].methodKey, QStringLiteral("card"));
    EXPECT_EQ(stored.payments[0].amountMinor, 3600);
    EXPECT_EQ(labelText(QStringLiteral("pos-success-no-change")), QStringLiteral("No change"));
}

// Ties each provider chip to a fixed glyph, so a change made on this sheet alone is noticed.
TEST_F(PaymentSheetTest, TheProvidersWearTheGlyphsTheOrdersShowThemWith)
{
    open(threeItems());
    click(QStringLiteral("pos-mode-electronic"));
    // The card its own, the wallets the one payments glyph they share on every screen.
    const std::pair<const char*, char32_t> cases[] = {
        { "fib", 0xE204 },
        { "zaincash", 0xE204 },
        { "qi", 0xE204 },
        { "card", 0xE0AA },
    };
    for (const auto& [key, glyph] : cases) {
        SCOPED_TRACE(key);
        auto* chip = find(QStringLiteral("pos-provider-") + QLatin1String(key));
        ASSERT_NE(chip, nullptr);
        // Looks at direct children only, so a label nested deeper is not taken for the icon. The
        // first label is expected to hold it.
        const QList<QLabel*> labels = chip->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.front()->text(), ui::iconText(glyph));
    }
}

// Cash of 1,000 leaves 3,600 − 1,000 = 2,600 on credit. The total is not cash-rounded here, and
// the same figure has to reach the customer's ledger.
TEST_F(PaymentSheetTest, PartOnCreditNeedsACustomerAndBooksTheRestOnTheirLedger)
{
    pickerAnswer = ali();
    open(threeItems());
    // On credit without a customer opens the picker at once.
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(pickerOpened, 1);
    EXPECT_EQ(sheet()->mode(), PayMode::debt);
    ASSERT_TRUE(sheet()->cart()->customer.has_value());
    EXPECT_EQ(container->read(posCartProvider)->customer, ali()) << "the till's cart gets the customer";
    // The customer has no ledger entries yet, so nothing is owed before this sale.
    EXPECT_EQ(sheet()->balance(), 0);

    click(QStringLiteral("pos-pay-other"));
    // Adds cash beside the debt tender. The sale stays on credit, and the debt shrinks by whatever
    // is typed.
    click(QStringLiteral("pos-method-cash-IQD"));
    type(QStringLiteral("1000"));
    EXPECT_EQ(sheet()->session().settlement().debtMinor, 2600);
    EXPECT_TRUE(sheet()->canConfirm());
    grab(QStringLiteral("payment_partial_credit_en"));
    click(QStringLiteral("pos-confirm"));
    ASSERT_TRUE(sheet()->result().has_value());
    EXPECT_NE(find(QStringLiteral("pos-success-credit-badge")), nullptr);
    EXPECT_EQ(labelText(QStringLiteral("pos-success-customer")), QStringLiteral("Ali"));

    const OrderDetail stored = order(sheet()->result()->orderId);
    EXPECT_EQ(stored.order.customerId, QStringLiteral("cu1"));
    EXPECT_EQ(stored.order.paymentStatusKey, QStringLiteral("partial"));
    EXPECT_EQ(
        count(QStringLiteral("SELECT SUM(amount_minor) FROM customer_ledger_entries WHERE customer_id = 'cu1'")), 2600);
}

// The limit is taken from the customer in the cart, 2,000 here, and not from the 50,000 in the
// database. Both roles are blocked at first; the owner is offered an override, the cashier a note
// instead.
TEST_F(PaymentSheetTest, OverTheCreditLimitOnlyAnOwnerMayConfirmAfterTheOverride)
{
    struct Case {
        const char* name;
        const char* member;
        bool overrideOffered;
    };
    for (const Case& c : { Case { "cashier", "c1", false }, Case { "owner", "o1", true } }) {
        SCOPED_TRACE(c.name);
        signIn(QString::fromLatin1(c.member));
        open(test::withCustomer(threeItems(), "cu1"), [](PaymentRequest& r) {
            PosCart cart = *r.cart;
            cart.customer = ali(2000);
            // The request gets a changed copy, so the cart already handed to the till keeps its
            // own customer.
            r.cart = makeCart(std::move(cart));
            r.method = QStringLiteral("debt");
        });
        EXPECT_EQ(sheet()->mode(), PayMode::debt);
        EXPECT_FALSE(sheet()->canConfirm()) << "3,600 on credit against a limit of 2,000";
        EXPECT_EQ(find(QStringLiteral("pos-credit-override")) != nullptr, c.overrideOffered);
        EXPECT_EQ(find(QStringLiteral("pos-credit-needs-manager")) != nullptr, !c.overrideOffered);
        if (c.overrideOffered) {
            // Pressed directly rather than by a mouse click, so its place on the screen does not
            // matter.
            find<QAbstractButton>(QStringLiteral("pos-credit-override"))->click();
            drainAll();
            EXPECT_TRUE(sheet()->canConfirm());
        }
        // Leaves without paying, so the next round can open a sheet of its own. The count after
        // the loop shows that neither round booked an order.
        key(Qt::Key_Escape);
        EXPECT_EQ(sheet(), nullptr);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 0);
}

// Stores a round for the table, reads the bill back and pays it with F8, which books exact cash
// with one key. 2,200 is rounded up to 2,250, so that amount is tendered with no change and a
// rounding of −50. Afterwards the table has no bill.
TEST_F(PaymentSheetTest, ATableBillIsSettledOnceWithExactCash)
{
    const PosSetup till = setup();
    const PosTax billTax = billTaxOf(till);
    const auto lines = test::atTable(test::cartOf({ test::productLine("l1", "p1", 1100, 2000) }), "t1");
    container->read(tableBillRepositoryProvider)
        ->addRound(buildRoundDraft(*lines, QStringLiteral("c1"), PosChannel::desktop, QStringLiteral("round1"), till,
            std::nullopt, QStringLiteral("t1")));
    // The round has to be stored first, because both the cart and the round ids handed to the
    // sheet come from this bill.
    const std::optional<TableBill> bill = container->read(tableBillRepositoryProvider)->bill(QStringLiteral("t1"));
    ASSERT_TRUE(bill.has_value());
    const PosCartPtr billCart = tableBillCart(bill, *PosCart::empty(), billTax);
    int settled = 0;
    open(billCart, [&](PaymentRequest& r) {
        // A table reports the finished sale through this callback of its own, while onPaid stays
        // silent.
        r.table = TablePayment { QStringLiteral("t1"), bill->roundIds(), billTax, [&] { ++settled; }, {} };
    });
    key(Qt::Key_F8);
    ASSERT_TRUE(sheet()->result().has_value());
    EXPECT_EQ(settled, 1);
    EXPECT_TRUE(paid.empty()) << "a table bill is not a walk-in sale";
    EXPECT_FALSE(container->read(tableBillRepositoryProvider)->bill(QStringLiteral("t1")).has_value());
    const OrderDetail stored = order(sheet()->result()->orderId);
    EXPECT_EQ(stored.order.totalMinor, 2200);
    EXPECT_EQ(stored.order.paymentStatusKey, QStringLiteral("paid"));
    ASSERT_EQ(stored.payments.size(), 1u);
    EXPECT_EQ(stored.payments[0].tenderedMinor, 2250);
    EXPECT_EQ(stored.payments[0].changeMinor, 0);
    EXPECT_EQ(stored.order.roundingMinor, -50);
}

// Confirms three times and expects one sale. Orders, after-sale calls and receipts are counted
// separately, so a stage that ran twice would show even if the others did not.
TEST_F(PaymentSheetTest, ADoublePressBooksOneSale)
{
    open(threeItems());
    PaymentSheet* s = sheet();
    // The two calls follow each other without a drain, much like a quick double click, and Enter
    // is sent after them.
    s->confirm();
    s->confirm();
    key(Qt::Key_Return);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 1);
    EXPECT_EQ(paid.size(), 1u);
    EXPECT_EQ(receiptPrinter->orders.size(), 1u);
}

// Covers the gap between writing an order and hearing about it. An error from createSale() does
// not prove that nothing was stored, so the sheet looks the sale up before it reports a failure.
// The first sheet finds its order; the second cannot look and has to retry.
TEST_F(PaymentSheetTest, AFailureAfterTheBookingIsNotReportedAsAFailedSale)
{
    // The order is written, then the reply is lost; the second time even the look-up fails.
    int failures = 2;
    bool lookupFails = false;
    tamper = [&](PaymentBooking& booking) {
        // Copied before the members are replaced, so the new functions call the real ones and not
        // themselves.
        const PaymentBooking real = booking;
        booking.createSale = [&failures, real](const SaleDraft& draft) {
            // The order is stored before the throw. The other way round, the look-up would have
            // nothing to find.
            const SaleResult result = real.createSale(draft);
            if (failures-- > 0)
                throw StateError(QStringLiteral("Verbindung verloren"));
            return result;
        };
        booking.bookedSale = [&lookupFails, real](const QString& id) {
            if (lookupFails)
                throw StateError(QStringLiteral("Datenbank belegt"));
            return real.bookedSale(id);
        };
    };

    // Found under the session's id: the sheet shows the sale booked and runs the after-sale
    // action once; the display failing there is named, not reported as a failed sale.
    paidFails = true;
    open(threeItems());
    key(Qt::Key_F8);
    ASSERT_TRUE(sheet()->result().has_value());
    EXPECT_FALSE(sheet()->failed());
    EXPECT_EQ(paid.size(), 1u);
    PosNotice* notice = find<PosNotice>(QStringLiteral("pos-success-after-sale"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral("customer display"))) << notice->text().toStdString();
    // The order exists at this point, so the notice may name the failed display but must not deny
    // the sale.
    EXPECT_FALSE(notice->text().contains(QStringLiteral("Nothing was recorded")));
    grab(QStringLiteral("payment_after_sale_failure_en"));
    key(Qt::Key_Escape, Qt::NoModifier, 1s);
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(answer.has_value()) << "a dismissed sheet still hands over its booked sale";

    // Not found either: a failed sale the cashier retries; the retry finds the first order,
    // marks the sale as already recorded and still runs the after-sale action, once.
    paidFails = false;
    paid.clear();
    lookupFails = true;
    open(threeItems());
    key(Qt::Key_F8);
    EXPECT_TRUE(sheet()->failed());
    EXPECT_FALSE(sheet()->result().has_value());
    EXPECT_NE(find(QStringLiteral("pos-notice-failed")), nullptr);
    EXPECT_TRUE(paid.empty());
    // The retry asks for the same sale again, so the stored order comes back marked as replayed
    // and no further one is written.
    key(Qt::Key_F8);
    ASSERT_TRUE(sheet()->result().has_value());
    EXPECT_TRUE(sheet()->result()->replayed);
    EXPECT_NE(find(QStringLiteral("pos-success-duplicate")), nullptr);
    EXPECT_EQ(paid.size(), 1u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 2) << "one order per sheet";
}

// Without this rule a scanned code would end up in the amount, and the Enter after it would
// confirm the sale. The burst is recognised by its pace, and the session from before it is put
// back.
TEST_F(PaymentSheetTest, AScannedBarcodeIsNeitherAnAmountNorAConfirmation)
{
    open(threeItems());
    // Replaces the prefilled amount, so there is a typed value that the burst could spoil.
    type(QStringLiteral("4"));
    const PaymentSession before = sheet()->session();
    // A scanner, a moment later: digits 10 ms apart, ended by Enter.
    keyNow += 200ms;
    type(QStringLiteral("6291"), 10ms);
    key(Qt::Key_Return, Qt::NoModifier, 10ms);
    EXPECT_EQ(sheet()->session(), before) << "the session from before the burst is back";
    EXPECT_NE(find(QStringLiteral("pos-notice-scan-ignored")), nullptr);
    EXPECT_FALSE(sheet()->result().has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 0);
    // Typing by hand again clears the notice and goes into the amount.
    type(QStringLiteral("0"));
    EXPECT_EQ(find(QStringLiteral("pos-notice-scan-ignored")), nullptr);
    // The result is 40 and not 0, because the restored amount still counts as typed and the key
    // extends it.
    EXPECT_EQ(sheet()->session().active()->input, QStringLiteral("40"));
}

// Tests both sides of the scanner's pace: a gap of 35 ms still confirms, one of 10 ms does not.
// Enter gets the same gap as the digits, since a scanner sends it as the end of its burst.
TEST_F(PaymentSheetTest, EnterConfirmsWhatAPersonTypedAndWhatNobodyTyped)
{
    struct Case {
        const char* name;
        const char* typed;
        std::chrono::microseconds gap;
        bool booked;
    };
    const Case cases[] = {
        { "nothing typed", "", 200ms, true },
        { "typed at a person's pace", "5000", 120ms, true },
        { "typed briskly, just slower than a scanner", "5000", 35ms, true },
        { "a scanner's burst", "6291", 10ms, false },
    };
    // The rounds share one database, so the orders add up over the loop.
    int orders = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(threeItems());
        // Sets the first key clearly apart from the Escape that ended the round before.
        keyNow += 1s;
        type(QString::fromLatin1(c.typed), c.gap);
        key(Qt::Key_Return, Qt::NoModifier, c.gap);
        EXPECT_EQ(sheet()->result().has_value(), c.booked);
        orders += c.booked ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), orders);
        // Closes the success view or, after the scanner's burst, the sheet that is still waiting
        // for payment.
        key(Qt::Key_Escape, Qt::NoModifier, 1s);
        ASSERT_EQ(sheet(), nullptr);
    }
}

// The countdown can stop in two ways. The automatic receipt holds it at 10 until the printer
// answers, after which it goes on; a print asked for by hand ends it for this sale.
TEST_F(PaymentSheetTest, TheCountdownWaitsForTheReceiptAndStopsForGoodAtAPrintRequest)
{
    receiptPrinter->hold = true;
    open(threeItems());
    key(Qt::Key_F8);
    SaleSuccessView* view = sheet()->successView();
    ASSERT_NE(view, nullptr);
    seconds(3);
    EXPECT_EQ(view->countdown().remaining(), 10) << "paused while the receipt prints";
    EXPECT_NE(find(QStringLiteral("pos-success-countdown")), nullptr);
    // A failed print ends the wait just as a good one does, so the countdown does not hang on a
    // printer that reports an error.
    receiptPrinter->pending({ PrintResult::failedWith(std::nullopt), std::nullopt });
    drainAll();
    EXPECT_EQ(sheet()->receiptState(), ReceiptState::done);
    seconds(2);
    EXPECT_EQ(view->countdown().remaining(), 8);

    // A manual print cancels the countdown: the seconds and the bar go, no sale starts.
    click(QStringLiteral("pos-success-print"));
    EXPECT_EQ(printService->receipts.size(), 1u);
    EXPECT_FALSE(view->countdown().running());
    EXPECT_EQ(find(QStringLiteral("pos-success-countdown")), nullptr);
    EXPECT_EQ(find<ui::AppButton>(QStringLiteral("pos-success-new-sale"))->text(), QStringLiteral("New sale"));
    // Longer than a full countdown of ten seconds, so one that had been started again would show.
    seconds(12);
    EXPECT_EQ(answers, 0);
    // Escape, once armed, starts the next sale; a scan after it does nothing more.
    key(Qt::Key_Escape);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(nextCodes.empty());
}

// The payment may outlive its sheet: a receipt that finishes printing after the sheet was
// dismissed reaches the payment only, never the widget that is gone.
TEST_F(PaymentSheetTest, APrintThatEndsAfterTheSheetWentReachesOnlyThePayment)
{
    // Held so that the print is still open when the sheet goes.
    receiptPrinter->hold = true;
    open(threeItems());
    key(Qt::Key_F8);
    ASSERT_NE(sheet()->successView(), nullptr);
    ASSERT_TRUE(payment->autoPrinting());
    // A tap beside the sheet dismisses it; the payment itself stays open.
    auto* overlay = window.findChild<ui::AdaptiveSheet*>();
    ASSERT_NE(overlay, nullptr);
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    drainAll();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(answer) << "a dismissed sheet hands over the booked sale";
    // Qt does not run deferred deletions in every pass over the event queue, so they are sent by
    // hand here. A sheet that was merely hidden would prove nothing about a print that ends after
    // its destruction.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainAll();
    // Searches hidden sheets too, where sheet() would look at visible ones alone.
    ASSERT_TRUE(window.findChildren<PaymentSheet*>().isEmpty()) << "the sheet is destroyed";
    ASSERT_FALSE(payment->closed());

    // The answer arrives with the widget gone, so it has to end in the payment that the fixture
    // keeps alive. answers stays at 1, because the sale was handed over when the sheet was
    // dismissed.
    receiptPrinter->pending({ PrintResult::of(PrintOutcome::printed), std::nullopt });
    drainAll();
    EXPECT_FALSE(payment->autoPrinting());
    EXPECT_EQ(payment->receiptState(), ReceiptState::done);
    EXPECT_EQ(answers, 1);
}

// Runs two sales. In the first, slow keys do nothing and Space starts the next sale; in the
// second, a quick burst ended by Enter is taken as a code. Both close the sheet, but only the
// burst hands a code to the till.
TEST_F(PaymentSheetTest, ACodeScannedOnTheSuccessViewGoesToTheTillAfterTheSheetCloses)
{
    open(threeItems());
    key(Qt::Key_F8);
    ASSERT_NE(sheet()->successView(), nullptr);
    // Typed at human speed, letters and digits neither leave nor count as a scan.
    for (const char c : { '1', '2' }) {
        keyNow += 300ms;
        // Sent straight to the button, since type() sends its keys to the sheet.
        QTest::keyClick(find(QStringLiteral("pos-success-new-sale")), c);
    }
    key(Qt::Key_Space, Qt::NoModifier, 300ms);
    EXPECT_EQ(answers, 1) << "Space presses the focused new-sale button";
    EXPECT_TRUE(nextCodes.empty());

    open(threeItems());
    key(Qt::Key_F8);
    ASSERT_NE(sheet()->successView(), nullptr);
    for (const char c : { '6', '2', '9', '1' }) {
        keyNow += 10ms;
        QTest::keyClick(find(QStringLiteral("pos-success-new-sale")), c);
    }
    // Enter belongs to the code here. Taken as a press of the focused button, it would start a new
    // sale and lose what was scanned.
    key(Qt::Key_Return, Qt::NoModifier, 10ms);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(nextCodes, std::vector<QString> { QStringLiteral("6291") });
    EXPECT_EQ(sheet(), nullptr);
}

// Follows the docked button from enabled to disabled and back: the prefilled 3,750 covers the
// sale, 1,000 does not, and 10,000 does again.
TEST_F(PaymentSheetTest, OnACompactScreenTheConfirmButtonIsDockedAndFollowsTheSheet)
{
    // Narrowed before open(), so the sheet is laid out for the small width from the start.
    window.resize(420, 820);
    drainAll();
    open(threeItems());
    // One confirm button, in the sheet's fixed action area rather than in the scrolling body.
    const auto confirmButtons = [this] {
        // Collected anew at each use, so the checks do not rely on the button staying the same
        // object while the sheet changes.
        std::vector<ui::AppButton*> shown;
        for (ui::AppButton* button : window.findChildren<ui::AppButton*>(QStringLiteral("pos-confirm")))
            if (button->isVisible())
                shown.push_back(button);
        return shown;
    };
    const auto docked = [this](QWidget* button) {
        QWidget* dock = find(QStringLiteral("pos-dock"));
        // Both halves count: a dock placed inside the sheet would pass the first check alone.
        return dock && dock->isAncestorOf(button) && !sheet()->isAncestorOf(button);
    };
    ASSERT_NE(find(QStringLiteral("pos-dock")), nullptr);
    ASSERT_EQ(confirmButtons().size(), 1u);
    EXPECT_TRUE(docked(confirmButtons()[0]));
    EXPECT_TRUE(confirmButtons()[0]->isEnabled()) << "the prefilled cash covers the total";

    // 1,000 of 3,750 is not enough: the docked button follows the sheet and cannot confirm.
    type(QStringLiteral("1000"));
    ASSERT_EQ(confirmButtons().size(), 1u);
    EXPECT_FALSE(confirmButtons()[0]->isEnabled());
    // Clicked although it is disabled, to show that the press books nothing.
    QTest::mouseClick(confirmButtons()[0], Qt::LeftButton);
    drainAll();
    EXPECT_FALSE(sheet()->result().has_value());
    EXPECT_TRUE(paid.empty());
    grab(QStringLiteral("payment_compact_docked_short_en"));

    // Appended to the 1000 already typed, which makes it 10,000 and covers the total again.
    type(QStringLiteral("0"));
    ASSERT_EQ(confirmButtons().size(), 1u);
    EXPECT_TRUE(docked(confirmButtons()[0]));
    EXPECT_TRUE(confirmButtons()[0]->isEnabled());
    QTest::mouseClick(confirmButtons()[0], Qt::LeftButton);
    drainAll();
    ASSERT_TRUE(sheet()->result().has_value());
    EXPECT_EQ(paid, std::vector<QString> { sheet()->result()->orderId });
    EXPECT_EQ(order(sheet()->result()->orderId).payments.at(0).tenderedMinor, 10000);
    EXPECT_TRUE(confirmButtons().empty()) << "the success view has no confirm button";
}

// Takes a sale in two currencies and one on credit through the sheet in Arabic. Texts and
// direction follow the language, while stored values such as the currency code and the debt status
// do not.
TEST_F(PaymentSheetTest, InArabicTheSheetReadsRightToLeft)
{
    // Switches texts, theme and direction before the sheet is created, so it is built in Arabic
    // from the start.
    showIn(QStringLiteral("ar"));
    pickerAnswer = ali();
    open(threeItems());
    EXPECT_EQ(sheet()->layoutDirection(), Qt::RightToLeft);
    type(QStringLiteral("5000"));
    grab(QStringLiteral("payment_cash_ar"));
    click(QStringLiteral("pos-pay-other"));
    click(QStringLiteral("pos-method-cash-USD"));
    type(QStringLiteral("2"));
    grab(QStringLiteral("payment_two_currencies_ar"));
    key(Qt::Key_Return);
    ASSERT_TRUE(sheet()->result().has_value());
    EXPECT_EQ(labelText(QStringLiteral("pos-success-title")), QStringLiteral("تم الدفع"));
    grab(QStringLiteral("payment_success_ar"));
    const OrderDetail stored = order(sheet()->result()->orderId);
    ASSERT_EQ(stored.payments.size(), 2u);
    EXPECT_EQ(stored.payments[1].currencyCode, kUsd);
    EXPECT_EQ(stored.payments[1].amountMinor, 200);
    key(Qt::Key_Escape, Qt::NoModifier, 1s);
    ASSERT_EQ(sheet(), nullptr);

    // On credit with a customer, in Arabic.
    open(threeItems());
    // The picker's answer set above gives the sale its customer at once. Enter then puts the whole
    // 3,600 on credit, within the limit of 50,000; as nothing is paid, the status is debt and not
    // partial.
    key(Qt::Key_D, Qt::ControlModifier);
    grab(QStringLiteral("payment_credit_ar"));
    key(Qt::Key_Return);
    ASSERT_TRUE(sheet()->result().has_value());
    EXPECT_NE(find(QStringLiteral("pos-success-credit-badge")), nullptr);
    grab(QStringLiteral("payment_credit_success_ar"));
    EXPECT_EQ(order(sheet()->result()->orderId).order.paymentStatusKey, QStringLiteral("debt"));
}

} // namespace
} // namespace payment_sheet_test
} // namespace tarlex::pos
