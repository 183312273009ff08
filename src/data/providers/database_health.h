#pragma once

// Whether the live database file is sound, checked once after it is opened. A damaged file
// stops taking writes at once and is copied aside as it was found; the owner decides what
// happens next (a restore, or going on with the file as it is).

#include "core/state/async_provider.h"
#include "data/db/database_check.h"

#include <QString>

#include <optional>

namespace tarlex {

struct DatabaseHealth {
    // None: the check found nothing wrong.
    std::optional<DatabaseDamage> damage;
    // Where the damaged file was copied as it was found, or why no copy could be made.
    std::optional<QString> keptCopy;
    std::optional<QString> copyError;

    bool damaged() const { return damage.has_value(); }
    bool operator==(const DatabaseHealth&) const = default;
};

// The error of every write refused while a damaged file waits for the owner.
inline constexpr const char* kDamagedWriteHold
    = "Datenbank beschädigt: Schreiben angehalten, bis der Inhaber die Meldung gesehen hat";

// The quick check of the live file, on a worker (it reads the whole file: seconds for a large
// catalogue), started when first read: after the first screen. On damage the live connection
// holds its writes (kDamagedWriteHold) before the value arrives, and the file is copied aside.
// Invalidating it checks again (after a restore); a sound answer releases nothing by itself.
extern const state::FutureProvider<DatabaseHealth> databaseHealthProvider;

} // namespace tarlex
