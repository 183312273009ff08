#pragma once

// A line of a table whose cells are widgets of their own (a picture beside a name, badges made
// of widgets), for a list of widget rows under a ColumnHeading: each cell stands in its
// column's span, as the heading's label does, whatever its content would like to be, so that
// the columns line up over every line; a label or a cell that may grow fills the span, any
// other stands at its start, or at its end for a number. At least 48 high, a divider under it
// unless it is the last; with a tap callback the whole line reacts to clicks. TableSurface is
// the card the heading and the lines stand on.

#include "ui/lists/column_heading.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace tarlex::ui {

class ColumnLine final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnLine)

public:
    static constexpr int kMinHeight = 48;
    static constexpr int kPadY = 8;

    ColumnLine(std::vector<TableColumn> columns, bool divider, std::function<void()> onTap, QWidget* parent = nullptr);

    // The cell of the next column; the line takes it over. A missing cell stands empty.
    void addCell(QWidget* cell);
    const std::vector<QWidget*>& cells() const { return m_cells; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    int cellHeight(const QWidget& cell, int width) const;
    bool fills(const QWidget& cell) const;

    std::vector<TableColumn> m_columns;
    std::vector<QWidget*> m_cells;
    bool m_divider;
    std::function<void()> m_onTap;
};

// A rounded card surface in the card colour, for a table's heading and lines.
class TableSurface final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableSurface)

public:
    static constexpr double kRadius = 12;
    explicit TableSurface(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarlex::ui
