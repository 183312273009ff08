/*
 * Draws the pills, header line and check badge with which a user picks one value out of a few. A
 * tap on a pill runs the handler it was given and leaves the selection alone; the owner answers by
 * calling setSelected, which flips the state at once and lets a progress value between 0 and 1 run
 * after it. Painting mixes its colours by that progress, while the check mark, the font weight and
 * the size hint follow the state directly. The size hints and the paint code share their paddings
 * and must change together.
 */
#include "ui/controls/choice_pill.h"

#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tarlex::ui {

namespace {

constexpr char32_t kCheckIcon = icons::check.codePoint;
constexpr char32_t kPlusIcon = icons::plus.codePoint;
constexpr int kMinHeight = 44;

// Half the height as the corner radius makes the ends semicircles: a 44-pixel pill inset by half a
// pixel on each side is 43 high, so the radius is 21.5.
QPainterPath stadium(const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

} // namespace

KChoicePill::KChoicePill(KChoicePillOptions options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
    , m_progress(m_options.selected ? 1 : 0)
{
    // setChecked is ignored on a button that is not checkable, so the order matters. The empty
    // nextCheckState keeps a click from flipping the checked state, which is left to setSelected.
    setCheckable(true);
    setChecked(m_options.selected);
    setEnabled(static_cast<bool>(m_options.onTap));
    setText(m_options.label);
    setAccessibleName(m_options.label);
    setFocusPolicy(Qt::StrongFocus);
    setFocusRingShape(*this, RingBase::stadium());
    setProperty("exclusiveGroup", m_options.exclusive);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_options.onTap) {
            m_options.onTap();
        }
    });
}

void KChoicePill::setSelected(bool selected)
{
    if (selected == m_options.selected) {
        return;
    }
    m_options.selected = selected;
    setChecked(selected);
    const auto duration = motion(this, std::chrono::milliseconds(180));
    if (duration.count() == 0) {
        m_progress = selected ? 1 : 0;
        update();
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_progress = v.toDouble();
            update();
        });
    }
    m_animation->stop();
    m_animation->setDuration(int(duration.count()));
    // It starts from the progress reached so far, not from 0 or 1: a pill deselected at 0.6 fades
    // from 0.6 to 0 without a jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
}

double KChoicePill::opacity() const
{
    return !m_options.selected && !m_options.onTap ? 0.45 : 1.0;
}

// These must stay the two colours that paintEvent mixes for the fill, or the reported colour would
// differ from the one drawn.
QColor KChoicePill::fillColor() const
{
    const TarlexPalette& p = paletteOf(this);
    return m_options.selected ? p.primary : p.card;
}

// sizeHint and paintEvent both ask this, so room is reserved exactly when something is drawn. A
// selected pill needs the slot even without an icon or dot, for its check mark.
bool KChoicePill::hasLeading() const
{
    return m_options.selected || m_options.leadingIcon || m_options.leadingDot;
}

QSize KChoicePill::sizeHint() const
{
    const TarlexTheme& theme = themeOf(this);
    QFont font = theme.text().labelLarge.withWeight(m_options.selected ? 700 : 500).font();
    // Start padding, 16-pixel mark and gap make 36 with a leading element, 16 without; then come
    // 16 at the end, the label and 2 spare pixels. A 50-pixel label alone gives 16 + 16 + 50 + 2 =
    // 84, with a leading dot 36 + 16 + 50 + 2 = 104.
    int width = (hasLeading() ? 12 + 16 + 8 : 16) + 16 + QFontMetrics(font).horizontalAdvance(text()) + 2;
    if (!m_options.trailing.isEmpty()) {
        width += 4
            + QFontMetrics(withIconGlyphs(theme.text().labelSmall.font()))
                  .horizontalAdvance(withIconSymbols(m_options.trailing));
    }
    return { width, kMinHeight };
}

QSize KChoicePill::minimumSizeHint() const
{
    return { kMinHeight, kMinHeight };
}

void KChoicePill::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    const TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const double t = m_progress;
    const QColor content = mixColors(p.foreground, p.primaryForeground, t);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = stadium(box);
    painter.fillPath(shape, mixColors(p.card, p.primary, t));
    if (isDown()) {
        painter.fillPath(shape, withAlpha(content, 0.12));
    }
    painter.setPen(QPen(mixColors(p.border, p.primary, t), 1));
    painter.drawPath(shape);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool leading = hasLeading();
    int x = leading ? 12 : 16;
    const int end = width() - 16;
    // x counts from the leading edge in both directions; place turns it into a rectangle and moves
    // it on, so the calls must follow reading order. With width 200, x 12 and w 16 the left edge
    // is 12, or 200 - 12 - 16 = 172 from right to left.
    auto place = [&](int w) {
        QRect r = rtl ? QRect(width() - x - w, 0, w, height()) : QRect(x, 0, w, height());
        x += w;
        return r;
    };
    if (leading) {
        const QRect r = place(16);
        // The state decides, not the progress: the check mark replaces the icon or dot at the
        // first frame while the colours still blend.
        if (m_options.selected) {
            painter.setPen(content);
            painter.setFont(iconFont(16));
            painter.drawText(r, Qt::AlignCenter, iconText(kCheckIcon));
        } else if (m_options.leadingIcon) {
            painter.setPen(content);
            painter.setFont(iconFont(16));
            painter.drawText(r, Qt::AlignCenter, iconText(*m_options.leadingIcon));
        } else if (m_options.leadingDot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*m_options.leadingDot);
            painter.drawEllipse(QRectF(r.center().x() - 5, r.center().y() - 5, 10, 10));
        }
        x += 8;
    }
    // A caret after the label is the icon face's.
    const QFont trailingFont = withIconGlyphs(theme.text().labelSmall.font());
    const QString trailing = withIconSymbols(m_options.trailing);
    // Holds the 4-pixel gap as well. It is taken off the label's room first, so a narrow pill
    // shortens the label and not the trailing text.
    const int trailingWidth = trailing.isEmpty() ? 0 : 4 + QFontMetrics(trailingFont).horizontalAdvance(trailing);
    const QFont labelFont = theme.text().labelLarge.withWeight(m_options.selected ? 700 : 500).font();
    const int labelRoom = std::max(0, end - x - trailingWidth);
    // The button's text, not the options' label: a language switch says the text again.
    const QString label = QFontMetrics(labelFont).elidedText(text(), Qt::ElideRight, labelRoom);
    const int labelWidth = std::min(labelRoom, QFontMetrics(labelFont).horizontalAdvance(label) + 1);
    painter.setFont(labelFont);
    painter.setPen(content);
    // The side is already chosen for the direction; AlignAbsolute keeps Qt from mirroring it
    // again.
    painter.drawText(
        place(labelWidth), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, label);
    if (trailingWidth > 0) {
        x += 4;
        painter.setFont(trailingFont);
        painter.setPen(withAlpha(content, 0.75));
        painter.drawText(place(trailingWidth - 4), Qt::AlignCenter, trailing);
    }
}

KAddPill::KAddPill(QString label, char32_t icon, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon ? icon : kPlusIcon)
{
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setFocusRingShape(*this, RingBase::stadium());
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The handler lives in the connection, not in a member. An empty one leaves the pill enabled
    // and a click without effect.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) {
            onTap();
        }
    });
}

QSize KAddPill::sizeHint() const
{
    const QFont font = themeOf(this).text().labelLarge.withWeight(600).font();
    return { 12 + 16 + 4 + QFontMetrics(font).horizontalAdvance(text()) + 16 + 2, kMinHeight };
}

void KAddPill::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    const TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = stadium(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (isDown()) {
        painter.fillPath(shape, withAlpha(p.primary, 0.12));
    }
    painter.setPen(QPen(p.border, 1));
    painter.drawPath(shape);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect icon = rtl ? QRect(width() - 28, 0, 16, height()) : QRect(12, 0, 16, height());
    painter.setPen(p.primary);
    painter.setFont(iconFont(16));
    painter.drawText(icon, Qt::AlignCenter, iconText(m_icon));
    const QFont font = theme.text().labelLarge.withWeight(600).font();
    painter.setFont(font);
    // The paddings of sizeHint without its 2 spare pixels: a 50-pixel label asks for 100, which
    // leaves 100 - 48 = 52 here. Below 48 the room is held at 0.
    const int room = std::max(0, width() - 12 - 16 - 4 - 16);
    const QRect label = rtl ? QRect(16, 0, room, height()) : QRect(32, 0, room, height());
    painter.drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
        QFontMetrics(font).elidedText(text(), Qt::ElideRight, room));
}

KChoiceHeader::KChoiceHeader(
    const QString& title, const QString& summary, bool empty, std::optional<QColor> dot, QWidget* parent)
    : QWidget(parent)
{
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(theme.text().labelMedium.withWeight(600).font());
    titleLabel->setStyleSheet(QStringLiteral("color: %1").arg(p.foreground.name()));
    row->addWidget(titleLabel);
    row->addSpacing(12);
    row->addStretch(1);
    if (dot) {
        auto* dotLabel = new QLabel(this);
        dotLabel->setFixedSize(10, 10);
        // Half of the 10-pixel side as radius makes the square a circle. name() gives #RRGGBB, so
        // any transparency of the colour is dropped.
        dotLabel->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px").arg(dot->name()));
        row->addWidget(dotLabel);
        row->addSpacing(4);
    }
    auto* summaryLabel = new QLabel(summary, this);
    summaryLabel->setObjectName(QStringLiteral("choice-summary"));
    summaryLabel->setTextFormat(Qt::PlainText);
    summaryLabel->setFont(theme.text().labelMedium.withWeight(empty ? 500 : 700).font());
    summaryLabel->setStyleSheet(QStringLiteral("color: %1").arg((empty ? p.mutedForeground : p.primary).name()));
    // As wide as its text, so that the colour dot stands beside it at the end of the row; the
    // room before them takes the rest.
    summaryLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    summaryLabel->setMinimumWidth(0);
    summaryLabel->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    row->addWidget(summaryLabel);
}

ChoiceMark::ChoiceMark(bool selected, QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
{
    setFixedSize(20, 20);
    setObjectName(selected ? QStringLiteral("mark-on") : QStringLiteral("mark-off"));
}

void ChoiceMark::setSelected(bool selected)
{
    m_selected = selected;
    // The object name carries the state too, so it must change together with m_selected.
    setObjectName(selected ? QStringLiteral("mark-on") : QStringLiteral("mark-off"));
    update();
}

void ChoiceMark::paintEvent(QPaintEvent*)
{
    const TarlexPalette& p = paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        // The selected pill's two colours change places here: a primary check mark on a
        // primaryForeground disc.
        painter.setBrush(p.primaryForeground);
        painter.drawEllipse(QRectF(0, 0, 20, 20));
        painter.setPen(p.primary);
        painter.setFont(iconFont(14));
        painter.drawText(rect(), Qt::AlignCenter, iconText(kCheckIcon));
    } else {
        painter.setPen(QPen(withAlpha(p.mutedForeground, 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The 1.5-pixel pen reaches 0.75 to each side of the circle's line, so 0.75 + 18.5 + 0.75
        // fills the 20-pixel box exactly.
        painter.drawEllipse(QRectF(0.75, 0.75, 18.5, 18.5));
    }
}

} // namespace tarlex::ui
