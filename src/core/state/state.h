#pragma once

// The state container in one include: providers, notifiers, async values, families and the
// container itself. See ProviderContainer for the rules of change, notification and disposal.
#include "core/state/async_provider.h"
#include "core/state/async_value.h"
#include "core/state/family.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "core/state/provider_error.h"
#include "core/state/ref.h"
