#pragma once

// The one object per quick list screen that carries focus requests to the grid's cells, knows
// which cell has the keyboard, hands the screen the navigation keys the cells catch, and keeps
// the focused cell's text from before a scanner burst so it can be put back.

#include "features/quick_list/state/quick_state.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tarlex::quick_list {

enum class NavKey { enter, shiftEnter, arrowUp, arrowDown, next, prev };
QString toString(NavKey key); // "NavKey.enter"

struct CellAddress {
    QString key;
    QuickField field = QuickField::name;
    friend bool operator==(const CellAddress&, const CellAddress&) = default;
};

class QuickHub final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickHub)

public:
    using Nav = std::function<void(const QString& key, QuickField field, NavKey nav)>;

    explicit QuickHub(QObject* parent = nullptr);

    // Asks the cell of that address to take the focus (now, or once it is built).
    void focus(const QString& key, QuickField field);
    const std::optional<CellAddress>& request() const { return m_request; }
    void clearRequest() { m_request.reset(); }

    void focusGained(const std::optional<CellAddress>& cell, QLineEdit* text);
    void focusLost(QLineEdit* text);
    const std::optional<CellAddress>& focusedCell() const { return m_focused; }
    QLineEdit* focusedText() const { return m_text; }

    void setNav(Nav nav) { m_nav = std::move(nav); }
    void navigate(const QString& key, QuickField field, NavKey nav) const;

    // A scanner burst began: remember the focused cell and its text.
    void burstStart();
    // The burst ended: the focused text gets its old text back (all selected); the cell that
    // had the focus at the burst's start, with that text.
    std::optional<FocusedCell> finishScan();

Q_SIGNALS:
    void requested();

private:
    std::optional<CellAddress> m_request;
    std::optional<CellAddress> m_focused;
    QPointer<QLineEdit> m_text;
    Nav m_nav;
    bool m_burst = false;
    std::optional<CellAddress> m_burstCell;
    std::optional<QString> m_burstText;
};

} // namespace tarlex::quick_list
