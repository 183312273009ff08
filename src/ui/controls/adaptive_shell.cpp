/*
 * Builds a navigation frame around one page and remakes the navigation when the width crosses into
 * another form factor. The first resize triggers the build: rebuild() drops the old frame and
 * navigation, makes a sidebar, rail or bottom bar, and puts it beside or below a column that lives
 * as long as the shell. That column holds the head (banners, top bar) above the page body. A click
 * on an item goes out through onSelected; the highlight follows m_options.selectedIndex, which
 * setSelectedIndex changes. Claims on the chrome remake the head alone, and the Tab order is put
 * right after either rebuild.
 */
#include "ui/controls/adaptive_shell.h"
#include "ui/controls/fitted_name.h"

#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/notices.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme_scope.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::ui {

namespace {

constexpr int kSidebarWidth = 240;
// Equals the 80 of NavButton's size hint plus the rail's 4 margin on each side; change them
// together.
constexpr int kRailMinWidth = 88;
constexpr int kBottomBarHeight = 72;
constexpr int kTopBarHeight = 56;
// Counts the overflow item too: five destinations fill the bar, while six show four destinations
// and the overflow item.
constexpr int kMaxBarItems = 5;

// Plain text is forced so that a title or group name holding angle brackets is shown as typed and
// not read as markup. The alignment is worked out once, from the parent's direction at the time of
// the call, so the parent must already stand where it inherits the right direction.
QLabel* styledLabel(const QString& text, const TarlexTextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(style.font());
    label->setAlignment(startAlignment(parent->layoutDirection()) | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    return label;
}

// Return picks a destination as Space does: a till is often worked from the keyboard alone.
bool clickedByReturn(QAbstractButton& button, const QKeyEvent& event)
{
    // Enter on the number pad carries KeypadModifier, so that one is let through. Any other
    // modifier, such as Ctrl+Return, returns false and leaves the key to the caller's base class.
    if ((event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) || event.modifiers() & ~Qt::KeypadModifier)
        return false;
    button.click();
    return true;
}

// A navigation surface with the border on its end side (or its top, for the bottom bar).
class NavSurface final : public QWidget {
public:
    enum class Edge { end, top };
    NavSurface(QWidget* parent, Edge edge)
        : QWidget(parent)
        , m_edge(edge)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TarlexPalette& palette = paletteOf(this);
        QPainter painter(this);
        painter.fillRect(rect(), palette.sidebar);
        if (m_edge == Edge::top) {
            painter.fillRect(QRect(0, 0, width(), 1), palette.sidebarBorder);
            return;
        }
        // The rectangle is given for left-to-right and mirrored when needed: on a 240 wide surface
        // the line stands at x 239, or at x 0 in a right-to-left layout.
        const QRect end = QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 1, 0, 1, height()));
        painter.fillRect(end, palette.sidebarBorder);
    }

private:
    Edge m_edge;
};

// An item of the rail or the bottom bar: the icon above the label, the indicator behind
// the icon when selected.
class NavButton final : public QAbstractButton {
public:
    // The button is not checkable, so a click never changes its look by itself. The highlight is
    // m_selected, which the shell sets through setSelected() once the selection has really
    // changed.
    NavButton(char32_t icon, const QString& label, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_selected(selected)
    {
        setText(label);
        setCheckable(false);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(label);
        setFocusRingShape(*this, RingBase::rounded(6));
    }
    bool selected() const { return m_selected; }
    void setSelected(bool selected)
    {
        if (selected != m_selected) {
            m_selected = selected;
            update();
        }
    }
    QSize sizeHint() const override { return { 80, 64 }; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!clickedByReturn(*this, *event))
            QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const TarlexTheme& theme = themeOf(this);
        const TarlexPalette& palette = theme.palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_selected ? palette.primary : palette.mutedForeground;
        // Centred across the item: at a width of 80 it spans x 8 to 72 and y 6 to 38. The icon is
        // centred in the same rectangle, so it stays in place whether or not the indicator is
        // drawn.
        const QRectF pill(width() / 2.0 - 32, 6, 64, 32);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.components().navIndicator());
            painter.drawRoundedRect(pill, 16, 16);
        }
        painter.setPen(colour);
        painter.setFont(iconFont(24));
        painter.drawText(pill, Qt::AlignCenter, iconText(m_icon));
        TarlexTextStyle label = theme.text().labelMedium;
        if (m_selected) {
            label = label.withWeight(600);
        }
        // Starts 2 below the pill and keeps 2 free at the sides and the bottom. An 80 by 64 item
        // leaves 76 by 22 for the label.
        const QRect textArea(2, 40, width() - 4, height() - 42);
        // Lines break between words only: a word wider than the item ("Einstellungen") makes
        // the label smaller, where it was cut at the item's edges.
        QFont font = label.font();
        QString widest;
        for (const QString& word : text().split(u' ', Qt::SkipEmptyParts)) {
            // Words are compared by measured width, not by number of letters. An empty label
            // leaves widest empty, which measures 0 and so never asks for a smaller font.
            if (QFontMetricsF(font).horizontalAdvance(word) > QFontMetricsF(font).horizontalAdvance(widest))
                widest = word;
        }
        if (QFontMetricsF(font).horizontalAdvance(widest) > textArea.width())
            font = fontToFit(font, widest, textArea.width(), 0.7);
        painter.setFont(font);
        // Cut at twice the area's width because the text may wrap onto a second line: 152 for an
        // area of 76. The metrics come from the painter after setFont(), so they measure the font
        // as fitted, not the one first chosen.
        painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width() * 2));
    }

private:
    char32_t m_icon;
    bool m_selected;
};

// The slim bar above the page while no page holds the chrome.
class ShellTopBar final : public QWidget {
public:
    // An absent title and an empty one differ: without a title a stretch takes its place, which
    // keeps the actions at the end of the row.
    ShellTopBar(const std::optional<QString>& title, const std::vector<ChromeAction>& actions, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("shell-top-bar"));
        setFixedHeight(kTopBarHeight);
        const TarlexTheme& theme = themeOf(parent);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(directionalMargins(parent->layoutDirection(), 16, 0, 8, 0));
        row->setSpacing(0);
        if (title) {
            QLabel* label = styledLabel(*title, theme.text().titleMedium, this);
            label->setObjectName(QStringLiteral("shell-title"));
            row->addWidget(label, 1);
        } else {
            row->addStretch(1);
        }
        for (const ChromeAction& make : actions) {
            // Both an empty function and one that returns null are skipped, and the spacing is
            // added only for a widget that exists, so neither leaves a gap. The bar is passed as
            // the parent, and every new bar calls the functions again.
            if (QWidget* action = make ? make(*this) : nullptr) {
                row->addSpacing(4);
                row->addWidget(action);
            }
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TarlexPalette& palette = paletteOf(this);
        QPainter painter(this);
        painter.fillRect(rect(), palette.background);
        painter.fillRect(QRect(0, height() - 1, width(), 1), palette.border);
    }
};

} // namespace

// Keeps its own copy of the destination, so the item does not depend on the list it was made from.
SidebarItem::SidebarItem(const ShellDestination& destination, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_destination(destination)
    , m_selected(selected)
{
    setText(destination.label);
    setAccessibleName(destination.label);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(44);
    setFocusRingShape(*this, RingBase::rounded(6));
}

void SidebarItem::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void SidebarItem::keyPressEvent(QKeyEvent* event)
{
    if (!clickedByReturn(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

QSize SidebarItem::sizeHint() const
{
    // The sidebar's width less the 12 margins on both sides of its list: 240 - 24 = 216.
    return { kSidebarWidth - 24, 44 };
}

QRect SidebarItem::markRect() const
{
    if (!m_selected) {
        return {};
    }
    // In an item 216 by 44 the mark is 3 wide and 28 high, from y 8. It stands at x 0, or at x 213
    // when the layout runs right to left.
    return QStyle::visualRect(layoutDirection(), rect(), QRect(0, 8, 3, height() - 16));
}

void SidebarItem::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarItem::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    const TarlexPalette& palette = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Selection wins over hover, so pointing at the selected item does not weaken its fill. The
    // parts are painted from back to front: fill, mark, icon, then text.
    if (m_selected || m_hovered) {
        painter.setBrush(m_selected ? palette.sidebarAccent : withAlpha(palette.sidebarAccent, 0.7));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    if (m_selected) {
        painter.setBrush(palette.sidebarPrimary);
        painter.drawRoundedRect(QRectF(markRect()), 1.5, 1.5);
    }
    const Qt::LayoutDirection direction = layoutDirection();
    const QRect iconBox = QStyle::visualRect(direction, rect(), QRect(12, (height() - 20) / 2, 20, 20));
    painter.setPen(m_selected ? palette.sidebarPrimary : palette.mutedForeground);
    painter.setFont(iconFont(20));
    painter.drawText(iconBox, Qt::AlignCenter, iconText(m_destination.icon));
    TarlexTextStyle label = theme.text().bodyMedium.withWeight(m_selected ? 600 : 400);
    label.color = m_selected ? palette.sidebarAccentForeground : palette.sidebarForeground;
    painter.setPen(label.color);
    painter.setFont(label.font());
    // The icon box covers 12 to 32, and the text begins 12 after it and ends 12 before the far
    // edge. An item 216 wide gives the text 160, and a longer label is elided to that width.
    const QRect textBox = QStyle::visualRect(direction, rect(), QRect(44, 0, width() - 56, height()));
    // Turned into an absolute left or right here, so that it agrees with the mirrored text box and
    // the painter does not mirror it again.
    const Qt::Alignment start = QStyle::visualAlignment(direction, Qt::AlignLeading | Qt::AlignVCenter);
    painter.drawText(textBox, static_cast<int>(start),
        painter.fontMetrics().elidedText(m_destination.label, Qt::ElideRight, textBox.width()));
}

// Members are initialised in the order the class declares them, and several need an earlier one:
// the chrome takes the body host and the claims, and each layout takes its widget. Keep that order
// in the header. Since options is moved from first, everything after reads m_options. No
// navigation is made here, because the width is not known yet.
AdaptiveShell::AdaptiveShell(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_claims(new ShellChromeClaims(this))
    , m_bodyHost(new QWidget(this))
    , m_chrome(new ShellChrome(*m_bodyHost, m_claims))
    , m_column(new QWidget(this))
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_head(new QWidget(m_column))
    , m_headLayout(new QVBoxLayout(m_head))
{
    setObjectName(QStringLiteral("adaptive-shell"));
    m_bodyHost->setObjectName(QStringLiteral("shell-body"));
    m_bodyHost->setAccessibleName(QStringLiteral("shell-body"));
    auto* bodyLayout = new QVBoxLayout(m_bodyHost);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The body and the banners become children of the shell's own widgets and are destroyed with
    // them. Either may be null, which leaves its place empty.
    if (m_options.body != nullptr) {
        m_options.body->setParent(m_bodyHost);
        bodyLayout->addWidget(m_options.body);
    }
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_headLayout->setContentsMargins(0, 0, 0, 0);
    m_headLayout->setSpacing(0);
    // The banners and the top bar keep their height: a page that asks for more than the window
    // has is squeezed or scrolls itself, never the head above it.
    m_head->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_columnLayout->addWidget(m_head);
    // The stretch gives the page all the height the head does not take.
    m_columnLayout->addWidget(m_bodyHost, 1);
    if (m_options.banners != nullptr) {
        m_options.banners->setParent(m_head);
        m_headLayout->addWidget(m_options.banners);
    }
    new NoticeAnchor(*m_head, false);
    m_chrome->setActions(m_options.actions);
    // Claims can change before the first resize as well; rebuildHead() then works with the initial
    // form factor, and rebuild() makes the head again.
    connect(m_claims, &ShellChromeClaims::changed, this, [this] { rebuildHead(); });
}

// This body runs before the QWidget base deletes the child widgets, the page among them, so the
// claims are disposed of before any release those children make.
AdaptiveShell::~AdaptiveShell()
{
    // Pages torn down with the shell release late; the counter ignores them from here on.
    m_claims->dispose();
}

// Splits the destinations between the bar and the overflow sheet. With 7 destinations, 0 to 3 are
// shown and the overflow item takes slot 4; a selected index of 5 therefore highlights slot 4.
// With 5 all are shown and there is no overflow. A negative index passes through as a slot that
// matches no item.
AdaptiveShell::BarItems AdaptiveShell::barItems(int destinationCount, int selectedIndex)
{
    BarItems items;
    const bool overflow = destinationCount > kMaxBarItems;
    const int shown = overflow ? kMaxBarItems - 1 : destinationCount;
    for (int i = 0; i < shown; ++i) {
        items.destinations.push_back(i);
    }
    items.overflow = overflow;
    // The value shown is also the overflow item's position in m_items, since that item is appended
    // after the destinations. Without overflow no item has that position, so an index past the end
    // marks nothing.
    items.selectedSlot = selectedIndex < shown ? selectedIndex : shown;
    return items;
}

// Does not call onSelected, so the receiver of a click can call this without starting a loop.
// Before the first build it only stores the index, which rebuild() reads later.
void AdaptiveShell::setSelectedIndex(int index)
{
    // Only the mark moves: made again, the items would take a new place in the keys' order
    // (and the work of a whole sidebar on every page change).
    if (index != m_options.selectedIndex) {
        m_options.selectedIndex = index;
        markSelected();
    }
}

void AdaptiveShell::markSelected()
{
    const int count = static_cast<int>(m_options.destinations.size());
    // In the compact form an item's position is its slot, which differs from the destination index
    // once the selection lies in the overflow. In the sidebar and the rail, position and index are
    // the same.
    const int selected = m_formFactor == FormFactor::compact ? barItems(count, m_options.selectedIndex).selectedSlot
                                                             : m_options.selectedIndex;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        if (auto* item = qobject_cast<SidebarItem*>(m_items[size_t(i)]))
            item->setSelected(i == selected);
        else if (auto* button = dynamic_cast<NavButton*>(m_items[size_t(i)]))
            button->setSelected(i == selected);
    }
}

// A Tab press in a child climbs through its parents' focusNextPrevChild() until it reaches the
// window, so it passes here while focus is inside the shell. The chain is put in order before the
// base class picks the next stop.
bool AdaptiveShell::focusNextPrevChild(bool next)
{
    // A page adds to itself after it is built (a list once its rows are read): Qt puts such
    // late controls at the end of the window's chain, where they would follow the navigation.
    orderTabChain();
    return QWidget::focusNextPrevChild(next);
}

void AdaptiveShell::orderTabChain()
{
    // In reading order, in either direction: the sidebar or the rail comes first, then the
    // banners and the top bar, then the page; the bottom bar is read after the page.
    QWidget* parts[3] = { m_navigation, m_head, m_bodyHost };
    if (m_formFactor == FormFactor::compact)
        std::rotate(parts, parts + 1, parts + 3);
    std::vector<QWidget*> stops[3];
    QWidget* top = window();
    // The focus chain is a ring, so the walk ends when it comes back to the window. The stops are
    // collected first and moved afterwards, because setTabOrder() rearranges the very chain being
    // walked.
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (w->focusPolicy() == Qt::NoFocus || w->window() != top)
            continue;
        // Climbs from the widget to the part that contains it. Widgets outside the shell never
        // meet a part and keep their place in the window's order. Before the first build the
        // navigation is null, which matches nothing.
        for (QWidget* up = w->parentWidget(); up && up != this; up = up->parentWidget()) {
            const auto part = std::find(std::begin(parts), std::end(parts), up);
            if (part != std::end(parts)) {
                stops[part - std::begin(parts)].push_back(w);
                break;
            }
        }
    }
    // Each stop is put right after the one before it; a page's own order among its controls
    // stays as the page made it.
    QWidget* previous = nullptr;
    for (const std::vector<QWidget*>& part : stops) {
        for (QWidget* stop : part) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            // Carried over from one part to the next, so the last stop of one part is tied to the
            // first of the following one. An empty part is simply passed over.
            previous = stop;
        }
    }
}

void AdaptiveShell::resizeEvent(QResizeEvent* event)
{
    const FormFactor next = formFactorOf(event->size().width());
    // m_built forces the first build: m_formFactor starts as expanded, so a wide first size would
    // otherwise look like no change. Later resizes within the same form factor keep the widgets.
    // The new form factor must be stored before rebuild(), which chooses the navigation and the
    // title by it.
    if (!m_built || next != m_formFactor) {
        m_formFactor = next;
        rebuild();
    }
    QWidget::resizeEvent(event);
}

void AdaptiveShell::rebuildHead()
{
    // Nulled at once because no new bar may follow and topBar() hands the pointer out. Deleting
    // the widget also takes it out of the head's layout.
    delete m_topBar;
    m_topBar = nullptr;
    const bool shown = titleShown();
    // On expanded widths the sidebar shows the title, so a bar is made only if there are actions,
    // and then without a title. Any claim on the chrome removes the bar whatever the width.
    if (m_claims->count() == 0 && (shown || !m_options.actions.empty())) {
        m_topBar = new ShellTopBar(
            shown ? std::optional<QString>(m_options.title) : std::nullopt, m_options.actions, m_head);
        m_headLayout->addWidget(m_topBar);
        // A child made after its parent is on screen starts hidden.
        m_topBar->show();
    }
    // Until the first build there is no navigation to order; rebuild() orders the chain itself at
    // its end.
    if (m_built)
        orderTabChain();
}

void AdaptiveShell::rebuild()
{
    m_built = true;
    m_chrome->setTitle(titleShown() ? std::optional<QString>(m_options.title) : std::nullopt);
    // Runs before the old navigation is deleted: m_built is already true, so this call orders the
    // Tab chain and compares against m_navigation, which here is still null or alive.
    rebuildHead();
    // A widget can hold only one layout, so the old one must go before the new one is set.
    // Deleting a layout leaves its widgets alone: m_column, with the page and its state, survives
    // and is added to the new frame.
    delete m_frame;
    delete m_navigation;
    m_navigation = nullptr;
    // These pointers died with the navigation above; the make functions below fill the list again.
    m_items.clear();
    const bool compact = m_formFactor == FormFactor::compact;
    m_frame
        = compact ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    if (m_formFactor == FormFactor::expanded) {
        m_navigation = makeSidebar();
        m_frame->addWidget(m_navigation);
        m_frame->addWidget(m_column, 1);
    } else if (m_formFactor == FormFactor::medium) {
        m_navigation = makeRail();
        m_frame->addWidget(m_navigation);
        m_frame->addWidget(m_column, 1);
    } else {
        // The column goes in first here, so that the bar lies beneath it.
        m_frame->addWidget(m_column, 1);
        m_navigation = makeBottomBar();
        m_frame->addWidget(m_navigation);
    }
    m_navigation->show();
    orderTabChain();
}

QWidget* AdaptiveShell::makeSidebar()
{
    const TarlexTheme& theme = themeOf(this);
    auto* sidebar = new NavSurface(this, NavSurface::Edge::end);
    sidebar->setObjectName(QStringLiteral("shell-sidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* head = new QWidget(sidebar);
    // As tall as the top bar, and taller for a name on two lines in a taller script.
    head->setMinimumHeight(64);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 0, 16, 0);
    headRow->setSpacing(12);
    // Called anew for each sidebar or rail with that surface's widget as parent, so it has to give
    // a fresh widget each time; the old navigation takes its children with it when deleted. Null
    // means no brand.
    if (m_options.brand) {
        if (QWidget* brand = m_options.brand(*head)) {
            headRow->addWidget(brand);
        }
    }
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    // This stretch and the one after the labels centre the two names vertically in the head.
    names->addStretch(1);
    // A long shop name wraps onto a second line, then shrinks, before it is cut.
    auto* title = new FittedName(m_options.title, theme.text().titleSmall.font(), 2, head);
    title->setAlignment(startAlignment(head->layoutDirection()) | Qt::AlignVCenter);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, theme.text().titleSmall.color);
    title->setPalette(titlePalette);
    title->setObjectName(QStringLiteral("sidebar-title"));
    names->addWidget(title);
    names->addWidget(styledLabel(catalogueOf(this).commonAppNameShort(),
        theme.text().labelSmall.withColor(theme.palette().mutedForeground), head));
    names->addStretch(1);
    headRow->addLayout(names, 1);
    column->addWidget(head);

    auto* scroll = new QScrollArea(sidebar);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its items take the keys; the area itself would be a Tab stop that shows nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Made inside the sidebar, so that its labels see the layout direction from the start.
    auto* list = new QWidget(scroll);
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(12, 8, 12, 8);
    items->setSpacing(0);
    QString previousGroup;
    for (int i = 0; i < static_cast<int>(m_options.destinations.size()); ++i) {
        const ShellDestination& destination = m_options.destinations[i];
        // Compared only with the destination just before, so a group must stand together in the
        // list: A, A, B, A gives the headings A, B and A again. A destination without a group
        // resets the comparison too.
        if (!destination.group.isEmpty() && destination.group != previousGroup) {
            QLabel* heading = styledLabel(
                destination.group, theme.text().labelSmall.withColor(theme.palette().mutedForeground), list);
            heading->setObjectName(QStringLiteral("sidebar-group"));
            // The start margin of 12 lines the heading up with the items' icons. The first heading
            // gets 4 above it, later ones 20 to set the groups apart.
            heading->setContentsMargins(directionalMargins(layoutDirection(), 12, i == 0 ? 4 : 20, 0, 4));
            items->addWidget(heading);
        }
        previousGroup = destination.group;
        auto* item = new SidebarItem(destination, i == m_options.selectedIndex, list);
        item->setObjectName(QStringLiteral("sidebar-item-%1").arg(i));
        // Headings are left out of m_items, so that position i is destination i, as markSelected()
        // expects.
        m_items.push_back(item);
        // Captures the index, not the destination, and reads m_options at the time of the click.
        // The mark does not move here; that waits for setSelectedIndex().
        connect(item, &SidebarItem::clicked, this, [this, i] {
            if (m_options.onSelected) {
                m_options.onSelected(i);
            }
        });
        items->addWidget(item);
        items->addSpacing(2);
    }
    items->addStretch(1);
    scroll->setWidget(list);
    // Must follow setWidget(), which turns the background fill on. With the fill off here and on
    // the viewport, the colour painted by the sidebar shows through.
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    return sidebar;
}

// Fills m_items in destination order like the sidebar, but shows no groups. The width is a
// minimum, so a wider brand or item can stretch the rail.
QWidget* AdaptiveShell::makeRail()
{
    auto* rail = new NavSurface(this, NavSurface::Edge::end);
    rail->setObjectName(QStringLiteral("shell-rail"));
    rail->setMinimumWidth(kRailMinWidth);
    auto* column = new QVBoxLayout(rail);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(4);
    if (m_options.brand) {
        if (QWidget* brand = m_options.brand(*rail)) {
            column->addWidget(brand, 0, Qt::AlignHCenter);
            column->addSpacing(8);
        }
    }
    for (int i = 0; i < static_cast<int>(m_options.destinations.size()); ++i) {
        const ShellDestination& destination = m_options.destinations[i];
        auto* item = new NavButton(destination.icon, destination.label, i == m_options.selectedIndex, rail);
        item->setObjectName(QStringLiteral("rail-item-%1").arg(i));
        m_items.push_back(item);
        connect(item, &QAbstractButton::clicked, this, [this, i] {
            if (m_options.onSelected) {
                m_options.onSelected(i);
            }
        });
        column->addWidget(item);
    }
    column->addStretch(1);
    return rail;
}

QWidget* AdaptiveShell::makeBottomBar()
{
    auto* bar = new NavSurface(this, NavSurface::Edge::top);
    bar->setObjectName(QStringLiteral("shell-bottom-bar"));
    bar->setFixedHeight(kBottomBarHeight);
    auto* row = new QHBoxLayout(bar);
    // The top margin of 1 keeps the items off the border line, which leaves them 71 of the bar's
    // 72.
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    const BarItems items = barItems(static_cast<int>(m_options.destinations.size()), m_options.selectedIndex);
    int slot = 0;
    for (const int index : items.destinations) {
        const ShellDestination& destination = m_options.destinations[index];
        auto* item = new NavButton(destination.icon, destination.label, slot == items.selectedSlot, bar);
        item->setObjectName(QStringLiteral("bar-item-%1").arg(index));
        m_items.push_back(item);
        connect(item, &QAbstractButton::clicked, this, [this, index] {
            if (m_options.onSelected) {
                m_options.onSelected(index);
            }
        });
        // Equal stretch shares the width evenly, the overflow item included: 400 across five slots
        // gives 80 each.
        row->addWidget(item, 1);
        ++slot;
    }
    if (items.overflow) {
        auto* more
            = new NavButton(icons::ellipsis.codePoint, catalogueOf(this).uiNavMore(), slot == items.selectedSlot, bar);
        more->setObjectName(QStringLiteral("bar-item-more"));
        // Appended last, so that its position equals the slot barItems() gives to a selection
        // outside the bar.
        m_items.push_back(more);
        connect(more, &QAbstractButton::clicked, this, [this] {
            // The start index must match the number of destinations barItems() shows on overflow,
            // 4 in both places. Otherwise a destination would be missing from both bar and sheet,
            // or stand in both.
            showShellMoreSheet(
                this, m_options.destinations, m_options.onSelected, m_options.selectedIndex, kMaxBarItems - 1);
        });
        row->addWidget(more, 1);
    }
    return bar;
}

AdaptiveSheet* showShellMoreSheet(const QWidget* context, const std::vector<ShellDestination>& destinations,
    std::function<void(int)> onSelected, int selectedIndex, int startIndex)
{
    if (context == nullptr) {
        return nullptr;
    }
    AdaptiveSheetOptions options;
    options.title = catalogueOf(context).uiNavMore();
    // Captures copies, so the builder does not rely on the caller's list still existing when it
    // runs.
    options.builder = [destinations, selectedIndex, startIndex](QWidget& parent, AdaptiveSheet& sheet) {
        auto* list = new QWidget(&parent);
        list->setObjectName(QStringLiteral("more-list"));
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 16);
        column->setSpacing(0);
        // Items keep their index in the full list: with 7 destinations and a start of 4 the sheet
        // offers 4, 5 and 6, and the middle one reports 5. A start at or past the end gives an
        // empty list.
        for (int i = startIndex; i < static_cast<int>(destinations.size()); ++i) {
            auto* item = new SidebarItem(destinations[i], i == selectedIndex, list);
            item->setObjectName(QStringLiteral("more-item-%1").arg(i));
            // The sheet is the connection's context object, so the handler, which holds a
            // reference to it, is disconnected when the sheet is destroyed.
            QObject::connect(item, &SidebarItem::clicked, &sheet, [&sheet, i] { sheet.close(i); });
            column->addWidget(item);
        }
        return list;
    };
    return showAdaptiveSheet(context, std::move(options), [onSelected](std::optional<QVariant> value) {
        // Tests whether a value is present, not what it is, so index 0 still counts as a choice. A
        // sheet that ends without a value calls nothing.
        if (value && onSelected) {
            onSelected(value->toInt());
        }
    });
}

} // namespace tarlex::ui
