/*
 * Lays out, measures and paints the journal's rows, which are day headings and ledger entries, and
 * opens an entry's order on click or key. Geometry is computed in left-to-right coordinates and
 * mirrored at the end, and painting and journalRowGeometry share that one layout. heightOf adds up
 * the same lines and gaps on its own, so a change to one has to be made in the other. The model is
 * held by reference and has to outlive the list and its delegate.
 */
#include "features/customers/face/journal_rows.h"

#include "features/customers/face/customer_chrome.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/tarlex_theme.h"
#include "ui/text_lines.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr int kIcon = 36;
constexpr int kGap = 12;
constexpr int kTitleGap = 6;
constexpr int kLineGap = 2;
constexpr int kChevron = 16;
constexpr int kDayGapAbove = 16;
constexpr int kDayGapBelow = 6;
constexpr int kNoteMaxLines = 6;

TarlexTextStyle journalAmountStyle(const TarlexTheme& theme)
{
    TarlexTextStyle money = theme.data().numeric;
    money.size = moneySizeMetrics(MoneySize::body).amountSize;
    money.weight = 600;
    return money;
}

// Rounds up and adds one pixel, so that a text fits the box made for it: 41.2 becomes 42 + 1 = 43.
// An empty text gives 0, which the layout reads as absent.
int advanceOf(const QFont& font, const QString& text)
{
    return text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

int lineOf(const TarlexTextStyle& style)
{
    return int(std::ceil(style.lineHeight()));
}

// A text kept to the start side of the row whatever its own script: a time or an amount
// alone would otherwise stand at the far side of a right-to-left row.
int startAligned(Qt::LayoutDirection direction)
{
    return int(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | int(Qt::AlignAbsolute)
        | int(Qt::AlignVCenter) | int(Qt::TextSingleLine);
}

// The one rule for whether an entry can be opened. Press handling, hover tint and the open action
// all ask it, so a row does not look tappable without reacting.
bool opensOrder(const JournalItem& item)
{
    return item.kind == JournalItem::Kind::entry && item.orderId.has_value();
}

// The room of the texts between the icon and the amount in a row `width` wide.
int textsWidthOf(const TarlexTheme& theme, const JournalItem& item, int width)
{
    // The amount is served first and the texts get the rest. A row 360 wide with an amount of 80
    // leaves 360 - 24 - 36 - 24 - 80 = 196.
    const int amountWidth = advanceOf(journalAmountStyle(theme).font(), item.amount);
    return std::max(0, width - 2 * kPadX - kIcon - 2 * kGap - amountWidth);
}

// `width` is the room of the texts, not of the row. Height, layout and painting must all wrap with
// the same value, or the note would run into the line below it.
QStringList noteLines(const TarlexTheme& theme, const JournalItem& item, int width)
{
    return wrappedTextLines(item.note, theme.text().bodySmall.font(), width, kNoteMaxLines);
}

} // namespace

JournalRowDelegate::JournalRowDelegate(const JournalModel& model, QObject* parent)
    : ListItemDelegate(parent)
    , m_model(model)
{
}

JournalRowGeometry JournalRowDelegate::layout(
    const TarlexTheme& theme, const JournalItem& item, const QRect& rect, Qt::LayoutDirection direction)
{
    JournalRowGeometry g;
    g.row = rect;
    if (item.kind == JournalItem::Kind::day) {
        // The first heading has no gap above it, since nothing stands before it that it must be
        // set apart from.
        const int top = rect.top() + (item.firstDay ? 0 : kDayGapAbove);
        const QFont font = theme.text().labelMedium.font();
        g.title = QStyle::visualRect(direction, rect,
            QRect(rect.left(), top, std::min(rect.width(), advanceOf(font, item.label)),
                lineOf(theme.text().labelMedium)));
        g.uncut = advanceOf(font, item.label) <= rect.width();
        return g;
    }
    const auto placed = [&](const QRect& ltr) { return QStyle::visualRect(direction, rect, ltr); };
    const TarlexTextTheme& text = theme.text();
    const int top = rect.top() + kPadY;
    const int amountWidth = advanceOf(journalAmountStyle(theme).font(), item.amount);
    // QRect::right() is the last pixel inside, so 1 is added to get the edge. For a row from 0 to
    // 360 and an amount of 80 the box starts at 360 - 12 - 80 = 268.
    const QRect amount(rect.right() + 1 - kPadX - amountWidth, top, amountWidth, lineOf(journalAmountStyle(theme)));
    const int textsLeft = rect.left() + kPadX + kIcon + kGap;
    const int textsWidth = textsWidthOf(theme, item, rect.width());

    // What it was, then the invoice and the way to it.
    const int titleLine = lineOf(text.bodyMedium);
    const int invoiceWidth = advanceOf(text.bodyMedium.withWeight(500).font(), item.invoice);
    // Room kept free behind the title. An invoice of 60 takes 6 + 60 = 66, and with an order to
    // open another 6 + 16 for the chevron, 88 in all. The title is shortened before the invoice
    // is.
    const int tail = invoiceWidth == 0 ? 0 : kTitleGap + invoiceWidth + (item.orderId ? kTitleGap + kChevron : 0);
    const int titleWidth = advanceOf(text.bodyMedium.withWeight(600).font(), item.label);
    const int titleRoom = std::max(0, textsWidth - tail);
    QRect title(textsLeft, top, std::min(titleWidth, titleRoom), titleLine);
    // `uncut` tells whether title, meta and balance lines all fit their boxes. The note is left
    // out of it, since it wraps.
    g.uncut = titleWidth <= titleRoom;
    // Placed from the title's box before that box is mirrored, so the invoice follows right behind
    // a short title and the two swap sides together.
    if (invoiceWidth > 0)
        g.invoice = placed(QRect(title.right() + 1 + kTitleGap, top, invoiceWidth, titleLine));
    g.title = placed(title);

    const int small = lineOf(text.bodySmall);
    int y = top + titleLine + kLineGap;
    const QFont smallFont = text.bodySmall.font();
    const int metaWidth = advanceOf(smallFont, item.meta);
    g.meta = placed(QRect(textsLeft, y, std::min(metaWidth, textsWidth), small));
    g.uncut = g.uncut && metaWidth <= textsWidth;
    y += small;
    const QStringList note = noteLines(theme, item, textsWidth);
    // Without a note its box is left unset, which is how paintContent knows to skip it, and no gap
    // is added.
    if (!note.isEmpty()) {
        int widest = 0;
        for (const QString& line : note)
            widest = std::max(widest, advanceOf(smallFont, line));
        y += kLineGap;
        g.note = placed(QRect(textsLeft, y, std::min(widest, textsWidth), int(note.size()) * small));
        y += int(note.size()) * small;
    }
    y += kLineGap;
    const int afterWidth = advanceOf(smallFont, item.after);
    g.after = placed(QRect(textsLeft, y, std::min(afterWidth, textsWidth), small));
    g.uncut = g.uncut && afterWidth <= textsWidth;
    g.icon = placed(QRect(rect.left() + kPadX, top, kIcon, kIcon));
    g.amount = placed(amount);
    return g;
}

// With lines of 20 and 16 an entry needs 20 + 2 + 16 + 2 + 16 = 56, plus 20 of padding, so 76. A
// note of two lines adds 2 + 32. A heading with a line of 16 takes 22 as the first one and 38
// further down.
int JournalRowDelegate::heightOf(const TarlexTheme& theme, const JournalItem& item, int width)
{
    const TarlexTextTheme& text = theme.text();
    if (item.kind == JournalItem::Kind::day)
        return (item.firstDay ? 0 : kDayGapAbove) + lineOf(text.labelMedium) + kDayGapBelow;
    const int textsWidth = textsWidthOf(theme, item, width);
    const int small = lineOf(text.bodySmall);
    int texts = lineOf(text.bodyMedium) + kLineGap + small + kLineGap + small;
    const QStringList note = noteLines(theme, item, textsWidth);
    if (!note.isEmpty())
        texts += kLineGap + int(note.size()) * small;
    // The icon and the amount stand beside the texts, so the tallest of the three sets the height.
    return kPadY + std::max({ kIcon, texts, lineOf(journalAmountStyle(theme)) }) + kPadY;
}

double JournalRowDelegate::itemHeight(ListForm, const QModelIndex& index, double width) const
{
    const JournalItem* item = m_model.itemAt(index.row());
    // journalRowList makes the list the delegate's parent, and the theme used for measuring is
    // taken from there.
    const auto* view = qobject_cast<const QWidget*>(parent());
    return item ? heightOf(themeOf(view), *item, int(width)) : 0;
}

bool JournalRowDelegate::pressableAt(const QStyleOptionViewItem&, const QModelIndex& index, const QPoint&) const
{
    const JournalItem* item = m_model.itemAt(index.row());
    return item && opensOrder(*item);
}

namespace {

// Entries that follow each other look like one card: only its outer ends are rounded, a middle row
// has square corners and a lone row has all four rounded.
QPainterPath segmentShape(const QRectF& rect, SegmentPosition segment)
{
    const bool top = segment == SegmentPosition::first || segment == SegmentPosition::only;
    const bool bottom = segment == SegmentPosition::last || segment == SegmentPosition::only;
    return cardSegmentShape(rect, top ? kSegmentRadius : 0, bottom ? kSegmentRadius : 0);
}

} // namespace

void JournalRowDelegate::paintSurface(QPainter& painter, const ListItemPaint& paint, const QModelIndex& index) const
{
    const JournalItem* item = m_model.itemAt(index.row());
    // A day heading stands on the page itself and gets no card surface.
    if (!item || item->kind != JournalItem::Kind::entry)
        return;
    const TarlexPalette& palette = paint.theme->palette();
    const QPainterPath shape = segmentShape(paint.rect, item->segment);
    painter.fillPath(shape, palette.card);
    // A press outweighs hovering, so a row that is both gets the stronger tint.
    if (opensOrder(*item) && (paint.hovered || paint.pressed))
        painter.fillPath(shape, withAlpha(palette.foreground, paint.pressed ? 0.08 : 0.04));
    // A line parts a row from the next one in the same card. The last row and a lone row have none
    // below them.
    if (item->segment == SegmentPosition::first || item->segment == SegmentPosition::middle)
        painter.fillRect(QRectF(paint.rect.left(), paint.rect.bottom() - 1, paint.rect.width(), 1), palette.border);
}

void JournalRowDelegate::paintContent(QPainter& painter, const ListItemPaint& paint, const QModelIndex& index) const
{
    const JournalItem* item = m_model.itemAt(index.row());
    if (!item)
        return;
    const TarlexTheme& theme = *paint.theme;
    const TarlexPalette& palette = theme.palette();
    const TarlexTextTheme& text = theme.text();
    const Qt::LayoutDirection direction = paint.direction;
    const JournalRowGeometry g = layout(theme, *item, paint.rect.toRect(), direction);
    // The extra pixel given to elidedText keeps rounding from putting an ellipsis on a text whose
    // box was made to its own measure.
    const auto drawLine = [&](const QRect& box, const QFont& font, const QColor& color, const QString& line) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(
            box, startAligned(direction), QFontMetricsF(font).elidedText(line, Qt::ElideRight, box.width() + 1));
    };
    if (item->kind == JournalItem::Kind::day) {
        drawLine(g.title, text.labelMedium.font(), palette.mutedForeground, item->label);
        return;
    }

    // The type's circle in its tone.
    const StatusColors colors = statusColors(palette, item->tone);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    painter.drawEllipse(g.icon);
    painter.setPen(colors.foreground);
    painter.setFont(iconFont(16));
    painter.drawText(g.icon, Qt::AlignCenter, iconText(item->icon));

    drawLine(g.title, text.bodyMedium.withWeight(600).font(), palette.cardForeground, item->label);
    if (!g.invoice.isEmpty()) {
        // An invoice number reads left to right in every language.
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.setFont(text.bodyMedium.withWeight(500).font());
        painter.setPen(palette.primary);
        painter.drawText(g.invoice, int(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter), item->invoice);
        // Turned back at once, because the direction stays with the painter and would also apply
        // to what is drawn next.
        painter.setLayoutDirection(direction);
        if (item->orderId) {
            // The chevron has no box in the geometry, but layout has kept its room free. In a
            // right-to-left row it stands left of the invoice: with the invoice at x = 100 it
            // starts at 100 - 6 - 16 = 78.
            const QRect chevron = direction == Qt::RightToLeft
                ? QRect(g.invoice.left() - kTitleGap - kChevron, g.invoice.top(), kChevron, g.invoice.height())
                : QRect(g.invoice.right() + 1 + kTitleGap, g.invoice.top(), kChevron, g.invoice.height());
            painter.setFont(iconFont(16));
            painter.drawText(chevron, Qt::AlignCenter, iconText(forwardChevron(paint.widget)));
        }
    }
    const QFont small = text.bodySmall.font();
    drawLine(g.meta, small, palette.mutedForeground, item->meta);
    if (!g.note.isEmpty()) {
        const int line = lineOf(text.bodySmall);
        int y = g.note.top();
        // Wrapped again at the same row width layout used, so the lines come out the same and fill
        // the note's box exactly.
        for (const QString& wrapped : noteLines(theme, *item, textsWidthOf(theme, *item, g.row.width()))) {
            drawLine(QRect(g.note.left(), y, g.note.width(), line), small, palette.cardForeground, wrapped);
            y += line;
        }
    }
    drawLine(g.after, small, palette.mutedForeground, item->after);

    // An amount above zero takes the danger colour; zero and below take the success colour.
    const bool owes = item->line.entry.amountMinor > 0;
    painter.setFont(journalAmountStyle(theme).font());
    painter.setPen(owes ? palette.dangerForeground : palette.successForeground);
    // The text's own direction is used, so that sign, digits and currency keep their order
    // whatever the row's direction is.
    painter.setLayoutDirection(moneyTextDirection(item->amount));
    painter.drawText(g.amount, int(Qt::AlignCenter), item->amount);
    painter.setLayoutDirection(direction);
}

void JournalRowDelegate::paintState(QPainter& painter, const ListItemPaint& paint, const QModelIndex& index) const
{
    const JournalItem* item = m_model.itemAt(index.row());
    if (!item || item->kind != JournalItem::Kind::entry || !paint.current)
        return;
    // The ring of the current entry follows the card's corners.
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on a path inset by 1, so the ring covers the outermost two
    // pixels and is not clipped by the row.
    painter.setPen(QPen(paint.theme->palette().ring, 2));
    painter.drawPath(segmentShape(paint.rect.adjusted(1, 1, -1, -1), item->segment));
}

// `openOrder` may be empty; rows then still react to a press, but nothing opens.
AdaptiveListView* journalRowList(JournalModel& model, std::function<void(const QString&)> openOrder, QWidget* parent)
{
    AdaptiveListView* list = fittedRowList(parent);
    list->setObjectName(QStringLiteral("journal-list"));
    // setItemDelegate does not take ownership, so the list is passed as parent to have the
    // delegate deleted with it.
    list->setItemDelegate(new JournalRowDelegate(model, list));
    list->setModel(&model);
    list->setKeysActivate(true);
    // Looks the item up at the moment of the click. Headings and entries without an order are
    // passed over here too, because the key signal need not go through pressableAt.
    const auto open = [&model, openOrder = std::move(openOrder)](const QModelIndex& index) {
        const JournalItem* item = model.itemAt(index.row());
        if (openOrder && item && opensOrder(*item))
            openOrder(*item->orderId);
    };
    QObject::connect(list, &QAbstractItemView::clicked, list, open);
    QObject::connect(list, &AdaptiveListView::keyActivated, list, open);
    return list;
}

// Gives an empty geometry when the list has no journal model or the row has no item. Otherwise the
// boxes are in the viewport's coordinates and move as the list scrolls.
JournalRowGeometry journalRowGeometry(const AdaptiveListView& list, int row)
{
    const JournalModel* model = journalModelOf(list);
    const JournalItem* item = model ? model->itemAt(row) : nullptr;
    if (!item)
        return {};
    return JournalRowDelegate::layout(
        themeOf(&list), *item, list.visualRect(model->index(row)), list.layoutDirection());
}

} // namespace tarlex::ui
