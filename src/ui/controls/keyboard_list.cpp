/*
 * Moves a highlight over registered rows while the focus stays in the search field. An
 * application-wide event filter hands key presses for the focused widget inside the scope to
 * onKey, which tries joined item views first and then the scope's own rows. A KeyboardListItem
 * registers under its index with the nearest scope above it; setHighlight stores the index and
 * emits highlightChanged, on which the attached items update their ring in follow(). Rows can be
 * deleted and rebuilt at any time, so the scope holds them by QPointer and checks a rebuilt row's
 * identity before keeping its highlight.
 */
#include "ui/controls/keyboard_list.h"

#include "ui/row_highlight.h"

#include "ui/controls/sliver_page.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>

namespace tarlex::ui {

namespace {

using namespace std::chrono_literals;

std::optional<ListKey> listKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Down:
        return ListKey::down;
    case Qt::Key_Up:
        return ListKey::up;
    case Qt::Key_PageDown:
        return ListKey::pageDown;
    case Qt::Key_PageUp:
        return ListKey::pageUp;
    case Qt::Key_Home:
        return ListKey::home;
    case Qt::Key_End:
        return ListKey::end;
    default:
        return std::nullopt;
    }
}

// The property that marks an item view as the rows of a scope.
constexpr char kJoinedItemView[] = "tarlexKeyboardList";

bool isEditableText(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
        return !text->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !plain->isReadOnly();
    }
    return false;
}

// Whether a key typed a character rather than only moving or editing.
bool typesCharacter(const QKeyEvent& event)
{
    const QString text = event.text();
    return !text.isEmpty() && text.front().isPrint();
}

// Scrolls one plain scroll area just enough to show `area` (viewport coordinates).
void revealInScrollArea(QAbstractScrollArea& scroller, const QRect& area, bool animate)
{
    QScrollBar* bar = scroller.verticalScrollBar();
    const int viewHeight = scroller.viewport()->height();
    int delta = 0;
    if (area.bottom() + 1 > viewHeight && area.height() <= viewHeight) {
        // QRect::bottom() is top + height - 1, hence the + 1: a row from 380 with height 40 in a
        // view 400 high has bottom 419 and scrolls by 20.
        delta = area.bottom() + 1 - viewHeight;
    } else if (area.top() < 0 || area.height() > viewHeight) {
        // A row above the view, or one taller than the view, is lined up by its top edge: at top
        // -30 the bar goes back by 30.
        delta = area.top();
    }
    const int target = std::clamp(bar->value() + delta, bar->minimum(), bar->maximum());
    if (target == bar->value()) {
        return;
    }
    const auto duration = animate ? motion(&scroller, 140ms) : 0ms;
    if (duration == 0ms) {
        bar->setValue(target);
        return;
    }
    // The bar owns the animation, so it cannot outlive the bar it moves; otherwise it deletes
    // itself when it stops.
    auto* animation = new QVariantAnimation(bar);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setEasingCurve(QEasingCurve::OutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, bar,
        [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Shows the whole row in every scrolling area around it, innermost first.
void revealRow(QWidget& row, bool animate)
{
    for (QWidget* w = row.parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* page = qobject_cast<KSliverPage*>(w)) {
            page->revealWidget(row, animate);
        } else if (auto* scroller = qobject_cast<QAbstractScrollArea*>(w)) {
            // A page's own scroll view follows the page, which has scrolled already.
            if (qobject_cast<KSliverPage*>(scroller->parentWidget()) == nullptr
                && scroller->viewport()->isAncestorOf(&row)) {
                revealInScrollArea(
                    *scroller, QRect(row.mapTo(scroller->viewport(), QPoint(0, 0)), row.size()), animate);
            }
        }
    }
}

} // namespace

// Works only on the scroll areas outside the view, starting at its parent; the view's own
// scrolling is left to the view. An invalid index or a row without an area, such as a hidden one,
// scrolls nothing.
void revealItemRow(QAbstractItemView& view, const QModelIndex& index, bool animate)
{
    const QRect row = view.visualRect(index);
    if (!index.isValid() || row.isEmpty()) {
        return;
    }
    for (QWidget* w = view.parentWidget(); w != nullptr; w = w->parentWidget()) {
        auto* scroller = qobject_cast<QAbstractScrollArea*>(w);
        if (scroller != nullptr && scroller->viewport()->isAncestorOf(&view)) {
            revealInScrollArea(
                *scroller, QRect(view.viewport()->mapTo(scroller->viewport(), row.topLeft()), row.size()), animate);
        }
    }
}

// With `last` 7, Page Down from 4 gives 7 and Page Up from 3 gives 0, so paging stops at the ends
// and only Arrow Up from 0 yields -1. Arrow Down on the last row returns that same row.
std::optional<int> nextListIndex(std::optional<int> current, ListKey key, int last)
{
    if (last < 0) {
        return std::nullopt;
    }
    if (!current.has_value()) {
        // With no highlight only Arrow Down and Page Down enter the list, both at row 0; the other
        // keys stay with the text field, where Home and End move the caret.
        if (key == ListKey::down || key == ListKey::pageDown) {
            return 0;
        }
        return std::nullopt;
    }
    // The list may have shrunk since the row was highlighted: 9 with `last` 4 counts as 4, and
    // Arrow Up then gives 3.
    const int c = std::clamp(*current, 0, last);
    switch (key) {
    case ListKey::down:
        return std::min(c + 1, last);
    case ListKey::up:
        return c - 1;
    case ListKey::pageDown:
        return std::min(c + 5, last);
    case ListKey::pageUp:
        return std::max(c - 5, 0);
    case ListKey::home:
        return 0;
    case ListKey::end:
        return last;
    }
    return std::nullopt;
}

KeyboardListScope::KeyboardListScope(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("keyboard-list-scope"));
    setAccessibleName(QStringLiteral("KeyboardListScope"));
    // Reachable by autofocus only. A click on the page around the controls (the band behind
    // the search field, the gap between rows) leaves the keys where they were: a scope that
    // took them there would swallow the letters the user goes on typing into the search.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child != nullptr) {
        layout->addWidget(child);
    }
    // A filter on the application sees a key before the focused control does, which lets the
    // arrows move the highlight without taking the focus from the field.
    qApp->installEventFilter(this);
    // Focus moving to a widget outside ends the navigation. A null `now`, as when the window loses
    // activation, keeps the highlight for the return.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (m_highlight.has_value() && now != nullptr && now != this && !isAncestorOf(now)) {
            clearHighlight();
        }
    });
}

KeyboardListScope::~KeyboardListScope()
{
    qApp->removeEventFilter(this);
    // The controls inside go after this scope's own part and move the keys as they go (the
    // field with them clears the focus, the window may hand it on): the connection lasts
    // until ~QObject, so it is dropped here.
    disconnect(m_focusConnection);
    // The rows inside go after this scope's own parts: they must not reach back into it.
    for (KeyboardListItem* item : findChildren<KeyboardListItem*>()) {
        // findChildren also returns the rows of a scope nested inside this one; those keep their
        // own scope.
        if (item->m_scope == this) {
            disconnect(item->m_highlightConnection);
            item->m_scope = nullptr;
        }
    }
    m_items.clear();
}

KeyboardListScope* KeyboardListScope::maybeOf(const QWidget* context)
{
    for (const QWidget* w = context; w != nullptr; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<const KeyboardListScope*>(w)) {
            return const_cast<KeyboardListScope*>(scope);
        }
    }
    return nullptr;
}

void KeyboardListScope::clearHighlight()
{
    setHighlight(std::nullopt);
}

KeyboardListItem* KeyboardListScope::itemAt(int index) const
{
    const auto found = m_items.find(index);
    // An entry whose row has been deleted gives null here, the same as an index that was not
    // registered.
    return found != m_items.end() ? found->second.data() : nullptr;
}

int KeyboardListScope::lastIndex() const
{
    // The map is ordered by index, so its last key is the largest.
    return m_items.empty() ? -1 : m_items.rbegin()->first;
}

// The newest row takes over the index. If it shows the same identity as the highlighted row did,
// the highlight survives the rebuild; otherwise it is cleared, so that Enter cannot open a
// different record than the one chosen.
void KeyboardListScope::registerItem(int index, KeyboardListItem* item)
{
    m_items[index] = item;
    if (m_highlight == index && item->identity() != m_highlightIdentity) {
        clearHighlight();
    }
}

void KeyboardListScope::unregisterItem(int index, const KeyboardListItem* item)
{
    const auto found = m_items.find(index);
    // A rebuilt row can register before the old one is destroyed. The old row's late call must
    // then leave the entry alone: it is erased only while it still points to that row or to
    // nothing. The highlight itself stays, so a row built again under the index can pick it up.
    if (found != m_items.end() && (found->second.data() == item || found->second.isNull())) {
        m_items.erase(found);
    }
}

void KeyboardListScope::itemChanged(int index)
{
    if (m_highlight == index) {
        clearHighlight();
    }
}

void KeyboardListScope::setHighlight(std::optional<int> index)
{
    if (m_highlight == index) {
        return;
    }
    m_highlight = index;
    const KeyboardListItem* item = index.has_value() ? itemAt(*index) : nullptr;
    // Index and identity are both stored before the signal goes out, because follow() reads the
    // highlight back from the scope.
    m_highlightIdentity = item != nullptr ? item->identity() : QVariant();
    Q_EMIT highlightChanged();
}

void KeyboardListScope::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the controls inside have taken the focus they ask for, so that a search field
    // that wants the focus keeps it. A screen opened from elsewhere (a click on the sidebar)
    // gives its search field the keys, so that typing searches at once; without a field the
    // scope holds them for the arrows.
    QTimer::singleShot(0, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        // By the time the timer fires the screen may be hidden again, or something inside may hold
        // the focus; both are left as they are.
        if (!isVisible() || (focus != nullptr && (focus == this || isAncestorOf(focus)))) {
            return;
        }
        if (QWidget* field = firstTextField()) {
            field->setFocus(Qt::OtherFocusReason);
        } else {
            // Qt::NoFocus keeps out clicks and Tab only; a call to setFocus() still works.
            setFocus(Qt::OtherFocusReason);
        }
    });
}

QWidget* KeyboardListScope::firstTextField()
{
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // scope, and isAncestorOf sorts out the widgets that lie elsewhere.
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && isEditableText(w) && w->isVisible() && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) != 0) {
            return w;
        }
    }
    return nullptr;
}

// Accepts an editable text outside the scope too; eventFilter has already made sure that the focus
// is inside before a key gets this far.
bool KeyboardListScope::focusIsOursOrText() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus == this || (focus != nullptr && isEditableText(focus));
}

bool KeyboardListScope::eventFilter(QObject* watched, QEvent* event)
{
    // The window object, which is no widget, gets the key press as well and is passed over.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    // A key that one control ignored travels on to its parents: only its first delivery,
    // to the control with the focus, is looked at.
    auto* target = static_cast<QWidget*>(watched);
    if (target != QApplication::focusWidget() || (target != this && !isAncestorOf(target))) {
        return false;
    }
    // True stops the key here, so the focused control does not see it; false lets it go on as
    // usual.
    return onKey(*static_cast<QKeyEvent*>(event));
}

void joinKeyboardList(QAbstractItemView& view)
{
    view.setProperty(kJoinedItemView, true);
}

// Gives the focus to the first joined view that is shown and has rows, and selects its first row.
// Rows registered with the scope itself take precedence: while there are some, no view is tried.
bool KeyboardListScope::handToItemView(QKeyEvent& event)
{
    const std::optional<ListKey> key = listKeyOf(event.key());
    // As into built rows: only Arrow Down and Page Down go from the field into the list.
    if (!m_items.empty() || (key != ListKey::down && key != ListKey::pageDown) || !focusIsOursOrText()) {
        return false;
    }
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (!view->property(kJoinedItemView).toBool() || !view->isVisibleTo(this) || view->model() == nullptr) {
            continue;
        }
        const int rows = view->model()->rowCount(view->rootIndex());
        if (rows < 1) {
            continue;
        }
        // Has to be noted before the view takes the focus, or it would name the view itself.
        m_returnFocus = QApplication::focusWidget();
        view->setFocus(Qt::TabFocusReason);
        const QModelIndex index = view->model()->index(0, 0, view->rootIndex());
        view->setCurrentIndex(index);
        revealItemRow(*view, index, true);
        return true;
    }
    return false;
}

// Takes the keys back on Arrow Up when the view's current row is 0, or -1 for no current row; from
// row 3 the key stays with the view. The widget remembered by handToItemView must still exist and
// be visible, else the focus remains in the view.
bool KeyboardListScope::backFromItemView(QKeyEvent& event)
{
    auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    if (view == nullptr || !view->property(kJoinedItemView).toBool() || event.key() != Qt::Key_Up
        || view->currentIndex().row() > 0 || !m_returnFocus || !m_returnFocus->isVisible()) {
        return false;
    }
    m_returnFocus->setFocus(Qt::BacktabFocusReason);
    m_returnFocus = nullptr;
    return true;
}

// The order of the steps matters: a stale highlight is dropped before Return is looked at, and
// Return and Escape are settled before the keys that move. Returning true uses the key up, false
// leaves it to the focused control.
bool KeyboardListScope::onKey(QKeyEvent& event)
{
    // Shortcuts with these modifiers belong to the control or the application, and they leave the
    // highlight as it is.
    if ((event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) != 0) {
        return false;
    }
    if (backFromItemView(event) || handToItemView(event)) {
        return true;
    }
    // Once the focus is on a button or another control inside the scope, Return has to press that
    // control and not open the row highlighted earlier.
    if (m_highlight.has_value() && !focusIsOursOrText()) {
        clearHighlight();
    }
    const int key = event.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        KeyboardListItem* item = m_highlight.has_value() ? itemAt(*m_highlight) : nullptr;
        if (item == nullptr) {
            return false;
        }
        item->activate();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // The first Escape only ends the navigation; with nothing highlighted the next one goes
        // on, to whatever else handles it.
        if (!m_highlight.has_value()) {
            return false;
        }
        clearHighlight();
        return true;
    }
    const std::optional<ListKey> listKey = listKeyOf(key);
    if (!listKey.has_value()) {
        // The letter ends the navigation but is not used up, so the field still receives it.
        if (m_highlight.has_value() && typesCharacter(event)) {
            clearHighlight();
        }
        return false;
    }
    // Arrows pressed on some other control, with no navigation under way, stay with that control.
    if (!m_highlight.has_value() && !focusIsOursOrText()) {
        return false;
    }
    if (m_items.empty()) {
        return false;
    }
    std::optional<int> target = nextListIndex(m_highlight, *listKey, lastIndex());
    if (!target.has_value()) {
        return false;
    }
    // Arrow Up on the first row: the field kept the focus all along, so clearing the highlight is
    // enough. The key is used up and does not move the caret.
    if (*target == -1) {
        clearHighlight();
        return true;
    }
    // No highlight counts as -1, just before the first row, so entering at row 0 is a move down.
    const int from = m_highlight.value_or(-1);
    const bool down = *target > from;
    if (itemAt(*target) == nullptr) {
        // The row is not built yet: go to the nearest built row in the direction of travel.
        std::optional<int> nearest;
        for (const auto& [index, item] : m_items) {
            if (item.isNull()) {
                continue;
            }
            // Indices come in ascending order. Going down the last match wins, going up the first,
            // so both end at the built row closest to the target: Page Down from 2 aims at 7, and
            // with rows 0 to 5 and 9 built it lands on 5.
            if (down && index > from && index <= *target) {
                nearest = index;
            } else if (!down && index >= *target && index < from && !nearest.has_value()) {
                nearest = index;
            }
        }
        if (!nearest.has_value()) {
            // Nothing is built on the way: the highlight stays where it is and the key goes on to
            // the control.
            return false;
        }
        target = nearest;
    }
    setHighlight(target);
    if (KeyboardListItem* item = itemAt(*target)) {
        // Single steps scroll smoothly; paging, Home and End jump at once.
        revealRow(*item, *listKey == ListKey::down || *listKey == ListKey::up);
    }
    return true;
}

KeyboardListItem::KeyboardListItem(
    int index, QVariant identity, std::function<void()> onActivate, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
    , m_identity(std::move(identity))
    , m_onActivate(std::move(onActivate))
    , m_child(child)
    , m_ring(new RowHighlight(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_child != nullptr) {
        layout->addWidget(m_child);
    }
    // A row built without a parent finds no scope yet; event() tries again when it is placed or
    // shown.
    attach();
}

KeyboardListItem::~KeyboardListItem()
{
    if (m_scope != nullptr) {
        m_scope->unregisterItem(m_index, this);
    }
}

// The entry under the old index must go before m_index changes, since unregisterItem looks the row
// up by it. Registering under the new index clears a highlight there that belongs to another
// identity.
void KeyboardListItem::setIndex(int index)
{
    if (index == m_index) {
        return;
    }
    if (m_scope != nullptr) {
        m_scope->unregisterItem(m_index, this);
    }
    m_index = index;
    if (m_scope != nullptr) {
        m_scope->registerItem(m_index, this);
    }
    // The scope may have sent no signal: a row moved from the highlighted index 2 to 3 must drop
    // its ring by itself.
    follow();
}

void KeyboardListItem::setIdentity(QVariant identity)
{
    if (identity == m_identity) {
        return;
    }
    m_identity = std::move(identity);
    if (m_scope != nullptr) {
        // The row now stands for another record, so a highlight on it ends.
        m_scope->itemChanged(m_index);
    }
}

bool KeyboardListItem::highlighted() const
{
    return m_scope != nullptr && m_scope->highlight() == m_index;
}

void KeyboardListItem::activate() const
{
    if (m_onActivate) {
        m_onActivate();
    }
}

bool KeyboardListItem::event(QEvent* event)
{
    // ParentChange reaches only the widget that was moved itself. Show also catches a row whose
    // ancestor was put into a scope later.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        attach();
    }
    return QWidget::event(event);
}

void KeyboardListItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_ring->setGeometry(rect());
}

// Safe to call repeatedly, as it does nothing while the nearest scope is unchanged. On a change
// the old registration and connection go first, so the row does not follow two scopes.
void KeyboardListItem::attach()
{
    KeyboardListScope* scope = KeyboardListScope::maybeOf(parentWidget());
    if (scope == m_scope) {
        return;
    }
    if (m_scope != nullptr) {
        m_scope->unregisterItem(m_index, this);
        disconnect(m_highlightConnection);
    }
    m_scope = scope;
    if (m_scope != nullptr) {
        m_scope->registerItem(m_index, this);
        m_highlightConnection = connect(m_scope, &KeyboardListScope::highlightChanged, this, &KeyboardListItem::follow);
    }
    follow();
}

void KeyboardListItem::follow()
{
    const bool on = highlighted();
    // Runs for the attached rows on every change of highlight, and most of them stop here.
    // isHidden() is used because isVisible() is also false when only a parent is hidden. The
    // property is compared too, so ring and "selected" cannot drift apart.
    if (on == !m_ring->isHidden() && on == property("selected").toBool()) {
        return;
    }
    setProperty("selected", on);
    m_ring->setGeometry(rect());
    m_ring->setVisible(on);
    if (on) {
        // The child shares the row's area and could otherwise cover the ring.
        m_ring->raise();
    }
    QAccessible::State state;
    // The event names the state that changed, not its new value, so this is set both when the
    // highlight comes and when it goes.
    state.selected = true;
    QAccessibleStateChangeEvent change(this, state);
    QAccessible::updateAccessibility(&change);
}

} // namespace tarlex::ui
