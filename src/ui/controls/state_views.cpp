/*
 * Builds the widgets that stand in for or annotate content: loading, error and empty views, status
 * badges, banners and danger notes. Tones are turned into glyphs and colours by statusToneIcon and
 * statusColors, which the badges and banners share. The error and empty views stack their parts in
 * a width-limited column that has to be opened and closed by a pair of helpers. Badge measuring
 * and painting are free functions taking a theme, so a badge can also be drawn where there is no
 * badge widget, provided the same label and icon go to both.
 */
#include "ui/controls/state_views.h"

#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/icon_circle.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

QLabel* textLabel(const QString& text, const TarlexTextStyle& style, QWidget* parent, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    // QLabel's default format detects markup, so a message or error detail that contains tags
    // would be rendered as rich text; plain text shows it literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(style.font());
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    // QLabel draws plain text with the WindowText role, so this colours the text without a style
    // sheet.
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    return label;
}

// A column at most 420 wide, centred in the space it gets; the caller ends it with
// endColumn, so that the extra height goes above and below the content, never between its
// parts.
QVBoxLayout* centredColumn(QWidget& owner, QMargins padding)
{
    // Stretches rather than an alignment, so that wrapped texts get the height they need.
    auto* outer = new QHBoxLayout(&owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(&owner);
    // The box has the only non-zero stretch, so it grows first, up to this limit, and the side
    // stretches share what is left: in a 600 wide owner the box gets 420 and each side 90.
    box->setMaximumWidth(420);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addStretch(0);
    outer->addWidget(box, 1);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(padding);
    column->setSpacing(0);
    // First half of a pair: endColumn adds the equal stretch below. With this one alone the extra
    // height would all go above and push the content to the bottom.
    column->addStretch(1);
    return column;
}

// Call it once, after the last part has been added; a part added later would land below the
// closing stretch, away from the rest.
void endColumn(QVBoxLayout& column)
{
    column.addStretch(1);
}

} // namespace

char32_t statusToneIcon(StatusTone tone)
{
    // There is no default label, so a compiler can warn when a new tone is not handled; the return
    // after the switch covers values outside the enumerators.
    switch (tone) {
    case StatusTone::ok:
        return icons::circleCheck.codePoint;
    case StatusTone::warn:
        return icons::triangleAlert.codePoint;
    case StatusTone::danger:
        return icons::circleAlert.codePoint;
    case StatusTone::pending:
        return icons::clock.codePoint;
    case StatusTone::info:
        return icons::info.codePoint;
    }
    return icons::info.codePoint;
}

StatusColors statusColors(const TarlexPalette& p, StatusTone tone)
{
    switch (tone) {
    case StatusTone::ok:
        return { p.tint(p.success), p.successForeground };
    case StatusTone::warn:
        return { p.tint(p.warning), p.warningForeground };
    case StatusTone::danger:
        // Danger sets its own tint strength, 0.12 on a light palette and 0.18 otherwise, while the
        // other tinted tones use the default strength. Pending takes the neutral muted pair
        // instead of a tint.
        return { p.tint(p.danger, p.isLight() ? 0.12 : 0.18), p.dangerForeground };
    case StatusTone::pending:
        return { p.muted, p.mutedForeground };
    case StatusTone::info:
        return { p.tint(p.info), p.infoForeground };
    }
    return { p.muted, p.mutedForeground };
}

LoadingView::LoadingView(QString message, std::chrono::milliseconds delay, QWidget* parent)
    : QWidget(parent)
    , m_message(std::move(message))
    , m_timer(new QTimer(this))
    , m_spin(new QTimer(this))
{
    setObjectName(QStringLiteral("loading-view"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Twelve steps of 30 degrees make a turn, so the ring goes round once every 600 ms. The timer
    // is started only by reveal, so a view still in its delay does not repaint for the animation.
    m_spin->setInterval(50);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
    // Run either directly from the constructor or later by the single-shot timer. The accessible
    // name is set here, so it appears together with the ring and not during the delay.
    const auto reveal = [this] {
        m_shown = true;
        setAccessibleName(this->message());
        m_spin->start();
        update();
    };
    // A zero or negative delay shows the ring at once, without a pass through the event loop.
    if (delay.count() <= 0) {
        reveal();
    } else {
        // The timer is a child: a view removed before its delay never shows anything.
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, reveal);
        m_timer->start(delay);
    }
}

QString LoadingView::message() const
{
    // The fallback text is looked up on each call, so every paint uses the current catalogue; the
    // accessible name keeps the text it got at reveal.
    return m_message.isEmpty() ? catalogueOf(this).commonLoading() : m_message;
}

QSize LoadingView::sizeHint() const
{
    // Ring height, gap and room for a line of text, 78 in all. Painting uses the font's real line
    // height in place of the 30.
    return { 200, 32 + 16 + 30 };
}

void LoadingView::paintEvent(QPaintEvent*)
{
    if (!m_shown) {
        return;
    }
    const TarlexTheme& theme = themeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TarlexTextStyle text = theme.text().bodyMedium.withColor(theme.palette().mutedForeground);
    const int textHeight = static_cast<int>(text.lineHeight());
    // Centres ring, gap and text as one block. At height 200 with a 20 high line, top is (200 -
    // 68) / 2 = 66 and the text starts 48 lower, at 114.
    const int top = (height() - (32 + 16 + textHeight)) / 2;
    // The 3 wide pen straddles the path, so the rectangle is inset by 1.5 on each side (32 - 3 =
    // 29) to keep the stroke inside the 32 square.
    const QRectF ring(width() / 2.0 - 16 + 1.5, top + 1.5, 29, 29);
    painter.setPen(QPen(theme.palette().primary, 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise; the minus sign makes the
    // growing angle turn clockwise. The arc spans 270 degrees and leaves a quarter open, which
    // makes the turning visible.
    painter.drawArc(ring, -m_angle * 16, 270 * 16);
    painter.setPen(text.color);
    painter.setFont(text.font());
    painter.drawText(QRect(0, top + 48, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, message());
}

// The detail label and the retry button are created only when a detail or a handler is given, each
// with its own spacing, so a missing part leaves no gap. An empty message falls back to the
// generic error text.
ErrorView::ErrorView(QString message, QString detail, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("error-view"));
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    const AppLocalizations texts = catalogueOf(parent);
    QVBoxLayout* column = centredColumn(*this, QMargins(24, 24, 24, 24));
    auto* circle = new IconCircle(
        64, p.tint(p.danger, p.isLight() ? 0.1 : 0.18), icons::circleAlert.codePoint, 32, p.dangerForeground, this);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_message = textLabel(
        message.isEmpty() ? texts.commonErrorGeneric() : message, theme.text().titleMedium, this, Qt::AlignCenter);
    m_message->setObjectName(QStringLiteral("error-message"));
    // Adding the label to the column reparents it from the view to the inner box that the layout
    // belongs to, so its geometry is relative to that box.
    column->addWidget(m_message);
    if (!detail.isEmpty()) {
        column->addSpacing(8);
        TarlexTextStyle mono = theme.data().mono.withSize(13).withColor(p.mutedForeground);
        m_detail = textLabel(detail, mono, this, Qt::AlignCenter);
        m_detail->setObjectName(QStringLiteral("error-detail"));
        // A technical text reads left to right in every language.
        m_detail->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(m_detail);
    }
    if (onRetry) {
        column->addSpacing(24);
        m_retry = new AppButton(
            { .label = texts.commonRetry(), .onPressed = std::move(onRetry), .icon = icons::refresh.codePoint }, this);
        m_retry->setObjectName(QStringLiteral("error-retry"));
        column->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
    endColumn(*column);
}

EmptyState::EmptyState(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("empty-state"));
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    const bool compact = m_options.compact;
    // Compact halves the vertical padding and also selects the smaller circle, icon, title style
    // and gaps below. The flag is read from m_options because the parameter has already been moved
    // from.
    QVBoxLayout* column = centredColumn(*this, QMargins(16, compact ? 16 : 32, 16, compact ? 16 : 32));
    m_circle = new IconCircle(circleSize(), p.muted, m_options.icon, compact ? 24 : 32, p.mutedForeground, this);
    column->addWidget(m_circle, 0, Qt::AlignHCenter);
    column->addSpacing(compact ? 12 : 16);
    QLabel* title = textLabel(
        m_options.title, compact ? theme.text().titleSmall : theme.text().titleMedium, this, Qt::AlignCenter);
    title->setObjectName(QStringLiteral("empty-title"));
    column->addWidget(title);
    if (!m_options.message.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(
            textLabel(m_options.message, theme.text().bodySmall.withColor(p.mutedForeground), this, Qt::AlignCenter));
    }
    // A button needs both a label and a handler; with just one of them no button is made.
    if (!m_options.actionLabel.isEmpty() && m_options.onAction) {
        column->addSpacing(compact ? 16 : 24);
        m_action = new AppButton(
            { .label = m_options.actionLabel, .onPressed = m_options.onAction, .icon = m_options.actionIcon }, this);
        m_action->setObjectName(QStringLiteral("empty-action"));
        column->addWidget(m_action, 0, Qt::AlignHCenter);
    }
    endColumn(*column);
}

void EmptyState::paintEvent(QPaintEvent*)
{
}

// An absent icon means the tone's own glyph, while an explicit 0 means no glyph at all; value_or
// keeps the two apart.
StatusBadge::StatusBadge(StatusTone tone, QString label, std::optional<char32_t> icon, QWidget* parent)
    : QWidget(parent)
    , m_tone(tone)
    , m_label(std::move(label))
    , m_icon(icon.value_or(statusToneIcon(tone)))
{
    setObjectName(QStringLiteral("status-badge"));
    setAccessibleName(m_label);
    // The badge does not grow past its hint in a wide layout, but may be squeezed narrower, in
    // which case painting elides the label.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setMinimumHeight(24);
}

// An icon of 0 is none: the label starts where the icon would have stood.
QSize statusBadgeSize(const TarlexTheme& theme, const QString& label, char32_t icon)
{
    // Must stay the same style and weight as in paintStatusBadge, or the measured width would not
    // fit the drawn label.
    const TarlexTextStyle style = theme.text().labelMedium.withWeight(600);
    // The fractional advance, rounded up: the whole-pixel advance of a shaped (Arabic) label can
    // be a fraction short of what the painter needs, and the label would be cut to an ellipsis.
    const QFontMetricsF metrics(style.font());
    // With an advance of 40.2 this gives 41 + 1 = 42. With an icon the badge is then 8 + 18 + 42 +
    // 8 = 76 wide, and painting is left with 76 - 26 - 8 = 42 for the text.
    const int text = static_cast<int>(std::ceil(metrics.horizontalAdvance(label))) + 1;
    const int mark = icon == 0 ? 0 : 14 + 4;
    return { 8 + mark + text + 8, std::max(24, static_cast<int>(std::ceil(metrics.height())) + 4) };
}

void paintStatusBadge(QPainter& painter, const QRect& rect, const TarlexTheme& theme, StatusTone tone,
    const QString& label, char32_t icon, Qt::LayoutDirection direction)
{
    const StatusColors colors = statusColors(theme.palette(), tone);
    // Paired with the restore at the end, so the caller's pen, brush, font, hints and layout
    // direction survive the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    // A radius of half the height turns the ends into semicircles.
    painter.drawRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    painter.setPen(colors.foreground);
    // 26 is the start padding of 8, the 14 wide glyph and the gap of 4, matching the sum in
    // statusBadgeSize.
    const int textStart = icon == 0 ? 8 : 26;
    if (icon != 0) {
        painter.setFont(iconFont(14));
        // The rectangles are laid out left to right and mirrored by visualRect. In a 76 wide badge
        // starting at 0 the glyph stands at 8, or at 54 when the direction is right to left.
        painter.drawText(
            QStyle::visualRect(direction, rect, QRect(rect.left() + 8, rect.top() + (rect.height() - 14) / 2, 14, 14)),
            Qt::AlignCenter, iconText(icon));
    }
    const TarlexTextStyle style = theme.text().labelMedium.withWeight(600);
    painter.setFont(style.font());
    const QRect text = QStyle::visualRect(
        direction, rect, QRect(rect.left() + textStart, rect.top(), rect.width() - textStart - 8, rect.height()));
    painter.setLayoutDirection(direction);
    painter.drawText(text, static_cast<int>(startAlignment(direction) | Qt::AlignVCenter),
        painter.fontMetrics().elidedText(label, Qt::ElideRight, text.width()));
    painter.restore();
}

QSize StatusBadge::sizeHint() const
{
    return statusBadgeSize(themeOf(this), m_label, m_icon);
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStatusBadge(painter, rect(), themeOf(this), m_tone, m_label, m_icon, layoutDirection());
}

AppBanner::AppBanner(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("app-banner"));
    setMinimumHeight(44);
    const TarlexTheme& theme = themeOf(parent);
    const StatusColors colors = statusColors(theme.palette(), m_options.tone);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(0);
    // A caller's icon wins over the tone's glyph, both here and after a later tone change.
    auto* icon = new QLabel(iconText(m_options.icon.value_or(statusToneIcon(m_options.tone))), this);
    icon->setObjectName(QStringLiteral("banner-icon"));
    icon->setFont(iconFont(20));
    QPalette iconPalette = icon->palette();
    iconPalette.setColor(QPalette::WindowText, colors.foreground);
    icon->setPalette(iconPalette);
    m_icon = icon;
    row->addWidget(icon);
    row->addSpacing(8);
    m_message = textLabel(m_options.message, theme.text().bodySmall.withWeight(500), this,
        startAlignment(layoutDirection()) | Qt::AlignVCenter);
    m_message->setObjectName(QStringLiteral("banner-message"));
    row->addWidget(m_message, 1);
    if (!m_options.actionLabel.isEmpty() && m_options.onAction) {
        row->addSpacing(8);
        auto* action = new QToolButton(this);
        action->setObjectName(QStringLiteral("banner-action"));
        action->setText(m_options.actionLabel);
        action->setAutoRaise(true);
        action->setMinimumHeight(44);
        action->setFont(theme.text().bodySmall.withWeight(600).font());
        QPalette actionPalette = action->palette();
        actionPalette.setColor(QPalette::ButtonText, colors.foreground);
        action->setPalette(actionPalette);
        connect(action, &QToolButton::clicked, this, m_options.onAction);
        row->addWidget(action);
        m_action = action;
    }
    setAccessibleName(m_options.message);
}

// Fades only the background to the new tone; the icon and action colours switch at once. Setting
// the current tone again does nothing, so a running fade is not restarted.
void AppBanner::setTone(StatusTone tone)
{
    if (tone == m_options.tone) {
        return;
    }
    // Has to come before the tone changes and the old fade is deleted, since background() reads
    // both. If a fade is halfway, this captures the mixed colour on screen, so the next fade
    // starts there without a jump.
    m_fromBackground = background();
    m_options.tone = tone;
    colourParts();
    delete m_toneFade;
    m_toneFade = new MotionValue(*this, std::chrono::milliseconds(200), QEasingCurve::Linear, 0);
    m_toneFade->setTarget(1);
    update();
}

void AppBanner::colourParts()
{
    const StatusColors colors = statusColors(paletteOf(this), m_options.tone);
    // The glyph follows the tone only when the caller chose none; otherwise just its colour
    // changes.
    if (!m_options.icon.has_value()) {
        m_icon->setText(iconText(statusToneIcon(m_options.tone)));
    }
    QPalette iconPalette = m_icon->palette();
    iconPalette.setColor(QPalette::WindowText, colors.foreground);
    m_icon->setPalette(iconPalette);
    // The action exists only if the banner was made with both a label and a handler.
    if (m_action != nullptr) {
        QPalette actionPalette = m_action->palette();
        actionPalette.setColor(QPalette::ButtonText, colors.foreground);
        m_action->setPalette(actionPalette);
    }
}

QColor AppBanner::background() const
{
    const QColor to = statusColors(paletteOf(this), m_options.tone).background;
    // Before the first tone change there is no fade, and after one has finished its value stays at
    // 1; both give the plain tone colour.
    if (m_toneFade == nullptr || m_toneFade->value() >= 1) {
        return to;
    }
    return mixColors(m_fromBackground, to, m_toneFade->value());
}

void AppBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background());
}

QString offlineBannerText(const QWidget* context, int pending)
{
    const AppLocalizations texts = catalogueOf(context);
    QString text = texts.commonOfflineBanner();
    // A count of zero or less adds nothing, so the banner then shows the offline text alone.
    if (pending >= 1) {
        text += QStringLiteral(" · ") + texts.commonSyncPending(pending);
    }
    return text;
}

AppBanner* makeOfflineBanner(int pending, QWidget* parent)
{
    // The text is composed once from the count given here. Because the icon is set explicitly,
    // setTone would recolour it but keep the glyph.
    auto* banner = new AppBanner(
        { .tone = StatusTone::warn, .message = offlineBannerText(parent, pending), .icon = icons::wifiOff.codePoint },
        parent);
    // Replaces the general name set by the banner's constructor, so lookups by object name must
    // use this one.
    banner->setObjectName(QStringLiteral("offline-banner"));
    return banner;
}

DangerNote::DangerNote(char32_t icon, QString message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("danger-note"));
    const TarlexTheme& theme = themeOf(parent);
    const StatusColors colors = statusColors(theme.palette(), StatusTone::danger);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* glyph = new QLabel(iconText(icon), this);
    glyph->setFont(iconFont(20));
    QPalette palette = glyph->palette();
    palette.setColor(QPalette::WindowText, colors.foreground);
    glyph->setPalette(palette);
    // Top alignment keeps the glyph beside the first line when the message wraps. The message
    // itself uses the normal foreground, and only the glyph takes the danger colour.
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(textLabel(message, theme.text().bodySmall.withColor(theme.palette().foreground), this,
                       startAlignment(layoutDirection()) | Qt::AlignTop),
        1);
    setAccessibleName(message);
}

void DangerNote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(statusColors(paletteOf(this), StatusTone::danger).background);
    // Painted on the note itself, beneath its child labels; the corners outside the 12 radius are
    // left unpainted, so what lies behind shows there.
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace tarlex::ui
