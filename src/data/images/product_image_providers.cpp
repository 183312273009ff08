/*
 * Chains three providers, for the folder, the store and one picture per value, each watching what
 * it is built from, so that a new server address replaces the store and the pictures are then
 * asked of the new one.
 */
#include "data/images/product_image_providers.h"

#include "data/cloud/server_url.h"
#include "data/providers/data_providers.h"

#include <QDir>
#include <QStandardPaths>

namespace tarlex {

const state::Provider<QString> productImageFolderProvider(
    [](state::Ref&) {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QStringLiteral("product_images"));
    },
    { .name = "productImageFolderProvider" });

const state::Provider<std::shared_ptr<ProductImageStore>> productImageStoreProvider(
    [](state::Ref& ref) -> std::shared_ptr<ProductImageStore> {
        ProductImageStoreConfig config;
        config.baseUrl = ref.watch(serverBaseUrlProvider);
        config.folder = ref.watch(productImageFolderProvider);
        // Held weakly, so that the store's configuration does not keep the database alive; once it
        // is gone, no values are reported as in use.
        std::weak_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        config.valuesInUse = [database]() -> std::set<QString> {
            const std::shared_ptr<AppDatabase> db = database.lock();
            return db ? localImagePaths(*db) : std::set<QString>();
        };
        auto store = std::make_shared<FileProductImageStore>(std::move(config));
        // The callback shares ownership, so the store still exists to be closed even if its other
        // holders have let go.
        ref.onDispose([store] { store->close(); });
        return store;
    },
    { .name = "productImageStoreProvider" });

const state::FutureProviderFamily<std::optional<QString>, QString> productImageProvider(
    [](state::Ref& ref, const QString& value, state::Completer<std::optional<QString>> done) {
        ref.watch(productImageStoreProvider)->load(value, [done](const std::optional<QString>& file) {
            done.complete(file);
        });
    },
    { .name = "productImageProvider" });

} // namespace tarlex
