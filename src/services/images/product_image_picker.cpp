/*
 * Turns a file chosen in the dialog into picture bytes within the size limit, or into the reason
 * why not. The dialog's answer and a first size check come before the thread pool takes over;
 * there the file is read, its type is judged and, if needed, PNGs of falling size are tried. The
 * result goes back as a queued call to the application's thread. The steps share no state: each
 * closure carries its own copies.
 */
#include "services/images/product_image_picker.h"

#include "core/errors.h"
#include "data/images/image_path.h"
#include "platform/files/image_file_dialog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace tarlex {

namespace {

// The call is queued even when made on the UI thread, so the work never runs inside the caller.
// Without an application object it is dropped.
void answerOnUiThread(std::function<void()> work)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

} // namespace

QString productImagePickErrorName(ProductImagePickError error)
{
    // There is no default case, so a compiler can warn when a new enumerator is not handled.
    switch (error) {
    case ProductImagePickError::wrongType:
        return QStringLiteral("wrongType");
    case ProductImagePickError::tooBig:
        return QStringLiteral("tooBig");
    case ProductImagePickError::cameraDenied:
        return QStringLiteral("cameraDenied");
    case ProductImagePickError::cameraUnavailable:
        return QStringLiteral("cameraUnavailable");
    case ProductImagePickError::failed:
        break;
    }
    return QStringLiteral("failed");
}

// text() reads m_error, so m_error must stay declared before m_what: members are initialised in
// the order of declaration.
ProductImagePickException::ProductImagePickException(ProductImagePickError error)
    : m_error(error)
    , m_what(text().toStdString())
{
}

QString ProductImagePickException::text() const
{
    return QStringLiteral("ProductImagePickException(") + productImagePickErrorName(m_error) + QLatin1Char(')');
}

std::optional<QByteArray> downscaleToPng(const QByteArray& bytes, int largestSide)
{
    QBuffer input;
    input.setData(bytes);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&input);
    // A crafted header cannot make the decoder claim more memory than this.
    reader.setAllocationLimit(kPickedImageAllocationLimitMb);
    // Asked before decoding, as the target size has to be set before read(). A picture whose size
    // the reader cannot tell is refused.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || largestSide <= 0)
        return std::nullopt;
    const double scale = static_cast<double>(largestSide) / std::max(size.width(), size.height());
    QSize target = size;
    // 4000 x 3000 with a largest side of 1600 gives the factor 0.4 and 1600 x 1200; 800 x 600
    // gives 2 and keeps its size. The lower bound of 1 matters for thin pictures: 5000 x 1 would
    // otherwise round to a height of 0.
    if (scale < 1) {
        target = QSize(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
            std::max(1, static_cast<int>(std::lround(size.height() * scale))));
    }
    reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Covers a format reader that does not deliver exactly the size asked for.
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBuffer output;
    if (!output.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&output, "png");
    if (!writer.write(image))
        return std::nullopt;
    return output.data();
}

PreparedProductImage prepareProductImage(const QByteArray& bytes)
{
    // The type comes from the bytes, so a wrong file name does not matter.
    const std::optional<QString> extension = imageExtensionOf(bytes);
    if (!extension)
        return ProductImagePickException(ProductImagePickError::wrongType);
    if (bytes.size() <= kProductImageByteLimit)
        return PickedProductImage { bytes, *extension };
    // Small pictures with many bytes gain only from the late tries: 800 x 600 is encoded at full
    // size for 1600, 1200 and 900, and first shrinks at 675, to 675 x 506.
    for (int side = 1600; side >= 600;) {
        const std::optional<QByteArray> png = downscaleToPng(bytes, side);
        // A picture that cannot be decoded will not succeed at a smaller side either; it is
        // reported as tooBig.
        if (!png)
            break;
        side = side * 3 / 4;
        if (png->size() <= kProductImageByteLimit)
            return PickedProductImage { *png, QStringLiteral("png") };
    }
    return ProductImagePickException(ProductImagePickError::tooBig);
}

void prepareProductImageLater(QByteArray bytes, std::function<void(const PreparedProductImage&)> done)
{
    QThreadPool::globalInstance()->start([bytes = std::move(bytes), done = std::move(done)] {
        PreparedProductImage prepared = prepareProductImage(bytes);
        answerOnUiThread([prepared = std::move(prepared), done] { done(prepared); });
    });
}

SystemProductImagePicker::SystemProductImagePicker(std::shared_ptr<ImageFileDialog> dialog)
    : m_dialog(std::move(dialog))
{
}

void SystemProductImagePicker::pick(QWidget* context, ProductImageSource /*source*/, Done done)
{
    // The callback captures `done` but not the picker, so the picker may be gone when the dialog
    // answers.
    m_dialog->open(context, ImageFileTypes(), [done](const std::optional<QString>& chosen) {
        if (!chosen) {
            // An empty result stands for a cancelled dialog.
            done({});
            return;
        }
        // Checked by size before anything is read, so a huge file never fills the memory.
        const QFileInfo info(*chosen);
        // A missing file passes this check and is reported by the failed open on the worker.
        if (info.exists() && info.size() > kPickedImageFileLimit) {
            done({ .error = ProductImagePickException(ProductImagePickError::tooBig) });
            return;
        }
        const QString path = *chosen;
        QThreadPool::globalInstance()->start([path, done] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                // Wrapped as an exception_ptr because an exception cannot be thrown across
                // threads; the receiver can rethrow it from `failure`.
                const std::exception_ptr failure
                    = std::make_exception_ptr(StateError(QStringLiteral("file not readable: ") + path));
                answerOnUiThread([failure, done] { done({ .failure = failure }); });
                return;
            }
            // Read at most one byte past the limit: a file that grew since the check is still bounded.
            const QByteArray bytes = file.read(kPickedImageFileLimit + 1);
            // Exactly 67,108,864 bytes pass; the one extra byte shows that the file is larger.
            if (bytes.size() > kPickedImageFileLimit) {
                answerOnUiThread(
                    [done] { done({ .error = ProductImagePickException(ProductImagePickError::tooBig) }); });
                return;
            }
            PreparedProductImage prepared = prepareProductImage(bytes);
            // Exactly one of `image` and `error` is set here.
            answerOnUiThread([prepared = std::move(prepared), done] {
                if (const auto* image = std::get_if<PickedProductImage>(&prepared))
                    done({ .image = *image });
                else
                    done({ .error = std::get<ProductImagePickException>(prepared) });
            });
        });
    });
}

const state::Provider<std::shared_ptr<ProductImagePicker>> productImagePickerProvider(
    [](state::Ref& ref) -> std::shared_ptr<ProductImagePicker> {
        return std::make_shared<SystemProductImagePicker>(ref.watch(imageFileDialogProvider));
    },
    { .name = "productImagePickerProvider" });

} // namespace tarlex
