#pragma once

// The same executable started again by the till as the customer display: that process
// takes a different road at the very first step of start-up.

#include <QString>

#include <functional>
#include <optional>

namespace tarlex::host {

// True when the environment variable TARLEX_CUSTOMER_DISPLAY is present and not empty.
// `environment` reads a variable (the process environment when not given).
bool isCustomerDisplayProcess(const std::function<std::optional<QString>(const char*)>& environment = {});

} // namespace tarlex::host
