#pragma once

// The heading of a list read in columns: each column's label over the column, where the lines
// under it stand their cells (see columnSpans), a number's label at its column's end, the
// first column at the start of either direction; a divider under it. The kit's lists that
// show a table, painted rows or rows of widgets, stand it over their lines.

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QLabel;

namespace tarlex::ui {

// A column: its heading (the label before the value on a card), its share of the row's width
// and whether it holds a number (at the end of its column; the first after the first column
// is the value at the end of a card's headline).
struct TableColumn {
    QString label {};
    int flex = 1;
    bool numeric = false;
    friend bool operator==(const TableColumn&, const TableColumn&) = default;
};

// Room at a table line's sides, and between a column and the next.
inline constexpr int kTableLinePad = 16;
inline constexpr int kTableColumnGap = 12;

// Where each column stands across a line `width` wide, left to right, as (left, width): the
// line's room between its sides shared by the columns' flex, each column keeping the gap at
// its end.
std::vector<std::pair<int, int>> columnSpans(const std::vector<TableColumn>& columns, int width);
// The same span seen in `direction` (the first column at the right from right to left).
QRect columnRect(Qt::LayoutDirection direction, int width, const std::pair<int, int>& span, int top, int height);

class ColumnHeading final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnHeading)

public:
    static constexpr int kHeight = 44;

    explicit ColumnHeading(std::vector<TableColumn> columns, QWidget* parent = nullptr);

    const std::vector<TableColumn>& columns() const { return m_columns; }
    // The columns' labels, in the columns' order.
    const std::vector<QLabel*>& labels() const { return m_labels; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<TableColumn> m_columns;
    std::vector<QLabel*> m_labels;
};

} // namespace tarlex::ui
