#pragma once

// The read side of the store logo: the path the store row records and the picture it names,
// as the shell's store mark, the logo card, the receipt preview and the customer display take
// it. The picture is read through the one logo reader, on a worker: while it decodes, and
// when it cannot be read within the reader's limits, there is no logo and nothing waits.

#include "core/state/async_provider.h"
#include "core/state/provider.h"

#include <QImage>
#include <QString>

#include <optional>

namespace tarlex {

// The trimmed logo path of the current store row; none without a row or for a blank path.
// Its dependents hear only of changes of the path itself.
extern const state::Provider<std::optional<QString>> storeLogoPathProvider;

struct StoreLogoPicture {
    // The file on this device that holds the picture.
    QString file;
    QImage image;
    bool operator==(const StoreLogoPicture& other) const { return file == other.file && image == other.image; }
};

// The logo read anew whenever the path changes: a cached or (for a cloud path) fetched file
// of the image folder, decoded within the reader's limits; none when there is no picture.
extern const state::FutureProvider<std::optional<StoreLogoPicture>> storeLogoPictureProvider;

// The decoded logo, none while it loads or when there is none.
extern const state::Provider<std::optional<QImage>> storeLogoImageProvider;
// The logo's file on this device, only once it decoded; none otherwise.
extern const state::Provider<std::optional<QString>> storeLogoFileProvider;

} // namespace tarlex
