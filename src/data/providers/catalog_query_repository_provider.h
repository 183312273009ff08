#pragma once

// The catalog's list queries over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/catalog_query_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<CatalogQueryRepository>> catalogQueryRepositoryProvider;

} // namespace tarlex
