#pragma once

// What the restaurant screens' flows need from the program: the floor plan and reservation
// repositories of the open database, the signed-in member who books, and the early sync push
// after a change. Made from the provider container; tests fill it by hand.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class FloorPlanRepository;
class ReservationRepository;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::tables_screens {

struct TablesPorts {
    // Read at each call, so that a flow kept by a screen writes to the database open now.
    std::function<std::shared_ptr<FloorPlanRepository>()> floorPlan;
    std::function<std::shared_ptr<ReservationRepository>()> reservations;
    // The session's member; none when nobody is signed in.
    std::function<std::optional<QString>()> userId;
    // After a change: asks the sync service for an early push, only in cloud mode.
    std::function<void()> nudgeSync;
};

TablesPorts tablesPorts(state::ProviderContainer& container);

} // namespace tarlex::tables_screens
