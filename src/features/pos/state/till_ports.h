#pragma once

// What the till's flows need from the program: the services of a payment. Each function
// reads its provider when it runs, so that a part that cannot be reached fails that step only.

#include "features/pos/state/payment_flow_services.h"

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

struct TillPorts {
    // The customer picker is left to the payment sheet, which opens it over itself.
    PaymentFlowServices payment;
};

TillPorts tillPorts(state::ProviderContainer& container);

} // namespace tarlex::pos
