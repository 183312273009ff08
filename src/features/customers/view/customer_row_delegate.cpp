// How a customer row is measured and painted: the table line of a wide page and the card of
// a compact one, for the all, debts and absent views.

#include "features/customers/view/customer_list_view.h"
#include "features/customers/view/customer_rows.h"

#include "features/customers/face/aging_views.h"
#include "features/customers/face/customer_chrome.h"
#include "features/customers/face/status_views.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/money_text.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <span>

namespace tarlex::customers {

namespace {

// The table line: padding 16 at the start side, 8 at the end side, 8 above and below.
constexpr int kLinePadStart = 16;
constexpr int kLinePadEnd = 8;
constexpr int kLinePadY = 8;
// Width of the trailing slot of a customer line, where the forward chevron stands. A debtor line
// passes kRemindSlot there instead, so the two tables share out different room at the same width.
constexpr int kChevron = 20;
constexpr int kRemindSlot = 48;
constexpr int kCardPad = 16;
constexpr int kCardGap = 8;
constexpr int kNameGap = 12;
constexpr int kChipGap = 4;
constexpr int kButtonHeight = 48;
constexpr int kButtonIcon = 20;
constexpr int kButtonIconGap = 8;

// The columns of the two tables, as their headers lay them out: flex and whether the cell
// holds an amount (at the end side, 24 after it) or not (at the start side, 12 after it).
struct Column {
    int flex;
    bool amount;
};
// Order matters: the cells are addressed by index when measuring, hit testing and painting. Here 0
// is the name, 1 the phone, 2 the balance chips, 3 the limit and 4 the standing. A column moved
// here has to move in measure, geometryOf and paintWide too.
constexpr Column kCustomerColumns[] { { 4, false }, { 3, false }, { 3, true }, { 2, true }, { 2, false } };
// Index 0 is the name, 1 to 3 the three ages, 4 the balance chips and 5 the standing. The amount
// flag widens the gap after a cell from 12 to 24, which also narrows the room its chips wrap in.
constexpr Column kDebtorColumns[] { { 4, false }, { 2, true }, { 2, true }, { 2, true }, { 3, true }, { 2, false } };

int lineOf(const ui::TarlexTextStyle& style)
{
    // Rounded up, since rows are laid out in whole pixels and a truncated line height could clip
    // the text.
    return int(std::ceil(style.lineHeight()));
}

double advance(const QFont& font, const QString& text)
{
    // The extra pixel after rounding up keeps text from being elided when it is drawn in a box of
    // exactly this width. Empty text takes no room at all, not even that pixel.
    return text.isEmpty() ? 0 : std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

// Measuring and painting both take their money font from here. Changing the size, weight or height
// in one place alone would leave rows too short, or amounts off centre.
ui::TarlexTextStyle moneyStyle(const ui::TarlexTheme& theme, ui::MoneySize size)
{
    const ui::MoneySizeMetrics metrics = ui::moneySizeMetrics(size);
    ui::TarlexTextStyle style = theme.data().numeric;
    style.size = metrics.amountSize;
    style.weight = metrics.amountWeight;
    style.height = 1.25;
    return style;
}

// The cells of a table line in left-to-right coordinates: the room between the paddings and
// the trailing slot, shared by flex; each cell's content box without its gap.
std::vector<QRect> cellsOf(const QRect& line, std::span<const Column> columns, int trailing)
{
    int sum = 0;
    for (const Column& c : columns)
        sum += c.flex;
    const int room = std::max(0, line.width() - kLinePadStart - kLinePadEnd - trailing);
    std::vector<QRect> cells;
    int x = line.left() + kLinePadStart;
    int used = 0;
    for (const Column& c : columns) {
        used += c.flex;
        // Each edge comes from the running flex total rather than from adding up rounded widths,
        // so rounding doesn't accumulate and the last column ends exactly where the trailing slot
        // begins.
        const int right = line.left() + kLinePadStart + room * used / sum;
        const int gap = c.amount ? 24 : 12;
        cells.emplace_back(x, line.top(), std::max(0, right - x - gap), line.height());
        x = right;
    }
    return cells;
}

// Chips in a line that wraps at `width` (4 apart), their sizes in order; returns the height.
int chipLines(const std::vector<QSize>& sizes, int width, std::vector<QPoint>* at = nullptr)
{
    // With a width of 100 and chips 40, 50 and 30 wide, all 20 high, the first two land at x 0 and
    // 44. The third would reach 98 + 30, so it wraps to (0, 24) and the height returned is 44.
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (const QSize& size : sizes) {
        // The test on x keeps a chip wider than the whole width on the line it starts; without it,
        // an empty line would be left above that chip.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += lineHeight + kChipGap;
            lineHeight = 0;
        }
        if (at)
            at->emplace_back(x, y);
        x += size.width() + kChipGap;
        lineHeight = std::max(lineHeight, size.height());
    }
    return sizes.empty() ? 0 : y + lineHeight;
}

// Text on one line in `box`, cut with an ellipsis, at the start side of `direction`.
void drawLine(QPainter& painter, const QRect& box, const QFont& font, const QColor& color, const QString& text,
    Qt::LayoutDirection direction, bool end = false)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.setLayoutDirection(direction);
    // The two conditions cancel out: the start side is left in a left-to-right row and right in a
    // right-to-left one, and `end` flips either. AlignAbsolute then stops Qt from mirroring the
    // resolved side a second time.
    const bool right = (direction == Qt::RightToLeft) != end;
    painter.drawText(box,
        int(right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

// A phone: always written left to right, at the start side of the row.
void drawPhone(QPainter& painter, const QRect& box, const QFont& font, const QColor& color, const QString& phone,
    Qt::LayoutDirection direction)
{
    painter.setFont(font);
    painter.setPen(color);
    // The number is laid out left to right, so a leading plus and the digit groups keep their
    // order in a right-to-left row. The alignment below still follows the row, and the row's
    // direction is put back afterwards for the next text drawn.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(box,
        int(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter
            | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(phone, Qt::ElideRight, box.width()));
    painter.setLayoutDirection(direction);
}

// An amount on one line in its own direction, never cut: scaled down when wider than `box`.
void drawMoney(QPainter& painter, const QRect& box, QFont font, const QColor& color, const QString& text, bool atEnd,
    Qt::LayoutDirection direction)
{
    const double wide = QFontMetricsF(font).horizontalAdvance(text) + 1;
    // An amount measuring 120 in a box of 90 gets its font scaled by 0.75, because an ellipsis
    // would hide digits. A box without width is left out, since its factor would be 0. The font is
    // a copy, so the caller's stays as it was.
    if (wide > box.width() && box.width() > 0)
        font = ui::fittedFont(font, box.width() / wide);
    painter.setFont(font);
    painter.setPen(color);
    painter.setLayoutDirection(ui::moneyTextDirection(text));
    const bool right = (direction == Qt::RightToLeft) != atEnd;
    painter.drawText(box,
        int(right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.setLayoutDirection(direction);
}

QRect mirrored(const QRect& outer, const QRect& inner, Qt::LayoutDirection direction)
{
    // Rows are laid out in left-to-right coordinates and flipped here as the last step. In an
    // outer box 100 wide, a rect at 16 with width 40 moves to 44 in a right-to-left row. Flipping
    // a rect twice would put it back, so callers pass only rects that are still left to right.
    return QStyle::visualRect(direction, outer, inner);
}

} // namespace

// The measures of one row at one width, from which its height, hit areas and painting follow.
struct CustomerRowDelegate::Measure {
    // The height the list gives the row. On a compact page it includes the gap under the card; on
    // a wide one it equals `card`, which then includes the rule.
    int height = 0;
    int card = 0; // the row's own height, without the gap under a card
    int nameLine = 0;
    int smallLine = 0;
    int dotLine = 0;
    int avatar = 0;
    int lines = 0; // the name and the lines under it
    int block = 0; // avatar and lines
    // One size for each balance text, in the same order, so the painters use one index for the
    // size, the text and the balance.
    std::vector<QSize> chips;
    QSize badge;
    // Width and height of the stack at the end side of a card: chips or amounts, then the
    // standing. The wide line leaves both at 0, as it has columns for these.
    int endWidth = 0;
    int endHeight = 0;
    int moneyLine = 0;
    // Holds just the buttons the row has, so the first entry is WhatsApp when there is no call.
    std::vector<QSize> buttons; // call, then WhatsApp
    int buttonsHeight = 0;
};

// Row height, hit areas and painting each run this again for the same item and width, so its
// result must depend on nothing else that changes between those calls. It reads the theme through
// m_view, which the callers check first.
CustomerRowDelegate::Measure CustomerRowDelegate::measure(const CustomerRowItem& item, int width) const
{
    const ui::TarlexTheme& theme = ui::themeOf(m_view);
    Measure m;
    m.smallLine = lineOf(theme.text().bodySmall);
    m.dotLine = ui::statusDotSize(m_view, item.statusName).height();
    for (const QString& text : item.balanceTexts)
        m.chips.push_back(ui::balanceChipSize(theme, text));
    if (!item.standing.isEmpty())
        m.badge = ui::statusBadgeSize(theme, item.standing, ui::statusToneIcon(item.standingTone));
    // The phone stands under the name except in the customer table, where it has its own column.
    // Counting it there as well would make the line too tall. The painters and geometryOf draw the
    // same distinction.
    const bool phoneLine = !item.phone.isEmpty() && !(item.kind == CustomerRowItem::Kind::customer && !item.compact);
    const bool dotLine = !item.statusName.isEmpty() && item.kind == CustomerRowItem::Kind::customer;

    if (!item.compact) {
        m.avatar = 32;
        m.nameLine = lineOf(theme.text().bodyMedium.withWeight(600));
        m.lines = m.nameLine + (phoneLine ? 2 + m.smallLine : 0) + (dotLine ? 2 + m.dotLine : 0);
        m.block = std::max(m.avatar, m.lines);
        int content = std::max(m.block, m.badge.height());
        const bool debtor = item.kind == CustomerRowItem::Kind::debtor;
        // The rect has no height because only the cell widths matter here: they decide where the
        // chips wrap. The flex columns and the trailing slot must be those paintWide uses, or the
        // chips would wrap differently than the row height allows for.
        const std::vector<QRect> cells = debtor ? cellsOf(QRect(0, 0, width, 0), kDebtorColumns, kRemindSlot)
                                                : cellsOf(QRect(0, 0, width, 0), kCustomerColumns, kChevron);
        const QRect& chipsCell = cells[debtor ? 4 : 2];
        content = std::max(content, chipLines(m.chips, chipsCell.width()));
        content = std::max(content, lineOf(moneyStyle(theme, ui::MoneySize::small)));
        if (debtor)
            content = std::max(content, kRemindSlot);
        // A customer line whose content is 36 high needs 36 + 16 = 52, is raised to the minimum of
        // 56, and gets 1 more for the rule under it, 57 in all. The last line has no rule and
        // stays at 56.
        m.card = std::max(debtor ? 60 : 56, content + 2 * kLinePadY) + (item.last ? 0 : 1);
        m.height = m.card;
        return m;
    }

    m.avatar = 40;
    m.nameLine = lineOf(theme.text().titleSmall);
    const bool visitLine = !item.visit.isEmpty();
    m.lines = m.nameLine + (visitLine ? 2 + m.smallLine : 0) + (phoneLine ? 2 + m.smallLine : 0)
        + (dotLine ? 2 + m.dotLine : 0);
    m.block = std::max(m.avatar, m.lines);
    const int inner = std::max(0, width - 2 * kCardPad);
    switch (item.kind) {
    case CustomerRowItem::Kind::customer: {
        // Each chip brings its gap with it, so the last one also stands 4 above the standing.
        // paintCompact steps down by the same amounts.
        for (const QSize& chip : m.chips) {
            m.endWidth = std::max(m.endWidth, chip.width());
            m.endHeight += chip.height() + kChipGap;
        }
        m.endWidth = std::max(m.endWidth, m.badge.width());
        m.endHeight += m.badge.height();
        m.card = kCardPad + std::max(m.block, m.endHeight) + kCardPad;
        break;
    }
    case CustomerRowItem::Kind::debtor: {
        const QFont large = moneyStyle(theme, ui::MoneySize::large).font();
        m.moneyLine = lineOf(moneyStyle(theme, ui::MoneySize::large));
        for (const QString& text : item.balanceTexts) {
            m.endWidth = std::max(m.endWidth, int(advance(large, text)));
            m.endHeight += m.moneyLine + kChipGap;
        }
        // The amounts take at most half of the card's inner width, so that the name keeps the
        // rest. An amount wider than that is scaled down by drawMoney when it is painted.
        m.endWidth = std::min(std::max(m.endWidth, m.badge.width()), inner / 2);
        m.endHeight += m.badge.height();
        // Padding 16 on top, 12 below; the bar's line is as tall as the reminder.
        m.card = kCardPad + std::max(m.block, m.endHeight) + 8 + kRemindSlot + 12;
        break;
    }
    case CustomerRowItem::Kind::absent: {
        for (const QSize& chip : m.chips) {
            m.endWidth = std::max(m.endWidth, chip.width());
            m.endHeight += chip.height() + kChipGap;
        }
        if (!m.chips.empty())
            m.endHeight -= kChipGap;
        const QFont label = theme.text().labelLarge.font();
        const int pad = ui::appButtonPadding(ui::AppButtonSize::normal);
        // The item's strings merely tell whether a button exists; the label that sets its width
        // comes from the catalogue. geometryOf goes through the two in this same order and relies
        // on it.
        for (const QString* text : { &item.call, &item.whatsApp }) {
            if (text->isEmpty())
                continue;
            const AppLocalizations t = ui::catalogueOf(m_view);
            const QString shown = text == &item.call ? t.customersCall() : t.customersWhatsApp();
            m.buttons.emplace_back(
                std::min(inner, 2 * pad + kButtonIcon + kButtonIconGap + int(advance(label, shown))), kButtonHeight);
        }
        // The 12 is the space above the buttons, which wrap like chips. Side by side they add 12 +
        // 48 = 60; when the second wraps, they add 12 + 48 + 4 + 48 = 112.
        m.buttonsHeight = m.buttons.empty() ? 0 : 12 + chipLines(m.buttons, inner);
        m.card = kCardPad + std::max(m.block, m.endHeight) + m.buttonsHeight + kCardPad;
        break;
    }
    }
    // The space between cards is part of the row's height but not of the card: a card of 100 makes
    // a row of 108, or of 100 when it is the last. Surface and hit areas use `card`, so the gap
    // stays unpainted.
    m.height = m.card + (item.last ? 0 : kCardGap);
    return m;
}

int CustomerRowDelegate::heightOf(const CustomerRowItem& item, int width) const
{
    // Without a view there is no theme to measure with, so the minimum height of a customer line
    // stands in.
    if (!m_view)
        return 56;
    return measure(item, width).height;
}

// Gives the line in left-to-right coordinates, for the caller to mirror. geometryOf and both
// painters take it from here, so the name's hit area and its text share one box.
QRect CustomerRowDelegate::nameLineOf(const CustomerRowItem& item, const Measure& m, const QRect& rect) const
{
    if (!item.compact) {
        // `rect`: the table line without its rule.
        const bool debtor = item.kind == CustomerRowItem::Kind::debtor;
        const QRect nameCell
            = (debtor ? cellsOf(rect, kDebtorColumns, kRemindSlot) : cellsOf(rect, kCustomerColumns, kChevron))[0];
        const int left = nameCell.left() + m.avatar + kNameGap;
        const int blockTop = rect.top() + (rect.height() - m.block) / 2;
        // QRect::right() is the last pixel inside the rect, hence the + 1 to get the edge. The
        // lines are centred in the block, which matters when the avatar is taller than they are.
        return { left, blockTop + (m.block - m.lines) / 2, std::max(0, nameCell.right() + 1 - left), m.nameLine };
    }
    const int endPad = item.kind == CustomerRowItem::Kind::debtor ? 8 + 8 : kCardPad;
    const QRect inner(rect.left() + kCardPad, rect.top() + kCardPad, std::max(0, rect.width() - kCardPad - endPad),
        std::max(m.block, m.endHeight));
    const int left = inner.left() + m.avatar + kNameGap;
    // The end side takes its width and 8 more, and nothing when it is empty. In a card 360 wide
    // the inner width is 328; with an end side of 90 the name gets 328 - 98 - 52 = 178, where 52
    // is the avatar and its gap.
    const int width = std::max(0, inner.right() + 1 - (m.endWidth > 0 ? m.endWidth + 8 : 0) - left);
    return { left, inner.top() + (m.block - m.lines) / 2, width, m.nameLine };
}

QString CustomerRowDelegate::shownName(const CustomerRowItem& item, const QRect& nameLine) const
{
    const ui::TarlexTheme& theme = ui::themeOf(m_view);
    const QFont font = item.compact ? theme.text().titleSmall.font() : theme.text().bodyMedium.withWeight(600).font();
    // The font must be the one the painters draw the name with, for the cut to fall in the same
    // place. drawLine elides again, but text that already fits stays unchanged.
    return QFontMetricsF(font).elidedText(item.name, Qt::ElideRight, nameLine.width());
}

CustomerRowGeometry CustomerRowDelegate::geometryOf(
    const CustomerRowItem& item, const QRect& rect, Qt::LayoutDirection direction) const
{
    // Parts the row doesn't have keep their default empty rect, and without a view the whole
    // geometry stays empty.
    CustomerRowGeometry g;
    if (!m_view)
        return g;
    const Measure m = measure(item, rect.width());
    g.card = QRect(rect.left(), rect.top(), rect.width(), m.card);
    // The rule under a table line is left out, as paintContent does for paintWide. Centring
    // against a different height could move the hit areas off the painted text.
    const QRect content = item.compact ? g.card : g.card.adjusted(0, 0, 0, item.last ? 0 : -1);
    const QRect name = nameLineOf(item, m, content);
    g.name = mirrored(content, name, direction);
    if (!item.phone.isEmpty()) {
        if (!item.compact && item.kind == CustomerRowItem::Kind::customer) {
            g.phone = mirrored(content, cellsOf(content, kCustomerColumns, kChevron)[1], direction);
        } else {
            // Follows the painting order under the name: a visit line, if there is one, then the
            // phone, each 2 below the line before.
            const int top = name.bottom() + 1 + (item.visit.isEmpty() ? 0 : 2 + m.smallLine) + 2;
            g.phone = mirrored(content, QRect(name.left(), top, name.width(), m.smallLine), direction);
        }
    }
    if (!item.compact) {
        if (!item.remind.isEmpty()) {
            const int line = m.card - (item.last ? 0 : 1);
            g.remind = mirrored(rect,
                QRect(rect.right() + 1 - kLinePadEnd - kRemindSlot, rect.top() + (line - kRemindSlot) / 2, kRemindSlot,
                    kRemindSlot),
                direction);
        }
        return g;
    }
    if (item.kind == CustomerRowItem::Kind::debtor && !item.remind.isEmpty()) {
        g.remind = mirrored(rect,
            QRect(rect.right() + 1 - 8 - kRemindSlot, rect.top() + m.card - 12 - kRemindSlot, kRemindSlot, kRemindSlot),
            direction);
    }
    if (item.kind == CustomerRowItem::Kind::absent && !m.buttons.empty()) {
        const int inner = std::max(0, rect.width() - 2 * kCardPad);
        std::vector<QPoint> at;
        // The same wrapping at the same width as in measure, this time keeping the positions, so
        // the buttons fit the height reserved for them.
        chipLines(m.buttons, inner, &at);
        const int top = rect.top() + kCardPad + std::max(m.block, m.endHeight) + 12;
        // Counts the buttons present, not the loop's turns. With WhatsApp alone, the call is
        // skipped without a step and WhatsApp takes entry 0.
        size_t i = 0;
        for (QRect* button : { &g.call, &g.whatsApp }) {
            const QString& label = button == &g.call ? item.call : item.whatsApp;
            if (label.isEmpty())
                continue;
            *button = mirrored(rect,
                QRect(rect.left() + kCardPad + at[i].x(), top + at[i].y(), m.buttons[i].width(), m.buttons[i].height()),
                direction);
            ++i;
        }
    }
    return g;
}

void CustomerRowDelegate::paintSurface(
    QPainter& painter, const ui::ListItemPaint& paint, const QModelIndex& index) const
{
    const CustomerRowItem* item = m_model.itemAt(index.row());
    if (!item || !m_view)
        return;
    const ui::TarlexPalette& palette = paint.theme->palette();
    const CustomerRowGeometry g = geometryOf(*item, paint.rect.toRect(), paint.direction);
    // The card, or the table card's line: rounded at the card's last line, a rule under the others.
    const QRectF card(g.card);
    const double bottom = item->compact || item->last ? ui::kSegmentRadius : 0;
    const QPainterPath shape = ui::cardSegmentShape(card, item->compact ? ui::kSegmentRadius : 0, bottom);
    painter.fillPath(shape, palette.card);
    if (paint.hovered || paint.current)
        painter.fillPath(shape, ui::withAlpha(palette.foreground, 0.04));
    // The ring goes around the whole row just while the row itself is the focused part; on a
    // button, paintButtons draws it there instead. It is inset by 1 so that a pen 2 wide stays
    // within the card.
    if (paint.current && m_part == CustomerRowPart::row && ui::FocusHighlight::keyboardMode()) {
        painter.setPen(QPen(palette.ring, 2));
        painter.drawPath(
            ui::cardSegmentShape(card.adjusted(1, 1, -1, -1), item->compact ? ui::kSegmentRadius : 0, bottom));
    }
    // QRectF::bottom() is the edge itself, unlike QRect::bottom(), so the rule fills the last
    // pixel row: the one measure added to every line but the last.
    if (!item->compact && !item->last)
        painter.fillRect(QRectF(card.left(), card.bottom() - 1, card.width(), 1), palette.border);
}

void CustomerRowDelegate::paintContent(
    QPainter& painter, const ui::ListItemPaint& paint, const QModelIndex& index) const
{
    const CustomerRowItem* item = m_model.itemAt(index.row());
    if (!item || !m_view)
        return;
    const Qt::LayoutDirection direction = paint.direction;
    const QRect rect = paint.rect.toRect();
    const Measure m = measure(*item, rect.width());
    const CustomerRowGeometry g = geometryOf(*item, rect, direction);
    if (item->compact)
        paintCompact(painter, *item, m, g.card, direction);
    else
        paintWide(painter, *item, m, g.card.adjusted(0, 0, 0, item->last ? 0 : -1), direction);
    // A focused part is passed on for the current row alone; m_part belongs to the delegate, so
    // without this test the same button would show a ring in each row. Painted last, the buttons
    // lie over the row's content.
    paintButtons(painter, *item, g, paint.current ? std::optional(m_part) : std::optional<CustomerRowPart>());
}

void CustomerRowDelegate::paintButtons(QPainter& painter, const CustomerRowItem& item, const CustomerRowGeometry& g,
    std::optional<CustomerRowPart> focused) const
{
    const ui::TarlexTheme& theme = ui::themeOf(m_view);
    const bool keys = ui::FocusHighlight::keyboardMode();
    if (!item.remind.isEmpty()) {
        painter.setPen(theme.palette().success);
        painter.setFont(ui::iconFont(20));
        painter.drawText(g.remind, Qt::AlignCenter, ui::iconText(kWhatsAppIcon));
        if (focused == CustomerRowPart::remind && keys) {
            painter.setPen(QPen(theme.palette().ring, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(g.remind).adjusted(2, 2, -2, -2), 6, 6);
        }
    }
    for (const CustomerRowPart part : { CustomerRowPart::call, CustomerRowPart::whatsApp }) {
        const bool call = part == CustomerRowPart::call;
        const QRect box = call ? g.call : g.whatsApp;
        if ((call ? item.call : item.whatsApp).isEmpty() || box.isEmpty())
            continue;
        // The secondary button's look.
        const ui::ButtonColors colors = ui::appButtonColors(theme, ui::AppButtonVariant::secondary, false,
            ui::ButtonState { .hovered = false, .focused = focused == part && keys });
        QPainterPath outline;
        outline.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(outline, colors.fill);
        if (colors.overlay.alpha() > 0)
            painter.fillPath(outline, colors.overlay);
        if (colors.borderSide) {
            painter.setPen(QPen(*colors.borderSide, 1));
            painter.drawPath(outline);
        }
        if (focused == part && keys) {
            painter.setPen(QPen(theme.palette().ring, 2));
            painter.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 6, 6);
        }
        const AppLocalizations t = ui::catalogueOf(m_view);
        const QString label = call ? t.customersCall() : t.customersWhatsApp();
        const QFont font = theme.text().labelLarge.font();
        const int pad = ui::appButtonPadding(ui::AppButtonSize::normal);
        // Room for the label once paddings, icon and gap are taken. With a padding of 16, a box of
        // 140 leaves 80; a label of 60 then makes a content of 88, which starts 26 into the box so
        // that icon and label are centred together.
        const int room = std::max(0, box.width() - 2 * pad - kButtonIcon - kButtonIconGap);
        const QString shown = QFontMetricsF(font).elidedText(label, Qt::ElideRight, room);
        const int content = kButtonIcon + kButtonIconGap + std::min(room, int(advance(font, shown)));
        const Qt::LayoutDirection direction = m_view->layoutDirection();
        const QRect inner(box.left() + (box.width() - content) / 2, box.top(), content, box.height());
        const QRect icon = mirrored(inner,
            QRect(inner.left(), inner.top() + (box.height() - kButtonIcon) / 2, kButtonIcon, kButtonIcon), direction);
        painter.setPen(colors.content);
        painter.setFont(ui::iconFont(kButtonIcon));
        painter.drawText(icon, Qt::AlignCenter, ui::iconText(call ? ui::icons::phone.codePoint : kWhatsAppIcon));
        const QRect text = mirrored(inner,
            QRect(inner.left() + kButtonIcon + kButtonIconGap, inner.top(), content - kButtonIcon - kButtonIconGap,
                inner.height()),
            direction);
        drawLine(painter, text, font, colors.content, shown, direction);
    }
}

void CustomerRowDelegate::paintWide(QPainter& painter, const CustomerRowItem& item, const Measure& m, const QRect& rect,
    Qt::LayoutDirection direction) const
{
    const ui::TarlexTheme& theme = ui::themeOf(m_view);
    const ui::TarlexPalette& palette = theme.palette();
    const bool debtor = item.kind == CustomerRowItem::Kind::debtor;
    const std::vector<QRect> cells
        = debtor ? cellsOf(rect, kDebtorColumns, kRemindSlot) : cellsOf(rect, kCustomerColumns, kChevron);
    // Cells and lines below are computed left to right, and each is flipped within the row as it
    // is drawn.
    const auto placed = [&](const QRect& ltr) { return mirrored(rect, ltr, direction); };
    const QFont small = theme.text().bodySmall.font();
    const QColor muted = palette.mutedForeground;

    // The name: avatar, the name on one line, the phone (debtors) or the status (customers) under it.
    const QRect& nameCell = cells[0];
    const int blockTop = rect.top() + (rect.height() - m.block) / 2;
    ui::paintAvatar(painter,
        QRectF(placed(QRect(nameCell.left(), blockTop + (m.block - m.avatar) / 2, m.avatar, m.avatar))), theme,
        item.name);
    const QRect nameLine = nameLineOf(item, m, rect);
    const int textLeft = nameLine.left();
    const int textWidth = nameLine.width();
    int y = nameLine.top();
    drawLine(painter, placed(nameLine), theme.text().bodyMedium.withWeight(600).font(), palette.cardForeground,
        shownName(item, nameLine), direction);
    y += m.nameLine;
    if (debtor && !item.phone.isEmpty()) {
        y += 2;
        drawPhone(painter, placed(QRect(textLeft, y, textWidth, m.smallLine)), small, muted, item.phone, direction);
    }
    if (!debtor && !item.statusName.isEmpty()) {
        y += 2;
        const int dot = std::min(textWidth, ui::statusDotSize(m_view, item.statusName).width());
        ui::paintStatusDot(painter, placed(QRect(textLeft, y, dot, m.dotLine)), m_view, item.statusName,
            item.statusColorKey, direction);
    }

    const auto paintChips = [&](const QRect& cell) {
        // Without balances there are no chips to place, so the zero amount stands alone, muted, at
        // the same end side.
        if (item.balanceTexts.isEmpty()) {
            drawMoney(painter, placed(cell), moneyStyle(theme, ui::MoneySize::small).font(), muted, item.zeroBalance,
                true, direction);
            return;
        }
        std::vector<QPoint> at;
        const int height = chipLines(m.chips, cell.width(), &at);
        // Each line of chips stands at the end side of the cell.
        const int top = cell.top() + (cell.height() - height) / 2;
        for (size_t i = 0; i < m.chips.size(); ++i) {
            // Looks ahead to the last chip on the same line, so chips sharing a line get the same
            // shift. In a cell of 100, a line ending at 94 moves by 6 and a single chip of 30 by
            // 70. A chip wider than the cell isn't moved.
            int lineEnd = at[i].x() + m.chips[i].width();
            for (size_t j = i + 1; j < m.chips.size() && at[j].y() == at[i].y(); ++j)
                lineEnd = at[j].x() + m.chips[j].width();
            const int shift = std::max(0, cell.width() - lineEnd);
            const QRect chip(cell.left() + shift + at[i].x(), top + at[i].y(),
                std::min(cell.width(), m.chips[i].width()), m.chips[i].height());
            ui::paintBalanceChip(
                painter, QRectF(placed(chip)), theme, item.balances[i].second, item.balanceTexts[size_t(i)]);
        }
    };
    const auto paintBadge = [&](const QRect& cell) {
        if (item.standing.isEmpty())
            return;
        // A narrow column keeps the standing's word whole and leaves out its icon first: a long
        // word ("Ausgeglichen") was cut with the icon beside it.
        char32_t icon = ui::statusToneIcon(item.standingTone);
        QSize size = m.badge;
        if (size.width() > cell.width()) {
            icon = 0;
            size = ui::statusBadgeSize(theme, item.standing, icon);
        }
        const QRect badge(cell.left(), cell.top() + (cell.height() - size.height()) / 2,
            std::min(cell.width(), size.width()), size.height());
        ui::paintStatusBadge(painter, placed(badge), theme, item.standingTone, item.standing, icon, direction);
    };

    if (debtor) {
        const QFont money = moneyStyle(theme, ui::MoneySize::small).font();
        // The ages fill cells 1 to 3, and one below 1 is muted. `ages` is indexed directly and
        // needs three entries, whereas value() gives an empty text when `ageTexts` is shorter.
        for (int i = 0; i < 3; ++i) {
            drawMoney(painter, placed(cells[size_t(1 + i)]), money,
                item.ages[size_t(i)] < 1 ? muted : palette.cardForeground, item.ageTexts.value(i), true, direction);
        }
        paintChips(cells[4]);
        paintBadge(cells[5]);
        return;
    }
    const QRect& phoneCell = cells[1];
    if (item.phone.isEmpty())
        drawLine(painter, placed(phoneCell), small, muted, QStringLiteral("—"), direction);
    else
        drawPhone(painter, placed(phoneCell), small, muted, item.phone, direction);
    paintChips(cells[2]);
    if (item.limit.isEmpty())
        drawLine(painter, placed(cells[3]), small, muted, QStringLiteral("—"), direction, true);
    else
        drawMoney(painter, placed(cells[3]), moneyStyle(theme, ui::MoneySize::small).font(), muted, item.limit, true,
            direction);
    paintBadge(cells[4]);
    // Fills the slot kept free by passing kChevron to cellsOf. Debtor lines have returned by now,
    // and paintButtons fills their slot.
    const QRect chevron(rect.right() + 1 - kLinePadEnd - kChevron, rect.top(), kChevron, rect.height());
    painter.setPen(muted);
    painter.setFont(ui::iconFont(20));
    painter.drawText(placed(chevron), Qt::AlignCenter, ui::iconText(ui::forwardChevron(m_view)));
}

void CustomerRowDelegate::paintCompact(QPainter& painter, const CustomerRowItem& item, const Measure& m,
    const QRect& rect, Qt::LayoutDirection direction) const
{
    const ui::TarlexTheme& theme = ui::themeOf(m_view);
    const ui::TarlexPalette& palette = theme.palette();
    const auto placed = [&](const QRect& ltr) { return mirrored(rect, ltr, direction); };
    const QFont small = theme.text().bodySmall.font();
    const QColor muted = palette.mutedForeground;
    const bool debtor = item.kind == CustomerRowItem::Kind::debtor;
    // A debtor's card has 8 at the end side, and 8 more after the amounts.
    const int endPad = debtor ? 8 + 8 : kCardPad;
    // Must stay the same box as in nameLineOf, which places the name; otherwise the avatar and the
    // end side would no longer line up with the text.
    const QRect inner(rect.left() + kCardPad, rect.top() + kCardPad, std::max(0, rect.width() - kCardPad - endPad),
        std::max(m.block, m.endHeight));

    // The start side: avatar and the lines beside it.
    ui::paintAvatar(painter, QRectF(placed(QRect(inner.left(), inner.top(), m.avatar, m.avatar))), theme, item.name);
    const QRect nameLine = nameLineOf(item, m, rect);
    const int textLeft = nameLine.left();
    const int textWidth = nameLine.width();
    int y = nameLine.top();
    drawLine(painter, placed(nameLine), theme.text().titleSmall.font(), palette.cardForeground,
        shownName(item, nameLine), direction);
    y += m.nameLine;
    if (!item.visit.isEmpty()) {
        y += 2;
        drawLine(painter, placed(QRect(textLeft, y, textWidth, m.smallLine)), small, muted, item.visit, direction);
        y += m.smallLine;
    }
    if (!item.phone.isEmpty()) {
        y += 2;
        drawPhone(painter, placed(QRect(textLeft, y, textWidth, m.smallLine)), small, muted, item.phone, direction);
        y += m.smallLine;
    }
    if (item.kind == CustomerRowItem::Kind::customer && !item.statusName.isEmpty()) {
        y += 2;
        const int dot = std::min(textWidth, ui::statusDotSize(m_view, item.statusName).width());
        ui::paintStatusDot(painter, placed(QRect(textLeft, y, dot, m.dotLine)), m_view, item.statusName,
            item.statusColorKey, direction);
    }

    // The end side: chips (or a debtor's amounts) stacked, then the standing.
    int ey = inner.top() + (item.kind == CustomerRowItem::Kind::absent ? 0 : (inner.height() - m.endHeight) / 2);
    // The edge just past the inner box, from which chips, amounts and the standing are laid back
    // towards the start side.
    const int endRight = inner.right() + 1;
    if (debtor) {
        const QFont large = moneyStyle(theme, ui::MoneySize::large).font();
        for (const QString& text : item.balanceTexts) {
            drawMoney(painter, placed(QRect(endRight - m.endWidth, ey, m.endWidth, m.moneyLine)), large,
                palette.dangerForeground, text, true, direction);
            ey += m.moneyLine + kChipGap;
        }
    } else {
        for (size_t i = 0; i < m.chips.size(); ++i) {
            // A chip gets at most half the inner width, 164 of 328, and the standing below has the
            // same limit.
            const int w = std::min(m.chips[i].width(), std::max(0, inner.width() / 2));
            ui::paintBalanceChip(painter, QRectF(placed(QRect(endRight - w, ey, w, m.chips[i].height()))), theme,
                item.balances[i].second, item.balanceTexts[int(i)]);
            ey += m.chips[i].height() + kChipGap;
        }
    }
    if (!item.standing.isEmpty()) {
        const int w = std::min(m.badge.width(), std::max(0, inner.width() / 2));
        ui::paintStatusBadge(painter, placed(QRect(endRight - w, ey, w, m.badge.height())), theme, item.standingTone,
            item.standing, ui::statusToneIcon(item.standingTone), direction);
    }

    // A debtor's second line: the age bar under the name, then the reminder's slot.
    if (debtor) {
        // The same top as the reminder's slot in geometryOf, so the bar, 6 high, is centred on the
        // button, 21 below the slot's top.
        const int top = rect.top() + m.card - 12 - kRemindSlot;
        // The 52 is the avatar of 40 and the name gap of 12, so the bar starts under the name. In
        // a card 360 wide it runs from 68 to 296, 8 short of the reminder's slot; in a very narrow
        // card its width stops at 0.
        const int left = rect.left() + kCardPad + 52;
        const int right = rect.right() + 1 - 8 - kRemindSlot - 8;
        const QRect bar(left, top + (kRemindSlot - 6) / 2, std::max(0, right - left), 6);
        const std::vector<ui::AgingSlice> slices = ui::agingSlices(m_view, item.aging);
        ui::paintAgingBar(painter, QRectF(placed(bar)), palette.muted, slices, ui::agingWeights(slices), direction);
    }
}

} // namespace tarlex::customers
