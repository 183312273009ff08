#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QAbstractItemView;
class QKeyEvent;
class QModelIndex;

namespace tarlex::ui {

class KeyboardListItem;

// Marks a list painted by an item view as the rows of the enclosing scope: the view moves
// through its rows and opens them itself (Qt's keys); the scope hands it the keys from the
// search field and takes them back.
void joinKeyboardList(QAbstractItemView& view);
// Scrolls every scrolling area around `view` just enough to show the row of `index`.
void revealItemRow(QAbstractItemView& view, const QModelIndex& index, bool animate);

// The keys that move the highlight over a keyboard list.
enum class ListKey { down, up, pageDown, pageUp, home, end };

// Where the highlight goes from `current` (none when nothing is highlighted) for `key`, with
// `last` the largest built row: none when the key does not move it, -1 for Arrow Up on the
// first row (the keys go back to the search field).
std::optional<int> nextListIndex(std::optional<int> current, ListKey key, int last);

// Placed around a whole list screen (its search field and its list): it sees the keys of
// whatever has the focus inside it before that control does, so the search field keeps the
// focus and the caret while the arrows, page keys, Home and End move a highlight over the
// rows, Enter opens the highlighted row and Escape or typing hands the keys back.
class KeyboardListScope final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardListScope)

public:
    explicit KeyboardListScope(QWidget* child = nullptr, QWidget* parent = nullptr);
    ~KeyboardListScope() override;

    // The nearest scope at or above `context`, or none.
    static KeyboardListScope* maybeOf(const QWidget* context);

    std::optional<int> highlight() const { return m_highlight; }
    void clearHighlight();
    // The row built under `index`, or none.
    KeyboardListItem* itemAt(int index) const;
    // The largest index of a built row; -1 without rows.
    int lastIndex() const;

Q_SIGNALS:
    void highlightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class KeyboardListItem;
    void registerItem(int index, KeyboardListItem* item);
    void unregisterItem(int index, const KeyboardListItem* item);
    void itemChanged(int index);
    void setHighlight(std::optional<int> index);
    bool onKey(QKeyEvent& event);
    bool focusIsOursOrText() const;
    // The first editable text field inside, in the focus chain's order; none when none shows.
    QWidget* firstTextField();

    // An item view joined with joinKeyboardList: Arrow Down or Page Down in the search field
    // give it the focus on its first row, Arrow Up on its first row gives the focus back to
    // where it came from.
    bool handToItemView(QKeyEvent& event);
    bool backFromItemView(QKeyEvent& event);

    std::map<int, QPointer<KeyboardListItem>> m_items;
    QMetaObject::Connection m_focusConnection;
    QPointer<QWidget> m_returnFocus;
    std::optional<int> m_highlight;
    // What the highlighted row showed when it was highlighted: a row built again under the
    // same index that shows something else ends the navigation.
    QVariant m_highlightIdentity;
};

// One row of a keyboard list: it registers with the enclosing scope under its index as it is
// built, so lists may build their rows lazily, and draws the highlight over its row.
class KeyboardListItem final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardListItem)

public:
    KeyboardListItem(
        int index, QVariant identity, std::function<void()> onActivate, QWidget* child, QWidget* parent = nullptr);
    ~KeyboardListItem() override;

    // Gives the row a new position or a new record, as a rebuilt row would.
    void setIndex(int index);
    void setIdentity(QVariant identity);
    void setOnActivate(std::function<void()> onActivate) { m_onActivate = std::move(onActivate); }

    int index() const { return m_index; }
    const QVariant& identity() const { return m_identity; }
    QWidget* child() const { return m_child; }
    bool highlighted() const;
    void activate() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class KeyboardListScope;
    void attach();
    void follow();

    int m_index;
    QVariant m_identity;
    std::function<void()> m_onActivate;
    QWidget* m_child;
    QWidget* m_ring;
    QPointer<KeyboardListScope> m_scope;
    QMetaObject::Connection m_highlightConnection;
};

} // namespace tarlex::ui
