#include "ui/controls/adaptive_sheet.h"

#include "ui/catalogue.h"
#include "ui/controls/notices.h"
#include "ui/controls/wrap_layout.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/language_follow.h"
#include "ui/motion.h"
#include "ui/page_overlays.h"
#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

constexpr int kSheetRadius = 12;
// The content's margins at the start and end sides.
constexpr int kContentSideMargin = 24;
constexpr int kBottomSheetMaxWidth = 640;
constexpr int kDialogThemeTop = 24;
// How fast a downward flick closes the bottom sheet, in pixels a second.
constexpr double kFlingVelocity = 700;
const char* const kKeyboardHeightProperty = "tarlexKeyboardHeight";

// The panel: the popover surface with its corners, a drag handle on the bottom sheet and
// an outline on the dark surfaces.
class SheetPanel final : public QWidget {
public:
    // Called while the bottom sheet is dragged (how far down, negative for up), and when it
    // is let go (how far down and how fast, in pixels a second).
    std::function<void(double)> onDrag;
    std::function<void(double, double)> onRelease;

    SheetPanel(QWidget* parent, bool compact, bool bare)
        : QWidget(parent)
        , m_compact(compact)
        , m_bare(bare)
    {
        setObjectName(compact ? QStringLiteral("sheet-bottom") : QStringLiteral("sheet-dialog"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_compact && event->button() == Qt::LeftButton) {
            m_pressY = event->globalPosition().y();
            m_lastY = m_pressY;
            m_lastTime = event->timestamp();
            m_velocity = 0;
            m_dragging = true;
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        if (!m_dragging) {
            return;
        }
        const double y = event->globalPosition().y();
        const qint64 elapsed = static_cast<qint64>(event->timestamp()) - static_cast<qint64>(m_lastTime);
        if (elapsed > 0) {
            m_velocity = (y - m_lastY) * 1000.0 / static_cast<double>(elapsed);
        }
        m_lastY = y;
        m_lastTime = event->timestamp();
        if (onDrag) {
            onDrag(y - m_pressY);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (!m_dragging) {
            return;
        }
        m_dragging = false;
        if (onRelease) {
            onRelease(event->globalPosition().y() - m_pressY, m_velocity);
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        if (m_bare) {
            return;
        }
        const TarlexTheme& theme = themeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, m_compact ? kSheetRadius : -0.5);
        path.addRoundedRect(box, kSheetRadius, kSheetRadius);
        painter.setClipRect(rect());
        painter.fillPath(path, theme.palette().popover);
        if (const std::optional<QColor> outline = theme.components().dialogOutline()) {
            painter.setPen(QPen(*outline, 1));
            painter.drawPath(path);
        }
        if (m_compact) {
            const QColor handle = withAlpha(theme.palette().mutedForeground, 0.5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(handle);
            painter.drawRoundedRect(QRectF((width() - 40) / 2.0, 12, 40, 4), 2, 2);
        }
    }

private:
    bool m_compact;
    bool m_bare;
    bool m_dragging = false;
    double m_pressY = 0;
    double m_lastY = 0;
    quint64 m_lastTime = 0;
    double m_velocity = 0;
};

// A scroll area as tall as its content, up to the height it is allowed.
class ShrinkScroll final : public QScrollArea {
public:
    explicit ShrinkScroll(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }
    int contentHeight(int width) const
    {
        const QWidget* content = widget();
        if (content == nullptr) {
            return 0;
        }
        return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    }
};

// What the scroll area holds: the content and its margins. The scroll area makes its widget at
// least as tall as the widget's least size, and a layout's least height adds up the least
// heights of its parts, each taken at its narrowest: for content that wraps (a receipt's cards
// side by side) far more than it needs at the width it is given, which left a blank band under
// it to scroll into. Content that wraps is as tall as its height at its width, no taller.
class SheetContentHolder final : public QWidget {
public:
    explicit SheetContentHolder(QWidget* parent)
        : QWidget(parent)
    {
    }
    QSize minimumSizeHint() const override
    {
        QSize least = QWidget::minimumSizeHint();
        if (hasHeightForWidth()) {
            least.setHeight(0);
        }
        return least;
    }
};

} // namespace

AdaptiveSheet::AdaptiveSheet(QWidget& window, AdaptiveSheetOptions options, Done done)
    : QWidget(&window)
    , m_window(&window)
    , m_options(std::move(options))
    , m_done(std::move(done))
    , m_compact(m_options.form == SheetForm::bottom
          || (m_options.form == SheetForm::adaptive && windowFormFactor(&window) == FormFactor::compact))
{
    setObjectName(QStringLiteral("adaptive-sheet"));
    setFocusPolicy(Qt::StrongFocus);
    m_focusReturn.emplace(*this);
    build();
    // Open over a language switch, it says its texts in the new language and keeps what was
    // typed and chosen in it.
    followLanguageSwitch(*this, [this] { place(); });
    window.installEventFilter(this);
    setGeometry(window.rect());
    // At its width from the start, and as tall as the window until it is placed (a shorter
    // panel would show a scroll bar beside the content): shown at another width, its content
    // would be laid out once for nothing. Placed before it shows, so that showing lays the
    // content out once at the panel's own size; shown first, it was laid out as tall as the
    // window and then again at its height.
    m_panel->resize(panelWidth(), window.height());
    place();
    show();
    raise();
    raiseNoticeLayer(window);
    NoticeAnchor::relayout();
    // Content that put the focus on its own field while it was shown keeps it: taking it back here
    // would leave typed digits and Enter with a widget that ignores them.
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !isAncestorOf(focused)) {
        setFocus(Qt::OtherFocusReason);
    }
}

double AdaptiveSheet::dialogTopInset() const
{
    return std::max(static_cast<double>(kDialogThemeTop), noticeRoomAboveDialog(this));
}

void AdaptiveSheet::build()
{
    const TarlexTheme& theme = themeOf(this);
    auto* panel = new SheetPanel(this, m_compact, m_options.bare);
    m_panel = panel;
    if (m_compact) {
        if (m_options.extent) {
            m_extent = std::clamp(m_options.extent->initial, m_options.extent->least, m_options.extent->most);
            m_dragStartExtent = m_extent;
        }
        panel->onDrag = [this](double distance) { dragTo(distance); };
        panel->onRelease = [this](double distance, double velocity) { release(distance, velocity); };
    }
    // The content's first control stands this far below the top of the scrolled body, or the
    // body would cut off the top of its focus ring; the title's and the grip's room above give
    // up as much, so the sheet reads as before.
    const int ringRoom = m_options.bare ? 0 : static_cast<int>(std::ceil(RingedBorder {}.reach()));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(
        0, m_compact && !m_options.bare ? 28 - (m_options.title.isEmpty() ? ringRoom : 0) : 0, 0, 0);
    column->setSpacing(0);
    if (m_options.bare) {
        // The content is the whole panel: it draws the surface and scrolls itself.
        m_contentWidget = m_options.builder ? m_options.builder(*m_panel, *this) : nullptr;
        if (m_contentWidget != nullptr) {
            column->addWidget(m_contentWidget, 1);
            // Content that grows or shrinks (a flow's next step) is placed again.
            m_contentWidget->installEventFilter(this);
        }
        new NoticeAnchor(*m_panel, true);
        return;
    }
    const bool hasTitle = !m_options.title.isEmpty();
    if (hasTitle) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(
            directionalMargins(layoutDirection(), 24, m_compact ? 0 : 24, m_compact ? 24 : 8, 12 - ringRoom));
        row->setSpacing(0);
        auto* title = new QLabel(m_options.title, m_panel);
        title->setObjectName(QStringLiteral("sheet-title"));
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setFont(theme.text().titleLarge.font());
        title->setAlignment(startAlignment(layoutDirection()) | Qt::AlignVCenter);
        title->setAccessibleDescription(QStringLiteral("heading"));
        row->addWidget(title, 1);
        // A sheet that must be answered has no close button either.
        if (!m_compact && m_options.isDismissible) {
            auto* close = new QToolButton(m_panel);
            close->setObjectName(QStringLiteral("sheet-close"));
            close->setText(iconText(icons::close.codePoint));
            close->setFont(iconFont(20));
            close->setAutoRaise(true);
            close->setMinimumSize(48, 48);
            close->setToolTip(catalogueOf(this).commonClose());
            close->setAccessibleName(close->toolTip());
            QPalette palette = close->palette();
            palette.setColor(QPalette::ButtonText, theme.palette().mutedForeground);
            close->setPalette(palette);
            connect(close, &QToolButton::clicked, this, [this] {
                if (dismissibleNow())
                    this->close();
            });
            row->addWidget(close, 0, Qt::AlignTop);
            m_closeButton = close;
        }
        column->addLayout(row);
    }
    m_scroll = new ShrinkScroll(m_panel);
    m_scroll->setObjectName(QStringLiteral("sheet-scroll"));
    // In the window from the start, so that the content reads the window's language, direction
    // and theme while it is built; the scroll area takes it over below.
    auto* holder = new SheetContentHolder(m_scroll);
    holder->setObjectName(QStringLiteral("sheet-content-holder"));
    auto* holderLayout = new QVBoxLayout(holder);
    const bool hasActions = !m_options.actions.empty();
    holderLayout->setContentsMargins(
        kContentSideMargin, hasTitle || m_compact ? ringRoom : 24, kContentSideMargin, hasActions ? 16 : 24);
    m_contentWidget = m_options.builder ? m_options.builder(*holder, *this) : nullptr;
    if (m_contentWidget != nullptr) {
        holderLayout->addWidget(m_contentWidget);
    }
    // The scroll area lays out what it takes at its size: at the panel's width, not at its size
    // hint's, where every wrapping text would be broken into lines once for nothing.
    holder->resize(panelWidth(), m_window->height());
    m_scroll->setWidget(holder);
    // Content that grows or shrinks (a flow's next step) is placed again.
    holder->installEventFilter(this);
    // The scroll area fills its widget's background; the panel's own surface shows instead.
    holder->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    if (hasActions) {
        // Stacked at full width on the bottom sheet; a row at the end of the dialog that wraps
        // into a further run only when the buttons do not fit side by side.
        QLayout* actions = m_compact ? static_cast<QLayout*>(new QVBoxLayout()) : new WrapLayout(nullptr, 8, 8);
        actions->setObjectName(QStringLiteral("sheet-actions"));
        actions->setContentsMargins(24, 0, 24, 24);
        actions->setSpacing(8);
        for (const auto& make : m_options.actions) {
            if (QWidget* action = make ? make(*m_panel, *this) : nullptr) {
                actions->addWidget(action);
            }
        }
        column->addLayout(actions);
    }
    new NoticeAnchor(*m_panel, true);
}

void AdaptiveSheet::place()
{
    if (m_window == nullptr) {
        return;
    }
    setGeometry(m_window->rect());
    const int windowWidth = width();
    const int windowHeight = height();
    if (m_compact && m_options.extent) {
        const int width = std::min(windowWidth, kBottomSheetMaxWidth);
        const int height = static_cast<int>(std::lround(windowHeight * m_extent));
        const int drag = static_cast<int>(std::lround(m_dragOffset));
        m_panel->setGeometry((windowWidth - width) / 2, windowHeight - height + drag, width, height);
        return;
    }
    if (m_options.form == SheetForm::corner) {
        // At the end corner: the right in left-to-right windows, the left in right-to-left ones.
        const SheetCornerInsets& inset = m_options.corner;
        const int width = std::max(0, std::min(static_cast<int>(m_options.maxWidth), windowWidth - 2 * inset.end));
        const int height = std::max(0, std::min(contentHeight(width), windowHeight - inset.top - inset.bottom));
        const int x = layoutDirection() == Qt::RightToLeft ? inset.end : windowWidth - inset.end - width;
        m_panel->setGeometry(x, inset.top, width, height);
        return;
    }
    if (m_options.bare) {
        const int width = m_compact
            ? std::min(windowWidth, kBottomSheetMaxWidth)
            : static_cast<int>(std::min(m_options.maxWidth, windowWidth - 2 * kDialogSideInset));
        const int height = std::min(contentHeight(width), windowHeight * 9 / 10);
        const int y = m_compact ? windowHeight - height + static_cast<int>(std::lround(m_dragOffset))
                                : (windowHeight - height) / 2;
        m_panel->setGeometry((windowWidth - width) / 2, y, width, height);
        return;
    }
    auto* scroll = static_cast<ShrinkScroll*>(m_scroll);
    QLayout* column = m_panel->layout();
    if (m_compact) {
        // Fields and actions stay above the on-screen keyboard.
        const int keyboard = static_cast<int>(std::lround(onScreenKeyboardHeight(m_window)));
        QMargins margins = column->contentsMargins();
        if (margins.bottom() != keyboard) {
            margins.setBottom(keyboard);
            column->setContentsMargins(margins);
        }
        const int width = std::min(windowWidth, kBottomSheetMaxWidth);
        const int chrome = column->totalSizeHint().height() - m_scroll->sizeHint().height();
        const int wanted = chrome + scroll->contentHeight(width);
        const int height = std::min(wanted, windowHeight * 9 / 10);
        const int drag = static_cast<int>(std::lround(m_dragOffset));
        m_panel->setGeometry((windowWidth - width) / 2, windowHeight - height + drag, width, height);
        return;
    }
    const double top = dialogTopInset();
    const double bottom = kDialogBottomInset;
    const int width = static_cast<int>(std::min(m_options.maxWidth, windowWidth - 2 * kDialogSideInset));
    // Actions that wrap into a second run make the dialog taller at this width.
    const int chrome
        = (column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height())
        - m_scroll->sizeHint().height();
    const int available = std::max(0, static_cast<int>(windowHeight - top - bottom));
    const int height = std::min(available, chrome + scroll->contentHeight(width));
    // Centred on the whole window, but never above the top inset or into the bottom one.
    const double free = available - height;
    const double y = std::clamp((free - (top - bottom)) / 2, 0.0, std::max(0.0, free));
    m_panel->setGeometry((windowWidth - width) / 2, static_cast<int>(std::lround(top + y)), width, height);
}

int AdaptiveSheet::contentHeight(int width) const
{
    if (m_options.bare) {
        if (m_contentWidget == nullptr) {
            return 0;
        }
        return m_contentWidget->hasHeightForWidth() ? m_contentWidget->heightForWidth(width)
                                                    : m_contentWidget->sizeHint().height();
    }
    const QLayout* column = m_panel->layout();
    const int chrome
        = (column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height())
        - m_scroll->sizeHint().height();
    return chrome + static_cast<const ShrinkScroll*>(m_scroll)->contentHeight(width);
}

void AdaptiveSheet::dragTo(double distance)
{
    if (m_options.extent) {
        // Up and down within the range; below the least the sheet itself follows the pull.
        const SheetExtent& extent = *m_options.extent;
        const double windowHeight = std::max(1, height());
        const double wanted = m_dragStartExtent - distance / windowHeight;
        m_extent = std::clamp(wanted, extent.least, extent.most);
        m_dragOffset = dismissibleNow() ? std::max(0.0, (extent.least - wanted) * windowHeight) : 0.0;
        place();
        return;
    }
    if (dismissibleNow()) {
        m_dragOffset = std::max(0.0, distance);
        place();
    }
}

void AdaptiveSheet::release(double distance, double velocity)
{
    const double pulled = m_options.extent ? m_dragOffset : std::max(0.0, distance);
    m_dragStartExtent = m_extent;
    if (!dismissibleNow()) {
        return;
    }
    // A long pull or a quick flick down closes it; anything less lets it settle back. A sheet
    // of a set height closes so only when pulled below its least height.
    const bool flick = velocity > kFlingVelocity && (!m_options.extent || pulled > 0);
    if (pulled > m_panel->height() / 2.0 || flick) {
        close();
        return;
    }
    settleBack();
}

QRect AdaptiveSheet::panelGeometry() const
{
    return m_panel->geometry();
}

int AdaptiveSheet::panelWidth() const
{
    const int windowWidth = m_window != nullptr ? m_window->width() : width();
    if (m_compact) {
        return std::min(windowWidth, kBottomSheetMaxWidth);
    }
    if (m_options.form == SheetForm::corner) {
        return std::max(0, std::min(static_cast<int>(m_options.maxWidth), windowWidth - 2 * m_options.corner.end));
    }
    return static_cast<int>(std::min(m_options.maxWidth, windowWidth - 2 * kDialogSideInset));
}

int AdaptiveSheet::contentWidth() const
{
    // The content holder's margins, which the bare form has not.
    return std::max(0, m_options.bare ? panelWidth() : panelWidth() - 2 * kContentSideMargin);
}

void AdaptiveSheet::close(std::optional<QVariant> value)
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    hide();
    if (m_window != nullptr) {
        m_window->removeEventFilter(this);
    }
    NoticeAnchor::relayout();
    m_focusReturn->restore();
    const Done done = std::move(m_done);
    deleteLater();
    if (done) {
        done(std::move(value));
    }
}

void AdaptiveSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_options.barrier.value_or(themeOf(this).components().barrier()));
}

bool AdaptiveSheet::dismissibleNow() const
{
    return m_options.isDismissible && !(m_options.holdOpen && m_options.holdOpen());
}

void AdaptiveSheet::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()) && dismissibleNow()) {
        close();
    }
}

void AdaptiveSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (dismissibleNow()) {
            close();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdaptiveSheet::settleBack()
{
    using namespace std::chrono_literals;
    const auto duration = motion(this, 200ms);
    if (duration == 0ms || m_dragOffset <= 0) {
        m_dragOffset = 0;
        place();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_dragOffset);
    animation->setEndValue(0.0);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dragOffset = value.toDouble();
        place();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace {

// The controls Tab stops at inside `parent`, in the order the sheet shows them: depth first,
// each parent's children in the order they were added. Qt's focus chain follows the order
// widgets were made in, and a body built anew (a form that rebuilds on a pick) would come
// after the sheet's own buttons there. A control made of parts (a spin box and its text) is one
// stop: a part that hands its focus on counts as the widget it hands it to, which would
// otherwise stand twice in the list, and Tab from it would land on itself again.
void collectTabStops(const QWidget& parent, const QWidget& sheet, std::vector<QWidget*>& stops)
{
    for (QObject* child : parent.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow() || !w->isVisibleTo(&sheet))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled()) {
            QWidget* stop = w;
            while (stop->focusProxy() != nullptr)
                stop = stop->focusProxy();
            if (std::find(stops.begin(), stops.end(), stop) == stops.end())
                stops.push_back(stop);
        }
        collectTabStops(*w, sheet, stops);
    }
}

} // namespace

bool AdaptiveSheet::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go round the sheet's own controls and never reach the page under it.
    std::vector<QWidget*> chain;
    collectTabStops(*this, *this, chain);
    // The header's close button is made first but comes last: the first Tab from the sheet itself
    // goes into its content, not to the button that closes it, where Tab and Return closed the
    // sheet; Shift+Tab from the first control still reaches it.
    if (const auto close = std::find(chain.begin(), chain.end(), m_closeButton); close != chain.end())
        std::rotate(close, close + 1, chain.end());
    if (chain.empty()) {
        setFocus(Qt::TabFocusReason);
        return true;
    }
    const auto current = std::find(chain.begin(), chain.end(), QApplication::focusWidget());
    QWidget* target = nullptr;
    if (current == chain.end()) {
        target = next ? chain.front() : chain.back();
    } else if (next) {
        target = current + 1 == chain.end() ? chain.front() : *(current + 1);
    } else {
        target = current == chain.begin() ? chain.back() : *(current - 1);
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool AdaptiveSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window
        && (event->type() == QEvent::Resize
            || (event->type() == QEvent::DynamicPropertyChange
                && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kKeyboardHeightProperty))) {
        place();
    }
    if (watched != m_window && event->type() == QEvent::LayoutRequest && !m_closed) {
        QTimer::singleShot(0, this, [this] { place(); });
    }
    return QWidget::eventFilter(watched, event);
}

void setOnScreenKeyboardHeight(QWidget& window, double height)
{
    window.window()->setProperty(kKeyboardHeightProperty, std::max(0.0, height));
}

double onScreenKeyboardHeight(const QWidget* context)
{
    if (context == nullptr) {
        return 0;
    }
    const QVariant set = context->window()->property(kKeyboardHeightProperty);
    if (set.isValid()) {
        return set.toDouble();
    }
    const QInputMethod* input = QGuiApplication::inputMethod();
    return input != nullptr && input->isVisible() ? input->keyboardRectangle().height() : 0.0;
}

AdaptiveSheet* showAdaptiveSheet(const QWidget* context, AdaptiveSheetOptions options, AdaptiveSheet::Done done)
{
    if (context == nullptr) {
        return nullptr;
    }
    auto* sheet = new AdaptiveSheet(*context->window(), std::move(options), std::move(done));
    ownOverlay(*sheet, context, [sheet] { sheet->close(); });
    return sheet;
}

} // namespace tarlex::ui
