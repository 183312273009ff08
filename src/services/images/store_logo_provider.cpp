/*
 * Derives the store logo in a chain: the current store row yields a path, the path yields a
 * decoded picture, and two thin views split that picture into its image and its file. The picture
 * step looks in the image folder first and turns to the image store only for a cloud path without
 * a usable file there; both routes end in the same decode step. A blank path, a missing file or a
 * failed decode completes with none instead of an error.
 */
#include "services/images/store_logo_provider.h"

#include "app_state/session/store_context.h"
#include "data/images/image_path.h"
#include "data/images/product_image_providers.h"
#include "services/images/store_logo_reader.h"

#include <QCoreApplication>

namespace tarlex {

const state::Provider<std::optional<QString>> storeLogoPathProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        const state::AsyncValue<std::optional<StoreRow>> store = ref.watch(app_state::currentStoreProvider);
        // While a new row loads or failed, the last known row counts.
        if (!store.hasValue() || !store.value() || !store.value()->logoPath)
            return std::nullopt;
        const QString path = store.value()->logoPath->trimmed();
        if (path.isEmpty())
            return std::nullopt;
        return path;
    },
    { .name = "storeLogoPathProvider" });

const state::FutureProvider<std::optional<StoreLogoPicture>> storeLogoPictureProvider(
    [](state::Ref& ref, state::Completer<std::optional<StoreLogoPicture>> done) {
        const std::optional<QString> path = ref.watch(storeLogoPathProvider);
        if (!path) {
            done.complete(std::nullopt);
            return;
        }
        const QString folder = ref.watch(productImageFolderProvider);
        const StoreLogoLimits limits = ref.watch(storeLogoLimitsProvider);
        // Captured by value, because the decoder answers on a later turn of the event loop, after
        // this body has returned.
        auto decode = [done, limits](const std::optional<QString>& file) {
            if (!file) {
                done.complete(std::nullopt);
                return;
            }
            const QString found = *file;
            // With the application object as context the answer is not tied to the life of a
            // screen.
            decodeStoreLogoLater(
                found, limits, QCoreApplication::instance(), [done, found](const std::optional<QImage>& image) {
                    if (image)
                        done.complete(StoreLogoPicture { found, *image });
                    else
                        done.complete(std::nullopt);
                });
        };
        // A file that is there but empty, too large or of the wrong content gives none here as
        // well, so a cloud logo is then loaded again.
        if (const std::optional<QString> file = storeLogoFileIn(folder, path)) {
            decode(file);
            return;
        }
        const std::shared_ptr<ProductImageStore> store = ref.watch(productImageStoreProvider);
        // A local logo lives only here; a cloud logo not cached yet is fetched once.
        if (isLocalImagePath(*path) || !store) {
            done.complete(std::nullopt);
            return;
        }
        const QString value = *path;
        // The loaded file only tells that the load worked. The folder is searched anew, so that a
        // fetched file passes the same checks as a cached one.
        store->load(value, [decode, folder, value](const std::optional<QString>& file) {
            decode(file ? storeLogoFileIn(folder, value) : std::nullopt);
        });
    },
    { .name = "storeLogoPictureProvider", .autoDispose = true });

const state::Provider<std::optional<QImage>> storeLogoImageProvider(
    [](state::Ref& ref) -> std::optional<QImage> {
        const state::AsyncValue<std::optional<StoreLogoPicture>> picture = ref.watch(storeLogoPictureProvider);
        if (!picture.hasValue() || !picture.value())
            return std::nullopt;
        return picture.value()->image;
    },
    { .name = "storeLogoImageProvider", .autoDispose = true });

const state::Provider<std::optional<QString>> storeLogoFileProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        const state::AsyncValue<std::optional<StoreLogoPicture>> picture = ref.watch(storeLogoPictureProvider);
        if (!picture.hasValue() || !picture.value())
            return std::nullopt;
        return picture.value()->file;
    },
    { .name = "storeLogoFileProvider", .autoDispose = true });

} // namespace tarlex
