/*
 * Turns an image path value into something a screen can paint now: a decoded image, or a state
 * that says why there is none. `look` first reads the file from productImageProvider, then asks
 * the shared PictureDecoder for that file at the wanted width. While either step is running the
 * caller gets the loading state, and its callback only tells it to call `look` again; the image
 * itself comes from that next call.
 */
#include "features/products/face/product_picture_loader.h"

#include "core/state/provider_container.h"
#include "data/images/product_image_providers.h"

namespace tarlex::ui {

const state::Provider<std::shared_ptr<PictureDecoder>> pictureDecoderProvider(
    [](state::Ref& ref) {
        // A new store may hold other files under the same names: decode them afresh.
        ref.watch(productImageStoreProvider);
        return std::make_shared<PictureDecoder>();
    },
    { .name = "pictureDecoderProvider" });

ProductPictureLoader::ProductPictureLoader(state::ProviderContainer& container)
    : m_container(container)
{
}

ProductPictureLoader::~ProductPictureLoader() = default;

PictureLook ProductPictureLoader::look(const QString& raw, int pixelWidth, std::function<void()> changed)
{
    const QString value = raw.trimmed();
    if (value.isEmpty())
        return {};
    const state::AsyncValue<std::optional<QString>> file = m_container.read(productImageProvider(value));
    const std::weak_ptr<bool> alive = m_alive;
    // The weak pointer expires with the loader, so a callback still held by the decoder then does
    // nothing.
    auto guarded = [alive, changed = std::move(changed)] {
        if (alive.lock() && changed)
            changed();
    };
    // An error that is being retried counts as loading, not as missing.
    if (file.hasError() && !file.isLoading())
        return {};
    if (!file.hasValue() || file.isLoading()) {
        // Queued before listening starts, so that an arrival reported during `listen` would find
        // it. Callers are kept by value, not by width: two sizes of one picture share a
        // subscription and both are called.
        m_waiting[value].push_back(std::move(guarded));
        if (!m_watching.contains(value)) {
            m_watching.emplace(value,
                m_container.listen(productImageProvider(value),
                    [this, value](const state::AsyncValue<std::optional<QString>>*,
                        const state::AsyncValue<std::optional<QString>>& next) {
                        if (!next.isLoading())
                            fileArrived(value);
                    }));
        }
        return { PictureState::loading, {} };
    }
    if (!file.value())
        return {};
    const std::shared_ptr<PictureDecoder> decoder = m_container.read(pictureDecoderProvider);
    const std::optional<DecodedPicture> decoded = decoder->decoded(*file.value(), pixelWidth, std::move(guarded));
    if (!decoded)
        return { PictureState::loading, {} };
    if (decoded->failed)
        return { PictureState::broken, {} };
    return { PictureState::shown, decoded->image };
}

void ProductPictureLoader::fileArrived(const QString& value)
{
    auto it = m_waiting.find(value);
    if (it == m_waiting.end())
        return;
    // Taken out of the map before running: a callback may call `look` again, which can add to this
    // same list. It also makes each callback run once.
    std::vector<std::function<void()>> callbacks = std::move(it->second);
    m_waiting.erase(it);
    for (const std::function<void()>& callback : callbacks)
        callback();
}

} // namespace tarlex::ui
