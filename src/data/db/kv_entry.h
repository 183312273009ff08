#pragma once

#include "data/db/app_database.h"

#include <QString>

#include <optional>

namespace tarlex {

// The value stored under `key` in the kv table; none when there is no entry.
std::optional<QString> kvEntryValue(AppDatabase& app, const QString& key);

} // namespace tarlex
