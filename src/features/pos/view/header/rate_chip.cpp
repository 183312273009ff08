/*
 * Turns the till's setup into a small state of tone, message and text, and draws it as a
 * pill-shaped button. The free function does the deciding, so the widget merely stores its result.
 * The constructor takes that state once, and size, tooltip and painting all read the stored copy;
 * a changed rate or a later hour therefore needs a new chip.
 */
#include "features/pos/view/header/rate_chip.h"

#include "core/format/number.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_paint.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QPainter>

#include <cmath>

namespace tarlex::pos {

std::optional<RateChipState> rateChipState(
    const AppLocalizations& l, const PosSetup& setup, const QDateTime& now, bool compact, const QString& localeTag)
{
    if (!setup.secondary)
        return std::nullopt;
    RateChipState state;
    // A missing rate is settled first, since the age is asked for only when there is a rate. A
    // fresh rate leaves the tone unset, which the painting reads as the neutral look.
    if (!setup.rate) {
        state.tone = ui::StatusTone::warn;
        state.message = l.posRateMissing(*setup.secondary);
    } else {
        switch (setup.rateAge(now)) {
        case RateAge::old:
            state.tone = ui::StatusTone::danger;
            state.message = l.posRateAgeDanger();
            break;
        case RateAge::stale:
            state.tone = ui::StatusTone::warn;
            state.message = l.posRateAgeWarn();
            break;
        case RateAge::fresh:
            state.message = l.ordersRate();
            break;
        }
    }
    // The rate is held in millionths: 12'500'000 becomes 12.5 before formatting. The compact text
    // drops the "1 X = " part and keeps the number and the sale currency.
    const QString number = setup.rate
        ? formatDecimal(static_cast<double>(setup.rate->rateMicros) / 1'000'000.0, localeTag)
        : QStringLiteral("?");
    state.text = compact
        ? number + u' ' + setup.currency
        : QStringLiteral("1 ") + *setup.secondary + QStringLiteral(" = ") + number + u' ' + setup.currency;
    return state;
}

RateChip::RateChip(
    const PosSetup& setup, const QDateTime& now, std::function<void()> onTap, bool compact, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("pos-rate-chip"));
    const AppLocalizations l = ui::catalogueOf(parent);
    m_state = rateChipState(l, setup, now, compact, ui::moneyLocaleTag(parent));
    setVisible(m_state.has_value());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (m_state) {
        setToolTip(m_state->message);
        setAccessibleName(
            l.ordersRate() + QStringLiteral(": ") + m_state->text + QStringLiteral(". ") + m_state->message);
    }
    // An empty callback is allowed and makes a tap do nothing; calling it unchecked would throw.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

QSize RateChip::sizeHint() const
{
    if (!m_state)
        return { 0, 0 };
    const double text = textWidth(posNumberFont(this, 14, 600), m_state->text);
    // Left pad 8, icon 16, gap 4, text, right pad 12: a text 90.3 wide gives 130.3, rounded up to
    // 131 so that it is not cut. The paddings must match those in the painting.
    return { static_cast<int>(std::ceil(8 + 16 + 4 + text + 12)), 44 };
}

void RateChip::paintEvent(QPaintEvent*)
{
    if (!m_state)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    QColor background = palette.muted;
    QColor icon = palette.mutedForeground;
    QColor ink = palette.foreground;
    if (m_state->tone) {
        const ui::StatusColors colors = ui::statusColors(palette, *m_state->tone);
        background = colors.background;
        icon = colors.foreground;
        ink = colors.foreground;
    }
    // The pill is 26.2 high and centred, so in a height of 44 it starts at 8.9 and the rest stays
    // tappable.
    const double pillHeight = 14 * 1.3 + 8;
    const QRectF pill(0, (height() - pillHeight) / 2, width(), pillHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF iconBox(rtl ? pill.right() - 8 - 16 : pill.left() + 8, pill.top(), 16, pill.height());
    if (m_state->tone) {
        painter.save();
        painter.setFont(ui::iconFont(16));
        painter.setPen(icon);
        painter.drawText(iconBox, Qt::AlignCenter, ui::iconText(ui::statusToneIcon(*m_state->tone)));
        painter.restore();
    } else {
        drawIcon(painter, iconBox, pos_icons::rate, 16, icon);
    }
    const QRectF textBox = rtl
        ? QRectF(pill.left() + 12, pill.top(), iconBox.left() - 4 - pill.left() - 12, pill.height())
        : QRectF(iconBox.right() + 4, pill.top(), pill.right() - 12 - iconBox.right() - 4, pill.height());
    // The side is already chosen for the layout direction; the absolute flag keeps Qt from
    // mirroring it again.
    drawFitted(painter, textBox, m_state->text, posNumberFont(this, 14, 600), ink,
        (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
}

} // namespace tarlex::pos
