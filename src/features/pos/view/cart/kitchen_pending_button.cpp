/*
 * Shows how many kitchen tickets are owed and hides itself when there are none. A subscriber
 * watches kitchenPendingProvider and calls refresh(), which reads the count from the container and
 * derives the label, visibility and size from it; painting uses only what refresh() stored. A
 * press just runs the callback, so the number changes only by way of the provider.
 */
#include "features/pos/view/cart/kitchen_pending_button.h"

#include "features/pos/state/kitchen_pending.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarlex::pos {

namespace {

constexpr int kCompactSize = 48;
constexpr int kFullHeight = 44;

} // namespace

// The container is kept by reference and must outlive the button.
KitchenPendingButton::KitchenPendingButton(
    state::ProviderContainer& container, std::function<void()> onPressed, bool compact, QWidget* parent)
    : QAbstractButton(parent)
    , m_container(container)
    , m_onPressed(std::move(onPressed))
    , m_compact(compact)
    , m_subscriber(std::make_unique<ui::ProviderSubscriber>(container, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("kitchen-pending"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
    // Watching only covers later changes, so the explicit refresh() supplies the first count,
    // label and visibility.
    m_subscriber->watch(kitchenPendingProvider);
    refresh();
}

// Defined here because the header only declares ProviderSubscriber, and the unique_ptr needs the
// complete type to delete it.
KitchenPendingButton::~KitchenPendingButton() = default;

void KitchenPendingButton::refresh()
{
    m_count = kitchenPendingTickets(m_container.read(kitchenPendingProvider));
    const AppLocalizations texts = ui::catalogueOf(this);
    const QString label = texts.kitchenLabelCount(texts.posTablesPrintKitchen(), QString::number(m_count));
    setText(label);
    setAccessibleName(label);
    // The compact form paints no label, so the tooltip carries it.
    setToolTip(m_compact ? label : QString());
    // With nothing owed the control takes no space. Shown again only inside a parent, so that
    // it never opens as a window of its own.
    if (m_count == 0)
        hide();
    else if (parentWidget())
        show();
    // The full form's width follows the label, which changes with the count.
    updateGeometry();
    update();
}

QSize KitchenPendingButton::sizeHint() const
{
    if (m_compact)
        return { kCompactSize, kCompactSize };
    const QFontMetrics metrics(ui::themeOf(this).text().labelLarge.font());
    // Margins, icon and gap take 58 pixels, so a label 120 wide asks for 178.
    return { 16 + 18 + 8 + metrics.horizontalAdvance(text()) + 16, kFullHeight };
}

QSize KitchenPendingButton::minimumSizeHint() const
{
    return m_compact ? QSize(kCompactSize, kCompactSize) : QSize(16 + 18 + 8 + 40 + 16, kFullHeight);
}

void KitchenPendingButton::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    // The tint doubles while the button is held down.
    painter.fillPath(shape, p.tint(p.warning, isDown() ? 0.24 : 0.12));
    painter.setPen(QPen(p.warning, hasFocus() ? 2 : 1));
    painter.drawPath(shape);
    const QColor ink = p.isLight() ? p.warningForeground : p.warning;

    if (m_compact) {
        painter.setPen(ink);
        painter.setFont(ui::iconFont(20));
        painter.drawText(rect(), Qt::AlignCenter, ui::iconText(ui::icons::printer.codePoint));
        // The badge sits at the top end corner; its digits always read left to right.
        const QString digits = QString::number(m_count);
        const QFont font = theme.text().labelSmall.withWeight(700).font();
        const QFontMetrics metrics(font);
        // The minimum of 18 equals the badge height, so one digit sits in a circle; digits 24 wide
        // stretch it to a pill of 32.
        const int badgeW = std::max(18, metrics.horizontalAdvance(digits) + 8);
        const QRectF badge(rtl ? 2 : width() - badgeW - 2, 2, badgeW, 18);
        QPainterPath pill;
        pill.addRoundedRect(badge, 9, 9);
        painter.fillPath(pill, p.warning);
        painter.setPen(p.warningForeground);
        painter.setFont(font);
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(badge, Qt::AlignCenter, digits);
        return;
    }

    // At a width of 178, right to left puts the icon at 144 and the text at 16 to 136, which
    // leaves the same gap of 8 as left to right.
    const QRect iconBox(rtl ? width() - 16 - 18 : 16, 0, 18, height());
    painter.setPen(ink);
    painter.setFont(ui::iconFont(18));
    painter.drawText(iconBox, Qt::AlignCenter, ui::iconText(ui::icons::printer.codePoint));
    const QFont font = theme.text().labelLarge.font();
    painter.setFont(font);
    // Below a width of 58 the difference would be negative, so it stops at 0.
    const int textWidth = std::max(0, width() - 16 - 18 - 8 - 16);
    const QRect textBox(rtl ? 16 : 16 + 18 + 8, 0, textWidth, height());
    // AlignAbsolute keeps Qt from mirroring the side that `rtl` has already picked.
    painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
        QFontMetrics(font).elidedText(text(), Qt::ElideRight, textWidth));
}

} // namespace tarlex::pos
