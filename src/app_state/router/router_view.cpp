#include "app_state/router/router_view.h"

#include "l10n/l10n.h"
#include "ui/body_swap.h"
#include "ui/controls/notices.h"
#include "ui/controls/shell_chrome.h"
#include "ui/focus_return.h"
#include "ui/forms/unsaved_input.h"
#include "ui/page_cover.h"
#include "ui/page_overlays.h"
#include "ui/responsive.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace tarlex::app_state {

namespace {

constexpr char kBuiltInLanguage[] = "tarlexBuiltInLanguage";

// The language of the window's catalogue; none outside a localization scope (a test's view).
QString languageOf(const QWidget& view)
{
    try {
        return l10n(&view).localeName();
    } catch (const std::logic_error&) {
        return {};
    }
}

QStackedLayout& stackOf(QWidget& area)
{
    if (auto* stacked = qobject_cast<QStackedLayout*>(area.layout()))
        return *stacked;
    auto* stacked = new QStackedLayout(&area);
    stacked->setContentsMargins(0, 0, 0, 0);
    return *stacked;
}

bool takesKeys(const QWidget& widget)
{
    return widget.isVisible() && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) != 0;
}

// The names of `keys` and of the widgets around it inside `root`, the control's own first
// (empty when it has none): how the control is found again in what `root` built anew.
QStringList namesUpTo(const QWidget& keys, const QWidget& root)
{
    QStringList names { keys.objectName() };
    for (const QWidget* up = keys.parentWidget(); up != nullptr && up != &root; up = up->parentWidget()) {
        if (!up->objectName().isEmpty())
            names.push_back(up->objectName());
    }
    return names;
}

// The control of those names in `root`: inside the nearest named area that holds one of the
// control's name (its first control when it had no name), else one of that name anywhere.
QWidget* controlNamed(QWidget& root, const QStringList& names)
{
    if (names.isEmpty())
        return nullptr;
    const QString& own = names.front();
    for (qsizetype area = 1; area < names.size(); ++area) {
        for (QWidget* around : root.findChildren<QWidget*>(names[area])) {
            if (!around->isVisible())
                continue;
            for (QWidget* same : around->findChildren<QWidget*>()) {
                if ((own.isEmpty() || same->objectName() == own) && takesKeys(*same))
                    return same;
            }
        }
    }
    if (own.isEmpty())
        return nullptr;
    for (QWidget* same : root.findChildren<QWidget*>(own)) {
        if (takesKeys(*same))
            return same;
    }
    return nullptr;
}

// Puts the keys back on the control of `names` in `root` whenever they leave it by themselves,
// until the user presses a key, clicks or turns the wheel, `root` hides, or a moment has passed.
class KeysKeptAfterCover final : public QObject {
public:
    KeysKeptAfterCover(QWidget& root, QStringList names)
        : QObject(&root)
        , m_root(&root)
        , m_names(std::move(names))
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now != nullptr && now->isVisible() && namesOf(*now) == m_names)
                return;
            QTimer::singleShot(0, this, [this] { putBack(); });
        });
        qApp->installEventFilter(this);
        QTimer::singleShot(kWatchMs, this, [this] { deleteLater(); });
    }
    ~KeysKeptAfterCover() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            // The member acts: where the keys are now is theirs to choose.
            disconnect(qApp, &QApplication::focusChanged, this, nullptr);
            deleteLater();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kWatchMs = 1500;

    QStringList namesOf(const QWidget& widget) const
    {
        return m_root && (widget.window() == m_root->window()) && m_root->isAncestorOf(&widget)
            ? namesUpTo(widget, *m_root)
            : QStringList();
    }
    void putBack()
    {
        if (!m_root || !m_root->isVisible()) {
            deleteLater();
            return;
        }
        const QWidget* now = QApplication::focusWidget();
        if (now != nullptr && now->isVisible() && namesOf(*now) == m_names)
            return;
        if (QWidget* same = controlNamed(*m_root, m_names))
            same->setFocus(Qt::OtherFocusReason);
    }

    QPointer<QWidget> m_root;
    QStringList m_names;
};

} // namespace

RouterView::RouterView(
    Router& router, const ScreenRegistry& screens, state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_screens(screens)
    , m_container(container)
{
    setObjectName(QStringLiteral("router-view"));
    m_layout = new QStackedLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_router, &Router::changed, this, &RouterView::sync);
    // Nothing under a cover takes the keys, whatever tries to give them (a hidden sheet passing
    // them round its own controls, a timer of the page).
    m_focusGuard = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!m_covered || now == nullptr || !ui::underCover(now))
            return;
        now->clearFocus();
        if (m_current && !ui::underCover(m_current))
            giveKeysTo(*m_current);
    });
    sync();
}

RouterView::~RouterView()
{
    // ~QWidget clears the focus, and so emits focusChanged, before the connection goes.
    disconnect(m_focusGuard);
}

QWidget* RouterView::currentScreen() const
{
    return m_current;
}

QWidget* RouterView::screenFor(const RouterPage& page, QWidget& parent)
{
    const auto found = m_built.find(page.key);
    if (found != m_built.end() && found->second)
        return found->second;
    const ScreenRequest request { page, m_router, m_container };
    QWidget* screen = m_screens.builderFor(page)(request, parent);
    if (!screen) {
        // A builder that gives nothing still shows a page, never an empty window.
        const RouterPage unknown { page.location, std::nullopt, {}, page.key, {}, page.cover };
        screen = m_screens.builderFor(unknown)({ unknown, m_router, m_container }, parent);
    }
    // At the size the page shows at before it first shows: a screen that lays itself out by
    // its width on its first resize would otherwise be laid out at a new widget's 100 pixels
    // when it shows and again when its area's layout gives it its size.
    if (screen->parentWidget() == &parent)
        ui::startAtParentSize(*screen);
    screen->setProperty(kBuiltInLanguage, languageOf(*this));
    m_built[page.key] = screen;
    return screen;
}

void RouterView::giveKeysTo(QWidget& screen)
{
    // Qt hands the keys of a page that is hidden to the next control of the focus chain in the
    // page shown instead; when that is the shell frame that comes with the page, the first
    // control of the chain is the sidebar's, which is no place the user chose.
    // The shell's actions that a page bar carries (the member menu) are the frame's too.
    const QWidget* now = QApplication::focusWidget();
    if (now && now->isVisible() && (now == &screen || screen.isAncestorOf(now)) && !ui::isShellAction(*now))
        return;
    QWidget* own = screen.focusWidget();
    if (own && own != &screen && own->isVisible() && own->isEnabled() && screen.isAncestorOf(own)
        && !ui::isShellAction(*own))
        own->setFocus(Qt::OtherFocusReason);
    else
        ui::givePageTheKeys(screen);
}

void RouterView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuildForLanguage();
}

void RouterView::rebuildForLanguage()
{
    // Qt hands the event on to this view's children after this returns: the screens that go
    // are only hidden and deleted later, and the new ones are built at once, in the new
    // language, at the top page.
    const QString language = languageOf(*this);
    // The keys on the page go to its new build, to the control of the same name when it has
    // one: hiding the old build passes them on to the sidebar. Keys that fell nowhere are the
    // page's too: a switch arrives in more than one event, and the rebuild of the first one may
    // have left them nowhere.
    const QWidget* focus = QApplication::focusWidget();
    const bool nowhere = focus == nullptr || !focus->isVisible();
    const bool keysOnPage = m_current
        && (nowhere || ((focus == m_current || m_current->isAncestorOf(focus)) && !ui::isShellAction(*focus)));
    const QString keysName = !keysOnPage ? QString() : nowhere ? m_keysName : focus->objectName();
    const QWidget* before = m_current;
    bool dropped = false;
    for (auto it = m_built.begin(); it != m_built.end();) {
        QWidget* screen = it->second;
        if (screen
            && (screen->property(kKeptOnLanguageChange).toBool()
                || screen->property(kBuiltInLanguage).toString() == language)) {
            ++it;
            continue;
        }
        if (screen) {
            screen->setObjectName(QString());
            ui::retireWidget(screen);
        }
        it = m_built.erase(it);
        dropped = true;
    }
    // A later event of the same switch finds the page built already: it leaves the name as it
    // is, for the keys that the new build's own rebuild may still leave nowhere, instead of
    // taking the name of wherever the keys stand meanwhile (the first control holding them, or
    // the sidebar), where they then went.
    if (!dropped)
        return;
    m_keysName = keysName;
    sync();
    if (!keysOnPage || !m_current || m_current == before)
        return;
    ui::givePageTheKeys(*m_current, keysName);
    keysBackAfterShell(m_current, keysName, 3);
}

void RouterView::keysBackAfterShell(QPointer<QWidget> page, const QString& name, int turns)
{
    // The shell around the pages is built anew in the same switch, after this view: the content
    // area hidden for that move passes the keys on to the old sidebar, which goes with it, and
    // shows again only once the new shell shows, a turn or two later.
    QTimer::singleShot(0, this, [this, page, name, turns] {
        if (!page || page != m_current)
            return;
        if (!page->isVisible()) {
            if (turns > 1)
                keysBackAfterShell(page, name, turns - 1);
            return;
        }
        const QWidget* now = QApplication::focusWidget();
        if (now && now->isVisible() && (now == page || page->isAncestorOf(now)) && !ui::isShellAction(*now))
            return;
        ui::givePageTheKeys(*page, name);
    });
}

void RouterView::sync()
{
    const RouterPage& top = m_router.currentPage();
    const bool inShell = top.match && top.match->inShell();
    const auto onStack = [this](uint64_t key) {
        const std::vector<RouterPage>& stack = m_router.stack();
        return std::any_of(stack.begin(), stack.end(), [key](const RouterPage& page) { return page.key == key; });
    };
    if (m_covered && !onStack(m_covered->key))
        dropCoveredPage();
    // The keys on the page that goes (the lock screen's PIN, a field of the till) go on with
    // the user to the page that comes.
    const QWidget* focus = QApplication::focusWidget();
    const bool keysOnLeavingPage
        = m_current && focus && m_currentKey != top.key && (focus == m_current || m_current->isAncestorOf(focus));
    const bool covering = top.cover && m_current && m_currentKey != top.key && onStack(m_currentKey);
    if (covering)
        coverPage(*m_current, focus);
    const bool uncovering = m_covered && top.key == m_covered->key && !covering;
    QWidget* screen = nullptr;
    if (inShell) {
        if (!m_shell) {
            m_shell = m_screens.shellFrame()(m_router, m_container, *this);
            m_layout->addWidget(m_shell);
            // Laid out at this view's size before the page is made in it: its content area
            // would be a new widget's 100 pixels until the frame first shows, and a page that
            // builds by its width would be built at that width and again at the real one.
            ui::startAtParentSize(*m_shell);
            ui::layOutBeforeShowing(*m_shell);
        }
        QWidget& area = m_shell->contentArea();
        QStackedLayout& stack = stackOf(area);
        screen = screenFor(top, area);
        if (stack.indexOf(screen) < 0)
            stack.addWidget(screen);
        stack.setCurrentWidget(screen);
        m_shell->setLocation(top.location);
        m_layout->setCurrentWidget(m_shell);
    } else {
        screen = screenFor(top, *this);
        if (m_layout->indexOf(screen) < 0)
            m_layout->addWidget(screen);
        m_layout->setCurrentWidget(screen);
    }
    // Sheets and confirmations the page opened go with it; a screen built again in another
    // language is the same page and keeps them.
    // A page that goes under a cover keeps what it opened, hidden with it.
    if (m_current && m_current != screen && m_currentKey != top.key && !covering)
        ui::leavePage(*m_current, *screen);
    m_current = screen;
    m_currentKey = top.key;
    if (uncovering)
        uncoverPage(*screen);
    else if (keysOnLeavingPage || covering)
        giveKeysTo(*screen);

    // Screens of pages that left the stack go; the shell frame goes when no shell page is left.
    std::set<uint64_t> live;
    bool anyShell = false;
    for (const RouterPage& page : m_router.stack()) {
        live.insert(page.key);
        anyShell = anyShell || (page.match && page.match->inShell());
    }
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (live.contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second) {
            ui::retireWidget(it->second);
        }
        it = m_built.erase(it);
    }
    if (!anyShell && m_shell) {
        ui::retireWidget(m_shell);
        m_shell = nullptr;
    }
}

void RouterView::coverPage(QWidget& page, const QWidget* keys)
{
    Covered covered;
    covered.key = m_currentKey;
    covered.screen = &page;
    covered.held = m_shell && m_shell->isAncestorOf(&page) ? static_cast<QWidget*>(m_shell.data()) : &page;
    // Newest first as found; raised again oldest first.
    std::vector<QPointer<QWidget>> overlays = ui::overlaysOpenedFrom(*window(), page);
    std::reverse(overlays.begin(), overlays.end());
    covered.overlays = std::move(overlays);
    const auto within = [&](const QWidget* widget) {
        if (widget == nullptr)
            return false;
        if (widget == &page || page.isAncestorOf(widget))
            return true;
        return std::any_of(covered.overlays.begin(), covered.overlays.end(),
            [widget](const QPointer<QWidget>& o) { return o && (o == widget || o->isAncestorOf(widget)); });
    };
    if (within(keys)) {
        covered.keys = const_cast<QWidget*>(keys);
        // A language switch under the cover may build the control anew: it is found again by
        // its names in the page or the sheet that holds it.
        QWidget* root = &page;
        for (const QPointer<QWidget>& overlay : covered.overlays) {
            if (overlay && (overlay == keys || overlay->isAncestorOf(keys)))
                root = overlay;
        }
        covered.keysRoot = root;
        covered.keysNames = namesUpTo(*keys, *root);
    }
    m_covered = std::move(covered);
    ui::setCovered(*m_covered->held, true);
    for (const QPointer<QWidget>& overlay : m_covered->overlays) {
        if (overlay)
            ui::setCovered(*overlay, true);
    }
    for (const QPointer<QWidget>& overlay : m_covered->overlays) {
        if (overlay)
            overlay->hide();
    }
}

void RouterView::uncoverPage(QWidget& page)
{
    Covered covered = std::move(*m_covered);
    m_covered.reset();
    if (covered.held)
        ui::setCovered(*covered.held, false);
    // A page built again meanwhile (another language) is inside the shell now, not marked.
    ui::setCovered(page, false);
    QWidget* topOverlay = nullptr;
    for (const QPointer<QWidget>& overlay : covered.overlays) {
        if (!overlay)
            continue;
        ui::setCovered(*overlay, false);
        overlay->show();
        overlay->raise();
        topOverlay = overlay;
    }
    if (topOverlay)
        ui::raiseNoticeLayer(*window());
    QWidget* keys = covered.keys;
    if (!keys || !keys->isVisible() || !keys->isEnabled()) {
        // The page built anew meanwhile is the page shown now, not the one that went.
        QWidget* root = covered.keysRoot == covered.screen ? &page : covered.keysRoot.data();
        keys = root ? controlNamed(*root, covered.keysNames) : nullptr;
    }
    if (keys) {
        keys->setFocus(Qt::OtherFocusReason);
        // The page catches up on what changed under the cover now (the shell's member menu, a
        // language switched on the lock screen): the frame moving the page, or the page building
        // its fields anew, drops the keys or hands them to the first field, until the member acts.
        QWidget* root = covered.keysRoot == covered.screen ? &page : covered.keysRoot.data();
        if (root)
            new KeysKeptAfterCover(*root, namesUpTo(*keys, *root));
        return;
    }
    if (topOverlay) {
        topOverlay->setFocus(Qt::OtherFocusReason);
        return;
    }
    giveKeysTo(page);
}

void RouterView::dropCoveredPage()
{
    Covered covered = std::move(*m_covered);
    m_covered.reset();
    // Newest first, as a page that is left dismisses them; hidden, they answer as dismissed.
    for (auto it = covered.overlays.rbegin(); it != covered.overlays.rend(); ++it) {
        if (QWidget* overlay = *it) {
            ui::setCovered(*overlay, false);
            ui::dismissOverlay(*overlay);
        }
    }
    // The frame around the page was built for the member who left: the next one gets one of
    // their own.
    if (covered.held && m_shell && covered.held.data() == static_cast<QWidget*>(m_shell.data())) {
        ui::retireWidget(m_shell);
        m_shell = nullptr;
    }
}

std::vector<QString> RouterView::unsavedInput() const
{
    std::vector<QString> names;
    const QWidget* page = m_covered ? m_covered->screen.data() : m_current.data();
    if (page)
        ui::collectUnsavedInput(*page, names);
    const std::vector<QPointer<QWidget>> overlays = m_covered ? m_covered->overlays
        : page                                                ? ui::overlaysOpenedFrom(*window(), *page)
                                                              : std::vector<QPointer<QWidget>>();
    for (const QPointer<QWidget>& overlay : overlays) {
        if (overlay)
            ui::collectUnsavedInput(*overlay, names);
    }
    return names;
}

} // namespace tarlex::app_state
