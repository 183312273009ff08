#pragma once

// The one reader of the store logo, for every place that shows or prints it: the shell's
// store mark, the logo card, the receipt preview, the customer display and the print service.
// The store row names the logo by a path value; its bytes are read only from inside the image
// folder, only when they are a JPEG, PNG or WebP of bounded size, and decoded on a worker
// with a cap on what the decoder may allocate and a time limit, past which the logo counts
// as absent and the caller goes on without it.

#include "core/state/provider.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace tarlex {

struct StoreLogoLimits {
    // What the decoder may allocate, in MiB: a logo that claims more pixels is not decoded.
    int allocationLimitMb = 64;
    std::chrono::milliseconds timeLimit { 10000 };
    // The decode itself, on the worker; QImageReader with the allocation cap when unset.
    std::function<QImage(const QString& file, int allocationLimitMb)> decode {};
};

// The limits every reader of the container uses; tests shorten them.
extern const state::Provider<StoreLogoLimits> storeLogoLimitsProvider;

// The file that holds the logo of `logoPath` inside `folder`: the value's cache file, else
// (for logos of earlier versions) the value itself as a path below the folder. None for a
// blank value, a value that is neither our local form nor a relative path without "..",
// empty segments, backslashes, colons or control characters, for a file that resolves
// outside the folder (links followed), a missing or empty file, more bytes than the image
// folder keeps, or content that is no JPEG, PNG or WebP.
std::optional<QString> storeLogoFileIn(const QString& folder, const std::optional<QString>& logoPath);

// Decodes the file on a worker thread and waits at most the time limit; none past it or when
// the picture cannot be decoded within the allocation cap. A width scales while decoding.
std::optional<QImage> decodeStoreLogo(
    const QString& file, const StoreLogoLimits& limits = {}, std::optional<int> width = std::nullopt);

// The same without holding the caller: `done` runs on `context`'s thread (never after
// `context` is gone), with none once the time limit has passed.
void decodeStoreLogoLater(const QString& file, StoreLogoLimits limits, QObject* context,
    std::function<void(const std::optional<QImage>&)> done);

// storeLogoFileIn, then decodeStoreLogo.
std::optional<QImage> readStoreLogo(const QString& folder, const QString& logoPath, const StoreLogoLimits& limits = {});

} // namespace tarlex
