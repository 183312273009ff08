/*
 * Runs the reports screen, the products screen and the range selector in real windows over a
 * seeded store, from sales written through the order repository to the figures, widgets and
 * exported CSV. SeededShop books the sales and reads reports through the providers; settle waits
 * for a screen's figures, named finds a widget that is not hidden, and wheelUntil scrolls until
 * something is built. Reports load asynchronously and pages build in parts, so a test has to let
 * the event loop run before it looks for a widget.
 */
#include "app_state/session/app_session.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/order_repository_provider.h"
#include "data/repositories/order_repository.h"
#include "features/reports/face/column_chart.h"
#include "features/reports/state/report_providers.h"
#include "features/reports/view/range_selector.h"
#include "features/reports/view/report_cards.h"
#include "features/reports/view/report_products_list.h"
#include "features/reports/view/report_products_screen.h"
#include "features/reports/view/reports_routes.h"
#include "features/reports/view/reports_screen.h"
#include "features/shifts/shifts_fixture.h"
#include "l10n/gen/app_localizations.h"
#include "platform/files/share_sheet.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/notices.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/lists/list_model.h"
#include "ui/lists/widget_item_view.h"

#include "support/event_loop.h"
#include "support/fake_share_sheet.h"
#include "support/paint_warnings.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace reports_screen_test {

namespace {

using namespace tarlex;
using namespace tarlex::reports;
using tarlex::shifts_test::ShiftStore;
using tarlex::shifts_test::ShiftWindow;

const QString IQD = QStringLiteral("IQD");
const QString USD = QStringLiteral("USD");

// A dinar shop that also prices in dollars (1 USD = 1,310 IQD), with the sales of one
// day booked as the till books them: tax on top with change handed back, tax included with
// a service charge on a custom amount, a coupon paid in dollars with the change in dinars, a
// dollar receipt, and a refunded (voided) sale.
struct SeededShop {
    // Overrides go into the store as it is built, so the providers already have them when a screen
    // first reads one. The exchange rate is dated 30 days back, before the sales booked here, and
    // is scaled by a million: 1'310'000'000 is 1310 dinars to the dollar.
    explicit SeededShop(std::vector<state::Override> extra = {})
        : store(true, std::move(extra))
    {
        AppDatabase& app = store.app();
        insert(app.db(), app.exchangeRates(),
            ExchangeRatesCompanion::insert(
                QStringLiteral("r1"), QStringLiteral("s1"), USD, IQD, 1'310'000'000, store.now().addDays(-30)));
        store.signIn(QStringLiteral("owner"));
    }

    // Books one sale through the repository and returns its id. The defaults are set before fill
    // runs, so a sale may override them, as the dollar receipt does with its currency. Draining
    // the events lets whatever the write posted run before the next step.
    QString sell(std::function<void(SaleDraft&)> fill)
    {
        SaleDraft d;
        d.id = QStringLiteral("report-sale-%1").arg(++n);
        d.cashierId = QStringLiteral("owner");
        d.currencyCode = IQD;
        d.paymentStatusKey = QStringLiteral("paid");
        d.channelKey = QStringLiteral("pos-desktop");
        fill(d);
        store.container.read(orderRepositoryProvider)->createSale(d);
        test::drainEvents();
        return d.id;
    }

    // Quantity is in thousandths and cost is for one unit. Static, so that the fill functions can
    // call it without capturing the shop.
    static SaleLineDraft line(const QString& id, std::optional<QString> product, int64_t milli, int64_t subtotal,
        int64_t taxMinor = 0, std::optional<int64_t> cost = std::nullopt)
    {
        SaleLineDraft l;
        l.id = id;
        l.productId = std::move(product);
        l.quantityMilli = milli;
        // Derives the price of one unit: a subtotal of 10000 for 2000 thousandths gives 5000. The
        // lower bound of 1 keeps a zero quantity from dividing by zero.
        l.unitPriceMinor = subtotal * 1000 / std::max<int64_t>(milli, 1);
        l.subtotalMinor = subtotal;
        l.taxMinor = taxMinor;
        // A taxed line is at 15 percent here; a line without tax also has no rate.
        l.taxBp = taxMinor > 0 ? 1500 : 0;
        l.costMinor = cost;
        return l;
    }

    // The three dinar receipts that count come to 11500 + 11000 + 5000 = 27500, the sum that the
    // day's figures are checked against. The order of the steps matters, as the store's tax
    // setting is switched on for the second sale alone.
    void seed()
    {
        sell([](SaleDraft& d) { // tax on top, 15,000 handed over for 11,500
            // Two pieces at 5000 with a unit cost of 3000: 6000 of cost, and a tax of 15 percent
            // on 10000 that is added to the total.
            d.lines = { line(QStringLiteral("a1"), QStringLiteral("p1"), 2000, 10000, 1500, 3000) };
            d.subtotalMinor = 10000;
            d.taxMinor = 1500;
            d.taxBp = 1500;
            d.totalMinor = 11500;
            d.payments = { ShiftStore::cash(11500, 3500) };
        });
        // The store's prices held their tax while this sale was made.
        store.app().db().execute(QStringLiteral("UPDATE stores SET tax_inclusive = 1"));
        sell([](SaleDraft& d) { // tax included, a service charge, by card
            // The 1304 is already inside the 10000: 10000 × 15 / 115 = 1304.3. The total therefore
            // grows by the service charge alone, to 11000.
            d.lines = { line(QStringLiteral("b1"), std::nullopt, 1000, 10000, 1304) };
            // Without a product the line has to bring its own name.
            d.lines.front().productNameI18n = { { QStringLiteral("en"), QStringLiteral("Custom") } };
            d.subtotalMinor = 10000;
            d.taxMinor = 1304;
            d.taxBp = 1500;
            d.serviceFeeBp = 1000;
            d.serviceFeeMinor = 1000;
            d.totalMinor = 11000;
            d.payments = { ShiftStore::other(QStringLiteral("card"), 11000) };
        });
        store.app().db().execute(QStringLiteral("UPDATE stores SET tax_inclusive = 0"));
        // The setting is off again by now and still off when the report is read, yet the second
        // sale's tax must come out of its profit. The report cannot go by the store's present
        // setting.
        sell([](SaleDraft& d) { // a coupon, 5 dollars handed over, change in dinars
            d.lines = { line(QStringLiteral("c1"), QStringLiteral("p1"), 1000, 5500, 0, 1000) };
            d.subtotalMinor = 5500;
            // The whole discount comes from the code, so the two fields hold the same 500 and the
            // offers' part is 0.
            d.discountMinor = 500;
            d.codeDiscountMinor = 500;
            d.promotionCodeId = QStringLiteral("pc-save10");
            d.couponCode = QStringLiteral("SAVE10");
            d.totalMinor = 5000;
            // Five dollars are worth 6550 dinars, which is 1550 more than the 5000 due.
            d.payments = { SalePaymentDraft { QStringLiteral("cash"), USD, 500, 500, 1550, IQD, 1'310'000'000 } };
        });
        sell([](SaleDraft& d) { // a dollar receipt, counted apart
            d.currencyCode = USD;
            d.lines = { line(QStringLiteral("d1"), QStringLiteral("p1"), 1000, 75) };
            d.subtotalMinor = 75;
            d.totalMinor = 75;
            d.payments = { ShiftStore::other(QStringLiteral("cash"), 75, USD) };
        });
        // Booked as an ordinary paid sale first and voided by its id afterwards, so the report
        // meets a voided order with lines and a payment.
        const QString refunded = sell([](SaleDraft& d) {
            d.lines = { line(QStringLiteral("e1"), QStringLiteral("p1"), 1000, 3000) };
            d.subtotalMinor = 3000;
            d.totalMinor = 3000;
            d.payments = { ShiftStore::cash(3000) };
        });
        store.voidOrder(refunded);
    }

    // The report of a request once it has a value, watched as a screen would.
    std::optional<ReportSnapshot> report(const ReportRequest& request)
    {
        // The subscription is kept for the life of the shop, so the provider stays watched while
        // its value loads and is read.
        kept.push_back(store.container.listen(reportProvider(request), [](const auto*, const auto&) {}));
        test::processEventsUntil([&] { return store.container.read(reportProvider(request)).hasValue(); });
        const auto value = store.container.read(reportProvider(request));
        // Empty if the wait ran out, the load failed or the provider gave no report; callers
        // assert on it.
        return value.hasValue() && value.value() ? std::optional<ReportSnapshot>(*value.value()) : std::nullopt;
    }

    ShiftStore store;
    int n = 0;
    // Declared after the store, so it is destroyed first and the subscriptions end while their
    // container still exists.
    std::vector<state::Subscription> kept;
};

// Every figure of a day of seeded sales, read from the database the program writes.
TEST(ReportsSeeded, EveryFigureOfTheDay)
{
    SeededShop shop;
    shop.seed();
    const std::optional<ReportSnapshot> s = shop.report({ QStringLiteral("today") });
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->currencyCode, IQD);
    EXPECT_EQ(s->secondaryCurrencyCode, USD);
    EXPECT_EQ(s->orderCount, 3) << "the dollar receipt and the refunded sale are not counted";
    EXPECT_EQ(s->otherCurrencyOrders, 1);
    EXPECT_EQ(s->revenueMinor, 27500) << "what the receipts came to, no change handed back";
    // 27500 / 1310 = 20.992 dollars, rounded to 2099 cents.
    EXPECT_EQ(s->revenueSecondaryMinor(), std::optional<int64_t>(2099));
    // 27500 over three receipts is 9166.67, rounded up.
    EXPECT_EQ(s->avgTicketMinor, 9167);
    // 1500 added on top and 1304 included in the price; both are at 15 percent, so they share one
    // entry below.
    EXPECT_EQ(s->taxMinor, 2804);
    EXPECT_EQ(s->taxByRate, (std::vector<TaxRateTotal> { { 1500, 2804 } }));
    EXPECT_EQ(s->serviceMinor, 1000);
    EXPECT_EQ(s->discountMinor, 500);
    EXPECT_EQ(s->promoDiscountMinor, 0);
    EXPECT_EQ(s->codeDiscountMinor, 500);
    EXPECT_EQ(s->profitNote, ProfitNote::none);
    ASSERT_TRUE(s->profit.has_value());
    // The cost is 2 × 3000 for the first sale and 1 × 1000 for the coupon sale, 7000 in all, which
    // leaves 17696.
    EXPECT_EQ(s->profit->grossProfitMinor, 27500 - 2804 - 7000);
    // The margin is taken on revenue without tax: 17696 / (27500 - 2804) = 0.71655, or 7166 basis
    // points.
    EXPECT_EQ(s->profit->marginBp, 7166);
    ASSERT_EQ(s->byDay.size(), 1u);
    EXPECT_EQ(s->byDay.front().revenueMinor, 27500);
    EXPECT_EQ(s->byDay.front().orders, 3);
    EXPECT_EQ(s->byDay.front().taxMinor, 2804);
    // Adding up the hours shows that each counted sale landed in exactly one of them, without
    // tying the test to the time it runs.
    int64_t byHour = 0;
    for (const HourBucket& hour : s->byHour)
        byHour += hour.revenueMinor;
    EXPECT_EQ(byHour, 27500);
    ASSERT_EQ(s->products.size(), 2u);
    EXPECT_EQ(s->products[0].productId, QStringLiteral("p1"));
    // A product's revenue is its line subtotals, 10000 + 5500, without the added tax and before
    // the coupon.
    EXPECT_EQ(s->products[0].revenueMinor, 15500);
    EXPECT_DOUBLE_EQ(s->products[0].quantity, 3.0);
    // The rows' profits come to 8500 + 8696 = 17196. The report's 17696 also holds the 1000 of
    // service charge and loses the 500 of the coupon, neither of which belongs to a product.
    EXPECT_EQ(s->products[0].profitMinor, std::optional<int64_t>((10000 - 6000) + (5500 - 1000)));
    EXPECT_EQ(s->products[1].productId, std::nullopt);
    EXPECT_EQ(s->products[1].profitMinor, std::optional<int64_t>(10000 - 1304)) << "included tax comes out";
    // Cash is what stayed in the drawer: 15,000 less 3,500 change, less the 1,550 dinars
    // handed back for the five dollars.
    const std::vector<PaymentShare> payments {
        { QStringLiteral("card"), IQD, 11000, 11000, 40 },
        { QStringLiteral("cash"), IQD, 15000 - 3500 - 1550, 9950, 36 },
        { QStringLiteral("cash"), USD, 500, 6550, 24 },
    };
    // The values in dinars, 11000 + 9950 + 6550, add up to the revenue again, and the rows stand
    // in that order. Change handed back in dinars lowers the dinar entry and leaves the five
    // dollars whole.
    EXPECT_EQ(s->payments, payments);
    ASSERT_EQ(s->coupons.size(), 1u);
    EXPECT_EQ(s->coupons.front().code, QStringLiteral("SAVE10"));
    EXPECT_EQ(s->coupons.front().uses, 1);
    EXPECT_EQ(s->coupons.front().discountMinor, 500);
}

// Returns the first widget of that name that is not hidden within root, or null. A replaced page
// can linger hidden under the same names, which a plain findChild might return. A widget that is
// merely scrolled out of view still counts as found.
QWidget* named(QWidget& root, const QString& name)
{
    for (QWidget* found : root.findChildren<QWidget*>(name)) {
        if (found->isVisibleTo(&root))
            return found;
    }
    return nullptr;
}

// Turns the wheel over the middle of the window, a notch at a time as the platform delivers
// it, until `shown` holds.
bool wheelUntil(QWidget& window, const std::function<bool()>& shown, int notches = 60)
{
    // The wheel acts on what lies under the pointer, so the position is needed both in the window
    // and on the screen. The window must have been shown, or it has no window handle to send to.
    const QPoint at(window.width() / 2, window.height() / 2);
    const QPoint global = window.mapToGlobal(at);
    QTest::mouseMove(window.windowHandle(), at);
    for (int notch = 0; notch < notches; ++notch) {
        // Checked before each notch, so something already there costs no scrolling, and once more
        // after the last. The cap on notches ends the search when the thing never appears.
        if (shown())
            return true;
        // An angle of -120 is one notch towards the end of the page.
        QWheelEvent wheel(QPointF(at), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
        // Only spontaneous wheel events travel on to the page that scrolls.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(window.windowHandle(), &wheel);
        // Lets the page move and build the rows that came into sight before the next check.
        test::drainEvents();
    }
    return shown();
}

// Waits until the screen shows figures that are not stale.
void settle(ReportsScreen& screen)
{
    // Both conditions are needed: before the first report there is nothing that could be stale.
    // This does not show that a sale just booked has arrived, so tests that sell with the screen
    // open wait for the order count as well.
    test::processEventsUntil([&] { return screen.lastSnapshot() != nullptr && !screen.stale(); });
    test::drainEvents();
}

TEST(ReportsScreen, RangesInTwoLanguagesWithGrabs)
{
    // One shop serves both languages; each pass opens its own window and screen on it.
    SeededShop shop;
    shop.seed();
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ShiftWindow w(tag, QSize(1100, 1500));
        auto* column = new QVBoxLayout(&w.window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* screen = new ReportsScreen(shop.store.container, nullptr, &w.window);
        column->addWidget(screen);
        w.window.show();
        EXPECT_EQ(screen->request(), ReportRequest { QStringLiteral("30d") }) << "the screen opens on 30 days";
        settle(*screen);
        EXPECT_NE(named(w.window, QStringLiteral("report-days")), nullptr) << "30 days have a day card";
        EXPECT_NE(named(w.window, QStringLiteral("report-export")), nullptr) << "in the header on a wide screen";

        screen->setRequest({ QStringLiteral("today") });
        // The new report may already be in when this is read, so either state is accepted.
        EXPECT_TRUE(screen->stale() || screen->lastSnapshot()->range.isSingleDay());
        settle(*screen);
        EXPECT_EQ(named(w.window, QStringLiteral("report-days")), nullptr) << "a single day has no day card";
        EXPECT_NE(named(w.window, QStringLiteral("report-hours")), nullptr);
        EXPECT_NE(named(w.window, QStringLiteral("report-payments")), nullptr);
        // The coupons' rows stand at the page's end: their widgets are built once they come in sight.
        EXPECT_TRUE(wheelUntil(w.window, [&] { return named(w.window, QStringLiteral("report-coupon-SAVE10")); }));
        EXPECT_NE(named(w.window, QStringLiteral("report-other-currency")), nullptr);
        EXPECT_NE(named(w.window, QStringLiteral("report-tax")), nullptr);
        EXPECT_NE(named(w.window, QStringLiteral("report-service")), nullptr);
        EXPECT_EQ(named(w.window, QStringLiteral("report-see-all")), nullptr) << "two products, no see-all";
        auto* hours = w.window.findChild<ui::ColumnChart*>(QStringLiteral("revenue-chart"));
        ASSERT_NE(hours, nullptr);
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("reports-today-%1").arg(QString::fromLatin1(tag)));

        screen->setRequest({ QStringLiteral("7d") });
        settle(*screen);
        auto* pill = dynamic_cast<ui::KChoicePill*>(named(w.window, QStringLiteral("range-7d")));
        ASSERT_NE(pill, nullptr);
        EXPECT_TRUE(pill->selected());
        // The hours card has a column chart too, so the day chart is looked up inside the day
        // card.
        const auto* days = named(w.window, QStringLiteral("report-days"));
        ASSERT_NE(days, nullptr);
        auto* dayChart = days->findChild<ui::ColumnChart*>();
        ASSERT_NE(dayChart, nullptr);
        EXPECT_EQ(dayChart->columnCount(), 7);
        // Columns are numbered by day, not by position: 0 is the oldest day in both languages, and
        // only the place it is drawn at is mirrored.
        const QRectF first = dayChart->columnRect(0);
        const QRectF last = dayChart->columnRect(6);
        if (std::string(tag) == "ar")
            EXPECT_GT(first.center().x(), last.center().x()) << "right to left, the first day stands at the right";
        else
            EXPECT_LT(first.center().x(), last.center().x());
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("reports-7d-%1").arg(QString::fromLatin1(tag)));

        // Still the range of the seven days, whatever the variable is called. Asking for the same
        // days as a custom range must select the custom pill and not the 7d one.
        const ReportRange today = screen->lastSnapshot()->range;
        screen->setRequest({ QStringLiteral("custom"), today.fromDay, today.toDay });
        settle(*screen);
        auto* custom = dynamic_cast<ui::KChoicePill*>(named(w.window, QStringLiteral("range-custom")));
        ASSERT_NE(custom, nullptr);
        EXPECT_TRUE(custom->selected());
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("reports-custom-%1").arg(QString::fromLatin1(tag)));
    }
}

// A new range keeps the old figures, at half opacity, until its own arrive.
// A day of many single-use codes: the coupons card has a row for each, but only the rows in
// sight of the page have a widget, as the page scrolls down to the last; each row reads out
// its code, its uses and its discount, on the list's item as on the row.
TEST(ReportsScreen, ManySingleUseCodesBuildOnlyTheCouponRowsInSight)
{
    constexpr int kCodes = 150;
    SeededShop shop;
    // Each sale has its own promotion id and code, padded to three digits as in ONE007, so no two
    // of them can be merged into one row.
    for (int i = 0; i < kCodes; ++i) {
        shop.sell([i](SaleDraft& d) {
            d.lines = { SeededShop::line(QStringLiteral("m%1").arg(i), QStringLiteral("p1"), 1000, 1000) };
            d.subtotalMinor = 1000;
            d.discountMinor = 100;
            d.codeDiscountMinor = 100;
            d.promotionCodeId = QStringLiteral("pc-one-%1").arg(i);
            d.couponCode = QStringLiteral("ONE%1").arg(i, 3, 10, QLatin1Char('0'));
            d.totalMinor = 900;
            d.payments = { ShiftStore::cash(900, 0) };
        });
    }
    ShiftWindow w("en", QSize(1100, 900));
    auto* column = new QVBoxLayout(&w.window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* screen = new ReportsScreen(shop.store.container, nullptr, &w.window);
    column->addWidget(screen);
    w.window.show();
    screen->setRequest({ QStringLiteral("today") });
    settle(*screen);
    auto* card = w.window.findChild<CouponUsageCard*>();
    ASSERT_NE(card, nullptr);
    // The model holds a row for each code from the start; what is limited is the number of widgets
    // built for them.
    ASSERT_EQ(card->rows().rowCount(), kCodes);
    // Taken from the model, as the codes tie on uses and discount and the test should not assume
    // how ties are ordered.
    const QString first = card->rows().rows().front().code;
    const QString last = card->rows().rows().back().code;
    EXPECT_EQ(named(w.window, QStringLiteral("report-coupon-") + last), nullptr) << "the last row is far below";

    ASSERT_TRUE(wheelUntil(w.window, [&] { return named(w.window, QStringLiteral("report-coupon-") + first); }));
    // A loose ceiling, well under the 150 rows, that leaves room for rows built a little ahead of
    // the visible part.
    EXPECT_LT(card->rowsView()->builtRows().size(), 60u);
    // A screen reader may ask the list's item or the row's widget, so both must give the same
    // text.
    const QString spoken = card->rows().index(0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(spoken.startsWith(first + QStringLiteral(": "))) << spoken.toStdString();
    EXPECT_TRUE(spoken.contains(ui::catalogueOf(card).couponsUses(1))) << spoken.toStdString();
    EXPECT_EQ(named(w.window, QStringLiteral("report-coupon-") + first)->accessibleName(), spoken);

    // The default 60 notches may not reach the end of a list this long.
    ASSERT_TRUE(wheelUntil(
        w.window, [&] { return named(w.window, QStringLiteral("report-coupon-") + last); }, 400));
    EXPECT_LT(card->rowsView()->builtRows().size(), 60u) << "rows scrolled far away gave their widgets up";
    EXPECT_EQ(named(w.window, QStringLiteral("report-coupon-") + first), nullptr);
}

TEST(ReportsScreen, TheOldFiguresStayDimmedWhileANewRangeLoads)
{
    SeededShop shop;
    shop.seed();
    ShiftWindow w("en", QSize(1100, 1200));
    auto* column = new QVBoxLayout(&w.window);
    auto* screen = new ReportsScreen(shop.store.container, nullptr, &w.window);
    column->addWidget(screen);
    w.window.show();
    // The first figures have to be in, as otherwise there would be nothing old to keep on show.
    settle(*screen);
    screen->setRequest({ QStringLiteral("90d") });
    // Stale holds as soon as the request is set. The event loop must not run freely between here
    // and the opacity check, or the new figures could arrive and lift the dimming.
    ASSERT_TRUE(screen->stale());
    // Lays the new page out without letting the new figures in.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* body = named(w.window, QStringLiteral("report-body"));
    ASSERT_NE(body, nullptr);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(body->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
    EXPECT_EQ(screen->lastSnapshot()->range.range, QStringLiteral("30d")) << "the last figures are still shown";
    settle(*screen);
    EXPECT_EQ(screen->lastSnapshot()->range.range, QStringLiteral("90d"));
    // Once the figures are current the body is drawn as it is: an effect left on it would put
    // the net amount's fade (and the page's) inside another effect, whose painters clash.
    body = named(w.window, QStringLiteral("report-body"));
    // The body is looked up afresh after the load, as the earlier pointer may belong to a page
    // that has since been replaced.
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->graphicsEffect(), nullptr);
    // Gathers the paint warnings raised from here on; it has to exist before the first grab.
    const test::PaintWarnings warnings;
    w.window.grab();
    // Goes through one more dimming and clearing before the second grab, so a leftover effect from
    // either change would show up in the warnings.
    screen->setRequest({ QStringLiteral("30d") });
    settle(*screen);
    w.window.grab();
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join(QLatin1Char('\n')).toStdString();
}

// A compact screen has the range button and ends with a full-width export; the export
// offers the CSV under its file name and shows the outcome; an empty range has neither
// figures nor export, and the till action only for a member who may sell.
TEST(ReportsScreen, CompactExportAndTheEmptyRange)
{
    // The test keeps its own pointer to the fake sheet to read the offers made through the
    // provider.
    auto sheet = std::make_shared<test::FakeShareSheet>();
    SeededShop shop({ shareSheetProvider.overrideWithValue(std::shared_ptr<ShareSheet>(sheet)) });
    ShiftWindow w("en", QSize(420, 900));
    auto* column = new QVBoxLayout(&w.window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* screen = new ReportsScreen(shop.store.container, nullptr, &w.window);
    column->addWidget(screen);
    w.window.show();
    settle(*screen);
    // Nothing has been sold yet, so the screen's first figures are an empty range.
    EXPECT_NE(named(w.window, QStringLiteral("report-empty")), nullptr);
    EXPECT_EQ(named(w.window, QStringLiteral("report-export")), nullptr) << "nothing to export";
    EXPECT_NE(named(w.window, QStringLiteral("range-button")), nullptr);
    auto* empty = w.window.findChild<ui::EmptyState*>(QStringLiteral("report-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty->actionButton(), nullptr) << "the owner may sell";

    // The sales are booked with the screen already open, so the change from the empty state to
    // figures is covered as well.
    shop.seed();
    // The new sales reach the screen through a read on a worker: the figures already shown
    // are not stale meanwhile, so wait for the ones that hold the sales.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return screen->lastSnapshot() != nullptr && screen->lastSnapshot()->orderCount > 0; }));
    settle(*screen);
    // The export comes with the body's last part, a few turns after the figures on a busy machine.
    ASSERT_TRUE(test::processEventsUntil([&] { return named(w.window, QStringLiteral("report-export")) != nullptr; }));
    QWidget* exportButton = named(w.window, QStringLiteral("report-export"));
    ASSERT_NE(exportButton, nullptr);
    QWidget* body = named(w.window, QStringLiteral("report-body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(exportButton->parentWidget(), body) << "the last element of the body";
    // One pixel of slack for rounding in the layout.
    EXPECT_GE(exportButton->width(), body->width() - 1);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    test::drainEvents();
    ASSERT_EQ(sheet->offers.size(), 1u);
    // The file is named after the days of the figures on show, so the expected name is built from
    // the snapshot and not from today's date.
    const ReportRange range = screen->lastSnapshot()->range;
    EXPECT_EQ(sheet->offers.front().file.fileName,
        QStringLiteral("tarlex-") + range.fromDay + QLatin1Char('_') + range.toDay + QStringLiteral(".csv"));
    // The bytes begin with the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding, and lines end in CR LF.
    EXPECT_TRUE(sheet->offers.front().file.bytes.startsWith("\xEF\xBB\xBFReports,Corner Shop\r\n"));
    EXPECT_TRUE(sheet->offers.front().file.subject.startsWith(QStringLiteral("Reports · ")));
    // The fake answers at once here, so the export is already over.
    EXPECT_FALSE(screen->exporting());
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("reports-compact-en"));

    // Leaving the screen while the sheet is open drops the outcome.
    sheet->answerAtOnce = false;
    // With the answer held back the export stays open, which is the state the screen is deleted
    // in.
    screen->exportCsv(std::nullopt);
    EXPECT_TRUE(screen->exporting());
    // Deleting the child also takes it out of its window, so the window will not delete it again.
    delete screen;
    // The answer arrives after the screen is gone. Draining the events runs whatever waits for it,
    // which must not touch the deleted screen.
    sheet->release();
    test::drainEvents();
}

// The screen shows the report figures its container gives, and exports them: a figure added to
// the list is a key figure, a tile of its own and a column of the file's day rows.
TEST(ReportsScreen, AFigureAddedToTheListShowsAndIsExported)
{
    // A copy, since the built-in list is shared; the extended one replaces it for this shop's
    // container alone.
    std::vector<ReportFigure> figures = *reportFigures();
    // The value is ten times the order count, so it cannot be mistaken for the receipts figure.
    // The label borrows an existing text, which is why the new column is headed Reports in the
    // file.
    figures.push_back({ .key = QStringLiteral("returns"),
        .icon = 0xE052,
        .label = &AppLocalizations::reportsTitle,
        .format = FigureFormat::count,
        .places = keyFigures | ownTile | dayColumn,
        .column = 5,
        .total = [](const ReportSnapshot& s) { return std::optional<int64_t>(s.orderCount * 10); },
        .ofDay = [](const DayBucket& day) { return day.orders * 10; } });
    auto sheet = std::make_shared<test::FakeShareSheet>();
    // Both overrides must be in place before the screen is created, as it takes the sheet and the
    // figures from this container.
    SeededShop shop({ shareSheetProvider.overrideWithValue(std::shared_ptr<ShareSheet>(sheet)),
        reportFiguresProvider.overrideWithValue(std::make_shared<const std::vector<ReportFigure>>(figures)) });
    shop.seed();
    ShiftWindow w("en", QSize(1100, 900));
    auto* column = new QVBoxLayout(&w.window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* screen = new ReportsScreen(shop.store.container, nullptr, &w.window);
    column->addWidget(screen);
    w.window.show();
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return screen->lastSnapshot() != nullptr && screen->lastSnapshot()->orderCount > 0; }));
    settle(*screen);
    ASSERT_TRUE(test::processEventsUntil([&] { return named(w.window, QStringLiteral("report-export")) != nullptr; }));
    // Two tiles share this name, so they are looked up together instead of through named, which
    // would return one.
    const QList<QWidget*> tiles = w.window.findChildren<QWidget*>(QStringLiteral("report-returns"));
    ASSERT_EQ(tiles.size(), 2) << "among the key figures and a tile of its own";
    auto* grid = named(w.window, QStringLiteral("report-kpis"));
    ASSERT_NE(grid, nullptr);
    // Exactly one of the two lies in the key figures grid; which of them is found first does not
    // matter.
    EXPECT_TRUE(grid->isAncestorOf(tiles[0]) != grid->isAncestorOf(tiles[1]));

    QTest::mouseClick(named(w.window, QStringLiteral("report-export")), Qt::LeftButton);
    test::drainEvents();
    ASSERT_EQ(sheet->offers.size(), 1u);
    const QString csv = QString::fromUtf8(sheet->offers.front().file.bytes);
    const int64_t orders = screen->lastSnapshot()->orderCount;
    // Column 5 puts the new figure behind the four built-in ones, counting the date as the first.
    EXPECT_TRUE(csv.contains(QStringLiteral("\r\nDate,Receipts,Revenue,Tax,Reports\r\n"))) << csv.toStdString();
    // Three receipts count, so the day of the sales ends in 30 just before its line break.
    EXPECT_TRUE(csv.contains(QStringLiteral(",%1\r\n").arg(orders * 10))) << "the day of the sales";
}

TEST(ReportProducts, PagesOfFifty)
{
    std::vector<TopRow> rows;
    // Revenue falls by one from row to row, so the rows are already in rank order; 51 is one more
    // than a page holds.
    for (int i = 0; i < 51; ++i)
        rows.push_back({ QStringLiteral("p%1").arg(i), {}, 1, 1000 - i, std::nullopt });
    const ProductsPage first = productsPage(rows, 1);
    EXPECT_EQ(first.pages, 2);
    EXPECT_EQ(first.entries.size(), 50u);
    const ProductsPage second = productsPage(rows, 2);
    ASSERT_EQ(second.entries.size(), 1u);
    // Ranks run on across pages, so the second page starts at 51 and not at 1.
    EXPECT_EQ(second.entries.front().rank, 51);
    EXPECT_EQ(productsPage(rows, 9).page, 2) << "a page past the end shows the last";
    // Exactly fifty rows must not open an empty second page, and no rows at all give zero pages.
    rows.resize(50);
    EXPECT_EQ(productsPage(rows, 1).pages, 1);
    EXPECT_EQ(productsPage({}, 1).pages, 0);
    EXPECT_EQ(reportProductsLocation({ QStringLiteral("7d") }), QStringLiteral("/reports/products?range=7d"));
    // A custom range is carried by its two days alone, without a range parameter.
    EXPECT_EQ(reportProductsLocation(
                  { QStringLiteral("custom"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-10") }),
        QStringLiteral("/reports/products?from=2025-03-01&to=2025-03-10"));
}

TEST(ReportProducts, TheScreenInTwoLanguages)
{
    SeededShop shop;
    shop.seed();
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ShiftWindow w(tag, QSize(1000, 700));
        auto* column = new QVBoxLayout(&w.window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* screen = new ReportProductsScreen(shop.store.container, nullptr, { QStringLiteral("today") }, &w.window);
        column->addWidget(screen);
        w.window.show();
        // The products screen has its own report to load; without it the list looked up below
        // would have no rows.
        test::processEventsUntil([&] { return screen->lastReport() != nullptr; });
        test::drainEvents();
        // Labels and model rows go into one list of texts, so the checks below hold whether a text
        // is a widget or painted.
        QStringList texts;
        for (QLabel* label : w.window.findChildren<QLabel*>())
            if (label->isVisibleTo(&w.window))
                texts << label->text();
        // The rows are painted: what they show is what their model holds.
        auto* list = w.window.findChild<ui::AdaptiveListView*>(QStringLiteral("report-products-list"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisibleTo(&w.window));
        for (const ProductsListItem& item : productsListModelOf(*list)->rows()) {
            texts << item.name << item.revenue << item.quantity;
            if (item.profit)
                texts << *item.profit;
        }
        // The first row of the model is the column heading, not a product.
        EXPECT_TRUE(productsListModelOf(*list)->rows().front().head);
        // The custom amount has no product name to show, so its text must come from the catalogue
        // of the window's language.
        EXPECT_TRUE(texts.contains(ui::catalogueOf(&w.window).posCustomAmount())) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(ui::catalogueOf(&w.window).reportsGrossProfit())) << "the owner sees profit";
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("report-products-%1").arg(QString::fromLatin1(tag)));
    }
}

// The range selector hands every choice over as a request; own dates are checked.
TEST(RangeSelector, ChoicesAndOwnDates)
{
    ShiftWindow w("en", QSize(900, 600));
    auto* column = new QVBoxLayout(&w.window);
    std::vector<ReportRequest> asked;
    // The moment is fixed, which makes today 2025-03-03 in Baghdad; the date cases below depend on
    // that day.
    const ReportRange range = resolveReportRange({ QStringLiteral("7d") },
        QDateTime::fromString(QStringLiteral("2025-03-03T10:00:00Z"), Qt::ISODate), QStringLiteral("Asia/Baghdad"));
    auto* selector = new RangeSelector(
        { .range = range, .onChanged = [&](const ReportRequest& r) { asked.push_back(r); } }, &w.window);
    column->addWidget(selector);
    w.window.show();
    test::drainEvents();
    auto* today = selector->findChild<ui::KChoicePill*>(QStringLiteral("range-today"));
    ASSERT_NE(today, nullptr);
    QTest::mouseClick(today, Qt::LeftButton);
    auto* seven = selector->findChild<ui::KChoicePill*>(QStringLiteral("range-7d"));
    ASSERT_NE(seven, nullptr);
    // The selector shows the range it was given and does not change it on a click: after today was
    // pressed, 7d is still selected until the owner passes a new range.
    EXPECT_TRUE(seven->selected());
    QTest::mouseClick(seven, Qt::LeftButton);
    EXPECT_EQ(asked, (std::vector<ReportRequest> { { QStringLiteral("today") }, { QStringLiteral("7d") } }))
        << "the selected pill still asks";

    // An empty picked means the dates are refused. Reversed dates are swapped and a start before
    // 2020 is moved to 2020-01-01, while a day after today and a day that does not exist, such as
    // February 30, are refused.
    struct Case {
        const char* from;
        const char* to;
        std::optional<std::pair<const char*, const char*>> picked;
    } cases[] = {
        { "2025-03-01", "2025-03-01", std::pair { "2025-03-01", "2025-03-01" } },
        { "2025-03-02", "2025-02-01", std::pair { "2025-02-01", "2025-03-02" } },
        { "2019-12-31", "2025-03-01", std::pair { "2020-01-01", "2025-03-01" } },
        { "2025-03-01", "2025-03-04", std::nullopt },
        { "2025-02-30", "2025-03-01", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const auto picked = pickedRange(QString::fromLatin1(c.from), QString::fromLatin1(c.to), range.today);
        // Asserted, because the expected pair is read below whenever a range came back.
        ASSERT_EQ(picked.has_value(), c.picked.has_value());
        if (picked) {
            EXPECT_EQ(picked->first, QString::fromLatin1(c.picked->first));
            EXPECT_EQ(picked->second, QString::fromLatin1(c.picked->second));
        }
    }
    const AppLocalizations t = ui::catalogueOf(&w.window);
    EXPECT_EQ(reportRangeLabel(t, QStringLiteral("custom")), QStringLiteral("Pick dates"));
    EXPECT_EQ(reportRangeLabel(t, QStringLiteral("lastMonth")), QStringLiteral("Last month"));
}

TEST(RangeSelector, CompactSheetClosesBeforeThePicker)
{
    ShiftWindow w("en", QSize(400, 800));
    auto* column = new QVBoxLayout(&w.window);
    std::vector<ReportRequest> asked;
    // Starts on a custom range, so the picker has two known days to open with.
    const ReportRange range
        = resolveReportRange({ QStringLiteral("custom"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02") },
            QDateTime::fromString(QStringLiteral("2025-03-03T10:00:00Z"), Qt::ISODate), QStringLiteral("Asia/Baghdad"));
    auto* selector = new RangeSelector(
        { .range = range, .onChanged = [&](const ReportRequest& r) { asked.push_back(r); }, .compact = true },
        &w.window);
    column->addWidget(selector);
    w.window.show();
    test::drainEvents();
    QWidget* button = selector->findChild<QWidget*>(QStringLiteral("range-button"));
    ASSERT_NE(button, nullptr);
    auto* label = button->findChild<QLabel*>(QStringLiteral("range-button-label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Pick dates"));
    QTest::mouseClick(button, Qt::LeftButton);
    test::drainEvents();
    // Searched from the window, as the sheet need not be a child of the selector.
    QWidget* row = w.window.findChild<QWidget*>(QStringLiteral("range-row-90d"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(asked, (std::vector<ReportRequest> { { QStringLiteral("90d") } }));

    // The sheet closed after the first choice, so the button has to open it again.
    QTest::mouseClick(button, Qt::LeftButton);
    test::drainEvents();
    // The earlier sheet may still exist, hidden, with a row of the same name; the visible one is
    // the one that can be clicked.
    QWidget* customRow = nullptr;
    for (QWidget* found : w.window.findChildren<QWidget*>(QStringLiteral("range-row-custom")))
        if (found->isVisible())
            customRow = found;
    ASSERT_NE(customRow, nullptr);
    QTest::mouseClick(customRow, Qt::LeftButton);
    test::drainEvents();
    QWidget* dates = nullptr;
    for (QWidget* found : w.window.findChildren<QWidget*>(QStringLiteral("range-dates")))
        if (found->isVisible())
            dates = found;
    ASSERT_NE(dates, nullptr) << "the picker opens once the sheet has closed";
    QWidget* apply = nullptr;
    for (QWidget* found : w.window.findChildren<QWidget*>(QStringLiteral("range-apply")))
        if (found->isVisible())
            apply = found;
    ASSERT_NE(apply, nullptr);
    // Applied without touching the dates, so the picker must hand back the range it was opened
    // with.
    QTest::mouseClick(apply, Qt::LeftButton);
    test::drainEvents();
    // Two requests in all: choosing the custom row asked for nothing by itself, and the request
    // came with the apply button.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.back(),
        (ReportRequest { QStringLiteral("custom"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02") }));
}

// A page opened at its top builds the cards below its first screenful in the next turns of
// the loop, so that no turn holds the window for the whole page; figures that change while
// the owner reads further down build the page whole again, and it stays where it was.
TEST(ReportsScreen, TheLowerCardsFollowAtOpenAndAPageScrolledDownKeepsItsPlaceForNewFigures)
{
    SeededShop shop;
    shop.seed();
    // A low window, so that the coupons lie well below the first screenful.
    ShiftWindow w("en", QSize(1100, 700));
    auto* column = new QVBoxLayout(&w.window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* screen = new ReportsScreen(shop.store.container, nullptr, &w.window);
    column->addWidget(screen);
    w.window.show();
    settle(*screen);
    // The wait is made for each card in turn, since they arrive over several turns of the loop and
    // settle alone does not cover them.
    for (const char* name : { "report-kpis", "report-days", "report-hours", "report-top-products", "report-coupons" })
        EXPECT_TRUE(test::processEventsUntil([&] { return named(w.window, QString::fromLatin1(name)) != nullptr; }))
            << name;

    ASSERT_TRUE(wheelUntil(w.window, [&] { return named(w.window, QStringLiteral("report-coupon-SAVE10")); }));
    auto* page = screen->findChild<ui::KSliverPage*>();
    ASSERT_NE(page, nullptr);
    const double offset = page->scrollOffset();
    // The page must really have moved, or keeping its place would prove nothing.
    ASSERT_GT(offset, 0);
    const int64_t receipts = screen->lastSnapshot()->orderCount;
    // The new sale has no coupon, so the coupon card stays as it was while the figures around it
    // change.
    shop.sell([](SaleDraft& d) {
        d.lines = { SeededShop::line(QStringLiteral("late-1"), QStringLiteral("p1"), 1000, 2000, 0, 1000) };
        d.subtotalMinor = 2000;
        d.totalMinor = 2000;
        d.payments = { ShiftStore::cash(2000, 0) };
    });
    ASSERT_TRUE(test::processEventsUntil([&] {
        // The count is what tells the new figures from the old, which are not marked stale while
        // the sale is being read.
        return screen->lastSnapshot() && !screen->stale() && screen->lastSnapshot()->orderCount == receipts + 1;
    }));
    test::drainEvents();
    // The page of the new figures; the one before goes a little later.
    for (ui::KSliverPage* found : screen->findChildren<ui::KSliverPage*>())
        if (found->isVisible())
            page = found;
    // Compared exactly: the rebuilt page has to take over the old offset unchanged, not just come
    // near it.
    EXPECT_EQ(page->scrollOffset(), offset) << "the page stays where the owner was reading";
    EXPECT_NE(named(w.window, QStringLiteral("report-coupon-SAVE10")), nullptr) << "the coupons are still in sight";
}

} // namespace

} // namespace reports_screen_test
