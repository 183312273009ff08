/*
 * Makes the function that turns a picture path into an image: the picture when it is ready, an
 * empty image while it loads, none when it is missing or broken. Copies of that function share one
 * loader and keep it alive.
 */
#include "features/pos/view/products/till_pictures.h"

#include "features/products/face/picture_decoder.h"
#include "features/products/face/product_picture_loader.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tarlex::pos {

ProductImageLoader tillImageLoader(state::ProviderContainer& container, QWidget* screen)
{
    auto pictures = std::make_shared<ui::ProductPictureLoader>(container);
    const QPointer<QWidget> watched(screen);
    return [pictures, watched](
               const QString& path, const QSize& size, const std::function<void()>& changed) -> std::optional<QImage> {
        // Read on each call, so a changed ratio counts at once; 1.0 when the screen has gone.
        const double ratio = watched ? watched->devicePixelRatioF() : 1.0;
        const ui::PictureLook look = pictures->look(path, ui::pictureDecodeWidth(QSizeF(size), ratio), changed);
        switch (look.state) {
        case ui::PictureState::shown:
            return look.image;
        case ui::PictureState::loading:
            return QImage();
        case ui::PictureState::missing:
        case ui::PictureState::broken:
            break;
        }
        return std::nullopt;
    };
}

} // namespace tarlex::pos
