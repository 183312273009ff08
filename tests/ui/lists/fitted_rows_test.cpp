// The kit's list view as a column of rows on a page that scrolls as a whole, and as a list
// of choices that Space and Enter toggle.

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QHoverEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace fitted_rows_test {

namespace {

using namespace tarlex::ui;

struct Choice {
    QString id;
    friend bool operator==(const Choice&, const Choice&) = default;
};

// Ids run from "0" up, so choices(5) starts with the same three rows as choices(3) and going from
// one to the other only adds rows at the end.
std::vector<Choice> choices(int count)
{
    std::vector<Choice> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({ QString::number(i) });
    return rows;
}

// The model is declared before root, so it is destroyed after root and the list inside it, and the
// view never outlives its model. setModel() and setItemDelegate() take no ownership, which is why
// the delegate gets the list as its parent.
struct Page {
    Page()
    {
        applyTheme(root, TarlexTheme::light());
        root.resize(360, 400);
        auto* column = new QVBoxLayout(&root);
        column->setContentsMargins(0, 0, 0, 0);
        list = fittedRowList(&root, 2);
        list->setItemDelegate(new ListItemDelegate(list));
        list->setModel(&model);
        column->addWidget(list);
        column->addStretch(1);
        root.show();
        tarlex::test::drainEvents();
    }
    ListModel<Choice> model { [](const Choice& c, int role) { return role == Qt::DisplayRole ? c.id : QVariant(); },
        [](const Choice& c) { return c.id; } };
    QWidget root;
    AdaptiveListView* list = nullptr;
};

TEST(FittedRows, TheViewIsAsTallAsItsRowsAndFollowsThem)
{
    Page page;
    page.model.setRows(choices(3));
    tarlex::test::drainEvents();
    // One line of text fits the least height, so each row is exactly that tall; the 2 added below
    // equals the 2 given to fittedRowList().
    const int row = ListItemDelegate::kMinRowHeight;
    EXPECT_EQ(page.list->heightForWidth(page.list->width()), 3 * row + 2);
    EXPECT_EQ(page.list->height(), 3 * row + 2);
    // At another width the rows are measured there.
    EXPECT_EQ(page.list->heightForWidth(200), 3 * row + 2);

    page.model.setRows(choices(5));
    tarlex::test::drainEvents();
    EXPECT_EQ(page.list->height(), 5 * row + 2);
    const QRect last = page.list->visualRect(page.model.index(4));
    // The last row ends at 5 * row while the view is 2 pixels taller, so the extra lies below the
    // rows and the whole last row is in view without scrolling.
    EXPECT_EQ(last.bottom() + 1, 5 * row);
    EXPECT_TRUE(page.list->viewport()->rect().contains(last));

    page.model.setRows({});
    tarlex::test::drainEvents();
    EXPECT_EQ(page.list->height(), 2);
}

// Counts the items it paints.
class CountingDelegate final : public ListItemDelegate {
public:
    using ListItemDelegate::ListItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painted.push_back(index.row());
        ListItemDelegate::paint(painter, option, index);
    }
    // paint() is const, so the record has to be mutable. Rows are kept in the order they are
    // painted, which the checks on front and back use.
    mutable std::vector<int> painted;
};

TEST(FittedRows, APaintDrawsTheRowsTheScrolledPageShowsOnly)
{
    QWidget root;
    applyTheme(root, TarlexTheme::light());
    root.resize(360, 300);
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(&root);
    area->setWidgetResizable(true);
    column->addWidget(area);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    AdaptiveListView* list = fittedRowList(content);
    auto* delegate = new CountingDelegate(list);
    list->setItemDelegate(delegate);
    ListModel<Choice> model { [](const Choice& c, int role) { return role == Qt::DisplayRole ? c.id : QVariant(); },
        [](const Choice& c) { return c.id; } };
    list->setModel(&model);
    rows->addWidget(list);
    area->setWidget(content);
    model.setRows(choices(2000));
    root.show();
    tarlex::test::drainEvents();
    const int row = ListItemDelegate::kMinRowHeight;
    ASSERT_GE(list->height(), 2000 * row);
    // Whole rows that fit, plus 2 for those cut at the top and bottom edge: with a height of 298
    // and rows of 50 that is 5 + 2 = 7, as a window from 49 to 346 touches rows 0 to 6.
    const int shown = area->viewport()->height() / row + 2;

    // An offset of -1 stands for the end of the scroll bar, read from the bar in the loop. The
    // first row there is 2000 less the whole rows that fit, so with 5 fitting it is 1995.
    const struct {
        const char* where;
        int scrolledTo; // the page's scroll offset
        int firstRow; // the first row in the window there
    } cases[] = { { "top", 0, 0 }, { "middle", 1000 * row, 1000 }, { "end", -1, 2000 - shown + 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(c.scrolledTo < 0 ? bar->maximum() : c.scrolledTo);
        tarlex::test::drainEvents();
        // What was painted while the scroll settled is dropped; repaint() paints at once, so the
        // record then holds this one paint.
        delegate->painted.clear();
        list->viewport()->repaint();
        ASSERT_FALSE(delegate->painted.empty());
        EXPECT_LE(int(delegate->painted.size()), shown) << "rows out of the window were painted";
        // Front and back must enclose the expected row, or a small number of wrong rows would pass
        // the count above.
        EXPECT_LE(delegate->painted.front(), c.firstRow);
        EXPECT_GE(delegate->painted.back(), c.firstRow);
    }
}

TEST(FittedRows, TheWheelScrollsThePageAroundIt)
{
    Page page;
    page.model.setRows(choices(3));
    tarlex::test::drainEvents();
    const QPointF at(20, 20);
    QWheelEvent wheel(at, page.list->viewport()->mapToGlobal(at), {}, { 0, -120 }, Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // The event starts out accepted, so the false below has to come from its handling. An ignored
    // wheel event goes on to the parent widget, which is how the page around the list gets to
    // scroll.
    wheel.accept();
    QCoreApplication::sendEvent(page.list->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

TEST(FittedRows, SpaceAndEnterReportTheCurrentChoiceOnlyWhenKeysActivate)
{
    Page page;
    page.model.setRows(choices(3));
    tarlex::test::drainEvents();
    QSignalSpy keyed(page.list, &AdaptiveListView::keyActivated);
    page.list->setFocus();
    page.list->setCurrentIndex(page.model.index(1));
    QTest::keyClick(page.list, Qt::Key_Space);
    EXPECT_EQ(keyed.size(), 0);

    // Page and current row stay the same, so this switch alone makes the difference to the Space
    // pressed above. Return and Enter are separate keys in Qt, the latter on the keypad.
    page.list->setKeysActivate(true);
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter })
        QTest::keyClick(page.list, key);
    ASSERT_EQ(keyed.size(), 3);
    for (const QList<QVariant>& args : keyed)
        EXPECT_EQ(args.at(0).toModelIndex().row(), 1);
    // The arrows still move the current item.
    QTest::keyClick(page.list, Qt::Key_Down);
    EXPECT_EQ(page.list->currentIndex().row(), 2);
}

TEST(FittedRows, TheListsOwnKeysComeFirstOnTheCurrentItem)
{
    Page page;
    page.model.setRows(choices(3));
    tarlex::test::drainEvents();
    QSignalSpy keyed(page.list, &AdaptiveListView::keyActivated);
    page.list->setKeysActivate(true);
    std::vector<std::pair<int, int>> taken; // (row, key)
    // The handler is asked before the list activates anything, and its true keeps keyActivated
    // from being sent. It takes Return on row 2 only, so the same key can be tested both taken and
    // passed on.
    page.list->setItemKeys([&taken](const QModelIndex& current, const QKeyEvent& event) {
        const bool mine = event.key() == Qt::Key_Menu || event.key() == Qt::Key_Delete
            || (event.key() == Qt::Key_Return && current.row() == 2);
        if (mine)
            taken.emplace_back(current.row(), event.key());
        return mine;
    });
    page.list->setFocus();
    page.list->setCurrentIndex(page.model.index(2));
    for (const Qt::Key key : { Qt::Key_Menu, Qt::Key_Delete, Qt::Key_Return })
        QTest::keyClick(page.list, key);
    EXPECT_EQ(taken,
        (std::vector<std::pair<int, int>> { { 2, Qt::Key_Menu }, { 2, Qt::Key_Delete }, { 2, Qt::Key_Return } }));
    EXPECT_EQ(keyed.size(), 0);
    // A key the list does not take goes on: Enter activates, the arrows move.
    QTest::keyClick(page.list, Qt::Key_Up);
    // Up was refused by the handler and moved from row 2 to 1, where Return is refused too and so
    // reaches keyActivated; the record stays at 3 entries.
    QTest::keyClick(page.list, Qt::Key_Return);
    ASSERT_EQ(keyed.size(), 1);
    EXPECT_EQ(keyed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(taken.size(), 3u);
}

// A row with a painted button in its last 40 pixels.
class ButtonRows final : public ListItemDelegate {
public:
    using ListItemDelegate::ListItemDelegate;
    bool pressableAt(const QStyleOptionViewItem& option, const QModelIndex&, const QPoint& at) const override
    {
        // QRect::right() is the last pixel inside, so in a row from 0 to 359 this holds for x from
        // 320 to 359, which is 40 pixels.
        return at.x() > option.rect.right() - 40;
    }
};

TEST(FittedRows, ThePointerTurnsToAHandOverAPaintedButtonOnly)
{
    Page page;
    page.list->setItemDelegate(new ButtonRows(page.list));
    page.model.setRows(choices(2));
    tarlex::test::drainEvents();
    QWidget* viewport = page.list->viewport();
    const QRect row = page.list->visualRect(page.model.index(1));
    const auto hover = [viewport](QPoint at) {
        QHoverEvent move(QEvent::HoverMove, at, viewport->mapToGlobal(at), at);
        QCoreApplication::sendEvent(viewport, &move);
        return viewport->cursor().shape();
    };
    EXPECT_EQ(hover(QPoint(row.right() - 10, row.center().y())), Qt::PointingHandCursor);
    EXPECT_EQ(hover(QPoint(row.left() + 10, row.center().y())), Qt::ArrowCursor);
    EXPECT_EQ(hover(QPoint(row.right() - 10, row.center().y())), Qt::PointingHandCursor);
    // Off the rows the hand goes.
    EXPECT_EQ(hover(QPoint(row.right() - 10, row.bottom() + 30)), Qt::ArrowCursor);
    // A list without painted buttons keeps its pointer.
    page.list->setItemDelegate(new ListItemDelegate(page.list));
    EXPECT_EQ(hover(QPoint(row.right() - 10, row.center().y())), Qt::ArrowCursor);
}

// A widget standing over an item (an index widget) stays on its item as the list scrolls.
TEST(ScrollingRows, AWidgetOverAnItemMovesWithIt)
{
    QWidget root;
    applyTheme(root, TarlexTheme::light());
    root.resize(360, 300);
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(0, 0, 0, 0);
    auto* list = new AdaptiveListView(&root);
    ListLayoutRule rule;
    rule.fixedForm = ListForm::rows;
    list->setLayoutRule(rule);
    list->setItemDelegate(new ListItemDelegate(list));
    ListModel<Choice> model([](const Choice& c, int role) { return role == Qt::DisplayRole ? c.id : QVariant(); },
        [](const Choice& c) { return c.id; });
    list->setModel(&model);
    column->addWidget(list);
    root.show();
    model.setRows(choices(40));
    tarlex::test::drainEvents();
    auto* over = new QWidget(list->viewport());
    list->setIndexWidget(model.index(3), over);
    tarlex::test::drainEvents();
    // The offsets go forward, back, to the top and forward again, so the widget must follow in
    // both directions.
    const int steps[] = { 100, 37, 0, 150 };
    for (const int offset : steps) {
        SCOPED_TRACE(offset);
        list->verticalScrollBar()->setValue(offset);
        tarlex::test::drainEvents();
        // A scroll bar clamps its value to its range, so this makes sure that the 40 rows are
        // enough to reach the offset before positions are compared.
        ASSERT_EQ(list->verticalScrollBar()->value(), offset);
        EXPECT_EQ(over->geometry().top(), list->visualRect(model.index(3)).top());
    }
}

} // namespace

} // namespace fitted_rows_test
