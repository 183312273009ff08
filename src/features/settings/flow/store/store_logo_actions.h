#pragma once

// Choosing, replacing and removing the store logo. On a device without the cloud service the
// picture gets a new local path ("local/" + 32 hex digits of 16 secure random bytes) in the
// image folder; with it the picture is sent to the service, which answers with the path it
// keeps the logo under. Either way only the store row's logo_path changes: no update time,
// nothing for the outbox, since the service already knows and a local logo never leaves.

#include "core/state/provider.h"
#include "data/images/product_image_store.h"
#include "data/images/product_image_uploader.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class AppDatabase;
}

namespace tarlex::store_settings {

// With a picture: make it the logo; without one: remove the logo.
struct StoreLogoEdit {
    std::optional<PickedProductImage> image {};
};

enum class StoreLogoOutcome { saved, removed, needsInternet, needsUpdate, forbidden, tooBig, wrongType, failed };

struct StoreLogoActionsParts {
    std::shared_ptr<AppDatabase> database;
    bool cloudMode = false;
    std::shared_ptr<ProductImageUploader> uploader;
    // May be absent: a local logo then cannot be kept.
    std::shared_ptr<ProductImageStore> store;
    // Secure random bytes; libsodium's when unset.
    std::function<QByteArray(int)> randomBytes;
};

class StoreLogoActions final {
public:
    using Done = std::function<void(StoreLogoOutcome)>;
    explicit StoreLogoActions(StoreLogoActionsParts parts);

    // Applies the edit for the signed-in member (cloud mode needs one); `done` runs once.
    void apply(const std::optional<QString>& actorUserId, const StoreLogoEdit& edit, Done done) const;

    // Sets logo_path of the store row (none clears it) and nothing else.
    static void setPath(AppDatabase& database, const std::optional<QString>& path);

private:
    std::shared_ptr<const StoreLogoActionsParts> m_parts;
};

// The outcome a refused or failed request stands for.
StoreLogoOutcome storeLogoOutcomeOf(const ProductImageUploadException& failure);

extern const state::Provider<std::shared_ptr<StoreLogoActions>> storeLogoActionsProvider;

} // namespace tarlex::store_settings
