/*
 * Holds the state that cells and screen share: the pending focus request, the edit that has the
 * keyboard, and a snapshot taken when a scanner burst starts. Cells report through focusGained()
 * and focusLost(), and finishScan() gives a cell or a text back only after burstStart().
 */
#include "features/quick_list/view/quick_hub.h"

#include <QLineEdit>

namespace tarlex::quick_list {

QString toString(NavKey key)
{
    switch (key) {
    case NavKey::enter:
        return QStringLiteral("NavKey.enter");
    case NavKey::shiftEnter:
        return QStringLiteral("NavKey.shiftEnter");
    case NavKey::arrowUp:
        return QStringLiteral("NavKey.arrowUp");
    case NavKey::arrowDown:
        return QStringLiteral("NavKey.arrowDown");
    case NavKey::next:
        return QStringLiteral("NavKey.next");
    case NavKey::prev:
        return QStringLiteral("NavKey.prev");
    }
    return {};
}

QuickHub::QuickHub(QObject* parent)
    : QObject(parent)
{
}

void QuickHub::focus(const QString& key, QuickField field)
{
    // Stored before the signal, so a slot called directly can already read request().
    m_request = CellAddress { key, field };
    Q_EMIT requested();
}

void QuickHub::focusGained(const std::optional<CellAddress>& cell, QLineEdit* text)
{
    m_focused = cell;
    m_text = text;
}

void QuickHub::focusLost(QLineEdit* text)
{
    // When focus moves from A to B and B reports first, A's late loss must not wipe B's entry.
    if (text != m_text.data())
        return;
    m_focused.reset();
    m_text = nullptr;
}

void QuickHub::navigate(const QString& key, QuickField field, NavKey nav) const
{
    if (m_nav)
        m_nav(key, field, nav);
}

void QuickHub::burstStart()
{
    m_burst = true;
    m_burstCell = m_focused;
    m_burstText = m_text ? std::optional<QString>(m_text->text()) : std::nullopt;
}

std::optional<FocusedCell> QuickHub::finishScan()
{
    // Without a burst both stay empty, so nothing is restored and no cell is returned.
    const std::optional<CellAddress> cell = m_burst ? m_burstCell : std::nullopt;
    const std::optional<QString> text = m_burst ? m_burstText : std::nullopt;
    m_burst = false;
    m_burstCell.reset();
    m_burstText.reset();
    if (m_text && text && *text != m_text->text()) {
        m_text->setText(*text);
        m_text->selectAll();
    }
    if (!cell)
        return std::nullopt;
    return FocusedCell { cell->key, cell->field, text.value_or(QString()) };
}

} // namespace tarlex::quick_list
