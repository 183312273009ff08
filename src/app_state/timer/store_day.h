#pragma once

// The store's calendar day, the one reference for every decision on expired stock and days
// left: the corrected clock read in the store's own zone (Asia/Baghdad while the store row
// has not loaded or names no zone it can read).

#include "core/state/provider.h"

#include <QString>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {

// The day key, again when the clock provider or the store row changes (no timer of its own).
extern const state::Provider<QString> storeDayProvider;

// The same day at this moment, read without watching: for sheets that judge a typed day.
QString storeToday(state::ProviderContainer& container);

} // namespace tarlex::app_state
