// The kit's table pieces for rows of widgets: the column heading over lines whose cells are
// widgets, the columns lined up whatever the cells hold, in either direction; a line reacts to
// clicks only with a callback; and the card plan of a list read in columns.

#include "ui/lists/column_heading.h"
#include "ui/lists/column_line.h"
#include "ui/lists/column_rows.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace column_line_test {

namespace {

using namespace tarlex::ui;

const std::vector<TableColumn> kColumns { { QStringLiteral("Name"), 5, false }, { QStringLiteral("Price"), 2, true },
    { QStringLiteral("Stock"), 2, true }, { QStringLiteral("Sold"), 2, true } };

QLabel* text(QWidget& parent, const QString& value)
{
    auto* label = new QLabel(value, &parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A table on its card: the heading over `count` lines; a long two-line name in the first
// column and a short badge in the last of each line.
struct Table {
    Table(int count, Qt::LayoutDirection direction, std::function<void(int)> onTap = {})
    {
        applyTheme(root, TarlexTheme::light());
        root.setLayoutDirection(direction);
        auto* outer = new QVBoxLayout(&root);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* card = new TableSurface(&root);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        heading = new ColumnHeading(kColumns, card);
        column->addWidget(heading);
        for (int row = 0; row < count; ++row) {
            std::function<void()> tap;
            if (onTap)
                tap = [onTap, row] { onTap(row); };
            auto* line = new ColumnLine(kColumns, row + 1 < count, std::move(tap), card);
            line->setObjectName(QStringLiteral("list-row-%1").arg(row));
            auto* name = new QWidget(line);
            auto* lines = new QVBoxLayout(name);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->addWidget(text(*name, QStringLiteral("Rice %1 kg · 08:00–16:30, a long day").arg(row + 1)));
            lines->addWidget(text(*name, QStringLiteral("Sam · Till 1")));
            line->addCell(name);
            line->addCell(text(*line, QStringLiteral("%1,250").arg(row + 2)));
            line->addCell(text(*line, QString::number(40 - row)));
            line->addCell(new QPushButton(QStringLiteral("Running"), line));
            column->addWidget(line);
            lines_.push_back(line);
        }
        outer->addWidget(card);
        outer->addStretch(1);
        root.resize(900, 400);
        root.show();
        tarlex::test::drainEvents();
    }

    QWidget root;
    ColumnHeading* heading = nullptr;
    std::vector<ColumnLine*> lines_;
};

// A column starts at the same place in the heading and in every line, whatever its cells hold:
// a long two-line name and a short badge do not push the next columns along.
TEST(ColumnLine, ColumnsLineUpWithTheirHeadingWhateverTheCellsHold)
{
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        Table table(2, direction);
        ASSERT_EQ(table.heading->labels().size(), 4u);
        EXPECT_EQ(table.heading->height(), ColumnHeading::kHeight);
        for (const ColumnLine* line : table.lines_)
            EXPECT_GE(line->height(), ColumnLine::kMinHeight);
        const ColumnLine& line = *table.lines_[1];
        ASSERT_EQ(line.cells().size(), 4u);
        const auto leftOf = [&](const QWidget* widget) { return widget->mapTo(&table.root, QPoint()).x(); };
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            const QLabel* head = table.heading->labels()[size_t(c)];
            const QWidget* cell = line.cells()[size_t(c)];
            if (c < 3) {
                // Cells that fill their column take exactly the heading's span.
                EXPECT_EQ(leftOf(head), leftOf(cell));
                EXPECT_EQ(head->width(), cell->width());
            } else {
                // A cell of a fixed width stands at its number column's end.
                const int headEnd = direction == Qt::LeftToRight ? leftOf(head) + head->width() : leftOf(head);
                const int cellEnd = direction == Qt::LeftToRight ? leftOf(cell) + cell->width() : leftOf(cell);
                EXPECT_EQ(headEnd, cellEnd);
                EXPECT_LE(cell->width(), head->width());
            }
        }
        // The first column at the start of the reading direction.
        const QLabel* name = table.heading->labels()[0];
        const QLabel* sold = table.heading->labels()[3];
        EXPECT_EQ(leftOf(name) < leftOf(sold), direction == Qt::LeftToRight);
        EXPECT_EQ(name->alignment() & Qt::AlignHorizontal_Mask,
            (direction == Qt::LeftToRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute);
        EXPECT_EQ(sold->alignment() & Qt::AlignHorizontal_Mask,
            (direction == Qt::LeftToRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        // The shares follow the flex: 5, 2, 2, 2 of the width between the line's sides.
        EXPECT_NEAR(double(name->width() + kTableColumnGap) / (table.heading->labels()[1]->width() + kTableColumnGap),
            2.5, 0.1);
        // A two-line name makes its line taller than the least.
        EXPECT_GT(line.height(), ColumnLine::kMinHeight);
        tarlex::testing::saveScreenGrab(
            table.root, QStringLiteral("column-line-%1").arg(direction == Qt::LeftToRight ? "ltr" : "rtl"));
    }
}

TEST(ColumnLine, TapsReachTheCallbackOnlyWhenThereIsOne)
{
    std::optional<int> tapped;
    Table table(2, Qt::LeftToRight, [&](int row) { tapped = row; });
    QTest::mouseClick(table.lines_[1], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(table.lines_[1]->cursor().shape(), Qt::PointingHandCursor);

    Table plain(2, Qt::LeftToRight);
    EXPECT_EQ(plain.lines_[1]->cursor().shape(), Qt::ArrowCursor);
}

TEST(ColumnRows, CardPlanTakesTheFirstNumericColumnIntoTheHeadline)
{
    const CardPlan withNumbers = cardPlan({ { QStringLiteral("A"), 5, false }, { QStringLiteral("B"), 2, true },
        { QStringLiteral("C"), 2, true }, { QStringLiteral("D"), 2, true } });
    EXPECT_EQ(withNumbers.headlineValue, 1);
    EXPECT_EQ(withNumbers.detailRows, (std::vector<int> { 2, 3 }));
    const CardPlan plain = cardPlan(
        { { QStringLiteral("A"), 5, false }, { QStringLiteral("B"), 2, false }, { QStringLiteral("C"), 2, false } });
    EXPECT_EQ(plain.headlineValue, -1);
    EXPECT_EQ(plain.detailRows, (std::vector<int> { 1, 2 }));
}

} // namespace

} // namespace column_line_test
