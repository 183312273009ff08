#pragma once

// What the import and restore jobs need from the program, and the reads the backup entry
// points ask before them: whether a sale is open, whether the member may restore, the
// stored mode of the device and the store a backup is named after. Made from the provider
// container, each read when the job asks; tests fill the ports by hand or from a container.

#include "data/db/generated/store_tables.g.h"
#include "data/telemetry/activity_queue.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class AppDatabase;
class KvRepository;
class ProductImageStore;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::backup {

class BackupFiles;
class CatalogImporter;

// Whether a sale is open: the till is busy, the cart has a line, or a cart is autosaved.
bool saleOpen(state::ProviderContainer& container);

// The right that replacing a shop's data needs.
inline constexpr const char* kRestoreRight = "store.settings.write";
// Whether the signed-in member may restore: a device without a shop (still being set up) may;
// a device with one needs kRestoreRight.
bool mayRestore(state::ProviderContainer& container);

// The device's stored mode ("offline", "cloud", "demo"); none before one is chosen.
std::optional<QString> storedAppMode(state::ProviderContainer& container);
// The current store; none without one. A failed read propagates.
std::optional<StoreRow> backupStore(state::ProviderContainer& container);

// The importer for the signed-in member: costs only for one who may read them on a device
// that is no terminal, pictures through the product image actions, the activity recorder.
std::shared_ptr<CatalogImporter> catalogImporterFor(state::ProviderContainer& container);

struct ImportPorts {
    // The importer for the member signed in now; throws when it cannot be made.
    std::function<std::shared_ptr<CatalogImporter>()> importer;
    // Asks the sync service, when there is one, for an early push.
    std::function<void()> nudgeSync;
};

ImportPorts importPorts(state::ProviderContainer& container);

struct RestorePorts {
    // The till takes no sale while a restore runs.
    std::function<void(bool running)> setRestoreRunning;
    std::function<bool()> mayRestore;
    std::function<bool()> saleOpen;
    // The parts of the copy; each throws when it cannot be read.
    std::function<std::shared_ptr<BackupFiles>()> files;
    std::function<std::shared_ptr<AppDatabase>()> database;
    std::function<std::shared_ptr<KvRepository>()> kv;
    // Whether the live file was found damaged with its copy as found kept: the restored file
    // then replaces it whole. Only the last check is read, none is started.
    std::function<bool()> intoDamagedFile;
    // The store restored images are put in; none without one.
    std::function<std::shared_ptr<ProductImageStore>()> images;
    std::function<ActivityRecorder()> recorder;
    // The member who starts the restore; none while nobody is signed in.
    std::function<std::optional<QString>()> memberId;
};

RestorePorts restorePorts(state::ProviderContainer& container);

} // namespace tarlex::backup
