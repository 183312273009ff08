/*
 * Builds the customer and discount chips and the count badge as self-painted widgets.
 * CartCustomerDiscount translates a cart into one Options value per chip, and QuietChip keeps that
 * value as its single source for painting, size and clicks. New options pass through applyOptions,
 * which adds or removes the child widgets before it places them and asks for a new layout and
 * repaint. The clear button and the key hint share the chip's end edge, so they are not shown
 * together.
 */
#include "features/pos/view/cart/cart_chips.h"

#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_paint.h"
#include "features/pos/view/keys/key_hint.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

// The painted pill is lower than the widget: 32 inside a height of 44 leaves 6 above and below
// that still take clicks.
constexpr double kChipHeight = 32;

QFont chipFont(const QWidget* w, bool active)
{
    return posFont(w, 14, active ? 600 : 400);
}

} // namespace

QString cartDiscountPercent(int64_t bp)
{
    if (bp % 100 == 0)
        return QString::number(static_cast<qlonglong>(bp / 100));
    // The remainder is padded to two digits, or 1205 would read as 12.5 instead of 12.05. One chop
    // is enough, because a remainder of 00 has already returned as a whole number: 1250 goes from
    // 12.50 to 12.5.
    QString text = QString::number(static_cast<qlonglong>(bp / 100)) + u'.'
        + QStringLiteral("%1").arg(static_cast<qlonglong>(std::abs(bp % 100)), 2, 10, QChar(u'0'));
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

QuietChip::QuietChip(Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The handler looks up onTap at click time, so setOptions can swap the callback without
    // connecting again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_options.onTap)
            m_options.onTap();
    });
    applyOptions();
}

void QuietChip::setOptions(Options options)
{
    m_options = std::move(options);
    applyOptions();
}

// Brings the children in line with m_options, for the constructor and setOptions alike. A child is
// kept when it still applies, so repeated calls do not stack up buttons or connections.
void QuietChip::applyOptions()
{
    setAccessibleName(m_options.label);
    // The presence of onClear is what decides whether there is a clear button; an empty function
    // means none.
    if (m_options.onClear && !m_clear) {
        m_clear = new QToolButton(this);
        m_clear->setAutoRaise(true);
        m_clear->setFont(ui::iconFont(14));
        m_clear->setText(ui::iconText(pos_icons::close.codePoint));
        connect(m_clear, &QToolButton::clicked, this, [this] {
            if (m_options.onClear)
                m_options.onClear();
        });
        m_clear->show();
    } else if (!m_options.onClear && m_clear) {
        delete m_clear;
        m_clear = nullptr;
    }
    if (m_clear) {
        m_clear->setToolTip(m_options.clearLabel);
        m_clear->setAccessibleName(m_options.clearLabel);
    }
    // A hint with another text is replaced by a new widget. On the first pass m_hint is null, and
    // deleting null does nothing.
    if (showsKeyHint() && (!m_hint || m_hint->text() != *m_options.keyHint)) {
        delete m_hint;
        m_hint = new KeyHint(*m_options.keyHint, false, this);
        m_hint->show();
    } else if (!showsKeyHint() && m_hint) {
        delete m_hint;
        m_hint = nullptr;
    }
    // The children are placed here as well as on resize, because new options may leave the chip's
    // size unchanged and then no resize event comes.
    placeChildren();
    updateGeometry();
    update();
}

QColor QuietChip::fillColor() const
{
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    return m_options.active ? palette.tint(palette.primary, 0.16) : ui::withAlpha(palette.muted, 0.45);
}

// Must add up the same pieces as paintEvent: icon 15, gap 6, label, 4 before each extra, 8 before
// the hint, 12 at the start, and 44 or 12 at the end. A label of 40 alone gives 15 + 6 + 40 + 12 +
// 12 = 85, and 117 with a clear button.
double QuietChip::contentWidth() const
{
    const QFont font = chipFont(this, m_options.active);
    double width = 15 + 6 + textWidth(font, m_options.label);
    for (const QString& extra : m_options.extras)
        width += 4 + textWidth(font, extra);
    if (m_hint)
        width += 8 + m_hint->sizeHint().width();
    return width + 12 + (m_options.onClear ? 44 : 12);
}

QSize QuietChip::sizeHint() const
{
    // Rounding up keeps a fraction of a pixel from being cut off the text.
    return { static_cast<int>(std::ceil(contentWidth())), 44 };
}

// The chip may shrink far below its content, down to 44 or, with a clear button, 88; paintEvent
// then fits the text to what is left.
QSize QuietChip::minimumSizeHint() const
{
    return { 44 + (m_options.onClear ? 44 : 0), 44 };
}

void QuietChip::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeChildren();
}

void QuietChip::placeChildren()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The clear button covers the full height and the 44 that contentWidth reserves at the end
    // edge.
    if (m_clear)
        m_clear->setGeometry(rtl ? 0 : width() - 44, 0, 44, height());
    if (m_hint) {
        // The hint closes the chip's content at its end edge, 12 in from the rounded end.
        const QSize size = m_hint->sizeHint();
        const int x = rtl ? 12 : width() - 12 - size.width();
        m_hint->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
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
    const QRectF inner(rtl ? end : start, chip.top(), width() - start - end, chip.height());
    double x = 0;
    // Hands out boxes one after another from the reading start. x is the distance already used, so
    // the same sequence of calls serves both directions and only the box is mirrored.
    const auto take = [&](double w) {
        const QRectF box(rtl ? inner.right() - x - w : inner.left() + x, inner.top(), w, inner.height());
        x += w;
        return box;
    };
    drawIcon(painter, take(15), m_options.icon, 15, ink);
    x += 6;
    const QFont font = chipFont(this, m_options.active);
    // The label and its extras shrink together to the room that is left before the hint.
    QString text = m_options.label;
    const double hint = m_hint ? 8 + m_hint->sizeHint().width() : 0;
    // The hint's space is taken off first, and the floor of 0 keeps a very narrow chip from
    // producing a negative width.
    const double room = std::max(0.0, inner.width() - x - hint);
    double natural = textWidth(font, text);
    for (const QString& extra : m_options.extras)
        natural += 4 + textWidth(font, extra);
    if (m_options.extras.empty()) {
        drawLine(painter, take(std::min(room, natural + 1)), text, font, ink, layoutDirection());
    } else {
        // The scale applies to the gaps as well as the font. A label of 60 with extras of 30 and
        // 20 needs 60 + 34 + 24 = 118; in a room of 59 the scale is 0.5 and each gap becomes 2.
        // Since room is not negative, the division happens with natural above 0.
        const double scale = natural > room ? room / natural : 1.0;
        QFont shown = font;
        shown.setPixelSize(ui::fittedPixelSize(14, scale));
        shown = ui::sharedFont(shown);
        const auto put = [&](const QString& part, Qt::LayoutDirection direction) {
            const double w = textWidth(shown, part) + 1;
            drawLine(painter, take(w), part, shown, ink, direction);
        };
        put(text, layoutDirection());
        for (const QString& extra : m_options.extras) {
            x += 4 * scale;
            // Amounts and codes are drawn left to right even in a right-to-left chip, while their
            // boxes still follow the chip's order.
            put(extra, Qt::LeftToRight);
        }
    }
}

CartCustomerDiscount::CartCustomerDiscount(const PosCart& cart, CartChipActions actions, bool keyHints,
    const QString& currency, bool showCoupon, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("pos-customer-discount"));
    // The options copy callbacks out of m_actions, which the initializer list has filled before
    // this point.
    m_customer = new QuietChip(customerOptions(cart, keyHints), this);
    m_customer->setObjectName(QStringLiteral("pos-customer"));
    m_discount = new QuietChip(discountOptions(cart, keyHints, currency, showCoupon), this);
    m_discount->setObjectName(QStringLiteral("pos-discount"));
    m_discount->setProperty("couponCode", showCoupon && cart.coupon ? QVariant(cart.coupon->code) : QVariant());

    // Side by side where both fit at their own size, else one under the other: squeezed into one
    // row the chips shrank their texts (to about 9 px in Central Kurdish) and cut the name.
    auto* layout = new ui::WrapLayout(this, 4, 4, Qt::AlignLeading);
    layout->setContentsMargins(12, 4, 12, 0);
    layout->addWidget(m_customer);
    layout->addWidget(m_discount);
}

// Both chips are rebuilt from the cart in full, so nothing of the previous cart remains; the
// couponCode property has to be refreshed along with them.
void CartCustomerDiscount::setCart(const PosCart& cart, bool keyHints, const QString& currency, bool showCoupon)
{
    m_customer->setOptions(customerOptions(cart, keyHints));
    m_discount->setOptions(discountOptions(cart, keyHints, currency, showCoupon));
    m_discount->setProperty("couponCode", showCoupon && cart.coupon ? QVariant(cart.coupon->code) : QVariant());
}

QuietChip::Options CartCustomerDiscount::customerOptions(const PosCart& cart, bool keyHints) const
{
    const AppLocalizations l = ui::catalogueOf(this);
    const bool hasCustomer = cart.customer.has_value();
    // A customer whose name is blank shows the walk-in text, yet the chip stays active and keeps
    // its clear action.
    const QString name
        = hasCustomer && !cart.customer->name.trimmed().isEmpty() ? cart.customer->name : l.posCustomerWalkIn();
    return {
        .icon = hasCustomer ? pos_icons::customer : pos_icons::walkIn,
        .label = name,
        .onTap = m_actions.chooseCustomer,
        .active = hasCustomer,
        .onClear = hasCustomer ? m_actions.clearCustomer : std::function<void()>(),
        .clearLabel = l.posRemoveCustomer(),
        .keyHint = keyHints ? std::optional<QString>(QStringLiteral("F4")) : std::nullopt,
    };
}

QuietChip::Options CartCustomerDiscount::discountOptions(
    const PosCart& cart, bool keyHints, const QString& currency, bool showCoupon) const
{
    const AppLocalizations l = ui::catalogueOf(this);
    const bool hasDiscount = cart.cartDiscountMinor >= 1 || cart.cartDiscountBp >= 1;
    // A hidden coupon is treated as no coupon: it adds no text and does not make the chip active.
    const std::optional<PosCoupon> coupon = showCoupon ? cart.coupon : std::nullopt;
    const bool active = hasDiscount || coupon.has_value();
    std::vector<QString> extras;
    if (hasDiscount) {
        // A percentage wins over a fixed amount when both are set. With 1250 basis points and a
        // coupon the extras are "12.5 %", the dot and the code.
        extras.push_back(cart.cartDiscountBp < 1 ? ui::defaultMoneyFormat(this, cart.cartDiscountMinor, currency)
                                                 : cartDiscountPercent(cart.cartDiscountBp) + QStringLiteral(" %"));
    }
    if (coupon) {
        extras.push_back(QStringLiteral("·"));
        extras.push_back(coupon->code);
    }
    return {
        .icon = hasDiscount && cart.discountApprovedBy ? pos_icons::approved : pos_icons::discount,
        .label = l.posDiscount(),
        .extras = extras,
        .onTap = m_actions.cartDiscount,
        .active = active,
        .onClear = active ? m_actions.clearDiscount : std::function<void()>(),
        .clearLabel = l.posDiscountRemove(),
        .keyHint = keyHints ? std::optional<QString>(QStringLiteral("F7")) : std::nullopt,
    };
}

CartCountBadge::CartCountBadge(int64_t count, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos-cart-count"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCount(count);
}

void CartCountBadge::setCount(int64_t count)
{
    const QString text = QString::number(static_cast<qlonglong>(count));
    // An unchanged count causes no new layout or repaint. The constructor's call gets past this
    // check because m_text starts empty and a number never prints as empty text.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QSize CartCountBadge::sizeHint() const
{
    const double text = textWidth(posNumberFont(this, 12, 600), m_text);
    // The width is at least the height, so a single digit sits in a circle: a text of 7 gives 21,
    // raised to 22. A text of 20 gives 34.
    return { static_cast<int>(std::ceil(std::max(22.0, text + 14))), 22 };
}

void CartCountBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.muted);
    // A radius of 11 is half the fixed height of 22, which makes the ends fully round.
    painter.drawRoundedRect(QRectF(rect()), 11, 11);
    drawLine(painter, rect(), m_text, posNumberFont(this, 12, 600), palette.mutedForeground, Qt::LeftToRight,
        Qt::AlignCenter);
}

} // namespace tarlex::pos
