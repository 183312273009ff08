#pragma once

// What the shifts family's flows need from the program: the shift, store and currency
// repositories, the session as it is when a write runs, this till's id, and the report
// printer.

#include "app_state/session/app_session.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class CurrencyRepository;
class PrintService;
class ShiftRepository;
class StoreRepository;
} // namespace tarlex

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::shifts {

struct ShiftPorts {
    std::shared_ptr<ShiftRepository> shifts;
    std::shared_ptr<StoreRepository> stores;
    std::shared_ptr<CurrencyRepository> currencies;
    // Read when a write runs: the member may have changed while a sheet was open.
    std::function<app_state::AppSession()> session;
    // The till id of this device; none on a device without one, where shifts go by member.
    std::function<std::optional<QString>()> terminalId;
    // None when the program prints nothing.
    std::shared_ptr<PrintService> printer;
};

// The ports over the program's providers as they are now.
ShiftPorts shiftPortsOf(state::ProviderContainer& container);

} // namespace tarlex::shifts
