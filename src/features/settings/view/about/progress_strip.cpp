/*
 * Paints a horizontal bar from either a fixed fraction or a phase that a timer advances. The
 * constructor settles which it is, and the timer exists only when there is no fraction and motion
 * is allowed. Otherwise nothing changes after construction, so new progress needs a new strip.
 */
#include "features/settings/view/about/progress_strip.h"

#include "ui/motion.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace tarlex::settings_about {

namespace {

constexpr int kSteps = 60;

} // namespace

ProgressStrip::ProgressStrip(std::optional<double> fraction, QWidget* parent)
    : QWidget(parent)
    , m_fraction(fraction ? std::optional<double>(std::clamp(*fraction, 0.0, 1.0)) : std::nullopt)
{
    setObjectName(QStringLiteral("update-progress"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!m_fraction && !ui::reduceMotion(parent)) {
        m_timer = new QTimer(this);
        m_timer->setInterval(30);
        connect(m_timer, &QTimer::timeout, this, [this] {
            m_phase = (m_phase + 1) % (2 * kSteps);
            update();
        });
        m_timer->start();
    }
}

void ProgressStrip::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::themeOf(this).palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    painter.setBrush(ui::withAlpha(p.primary, 0.15));
    painter.drawRoundedRect(track, radius, radius);
    QRectF filled;
    if (m_fraction) {
        filled = QRectF(0, 0, track.width() * *m_fraction, track.height());
    } else {
        const double width = track.width() * 0.3;
        // Folds the phase into a back-and-forth step: phase 45 gives step 45, 60 gives the far
        // end, and 90 gives 30 on the way back.
        const int step = m_phase < kSteps ? m_phase : 2 * kSteps - m_phase;
        filled = QRectF((track.width() - width) * step / kSteps, 0, width, track.height());
    }
    if (filled.width() <= 0)
        return;
    // Mirrors the fill: in a track 120 wide, a part from 0 to 30 moves to 90 to 120.
    if (layoutDirection() == Qt::RightToLeft)
        filled.moveRight(track.right() - filled.left());
    QPainterPath clip;
    clip.addRoundedRect(track, radius, radius);
    painter.setClipPath(clip);
    painter.setBrush(p.primary);
    painter.drawRoundedRect(filled, radius, radius);
}

} // namespace tarlex::settings_about
