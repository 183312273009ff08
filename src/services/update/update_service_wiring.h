#pragma once

// The self-updater in the state container: one UpdateServiceImpl per server address, made
// from the device, the database, the key-value store and the platform's installer, and set
// into updateServiceProvider and updateStateProvider so that the screens follow it.

#include "core/release/manifest_signature.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <memory>

namespace tarlex::updater {
class UpdateInstaller;
}

namespace tarlex {

class UpdateServiceImpl;

// The text of the key asset (tests hand in the key of their own signer).
extern const state::Provider<QString> manifestKeyAssetProvider;
// The installer of this platform (tests hand in a fake).
extern const state::Provider<std::shared_ptr<updater::UpdateInstaller>> updateInstallerProvider;
// Ends the process with the code; tests record it instead.
extern const state::Provider<std::function<void(int)>> updateExitProvider;
// "updates" beside the database: where packages are downloaded.
extern const state::Provider<QString> updatesDirectoryProvider;
// "backups" beside the database: where the pre-update copies go (not created here).
extern const state::Provider<QString> updateBackupsDirectoryProvider;

// The service, rebuilt when the server address changes; kept alive by the application's
// services. Making it publishes it into updateServiceProvider.
extern const state::Provider<std::shared_ptr<UpdateServiceImpl>> updateServiceImplProvider;

} // namespace tarlex
