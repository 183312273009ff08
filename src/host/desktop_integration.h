#pragma once

// What the program does for the desktop around the application proper: it takes over the
// data of an older macOS build before anything opens the database and sets up start at login.

#include <QString>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::host {

// Copies an older macOS build's data into `supportDir` when it has none (a no-op elsewhere).
void takeOverOlderData(const QString& supportDir);

// Picks start at login for this platform, publishes it and repairs a stale entry.
void startAutostart(state::ProviderContainer& container);

} // namespace tarlex::host
