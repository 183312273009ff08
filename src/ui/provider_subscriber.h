#pragma once

#include "core/state/provider_container.h"
#include "core/subscription.h"

#include <QObject>

#include <functional>
#include <vector>

namespace tarlex::ui {

/// Connects a screen to providers: it listens to any number of providers and calls the
/// screen's refresh function once per event-loop turn, however many of them changed (the
/// call is queued to the end of the turn and coalesced). Make it a member of the widget
/// (declared after what the refresh uses) or a child; when it is destroyed its
/// subscriptions end and a queued refresh is dropped.
///
///     ProductListScreen::ProductListScreen(state::ProviderContainer& container, QWidget* parent)
///         : QWidget(parent), m_subscriber(container, [this] { rebuild(); })
///     {
///         m_subscriber.watch(productSearchProvider);
///         m_subscriber.watch(sessionProvider);
///         rebuild();   // the first build is the screen's own
///     }
class ProviderSubscriber final : public QObject {
public:
    using Refresh = std::function<void()>;

    ProviderSubscriber(state::ProviderContainer& container, Refresh refresh, QObject* parent = nullptr);
    ~ProviderSubscriber() override;
    Q_DISABLE_COPY_MOVE(ProviderSubscriber)

    /// Refreshes after each change of `provider` (value or error) from now on.
    template <class P> void watch(const P& provider)
    {
        using V = typename P::Value;
        m_subscriptions.push_back(m_container.listen(provider, [this](const V*, const V&) { scheduleRefresh(); },
            { .onError = [this](const state::ProviderError&) { scheduleRefresh(); } }));
    }

    /// Keeps `provider` live from now on, so that a read when the user asks for its value finds
    /// it there, without a refresh on its changes.
    template <class P> void keep(const P& provider)
    {
        using V = typename P::Value;
        m_subscriptions.push_back(m_container.listen(provider, [](const V*, const V&) {}));
    }

    /// Queues one refresh at the end of the present turn unless one is queued already.
    void scheduleRefresh();
    /// Ends all subscriptions (a queued refresh still runs).
    void clear();
    /// The refresh held while the screen lay under a cover (ui/page_cover.h), queued now.
    void runHeldRefresh();

    state::ProviderContainer& container() const { return m_container; }

private:
    void runRefresh();

    state::ProviderContainer& m_container;
    Refresh m_refresh;
    std::vector<Subscription> m_subscriptions;
    bool m_refreshQueued = false;
    bool m_refreshHeld = false;
};

} // namespace tarlex::ui
