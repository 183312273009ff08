#pragma once

// The product picture actions of the state container, over the image store, the database,
// the session's app mode, the cloud service's address, the sync engine's HTTP client and the
// device secret; rebuilt when one of them changes. The running sync service is looked up only
// when a product unknown to the service needs a cycle.

#include "core/state/provider.h"
#include "data/images/product_image_actions.h"

#include <memory>

namespace tarlex {

// The uploader for product pictures and the store logo.
extern const state::Provider<std::shared_ptr<ProductImageUploader>> productImageUploaderProvider;
// One queue for the container's life, so that changes of one product stay in order across rebuilds.
extern const state::Provider<std::shared_ptr<ProductImageQueue>> productImageQueueProvider;
extern const state::Provider<std::shared_ptr<ProductImageActions>> productImageActionsProvider;

} // namespace tarlex
