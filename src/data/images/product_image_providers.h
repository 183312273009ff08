#pragma once

// The image folder and the one image store of the state container.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "core/state/provider.h"
#include "data/images/product_image_store.h"

#include <QString>

#include <memory>

namespace tarlex {

// "product_images" in the application's data directory: product pictures and store logos,
// each under its cacheFileName. Everything that reads or writes those files asks here.
extern const state::Provider<QString> productImageFolderProvider;

// The store over that folder and the cloud service's base address; rebuilt when the address
// changes, closed when it goes. Values in use are read from the one database.
extern const state::Provider<std::shared_ptr<ProductImageStore>> productImageStoreProvider;

// The file of one picture, keyed by the trimmed image path value: the current store's load of
// it (none for no picture). Kept while the store lasts, watched or not, so that a list scrolled
// back does not ask again.
extern const state::FutureProviderFamily<std::optional<QString>, QString> productImageProvider;

} // namespace tarlex
