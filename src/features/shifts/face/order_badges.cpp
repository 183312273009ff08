/*
 * Turns an order's state into a badge look and its payments into a painted row of glyphs with an
 * optional short text. orderBadgeLook picks tone, text and glyph, and OrderStatusBadge keeps the
 * result from its construction on. MethodIcons measures itself in sizeHint and draws in
 * paintEvent; both rely on the same glyph size, gaps, font and methodIconsText, so a change to one
 * needs the same change in the other, or the text is cut off or leaves a gap.
 */
#include "features/shifts/face/order_badges.h"

#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/kind_look.h"
#include "ui/kit_icons.h"
#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace tarlex::shifts {

namespace {

constexpr int kMethodGlyph = 16;
constexpr int kMethodGap = 4;

ui::TarlexTextStyle methodTextStyle(const QWidget* widget)
{
    const ui::TarlexTheme& theme = ui::themeOf(widget);
    return theme.text().bodySmall.withColor(theme.palette().mutedForeground);
}

} // namespace

// The table name matters only for an open bill. A look without an icon leaves the glyph to the
// tone.
OrderBadgeLook orderBadgeLook(
    const AppLocalizations& texts, const OrderRow& order, const std::optional<QString>& tableName)
{
    switch (orderBadgeKind(order)) {
    case OrderBadgeKind::openBill:
        return { ui::StatusTone::info, tableName ? texts.tablesOpenBillAtTable(*tableName) : texts.tablesOpenBill(),
            methodGlyphs::openBill.codePoint };
    case OrderBadgeKind::voided:
        return { ui::StatusTone::danger, texts.commonPaymentStatusVoid(), std::nullopt };
    case OrderBadgeKind::paid:
        return { ui::StatusTone::ok, texts.commonPaymentStatusPaid(), std::nullopt };
    case OrderBadgeKind::partial:
        return { ui::StatusTone::warn, texts.commonPaymentStatusPartial(), methodGlyphs::partial.codePoint };
    case OrderBadgeKind::debt:
        return { ui::StatusTone::warn, texts.commonPaymentDebt(), ui::paymentMethodGlyph(u"debt") };
    case OrderBadgeKind::other:
        break;
    }
    // Kind other has no fixed wording, so its text is looked up from the order's payment status
    // key.
    return { ui::StatusTone::info, paymentStatusLabel(texts, order.paymentStatusKey), std::nullopt };
}

// The look is worked out once from the order passed in; a changed order needs a new badge.
OrderStatusBadge::OrderStatusBadge(const OrderRow& order, const std::optional<QString>& tableName, QWidget* parent)
    : QWidget(parent)
    , m_look(orderBadgeLook(ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this), order, tableName))
{
    if (orderBadgeKind(order) == OrderBadgeKind::openBill)
        setObjectName(QStringLiteral("order-status-open-bill"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::StatusBadge(m_look.tone, m_look.text, m_look.icon, this));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// One label per payment in the given order; equal pairs are not merged.
QStringList methodPairLabels(
    const AppLocalizations& texts, const std::vector<MethodPaid>& payments, const QString& orderCurrency)
{
    QStringList labels;
    for (const MethodPaid& paid : payments)
        labels << methodText(texts, paid.method, paid.currency, orderCurrency);
    return labels;
}

QString methodIconsText(
    const AppLocalizations& texts, const std::vector<MethodPaid>& payments, const QString& orderCurrency)
{
    if (payments.empty())
        return {};
    const QString first = methodText(texts, payments.front().method, payments.front().currency, orderCurrency);
    if (payments.size() == 1)
        return first;
    // Three payments give the first one's label followed by " +2".
    return first + QStringLiteral(" +") + QString::number(payments.size() - 1);
}

MethodIcons::MethodIcons(std::vector<MethodPaid> payments, QString orderCurrency, bool showText, QWidget* parent)
    : QWidget(parent)
    , m_payments(std::move(payments))
    , m_currency(std::move(orderCurrency))
    , m_showText(showText)
{
    setObjectName(QStringLiteral("method-icons"));
    const AppLocalizations texts = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    // The glyphs are only painted, so the name carries what they mean, including the pairs the
    // short text folds into a number. It is set once, in the language at construction.
    setAccessibleName(methodPairLabels(texts, m_payments, m_currency).join(QStringLiteral(", ")));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A hidden widget also costs its layout no spacing, which a visible one of zero size still
    // would.
    if (m_payments.empty())
        hide();
}

QSize MethodIcons::sizeHint() const
{
    if (m_payments.empty())
        return { 0, 0 };
    const int count = static_cast<int>(m_payments.size());
    // Three payments need 3 * 16 + 2 * 4 = 56 pixels.
    int width = count * kMethodGlyph + (count - 1) * kMethodGap;
    const QFontMetricsF metrics(methodTextStyle(this).font());
    if (m_showText) {
        const QString text = methodIconsText(ui::catalogueOf(this), m_payments, m_currency);
        // The text adds a gap of 6, its width rounded up and one spare pixel: a text 40.2 wide
        // brings 56 to 56 + 6 + 41 + 1 = 104.
        width += 6 + static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 1;
    }
    return { width, std::max(kMethodGlyph, static_cast<int>(std::ceil(metrics.height()))) };
}

// Room for the icons alone, so a narrow layout may squeeze the text, which paintEvent then elides,
// but not the glyphs.
QSize MethodIcons::minimumSizeHint() const
{
    if (m_payments.empty())
        return { 0, 0 };
    const int count = static_cast<int>(m_payments.size());
    return { count * kMethodGlyph + (count - 1) * kMethodGap, sizeHint().height() };
}

void MethodIcons::paintEvent(QPaintEvent*)
{
    if (m_payments.empty())
        return;
    const ui::TarlexTextStyle style = methodTextStyle(this);
    const Qt::LayoutDirection direction = layoutDirection();
    QPainter painter(this);
    painter.setPen(style.color);
    painter.setFont(ui::iconFont(kMethodGlyph - 2));
    int x = 0;
    const int top = (height() - kMethodGlyph) / 2;
    for (const MethodPaid& paid : m_payments) {
        // x counts from the leading edge and visualRect mirrors it for right-to-left: in a widget
        // 100 wide the first box starts at 0, or at 84 when mirrored.
        const QRect box = QStyle::visualRect(direction, rect(), QRect(x, top, kMethodGlyph, kMethodGlyph));
        painter.drawText(box, Qt::AlignCenter, ui::iconText(ui::paymentMethodGlyph(paid.method)));
        x += kMethodGlyph + kMethodGap;
    }
    if (!m_showText)
        return;
    // The loop has already added a gap after the last icon, so it is swapped for the text gap.
    // Three icons leave x at 60, which becomes 62, the 56 + 6 that sizeHint counts.
    x += 6 - kMethodGap;
    // Must be set before the text is elided, because painter.fontMetrics() measures with the
    // current font.
    painter.setFont(style.font());
    const QRect area = QStyle::visualRect(direction, rect(), QRect(x, 0, std::max(0, width() - x), height()));
    const QString text = methodIconsText(ui::catalogueOf(this), m_payments, m_currency);
    const Qt::Alignment align = ui::startAlignment(direction) | Qt::AlignVCenter;
    painter.drawText(
        area, static_cast<int>(align), painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

} // namespace tarlex::shifts
