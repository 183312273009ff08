/*
 * Keeps a provider container as a direct child object of a widget, where lookups climbing the
 * parent widgets find it; sheet builders capture it and mark what they build.
 */
#include "ui/container_scope.h"

#include "core/errors.h"

#include <QWidget>

namespace tarlex::ui {

ContainerScope::ContainerScope(state::ProviderContainer& container, QWidget& owner)
    : QObject(&owner)
    , m_container(container)
{
    setObjectName(QStringLiteral("container-scope"));
}

ContainerScope& attachContainerScope(QWidget& owner, state::ProviderContainer& container)
{
    // The old scope goes first: with two on one owner, findChild would return just one, perhaps
    // the stale one.
    if (auto* present = owner.findChild<ContainerScope*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete present;
    }
    return *new ContainerScope(container, owner);
}

state::ProviderContainer* containerScopeOf(const QWidget* context)
{
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* scope = widget->findChild<ContainerScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return &scope->container();
        }
    }
    return nullptr;
}

SheetBuilder scopedBuilder(const QWidget* context, ScopedSheetContent content)
{
    // Looked up now, so a missing container throws here and not when the sheet is built.
    state::ProviderContainer* container = containerScopeOf(context);
    if (container == nullptr) {
        throw StateError(QStringLiteral("Kein Provider-Container über dem Widget, das das Blatt öffnet"));
    }
    // Captures a plain pointer: the container must still exist when the builder runs.
    return [container, content = std::move(content)](QWidget& parent, AdaptiveSheet& sheet) -> QWidget* {
        QWidget* built = content ? content(*container, parent, sheet) : nullptr;
        if (built != nullptr) {
            attachContainerScope(*built, *container);
        }
        return built;
    };
}

} // namespace tarlex::ui
