#pragma once

// The catalog's categories and brands over the one database, clock and session member.

#include "core/state/provider.h"
#include "data/repositories/category_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<CategoryRepository>> categoryRepositoryProvider;

} // namespace tarlex
