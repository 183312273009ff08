#pragma once

// What the shell's destinations follow besides the session and the store row.

#include "core/state/async_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>

namespace tarlex::shell {

// This device's profile key ("owner" or another), followed as the setting changes.
extern const state::StreamProvider<std::optional<QString>> deviceProfileProvider;

// The signed-in member holds "payroll.manage" and this device's profile is "owner".
extern const state::Provider<bool> payrollAvailableProvider;

} // namespace tarlex::shell
