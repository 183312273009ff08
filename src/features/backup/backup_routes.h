#pragma once

// The backup screen of the location table, "/settings/backup".

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::backup {

void registerBackupScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::backup
