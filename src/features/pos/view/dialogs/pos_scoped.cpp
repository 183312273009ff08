/*
 * Ties a provider container to a widget subtree through a marker object under its root, and finds
 * it again by climbing from a widget to its parents. posScoped binds such a container to a sheet
 * body, which can then be built outside that subtree. Containers are held by reference and never
 * owned here.
 */
#include "features/pos/view/dialogs/pos_scoped.h"

#include <QWidget>

namespace tarlex::pos {

PosContainerScope::PosContainerScope(state::ProviderContainer& container, QWidget& owner)
    : QObject(&owner)
    , m_container(container)
{
    setObjectName(QStringLiteral("pos-container-scope"));
}

PosContainerScope& attachPosContainer(QWidget& owner, state::ProviderContainer& container)
{
    // The old marker goes first, since a lookup could otherwise still find it.
    if (auto* present = owner.findChild<PosContainerScope*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete present;
    }
    return *new PosContainerScope(container, owner);
}

state::ProviderContainer* posContainerOf(const QWidget* context)
{
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        // Direct children only, so that a marker deeper down does not count for the widgets above
        // it.
        if (auto* scope = widget->findChild<PosContainerScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return &scope->container();
        }
    }
    return nullptr;
}

std::function<QWidget*(QWidget& parent, ui::AdaptiveSheet& sheet)> posScoped(
    state::ProviderContainer& container, ScopedSheetBody body)
{
    return [&container, body = std::move(body)](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        return body ? body(container, parent, sheet) : nullptr;
    };
}

} // namespace tarlex::pos
