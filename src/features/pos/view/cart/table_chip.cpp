/*
 * Paints the table side of the cart: the chip that names the table in use, the button for open
 * tables, the bill that folds out and the header over the cart's columns. The widgets take their
 * data in the constructor and report a tap through a callback, so whoever shows them makes new
 * ones when the tables or the bill change. Texts are mostly composed first and then drawn into
 * boxes of fixed measures. For right-to-left layouts the boxes are mirrored by hand, so each
 * change of a measure has to be made on both sides.
 */
#include "features/pos/view/cart/table_chip.h"

#include "core/format/number.h"
#include "core/i18n_field.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_paint.h"
#include "features/pos/view/cart/cart_line_tile.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

using BillPaint = std::function<void(QPainter&, const QRect&)>;

// A flat tappable row of the bill block.
class BillButton final : public QAbstractButton {
public:
    // The paint function must not be empty, because paintEvent() calls it without a check.
    BillButton(BillPaint paint, int height, QWidget* parent)
        : QAbstractButton(parent)
        , m_paint(std::move(paint))
    {
        setMinimumHeight(height);
        // With a fixed vertical policy the row is as tall as sizeHint() says, and that returns the
        // height given to the constructor.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return { 240, minimumHeight() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, rect());
    }

private:
    BillPaint m_paint;
};

// Uses the currency of the bill rather than that of the till. The chip and the bill's toggle both
// go through here and so show the same text.
QString billTotal(const QWidget* context, const TableBill& bill)
{
    return ui::defaultMoneyFormat(context, bill.summary.totalMinor, bill.summary.currencyCode);
}

// The bill's toggle: the bill icon, "On the bill" and the chevron, then the item count and
// the bill's total.
BillPaint billTogglePaint(
    const QWidget* context, const TableBill& bill, bool expanded, const ui::TarlexPalette& palette)
{
    // The texts are made now and captured by value with the palette, so neither the bill nor the
    // palette has to outlive this call. The context is kept as a bare pointer and read at each
    // paint, so it must outlive the button. TableBillBlock passes its own parent, which meets
    // this.
    const AppLocalizations l = ui::catalogueOf(context);
    const QString total = billTotal(context, bill);
    const QString count = l.tablesItemsCount(bill.summary.itemCount);
    const QString onBill = l.posTablesOnBill();
    return [context, onBill, count, total, expanded, palette](QPainter& painter, const QRect& box) {
        const bool rtl = context && context->layoutDirection() == Qt::RightToLeft;
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        // The two rows take 2 to 24 and 24 to 44 of the toggle's 46.
        const QRectF first(box.left(), box.top() + 2, box.width(), 22);
        const QRectF icon(rtl ? first.right() - 16 : first.left(), first.top(), 16, first.height());
        drawIcon(painter, icon, pos_icons::bill, 16, palette.mutedForeground);
        const QRectF chevron(rtl ? first.left() : first.right() - 16, first.top(), 16, first.height());
        drawIcon(
            painter, chevron, expanded ? pos_icons::chevronUp : pos_icons::chevronDown, 16, palette.mutedForeground);
        // The title gets what lies between the icon and the chevron, with 8 free on both sides. At
        // a width of 240 the icon ends at 16 and the chevron starts at 224, so the title runs from
        // 24 to 216.
        const QRectF title = rtl ? QRectF(chevron.right() + 8, first.top(), icon.left() - chevron.right() - 16, 22)
                                 : QRectF(icon.right() + 8, first.top(), chevron.left() - icon.right() - 16, 22);
        drawLine(painter, title, onBill, posFont(context, 14, 600), palette.foreground, direction);
        const QRectF second(box.left(), first.bottom(), box.width(), 20);
        // The count and the total share one box and are kept apart only by their alignment to
        // opposite ends.
        drawLine(painter, second, count, posFont(context, 12), palette.mutedForeground, direction);
        drawLine(
            painter, second, total, posNumberFont(context, 13, 600), palette.foreground, direction, Qt::AlignTrailing);
    };
}

// A line of the bill: its quantity at the start, the name in up to two lines, the amount at
// the end.
BillPaint billItemPaint(const QWidget* context, const QString& quantity, const QString& name, const QString& amount,
    const ui::TarlexPalette& palette)
{
    return [context, quantity, name, amount, palette](QPainter& painter, const QRect& box) {
        const bool rtl = context && context->layoutDirection() == Qt::RightToLeft;
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        const QFont strong = posNumberFont(context, 14, 600);
        const QFont small = posNumberFont(context, 12);
        // The quantity and the amount are measured first, and the name gets the width that
        // remains.
        const double qtyWidth = textWidth(strong, quantity) + 2;
        const double amountWidth = textWidth(small, amount) + 2;
        const QRectF qty(rtl ? box.right() - qtyWidth : box.left(), box.top(), qtyWidth, box.height());
        drawLine(painter, qty, quantity, strong, palette.foreground, direction);
        const QRectF money(rtl ? box.left() : box.right() - amountWidth, box.top(), amountWidth, box.height());
        drawLine(painter, money, amount, small, palette.mutedForeground, direction, Qt::AlignTrailing);
        // In a left-to-right row the name starts right where the quantity's box ends; the gap
        // comes from the space that quantityText() appends.
        const QRectF text = rtl
            ? QRectF(money.right() + 8, box.top() + 4, qty.left() - money.right() - 16, box.height() - 8)
            : QRectF(qty.right(), box.top() + 4, money.left() - 8 - qty.right(), box.height() - 8);
        // The name is centred by the height it really uses. One line of 18.2 in a row of 44 runs
        // from 12.9 to 31.1, and two lines run from 3.8 to 40.2.
        const double line = 14 * 1.3;
        const double used = wrappedHeight(posFont(context, 14), name, text.width(), 2, line);
        drawWrapped(painter, QRectF(text.left(), text.center().y() - used / 2, text.width(), used), name,
            posFont(context, 14), palette.foreground, direction, 2, line);
    };
}

} // namespace

// The label has to be made from m_tables, as the parameter has been moved from by then. Members
// are initialised in the order of their declaration, so m_tables must be declared before m_label.
TableChip::TableChip(CartTables tables, std::function<void()> onTap, bool showTotal, QWidget* parent)
    : QAbstractButton(parent)
    , m_tables(std::move(tables))
    , m_showTotal(showTotal)
    , m_label(labelOf(parent, m_tables, showTotal))
{
    setObjectName(QStringLiteral("pos-table-chip"));
    // The spoken name is the action, choosing a table; the label itself is only painted.
    setAccessibleName(ui::catalogueOf(parent).posTablesChoose());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

// Gives the direct sale text, the table's name, or the name with " · " and the bill's total.
// paintEvent() splits the label at that same separator, so the two must change together. The total
// stands between a left-to-right isolate and its end mark, which keeps its parts in order inside a
// right-to-left label.
QString TableChip::labelOf(const QWidget* context, const CartTables& tables, bool showTotal)
{
    const AppLocalizations l = ui::catalogueOf(context);
    if (!tables.atTable())
        return l.posTablesDirectSale();
    // The name is read without a check, so atTable() may hold only when there is one.
    QString label = l.tablesTableName(*tables.tableName);
    if (tables.bill && showTotal)
        label += QStringLiteral(" · ") + QChar(0x2066) + billTotal(context, *tables.bill) + QChar(0x2069);
    return label;
}

// sizeHint() and paintEvent() both take the font from here, so the measured width matches the
// drawn text. Right-to-left text is set smaller, at 13 instead of 15.
QFont TableChip::fontOf(const QWidget* context)
{
    const bool rtl = ui::tarlexOf(context).rtl || (context && context->layoutDirection() == Qt::RightToLeft);
    QFont font = posFont(context, rtl ? 13 : 15, 600);
    return font;
}

// Takes a snapshot: billPayable is worked out once here and does not follow later changes of the
// tables state.
CartTables cartTablesOf(const PosTables& tables)
{
    CartTables cart;
    cart.active = tables.active;
    cart.tableId = tables.tableId;
    // Without a table record the name stays unset, even if there is a table id.
    if (tables.table)
        cart.tableName = tables.table->name();
    cart.bill = tables.bill;
    cart.openCount = tables.openCount;
    cart.billPayable = tables.billPayable();
    // An unknown answer counts as settling here. summaryValuesOf() treats it the same way by
    // reacting only to a definite false.
    cart.settlesHere = tables.settlesHere.value_or(true);
    return cart;
}

// At a table the colours tell whether a bill is open; a direct sale gets a neutral look without a
// visible border.
TableStateColors TableChip::colors() const
{
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    if (m_tables.atTable())
        return tableStateColors(palette, m_tables.bill ? tables::TableState::occupied : tables::TableState::free);
    return { ui::withAlpha(palette.muted, 0.45), QColor(Qt::transparent), palette.foreground };
}

QSize TableChip::sizeHint() const
{
    // Adds up what paintEvent() lays out: 12 of padding, the icon of 18, a gap of 8, the text, a
    // gap of 8, the chevron of 16 and 12 of padding, which is 74 plus the text. A text of 80.3
    // gives 154.3, rounded up to 155. The height of 44 is the area for tapping, while the pill is
    // only 36 high.
    return { static_cast<int>(std::ceil(12 + 18 + 8 + textWidth(fontOf(this), m_label) + 8 + 16 + 12)), 44 };
}

void TableChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TableStateColors c = colors();
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    // The half pixel puts the middle of the 1 wide pen between pixel edges, so the border is
    // sharp. At a height of 44 the outline runs from 4.5 to 39.5 and covers 4 to 40 with its pen.
    const QRectF pill(0.5, (height() - 36) / 2.0 + 0.5, width() - 1, 35);
    painter.setPen(QPen(c.border, 1));
    painter.setBrush(c.fill);
    painter.drawRoundedRect(pill, 18, 18);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = pill.adjusted(12, 0, -12, 0);
    const QRectF icon(rtl ? inner.right() - 18 : inner.left(), inner.top(), 18, inner.height());
    drawIcon(painter, icon, m_tables.atTable() ? pos_icons::tables : pos_icons::pickup, 18, c.text);
    const QRectF chevron(rtl ? inner.left() : inner.right() - 16, inner.top(), 16, inner.height());
    drawIcon(painter, chevron, pos_icons::chevronDown, 16, palette.mutedForeground);
    // The text lies between the icon and the chevron with 8 free on both sides, whichever side
    // each of them is on.
    const QRectF text = rtl
        ? QRectF(chevron.right() + 8, inner.top(), icon.left() - 8 - chevron.right() - 8, inner.height())
        : QRectF(icon.right() + 8, inner.top(), chevron.left() - 8 - icon.right() - 8, inner.height());
    const QFont font = fontOf(this);
    // A label without a total has no separator and is drawn in one piece.
    const qsizetype dot = m_label.indexOf(QStringLiteral(" · "));
    if (dot < 0) {
        drawLine(painter, text, m_label, font, c.text, layoutDirection());
        return;
    }
    // The name in the state's colour, " · " and the total in the muted colour.
    const QString name = m_label.left(dot);
    // The name is served first and may take the whole width, so on a narrow chip the total loses
    // room before the name does. With 100 to share and a name 70 wide, the name gets 71 and the
    // total 29.
    const double nameWidth = std::min(text.width(), textWidth(font, name) + 1);
    const QRectF nameBox(rtl ? text.right() - nameWidth : text.left(), text.top(), nameWidth, text.height());
    drawLine(painter, nameBox, name, font, c.text, layoutDirection());
    const QRectF rest = rtl ? QRectF(text.left(), text.top(), text.width() - nameWidth, text.height())
                            : QRectF(nameBox.right(), text.top(), text.width() - nameWidth, text.height());
    // The cut is made in front of the separator, so the dot is drawn with the total and brings the
    // gap with it.
    drawLine(painter, rest, m_label.mid(dot), font, palette.mutedForeground, layoutDirection());
}

CountTextButton::CountTextButton(Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_options.label);
    // With a count only the number is visible, so the full label moves to the tooltip. The spoken
    // name is the label in both forms.
    if (m_options.count)
        setToolTip(m_options.label);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_options.onPressed)
            m_options.onPressed();
    });
}

QString CountTextButton::shownText() const
{
    return m_options.count ? QString::number(static_cast<qlonglong>(*m_options.count)) : m_options.label;
}

// The width is 38 plus the text and is raised to the minimum: a number 8 wide gives 46, while one
// 5 wide would give 43 and gets 44. The height is at least 44, even if the options ask for less.
QSize CountTextButton::sizeHint() const
{
    const double text = textWidth(posFont(this, 14, 600), shownText());
    const int width = static_cast<int>(std::ceil(8 + 16 + 6 + text + 8));
    const QSize minimum = m_options.count ? QSize(44, 44) : m_options.minimumSize;
    return { std::max(width, minimum.width()), std::max(44, minimum.height()) };
}

void CountTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    // The colour from the options also tints the hover and pressed background.
    const QColor ink = m_options.color.value_or(palette.foreground);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withAlpha(ink, isDown() ? 0.12 : 0.06));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QFont font = posFont(this, 14, 600);
    const QString text = shownText();
    // The count form reads left to right in every language.
    const Qt::LayoutDirection direction = m_options.count ? Qt::LeftToRight : layoutDirection();
    const double content = 16 + 6 + textWidth(font, text);
    // Centres the icon and text as one group but keeps 4 free at the edge. A content of 72 in a
    // width of 100 starts at 14; in a width of 60 it would start at -6 and starts at 4 instead.
    const double left = std::max(4.0, (width() - content) / 2);
    const bool rtl = direction == Qt::RightToLeft;
    const QRectF icon(rtl ? width() - left - 16 : left, 0, 16, height());
    drawIcon(painter, icon, m_options.icon, 16, ink);
    // The label's box ends 4 before the far edge, so a text that is too long does not get the full
    // width of the button.
    const QRectF label = rtl ? QRectF(4, 0, icon.left() - 6 - 4, height())
                             : QRectF(icon.right() + 6, 0, width() - icon.right() - 6 - 4, height());
    drawLine(painter, label, text, font, ink, direction);
}

// The label contains the number of open tables in both forms; the compact form shows the bare
// number and leaves the label to the tooltip.
CountTextButton* makeTablesButton(int64_t openCount, std::function<void()> onPressed, bool compact, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* button
        = new CountTextButton({ .icon = pos_icons::tables,
                                  .label = l.posTablesButton(QString::number(static_cast<qlonglong>(openCount))),
                                  .onPressed = std::move(onPressed),
                                  .color = ui::paletteOf(parent).foreground,
                                  .count = compact ? std::optional<int64_t>(openCount) : std::nullopt },
            parent);
    button->setObjectName(QStringLiteral("pos-tables-button"));
    return button;
}

// The quantity is stored in thousandths: 2000 is two pieces and 1250 is 1.25, with the decimal
// sign of the money locale and no grouping. The isolate keeps the number in front of the × in
// right-to-left text. The space after it is part of the layout, see billItemPaint().
QString TableBillBlock::quantityText(const QWidget* context, const OrderItemRow& item)
{
    DecimalFormat format;
    format.grouping = false;
    format.maxFractionDigits = 2;
    const QString number
        = formatDecimal(static_cast<double>(item.quantityMilli) / 1000.0, ui::moneyLocaleTag(context), format);
    return QChar(0x2066) + number + QStringLiteral("×") + QChar(0x2069) + u' ';
}

QString TableBillBlock::nameText(const QWidget* context, const OrderItemRow& item)
{
    const AppLocalizations l = ui::catalogueOf(context);
    // Only the language part of the tag is used for the lookup, so "de-CH" becomes "de".
    const QString language = ui::moneyLocaleTag(context).section(u'-', 0, 0);
    const QString name = pickI18n(item.productNameI18n, language);
    // A pack is named in front of the product from two pieces up; a pack of one reads like the
    // plain product.
    if (item.packQty >= 2)
        return packWithQtyLabel(l, item.packQty, item.packNameKey.value_or(QString()), item.packLabel) + u' ' + name;
    return name;
}

TableBillBlock::TableBillBlock(const TableBill& bill, bool expanded, std::function<void()> onToggle,
    std::function<void(const OrderItemRow&)> onItem, QWidget* parent)
    : QWidget(parent)
{
    // The block is built either open or closed and does not fold by itself. A tap only calls
    // onToggle, and the owner has to make a new block for the other state.
    setObjectName(QStringLiteral("pos-table-bill"));
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexPalette& palette = ui::paletteOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(0);
    // The 46 has to hold the two rows that billTogglePaint() lays out.
    auto* header = new BillButton(billTogglePaint(parent, bill, expanded, palette), 46, this);
    header->setObjectName(QStringLiteral("pos-table-bill-toggle"));
    header->setAccessibleName(expanded ? l.posTablesHideBill() : l.posTablesShowBill());
    header->setCheckable(false);
    // The button is not checkable, so the open state is carried by this property and by the spoken
    // name.
    header->setProperty("expanded", expanded);
    connect(header, &QAbstractButton::clicked, this, [onToggle = std::move(onToggle)] {
        if (onToggle)
            onToggle();
    });
    layout->addWidget(header);
    // A closed bill makes no item rows at all.
    if (!expanded)
        return;
    auto* items = new QWidget(this);
    items->setObjectName(QStringLiteral("pos-table-bill-items"));
    auto* itemLayout = new QVBoxLayout(items);
    itemLayout->setContentsMargins(0, 4, 0, 0);
    itemLayout->setSpacing(0);
    // The rounds are joined into one list in the bill's order, without a mark between them.
    for (const BillRound& round : bill.rounds) {
        for (const OrderItemRow& item : round.items) {
            const QString name = nameText(parent, item);
            const QString amount = ui::defaultMoneyFormat(parent, item.subtotalMinor, bill.summary.currencyCode);
            auto* row
                = new BillButton(billItemPaint(parent, quantityText(parent, item), name, amount, palette), 44, items);
            row->setObjectName(QStringLiteral("pos-bill-item-") + item.id);
            row->setAccessibleName(l.posTablesEditLine(name));
            // The item is copied into the handler, because the bill is only a reference and may be
            // gone when the row is tapped. The callback is copied as well rather than moved, since
            // each row needs its own.
            connect(row, &QAbstractButton::clicked, this, [onItem, item] {
                if (onItem)
                    onItem(item);
            });
            itemLayout->addWidget(row);
        }
    }
    layout->addWidget(items);
}

// The rows paint no background of their own, so this frame shows behind them.
void TableBillBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    painter.setPen(QPen(ui::withAlpha(palette.border, 0.6), 1));
    painter.setBrush(ui::withAlpha(palette.muted, 0.35));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

CartTableHeader::CartTableHeader(bool big, QWidget* parent)
    : QWidget(parent)
    , m_big(big)
{
    setObjectName(QStringLiteral("pos-cart-table-header"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(28);
}

void CartTableHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    const QFont font = posFont(this, 12, 500);
    const Qt::LayoutDirection direction = layoutDirection();
    const bool rtl = direction == Qt::RightToLeft;
    // The columns are laid out from the end edge backwards, and the item column gets the rest. If
    // cartColumn() gave back 100, 120 and 96 at a width of 600, the total would start at 484, the
    // quantity at 356 and the price at 252, leaving the item 16 to 244.
    const double right = width() - 16.0;
    const double totalWidth = cartColumn(100, m_big);
    const double qtyWidth = cartColumn(120, m_big);
    const double priceWidth = cartColumn(96, m_big);
    // Takes a distance from the start edge and mirrors it for right-to-left, so the sums need no
    // second version. With a width of 600, a column of 100 at 484 lands at 16.
    const auto place = [&](double left, double w) {
        return rtl ? QRectF(width() - left - w, 0, w, height()) : QRectF(left, 0, w, height());
    };
    const double totalLeft = right - totalWidth;
    const double qtyLeft = totalLeft - 8 - qtyWidth;
    const double priceLeft = qtyLeft - 8 - priceWidth;
    // On a narrow cart the other columns can use up the width, so the item's width is held at zero
    // instead of turning negative.
    drawLine(painter, place(16, std::max(0.0, priceLeft - 8 - 16)), l.printingReceiptItem(), font,
        palette.mutedForeground, direction);
    drawLine(painter, place(priceLeft, priceWidth), l.commonPrice(), font, palette.mutedForeground, direction,
        Qt::AlignTrailing);
    drawLine(
        painter, place(qtyLeft, qtyWidth), l.posQtyTitle(), font, palette.mutedForeground, direction, Qt::AlignHCenter);
    drawLine(painter, place(totalLeft, totalWidth), l.tablesTotal(), font, palette.mutedForeground, direction,
        Qt::AlignTrailing);
}

} // namespace tarlex::pos
