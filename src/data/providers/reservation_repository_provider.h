#pragma once

// Table reservations over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/reservation_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<ReservationRepository>> reservationRepositoryProvider;

} // namespace tarlex
