#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {

// Whether the role ("OWNER", "MANAGER", "CASHIER", compared exactly) holds the permission.
// Any other role, and no role, holds nothing.
bool can(const std::optional<QString>& role, const QString& permission);

// Whether the role must confirm itself again before voiding an order (only "MANAGER").
bool needsStepUp(const std::optional<QString>& role);

// The permissions of a role in table order (empty for an unknown role).
std::vector<QString> permissionsOf(const QString& role);

} // namespace tarlex
