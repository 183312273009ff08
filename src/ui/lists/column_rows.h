#pragma once

// The rows of a list read in columns (receipts, shifts): a table's lines on a wide list, under
// a heading of the columns, and a stack of cards on a narrow one, whose headline holds the
// first column and the first number after it, and whose other columns stand under it as
// label and value. A row is plain values (the texts, badges and glyphs of each cell), painted
// by one delegate in the theme and either direction; the screen reader hears each row as one
// sentence of its columns.

#include "ui/controls/state_views.h"
#include "ui/lists/column_heading.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <QString>

#include <memory>
#include <vector>

namespace tarlex::ui {

// The text styles a cell's texts take from the theme.
enum class CellFont { body, small, amount, smallAmount };

// One part of a line of a cell: a text, a status badge, or a run of glyphs with a short text
// after them.
struct CellPiece {
    enum class Kind { text, badge, glyphs };
    Kind kind = Kind::text;
    QString text {};
    CellFont font = CellFont::body;
    // 0 keeps the style's own weight.
    int weight = 0;
    bool muted = false;
    bool strikeOut = false;
    // A badge's tone and glyph (0: none).
    StatusTone tone = StatusTone::info;
    char32_t icon = 0;
    std::vector<char32_t> glyphs {};

    static CellPiece plain(QString text, CellFont font = CellFont::body, int weight = 0, bool muted = false);
    static CellPiece badge(StatusTone tone, QString text, char32_t icon);
    static CellPiece glyphRun(std::vector<char32_t> glyphs, QString text);
    friend bool operator==(const CellPiece&, const CellPiece&) = default;
};

// The lines of a cell, top down; the pieces of a line stand side by side in reading order.
using CellLine = std::vector<CellPiece>;
using ListCell = std::vector<CellLine>;

struct ColumnRow {
    // The record's id, which names the row over its changes.
    QString key {};
    // One cell per column.
    std::vector<ListCell> cells {};
    // What the screen reader says of the row beyond its cells' texts (the names of its glyphs).
    QString spoken {};
    friend bool operator==(const ColumnRow&, const ColumnRow&) = default;
};

// Which columns a card shows where: the headline's value (the first number after the first
// column; -1 for none), and the columns standing under the headline as label and value.
struct CardPlan {
    int headlineValue = -1;
    std::vector<int> detailRows {};
};
CardPlan cardPlan(const std::vector<TableColumn>& columns);

using ColumnRowModel = ListModel<ColumnRow>;
enum ColumnRowRole { ColumnRowKeyRole = Qt::UserRole + 1 };
// The texts of a cell, line by line, as one text.
QString cellText(const ListCell& cell);
// The model of the rows of `columns`: keyed by the record, so that a new page changes only the
// rows that differ; a row shows its texts one a line and is read out as "<column>: <cell>, ...".
std::unique_ptr<ColumnRowModel> columnRowModel(std::vector<TableColumn> columns);

// Paints the rows: a line of the table (a divider under it) in the rows form, a card in the
// cards form.
class ColumnRowDelegate final : public ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnRowDelegate)

public:
    // Room at a table line's sides, and between a column and the next.
    static constexpr int kLinePad = kTableLinePad;
    static constexpr int kColumnGap = kTableColumnGap;
    static constexpr int kCardGap = 8;

    ColumnRowDelegate(const ColumnRowModel& model, std::vector<TableColumn> columns, QObject* parent = nullptr);

    const std::vector<TableColumn>& columns() const { return m_columns; }
    // Whether a press opens the row (the pointer turns to the hand over it).
    void setRowsOpen(bool open) { m_rowsOpen = open; }
    bool pressableAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const override;
    // Where each column stands across a line `width` wide, left to right, as (left, width).
    std::vector<std::pair<int, int>> columnSpans(int width) const { return ui::columnSpans(m_columns, width); }

protected:
    double itemHeight(ListForm form, const QModelIndex& index, double width) const override;
    void paintSurface(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const override;
    void paintState(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const override;

private:
    const ColumnRowModel& m_model;
    std::vector<TableColumn> m_columns;
    bool m_rowsOpen = true;
};

} // namespace tarlex::ui
