/*
 * Builds a focusable row of title, hint and painted knob, and turns a click, Space or Return into
 * a call of the owner's callback with the opposite of the shown value. The value is set once in
 * the constructor and not changed here, so a second click on the same row reports the same new
 * value again. To show a change, the owner builds a new row.
 */
#include "features/tables/face/reservations_switch.h"

#include "ui/catalogue.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::tables_screens {

namespace {

// The switch itself: a track with a knob at the end of its position.
class SwitchKnob final : public QAbstractButton {
public:
    SwitchKnob(bool on, QWidget* parent)
        : QAbstractButton(parent)
    {
        // Being checkable makes the base class flip the state on a click before it emits clicked;
        // the row's handler relies on that order when it puts the old value back.
        setCheckable(true);
        setChecked(on);
        setFixedSize(52, 32);
        // The row around it takes the keyboard focus, so the pair is one tab stop.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& palette = ui::themeOf(this).palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        // The inset leaves a track of 50 by 30, so a radius of 15 gives fully round ends.
        track.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
        p.fillPath(track, isChecked() ? palette.primary : palette.input);
        // "On" sits at the end of the reading direction. Left to right, an "on" knob starts at 52
        // - 29 = 23 and ends at 49, 3 short of the edge; right to left, "on" starts at 3.
        const bool end = isChecked() != (layoutDirection() == Qt::RightToLeft);
        const QRectF knob(end ? width() - 29 : 3, 3, 26, 26);
        p.setBrush(isChecked() ? palette.primaryForeground : palette.background);
        p.setPen(Qt::NoPen);
        p.drawEllipse(knob);
    }
};

} // namespace

ReservationsSwitch::ReservationsSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("reservations-switch"));
    setMinimumHeight(48);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel* title = ui::plainTextLabel(l.tablesReservationsSwitch(), theme.text().bodyLarge.withWeight(600), this);
    // Clicks on the texts go through to the row, which handles the release itself.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    QLabel* hint = ui::plainTextLabel(
        l.tablesReservationsSignupHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    hint->setWordWrap(true);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(hint);
    row->addLayout(texts, 1);
    m_toggle = new SwitchKnob(value, this);
    m_toggle->setObjectName(QStringLiteral("reservations-switch-toggle"));
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        // The owner decides: until it builds the row again the old value shows.
        m_toggle->setChecked(m_value);
        if (m_onChanged)
            m_onChanged(!m_value);
    });
    row->addWidget(m_toggle);
    // One control for assistive technology: the title, the hint and the state together.
    setAccessibleName(l.tablesReservationsSwitch());
    setAccessibleDescription(l.tablesReservationsSignupHint());
}

void ReservationsSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the row and released outside changes nothing. A left click on
    // the knob is consumed by the button and does not get here, so it is reported once.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onChanged)
        m_onChanged(!m_value);
}

void ReservationsSwitch::keyPressEvent(QKeyEvent* event)
{
    // Without a callback the keys count as unhandled and go on to the base class.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_onChanged) {
        m_onChanged(!m_value);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReservationsSwitch::paintEvent(QPaintEvent*)
{
    // At rest the row paints nothing of its own; the faint rounded background marks hover or
    // keyboard focus.
    if (!underMouse() && !hasFocus())
        return;
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    p.fillPath(path, palette.tint(palette.foreground, 0.05));
}

} // namespace tarlex::tables_screens
