/*
 * Sets or removes the store logo through one entry, apply(), which checks the picture and then
 * takes the cloud or the local way. An upload, a removal at the service or a file write comes
 * first, and finish() records the path in the store row only afterwards. Each way ends in one
 * StoreLogoOutcome, with service failures translated by storeLogoOutcomeOf(). The provider at the
 * end assembles the parts from the running session.
 */
#include "features/settings/flow/store/store_logo_actions.h"

#include "app_state/session/app_session.h"
#include "data/db/app_database.h"
#include "data/db/database.h"
#include "data/images/image_path.h"
#include "data/images/product_image_actions.h"
#include "data/images/product_image_providers.h"
#include "data/providers/data_providers.h"
#include "data/sync/media_path.h"
#include "services/images/product_image_actions_provider.h"

#include <exception>

namespace tarlex::store_settings {

namespace {

using Parts = std::shared_ptr<const StoreLogoActionsParts>;

// Records the path; a database failure is a failed edit, never an escaping error.
void finish(const Parts& parts, const std::optional<QString>& path, StoreLogoOutcome outcome,
    const StoreLogoActions::Done& done)
{
    // `done(outcome)` runs after the try block, so an error thrown by the callback is not mistaken
    // for a failed write.
    try {
        StoreLogoActions::setPath(*parts->database, path);
    } catch (const std::exception& error) {
        qWarning("store logo: %s", error.what());
        done(StoreLogoOutcome::failed);
        return;
    }
    done(outcome);
}

// The picture is kept only as what its bytes are, within the size the service takes.
std::optional<StoreLogoOutcome> refusal(const PickedProductImage& image)
{
    // The type is judged before the size, so a picture that is both mislabelled and too big is
    // reported as wrongType. One of exactly the limit passes.
    const std::optional<QString> type = imageExtensionOf(image.bytes);
    if (!type || *type != image.extension)
        return StoreLogoOutcome::wrongType;
    if (image.bytes.size() > kProductImageByteLimit)
        return StoreLogoOutcome::tooBig;
    return std::nullopt;
}

} // namespace

StoreLogoOutcome storeLogoOutcomeOf(const ProductImageUploadException& failure)
{
    switch (failure.error()) {
    case ProductImageUploadError::network:
        return StoreLogoOutcome::needsInternet;
    case ProductImageUploadError::forbidden:
        return StoreLogoOutcome::forbidden;
    case ProductImageUploadError::tooBig:
        return StoreLogoOutcome::tooBig;
    case ProductImageUploadError::wrongType:
        return StoreLogoOutcome::wrongType;
    default:
        break;
    }
    // A 404 counts as needsUpdate only when no case above matched: a forbidden error with status
    // 404 stays forbidden.
    if (failure.status() == 404 || failure.error() == ProductImageUploadError::notFound)
        return StoreLogoOutcome::needsUpdate;
    return StoreLogoOutcome::failed;
}

StoreLogoActions::StoreLogoActions(StoreLogoActionsParts parts)
    : m_parts(std::make_shared<const StoreLogoActionsParts>(std::move(parts)))
{
}

void StoreLogoActions::setPath(AppDatabase& database, const std::optional<QString>& path)
{
    Database& db = database.db();
    db.transaction([&] {
        // The device holds the row of its own store only.
        db.execute(QStringLiteral("UPDATE stores SET logo_path = ?"), { path ? SqlValue(*path) : SqlValue() });
        db.markWritten(QStringLiteral("stores"));
    });
}

void StoreLogoActions::apply(const std::optional<QString>& actorUserId, const StoreLogoEdit& edit, Done done) const
{
    // Callbacks hold the parts rather than this object, so an upload still under way can finish
    // after the actions are gone.
    const Parts parts = m_parts;
    if (edit.image) {
        if (const std::optional<StoreLogoOutcome> refused = refusal(*edit.image)) {
            done(*refused);
            return;
        }
    }
    if (parts->cloudMode) {
        if (!actorUserId || actorUserId->isEmpty() || !parts->uploader) {
            done(StoreLogoOutcome::forbidden);
            return;
        }
        if (!edit.image) {
            // The row is cleared only once the service has removed the logo, so a failure leaves
            // the old path in place.
            parts->uploader->removeStoreLogo(*actorUserId, [parts, done](const ProductImageUploader::Failure& failure) {
                if (failure) {
                    done(storeLogoOutcomeOf(*failure));
                    return;
                }
                finish(parts, std::nullopt, StoreLogoOutcome::removed, done);
            });
            return;
        }
        // Copied because `edit` belongs to the caller and may be gone when the answer arrives,
        // while the bytes are still needed for the image store.
        const PickedProductImage picture = *edit.image;
        parts->uploader->uploadStoreLogo(picture, *actorUserId,
            [parts, picture, done](const std::variant<QString, ProductImageUploadException>& answer) {
                if (const auto* failure = std::get_if<ProductImageUploadException>(&answer)) {
                    done(storeLogoOutcomeOf(*failure));
                    return;
                }
                const QString path = std::get<QString>(answer);
                // Only a relative path under the service's media address is recorded.
                if (!pulledMediaPath(path)) {
                    done(StoreLogoOutcome::failed);
                    return;
                }
                // Without an image store the logo still counts as saved, since the service holds
                // the picture.
                if (!parts->store) {
                    finish(parts, path, StoreLogoOutcome::saved, done);
                    return;
                }
                // Shown at once without a download; a failed write only costs a fetch later.
                parts->store->put(path, picture.bytes, [parts, path, done](const std::optional<QString>&) {
                    finish(parts, path, StoreLogoOutcome::saved, done);
                });
            });
        return;
    }
    // Only the path is cleared; the picture's file is left where it is.
    if (!edit.image) {
        finish(parts, std::nullopt, StoreLogoOutcome::removed, done);
        return;
    }
    if (!parts->store) {
        done(StoreLogoOutcome::failed);
        return;
    }
    const QString path = newLocalImagePath(edit.image->extension, parts->randomBytes);
    // The file comes before the row, so the row never names a picture that failed to be stored.
    // Unlike in the cloud way an error ends the edit, as there is no other copy to fetch.
    parts->store->put(path, edit.image->bytes, [parts, path, done](const std::optional<QString>& error) {
        if (error) {
            done(StoreLogoOutcome::failed);
            return;
        }
        finish(parts, path, StoreLogoOutcome::saved, done);
    });
}

const state::Provider<std::shared_ptr<StoreLogoActions>> storeLogoActionsProvider(
    [](state::Ref& ref) {
        // Every mode but cloud, demo included, takes the local way. randomBytes stays unset, so
        // new local paths use the default source.
        StoreLogoActionsParts parts;
        parts.database = ref.watch(appDatabaseProvider);
        parts.cloudMode = ref.watch(app_state::sessionProvider).appMode == QStringLiteral("cloud");
        parts.uploader = ref.watch(productImageUploaderProvider);
        parts.store = ref.watch(productImageStoreProvider);
        return std::make_shared<StoreLogoActions>(std::move(parts));
    },
    { .name = "storeLogoActionsProvider" });

} // namespace tarlex::store_settings
