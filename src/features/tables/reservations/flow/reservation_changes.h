#pragma once

// Every change of a booking goes through here: the form's save and the cards' status moves,
// written through the reservation repository for the signed-in member, followed by an early
// sync push in cloud mode, and a refusal turned into the text the screen shows.

#include "data/repositories/reservation_models.h"
#include "features/tables/flow/plan_changes.h"
#include "features/tables/state/tables_ports.h"

#include <QString>

#include <optional>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::tables_screens {

class ReservationChanges {
public:
    explicit ReservationChanges(TablesPorts ports);

    // Creates or changes the booking; the text of the refusal (an overlapping booking of the
    // table, reservations switched off, anything else as the generic error), none when saved.
    std::optional<QString> save(const ReservationDraft& draft, const AppLocalizations& l);
    // "seated", "noshow" or "cancelled"; the notice of a refusal, none when written. A
    // booking that moved on elsewhere is refused: the list shows where it is now.
    std::optional<PlanNotice> setStatus(
        const QString& reservationId, const QString& statusKey, const AppLocalizations& l);

private:
    TablesPorts m_ports;
};

} // namespace tarlex::tables_screens
