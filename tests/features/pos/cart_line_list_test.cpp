// The till's cart lines as an item model and its list view: the rows follow the cart in
// place (lines changed, added and removed, ghosts included), only another cart starts anew;
// only the rows in view are painted, and screen readers find every line as an item.
#include "features/pos/view/cart/cart_line_list.h"
#include "features/pos/view/cart/cart_panel.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"

#include "pos_cart_support.h"
#include "support/event_loop.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace cart_line_list_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::pos::testing::cartOfLines;
using tarlex::pos::testing::pieceLine;
using tarlex::pos::testing::TillWindow;
namespace support = tarlex::pos::testing;

// The name is built from the id, so the text a row shows tells which line it came from. A quantity
// of 1000 thousandths is one piece.
CartRow liveRow(const QString& id, int64_t quantityMilli = 1000)
{
    return { .line = pieceLine(id, QStringLiteral("Line ") + id, 1500, quantityMilli) };
}

// Differs from the live row of the same id in the flag alone, so turning a line into a ghost is a
// change in place and not a removal with an insertion.
CartRow ghostRow(const QString& id)
{
    CartRow row = liveRow(id);
    row.ghost = true;
    return row;
}

// One call of setRows and the signals it may cause. Each step starts from the rows the step before
// left, so the order of the steps matters. Inserted and removed count rows, not signals.
struct RowsStep {
    const char* what;
    std::vector<CartRow> rows;
    std::optional<QString> cart;
    int resets;
    int inserted; // rows put in
    int removed; // rows taken out
    std::vector<std::pair<int, int>> changed; // ranges reported in place
};

TEST(CartRowsModel, FollowsTheCartInPlaceAndResetsOnlyForAnotherCart)
{
    TillWindow window(QStringLiteral("en"), false);
    CartRowsModel model;
    QAbstractItemModel& items = model.items();
    // Checks the model's own consistency while its signals arrive, such as row counts that match
    // the announced insertions and removals; Fatal stops the program at the first breach.
    QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString tag = ui::moneyLocaleTag(&window.root);
    // The language is the part of the locale tag before its first hyphen: a tag like "en-US" gives
    // "en".
    model.setContext(
        { ui::catalogueOf(&window.root), tag, tag.section(u'-', 0, 0), QStringLiteral("IQD"), &window.root }, false);
    // The starting rows are set before a spy exists, so their signals count for no step.
    model.setRows(std::nullopt, { liveRow("a"), liveRow("b"), liveRow("c") });
    // In the sixth step a, c, d become x, y, c, z: c stays, a and d are taken out (2), x, y and z
    // are put in (3). A reset comes when the cart's id changes, even though x and c were both
    // there, and also when kept lines swap places within the same cart, which insertions and
    // removals alone don't express.
    const RowsStep steps[] = {
        { "the same rows", { liveRow("a"), liveRow("b"), liveRow("c") }, std::nullopt, 0, 0, 0, {} },
        { "a quantity changes", { liveRow("a"), liveRow("b", 3000), liveRow("c") }, std::nullopt, 0, 0, 0,
            { { 1, 1 } } },
        { "a line is added", { liveRow("a"), liveRow("b", 3000), liveRow("c"), liveRow("d") }, std::nullopt, 0, 1, 0,
            {} },
        { "a removed line stays as a ghost", { liveRow("a"), ghostRow("b"), liveRow("c"), liveRow("d") }, std::nullopt,
            0, 0, 0, { { 1, 1 } } },
        { "the ghost ends", { liveRow("a"), liveRow("c"), liveRow("d") }, std::nullopt, 0, 0, 1, {} },
        { "lines removed and put in between", { liveRow("x"), liveRow("y"), liveRow("c"), liveRow("z") }, std::nullopt,
            0, 3, 2, {} },
        { "another cart", { liveRow("x"), liveRow("c") }, QStringLiteral("t1"), 1, 0, 0, {} },
        { "the kept lines change their order", { liveRow("c"), liveRow("x") }, QStringLiteral("t1"), 1, 0, 0, {} },
    };
    for (const RowsStep& step : steps) {
        SCOPED_TRACE(step.what);
        // New spies for each step, so their counts start at zero.
        QSignalSpy resets(&items, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&items, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&items, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&items, &QAbstractItemModel::dataChanged);
        model.setRows(step.cart, step.rows);
        EXPECT_EQ(resets.count(), step.resets);
        int in = 0;
        // The signal carries the parent, the first and the last row, both ends included: rows 0 to
        // 1 are 1 - 0 + 1 = 2 rows. Summing over the signals lets the model announce them in one
        // piece or several.
        for (const QList<QVariant>& args : inserted)
            in += args.at(2).toInt() - args.at(1).toInt() + 1;
        int out = 0;
        for (const QList<QVariant>& args : removed)
            out += args.at(2).toInt() - args.at(1).toInt() + 1;
        EXPECT_EQ(in, step.inserted);
        EXPECT_EQ(out, step.removed);
        // Ranges are compared exactly and in order, so repainting more rows than changed fails the
        // step, as does a needless signal when the rows are the same.
        std::vector<std::pair<int, int>> ranges;
        for (const QList<QVariant>& args : changed)
            ranges.emplace_back(args.at(0).toModelIndex().row(), args.at(1).toModelIndex().row());
        EXPECT_EQ(ranges, step.changed);
        // Stops the test on a wrong count, since the loop below indexes the expected rows by the
        // model's row numbers.
        ASSERT_EQ(model.rowCount(), static_cast<int>(step.rows.size()));
        for (int i = 0; i < model.rowCount(); ++i) {
            EXPECT_EQ(model.rows()[static_cast<size_t>(i)].line.id, step.rows[static_cast<size_t>(i)].line.id) << i;
            EXPECT_EQ(model.rows()[static_cast<size_t>(i)].ghost, step.rows[static_cast<size_t>(i)].ghost) << i;
            EXPECT_EQ(items.data(items.index(i, 0), Qt::DisplayRole).toString(),
                QStringLiteral("Line ") + step.rows[static_cast<size_t>(i)].line.id)
                << i;
        }
    }
    // The quantity the line shows, then the price of one.
    model.setRows(QStringLiteral("t1"), { liveRow("q", 3000) });
    EXPECT_EQ(
        items.data(items.index(0, 0), Qt::AccessibleDescriptionRole).toString().left(4), QStringLiteral("3 \u00d7 "));
    EXPECT_TRUE(
        items.data(items.index(0, 0), Qt::AccessibleDescriptionRole).toString().contains(QStringLiteral("1,500")));
}

// Model changes reach the accessible list only while accessibility is active, as it is with a
// screen reader running.
struct ActiveAccessibility {
    ActiveAccessibility() { QAccessible::setActive(true); }
    // Switches accessibility off again when the test ends, also when an assertion returns early.
    ~ActiveAccessibility() { QAccessible::setActive(false); }
    // A copy would switch it off when it dies, while the first object is still in use.
    ActiveAccessibility(const ActiveAccessibility&) = delete;
    ActiveAccessibility& operator=(const ActiveAccessibility&) = delete;
};

TEST(CartLineList, EachLineIsAnItemOfTheAccessibleList)
{
    // Stands before the window, so accessibility is on before the list is built and, as locals die
    // in reverse order, until after the window is gone.
    const ActiveAccessibility active;
    TillWindow window(QStringLiteral("en"), false);
    window.setCart(cartOfLines(200));
    // The root widget is the panel's parent and deletes it, so the test does not.
    auto* panel
        = new CartPanel(window.container, { .setup = support::dinarSetup(), .canCheckout = true }, &window.root);
    panel->resize(420, 800);
    window.root.resize(420, 800);
    window.root.show();
    tarlex::test::drainEvents();
    CartLineList* list = panel->lineList();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::List);
    // Two separate counts: fewer than 20 rows fit the 800 pixel panel, yet all 200 lines must be
    // reachable by a screen reader.
    const int inView = static_cast<int>(list->rowsInView().size());
    EXPECT_GT(inView, 0);
    EXPECT_LT(inView, 20) << "only the lines in view are painted";
    ASSERT_EQ(view->childCount(), 200) << "every line is an item of the list";
    QAccessibleInterface* first = view->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Item 0"));
    EXPECT_TRUE(first->text(QAccessible::Description).startsWith(QStringLiteral("1 \u00d7"))) << "the quantity";
    EXPECT_TRUE(first->text(QAccessible::Description).contains(QStringLiteral("1,000"))) << "the unit price";
    // Parent and child have to agree in both directions, and asking twice must give the same
    // object, so that a screen reader keeps its place in the list.
    EXPECT_EQ(first->parent(), view);
    EXPECT_EQ(view->indexOfChild(first), 0);
    EXPECT_EQ(view->child(0), first) << "a line keeps its accessible object";
    // Accessible rectangles are in screen coordinates, so the viewport is mapped to the screen
    // before the two are compared. Looking up the centre of the rectangle must then lead back to
    // the same item.
    EXPECT_TRUE(QRect(list->viewport()->mapToGlobal(QPoint()), list->viewport()->size()).contains(first->rect()));
    EXPECT_EQ(view->childAt(first->rect().center().x(), first->rect().center().y()), first);
    EXPECT_FALSE(first->state().invisible);
    EXPECT_FALSE(first->state().selected);
    // Carts are shared as constant values, so the test changes a copy and hands it over as a new
    // cart. The line with the id n1 is the second one, child(1).
    PosCart current = *cartOfLines(200);
    current.lastLineId = QStringLiteral("n1");
    window.setCart(makeCart(std::move(current)));
    tarlex::test::drainEvents();
    EXPECT_TRUE(view->child(1)->state().selected) << "the cart's current line";
    EXPECT_FALSE(first->state().selected);

    list->scrollToEnd();
    tarlex::test::drainEvents();
    // The last line had not been in view until now; its item has a name and a place all the same,
    // and the first item's object stays usable after it has scrolled away.
    QAccessibleInterface* last = view->child(view->childCount() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("Item 199"));
    EXPECT_TRUE(first->state().invisible) << "a line scrolled away is out of view";
    EXPECT_FALSE(last->state().invisible);

    // The id is taken while the line still exists. After the removal the pointer may lead to a
    // deleted object, whereas looking up an id that is gone gives null.
    const QAccessible::Id lastId = QAccessible::uniqueId(last);
    window.setCart(cartOfLines(199));
    tarlex::test::drainEvents();
    EXPECT_EQ(view->childCount(), 199);
    // Qt either lets go of a removed item's object or keeps it, saying that it is no longer valid.
    if (QAccessibleInterface* gone = QAccessible::accessibleInterface(lastId)) {
        EXPECT_FALSE(gone->isValid()) << "a removed line's object says so";
        EXPECT_TRUE(gone->text(QAccessible::Name).isEmpty());
    }
    // The remaining items keep their numbering, with "Item 198" now the last.
    EXPECT_EQ(view->child(198)->text(QAccessible::Name), QStringLiteral("Item 198"));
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
    // repaint() paints at once, without waiting for the event loop, so paintedRows() can be read
    // on the next line.
    panel->lineList()->viewport()->repaint();
    EXPECT_GT(panel->lineList()->paintedRows(), 0);
    EXPECT_LT(panel->lineList()->paintedRows(), 20);
    // More than 10,000 pixels of content against a panel of 800: the scroll range covers all lines
    // although few are painted.
    EXPECT_GT(panel->lineList()->contentHeight(), 200 * 50);
    panel->lineList()->scrollToEnd();
    panel->lineList()->viewport()->repaint();
    // The bound holds at the end of the list too, so scrolling there doesn't paint the rows passed
    // on the way.
    EXPECT_LT(panel->lineList()->paintedRows(), 20);
    // The last line's button can be located once the list has scrolled to it.
    EXPECT_TRUE(panel->lineList()->partRect(QStringLiteral("pos-line-more-n199")));
}

} // namespace

} // namespace cart_line_list_test
