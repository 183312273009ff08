// The till's cart panel built from a seeded cart in Arabic and English, light and dark: its
// lines, chips, totals and pay button, the painted list's laziness and the rows it keeps
// for removed lines.
#include "features/pos/ui/cart_chips.h"
#include "features/pos/ui/cart_motion.h"
#include "features/pos/ui/cart_panel.h"
#include "features/pos/ui/cart_totals.h"

#include "pos_cart_support.h"
#include "screen_grab.h"
#include "support/event_loop.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::pos::testing::pieceLine;
using tarlex::pos::testing::TillWindow;
namespace support = tarlex::pos::testing;

// The ids run from n0 to n(count - 1), so a cart of 200 lines ends with n199, the one the laziness
// test looks for after scrolling to the end. A count of zero gives a cart without lines.
PosCartPtr cartOfLines(int count)
{
    PosCart cart;
    for (int i = 0; i < count; ++i)
        cart.lines.push_back(pieceLine(QStringLiteral("n%1").arg(i), QStringLiteral("Item %1").arg(i), 1000 + i, 1000));
    return makeCart(std::move(cart));
}

// The width steers two expectations as well as the size: from 480 the column titles have to be
// there, and from 600 the panel is asked for key hints. So 360 and 420 have neither, while 640 has
// both.
struct PanelCase {
    const char* language;
    bool dark;
    int width;
};

TEST(CartPanel, SeededCartInBothDirectionsAndThemes)
{
    // Each language meets each theme once, and each language is seen both below and above the
    // width that brings the column titles.
    const PanelCase cases[] = {
        { "en", false, 420 },
        { "en", true, 640 },
        { "ar", false, 640 },
        { "ar", true, 360 },
    };
    for (const PanelCase& c : cases) {
        const QString name
            = QStringLiteral("pos_cart_panel_%1_%2_%3")
                  .arg(QString::fromLatin1(c.language), c.dark ? QStringLiteral("dark") : QStringLiteral("light"))
                  .arg(c.width);
        // The name marks the case in a failure message and is also the name of the grab, so it has
        // to differ from case to case. The first one gives pos_cart_panel_en_light_420.
        SCOPED_TRACE(name.toStdString());
        TillWindow window(QString::fromLatin1(c.language), c.dark);
        window.setCart(support::seededCart());
        // Records which line was asked to change and by how much, so that a click on the wrong
        // line or one reported twice shows up in the comparison below.
        std::vector<std::pair<QString, int>> steps;
        CartActions actions;
        actions.step = [&](const PosCartLine& line, int delta) { steps.emplace_back(line.id, delta); };
        int pays = 0;
        actions.pay = [&] { ++pays; };
        auto* panel = new CartPanel(window.container,
            { .setup = support::dinarSetup(), .actions = actions, .canCheckout = true, .keyHints = c.width >= 600 },
            &window.root);
        window.root.resize(c.width, 900);
        panel->setGeometry(0, 0, c.width, 900);
        window.root.show();
        tarlex::test::drainEvents();
        // Parts are located and clicked further down. Ending the row animations first means the
        // rectangles are read at their resting places and not half way through a move.
        panel->lineList()->finishAnimations();

        EXPECT_EQ(panel->lineList()->rowCount(), 6);
        auto* badge = panel->findChild<CartCountBadge*>(QStringLiteral("pos-cart-count"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->text(), QStringLiteral("6"));
        ASSERT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-customer")), nullptr);
        ASSERT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-discount")), nullptr);
        EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-tax-line")), nullptr);
        EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-discount-line")), nullptr);
        // Comparing two booleans checks both directions: at 360 and 420 the titles must be
        // missing, at 640 they must exist.
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("pos-cart-table-header")) != nullptr, c.width >= 480)
            << "the column titles stand above lists at least 480 wide";

        // The lines are painted, not made of widgets, so findChild cannot reach their buttons.
        // partRect gives the rectangle of a named part, or nothing when the line has no such part,
        // and the click goes to the viewport at its centre.
        const std::optional<QRect> more = panel->lineList()->partRect(QStringLiteral("pos-line-more-l1"));
        ASSERT_TRUE(more);
        QTest::mouseClick(panel->lineList()->viewport(), Qt::LeftButton, {}, more->center());
        EXPECT_EQ(steps, (std::vector<std::pair<QString, int>> { { QStringLiteral("l1"), 1 } }));
        EXPECT_FALSE(panel->lineList()->partRect(QStringLiteral("pos-line-more-l2")))
            << "a weighed line has a pill, no stepper";
        EXPECT_TRUE(panel->lineList()->partRect(QStringLiteral("pos-line-weigh-l2")));
        EXPECT_FALSE(panel->lineList()->partRect(QStringLiteral("pos-line-unit-l3")))
            << "without a switch action the pack chip only shows the pack";

        ASSERT_NE(panel->payButton(), nullptr);
        // Checked ahead of the click because click() on a disabled button does nothing, and the
        // count of pays would then fail without telling why.
        EXPECT_TRUE(panel->payButton()->payButton()->isEnabled());
        EXPECT_FALSE(panel->payButton()->totalText().isEmpty());
        panel->payButton()->payButton()->click();
        EXPECT_EQ(pays, 1);
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(window.root, name).isEmpty());
    }
}

TEST(CartPanel, EmptyCartAndMemberWithoutCheckout)
{
    TillWindow window(QStringLiteral("en"), false);
    int finds = 0;
    CartActions actions;
    actions.findProduct = [&] { ++finds; };
    // No cart has been set in the window yet, so the panel starts from an empty one.
    auto* panel = new CartPanel(
        window.container, { .setup = support::dinarSetup(), .actions = actions, .canCheckout = false }, &window.root);
    panel->resize(420, 700);
    window.root.show();
    tarlex::test::drainEvents();
    ASSERT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-cart-empty")), nullptr);
    EXPECT_FALSE(panel->payButton()->payButton()->isEnabled());
    EXPECT_TRUE(panel->payButton()->totalText().isEmpty());
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("pos-park")), nullptr);

    // The cart is replaced in the window and not in the panel, which has to follow by itself.
    // Draining the events lets the panel catch up before its children are looked up.
    window.setCart(support::seededCart());
    tarlex::test::drainEvents();
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("pos-cart-empty")), nullptr);
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-park")), nullptr);
    // The cart now has lines to pay for, so canCheckout = false is what still holds the button
    // back.
    EXPECT_FALSE(panel->payButton()->payButton()->isEnabled()) << "no checkout permission";
}

// Walks one pay button through the states of a table: nothing ordered and no bill (idle label,
// disabled), a payable bill with an empty cart (pay), and a cart with lines for the table (send,
// with a separate pay button beside it).
TEST(CartPanel, TableCartShowsUpdateButtons)
{
    TillWindow window(QStringLiteral("en"), false);
    auto* panel
        = new CartPanel(window.container, { .setup = support::dinarSetup(), .canCheckout = true }, &window.root);
    panel->resize(420, 700);
    window.root.show();
    CartTables tables;
    tables.active = true;
    tables.tableId = QStringLiteral("t4");
    tables.tableName = QStringLiteral("4");
    panel->setTables(tables);
    tarlex::test::drainEvents();
    // The expected labels come from the same catalogue the panel reads, so a reworded text does
    // not break the test.
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_EQ(panel->payButton()->options().label, en.posTablesSendIdle());
    EXPECT_FALSE(panel->payButton()->payButton()->isEnabled());
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-table-empty")), nullptr);
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-table-chip")), nullptr);

    // The cart is still empty here. The bill alone turns the same button from a disabled send into
    // an enabled pay.
    TableBill bill;
    bill.summary.totalMinor = 5000;
    bill.summary.currencyCode = QStringLiteral("IQD");
    tables.bill = bill;
    tables.billPayable = true;
    panel->setTables(tables);
    tarlex::test::drainEvents();
    EXPECT_EQ(panel->payButton()->options().label, en.posTablesPay());
    EXPECT_TRUE(panel->payButton()->payButton()->isEnabled());

    // The seeded cart is copied before it is changed, and it gets the id "t4" so that it belongs
    // to the same table as the one set on the panel above.
    PosCart cart = *support::seededCart();
    cart.tableId = QStringLiteral("t4");
    window.setCart(makeCart(std::move(cart)));
    tarlex::test::drainEvents();
    EXPECT_EQ(panel->payButton()->options().label, en.posTablesSend());
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("table-send-pay")), nullptr);
    panel->resize(340, 700);
    tarlex::test::drainEvents();
    EXPECT_EQ(panel->payButton()->options().label, en.posTablesSendShort()) << "narrower than 360 reads Update";
}

TEST(CartLineList, PaintsOnlyTheRowsInView)
{
    TillWindow window(QStringLiteral("en"), false);
    window.setCart(cartOfLines(200));
    auto* panel
        = new CartPanel(window.container, { .setup = support::dinarSetup(), .canCheckout = true }, &window.root);
    panel->resize(420, 800);
    window.root.resize(420, 800);
    window.root.show();
    tarlex::test::drainEvents();
    EXPECT_EQ(panel->lineList()->rowCount(), 200);
    // repaint() paints at once, where update() would only ask for it later, so the count read next
    // belongs to a finished pass.
    panel->lineList()->viewport()->repaint();
    EXPECT_GT(panel->lineList()->paintedRows(), 0);
    EXPECT_LT(panel->lineList()->paintedRows(), 20);
    // The height covers all 200 rows, painted or not: more than 200 * 50 = 10,000 in a panel 800
    // high. At over 50 a row about 16 rows fit in 800, which leaves the limit of 20 some room.
    EXPECT_GT(panel->lineList()->contentHeight(), 200 * 50);
    panel->lineList()->scrollToEnd();
    panel->lineList()->viewport()->repaint();
    EXPECT_LT(panel->lineList()->paintedRows(), 20);
    EXPECT_TRUE(panel->lineList()->partRect(QStringLiteral("pos-line-more-n199")));
}

TEST(CartRowTracker, GhostsStayWhereTheirLinesWere)
{
    // Reduces the rows to id and ghost flag, so one comparison covers the order, the count and
    // which rows are ghosts.
    const auto ids = [](const std::vector<CartRow>& rows) {
        std::vector<std::pair<QString, bool>> out;
        for (const CartRow& row : rows)
            out.emplace_back(row.line.id, row.ghost);
        return out;
    };
    const auto line = [](const char* id) { return pieceLine(QString::fromLatin1(id), QStringLiteral("x"), 100, 1000); };
    CartRowTracker tracker;
    // The first call gives the tracker the lines that later calls are compared with. Only then is
    // it marked ready, as a list shown for the first time has no earlier state to move from.
    tracker.track({ line("a"), line("b"), line("c"), line("d") }, true);
    tracker.ready = true;
    // Going from a b c d to b d keeps a and c as ghosts in their old places: a before b, and c
    // between b and d.
    EXPECT_EQ(ids(tracker.track({ line("b"), line("d") }, true)),
        (std::vector<std::pair<QString, bool>> { { QStringLiteral("a"), true }, { QStringLiteral("b"), false },
            { QStringLiteral("c"), true }, { QStringLiteral("d"), false } }));
    // The line c turns live in its place, while a stays a ghost: another call to track does not
    // clear the ghosts of earlier ones.
    EXPECT_EQ(ids(tracker.track({ line("b"), line("c"), line("d") }, true)),
        (std::vector<std::pair<QString, bool>> { { QStringLiteral("a"), true }, { QStringLiteral("b"), false },
            { QStringLiteral("c"), false }, { QStringLiteral("d"), false } }))
        << "a line that comes back is live again";
    // The second argument switches motion. With false the ghost of a is dropped at once, leaving
    // b, c, d and e. The new line e is still marked as entering, and b, known from before, is not.
    const auto rows = tracker.track({ line("b"), line("c"), line("d"), line("e") }, false);
    EXPECT_TRUE(tracker.leaving.empty()) << "without motion no ghost is kept";
    EXPECT_EQ(rows.size(), 4U);
    EXPECT_TRUE(rows.back().entering);
    EXPECT_FALSE(rows.front().entering);
}

TEST(CartMotion, RollValueRunsOnlyInsideAScope)
{
    QWidget outside;
    RollValue plain(outside, {});
    plain.setValue(1000);
    plain.setValue(2000);
    EXPECT_FALSE(plain.running()) << "outside a motion scope numbers do not animate";

    QWidget scope;
    // Motion is switched on for the parent while the value below belongs to its child, so the
    // setting has to be found by going up the parents.
    setCartMotion(scope, true);
    QWidget child(&scope);
    RollValue total(child, { .roll = true, .pulse = 1.04, .duration = std::chrono::milliseconds(180) });
    total.setValue(1000);
    EXPECT_FALSE(total.running()) << "the first value does not roll";
    total.setValue(2000);
    EXPECT_TRUE(total.running());
    EXPECT_EQ(total.direction(), 1);
    EXPECT_TRUE(total.full());
    // seek() puts the animation at a given time without waiting for it. Of 180 ms, 90 is the
    // middle, where the pulse reaches its full 1.04, and 200 lies past the end, so the roll has
    // stopped.
    total.seek(std::chrono::milliseconds(90));
    EXPECT_NEAR(total.scale(), 1.04, 0.002) << "the pulse peaks half way";
    total.seek(std::chrono::milliseconds(200));
    EXPECT_FALSE(total.running());

    // Switching the scope off also reaches a value that already exists. Going from 2000 to 1500
    // still reports the direction down, but neither the full motion nor the scaling.
    setCartMotion(scope, false);
    total.setValue(1500);
    EXPECT_FALSE(total.full());
    EXPECT_EQ(total.direction(), -1);
    EXPECT_DOUBLE_EQ(total.scale(), 1.0) << "reduced motion does not scale";
}

TEST(HeadCollapse, FoldsOnlyWhileMovingDownALongList)
{
    struct Case {
        const char* name;
        bool collapsed;
        double position, extent, delta, range;
        bool expected;
    };
    // The pairs sit on the limits. With a range of 100 an extent of 124 does not fold and 125
    // does, so the list must be longer than the range plus 24. The position must be past 24 too,
    // and the delta positive. Once folded, moving up changes nothing until the position is back at
    // the top, where 0.5 already counts.
    const Case cases[] = {
        { "at the top", true, 0.5, 900, 10, 100, false },
        { "short list", false, 60, 124, 10, 100, false },
        { "long list moving down", false, 60, 125, 10, 100, true },
        { "not yet past 24", false, 24, 900, 10, 100, false },
        { "moving up", false, 60, 900, -10, 100, false },
        { "stays folded", true, 60, 900, -10, 100, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(headCollapsedAfter(c.collapsed, c.position, c.extent, c.delta, c.range), c.expected);
    }
    HeadCollapse head;
    int changes = 0;
    QObject::connect(&head, &HeadCollapse::changed, [&] { ++changes; });
    // The first argument is the folded state, the second whether to animate. The second call
    // brings the same state, so it is ignored as a whole: no signal, and animate stays true.
    head.set(true, true);
    head.set(true, false);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(head.animate()) << "an equal value changes nothing, also not animate";
    // The range is the sum of the heights reported by name: 56 + 64 = 120, and 64 once the header
    // is forgotten.
    head.report(QStringLiteral("header"), 56);
    head.report(QStringLiteral("search"), 64);
    EXPECT_DOUBLE_EQ(head.range(), 120);
    head.forget(QStringLiteral("header"));
    EXPECT_DOUBLE_EQ(head.range(), 64);
    EXPECT_EQ(changes, 1) << "heights do not notify";
}

} // namespace
