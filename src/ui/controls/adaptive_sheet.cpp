#include "ui/controls/adaptive_sheet.h"

#include "ui/catalogue.h"
#include "ui/controls/notices.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

constexpr int kSheetRadius = 12;
constexpr int kBottomSheetMaxWidth = 640;
constexpr int kDialogThemeTop = 24;

// The panel: the popover surface with its corners, a drag handle on the bottom sheet and
// an outline on the dark surfaces.
class SheetPanel final : public QWidget {
public:
    SheetPanel(QWidget* parent, bool compact)
        : QWidget(parent)
        , m_compact(compact)
    {
        setObjectName(compact ? QStringLiteral("sheet-bottom") : QStringLiteral("sheet-dialog"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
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

} // namespace

AdaptiveSheet::AdaptiveSheet(QWidget& window, AdaptiveSheetOptions options, Done done)
    : QWidget(&window)
    , m_window(&window)
    , m_options(std::move(options))
    , m_done(std::move(done))
    , m_compact(windowFormFactor(&window) == FormFactor::compact)
{
    setObjectName(QStringLiteral("adaptive-sheet"));
    setFocusPolicy(Qt::StrongFocus);
    m_previousFocus = QApplication::focusWidget();
    build();
    window.installEventFilter(this);
    setGeometry(window.rect());
    show();
    raise();
    place();
    raiseNoticeLayer(window);
    NoticeAnchor::relayout();
    setFocus(Qt::OtherFocusReason);
}

double AdaptiveSheet::dialogTopInset() const
{
    return std::max(static_cast<double>(kDialogThemeTop), noticeRoomAboveDialog(this));
}

void AdaptiveSheet::build()
{
    const TarlexTheme& theme = themeOf(this);
    m_panel = new SheetPanel(this, m_compact);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, m_compact ? 28 : 0, 0, 0);
    column->setSpacing(0);
    const bool hasTitle = !m_options.title.isEmpty();
    if (hasTitle) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(directionalMargins(layoutDirection(), 24, m_compact ? 0 : 24, m_compact ? 24 : 8, 12));
        row->setSpacing(0);
        auto* title = new QLabel(m_options.title, m_panel);
        title->setObjectName(QStringLiteral("sheet-title"));
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setFont(theme.text().titleLarge.font());
        title->setAlignment(startAlignment(layoutDirection()) | Qt::AlignVCenter);
        title->setAccessibleDescription(QStringLiteral("heading"));
        row->addWidget(title, 1);
        if (!m_compact) {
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
            connect(close, &QToolButton::clicked, this, [this] { this->close(); });
            row->addWidget(close, 0, Qt::AlignTop);
        }
        column->addLayout(row);
    }
    m_scroll = new ShrinkScroll(m_panel);
    m_scroll->setObjectName(QStringLiteral("sheet-scroll"));
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("sheet-content-holder"));
    auto* holderLayout = new QVBoxLayout(holder);
    const bool hasActions = !m_options.actions.empty();
    holderLayout->setContentsMargins(24, hasTitle || m_compact ? 0 : 24, 24, hasActions ? 16 : 24);
    m_contentWidget = m_options.builder ? m_options.builder(*holder, *this) : nullptr;
    if (m_contentWidget != nullptr) {
        holderLayout->addWidget(m_contentWidget);
    }
    m_scroll->setWidget(holder);
    // The scroll area fills its widget's background; the panel's own surface shows instead.
    holder->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    if (hasActions) {
        QBoxLayout* actions
            = m_compact ? static_cast<QBoxLayout*>(new QVBoxLayout()) : static_cast<QBoxLayout*>(new QHBoxLayout());
        actions->setObjectName(QStringLiteral("sheet-actions"));
        actions->setContentsMargins(24, 0, 24, 24);
        actions->setSpacing(8);
        if (!m_compact) {
            actions->addStretch(1);
        }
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
    auto* scroll = static_cast<ShrinkScroll*>(m_scroll);
    QLayout* column = m_panel->layout();
    if (m_compact) {
        const int width = std::min(windowWidth, kBottomSheetMaxWidth);
        const int chrome = column->totalSizeHint().height() - m_scroll->sizeHint().height();
        const int wanted = chrome + scroll->contentHeight(width);
        const int height = std::min(wanted, windowHeight * 9 / 10);
        m_panel->setGeometry((windowWidth - width) / 2, windowHeight - height, width, height);
        return;
    }
    const double top = dialogTopInset();
    const double bottom = kDialogBottomInset;
    const int width = static_cast<int>(std::min(m_options.maxWidth, windowWidth - 2 * kDialogSideInset));
    const int chrome = column->totalSizeHint().height() - m_scroll->sizeHint().height();
    const int available = std::max(0, static_cast<int>(windowHeight - top - bottom));
    const int height = std::min(available, chrome + scroll->contentHeight(width));
    // Centred on the whole window, but never above the top inset or into the bottom one.
    const double free = available - height;
    const double y = std::clamp((free - (top - bottom)) / 2, 0.0, std::max(0.0, free));
    m_panel->setGeometry((windowWidth - width) / 2, static_cast<int>(std::lround(top + y)), width, height);
}

QRect AdaptiveSheet::panelGeometry() const
{
    return m_panel->geometry();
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
    if (m_previousFocus != nullptr) {
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    }
    const Done done = std::move(m_done);
    deleteLater();
    if (done) {
        done(std::move(value));
    }
}

void AdaptiveSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeOf(this).components().barrier());
}

void AdaptiveSheet::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()) && m_options.isDismissible) {
        close();
    }
}

void AdaptiveSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_options.isDismissible) {
            close();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AdaptiveSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

AdaptiveSheet* showAdaptiveSheet(const QWidget* context, AdaptiveSheetOptions options, AdaptiveSheet::Done done)
{
    if (context == nullptr) {
        return nullptr;
    }
    return new AdaptiveSheet(*context->window(), std::move(options), std::move(done));
}

} // namespace tarlex::ui
