/*
 * Measures and paints rows of text, badges and glyphs, as table lines or as cards, and builds the
 * model that holds them. A cell is a stack of lines and a line is a run of pieces: the size
 * functions add up from piece to cell, and RowPainter walks down the same levels with the same
 * gaps. itemHeight and paintContent must stay in step, since the first reserves the room that the
 * second fills. Boxes are worked out from left to right and mirrored just before drawing.
 */
#include "ui/lists/column_rows.h"

#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarlex::ui {

namespace {

constexpr int kPieceGap = 8;
constexpr int kLineGap = 2;
constexpr int kLinePadY = 8;
constexpr int kCardPad = 16;
constexpr int kCardLineGap = 4;
constexpr int kGlyph = 16;
constexpr int kGlyphGap = 4;
constexpr int kGlyphTextGap = 6;

TarlexTextStyle pieceStyle(const TarlexTheme& theme, const CellPiece& piece)
{
    TarlexTextStyle style;
    // The text beside glyphs is small whatever font the piece names.
    switch (piece.kind == CellPiece::Kind::glyphs ? CellFont::small : piece.font) {
    case CellFont::body:
        style = theme.text().bodyMedium;
        break;
    case CellFont::small:
        style = theme.text().bodySmall;
        break;
    case CellFont::amount:
    case CellFont::smallAmount: {
        const MoneySizeMetrics metrics
            = moneySizeMetrics(piece.font == CellFont::amount ? MoneySize::body : MoneySize::small);
        style = theme.data().numeric;
        style.size = metrics.amountSize;
        style.weight = metrics.amountWeight;
        style.height = 1.25;
        break;
    }
    }
    // This comes after the switch so that a piece's own weight wins over each font's, an amount's
    // included; 0 keeps the font's weight.
    if (piece.weight > 0)
        style.weight = piece.weight;
    const bool muted = piece.muted || piece.kind == CellPiece::Kind::glyphs;
    style.color = muted ? theme.palette().mutedForeground : theme.palette().cardForeground;
    return style;
}

QFont pieceFont(const TarlexTheme& theme, const CellPiece& piece)
{
    QFont font = pieceStyle(theme, piece).font();
    font.setStrikeOut(piece.strikeOut);
    return font;
}

double textAdvance(const QFont& font, const QString& text)
{
    // Rounding up and adding 1 keeps a text from being elided in the very box measured for it: an
    // advance of 41.2 gives 43, where a plain cast would give 41 and cut the text. An empty text
    // takes no width at all.
    return text.isEmpty() ? 0 : std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

bool isAmount(const CellPiece& piece)
{
    return piece.font == CellFont::amount || piece.font == CellFont::smallAmount;
}

QSize pieceSize(const TarlexTheme& theme, const CellPiece& piece)
{
    switch (piece.kind) {
    case CellPiece::Kind::badge:
        return statusBadgeSize(theme, piece.text, piece.icon);
    case CellPiece::Kind::glyphs: {
        // A run without glyphs takes no room, even if it has a text.
        if (piece.glyphs.empty())
            return { 0, 0 };
        const int count = int(piece.glyphs.size());
        // Three glyphs take 3 * 16 + 2 * 4 = 56; a text 43 wide beside them makes it 56 + 6 + 43 =
        // 105.
        int width = count * kGlyph + (count - 1) * kGlyphGap;
        if (!piece.text.isEmpty())
            width += kGlyphTextGap + int(textAdvance(pieceFont(theme, piece), piece.text));
        return { width, std::max(kGlyph, int(std::ceil(pieceStyle(theme, piece).lineHeight()))) };
    }
    case CellPiece::Kind::text:
        break;
    }
    const TarlexTextStyle style = pieceStyle(theme, piece);
    // An empty text is 0 wide but keeps its line height, so it can hold a line open.
    return { int(textAdvance(pieceFont(theme, piece), piece.text)), int(std::ceil(style.lineHeight())) };
}

int lineHeight(const TarlexTheme& theme, const CellLine& line)
{
    int height = 0;
    for (const CellPiece& piece : line)
        height = std::max(height, pieceSize(theme, piece).height());
    return height;
}

int cellHeight(const TarlexTheme& theme, const ListCell& cell)
{
    int height = 0;
    for (const CellLine& line : cell)
        height += lineHeight(theme, line);
    // Lines of 20 and 16 make 20 + 16 + 2 = 38. The max keeps a cell without lines at 0 instead of
    // -2.
    return height + std::max(0, int(cell.size()) - 1) * kLineGap;
}

int lineWidth(const TarlexTheme& theme, const CellLine& line)
{
    int width = 0;
    for (const CellPiece& piece : line)
        width += pieceSize(theme, piece).width();
    // A piece of no width still counts for a gap, just as line() moves on by one after it when
    // painting.
    return width + std::max(0, int(line.size()) - 1) * kPieceGap;
}

int cellWidth(const TarlexTheme& theme, const ListCell& cell)
{
    int width = 0;
    for (const CellLine& line : cell)
        width = std::max(width, lineWidth(theme, line));
    return width;
}

// Paints in the coordinates of the row as it reads left to right: each box is mirrored into
// the row for a right-to-left layout.
struct RowPainter {
    // The painter and the theme are held by reference, so a RowPainter must not outlive the paint
    // call that made it.
    QPainter& painter;
    const TarlexTheme& theme;
    // Boxes are mirrored about this rect, so they have to be given in its coordinates, not counted
    // from its left edge.
    QRect row;
    Qt::LayoutDirection direction;

    QRect placed(const QRect& ltr) const { return QStyle::visualRect(direction, row, ltr); }

    void paintPiece(const CellPiece& piece, const QRect& box) const
    {
        const QRect at = placed(box);
        switch (piece.kind) {
        case CellPiece::Kind::badge:
            // The box is already mirrored, but the badge still needs the direction to arrange what
            // is inside it.
            paintStatusBadge(painter, at, theme, piece.tone, piece.text, piece.icon, direction);
            return;
        case CellPiece::Kind::glyphs:
            // glyphs() and text() mirror for themselves, so they get the box as it was; handing
            // them `at` would flip it back.
            glyphs(piece, box);
            return;
        case CellPiece::Kind::text:
            break;
        }
        text(piece, piece.text, box);
    }

    // The piece gives only the style here, and `text` is what is drawn. It is kept to a single
    // line and elided at the box's width.
    void text(const CellPiece& piece, const QString& text, const QRect& box) const
    {
        const QRect at = placed(box);
        const QFont font = pieceFont(theme, piece);
        painter.save();
        painter.setFont(font);
        painter.setPen(pieceStyle(theme, piece).color);
        // The side is chosen from the row's direction and marked absolute, because the painter's
        // direction set below may differ for an amount and would otherwise turn the alignment
        // round.
        const int align = int(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | int(Qt::AlignAbsolute)
            | int(Qt::AlignVCenter) | int(Qt::TextSingleLine);
        // An amount reads in its own direction, whatever the row's.
        painter.setLayoutDirection(isAmount(piece) ? moneyTextDirection(text) : direction);
        painter.drawText(at, align, QFontMetricsF(font).elidedText(text, Qt::ElideRight, at.width()));
        painter.restore();
    }

    void glyphs(const CellPiece& piece, const QRect& box) const
    {
        painter.save();
        painter.setPen(theme.palette().mutedForeground);
        painter.setFont(iconFont(kGlyph - 2));
        int x = box.left();
        const int top = box.top() + (box.height() - kGlyph) / 2;
        for (const char32_t glyph : piece.glyphs) {
            // Only whole glyphs are drawn. QRect::right() is the last pixel inside, hence the + 1:
            // in a box 50 wide from 0, glyphs stand at 0 and 20, and the third would end at 56 and
            // is dropped.
            if (x + kGlyph > box.right() + 1)
                break;
            painter.drawText(placed(QRect(x, top, kGlyph, kGlyph)), Qt::AlignCenter, iconText(glyph));
            x += kGlyph + kGlyphGap;
        }
        painter.restore();
        if (piece.text.isEmpty())
            return;
        // The loop has already moved on by the gap between glyphs, so only the difference is
        // added: after glyphs at 0 and 20, x is 40 and the text starts at 42, 6 past the last
        // glyph's end.
        x += kGlyphTextGap - kGlyphGap;
        text(piece, piece.text, QRect(x, box.top(), std::max(0, box.right() + 1 - x), box.height()));
    }

    // A line of pieces in `box`, at its start or at its end; a line too wide shortens its widest
    // text (never an amount, a badge or the glyphs).
    void line(const CellLine& line, const QRect& box, bool atEnd) const
    {
        std::vector<int> widths;
        int widest = -1;
        for (int i = 0; i < int(line.size()); ++i) {
            const CellPiece& piece = line[size_t(i)];
            widths.push_back(pieceSize(theme, piece).width());
            // The strict comparison keeps the first of several texts of equal width.
            if (piece.kind == CellPiece::Kind::text && !isAmount(piece)
                && (widest < 0 || widths.back() > widths[size_t(widest)]))
                widest = i;
        }
        const int gaps = std::max(0, int(line.size()) - 1) * kPieceGap;
        const int natural = std::accumulate(widths.begin(), widths.end(), 0) + gaps;
        // One text takes the whole cut. Widths of 120, 60 and 50 with two gaps come to 246; in a
        // box of 200 the text of 120 shrinks by 46 to 74. It stops at 0, and what is still too
        // much is cut at the box's end below.
        if (natural > box.width() && widest >= 0)
            widths[size_t(widest)] = std::max(0, widths[size_t(widest)] - (natural - box.width()));
        // Capped at the box, so that a line set at the end never starts before the box does: 150
        // in a box of 200 from 0 starts at 50.
        const int total = std::min(box.width(), std::accumulate(widths.begin(), widths.end(), 0) + gaps);
        int x = atEnd ? box.right() + 1 - total : box.left();
        for (int i = 0; i < int(line.size()); ++i) {
            const CellPiece& piece = line[size_t(i)];
            // Once the box is used up, the pieces left over get a width of 0 instead of running
            // into the next column.
            const int width = std::min(widths[size_t(i)], std::max(0, box.right() + 1 - x));
            const int height = pieceSize(theme, piece).height();
            paintPiece(piece, QRect(x, box.top() + (box.height() - height) / 2, width, height));
            x += width + kPieceGap;
        }
    }

    // The cell's lines from the top of `box`.
    void cell(const ListCell& cell, const QRect& box, bool atEnd) const
    {
        // The box's height is not used: lines run down from its top, so a caller that wants the
        // cell centred has to offset the box by cellHeight first.
        int y = box.top();
        for (const CellLine& each : cell) {
            const int height = lineHeight(theme, each);
            line(each, QRect(box.left(), y, box.width(), height), atEnd);
            y += height + kLineGap;
        }
    }
};

const ListCell& cellOf(const ColumnRow& row, int column)
{
    // Static, because a reference to it is returned. A row with fewer cells than columns, or a
    // negative column from a card without a headline value, reads as an empty cell.
    static const ListCell none;
    return column >= 0 && column < int(row.cells.size()) ? row.cells[size_t(column)] : none;
}

// The label drawn on a card is a small, muted piece, which pieceStyle turns into this same style;
// if the two differ, the label's measured width no longer fits its text.
TarlexTextStyle cardLabelStyle(const TarlexTheme& theme)
{
    return theme.text().bodySmall.withColor(theme.palette().mutedForeground);
}

} // namespace

CellPiece CellPiece::plain(QString text, CellFont font, int weight, bool muted)
{
    CellPiece piece;
    piece.text = std::move(text);
    piece.font = font;
    piece.weight = weight;
    piece.muted = muted;
    return piece;
}

CellPiece CellPiece::badge(StatusTone tone, QString text, char32_t icon)
{
    CellPiece piece;
    piece.kind = Kind::badge;
    piece.tone = tone;
    piece.text = std::move(text);
    piece.icon = icon;
    return piece;
}

CellPiece CellPiece::glyphRun(std::vector<char32_t> glyphs, QString text)
{
    CellPiece piece;
    piece.kind = Kind::glyphs;
    piece.glyphs = std::move(glyphs);
    piece.text = std::move(text);
    return piece;
}

CardPlan cardPlan(const std::vector<TableColumn>& columns)
{
    CardPlan plan;
    // Column 0 is skipped even when it is numeric, because it is the headline itself. With columns
    // 2 and 3 of four numeric, 2 becomes the headline's value and 1 and 3 become the detail rows,
    // in column order.
    for (int i = 1; i < int(columns.size()); ++i) {
        if (columns[size_t(i)].numeric) {
            plan.headlineValue = i;
            break;
        }
    }
    for (int i = 1; i < int(columns.size()); ++i) {
        if (i != plan.headlineValue)
            plan.detailRows.push_back(i);
    }
    return plan;
}

QString cellText(const ListCell& cell)
{
    QStringList texts;
    for (const CellLine& line : cell) {
        for (const CellPiece& piece : line) {
            // A badge's text counts as well, while glyphs without a text add nothing, not even a
            // space.
            if (!piece.text.isEmpty())
                texts << piece.text;
        }
    }
    return texts.join(QLatin1Char(' '));
}

std::unique_ptr<ColumnRowModel> columnRowModel(std::vector<TableColumn> columns)
{
    // The first function answers the view's roles and the second names the key that identifies a
    // row. The columns are captured by value, so the model doesn't depend on the caller's vector.
    return std::make_unique<ColumnRowModel>(
        [columns = std::move(columns)](const ColumnRow& row, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole: {
                // Each text as painted, one a line: what the row shows, as labels would.
                QStringList texts;
                for (const ListCell& cell : row.cells)
                    for (const CellLine& line : cell)
                        for (const CellPiece& piece : line)
                            if (!piece.text.isEmpty())
                                texts << piece.text;
                return texts.join(QLatin1Char('\n'));
            }
            case Qt::AccessibleTextRole: {
                QStringList parts;
                for (int column = 0; column < int(row.cells.size()); ++column) {
                    // Cells without text are left out together with their label, so a row might
                    // read "Item: Tea, Total: 4" with nothing said of an empty column between
                    // them.
                    const QString text = cellText(row.cells[size_t(column)]);
                    if (text.isEmpty())
                        continue;
                    const QString label = column < int(columns.size()) ? columns[size_t(column)].label : QString();
                    parts << (label.isEmpty() ? text : label + QStringLiteral(": ") + text);
                }
                // The row's own spoken text comes last, after what its cells show.
                if (!row.spoken.isEmpty())
                    parts << row.spoken;
                return parts.join(QStringLiteral(", "));
            }
            case ColumnRowKeyRole:
                return row.key;
            default:
                return {};
            }
        },
        [](const ColumnRow& row) { return row.key; });
}

ColumnRowDelegate::ColumnRowDelegate(const ColumnRowModel& model, std::vector<TableColumn> columns, QObject* parent)
    : ListItemDelegate(parent)
    , m_model(model)
    , m_columns(std::move(columns))
{
}

bool ColumnRowDelegate::pressableAt(
    const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const
{
    // The whole item reacts, not just its text, as long as rows open; ColumnList sets that flag
    // together with its own.
    return m_rowsOpen && index.isValid() && option.rect.contains(at);
}

// The width is ignored because texts are elided, not wrapped, so a narrower item is no taller.
double ColumnRowDelegate::itemHeight(ListForm form, const QModelIndex& index, double) const
{
    const ColumnRow* row = m_model.itemAt(index.row());
    if (!row)
        return 0;
    // The theme comes from the delegate's parent, which therefore has to be a widget; painting
    // takes it from the item instead.
    const TarlexTheme& theme = themeOf(qobject_cast<const QWidget*>(parent()));
    if (form == ListForm::rows) {
        int tallest = 0;
        for (const ListCell& cell : row->cells)
            tallest = std::max(tallest, cellHeight(theme, cell));
        return std::max(kMinRowHeight, tallest + 2 * kLinePadY);
    }
    // The binding goes by the order of CardPlan's members: the headline's value first, then the
    // detail rows.
    const auto [value, details] = cardPlan(m_columns);
    int height = std::max(cellHeight(theme, cellOf(*row, 0)), cellHeight(theme, cellOf(*row, value)));
    const int label = int(std::ceil(cardLabelStyle(theme).lineHeight()));
    // A headline of 20 and two details of 16 make 20 + 2 * (4 + 16) = 60, to which the padding
    // adds 32 and then the gap under the card. paintContent goes down the card by the same steps.
    for (const int column : details)
        height += kCardLineGap + std::max(label, cellHeight(theme, cellOf(*row, column)));
    return height + 2 * kCardPad + kCardGap;
}

void ColumnRowDelegate::paintSurface(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const
{
    ListItemPaint card = item;
    // The item's height includes the gap under the card, so the surface stops short of it;
    // otherwise the cards would touch. paintState trims the same strip, so that the state covers
    // exactly the card.
    if (item.form == ListForm::cards)
        card.rect = item.rect.adjusted(0, 0, 0, -kCardGap);
    ListItemDelegate::paintSurface(painter, card, index);
}

void ColumnRowDelegate::paintState(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const
{
    ListItemPaint card = item;
    if (item.form == ListForm::cards)
        card.rect = item.rect.adjusted(0, 0, 0, -kCardGap);
    ListItemDelegate::paintState(painter, card, index);
}

void ColumnRowDelegate::paintContent(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const
{
    const ColumnRow* row = m_model.itemAt(index.row());
    if (!row)
        return;
    const TarlexTheme& theme = *item.theme;
    const QRect rect = item.rect.toRect();
    const RowPainter paint { painter, theme, rect, item.direction };
    if (item.form == ListForm::rows) {
        const std::vector<std::pair<int, int>> spans = columnSpans(rect.width());
        for (int column = 0; column < int(spans.size()); ++column) {
            const ListCell& cell = cellOf(*row, column);
            const int height = cellHeight(theme, cell);
            const auto [left, width] = spans[size_t(column)];
            // Centred by hand, since cell() paints from the top: a cell of 20 in a row of 54
            // starts 17 down.
            paint.cell(cell, QRect(rect.left() + left, rect.top() + (rect.height() - height) / 2, width, height),
                m_columns[size_t(column)].numeric);
        }
        return;
    }
    // The bottom loses the gap as well as the padding, which leaves the height that itemHeight
    // counted for the contents.
    const QRect inner = rect.adjusted(kCardPad, kCardPad, -kCardPad, -kCardPad - kCardGap);
    const auto [value, details] = cardPlan(m_columns);
    const ListCell& valueCell = cellOf(*row, value);
    // The value is served first, at its natural width, and the first cell gets the rest: in a card
    // 300 wide inside, a value of 80 leaves 300 - 80 - 12 = 208. Without a value the width is 0,
    // the 12 falls away and the first cell has all 300.
    const int valueWidth = std::min(inner.width(), cellWidth(theme, valueCell));
    const int headline = std::max(cellHeight(theme, cellOf(*row, 0)), cellHeight(theme, valueCell));
    paint.cell(cellOf(*row, 0),
        QRect(inner.left(), inner.top(), std::max(0, inner.width() - valueWidth - (valueWidth > 0 ? 12 : 0)), headline),
        false);
    if (value >= 0)
        paint.cell(valueCell, QRect(inner.right() + 1 - valueWidth, inner.top(), valueWidth, headline), true);
    int y = inner.top() + headline;
    const TarlexTextStyle labelStyle = cardLabelStyle(theme);
    const int labelHeight = int(std::ceil(labelStyle.lineHeight()));
    for (const int column : details) {
        const ListCell& cell = cellOf(*row, column);
        const int height = std::max(labelHeight, cellHeight(theme, cell));
        y += kCardLineGap;
        const QString label = m_columns[size_t(column)].label;
        // A long label stops at half the card so that the value keeps some room. With 300 inside,
        // a label of 60 puts the value at 68 with 232 left; one of 200 is cut to 150.
        const int labelWidth = std::min(inner.width() / 2, int(textAdvance(labelStyle.font(), label)));
        CellPiece labelPiece = CellPiece::plain(label, CellFont::small, 0, true);
        paint.text(labelPiece, label, QRect(inner.left(), y, labelWidth, height));
        const int valueLeft = inner.left() + labelWidth + kPieceGap;
        const int cellHeightNow = cellHeight(theme, cell);
        // The label centres itself in the row's height through its alignment, but the cell needs
        // the offset: 16 high in a row of 20, it starts 2 lower.
        paint.cell(cell,
            QRect(
                valueLeft, y + (height - cellHeightNow) / 2, std::max(0, inner.right() + 1 - valueLeft), cellHeightNow),
            true);
        y += height;
    }
}

} // namespace tarlex::ui
