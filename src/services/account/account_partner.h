#pragma once

// The shop's partner (the adviser whose referral code the owner entered once) as the server
// tells it, and whether the partner card is shown at all: only to the shop's owner who has a
// cloud account. Nothing of it is kept on the device; every visit asks the server again.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/cloud/account_records.h"

namespace tarlex {

// Disposed once nothing watches it. Without an acting member: no partner, no code allowed,
// and no request.
extern const state::FutureProvider<AccountPartner> accountPartnerProvider;

// The cloud mode, an acting owner, and an account to manage (accountAvailableProvider).
extern const state::Provider<bool> partnerCardVisibleProvider;

} // namespace tarlex
