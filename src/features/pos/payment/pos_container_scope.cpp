/*
 * Marks a widget with a child scope object and finds the nearest mark by climbing the parent
 * chain.
 */
#include "features/pos/payment/pos_container_scope.h"

#include <QWidget>

namespace tarlex::pos {

PosContainerScope::PosContainerScope(state::ProviderContainer& container, QWidget& owner)
    : QObject(&owner)
    , m_container(container)
{
    setObjectName(QStringLiteral("pos-container-scope"));
}

state::ProviderContainer* posContainerOf(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        // Direct children only, since a deeper search would also find the scope of a sibling
        // subtree.
        if (auto* scope = at->findChild<PosContainerScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return &scope->container();
        }
    }
    return nullptr;
}

} // namespace tarlex::pos
