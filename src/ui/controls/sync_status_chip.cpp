/*
 * Draws the sync state as a rounded pill holding an icon and, unless compact, a short label.
 * syncChipLook turns the indicator and counts into a tone, an icon and two labels once, at
 * construction; the long label becomes the tooltip and accessible name. pillSize measures the
 * pill, sizeHint surrounds it with a larger click area, and pillRect centres it for paintEvent.
 * Measuring and painting share the same paddings, so a change to one must be made in the other.
 */
#include "ui/controls/sync_status_chip.h"

#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace tarlex::ui {

namespace {

// Used for both measuring and painting, so the widths agree. The line height set here also feeds
// the pill's height; the colour does not affect the size, which is why pillSize passes an empty
// one.
TarlexTextStyle labelStyle(const TarlexTheme& theme, const QColor& color)
{
    TarlexTextStyle style = tarlexNumericStyle(theme.text().labelMedium.withWeight(600).withColor(color));
    style.height = 1.2;
    return style;
}

} // namespace

SyncChipLook syncChipLook(const AppLocalizations& t, SyncIndicator indicator, int pending, int rejected)
{
    switch (indicator) {
    case SyncIndicator::synced:
        return { StatusTone::ok, icons::cloudCheck.codePoint, t.commonSynced(), t.commonSynced() };
    case SyncIndicator::syncing:
        return { StatusTone::info, icons::refresh.codePoint, t.commonSyncing(), t.commonSyncing() };
    case SyncIndicator::pending:
        return { StatusTone::pending, icons::cloudUpload.codePoint, QString::number(pending),
            t.commonSyncPending(pending) };
    case SyncIndicator::offline:
        return { StatusTone::warn, icons::cloudOff.codePoint, t.commonOffline(), t.commonOffline() };
    case SyncIndicator::attention:
        // Without a positive count there is no number to show, so a text stands in for it: 0 gives
        // the generic wording, 3 gives "3" with the counted sentence.
        if (rejected < 1) {
            return { StatusTone::warn, icons::cloudAlert.codePoint, t.syncAttentionShort(), t.syncAttentionGeneric() };
        }
        return { StatusTone::warn, icons::cloudAlert.codePoint, QString::number(rejected),
            t.syncAttentionCount(rejected) };
    }
    // Reached only by a value outside the cases above; it yields empty labels.
    return { StatusTone::ok, icons::cloudCheck.codePoint, {}, {} };
}

// The look is computed from m_options because the parameter has already been moved from. This
// needs m_options to be declared before m_look, as members are initialised in declaration order.
SyncStatusChip::SyncStatusChip(SyncStatusChipOptions options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
    , m_look(syncChipLook(catalogueOf(parent), m_options.indicator, m_options.pending, m_options.rejected))
{
    setObjectName(QStringLiteral("sync-chip"));
    setToolTip(m_look.longLabel);
    setAccessibleName(m_look.longLabel);
    setEnabled(true);
    // A chip without a callback takes no keyboard focus, and its clicks do nothing.
    setFocusPolicy(m_options.onTap ? Qt::StrongFocus : Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_options.onTap) {
            m_options.onTap();
        }
    });
}

QSize SyncStatusChip::pillSize() const
{
    const int side = m_options.compact ? 4 : 12;
    // Two side paddings plus the 16 pixel icon. Compact gives 4 * 2 + 16 = 24, raised to 32 below;
    // a label 30 wide gives 40 + 4 + 30 + 4 = 78.
    int width = side * 2 + 16;
    if (!m_options.compact) {
        const TarlexTextStyle style = labelStyle(themeOf(this), {});
        // A little slack: shaped Arabic text can draw wider than its measured advance.
        width += 4 + QFontMetrics(style.font()).horizontalAdvance(m_look.shortLabel) + 4;
    }
    const int height = std::max(32, 4 + int(labelStyle(themeOf(this), {}).lineHeight()) + 4);
    return { std::max(32, width), height };
}

// The widget is at least 44 by 44 even when the pill is 32 high, leaving a clickable margin around
// it.
QSize SyncStatusChip::sizeHint() const
{
    const QSize pill = pillSize();
    return { std::max(44, pill.width()), std::max(44, pill.height()) };
}

QRect SyncStatusChip::pillRect() const
{
    const QSize pill = pillSize();
    // A widget narrower than the pill shrinks it instead of letting its ends be cut off; the
    // height is not limited this way.
    const int w = std::min(pill.width(), width());
    return { (width() - w) / 2, (height() - pill.height()) / 2, w, pill.height() };
}

void SyncStatusChip::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    const StatusColors colors = statusColors(theme.palette(), m_look.tone);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect pill = pillRect();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    painter.fillPath(shape, colors.background);
    if (isDown()) {
        painter.fillPath(shape, withAlpha(colors.foreground, 0.12));
    }
    const int side = m_options.compact ? 4 : 12;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect inner = pill.adjusted(side, 0, -side, 0);
    const QFont textFont = labelStyle(theme, colors.foreground).font();
    // The extra 4 is the same slack pillSize adds; without it the label would be elided at its
    // natural size.
    const int textWidth = m_options.compact ? 0 : QFontMetrics(textFont).horizontalAdvance(m_look.shortLabel) + 4;
    // For a label 30 wide the inner width is 78 - 24 = 54 and the content 16 + 4 + 34 = 54, an
    // exact fit. In a narrower pill the content is cut to the inner width.
    const int contentWidth = std::min(inner.width(), 16 + (m_options.compact ? 0 : 4 + textWidth));
    const int startX = inner.x() + (inner.width() - contentWidth) / 2;
    const QRect icon = rtl ? QRect(startX + contentWidth - 16, pill.y(), 16, pill.height())
                           : QRect(startX, pill.y(), 16, pill.height());
    painter.setPen(colors.foreground);
    painter.setFont(iconFont(16));
    painter.drawText(icon, Qt::AlignCenter, iconText(m_look.icon));
    if (!m_options.compact) {
        // What remains after the icon's 16 pixels and the gap of 4. In a widget 60 wide the
        // content is 36, so a label gets 16 and is elided if longer.
        const int room = contentWidth - 20;
        const QRect text
            = rtl ? QRect(startX, pill.y(), room, pill.height()) : QRect(startX + 20, pill.y(), room, pill.height());
        painter.setFont(textFont);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(textFont).elidedText(m_look.shortLabel, Qt::ElideRight, room));
    }
}

} // namespace tarlex::ui
