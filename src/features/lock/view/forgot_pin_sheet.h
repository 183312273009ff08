#pragma once

// The sheet behind the lock screen's "Forgot PIN?": in cloud mode a member proves who they
// are with the password of their cloud account and sets a new PIN (or continues without one
// where the staff rules allow); in every other mode it tells whom to ask.

#include "data/db/generated/store_tables.g.h"
#include "features/lock/state/forgot_pin_state.h"

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::lock {

// `done` gets the member to sign in, or none when the sheet was dismissed.
void showForgotPinSheet(
    QWidget* context, state::ProviderContainer& container, std::function<void(std::optional<MemberRow>)> done);

} // namespace tarlex::lock
