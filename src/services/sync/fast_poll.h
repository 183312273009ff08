#pragma once

// While a screen that shows restaurant tables is in view, other devices change the same
// tables and bills, and the sync service's idle polling is too slow for that: such screens
// hold a claim on fast polling for as long as they are visible. The controller counts the
// claims; the sync service polls fast while the count is above zero.

#include "core/state/notifier_provider.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex {

class FastPollController;

// One screen's wish for fast polling; released when it is destroyed (or by release()). Moving
// hands the wish on. A claim that outlives its controller does nothing.
class FastPollClaim {
public:
    FastPollClaim() = default;
    ~FastPollClaim();
    FastPollClaim(FastPollClaim&& other) noexcept;
    FastPollClaim& operator=(FastPollClaim&& other) noexcept;
    FastPollClaim(const FastPollClaim&) = delete;
    FastPollClaim& operator=(const FastPollClaim&) = delete;

    bool held() const { return m_controller != nullptr; }
    void release();

private:
    friend class FastPollController;
    FastPollClaim(FastPollController* controller, std::weak_ptr<void> alive);

    FastPollController* m_controller = nullptr;
    std::weak_ptr<void> m_alive;
};

// Its state is the number of claims held now.
class FastPollController final : public state::Notifier<int> {
public:
    FastPollController();

    int build(state::Ref& ref) override;
    FastPollClaim acquire();
    // Whether anyone wants fast polling now.
    bool wanted() const { return state() > 0; }

private:
    friend class FastPollClaim;
    void releaseOne();

    // Claims check it before they touch the controller, which goes with its container.
    std::shared_ptr<int> m_alive;
};

extern const state::NotifierProvider<FastPollController> fastPollControllerProvider;

// Holds a claim for the widget it is attached to while `active` is true and the widget is
// shown; hiding the widget (or a screen above it), clearing `active` or destroying the widget
// releases it. It is a child of the widget; the container must outlive it.
class FastTablePoll final : public QObject {
public:
    FastTablePoll(QWidget* child, state::ProviderContainer& container, bool active);
    ~FastTablePoll() override;
    Q_DISABLE_COPY_MOVE(FastTablePoll)

    void setActive(bool active);
    bool isActive() const { return m_active; }
    bool holds() const { return m_claim.held(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `shown` false: the widget was just hidden, whatever isVisible() says.
    void synchronise(bool shown);

    QPointer<QWidget> m_child;
    state::ProviderContainer& m_container;
    bool m_active;
    FastPollClaim m_claim;
};

} // namespace tarlex
