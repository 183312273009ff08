#include "ui/controls/sliver_page.h"

#include "ui/scroll_input.h"

#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/shell_chrome.h"
#include "ui/controls/wrap_layout.h"
#include "ui/focus_by_name.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace tarlex::ui {

namespace {

// How long a page built again keeps going back to its stored offset as its content comes.
constexpr std::chrono::milliseconds kRestoreWindow { 2000 };

int px(double value)
{
    return static_cast<int>(std::lround(value));
}

// Holds one part of the page with the side padding and the extra margins around it.
QWidget* padded(QWidget& parent, QWidget* child, const QMargins& margins, const char* name = nullptr)
{
    auto* box = new QWidget(&parent);
    if (name != nullptr) {
        box->setObjectName(QString::fromLatin1(name));
    }
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    child->setParent(box);
    layout->addWidget(child);
    return box;
}

QWidget* gap(QWidget& parent, double height)
{
    auto* spacer = new QWidget(&parent);
    spacer->setFixedHeight(px(height));
    return spacer;
}

// The pinned row's frame: the page background with a bottom border while content lies
// under it.
class PinnedFrame final : public QWidget {
public:
    explicit PinnedFrame(QWidget* parent)
        : QWidget(parent)
        , m_border(new MotionValue(*this, std::chrono::milliseconds(200)))
    {
        setObjectName(QStringLiteral("kpage-pinned"));
        setAutoFillBackground(false);
    }
    void setBorder(bool border) { m_border->setTarget(border ? 1 : 0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TarlexPalette& palette = paletteOf(this);
        QPainter painter(this);
        painter.fillRect(rect(), palette.background);
        if (m_border->value() > 0) {
            painter.fillRect(QRect(0, height() - 1, width(), 1),
                withAlpha(palette.border, palette.border.alphaF() * m_border->value()));
        }
    }

private:
    // The border changes colour over 200 ms as content starts or stops passing under it.
    MotionValue* m_border;
};

QPushButton* primaryButton(QWidget& parent, const KPageAction& action, const char* name)
{
    QPushButton* button = new AppButton(
        { .label = action.label, .onPressed = action.onPressed, .icon = action.icon, .busy = action.busy }, &parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

class PageScroll final : public QAbstractScrollArea {
public:
    explicit PageScroll(QWidget* parent, std::function<void(int)> scrolled)
        : QAbstractScrollArea(parent)
        , m_scrolled(std::move(scrolled))
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content column keeps the page's full width: the wheel and the keys still
        // scroll through the hidden bar.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A wheel notch moves three lines, as in every other scroll view of the desktop.
        verticalScrollBar()->setSingleStep(kScrollLineStep);
        viewport()->setAutoFillBackground(false);
        // The page's controls take the keys, and the page keys and arrows they leave travel up
        // to here; as a Tab stop of its own the page would be one that shows nothing.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void scrollContentsBy(int, int) override { m_scrolled(verticalScrollBar()->value()); }

private:
    std::function<void(int)> m_scrolled;
};

// Scroll positions of pages by their storage key, kept by the window so that a page built
// again under the same key (coming back to a screen) opens where it was left.
class PageStorage final : public QObject {
public:
    explicit PageStorage(QObject* parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("tarlex-page-storage"));
    }
    QHash<QString, double> offsets;
};

QHash<QString, double>& storedOffsets(QWidget* window)
{
    auto* storage = window->findChild<PageStorage*>(QStringLiteral("tarlex-page-storage"), Qt::FindDirectChildrenOnly);
    if (storage == nullptr) {
        storage = new PageStorage(window);
    }
    return storage->offsets;
}

} // namespace

std::function<std::vector<QWidget*>(QWidget& parent, const KPageLayout& layout)> fillSlivers(QWidget* child)
{
    return [child](QWidget& parent, const KPageLayout&) -> std::vector<QWidget*> {
        return { new KSliverFill(child, &parent) };
    };
}

KSliverFill::KSliverFill(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("kpage-fill"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    if (m_child != nullptr) {
        m_child->setParent(this);
    }
}

void KSliverFill::setBottomSpace(double space)
{
    m_bottomSpace = space;
    if (isVisible()) {
        resizeEvent(nullptr);
    }
}

void KSliverFill::resizeEvent(QResizeEvent*)
{
    if (m_child == nullptr) {
        return;
    }
    const QRect area = rect().adjusted(0, 0, 0, -px(m_bottomSpace));
    QSize size = m_child->sizeHint().boundedTo(area.size());
    if (m_child->hasHeightForWidth()) {
        size.setHeight(std::min(m_child->heightForWidth(size.width()), area.height()));
    }
    m_child->setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size, area));
}

KSliverPage::KSliverPage(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_scroll(new PageScroll(this,
          [this](int value) {
              // The user's own scroll: a place still to go back to is given up.
              m_restorePending = false;
              setScrollOffset(value);
          }))
    , m_claim(new ShellChromeClaim(*this))
{
    setObjectName(QStringLiteral("kpage"));
    setAutoFillBackground(true);
    m_storageKey = m_options.storageKey;
    m_restorePending = !m_storageKey.isEmpty();
    m_scroll->viewport()->installEventFilter(this);
    m_focusConnection
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
}

KSliverPage::~KSliverPage()
{
    disconnect(m_focusConnection);
}

void KSliverPage::followFocus(QWidget* now)
{
    // The keys went to a control out of sight (Tab, Return to the next field, a page that put
    // them somewhere): the page scrolls to it, or the user types into what they cannot see. A
    // click only reaches what is in sight already.
    if (now == nullptr || m_content == nullptr || !m_content->isAncestorOf(now) || !FocusHighlight::keyboardMode())
        return;
    // A list shows its own current row.
    if (qobject_cast<QAbstractItemView*>(now) != nullptr)
        return;
    // The control that holds the keys once this turn is over is the one shown: a part built
    // anew hands them on through others on the way (its old control goes, the keys pass to the
    // page's first control, then to the new control of the old one's name), and each of those
    // scrolled the page there; and a part made anew is placed by its layouts only after it has
    // the keys.
    m_revealTarget = now;
    if (m_revealQueued)
        return;
    m_revealQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_revealQueued = false;
        const auto stillHeld = [this] {
            QWidget* target = m_revealTarget;
            return target != nullptr && target == QApplication::focusWidget() && m_content != nullptr
                && m_content->isAncestorOf(target);
        };
        if (!stillHeld())
            return;
        if (m_placePending)
            place();
        // A part taller than the view has no one place to show.
        if (m_revealTarget->height() > m_scroll->viewport()->height())
            return;
        revealWidget(*m_revealTarget, true);
    });
}

std::optional<KPageLayout> KSliverPage::layoutOf(const QWidget* context)
{
    for (const QWidget* w = context; w != nullptr; w = w->parentWidget()) {
        if (const auto* page = qobject_cast<const KSliverPage*>(w)) {
            return page->layout();
        }
    }
    return std::nullopt;
}

const BoolNotifier* KSliverPage::filtersHiddenOf(const QWidget* context)
{
    for (const QWidget* w = context; w != nullptr; w = w->parentWidget()) {
        if (const auto* page = qobject_cast<const KSliverPage*>(w)) {
            return &page->filtersHidden();
        }
    }
    return nullptr;
}

bool KSliverPage::floatingAction() const
{
    return m_layout.compact() && m_options.primaryAction.has_value();
}

QWidget* KSliverPage::headerControls(QWidget& parent)
{
    std::vector<QWidget*> items;
    if (m_options.trailing) {
        if (QWidget* trailing = m_options.trailing(parent)) {
            items.push_back(trailing);
        }
    }
    if (m_options.primaryAction && !floatingAction()) {
        items.push_back(primaryButton(parent, *m_options.primaryAction, "kpage-primary"));
    }
    if (items.empty()) {
        return nullptr;
    }
    if (items.size() == 1) {
        return items.front();
    }
    auto* row = new QWidget(&parent);
    row->setObjectName(QStringLiteral("kpage-header-controls"));
    auto* layout = new WrapLayout(row, 8, 8);
    for (QWidget* item : items) {
        item->setParent(row);
        layout->addWidget(item);
    }
    return row;
}

void KSliverPage::rebuild()
{
    m_built = true;
    // A page rebuilt under the user's hand (its first resize in a shell built anew, a new width)
    // keeps the keys on the control of the same name: deleting the old content would leave them
    // nowhere.
    const QString keys = keysNameIn(*this);
    delete m_content;
    delete m_bar;
    delete m_pinnedRow;
    delete m_fab;
    delete m_bottomBar;
    m_fab = nullptr;
    m_bottomBar = nullptr;
    m_pinnedRow = nullptr;
    m_pinnedPlaceholder = nullptr;
    m_filtersRow = nullptr;
    m_fill = nullptr;
    QWidget* viewport = m_scroll->viewport();
    const double gutter = pageGutter(m_layout.formFactor());
    const double p = m_layout.padding;
    const bool compact = m_layout.compact();

    m_bottomSpace = gutter + (floatingAction() ? 88 : 0);

    KPageBar::Options bar;
    bar.title = m_options.title;
    bar.padding = p;
    bar.inset = gutter;
    bar.titleShown = &m_titleShown;
    bar.scrolled = m_options.pinned ? nullptr : &m_scrolled;
    bar.onBack = m_options.onBack;
    bar.actions = m_options.barActions;
    m_bar = new KPageBar(std::move(bar), viewport);
    new NoticeAnchor(*m_bar, false);

    m_content = new QWidget(viewport);
    m_content->setObjectName(QStringLiteral("kpage-content"));
    m_content->installEventFilter(this);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->setSizeConstraint(QLayout::SetNoConstraint);

    m_barSpacer = gap(*m_content, m_bar->sizeHint().height());
    m_column->addWidget(m_barSpacer);

    QWidget* controls = headerControls(*m_content);
    QWidget* header = m_options.header ? m_options.header(*m_content, controls) : nullptr;
    if (header == nullptr) {
        auto* pageHeader = new PageHeader(
            { .title = m_options.title, .subtitle = m_options.subtitle, .trailing = controls, .compact = compact },
            m_content);
        pageHeader->titleLabel()->setObjectName(QStringLiteral("kpage-title"));
        header = pageHeader;
    }
    m_header = header;
    m_hero = padded(*m_content, header, QMargins(px(p), compact ? 8 : 16, px(p), compact ? 12 : 20), "kpage-hero");
    m_column->addWidget(m_hero);

    if (m_options.tabs) {
        if (QWidget* tabs = m_options.tabs(*m_content)) {
            m_column->addWidget(padded(*m_content, tabs, QMargins(px(p), 0, px(p), 8)));
        }
    }
    if (m_options.pinned) {
        if (QWidget* pinned = m_options.pinned(*viewport)) {
            auto* frame = new PinnedFrame(viewport);
            auto* layout = new QVBoxLayout(frame);
            const QMargins& extra = m_options.pinnedPadding;
            layout->setContentsMargins(px(p) + extra.left(), extra.top(), px(p) + extra.right(), extra.bottom());
            pinned->setParent(frame);
            layout->addWidget(pinned);
            m_pinnedRow = frame;
            m_pinnedPlaceholder = gap(*m_content, frame->sizeHint().height());
            m_column->addWidget(m_pinnedPlaceholder);
        }
    }
    if (m_options.filters) {
        if (QWidget* filters = m_options.filters(*m_content)) {
            m_filtersRow = padded(*m_content, filters, QMargins(px(p), 4, px(p), 8), "kpage-filters");
            m_column->addWidget(m_filtersRow);
        }
    }
    if (m_pinnedRow != nullptr || m_filtersRow != nullptr) {
        m_column->addWidget(gap(*m_content, 8));
    }
    std::vector<QWidget*> segments;
    if (m_options.slivers) {
        segments = m_options.slivers(*m_content, m_layout);
    }
    for (QWidget* segment : segments) {
        if (segment == nullptr) {
            continue;
        }
        if (auto* fill = qobject_cast<KSliverFill*>(segment); fill != nullptr && segment == segments.back()) {
            m_fill = fill;
        }
        QWidget* box = padded(*m_content, segment, QMargins(px(p), 0, px(p), 0));
        m_column->addWidget(box, segment == m_fill ? 1 : 0);
    }
    m_bottomGap = nullptr;
    if (m_fill != nullptr) {
        m_fill->setBottomSpace(m_bottomSpace);
    } else {
        m_bottomGap = gap(*m_content, m_bottomSpace);
        m_bottomGap->setObjectName(QStringLiteral("kpage-bottom-gap"));
        m_column->addWidget(m_bottomGap);
        m_column->addStretch(1);
    }
    if (floatingAction()) {
        m_fab = primaryButton(*this, *m_options.primaryAction, "kpage-fab");
    }
    if (m_options.bottomBar) {
        m_bottomBar = m_options.bottomBar(*this);
    }
    m_content->show();
    m_bar->show();
    if (m_pinnedRow != nullptr) {
        m_pinnedRow->show();
    }
    if (m_fab != nullptr) {
        m_fab->show();
    }
    keysBackByName(*this, keys);
}

void KSliverPage::resizeEvent(QResizeEvent* event)
{
    const int bottomBarHeight = m_bottomBar != nullptr ? m_bottomBar->sizeHint().height() : 0;
    const KPageLayout next = pageLayoutFor(event->size().width(), m_options.maxWidth);
    const bool rebuildNeeded = !m_built || next.formFactor() != m_layout.formFactor()
        || next.contentFormFactor() != m_layout.contentFormFactor() || next.padding != m_layout.padding;
    m_layout = next;
    if (rebuildNeeded) {
        const double offset = m_offset;
        rebuild();
        m_offset = offset;
    }
    const int barHeight = m_bottomBar != nullptr ? m_bottomBar->sizeHint().height() : bottomBarHeight;
    m_scroll->setGeometry(0, 0, width(), height() - barHeight);
    if (m_bottomBar != nullptr) {
        m_bottomBar->setGeometry(0, height() - barHeight, width(), barHeight);
        m_bottomBar->show();
    }
    place();
    restoreOffset();
}

void KSliverPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_placeWhenShown, false)) {
        place();
        const QSignalBlocker blocker(m_scroll->verticalScrollBar());
        m_scroll->verticalScrollBar()->setValue(px(m_offset));
    }
    restoreOffset();
}

bool KSliverPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_content && event->type() == QEvent::LayoutRequest && !m_placePending) {
        // Content whose height changed after the page was placed (rows built lazily).
        m_placePending = true;
        QTimer::singleShot(0, this, [this] {
            m_placePending = false;
            place();
            restoreOffset();
        });
    }
    return QWidget::eventFilter(watched, event);
}

double KSliverPage::maxScrollOffset() const
{
    if (m_content == nullptr) {
        return 0;
    }
    return std::max(0, m_content->height() - m_scroll->viewport()->height());
}

void KSliverPage::setScrollOffset(double offset)
{
    if (!isVisible()) {
        m_offset = std::max(0.0, offset);
        if (!m_storageKey.isEmpty() && window() != nullptr) {
            storedOffsets(window())[m_storageKey] = m_offset;
        }
        m_placeWhenShown = true;
        return;
    }
    const double clamped = std::clamp(offset, 0.0, maxScrollOffset());
    const double delta = clamped - m_offset;
    m_offset = clamped;
    if (m_layout.compact()) {
        // The floating bar leaves with the content and, once the scrolling turns, slides all
        // the way in (up) or out (down) rather than stopping half shown.
        const double barHeight = m_bar != nullptr ? m_bar->height() : 0;
        const double limit = std::min(barHeight, m_offset);
        if (delta < 0 && m_barDirection >= 0) {
            m_barDirection = -1;
            snapBar(0);
        } else if (delta > 0 && m_barDirection <= 0) {
            m_barDirection = 1;
            // Near the top the bar can only go as far as the content has moved.
            snapBar(barHeight);
        } else if (m_barAnimation == nullptr) {
            m_barHidden += delta;
        }
        m_barHidden = std::clamp(m_barHidden, 0.0, limit);
    } else {
        m_barHidden = 0;
    }
    if (!m_storageKey.isEmpty()) {
        storedOffsets(window())[m_storageKey] = m_offset;
    }
    if (m_scroll->verticalScrollBar()->value() != px(m_offset)) {
        const QSignalBlocker blocker(m_scroll->verticalScrollBar());
        m_scroll->verticalScrollBar()->setValue(px(m_offset));
    }
    place();
}

void KSliverPage::snapBar(double target)
{
    using namespace std::chrono_literals;
    if (m_barAnimation != nullptr) {
        m_barAnimation->stop();
        delete m_barAnimation;
        m_barAnimation = nullptr;
    }
    const auto duration = motion(this, 220ms);
    if (duration == 0ms || target == m_barHidden) {
        m_barHidden = target;
        return;
    }
    m_barAnimation = new QVariantAnimation(this);
    m_barAnimation->setStartValue(m_barHidden);
    m_barAnimation->setEndValue(target);
    m_barAnimation->setDuration(static_cast<int>(duration.count()));
    m_barAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_barAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double barHeight = m_bar != nullptr ? m_bar->height() : 0;
        m_barHidden = std::clamp(value.toDouble(), 0.0, std::min(barHeight, m_offset));
        place();
    });
    connect(m_barAnimation, &QVariantAnimation::finished, this, [this] {
        m_barAnimation->deleteLater();
        m_barAnimation = nullptr;
    });
    m_barAnimation->start();
}

double KSliverPage::barHiddenBy() const
{
    return m_barHidden;
}

void KSliverPage::setStorageKey(const QString& key)
{
    if (key == m_storageKey) {
        return;
    }
    m_storageKey = key;
    m_restorePending = !key.isEmpty();
    m_restoreUntil = QDeadlineTimer(QDeadlineTimer::Forever);
    if (m_built) {
        restoreOffset();
    }
}

double KSliverPage::storedOffset() const
{
    if (m_storageKey.isEmpty() || window() == nullptr)
        return 0;
    return storedOffsets(window()).value(m_storageKey, 0.0);
}

void KSliverPage::restoreOffset()
{
    if (!m_restorePending) {
        return;
    }
    if (m_restoreUntil.isForever()) {
        m_restoreUntil.setRemainingTime(kRestoreWindow);
    } else if (m_restoreUntil.hasExpired()) {
        m_restorePending = false;
        return;
    }
    QHash<QString, double>& stored = storedOffsets(window());
    const auto found = stored.constFind(m_storageKey);
    const double offset = found != stored.constEnd() ? *found : 0.0;
    m_barDirection = 0;
    setScrollOffset(offset);
    // The stored offset may be more than this build can scroll yet (its rows still to come, or
    // the page not yet shown), and a content built again in turns can shrink before it grows:
    // the offset stays for the key, and the page goes back there as its content comes, for a
    // moment or until the user scrolls.
    if (found != stored.constEnd()) {
        stored[m_storageKey] = offset;
    } else {
        m_restorePending = false;
    }
}

void KSliverPage::setSubtitle(const QString& subtitle)
{
    m_options.subtitle = subtitle;
    if (auto* header = qobject_cast<PageHeader*>(m_header)) {
        header->setSubtitle(subtitle);
    }
}

double KSliverPage::pinOffset() const
{
    if (m_pinnedPlaceholder == nullptr || m_bar == nullptr) {
        return 0;
    }
    return m_pinnedPlaceholder->y() - m_bar->height();
}

void KSliverPage::jumpToPinned()
{
    if (m_pinnedPlaceholder == nullptr) {
        return;
    }
    const double target = pinOffset();
    if (m_offset > target) {
        setScrollOffset(std::max(0.0, target));
    }
}

void KSliverPage::revealWidget(const QWidget& widget, bool animate)
{
    using namespace std::chrono_literals;
    QWidget* viewport = m_scroll->viewport();
    if (m_content == nullptr || !m_content->isAncestorOf(&widget)) {
        return;
    }
    // Where the row would sit in the viewport at the offset the page is heading for.
    const double current = m_revealAnimation != nullptr ? m_revealAnimation->endValue().toDouble() : m_offset;
    const double top = widget.mapTo(m_content, QPoint(0, 0)).y() - current;
    const double bottom = top + widget.height();
    double viewTop = m_bar != nullptr ? m_bar->height() : 0;
    if (m_pinnedRow != nullptr) {
        viewTop += m_pinnedRow->height();
    }
    const double viewBottom = viewport->height();
    double target = current;
    if (bottom > viewBottom && bottom - top <= viewBottom - viewTop) {
        target = current + (bottom - viewBottom);
    } else if (top < viewTop || bottom - top > viewBottom - viewTop) {
        target = current - (viewTop - top);
    }
    target = std::clamp(target, 0.0, maxScrollOffset());
    if (m_revealAnimation != nullptr) {
        m_revealAnimation->stop();
        delete m_revealAnimation;
        m_revealAnimation = nullptr;
    }
    if (target == m_offset) {
        return;
    }
    const auto duration = animate ? motion(this, 140ms) : 0ms;
    if (duration == 0ms) {
        setScrollOffset(target);
        return;
    }
    m_revealAnimation = new QVariantAnimation(this);
    m_revealAnimation->setStartValue(m_offset);
    m_revealAnimation->setEndValue(target);
    m_revealAnimation->setDuration(static_cast<int>(duration.count()));
    m_revealAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_revealAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setScrollOffset(value.toDouble()); });
    connect(m_revealAnimation, &QVariantAnimation::finished, this, [this] {
        m_revealAnimation->deleteLater();
        m_revealAnimation = nullptr;
    });
    m_revealAnimation->start();
}

void KSliverPage::place()
{
    if (m_content == nullptr) {
        return;
    }
    if (!isVisible()) {
        m_placeWhenShown = true;
        return;
    }
    QWidget* viewport = m_scroll->viewport();
    const int width = viewport->width();
    const int natural = m_column->totalHeightForWidth(width) > 0 ? m_column->totalHeightForWidth(width)
                                                                 : m_column->totalSizeHint().height();
    const int height = m_fill != nullptr ? std::max(natural, viewport->height()) : natural;
    const int range = std::max(0, height - viewport->height());
    {
        // A shorter range moves the bar, which is no scroll of the user's.
        const QSignalBlocker blocker(m_scroll->verticalScrollBar());
        m_scroll->verticalScrollBar()->setRange(0, range);
        m_scroll->verticalScrollBar()->setPageStep(viewport->height());
    }
    m_offset = std::clamp(m_offset, 0.0, static_cast<double>(range));
    m_content->setGeometry(0, -px(m_offset), width, height);
    m_column->setGeometry(m_content->rect());

    const int barHeight = m_bar->sizeHint().height();
    m_bar->setGeometry(0, -px(m_barHidden), width, barHeight);
    m_bar->raise();
    const int barBottom = barHeight - px(m_barHidden);
    if (m_pinnedRow != nullptr) {
        const int naturalTop = m_pinnedPlaceholder->y() - px(m_offset);
        const int top = std::max(naturalTop, barBottom);
        m_pinnedRow->setGeometry(0, top, width, m_pinnedPlaceholder->height());
        m_pinnedRow->raise();
        m_bar->raise();
        m_pinnedBorder = naturalTop < top;
        static_cast<PinnedFrame*>(m_pinnedRow)->setBorder(m_pinnedBorder);
    }
    if (m_fab != nullptr) {
        const QSize size = m_fab->sizeHint().expandedTo(QSize(64, 48));
        const QRect area = rect().adjusted(16, 16, -16, -16);
        m_fab->setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignBottom | Qt::AlignTrailing, size, area));
        m_fab->raise();
    }
    track();
    Q_EMIT viewChanged();
}

void KSliverPage::track()
{
    const double o = m_offset;
    m_scrolled.setValue(o > 0.5);
    std::optional<double> titleEnd;
    if (m_hero != nullptr) {
        if (const QWidget* title = m_hero->findChild<QWidget*>(QStringLiteral("kpage-title"))) {
            titleEnd = title->mapTo(m_hero, QPoint(0, title->height())).y();
        } else {
            titleEnd = m_hero->height();
        }
        // Measured from where the header block starts scrolling under the bar.
        *titleEnd += m_hero->y() - m_barSpacer->height();
    }
    m_titleShown.setValue(titleEnd.has_value() && o > 0 && o >= *titleEnd);
    std::optional<double> filtersGone;
    if (m_filtersRow != nullptr) {
        filtersGone = m_filtersRow->y() + m_filtersRow->height();
    }
    m_filtersHidden.setValue(filtersGone.has_value() && o > 0 && o >= *filtersGone - 0.5);
}

} // namespace tarlex::ui
