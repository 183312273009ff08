#pragma once

// What the catalog's writers share: the access check every write starts with and the one
// transaction of a soft delete.

#include "data/repositories/repo_support.h"

#include <functional>
#include <optional>

namespace tarlex {

// Refuses with CatalogException "forbidden" unless `actingFor` (the session's member when
// none) may write the catalog. A write handed a run of the context's own, made for the member it
// acts as, is not checked again.
void requireCatalogWrite(
    const RepoContext& context, const std::optional<Actor>& actingFor, const CheckedRun* run = nullptr);
// The check of every catalog write of a run (an import's rows), made once here; refused like
// requireCatalogWrite.
CheckedRun beginCatalogWrites(const RepoContext& context, const std::optional<Actor>& actingFor);
// Runs `action` with the time in one transaction and marks (kind, id) when it changed a row.
void softDeleteMarked(const RepoContext& context, SyncKind kind, const QString& id,
    const std::function<int64_t(const QDateTime&)>& action);

} // namespace tarlex
