#include "ui/focus_return.h"

#include "ui/controls/shell_chrome.h"
#include "ui/page_overlays.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <memory>
#include <utility>

namespace tarlex::ui {

namespace {

// How long after an overlay closed its owner's rebuild still counts as the answer's.
constexpr int kAnswerWindowMs = 2000;
// How long a page built anew may take to show again the control that had the keys.
constexpr int kNamedControlWaitMs = 2000;

// Whether `widget` or one of its parents below `top` was hidden on purpose (a retired build);
// controls just added to a shown page are not shown yet, and count as shown.
bool hiddenWithin(const QWidget* widget, const QWidget* top)
{
    for (; widget != nullptr && widget != top; widget = widget->parentWidget()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
    }
    return false;
}

bool takesFocusNow(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible() && widget->isEnabled();
}

// The window's child that `widget` lies on: a page's frame or one overlay.
const QWidget* surfaceOf(const QWidget* widget)
{
    while (widget != nullptr && widget->parentWidget() != nullptr && !widget->parentWidget()->isWindow())
        widget = widget->parentWidget();
    return widget;
}

} // namespace

QWidget* firstControlIn(QWidget& area)
{
    for (QWidget* w = area.nextInFocusChain(); w != nullptr && w != &area; w = w->nextInFocusChain()) {
        if (area.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0 && takesFocusNow(w)) {
            return w;
        }
    }
    return nullptr;
}

QWidget* firstPageControlIn(QWidget& page)
{
    for (QWidget* w = page.nextInFocusChain(); w != nullptr && w != &page; w = w->nextInFocusChain()) {
        if (page.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0 && takesFocusNow(w) && !isShellAction(*w)) {
            return w;
        }
    }
    return nullptr;
}

namespace {

// The controls inside `area` that Tab stops at, in the order they were made.
QList<QWidget*> keysStopsIn(QWidget& area)
{
    QList<QWidget*> stops;
    for (QWidget* widget : area.findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr)
            stops.push_back(widget);
    }
    return stops;
}

} // namespace

void placeKeysAfter(QWidget& part, const std::vector<QWidget*>& above)
{
    QWidget* previous = nullptr;
    for (auto it = above.rbegin(); it != above.rend() && previous == nullptr; ++it) {
        if (*it != nullptr) {
            const QList<QWidget*> stops = keysStopsIn(**it);
            previous = stops.isEmpty() ? nullptr : stops.last();
        }
    }
    if (previous == nullptr)
        return;
    for (QWidget* stop : keysStopsIn(part)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

namespace {

// Waits for the first control of a page that holds the keys itself: every widget that shows
// inside the page is a chance, until the keys leave the page or the page hides.
class KeysForFirstControl final : public QObject {
public:
    explicit KeysForFirstControl(QWidget& page, QString name = {})
        : QObject(&page)
        , m_page(&page)
        , m_name(std::move(name))
    {
        qApp->installEventFilter(this);
        if (!m_name.isEmpty()) {
            // The named control may never come (the page's content differs now): the first
            // control keeps the keys then.
            QTimer::singleShot(kNamedControlWaitMs, this, [this] { finish(); });
        }
    }

    // The keys were given to `control` to hold until the named one shows.
    void holdFor(QWidget* control) { m_given = control; }

    // The page's visible control of that name that Tab stops on; none while it has none.
    static QWidget* named(QWidget& page, const QString& name)
    {
        if (name.isEmpty())
            return nullptr;
        for (QWidget* same : page.findChildren<QWidget*>(name))
            if ((same->focusPolicy() & Qt::TabFocus) != 0 && takesFocusNow(same))
                return same;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched == m_page) {
            finish();
        } else if (event->type() == QEvent::Show && watched->isWidgetType()
            && m_page->isAncestorOf(static_cast<QWidget*>(watched))) {
            handOn();
        }
        return false;
    }

private:
    void handOn()
    {
        QWidget* now = QApplication::focusWidget();
        // Keys that fell nowhere (the page built the control that held them anew) are still
        // the page's to place while it waits for the named control.
        const bool fellNowhere = !m_name.isEmpty() && (now == nullptr || !now->isVisible());
        if (now != m_page && !fellNowhere && (m_given == nullptr || now != m_given)) {
            // The user or the page put the keys somewhere: they stay there.
            finish();
            return;
        }
        if (QWidget* same = named(*m_page, m_name)) {
            same->setFocus(Qt::OtherFocusReason);
            finish();
            return;
        }
        if (now != m_page && !fellNowhere)
            return;
        if (QWidget* control = firstPageControlIn(*m_page)) {
            control->setFocus(Qt::OtherFocusReason);
            if (m_name.isEmpty()) {
                finish();
                return;
            }
            // Until the named control shows, the first one holds the keys for it.
            m_given = control;
        }
    }

    void finish()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_page;
    QString m_name;
    QPointer<QWidget> m_given;
};

} // namespace

void givePageTheKeys(QWidget& page, const QString& name)
{
    if (name.isEmpty()) {
        givePageTheKeys(page);
        return;
    }
    if (QWidget* same = KeysForFirstControl::named(page, name)) {
        same->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* control = firstPageControlIn(page))
        control->setFocus(Qt::OtherFocusReason);
    else
        page.setFocus(Qt::OtherFocusReason);
    auto* waiting = new KeysForFirstControl(page, name);
    if (QApplication::focusWidget() != &page)
        waiting->holdFor(QApplication::focusWidget());
}

void givePageTheKeys(QWidget& page)
{
    if (QWidget* control = firstPageControlIn(page)) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    page.setFocus(Qt::OtherFocusReason);
    new KeysForFirstControl(page);
}

FocusReturn::FocusReturn(QWidget& overlay)
    : m_overlay(&overlay)
    , m_window(overlay.window())
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus == &overlay || overlay.isAncestorOf(focus)) {
        return;
    }
    m_focus = focus;
    m_focusName = focus->objectName();
    for (QWidget* up = focus->parentWidget(); up != nullptr; up = up->parentWidget()) {
        m_ancestors.emplace_back(up);
        if (up->isWindow()) {
            break;
        }
    }
}

bool FocusReturn::lost(const QWidget* overlay)
{
    const QWidget* now = QApplication::focusWidget();
    return now == nullptr || !now->isVisible() || now->isWindow()
        || (overlay != nullptr && (now == overlay || overlay->isAncestorOf(now)));
}

QWidget* FocusReturn::survivor() const
{
    for (const QPointer<QWidget>& up : m_ancestors) {
        if (up != nullptr && up->isVisible()) {
            return up.data();
        }
    }
    return nullptr;
}

bool FocusReturn::displaced() const
{
    if (lost(m_overlay)) {
        return true;
    }
    const QWidget* now = QApplication::focusWidget();
    const QWidget* area = survivor();
    if (area == nullptr || area->isWindow() || area->isAncestorOf(now))
        return false;
    // A further sheet the answer opened keeps the keys. The surface the area lies on does not:
    // a sheet whose field opened this overlay hands the keys to its first control when the
    // field goes with a rebuild, which is not a place the user chose.
    return !onShownOverlay(now) || surfaceOf(now) == surfaceOf(area);
}

void FocusReturn::giveBack() const
{
    if (takesFocusNow(m_focus)) {
        m_focus->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* up = survivor();
    if (up == nullptr) {
        return;
    }
    if (!m_focusName.isEmpty()) {
        for (QWidget* same : up->findChildren<QWidget*>(m_focusName)) {
            if ((same->focusPolicy() & Qt::TabFocus) != 0 && takesFocusNow(same)) {
                same->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    if (QWidget* control = firstControlIn(*up)) {
        control->setFocus(Qt::OtherFocusReason);
    } else if (!up->isWindow()) {
        // The rebuilt controls are not shown yet (a layout shows what it takes on the next
        // turn): the area holds the keys until its first control shows, then hands them on.
        givePageTheKeys(*up);
    } else {
        up->setFocus(Qt::OtherFocusReason);
    }
}

void FocusReturn::restore()
{
    giveBack();
    if (m_window == nullptr || (m_focus == nullptr && m_ancestors.empty())) {
        return;
    }
    // The overlay goes away with this object; the later looks need a copy of their own.
    auto later = std::make_shared<FocusReturn>(*this);
    const auto look = [later] {
        if (lost(later->m_overlay)) {
            later->giveBack();
        }
    };
    QTimer::singleShot(0, m_window.data(), look);
    if (m_focus == nullptr) {
        return;
    }
    // An owner may rebuild the page a turn or more after the answer (a refresh queued behind
    // it): when the control that has the focus back goes with it, the focus goes to what the
    // rebuild put in its place. Only while the answer is fresh, so that a later rebuild never
    // takes the focus from where the user has put it.
    const auto replaced = [later] {
        if (later->displaced()) {
            later->giveBack();
        }
    };
    auto* watch = new QObject(m_window.data());
    QObject::connect(m_focus.data(), &QObject::destroyed, watch,
        [window = m_window, replaced] { QTimer::singleShot(0, window.data(), replaced); });
    QTimer::singleShot(kAnswerWindowMs, watch, &QObject::deleteLater);
}

KeysAcrossRebuild::KeysAcrossRebuild(QWidget& screen, const QWidget* old)
    : m_screen(&screen)
{
    const QWidget* focus = QApplication::focusWidget();
    m_held = focus != nullptr && (focus == &screen || screen.isAncestorOf(focus));
    if (old != nullptr && old->isAncestorOf(focus))
        m_name = focus->objectName();
    if (old != nullptr)
        m_size = old->size();
}

void KeysAcrossRebuild::handOn(QWidget& rebuilt, const QString& standIn) const
{
    if (!m_held || !m_screen)
        return;
    if (m_size.isValid())
        rebuilt.resize(m_size);
    rebuilt.show();
    // The old build may still be among the children, hidden until its deletion.
    const auto shownNamed = [&rebuilt](const QString& name) -> QWidget* {
        if (name.isEmpty())
            return nullptr;
        for (QWidget* named : rebuilt.findChildren<QWidget*>(name)) {
            if (!hiddenWithin(named, &rebuilt))
                return named;
        }
        return nullptr;
    };
    QWidget* again = shownNamed(m_name);
    if (again == nullptr && !m_name.isEmpty())
        again = shownNamed(standIn);
    if (again != nullptr && again->isEnabled() && again->focusPolicy() != Qt::NoFocus)
        again->setFocus(Qt::OtherFocusReason);
    else
        m_screen->setFocus(Qt::OtherFocusReason);
}

} // namespace tarlex::ui
