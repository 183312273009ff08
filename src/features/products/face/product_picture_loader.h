#pragma once

// How a screen gets the picture of an image path value, drawn at a given size: the file from
// the image store (through productImageProvider), decoded at that size by the decoder of the
// state container. Everything that shows product pictures, the till's painted grid among
// them, asks here.

#include "core/state/provider.h"
#include "core/subscription.h"
#include "features/products/face/picture_decoder.h"

#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {

// The decoded pictures of the current image store, replaced with it.
extern const state::Provider<std::shared_ptr<PictureDecoder>> pictureDecoderProvider;

enum class PictureState {
    loading, // the file or its decode is on its way
    shown, // the image is there
    missing, // no value, no file, a failed download
    broken, // the file is there but does not decode
};

struct PictureLook {
    PictureState state = PictureState::missing;
    QImage image {};
};

class ProductPictureLoader {
public:
    explicit ProductPictureLoader(state::ProviderContainer& container);
    ~ProductPictureLoader();
    ProductPictureLoader(const ProductPictureLoader&) = delete;
    ProductPictureLoader& operator=(const ProductPictureLoader&) = delete;

    // The picture of `value` (trimmed here) decoded `pixelWidth` wide. While it is loading,
    // `changed` runs once on the UI thread when it can be asked again; never after the loader
    // is gone.
    PictureLook look(const QString& value, int pixelWidth, std::function<void()> changed);

private:
    void fileArrived(const QString& value);

    state::ProviderContainer& m_container;
    std::map<QString, Subscription> m_watching;
    std::map<QString, std::vector<std::function<void()>>> m_waiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarlex::ui
