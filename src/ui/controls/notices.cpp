/*
 * Shows one notice at a time in a window, as a pill that slides and fades in near the top and
 * leaves after a time set by its kind. Notices finds or makes the window's NoticeLayer; start()
 * builds a NoticePill, places it and runs the timer and animation. hide(), called by the timer, a
 * click or a caller, ends in finish(), which dismantles the layer. NoticeAnchor marks a widget
 * that notices must make room for, and its changes queue a new place(). The anchors and shown
 * layers are unlocked static lists, so all of this belongs to the interface thread.
 */
#include "ui/controls/notices.h"

#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/language_follow.h"
#include "ui/motion.h"
#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

using std::chrono::milliseconds;

constexpr double kMaxPillWidth = 420;
constexpr double kPillWidthShare = 0.92;
constexpr double kMinPillHeight = 40;
constexpr int kShowMs = 180;
constexpr int kHideMs = 140;
// The object name of the pill. The layer goes by kNoticeHostName, and the two must differ because
// layerOf() casts whatever it finds by that name.
const char* const kNoticeLayerName = "notice-layer";

TarlexTextStyle messageStyle(const TarlexTheme& theme)
{
    return theme.text().bodyMedium.withWeight(500).withColor(theme.palette().popoverForeground);
}

// Estimates the height from the message alone, for the test in placeFor(). The width loses 60 for
// margins, icon and gap (16 + 16 + 20 + 8), 40 for the close button with its gap, and 96 for a
// single action: an error with one action at 420 leaves 224 for the text.
double pillHeight(const QString& message, NoticeKind kind, int actionCount, const TarlexTheme& theme,
    Qt::LayoutDirection direction, double maxWidth)
{
    double textWidth = maxWidth - 60;
    if (kind == NoticeKind::error) {
        textWidth -= 40;
    }
    if (actionCount == 1) {
        textWidth -= 96;
    }
    // A narrow window could leave nothing or less than nothing to wrap in.
    textWidth = std::max(textWidth, 40.0);
    const QFontMetricsF metrics(messageStyle(theme).font());
    const int flags = Qt::TextWordWrap | ui::startAlignment(direction);
    const double textHeight = metrics.boundingRect(QRectF(0, 0, textWidth, 1e6), flags, message).height();
    // The 16 matches the 8 pixels of padding above and below the message label.
    double height = textHeight + 16;
    if (actionCount >= 2) {
        // A button row 36 high, plus the 4 pixel margins the pill has above and below when it
        // holds two or more actions.
        height += 44;
    }
    return std::max(height, kMinPillHeight);
}

double onePillHeight(const TarlexTheme& theme)
{
    return std::max(QFontMetricsF(messageStyle(theme).font()).height() + 16, kMinPillHeight);
}

// An anchor counts only while its widget is visible, has a width and lies in this window;
// placeFor() maps its position into the window, which needs the widget to be inside it.
bool anchorUsable(const NoticeAnchor& anchor, const QWidget& window)
{
    const QWidget* widget = anchor.widget();
    return widget != nullptr && widget->window() == &window && widget->isVisible() && widget->width() > 0;
}

// Kept in order of construction, which currentAnchor() relies on to prefer the newest.
std::vector<NoticeAnchor*>& anchors()
{
    static std::vector<NoticeAnchor*> list;
    return list;
}

// The newest usable sheet wins over every other anchor, even a newer one, and without a sheet the
// newest usable anchor is taken. Null when none is usable.
const NoticeAnchor* currentAnchor(const QWidget& window)
{
    std::vector<const NoticeAnchor*> usable;
    for (const NoticeAnchor* anchor : anchors()) {
        if (anchorUsable(*anchor, window)) {
            usable.push_back(anchor);
        }
    }
    if (usable.empty()) {
        return nullptr;
    }
    for (auto it = usable.rbegin(); it != usable.rend(); ++it) {
        if ((*it)->sheet()) {
            return *it;
        }
    }
    return usable.back();
}

class NoticePill;

// The layer of one window: it holds the pill while a notice is shown, and goes away with it.
class NoticeLayer final : public QObject {
public:
    explicit NoticeLayer(QWidget& window);
    ~NoticeLayer() override;
    Q_DISABLE_COPY_MOVE(NoticeLayer)

    void start(const QString& message, NoticeKind kind, std::vector<NoticeAction> actions, const TarlexTheme& theme,
        Qt::LayoutDirection direction, bool reduce);
    void hide();
    void place();
    // The pill said its texts in a new language: its message is measured again.
    void retexted();
    NoticePill* pill() const { return m_pill; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();
    void applyProgress(double value);

    QPointer<QWidget> m_window;
    QPointer<NoticePill> m_pill;
    QTimer* m_timer;
    QVariantAnimation* m_animation;
    QString m_message;
    NoticeKind m_kind = NoticeKind::info;
    int m_actionCount = 0;
    // Holds the place until start() sets the real theme; place() does nothing before there is a
    // pill.
    TarlexTheme m_theme = TarlexTheme::light();
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    bool m_reduce = false;
    // Set once by finish(). From then on the layer only waits for its deletion, and hide() must
    // not start the animation again.
    bool m_finished = false;
    // The last resting place. applyProgress() slides relative to its top, so it has to be set
    // before any progress is applied.
    NoticePlace m_place;
};

class NoticePill final : public QWidget {
public:
    NoticePill(QWidget& window, NoticeLayer& layer, const QString& message, NoticeKind kind,
        const std::vector<NoticeAction>& actions, const TarlexTheme& theme, Qt::LayoutDirection direction);

    bool tappable() const { return m_tappable; }
    bool roundEnds() const { return m_actionCount < 2; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    NoticeLayer& m_layer;
    TarlexTheme m_theme;
    NoticeKind m_kind;
    int m_actionCount;
    bool m_tappable;
};

QToolButton* makeActionButton(QWidget& parent, const NoticeAction& action, NoticeLayer& layer, const TarlexTheme& theme)
{
    auto* button = new QToolButton(&parent);
    button->setText(action.label);
    button->setAutoRaise(true);
    button->setMinimumSize(44, 36);
    button->setFont(theme.text().labelLarge.font());
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 0 12px; border: none; }")
                              .arg(theme.palette().primary.name(QColor::HexArgb)));
    // A copy, because the list of actions given to start() is gone by the time of the click.
    const std::function<void()> onPressed = action.onPressed;
    // The layer is the context object, so the connection ends with the layer that the handler
    // refers to.
    QObject::connect(button, &QToolButton::clicked, &layer, [&layer, onPressed] {
        // The notice goes first, so that an action that shows a new one is not hidden by it.
        layer.hide();
        if (onPressed) {
            onPressed();
        }
    });
    return button;
}

NoticePill::NoticePill(QWidget& window, NoticeLayer& layer, const QString& message, NoticeKind kind,
    const std::vector<NoticeAction>& actions, const TarlexTheme& theme, Qt::LayoutDirection direction)
    : QWidget(&window)
    , m_layer(layer)
    , m_theme(theme)
    , m_kind(kind)
    , m_actionCount(static_cast<int>(actions.size()))
    , m_tappable(kind == NoticeKind::warning || kind == NoticeKind::error || !actions.empty())
{
    setObjectName(QString::fromLatin1(kNoticeLayerName));
    setLayoutDirection(direction);
    // A success or info notice without actions lets clicks through to the screen under it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_tappable);
    setAccessibleName(message);
    setAccessibleDescription(QStringLiteral("live"));

    const TarlexPalette& palette = theme.palette();
    auto* column = new QVBoxLayout(this);
    // A trailing button has padding of its own, so the end margin shrinks from 16 to 4.
    const bool endsInButton = m_actionCount == 1 || kind == NoticeKind::error;
    const int vertical = m_actionCount >= 2 ? 4 : 0;
    column->setContentsMargins(directionalMargins(direction, 16, vertical, endsInButton ? 4 : 16, vertical));
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    column->addLayout(row);

    auto* icon = new QLabel(iconText(noticeIcon(kind)), this);
    icon->setObjectName(QStringLiteral("notice-icon"));
    icon->setFont(iconFont(20));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(noticeColor(palette, kind).name()));
    icon->setFixedSize(20, 20);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(8);

    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("notice-message"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(messageStyle(theme).font());
    text->setStyleSheet(QStringLiteral("color: %1; padding: 8px 0;").arg(palette.popoverForeground.name()));
    row->addWidget(text, 1);

    if (m_actionCount == 1) {
        row->addSpacing(4);
        // Must be created before the close button: place() measures the first QToolButton it finds
        // as the action.
        row->addWidget(makeActionButton(*this, actions.front(), layer, theme), 0, Qt::AlignVCenter);
    }
    if (kind == NoticeKind::error) {
        row->addSpacing(4);
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("notice-close"));
        close->setText(iconText(icons::close.codePoint));
        close->setFont(iconFont(16));
        close->setAutoRaise(true);
        close->setFixedSize(36, 36);
        close->setAccessibleName(catalogueOf(&window).commonClose());
        close->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; }").arg(palette.mutedForeground.name()));
        QObject::connect(close, &QToolButton::clicked, &layer, [&layer] { layer.hide(); });
        row->addWidget(close, 0, Qt::AlignVCenter);
    }
    if (m_actionCount >= 2) {
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(4);
        buttons->addStretch(1);
        for (const NoticeAction& action : actions) {
            buttons->addWidget(makeActionButton(*this, action, layer, theme));
        }
        column->addLayout(buttons);
    }
    setMinimumHeight(static_cast<int>(kMinPillHeight));
    // A translated message can need another width or number of lines.
    followLanguageSwitch(*this, [this] { m_layer.retexted(); });
}

void NoticePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half pixels put the one pixel border on whole pixels. The extra pixel at the bottom is room
    // for the shadow, drawn one lower: a pill of 100 by 40 gets a box of 99 by 38 and a radius of
    // 19.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    const double radius = roundEnds() ? box.height() / 2 : 12;
    const TarlexComponentThemes parts = m_theme.components();
    painter.setPen(Qt::NoPen);
    painter.setBrush(parts.noticeShadow());
    painter.drawRoundedRect(box.translated(0, 1), radius, radius);
    painter.setPen(QPen(m_theme.palette().border, 1));
    painter.setBrush(m_theme.palette().popover);
    painter.drawRoundedRect(box, radius, radius);
}

void NoticePill::mousePressEvent(QMouseEvent* event)
{
    // A press anywhere on a warning or error dismisses it. An info or success notice with actions
    // catches the press too, but only its buttons hide it.
    if (m_kind == NoticeKind::warning || m_kind == NoticeKind::error) {
        event->accept();
        m_layer.hide();
        return;
    }
    QWidget::mousePressEvent(event);
}

const char* const kNoticeHostName = "notice-host";

NoticeLayer* layerOf(const QWidget& window)
{
    // The layer is a plain QObject subclass without a meta-object of its own, so it is
    // found by name rather than by type.
    return static_cast<NoticeLayer*>(
        window.findChild<QObject*>(QString::fromLatin1(kNoticeHostName), Qt::FindDirectChildrenOnly));
}

// The layers that relayout() has to place again. The constructor adds a layer, and finish() takes
// it out ahead of its deletion, so that a queued pass skips it.
std::vector<NoticeLayer*>& shownLayers()
{
    static std::vector<NoticeLayer*> layers;
    return layers;
}

NoticeLayer::NoticeLayer(QWidget& window)
    : QObject(&window)
    , m_window(&window)
    , m_timer(new QTimer(this))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QString::fromLatin1(kNoticeHostName));
    shownLayers().push_back(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { hide(); });
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& v) { applyProgress(v.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The end of the entrance needs no action; only the end of the way out closes the layer.
        if (m_animation->direction() == QAbstractAnimation::Backward) {
            finish();
        }
    });
    window.installEventFilter(this);
}

NoticeLayer::~NoticeLayer()
{
    // Does nothing after finish(), but is needed when the window is destroyed while its notice is
    // still showing.
    std::erase(shownLayers(), this);
}

bool NoticeLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

// Shows a notice in this layer, replacing the present one if there is one. The fields are set
// before place(), which measures from them, and the pill is placed before it is shown, so that it
// does not appear at a default position first.
void NoticeLayer::start(const QString& message, NoticeKind kind, std::vector<NoticeAction> actions,
    const TarlexTheme& theme, Qt::LayoutDirection direction, bool reduce)
{
    if (m_window == nullptr) {
        return;
    }
    // Read while m_pill still tells whether an earlier notice is up: without one the new notice
    // counts as not shown at all, whatever value the animation holds.
    const double shown = m_pill != nullptr ? m_animation->currentValue().toDouble() : 0.0;
    if (m_pill != nullptr) {
        // Possibly inside a click of one of its own buttons: deleted once that returns.
        ui::retireWidget(m_pill);
    }
    m_message = message;
    m_kind = kind;
    m_actionCount = static_cast<int>(actions.size());
    m_theme = theme;
    m_direction = direction;
    m_reduce = reduce;
    m_pill = new NoticePill(*m_window, *this, message, kind, actions, theme, direction);
    // Starting a running timer again begins anew, so a replacing notice gets its full time and not
    // what was left of the last one.
    m_timer->start(noticeDuration(kind, !actions.empty()));
    place();
    m_pill->show();
    m_pill->raise();
    m_animation->stop();
    // With reduced motion the animation never runs and its value means nothing, which is why
    // place() passes 1 instead in that case.
    if (m_reduce) {
        m_pill->setGraphicsEffect(nullptr);
        applyProgress(1.0);
        return;
    }
    // A notice that replaces a visible one stays where the old one stood; one that
    // replaces a leaving one comes back from there.
    m_animation->setDirection(QAbstractAnimation::Forward);
    m_animation->setDuration(kShowMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setCurrentTime(static_cast<int>(std::lround(shown * kShowMs)));
    applyProgress(m_animation->currentValue().toDouble());
    // When a fully shown notice is replaced, shown is 1 and the time is set to the end, 180 of
    // 180, so the new pill stands at once without an entrance.
    if (shown < 1.0) {
        m_animation->start();
    }
}

// Plays the animation backwards and leaves the rest to its finished signal. With reduced motion,
// no pill or nothing visible yet there is nothing to play, and the layer is finished directly.
void NoticeLayer::hide()
{
    // Stopped first, so that the timeout cannot restart the way out while it is running.
    m_timer->stop();
    if (m_finished) {
        return;
    }
    const double shown = m_pill != nullptr ? m_animation->currentValue().toDouble() : 0.0;
    if (!m_reduce && shown > 0.0 && m_pill != nullptr) {
        m_animation->stop();
        m_animation->setDuration(kHideMs);
        m_animation->setEasingCurve(QEasingCurve::InCubic);
        m_animation->setDirection(QAbstractAnimation::Backward);
        m_animation->setCurrentTime(static_cast<int>(std::lround(shown * kHideMs)));
        m_animation->start();
        return;
    }
    finish();
}

// The end of the layer's life, reached directly from hide() or from the animation. It runs only
// once; a later notice gets a layer of its own.
void NoticeLayer::finish()
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_timer->stop();
    if (m_window != nullptr) {
        m_window->removeEventFilter(this);
    }
    std::erase(shownLayers(), this);
    if (m_pill != nullptr) {
        ui::retireWidget(m_pill);
    }
    // Leaving the window hides the layer from layerOf() at once, so an action that shows a notice
    // right after hide() does not land in a dying layer. The deletion itself waits, because this
    // can run inside a signal of the layer's own animation or a button's click.
    setParent(nullptr);
    deleteLater();
}

void NoticeLayer::retexted()
{
    if (m_pill == nullptr)
        return;
    // Takes the message back from the label, found by the name the pill gave it, since m_message
    // still holds the text given to start().
    if (const auto* text = m_pill->findChild<QLabel*>(QStringLiteral("notice-message")))
        m_message = text->text();
    if (m_window != nullptr && m_window->layoutDirection() != m_direction) {
        m_direction = m_window->layoutDirection();
        m_pill->setLayoutDirection(m_direction);
    }
    place();
}

// Sizes and positions the pill for the present window, message and anchors. It runs on start, on a
// window resize, after a language change and from relayout(), so it may come in the middle of the
// animation.
void NoticeLayer::place()
{
    if (m_window == nullptr || m_pill == nullptr) {
        return;
    }
    m_place = notice_detail::placeFor(*m_window, m_message, m_kind, m_actionCount, m_theme, m_direction);
    // A band of 400 allows 368, and from about 457 on the limit is 420.
    const double maxWidth = std::min(kPillWidthShare * m_place.width, kMaxPillWidth);
    // As wide as the message on one line needs, up to the band's limit; the message wraps beyond.
    const QMargins margins = m_pill->layout()->contentsMargins();
    // What stands beside the message: the margins, the 20 pixel icon, the gap of 8 after it and 8
    // more. Without buttons that is 16 + 16 + 36 = 68, so a message 200 wide asks for 268.
    double fixed = margins.left() + margins.right() + 20 + 8 + 8;
    if (m_kind == NoticeKind::error) {
        fixed += 4 + 36;
    }
    if (m_actionCount == 1) {
        // With exactly one action a button is sure to exist, and it comes before the close button
        // among the children.
        fixed += 4 + m_pill->findChild<QToolButton*>()->sizeHint().width();
    }
    double natural = fixed + QFontMetricsF(messageStyle(m_theme).font()).horizontalAdvance(m_message);
    if (m_actionCount >= 2) {
        // The actions stand in a row of their own under the message: the pill is at least as
        // wide as that row, so that no action is cut.
        double row = margins.left() + margins.right();
        const QList<QToolButton*> buttons = m_pill->findChildren<QToolButton*>();
        for (const QToolButton* button : buttons) {
            // The close button stands in the message's row and is already counted in fixed.
            if (button->objectName() != QLatin1String("notice-close"))
                row += button->sizeHint().width() + 4;
        }
        natural = std::max(natural, row);
    }
    const double width = std::min(std::ceil(natural), std::floor(maxWidth));
    // Asked of the layout at the final width, as a message that wraps there needs more height.
    const int height
        = std::max(static_cast<int>(kMinPillHeight), m_pill->layout()->totalHeightForWidth(static_cast<int>(width)));
    const double left = m_place.left + (m_place.width - width) / 2;
    m_pill->setGeometry(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(m_place.top)),
        static_cast<int>(std::lround(width)), height);
    // setGeometry() has put the pill at its resting place; without this a pill in mid-slide would
    // jump there.
    applyProgress(m_reduce ? 1.0 : m_animation->currentValue().toDouble());
}

// Shows the pill at a point between hidden (0) and resting (1). It starts a fifth of its height
// above its place: a pill 40 high begins 8 pixels up and is 4 up at 0.5.
void NoticeLayer::applyProgress(double value)
{
    if (m_pill == nullptr) {
        return;
    }
    const int top = static_cast<int>(std::lround(m_place.top - (1.0 - value) * 0.2 * m_pill->height()));
    m_pill->move(m_pill->x(), top);
    if (m_reduce || value >= 1.0) {
        // At rest the effect is removed, which also deletes it, so the pill is painted directly
        // again.
        m_pill->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_pill->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(m_pill);
        m_pill->setGraphicsEffect(effect);
    }
    effect->setOpacity(value);
}

} // namespace

char32_t noticeIcon(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::success:
        return icons::circleCheck.codePoint;
    case NoticeKind::info:
        return icons::info.codePoint;
    case NoticeKind::warning:
        return icons::triangleAlert.codePoint;
    case NoticeKind::error:
        return icons::circleAlert.codePoint;
    }
    return icons::info.codePoint;
}

milliseconds noticeKindDuration(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::success:
        return milliseconds(2500);
    case NoticeKind::info:
        return milliseconds(3000);
    case NoticeKind::warning:
        return milliseconds(4500);
    case NoticeKind::error:
        return milliseconds(6000);
    }
    return milliseconds(3000);
}

QColor noticeColor(const TarlexPalette& palette, NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::success:
        return palette.success;
    case NoticeKind::info:
        return palette.info;
    case NoticeKind::warning:
        return palette.warning;
    case NoticeKind::error:
        return palette.danger;
    }
    return palette.info;
}

// Gives the reader at least 4 seconds to reach a button: info goes from 3000 to 4000, while a
// warning keeps its 4500.
milliseconds noticeDuration(NoticeKind kind, bool hasActions)
{
    const milliseconds own = noticeKindDuration(kind);
    return hasActions ? std::max(own, milliseconds(4000)) : own;
}

// Reads window, theme, direction and motion setting now, so that show() and hide() do not need the
// context widget again. Empty only for a null context.
std::optional<Notices> Notices::maybeOf(const QWidget* context)
{
    if (context == nullptr) {
        return std::nullopt;
    }
    Notices notices;
    notices.m_window = context->window();
    notices.m_theme = themeOf(context);
    notices.m_direction = context->layoutDirection();
    notices.m_reduceMotion = reduceMotion(context);
    return notices;
}

// Reuses the window's layer while it has one, so that a second notice replaces the first instead
// of covering it.
void Notices::show(const QString& message, NoticeKind kind, std::vector<NoticeAction> actions) const
{
    if (m_window == nullptr) {
        return;
    }
    NoticeLayer* layer = layerOf(*m_window);
    if (layer == nullptr) {
        layer = new NoticeLayer(*m_window);
    }
    layer->start(message, kind, std::move(actions), m_theme, m_direction, m_reduceMotion);
}

void Notices::hide() const
{
    if (m_window == nullptr) {
        return;
    }
    if (NoticeLayer* layer = layerOf(*m_window)) {
        layer->hide();
    }
}

void showNotice(const QWidget* context, const QString& message, NoticeKind kind, std::vector<NoticeAction> actions)
{
    if (const std::optional<Notices> notices = Notices::maybeOf(context)) {
        notices->show(message, kind, std::move(actions));
    }
}

void hideNotice(const QWidget* context)
{
    if (const std::optional<Notices> notices = Notices::maybeOf(context)) {
        notices->hide();
    }
}

double noticeRoomAboveDialog(const QWidget* context)
{
    // A one-line pill plus 10 pixels: a pill of 40 asks for 50, and a sheet that starts at 50
    // passes the test in placeFor(), as 50 - 4 + 0.5 is at least 40.
    return onePillHeight(themeOf(context)) + 2 + 8;
}

NoticeAnchor::NoticeAnchor(QWidget& widget, bool sheet)
    : QObject(&widget)
    , m_widget(&widget)
    , m_sheet(sheet)
{
    anchors().push_back(this);
    widget.installEventFilter(this);
    relayout();
}

NoticeAnchor::~NoticeAnchor()
{
    // Taken out of the list before the new layout is queued, so that the notice is placed without
    // it.
    std::erase(anchors(), this);
    relayout();
}

bool NoticeAnchor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        relayout();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void NoticeAnchor::relayout()
{
    // Queued, so that the place is measured once the widgets have settled.
    static bool scheduled = false;
    // One queued pass serves all layers, so a burst of moves and resizes leads to a single new
    // placement. With no notice showing nothing is queued.
    if (shownLayers().empty() || scheduled) {
        return;
    }
    scheduled = true;
    QTimer::singleShot(0, [] {
        // Cleared before the loop, so that a change made while placing can queue another pass.
        scheduled = false;
        for (NoticeLayer* layer : shownLayers()) {
            layer->place();
        }
    });
}

void raiseNoticeLayer(QWidget& window)
{
    if (NoticeLayer* layer = layerOf(window); layer != nullptr && layer->pill() != nullptr) {
        layer->pill()->raise();
    }
}

namespace notice_detail {

QWidget* shownPill(const QWidget& window)
{
    const NoticeLayer* layer = layerOf(window);
    return layer != nullptr ? layer->pill() : nullptr;
}

// Finds the band for a notice: its top, left edge and width. Above a sheet it uses the whole
// window width if the pill fits there; under another anchor it starts at that widget's lower edge.
// Without a usable anchor it starts 8 pixels below the top of the window.
NoticePlace placeFor(QWidget& window, const QString& message, NoticeKind kind, int actionCount,
    const TarlexTheme& theme, Qt::LayoutDirection direction)
{
    const double height = window.height();
    double top = 0;
    double left = 0;
    double right = window.width();
    if (const NoticeAnchor* anchor = currentAnchor(window)) {
        const QWidget& widget = *anchor->widget();
        const QRect box(widget.mapTo(&window, QPoint(0, 0)), widget.size());
        if (anchor->sheet()) {
            const double band = std::max(right - left, 0.0);
            const double pill = pillHeight(
                message, kind, actionCount, theme, direction, std::min(kPillWidthShare * band, kMaxPillWidth));
            // Needs 2 pixels free above and below the pill, with half a pixel of tolerance: a
            // sheet starting at 60 leaves room for a pill of up to 56.5. If it does not fit, the
            // notice falls through to the usual place and lies over the sheet.
            if (box.top() - 2 - (top + 2) + 0.5 >= pill) {
                return { top + 2, left, band };
            }
        } else {
            // An anchor at the top and 56 high gives 56, and with the 8 added at the end the pill
            // rests at 64.
            top = std::max(top, static_cast<double>(box.top() + box.height()));
            // A narrower anchor still pushes the notice down, but would make too tight a band, so
            // the window's width stays in use.
            if (box.width() >= 240) {
                left = std::max(left, static_cast<double>(box.left()));
                right = std::min(right, static_cast<double>(box.left() + box.width()));
            }
        }
    }
    // Keeps an anchor that reaches far down from pushing the notice out of the window.
    top = std::min(top, height / 2);
    return { top + 8, left, std::max(right - left, 0.0) };
}

} // namespace notice_detail

} // namespace tarlex::ui
