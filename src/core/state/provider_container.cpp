/*
 * Keeps one container's provider graph consistent by marking first and rebuilding later. A change
 * or invalidation marks everything downstream stale; flush() then refreshes the stale providers
 * that have listeners and delivers queued notifications, while the others wait until something
 * needs them. A refresh brings the dependencies up to date first and rebuilds a provider only when
 * it was invalidated or a version it saw has moved. Auto-dispose providers without listeners or
 * dependents become candidates, which a scheduled pass checks again before destroying them. The
 * build stack and the state flags decide which steps run, wait or throw.
 */
#include "core/state/provider_container.h"

#include "core/state/ref.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <algorithm>
#include <unordered_set>

namespace tarlex::state {

namespace {

using detail::NodeBase;

/// Marks a node as building (and on the build stack) for as long as the scope lasts.
class BuildScope {
public:
    // The flag lets refresh() detect a cycle; the stack supplies the path for its message and
    // blocks changes while anything is being built. The destructor undoes both, also when build()
    // throws.
    BuildScope(NodeBase& node, std::vector<NodeBase*>& stack, bool& building)
        : m_stack(stack)
        , m_building(building)
    {
        m_building = true;
        m_stack.push_back(&node);
    }
    ~BuildScope()
    {
        m_building = false;
        m_stack.pop_back();
    }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    std::vector<NodeBase*>& m_stack;
    bool& m_building;
};

void sortByCreation(std::vector<NodeBase*>& nodes, bool newestFirst, auto creationIndexOf)
{
    std::sort(nodes.begin(), nodes.end(), [&](NodeBase* a, NodeBase* b) {
        return newestFirst ? creationIndexOf(a) > creationIndexOf(b) : creationIndexOf(a) < creationIndexOf(b);
    });
    // std::unique drops only neighbours. The sort has put repeated entries of a built node side by
    // side, since no two built nodes share an index.
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
}

} // namespace

ProviderContainer::ProviderContainer(std::vector<Override> overrides, ContainerOptions options)
    : m_scheduler(std::move(options.scheduler))
{
    for (Override& override : overrides) {
        if (override.m_wholeFamily) {
            // Assignment, so the last of several overrides for the same family or key wins.
            m_familyOverrides[override.m_key.origin] = std::move(override.m_factory);
        } else {
            m_overrides[override.m_key] = std::move(override.m_factory);
        }
    }
    if (!m_scheduler) {
        m_scheduler = [](std::function<void()> task) {
            if (QCoreApplication* app = QCoreApplication::instance()) {
                // Queued, so the task runs on a later turn of the event loop and not inside the
                // call that posted it. Without an application object it is dropped.
                QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
            }
        };
    }
}

ProviderContainer::~ProviderContainer()
{
    // An exception leaving a destructor would terminate the program, so a refusal by dispose() is
    // logged instead.
    try {
        dispose();
    } catch (const std::exception& error) {
        qWarning("ProviderContainer not disposed: %s", error.what());
    }
}

void ProviderContainer::invalidate(const ProviderBase& provider)
{
    requireUsable(provider.name());
    const auto it = m_nodes.find(provider.key());
    // Not created here yet: there is nothing to rebuild, and the first use will build it anyway.
    if (it == m_nodes.end()) {
        return;
    }
    requireChangeAllowed(*it->second);
    invalidateNode(*it->second);
    flush();
}

void ProviderContainer::invalidate(const detail::FamilyBase& family)
{
    requireUsable({});
    std::vector<NodeBase*> members;
    for (const auto& [key, node] : m_nodes) {
        if (key.origin == family.origin()) {
            members.push_back(node.get());
        }
    }
    // The check gives the same answer for each member, so either the first one throws or all are
    // marked. Flushing once afterwards means that a listened provider watching two members is
    // rebuilt once, not twice.
    for (NodeBase* member : members) {
        requireChangeAllowed(*member);
        invalidateNode(*member);
    }
    flush();
}

bool ProviderContainer::exists(const ProviderBase& provider) const
{
    return m_nodes.contains(provider.key());
}

NodeBase& ProviderContainer::obtain(const ProviderBase& provider)
{
    requireUsable(provider.name());
    auto it = m_nodes.find(provider.key());
    if (it == m_nodes.end()) {
        std::unique_ptr<NodeBase> node = factoryFor(provider)(*this, provider.key(), provider.options());
        // Stored before it is built: if its create function leads back to the same provider, the
        // lookup finds this node and refresh() reports the cycle instead of making nodes without
        // end.
        it = m_nodes.emplace(provider.key(), std::move(node)).first;
    }
    NodeBase& node = *it->second;
    refresh(node);
    return node;
}

const detail::NodeFactory& ProviderContainer::factoryFor(const ProviderBase& provider) const
{
    // An override of the single provider or member comes before one of its whole family, and both
    // come before the provider's own factory.
    if (const auto exact = m_overrides.find(provider.key()); exact != m_overrides.end()) {
        return *exact->second;
    }
    if (provider.key().arg) {
        if (const auto family = m_familyOverrides.find(provider.key().origin); family != m_familyOverrides.end()) {
            return *family->second;
        }
    }
    return *provider.m_factory;
}

void ProviderContainer::afterRead(NodeBase& node)
{
    scheduleDisposalCheck(node);
    // The read may have rebuilt stale providers and queued notifications. They are delivered here
    // unless a running flush or build will lead to that later.
    if (!m_flushing && m_buildStack.empty() && (!m_pending.empty() || !m_dirtyListened.empty())) {
        flush();
    }
}

void ProviderContainer::refresh(NodeBase& node)
{
    if (node.m_building) {
        throw ProviderError(node.displayName(), cycleDescription(node));
    }
    if (node.m_stale && !node.m_needsBuild) {
        // Bring what this provider watched up to date first; re-create only if one of them
        // actually changed since it was watched.
        const std::vector<NodeBase::Dependency> dependencies = node.m_dependencies;
        for (const NodeBase::Dependency& dependency : dependencies) {
            refresh(*dependency.node);
            // Watched at version 3: if the refresh yields an equal value under a notify mode that
            // compares, the version stays 3 and this node keeps its value; at 4 it is rebuilt. The
            // remaining dependencies are then skipped, because the new build decides afresh what
            // it watches.
            if (dependency.node->m_version != dependency.seenVersion) {
                node.m_needsBuild = true;
                break;
            }
        }
    }
    node.m_stale = false;
    if (node.m_needsBuild) {
        rebuild(node);
    }
}

void ProviderContainer::rebuild(NodeBase& node)
{
    node.m_needsBuild = false;
    runDisposers(node);
    // Auto-dispose dependencies may become candidates here. If the build watches them again, the
    // disposal pass finds a dependent and keeps them.
    detachDependencies(node);
    {
        BuildScope scope(node, m_buildStack, node.m_building);
        node.build();
    }
    // Numbered after the first build, so what that build created has a lower number: if A first
    // creates B, B gets 1 and A gets 2. Rebuilds keep the number.
    if (node.m_creationIndex == 0) {
        node.m_creationIndex = ++m_creationCounter;
    }
}

void ProviderContainer::runDisposers(NodeBase& node)
{
    // Taken out of the node first, so each callback runs once and the next build starts with empty
    // lists. They run in reverse order of registration, and one that throws does not stop the
    // rest.
    std::vector<std::function<void()>> callbacks = std::exchange(node.m_disposers, {});
    std::vector<Subscription> subscriptions = std::exchange(node.m_ownSubscriptions, {});
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception& error) {
            qWarning("onDispose of %s failed: %s", node.displayName().c_str(), error.what());
        } catch (...) {
            qWarning("onDispose of %s failed", node.displayName().c_str());
        }
    }
    for (auto it = subscriptions.rbegin(); it != subscriptions.rend(); ++it) {
        it->cancel();
    }
}

void ProviderContainer::detachDependencies(NodeBase& node)
{
    const std::vector<NodeBase::Dependency> dependencies = std::exchange(node.m_dependencies, {});
    for (const NodeBase::Dependency& dependency : dependencies) {
        std::erase(dependency.node->m_dependents, &node);
        scheduleDisposalCheck(*dependency.node);
    }
}

void ProviderContainer::addDependency(NodeBase& dependent, NodeBase& dependency)
{
    for (const NodeBase::Dependency& existing : dependent.m_dependencies) {
        if (existing.node == &dependency) {
            return;
        }
    }
    // The version seen now is what refresh() later compares with. Both directions are recorded
    // together and must be removed together.
    dependent.m_dependencies.push_back({ &dependency, dependency.m_version });
    dependency.m_dependents.push_back(&dependent);
}

void ProviderContainer::markDependentsStale(NodeBase& node)
{
    for (NodeBase* dependent : node.m_dependents) {
        if (dependent->m_stale) {
            continue; // its dependents are stale already
        }
        // Set before the recursion, so a node reached by two paths is handled once. Nothing is
        // rebuilt here; dependents without listeners stay stale until they are needed.
        dependent->m_stale = true;
        if (dependent->hasListeners()) {
            m_dirtyListened.push_back(dependent);
        }
        markDependentsStale(*dependent);
    }
}

void ProviderContainer::invalidateNode(NodeBase& node)
{
    node.m_needsBuild = true;
    node.m_stale = true;
    if (node.hasListeners()) {
        m_dirtyListened.push_back(&node);
    }
    markDependentsStale(node);
}

void ProviderContainer::removeListener(detail::ListenerBase& listener)
{
    // Notifications already queued for this listener test the flag and do nothing.
    listener.active = false;
    NodeBase& node = *listener.node;
    std::erase_if(node.m_listeners, [&](const auto& entry) { return entry.get() == &listener; });
    scheduleDisposalCheck(node);
}

void ProviderContainer::scheduleDisposalCheck(NodeBase& node)
{
    // Candidates are only noted here, because a listener or dependent may still arrive before the
    // pass runs. The flag keeps a node from being listed twice.
    if (!node.m_options.autoDispose || m_disposing || m_disposed || node.m_disposalCandidate || node.hasListeners()
        || !node.m_dependents.empty()) {
        return;
    }
    node.m_disposalCandidate = true;
    m_disposalCandidates.push_back(&node);
    postDisposalPass();
}

void ProviderContainer::postDisposalPass()
{
    if (m_disposalPosted) {
        return;
    }
    m_disposalPosted = true;
    // The task may outlive the container; this is used only while m_alive still exists.
    m_scheduler([alive = std::weak_ptr<const bool>(m_alive), this] {
        if (alive.lock()) {
            flushDisposals();
        }
    });
}

void ProviderContainer::flushDisposals()
{
    // Cleared first, or postDisposalPass() below would take this pass for one still to come and
    // post nothing.
    m_disposalPosted = false;
    if (m_disposed || m_disposing || m_disposingCandidates) {
        return;
    }
    if (m_flushing || !m_buildStack.empty()) {
        postDisposalPass(); // not in the middle of a change; try again next turn
        return;
    }
    m_disposingCandidates = true;
    // Disposing a provider can release those it watched, which then become candidates themselves.
    // The loop goes on until a whole chain is gone.
    while (!m_disposalCandidates.empty()) {
        std::vector<NodeBase*> candidates = std::exchange(m_disposalCandidates, {});
        sortByCreation(candidates, true, [](NodeBase* n) { return n->m_creationIndex; });
        for (NodeBase* candidate : candidates) {
            candidate->m_disposalCandidate = false;
            if (!candidate->hasListeners() && candidate->m_dependents.empty()) {
                disposeNode(*candidate);
            }
        }
    }
    m_disposingCandidates = false;
}

void ProviderContainer::disposeNode(NodeBase& node)
{
    runDisposers(node);
    detachDependencies(node);
    // Dependents must not keep a pointer to this node, since refresh() follows their dependency
    // entries.
    for (NodeBase* dependent : node.m_dependents) {
        std::erase_if(dependent->m_dependencies, [&](const auto& d) { return d.node == &node; });
    }
    for (const auto& listener : node.m_listeners) {
        listener->active = false;
    }
    std::erase(m_dirtyListened, &node);
    std::erase(m_disposalCandidates, &node);
    // Copied because the erase destroys the node together with its m_key.
    const detail::ProviderKey key = node.m_key;
    m_nodes.erase(key);
}

void ProviderContainer::dispose()
{
    if (m_disposed || m_disposing) {
        return;
    }
    if (!m_buildStack.empty() || m_disposingCandidates) {
        // Nodes on the build stack or in the running disposal pass must stay alive.
        throw ProviderError(
            {}, "Der ProviderContainer kann nicht während einer Erzeugung oder Freigabe freigegeben werden");
    }
    // From here on requireUsable() throws and no disposal pass is scheduled, so callbacks cannot
    // obtain providers while the nodes are taken down.
    m_disposing = true;
    std::vector<NodeBase*> order;
    order.reserve(m_nodes.size());
    for (const auto& entry : m_nodes) {
        order.push_back(entry.second.get());
    }
    const auto newestFirst = [](NodeBase* n) { return n->m_creationIndex; };
    sortByCreation(order, true, newestFirst);
    std::unordered_set<NodeBase*> done;
    // Creation order alone is not enough: a rebuilt provider can watch one that is newer than
    // itself. Dependents therefore go first, so their callbacks run before those of what they
    // watched. The set compares addresses only and may hold nodes already destroyed.
    const auto disposeWithDependents = [&](auto& self, NodeBase* node) -> void {
        if (!done.insert(node).second) {
            return;
        }
        // A copy, because disposing a dependent removes it from the node's own list.
        std::vector<NodeBase*> dependents = node->m_dependents;
        sortByCreation(dependents, true, newestFirst);
        for (NodeBase* dependent : dependents) {
            self(self, dependent);
        }
        disposeNode(*node);
    };
    for (NodeBase* node : order) {
        disposeWithDependents(disposeWithDependents, node);
    }
    m_pending.clear();
    m_dirtyListened.clear();
    m_disposalCandidates.clear();
    m_disposing = false;
    m_disposed = true;
}

void ProviderContainer::flush()
{
    // A nested call leaves its work to the running loop, which ends only when both queues are
    // empty.
    if (m_flushing || !m_buildStack.empty()) {
        return;
    }
    m_flushing = true;
    std::exception_ptr firstError;
    for (;;) {
        if (!m_dirtyListened.empty()) {
            std::vector<NodeBase*> dirty = std::exchange(m_dirtyListened, {});
            sortByCreation(dirty, false, [](NodeBase* n) { return n->m_creationIndex; });
            for (NodeBase* node : dirty) {
                // An earlier refresh in this round may already have brought this node up to date
                // as a dependency.
                if (node->hasListeners() && (node->m_stale || node->m_needsBuild)) {
                    try {
                        refresh(*node);
                    } catch (...) {
                        if (!firstError) {
                            firstError = std::current_exception();
                        }
                    }
                }
            }
            // Back to the stale providers before each delivery, as a listener may have changed
            // something; the next one is called only after those with listeners are refreshed.
            continue;
        }
        if (!m_pending.empty()) {
            // Moved out before the call, so a delivery that throws is not repeated and one that
            // calls dispose() survives the clearing of the queue.
            std::function<void()> delivery = std::move(m_pending.front());
            m_pending.pop_front();
            try {
                delivery();
            } catch (...) {
                if (!firstError) {
                    firstError = std::current_exception();
                }
            }
            continue;
        }
        break;
    }
    m_flushing = false;
    // One failure does not keep the other listeners from being told; the first is passed on at the
    // end and later ones are dropped.
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

void ProviderContainer::requireUsable(const std::string& providerName) const
{
    if (m_disposed || m_disposing) {
        throw ProviderError(providerName, "Der ProviderContainer ist bereits freigegeben");
    }
}

void ProviderContainer::requireChangeAllowed(const NodeBase& node) const
{
    requireUsable(node.displayName());
    // The stack covers builds of any provider, not just this one; the message names the innermost.
    if (!m_buildStack.empty()) {
        throw ProviderError(node.displayName(),
            "Ein Provider darf nicht geändert werden, während " + m_buildStack.back()->displayName() + " erzeugt wird");
    }
}

void ProviderContainer::requireBuilding(const NodeBase& node) const
{
    // An outer provider waiting for a nested build still has its flag set and passes.
    if (!node.m_building) {
        throw ProviderError(node.displayName(), "watch ist nur während der Erzeugung eines Providers erlaubt");
    }
}

std::string ProviderContainer::cycleDescription(const NodeBase& node) const
{
    std::string path;
    bool inCycle = false;
    for (const NodeBase* entry : m_buildStack) {
        // Providers before the cycle are left out: with X, A, B on the stack and A requested
        // again, the path reads A -> B -> A.
        inCycle = inCycle || entry == &node;
        if (inCycle) {
            path += entry->displayName() + " -> ";
        }
    }
    return "Zyklische Abhängigkeit zwischen Providern: " + path + node.displayName();
}

} // namespace tarlex::state
