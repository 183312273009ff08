// The kit's list read in columns: a table with its heading from 600 across, cards below, rows
// set whole that keep the current row, read out by column, opened by a click or a key.

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QHoverEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace column_list_test {

namespace {

using namespace tarlex::ui;

// rowOf() builds its cells in this order, and the read-out check expects these titles before them,
// so a change here reaches the expected strings below.
const std::vector<TableColumn> kColumns { { QStringLiteral("Item"), 3, false }, { QStringLiteral("Note"), 2, false },
    { QStringLiteral("Total"), 1, true } };

// The first cell holds two lines and the others one, which lets the tests tell how lines are
// joined from how cells are joined. The key goes into the first cell's texts: "c" gives "Item c"
// and "small c".
ColumnRow rowOf(const QString& key, const QString& total = QStringLiteral("10"))
{
    return { key,
        { { { CellPiece::plain(QStringLiteral("Item ") + key, CellFont::body, 600) },
              { CellPiece::plain(QStringLiteral("small ") + key, CellFont::small, 0, true) } },
            { { CellPiece::badge(StatusTone::warn, QStringLiteral("low"), 0) } },
            { { CellPiece::plain(total, CellFont::amount) } } },
        {} };
}

std::vector<ColumnRow> rowsOf(const QStringList& keys)
{
    std::vector<ColumnRow> rows;
    for (const QString& key : keys)
        rows.push_back(rowOf(key));
    return rows;
}

// The window has no margins, so its width is the list's width and a case can aim at an exact
// pixel. The list is a child of root and goes with it.
struct Page {
    explicit Page(int width, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        applyTheme(root, TarlexTheme::light());
        root.setLayoutDirection(direction);
        root.resize(width, 700);
        auto* column = new QVBoxLayout(&root);
        column->setContentsMargins(0, 0, 0, 0);
        list = new ColumnList(kColumns, &root);
        column->addWidget(list);
        // The stretch takes what is left of the 700 pixels, so the list keeps the height it asks
        // for instead of being pulled to the window's.
        column->addStretch(1);
        root.show();
        tarlex::test::drainEvents();
    }
    QModelIndex index(int row) const { return list->model().index(row); }

    QWidget root;
    ColumnList* list = nullptr;
};

TEST(ColumnList, ATableFromSixHundredAcrossAndCardsBelowWithTheirHeadingOnlyOverTheTable)
{
    struct Case {
        int width;
        bool cards;
    };
    // 599 and 600 stand on either side of the switch, so a limit that is off by one pixel fails
    // here; 1000 shows that the table stays beyond it.
    for (const Case& c : { Case { 599, true }, Case { 600, false }, Case { 1000, false } }) {
        SCOPED_TRACE(c.width);
        Page page(c.width);
        page.list->setRows(rowsOf({ QStringLiteral("a"), QStringLiteral("b") }));
        tarlex::test::drainEvents();
        EXPECT_EQ(page.list->showsCards(), c.cards);
        EXPECT_EQ(page.list->heading()->isVisible(), !c.cards);
        EXPECT_EQ(page.list->view()->height(), int(std::ceil(page.list->view()->contentHeight())))
            << "as tall as its rows";
        const QRect first = page.list->view()->visualRect(page.index(0));
        const QRect second = page.list->view()->visualRect(page.index(1));
        EXPECT_GE(first.height(), ListItemDelegate::kMinRowHeight);
        EXPECT_EQ(second.top(), first.bottom() + 1);
        if (c.cards) {
            EXPECT_GT(first.height(), 2 * 16 + 24) << "a card's headline and the note under it";
        }
    }
}

TEST(ColumnList, HeadingsStandOverTheirColumnsInEitherDirection)
{
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        SCOPED_TRACE(int(direction));
        Page page(900, direction);
        page.list->setRows(rowsOf({ QStringLiteral("a") }));
        tarlex::test::drainEvents();
        const QList<QLabel*> labels = page.list->heading()->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 3);
        QLabel* item = labels[0];
        QLabel* total = labels[2];
        EXPECT_EQ(item->text(), QStringLiteral("Item"));
        if (direction == Qt::LeftToRight) {
            EXPECT_LT(item->x(), total->x());
        } else {
            EXPECT_GT(item->x(), total->x()) << "the first column at the right";
        }
        // The first column takes half of the line, as its share of 3 in 6 says.
        EXPECT_NEAR(item->width(), (900 - 32) / 2 - 12, 2);
    }
}

TEST(ColumnList, RowsChangeInPlaceKeepTheCurrentRowAndReadOutByColumn)
{
    Page page(800);
    // The tester follows the model's signals and aborts on an inconsistent one, so it has to be
    // attached before the first rows arrive.
    QAbstractItemModelTester tester(page.list->view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The spy also sees the first fill, so the count of 0 below covers both calls of setRows(). A
    // reset would make the view drop its current index.
    QSignalSpy resets(&page.list->model(), &QAbstractItemModel::modelReset);
    page.list->setRows(rowsOf({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    tarlex::test::drainEvents();
    page.list->view()->setFocus();
    page.list->view()->setCurrentIndex(page.index(1));
    EXPECT_EQ(page.list->currentKey(), QStringLiteral("b"));

    // A new row above, one gone and one whose total changed: "b" stays current.
    std::vector<ColumnRow> next = rowsOf({ QStringLiteral("new"), QStringLiteral("b"), QStringLiteral("c") });
    // The key stays "c" while the total changes, so the row has to be updated although its key was
    // there before.
    next[2] = rowOf(QStringLiteral("c"), QStringLiteral("99"));
    page.list->setRows(next);
    tarlex::test::drainEvents();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(page.list->currentKey(), QStringLiteral("b"));
    EXPECT_EQ(page.list->view()->currentIndex().row(), 1);
    // The read-out joins the lines of a cell with a space, puts the heading before each cell and
    // separates cells with commas; the display text below has the same pieces, one to a line and
    // without headings.
    EXPECT_EQ(page.index(2).data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("Item: Item c small c, Note: low, Total: 99"));
    EXPECT_EQ(page.index(2).data(Qt::DisplayRole).toString(), QStringLiteral("Item c\nsmall c\nlow\n99"));
    EXPECT_EQ(page.index(0).data(ColumnRowKeyRole).toString(), QStringLiteral("new"));

    // Keys open the current row; a click opens the row under it.
    QSignalSpy opened(page.list, &ColumnList::opened);
    // From "b" at row 1, Down moves to "c" and Return opens it, Up moves back and Space opens "b",
    // then the click opens "new" at row 0. Three signals in all also mean that the arrows open
    // nothing.
    QTest::keyClick(page.list->view(), Qt::Key_Down);
    QTest::keyClick(page.list->view(), Qt::Key_Return);
    QTest::keyClick(page.list->view(), Qt::Key_Up);
    QTest::keyClick(page.list->view(), Qt::Key_Space);
    QTest::mouseClick(page.list->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
        page.list->view()->visualRect(page.index(0)).center());
    ASSERT_EQ(opened.count(), 3);
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("c"));
    EXPECT_EQ(opened[1][0].toString(), QStringLiteral("b"));
    EXPECT_EQ(opened[2][0].toString(), QStringLiteral("new"));
}

// Rows that open show the hand over them; a list whose rows open nothing keeps the arrow,
// takes no focus and reports no click or key.
TEST(ColumnList, OnlyRowsThatOpenTakeThePointerTheFocusAndTheKeys)
{
    for (const bool open : { true, false }) {
        SCOPED_TRACE(open);
        Page page(800);
        page.list->setRowsOpen(open);
        page.list->setRows(rowsOf({ QStringLiteral("a"), QStringLiteral("b") }));
        tarlex::test::drainEvents();
        QWidget* viewport = page.list->view()->viewport();
        const QPoint at = page.list->view()->visualRect(page.index(1)).center();
        QHoverEvent move(QEvent::HoverMove, at, viewport->mapToGlobal(at), at);
        QCoreApplication::sendEvent(viewport, &move);
        EXPECT_EQ(viewport->cursor().shape(), open ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_EQ(page.list->view()->focusPolicy(), open ? Qt::StrongFocus : Qt::NoFocus);
        QSignalSpy opened(page.list, &ColumnList::opened);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        // A current row is set in both cases, so a count of 0 comes from the switch and not from a
        // missing current row. With opening on, the click and Return make 2.
        page.list->view()->setCurrentIndex(page.index(0));
        QTest::keyClick(page.list->view(), Qt::Key_Return);
        EXPECT_EQ(opened.count(), open ? 2 : 0);
    }
}

TEST(ColumnList, WithoutRowsItShowsItsEmptyWidget)
{
    Page page(800);
    auto* empty = new QLabel(QStringLiteral("nothing"));
    // The page has had no rows so far, so the list must show the empty widget without waiting for
    // a setRows() call.
    page.list->setEmptyWidget(empty);
    tarlex::test::drainEvents();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(page.list->view()->isVisible());
    EXPECT_FALSE(page.list->heading()->isVisible());
    page.list->setRows(rowsOf({ QStringLiteral("a") }));
    tarlex::test::drainEvents();
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(page.list->view()->isVisible());
    EXPECT_TRUE(page.list->heading()->isVisible());
}

} // namespace

} // namespace column_list_test
