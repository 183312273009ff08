#pragma once

#include "data/db/app_database.h"

#include <QString>

#include <optional>

namespace tarlex {

// The value stored under `key` in the kv table; none when there is no entry.
std::optional<QString> kvEntryValue(AppDatabase& app, const QString& key);

// Stores `value` under `key`, or removes the entry for none. The write names its key, so that
// it wakes the watches of this key and of the whole table alone: a sale's invoice counter or
// a push's body need not re-read every setting the screens watch.
void writeKvEntry(Database& db, const QString& key, const std::optional<QString>& value);

} // namespace tarlex
