/*
 * Registers how the backup screen is built, with its navigation callback tied to the router of the
 * request.
 */
#include "features/backup/backup_routes.h"

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/backup/backup_screen.h"

namespace tarlex::backup {

void registerBackupScreen(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("BackupScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        // The callback keeps this bare pointer, so the router must outlive the screen.
        app_state::Router* router = &request.router;
        return new BackupScreen(
            request.container, [router](const QString& location) { router->go(location); }, &parent);
    });
}

} // namespace tarlex::backup
