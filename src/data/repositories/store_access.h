#pragma once

// What the store's writers share: the refusal of a member or PIN write, the right check every
// settings write starts with, and the store the device runs.

#include "data/repositories/repo_support.h"

#include <optional>

namespace tarlex {

// A member or PIN write the acting member may not make: "forbidden".
class MemberException : public RepositoryException {
public:
    explicit MemberException(QString code)
        : RepositoryException(QStringLiteral("MemberException"), std::move(code))
    {
    }
};

// Refuses with MemberException "forbidden" unless `actingFor` (the session's member when
// none) holds `permission`.
void requireStoreRight(const RepoContext& context, const QString& permission, const std::optional<Actor>& actingFor);
// The one store row of the file; none before the store is set up.
std::optional<StoreRow> currentStoreOf(AppDatabase& database);

} // namespace tarlex
