#pragma once

// The catalog over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/catalog_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<CatalogRepository>> catalogRepositoryProvider;

} // namespace tarlex
