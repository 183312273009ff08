#pragma once

#include "core/settings/kv_watch.h"
#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "core/support/support_contact.h"

#include <memory>

namespace tarlex {

// The key-value store's watch. The application overrides it with its settings store; a
// container without an override reports the provider in error.
extern const state::Provider<std::shared_ptr<KvWatch>> kvWatchProvider;

// The support contact as stored under "platform.support": a repeated text is dropped, an
// absent or unusable one gives the default contact.
extern const state::StreamProvider<SupportContact> supportContactStreamProvider;

// The latest contact of the stream, the default contact until one arrived. Never empty.
extern const state::Provider<SupportContact> supportContactProvider;

} // namespace tarlex
