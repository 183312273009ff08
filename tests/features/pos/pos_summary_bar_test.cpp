/*
 * Covers the summary bar of the till in two layers. The plain tests pass hand-built carts and
 * PosTables to summaryValuesOf, summaryPayMaxWidth and cartTablesOf and compare what comes back,
 * without a window. The SummaryBarScreen tests put a real SummaryBar into a TillWindow, change the
 * cart through the notifier of posCartProvider, drain the event loop and then read the widgets.
 * Animations are checked by seeking a RollValue to a chosen time instead of waiting, so the cart
 * change and the drain that start a roll have to come before the seek.
 */
#include "features/pos/pos_test_carts.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_design_store.h"
#include "features/pos/till_fixture.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/cart/summary_bar.h"
#include "features/pos/view/cart/table_chip.h"
#include "pos_cart_support.h"
#include "support/screen_grab.h"

#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pos_summary_bar_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::pos::test::cartOf;
using tarlex::pos::test::productLine;
using tarlex::pos::test::withCartDiscountBp;

PosSetup dinarSetup()
{
    PosSetup setup;
    setup.currency = QStringLiteral("IQD");
    return setup;
}

// Fills in the table's id but not `table`, its entry in the floor plan, so a test that needs a
// name adds that itself. Leaving out settlesHere stands for a settle check that has not answered
// yet, which is a different state from false.
PosTables atTable(std::optional<TableBill> bill, std::optional<bool> settlesHere = std::nullopt)
{
    PosTables tables;
    tables.active = true;
    tables.ready = true;
    tables.tableId = QStringLiteral("t1");
    tables.bill = std::move(bill);
    tables.settlesHere = settlesHere;
    return tables;
}

// The round carries nothing but an id, because the cases here depend on whether the bill has
// rounds at all and not on what is in them.
TableBill billWithRound()
{
    TableBill bill;
    BillRound round;
    round.id = QStringLiteral("r1");
    bill.rounds.push_back(round);
    return bill;
}

TEST(SummaryBar, ValuesAndMainButtonByCase)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // Quantities are in thousandths: 1000 x 1, 500 x 2 and 250 x 4 each come to 1000. The total is
    // therefore 3000, while the caption counts lines and says 3 items, not 7.
    const PosCartPtr three = cartOf({ productLine("l1", "p1", 1000, 1000), productLine("l2", "p2", 500, 2000),
        productLine("l3", "p3", 250, 4000) });
    // 1000 basis points are 10 percent, which would bring the 2000 of these lines down to 1800.
    // The table case expects 2000, so a discount slipping into a table's round shows up as a wrong
    // total.
    const PosCartPtr twoDiscounted
        = withCartDiscountBp(cartOf({ productLine("l1", "p1", 1000, 1000), productLine("l2", "p2", 500, 2000) }), 1000);
    struct Case {
        const char* name;
        PosCartPtr cart;
        PosTables tables;
        bool canCheckout;
        QString caption;
        QString button;
        // Not the same as being payable here. With settlesHere false the button stays on, while a
        // bill without rounds whose check has not answered turns it off. An empty cart with no
        // bill also turns it off, and so does a missing canCheckout.
        bool enabled;
        int64_t total;
        // True when the cart has no lines and its table has a bill. The total is then 0, because
        // it covers the cart's new lines and not what is already on the bill.
        bool billOnly;
    } cases[] = {
        { "empty walk-in cart", PosCart::empty(), PosTables {}, true, QStringLiteral("Nothing in the cart yet"),
            QStringLiteral("Pay"), false, 0, false },
        { "three lines without pos.checkout", three, PosTables {}, false, QStringLiteral("3 items"),
            QStringLiteral("Pay"), false, 3000, false },
        { "three lines with pos.checkout", three, PosTables {}, true, QStringLiteral("3 items"), QStringLiteral("Pay"),
            true, 3000, false },
        { "a table's new round leaves out the cart discount", twoDiscounted, atTable(std::nullopt), true,
            QStringLiteral("2 items"), QStringLiteral("Update"), true, 2000, false },
        { "a table without bill and new lines", PosCart::empty(), atTable(std::nullopt), true,
            QStringLiteral("Nothing in the cart yet"), QStringLiteral("Update"), false, 0, false },
        { "a bill this device may settle", PosCart::empty(), atTable(billWithRound(), true), true,
            QStringLiteral("On the bill"), QStringLiteral("Pay table"), true, 0, true },
        { "a bill known not to settle here stays pressable", PosCart::empty(), atTable(TableBill {}, false), true,
            QStringLiteral("On the bill"), QStringLiteral("Pay table"), true, 0, true },
        { "a bill without rounds while the check runs", PosCart::empty(), atTable(TableBill {}), true,
            QStringLiteral("On the bill"), QStringLiteral("Pay table"), false, 0, true },
        { "tables in use but the cart has none", three,
            [] {
                // Open bills elsewhere are counted but tableId stays unset, so the cart is handled
                // as a walk-in and gets Pay, not Update or Pay table.
                PosTables t;
                t.active = true;
                t.openCount = 2;
                return t;
            }(),
            true, QStringLiteral("3 items"), QStringLiteral("Pay"), true, 3000, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SummaryValues v = summaryValuesOf(en, *c.cart, dinarSetup(), c.tables, c.canCheckout);
        EXPECT_EQ(v.caption, c.caption);
        EXPECT_EQ(v.buttonLabel, c.button);
        EXPECT_EQ(v.buttonEnabled, c.enabled);
        EXPECT_EQ(v.total, c.total);
        EXPECT_EQ(v.billOnly, c.billOnly);
        // None of these cases produces a secondary value, the ones with a bill included.
        EXPECT_FALSE(v.secondary.has_value());
    }
}

TEST(SummaryBar, PayButtonWidthLeavesRoomForTheSummary)
{
    // The rows fit a summary that keeps 84 for itself and 56 more while something is pending: 400
    // - 84 = 316 and 400 - 140 = 260. The last two would leave 100 - 84 = 16 and 190 - 140 = 50,
    // so the lower bound of 56 takes over.
    struct Case {
        int width;
        bool pending;
        int maxWidth;
    } cases[] = { { 400, false, 316 }, { 400, true, 260 }, { 100, false, 56 }, { 190, true, 56 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(summaryPayMaxWidth(c.width, c.pending), c.maxWidth);
    }
}

TEST(SummaryBar, TableChipReadsTheTillsTables)
{
    PosTables walkIn;
    walkIn.active = true;
    walkIn.openCount = 3;
    PosTables seated = atTable(billWithRound(), true);
    // `table` is an optional and needs a value before its row can be written through the arrow.
    seated.table = PosTableRef {};
    seated.table->row.id = QStringLiteral("t1");
    seated.table->row.name = QStringLiteral("Table 4");
    // Copied after the name is set, so this state differs from `seated` in the settle answer
    // alone.
    PosTables elsewhere = seated;
    elsewhere.settlesHere = false;
    PosTables checking = atTable(TableBill {});
    // The id is still set and the check says yes, but there is neither a floor plan entry nor a
    // bill.
    PosTables gone = atTable(std::nullopt, true);
    struct Case {
        const char* name;
        PosTables tables;
        std::optional<QString> tableName;
        // Follows the floor plan entry, not the id: the last two cases carry the id t1 and still
        // expect false.
        bool atTable;
        bool billPayable;
        // A plain bool here, unlike the optional it is read from. An unanswered check becomes
        // true, so the chip does not report another device before that is known.
        bool settlesHere;
        int64_t openCount;
    } cases[] = {
        { "no table, three open bills", walkIn, std::nullopt, false, false, true, 3 },
        { "a table of the floor plan whose bill settles here", seated, QStringLiteral("Table 4"), true, true, true, 0 },
        { "a bill settled on another device", elsewhere, QStringLiteral("Table 4"), true, false, false, 0 },
        { "a settle check still running counts as settling here", checking, std::nullopt, false, false, true, 0 },
        { "a table no longer in the floor plan", gone, std::nullopt, false, false, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CartTables cart = cartTablesOf(c.tables);
        EXPECT_EQ(cart.active, c.tables.active);
        EXPECT_EQ(cart.tableId, c.tables.tableId);
        EXPECT_EQ(cart.tableName, c.tableName);
        EXPECT_EQ(cart.atTable(), c.atTable);
        EXPECT_EQ(cart.billPayable, c.billPayable);
        EXPECT_EQ(cart.settlesHere, c.settlesHere);
        EXPECT_EQ(cart.openCount, c.openCount);
    }
}

class SummaryBarScreen : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore();
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }

    // A bar at the bottom of `till`, with the system's animations allowed.
    SummaryBar* barIn(tarlex::pos::testing::TillWindow& till)
    {
        // Reduced motion on the root switches the bar's cart motion off, whatever the design says,
        // so the tests that expect a full roll need it lifted.
        ui::setReduceMotion(till.root, false);
        auto* column = new QVBoxLayout(&till.root);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        // The root widget is the bar's parent and deletes it, so the returned pointer is good for
        // as long as `till` lives. No callbacks are set; a test that needs them builds its own
        // bar.
        auto* bar = new SummaryBar(*container, { .setup = dinarSetup(), .canCheckout = true }, &till.root);
        column->addWidget(bar);
        till.root.show();
        tarlex::test::drainEvents();
        return bar;
    }
    void setCart(const PosCartPtr& cart)
    {
        // Swaps the whole cart, then drains, so that on return the bar has followed and its rolls
        // have been started.
        container->notifier(posCartProvider).replace(cart);
        tarlex::test::drainEvents();
    }
};

TEST_F(SummaryBarScreen, TheTotalRollsAndTheCountPulsesInPlace)
{
    tarlex::pos::testing::TillWindow till("en", false, QSize(390, 120));
    SummaryBar* bar = barIn(till);
    EXPECT_EQ(cartMotionOf(bar), std::optional<bool>(true)) << "the bar is a motion scope of its own";
    // These pointers are taken before the cart changes and compared afterwards. A bar that rebuilt
    // its children would fail there, and would also lose any roll in progress.
    SummaryTotal* total = bar->total();
    SummaryCartIcon* icon = bar->cartIcon();
    QLabel* caption = bar->caption();
    ui::AppButton* pay = bar->payButton();
    EXPECT_FALSE(total->roll()->running()) << "the first value does not roll";
    // Kept for the end of the test, where the total is back at its first value and has to match
    // this picture pixel for pixel.
    const QImage atRest = total->grab().toImage();

    setCart(cartOf({ productLine("l1", "p1", 1000, 1000), productLine("l2", "p2", 500, 2000) }));
    EXPECT_EQ(bar->total(), total) << "a cart change updates the bar in place";
    EXPECT_EQ(bar->cartIcon(), icon);
    EXPECT_EQ(bar->caption(), caption);
    EXPECT_EQ(bar->payButton(), pay);
    EXPECT_EQ(caption->text(), QStringLiteral("2 items"));
    // The label already reads the new amount while the roll is still running; the movement is a
    // matter of drawing.
    EXPECT_EQ(total->money()->firstText(), ui::defaultMoneyFormat(bar, 2000, QStringLiteral("IQD")));

    RollValue* roll = total->roll();
    ASSERT_TRUE(roll->running());
    EXPECT_TRUE(roll->full());
    EXPECT_EQ(roll->direction(), 1) << "a grown total comes up from below";
    // The expected scales lie on 1 + 0.04 x sin(pi x ms / 180): a quarter of the way, at 45 ms,
    // gives about 1.028, the middle gives the peak of 1.04, and 135 ms gives 1.028 again. The
    // pulse is symmetric and ends at the size it started from.
    struct Step {
        int ms;
        double scale;
    } steps[] = { { 45, 1 + 0.04 * std::sin(std::numbers::pi / 4) }, { 90, 1.04 },
        { 135, 1 + 0.04 * std::sin(std::numbers::pi * 0.75) } };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        roll->seek(std::chrono::milliseconds(step.ms));
        // The clock runs on between the seek and the read: a few milliseconds of slack.
        EXPECT_NEAR(roll->scale(), step.scale, 4e-3);
    }
    // Mid-roll the amount is drawn moved, faded and enlarged; at rest exactly as itself.
    roll->seek(std::chrono::milliseconds(90));
    const QImage rolling = total->grab().toImage();
    // Far enough past the end of the roll to bring it to rest without waiting.
    roll->seek(std::chrono::milliseconds(400));
    EXPECT_FALSE(roll->running());
    EXPECT_DOUBLE_EQ(roll->scale(), 1);
    EXPECT_NE(rolling, total->grab().toImage());

    // The count badge pulses over the symbol's top end corner.
    RollValue* badge = icon->badgeRoll();
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(badge->running());
    EXPECT_TRUE(badge->full());
    // The badge swells far more than the amount does: 1.3 at its peak against 1.04.
    badge->seek(std::chrono::milliseconds(100));
    EXPECT_NEAR(badge->scale(), 1.3, 1e-2);
    ASSERT_TRUE(icon->badge()->isVisible());
    // The badge is a child of the bar, so its geometry is in the bar's coordinates and the corner
    // has to be mapped there first. As a child of the icon it would be clipped at the icon's edge.
    // topRight() is the physical right, which is the end side in this English window.
    const QPoint corner = icon->mapTo(bar, icon->rect().topRight());
    EXPECT_TRUE(icon->badge()->geometry().contains(corner)) << "over the top end corner, beyond the square";
    EXPECT_EQ(icon->badge()->parentWidget(), bar);

    // Back to the first total: a fallen value, and once at rest drawn exactly as before.
    setCart(PosCart::empty());
    ASSERT_TRUE(roll->running());
    EXPECT_EQ(roll->direction(), -1);
    roll->seek(std::chrono::milliseconds(400));
    EXPECT_EQ(total->grab().toImage(), atRest);
    EXPECT_FALSE(icon->badge()->isVisible()) << "no badge on an empty cart";
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(till.root, QStringLiteral("pos-summary-bar-en-light-rest")).isEmpty());
}

TEST_F(SummaryBarScreen, WithCartMotionOffTheNumbersOnlyFlash)
{
    tarlex::pos::testing::TillWindow till("en", true, QSize(390, 120));
    SummaryBar* bar = barIn(till);
    KvRepository& kv = *container->read(kvRepositoryProvider);
    savePosDesign(kv, container->read(posDesignProvider).copyWith({ .cartMotion = false }));
    // Lets the bar take up the saved design before the next cart change starts a roll.
    tarlex::test::drainEvents();
    EXPECT_EQ(cartMotionOf(bar), std::optional<bool>(false));

    setCart(cartOf({ productLine("l1", "p1", 1000, 1000) }));
    for (RollValue* roll : { bar->total()->roll(), bar->cartIcon()->badgeRoll() }) {
        ASSERT_NE(roll, nullptr);
        ASSERT_TRUE(roll->running());
        EXPECT_FALSE(roll->full());
        roll->seek(std::chrono::milliseconds(75));
        // 75 of 150 ms is half way; the tolerance of 0.05 leaves 7.5 ms for the clock that runs on
        // after the seek.
        EXPECT_NEAR(roll->progress(), 0.5, 0.05) << "the reduced highlight lasts 150 ms";
        EXPECT_DOUBLE_EQ(roll->scale(), 1) << "no pulse";
    }
    // The amount stays where it is, on a fading highlight.
    const QImage flashing = bar->total()->grab().toImage();
    bar->total()->roll()->seek(std::chrono::milliseconds(400));
    const QImage still = bar->total()->grab().toImage();
    EXPECT_NE(flashing, still);

    // The system's request for reduced motion wins over the design.
    ui::setReduceMotion(till.root, true);
    // The design is switched back on as well; otherwise the false below could still come from the
    // earlier setting and would prove nothing about the system's request.
    savePosDesign(kv, container->read(posDesignProvider).copyWith({ .cartMotion = true }));
    tarlex::test::drainEvents();
    EXPECT_EQ(cartMotionOf(bar), std::optional<bool>(false));
}

TEST_F(SummaryBarScreen, FollowsTheCartAndOpensIt)
{
    tarlex::pos::testing::TillWindow till("en", true, QSize(390, 120));
    int opened = 0;
    int paid = 0;
    auto* column = new QVBoxLayout(&till.root);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    // Built here and not through barIn, because this test needs the two callbacks to count
    // presses.
    auto* bar = new SummaryBar(*container,
        { .setup = dinarSetup(), .onOpenCart = [&] { ++opened; }, .onPay = [&] { ++paid; }, .canCheckout = true },
        &till.root);
    column->addWidget(bar);
    till.root.show();
    tarlex::test::drainEvents();

    EXPECT_FALSE(bar->payButton()->isEnabled());
    EXPECT_EQ(bar->summaryArea()->accessibleName(), QStringLiteral("Open cart, 0 items"));
    // With an empty cart there is no badge, and its rectangle is a null QRect.
    EXPECT_EQ(bar->cartIcon()->badgeRect(), QRect());
    EXPECT_EQ(bar->payButton()->objectName(), QStringLiteral("pos-summary-pay"));

    container->notifier(posCartProvider)
        .replace(cartOf({ productLine("l1", "p1", 1000, 1000), productLine("l2", "p2", 500, 2000) }));
    tarlex::test::drainEvents();
    EXPECT_EQ(bar->values().lines, 2);
    EXPECT_EQ(bar->values().total, 2000);
    EXPECT_TRUE(bar->payButton()->isEnabled());
    EXPECT_EQ(bar->summaryArea()->accessibleName(), QStringLiteral("Open cart, 2 items"));
    EXPECT_FALSE(bar->cartIcon()->badgeRect().isEmpty());
    EXPECT_TRUE(bar->cartIcon()->isVisibleTo(&till.root));
    // The width is a ceiling, not a fixed size, hence the comparison with less or equal. For a bar
    // 390 wide the argument is 370, and 370 - 84 allows 286.
    EXPECT_LE(bar->payButton()->maximumWidth(), summaryPayMaxWidth(bar->width() - 20, false));
    bar->payButton()->click();
    EXPECT_EQ(paid, 1);
    // static_cast checks nothing at run time, so the summary area has to remain a QAbstractButton.
    static_cast<QAbstractButton*>(bar->summaryArea())->click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(till.root, QStringLiteral("pos-summary-bar-en-dark")).isEmpty());

    // A summary narrower than 152 drops the cart symbol.
    till.root.resize(200, 120);
    tarlex::test::drainEvents();
    EXPECT_LT(bar->summaryArea()->width(), 152);
    // isVisibleTo asks whether the icon itself was hidden below the root, independent of whether
    // the window is on screen.
    EXPECT_FALSE(bar->cartIcon()->isVisibleTo(&till.root));
}

TEST_F(SummaryBarScreen, ArabicGrab)
{
    tarlex::pos::testing::TillWindow till("ar", false, QSize(420, 120));
    // The cart is set before the bar exists, so 37500 is the bar's first value. A first value does
    // not roll, and the picture below shows the amount at rest.
    container->notifier(posCartProvider).replace(cartOf({ productLine("l1", "p1", 12500, 3000) }));
    auto* bar = barIn(till);
    EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(bar->values().total, 37500);
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(till.root, QStringLiteral("pos-summary-bar-ar-light")).isEmpty());
}

} // namespace

} // namespace pos_summary_bar_test
