/*
 * Paints the cart's customer and discount chips and a small count badge. CartCustomerDiscount
 * turns a cart into one set of options for each of its two chips and passes the caller's actions
 * on as callbacks; a QuietChip then measures, paints and reacts from the options it stores.
 * contentWidth() and paintEvent() lay out the same row separately, so a changed gap, icon size or
 * font has to change in both. Painting advances from the reading start, which is the right edge
 * under a right-to-left layout.
 */
#include "features/pos/ui/cart_chips.h"

#include "features/pos/ui/pos_icons.h"
#include "features/pos/ui/pos_paint.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

// The drawn pill is 32 high and sits centred in a widget whose size hint is 44 high, so the area
// that takes a tap is larger than what is seen.
constexpr double kChipHeight = 32;

QFont chipFont(const QWidget* w, bool active)
{
    return posFont(w, 14, active ? 600 : 400);
}

// The 12 is the cap's padding: paintEvent() centres the hint in a box of this width, which leaves
// 6 on either side.
double hintWidth(const QWidget* w, const QString& hint)
{
    return textWidth(ui::tarlexOf(w).mono.withSize(12).font(), hint) + 12;
}

} // namespace

// Writes basis points as a percentage without trailing zeros: 1000 gives "10", 1250 gives "12.5"
// and 1205 gives "12.05". The decimal sign is a point in every language.
QString cartDiscountPercent(int64_t bp)
{
    if (bp % 100 == 0)
        return QString::number(static_cast<qlonglong>(bp / 100));
    // The remainder is padded to two digits, since 1205 leaves 5 and would otherwise read "12.5".
    QString text = QString::number(static_cast<qlonglong>(bp / 100)) + u'.'
        + QStringLiteral("%1").arg(static_cast<qlonglong>(std::abs(bp % 100)), 2, 10, QChar(u'0'));
    // One chop is enough, because a remainder of "00" has already returned above.
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

// A chip without onClear gets no clear button, and the size and paint code test the same callback
// to reserve its room. The clear button is a child widget that takes its own clicks, so clearing
// does not also run onTap.
QuietChip::QuietChip(Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_options.label);
    // Maximum makes the size hint the upper limit: a chip may be squeezed by its layout but does
    // not grow past its content.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_options.onTap)
            m_options.onTap();
    });
    if (m_options.onClear) {
        m_clear = new QToolButton(this);
        m_clear->setAutoRaise(true);
        m_clear->setFont(ui::iconFont(14));
        m_clear->setText(ui::iconText(pos_icons::close.codePoint));
        m_clear->setToolTip(m_options.clearLabel);
        m_clear->setAccessibleName(m_options.clearLabel);
        connect(m_clear, &QToolButton::clicked, this, [this] { m_options.onClear(); });
    }
}

QColor QuietChip::fillColor() const
{
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    return m_options.active ? palette.tint(palette.primary, 0.16) : ui::withAlpha(palette.muted, 0.45);
}

// Adds up the row from start to end: padding 12, icon 15, gap 6, the texts with 4 before each
// extra, and the key hint with 8 before it. The end takes 44 for the clear button or 12 of plain
// padding.
double QuietChip::contentWidth() const
{
    const QFont font = chipFont(this, m_options.active);
    double width = 15 + 6 + textWidth(font, m_options.label);
    for (const QString& extra : m_options.extras)
        width += 4 + textWidth(font, extra);
    if (showsKeyHint())
        width += 8 + hintWidth(this, *m_options.keyHint);
    return width + 12 + (m_options.onClear ? 44 : 12);
}

QSize QuietChip::sizeHint() const
{
    return { static_cast<int>(std::ceil(contentWidth())), 44 };
}

// Far below the content's width on purpose of layout: paintEvent() fits the texts to whatever room
// is left, so a narrow cart can still hold both chips.
QSize QuietChip::minimumSizeHint() const
{
    return { 44 + (m_options.onClear ? 44 : 0), 44 };
}

// The clear button is placed by hand, as the chip has no layout. Its strip of 44 at the reading
// end must match the end padding used in paintEvent(), or the texts would run under it.
void QuietChip::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (m_clear) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_clear->setGeometry(rtl ? 0 : width() - 44, 0, 44, height());
    }
}

void QuietChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    const QRectF chip(0, (height() - kChipHeight) / 2, width(), kChipHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(chip, 16, 16);
    const QColor ink = m_options.active ? palette.foreground : palette.mutedForeground;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = 12;
    const double end = m_options.onClear ? 44 : 12;
    // The wide end padding changes sides with the direction. For a chip 200 wide with a clear
    // button, inner spans 12 to 156 left-to-right and 44 to 188 right-to-left.
    const QRectF inner(rtl ? end : start, chip.top(), width() - start - end, chip.height());
    double x = 0;
    // Hands out the next box of width w and moves x past it. x counts from the reading start, so
    // the callers below need no direction cases of their own.
    const auto take = [&](double w) {
        const QRectF box(rtl ? inner.right() - x - w : inner.left() + x, inner.top(), w, inner.height());
        x += w;
        return box;
    };
    drawIcon(painter, take(15), m_options.icon, 15, ink);
    x += 6;
    const QFont font = chipFont(this, m_options.active);
    // The label and its extras shrink together to the room that is left.
    QString text = m_options.label;
    // The hint's room is set aside before the texts are measured, so a long label gives way and
    // the hint stays whole.
    const double hint = showsKeyHint() ? 8 + hintWidth(this, *m_options.keyHint) : 0;
    const double room = std::max(0.0, inner.width() - x - hint);
    double natural = textWidth(font, text);
    for (const QString& extra : m_options.extras)
        natural += 4 + textWidth(font, extra);
    if (m_options.extras.empty()) {
        drawLine(painter, take(std::min(room, natural + 1)), text, font, ink, layoutDirection());
    } else {
        // A natural width of 120 in a room of 90 gives 0.75, and 14 * 0.75 = 10.5 is floored to a
        // 10 pixel font. Flooring keeps rounding from making the texts wider than the scale
        // allows.
        const double scale = natural > room ? room / natural : 1.0;
        QFont shown = font;
        // At least 1, because Qt rejects a pixel size of zero, which a room of 0 would give.
        shown.setPixelSize(std::max(1, static_cast<int>(std::floor(14 * scale))));
        const auto put = [&](const QString& part, Qt::LayoutDirection direction) {
            const double w = textWidth(shown, part) + 1;
            drawLine(painter, take(w), part, shown, ink, direction);
        };
        put(text, layoutDirection());
        for (const QString& extra : m_options.extras) {
            x += 4 * scale;
            put(extra, Qt::LeftToRight);
        }
    }
    if (showsKeyHint()) {
        // Jumps to the reading end whatever width the texts took, so the cap keeps its place
        // there.
        x = inner.width() - hint + 8;
        const QRectF cap = take(hint - 8).adjusted(0, 5, 0, -5);
        painter.setPen(QPen(ui::withAlpha(ink, 0.5), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(cap, 5, 5);
        drawLine(painter, cap, *m_options.keyHint, ui::tarlexOf(this).mono.withSize(12).font(), ink, Qt::LeftToRight,
            Qt::AlignCenter);
    }
}

// Builds both chips from the cart as it is passed in. The customer chip counts as active when a
// customer is set, even one with a blank name, which shows the walk-in label but can still be
// removed.
CartCustomerDiscount::CartCustomerDiscount(const PosCart& cart, CartChipActions actions, bool keyHints,
    const QString& currency, bool showCoupon, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos-customer-discount"));
    const AppLocalizations l = ui::catalogueOf(parent);
    const bool hasCustomer = cart.customer.has_value();
    const QString name
        = hasCustomer && !cart.customer->name.trimmed().isEmpty() ? cart.customer->name : l.posCustomerWalkIn();
    m_customer = new QuietChip(
        {
            .icon = hasCustomer ? pos_icons::customer : pos_icons::walkIn,
            .label = name,
            .onTap = actions.chooseCustomer,
            .active = hasCustomer,
            .onClear = hasCustomer ? actions.clearCustomer : std::function<void()>(),
            .clearLabel = l.posRemoveCustomer(),
            .keyHint = keyHints ? std::optional<QString>(QStringLiteral("F4")) : std::nullopt,
        },
        this);
    m_customer->setObjectName(QStringLiteral("pos-customer"));

    // Either form of discount counts from 1 upwards. When both are set, the percentage is the one
    // shown, because the amount is written only while the basis points are below 1.
    const bool hasDiscount = cart.cartDiscountMinor >= 1 || cart.cartDiscountBp >= 1;
    // With showCoupon off, a coupon on the cart neither appears in the chip nor makes it active.
    const std::optional<PosCoupon> coupon = showCoupon ? cart.coupon : std::nullopt;
    const bool active = hasDiscount || coupon.has_value();
    std::vector<QString> extras;
    if (hasDiscount) {
        extras.push_back(cart.cartDiscountBp < 1 ? ui::defaultMoneyFormat(parent, cart.cartDiscountMinor, currency)
                                                 : cartDiscountPercent(cart.cartDiscountBp) + QStringLiteral(" %"));
    }
    if (coupon) {
        extras.push_back(QStringLiteral("·"));
        extras.push_back(coupon->code);
    }
    m_discount = new QuietChip(
        {
            .icon = hasDiscount && cart.discountApprovedBy ? pos_icons::approved : pos_icons::discount,
            .label = l.posDiscount(),
            .extras = extras,
            .onTap = actions.cartDiscount,
            .active = active,
            .onClear = active ? actions.clearDiscount : std::function<void()>(),
            .clearLabel = l.posDiscountRemove(),
            .keyHint = keyHints ? std::optional<QString>(QStringLiteral("F7")) : std::nullopt,
        },
        this);
    m_discount->setObjectName(QStringLiteral("pos-discount"));
    if (coupon)
        m_discount->setProperty("couponCode", coupon->code);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 0);
    layout->setSpacing(4);
    layout->addWidget(m_customer, 1);
    layout->addWidget(m_discount, 1);
}

// The text is fixed at construction and doubles as the accessible name, since the painted number
// is not otherwise readable to assistive tools.
CartCountBadge::CartCountBadge(int64_t count, QWidget* parent)
    : QWidget(parent)
    , m_text(QString::number(static_cast<qlonglong>(count)))
{
    setObjectName(QStringLiteral("pos-cart-count"));
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Short numbers give a 22 by 22 circle; longer ones widen it to a pill with 7 on either side, so a
// text 24 wide gives 38. The font must stay the one paintEvent() uses.
QSize CartCountBadge::sizeHint() const
{
    const double text = textWidth(posNumberFont(this, 12, 600), m_text);
    return { static_cast<int>(std::ceil(std::max(22.0, text + 14))), 22 };
}

void CartCountBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.muted);
    painter.drawRoundedRect(QRectF(rect()), 11, 11);
    drawLine(painter, rect(), m_text, posNumberFont(this, 12, 600), palette.mutedForeground, Qt::LeftToRight,
        Qt::AlignCenter);
}

} // namespace tarlex::pos
