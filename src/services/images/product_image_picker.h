#pragma once

// Choosing a picture file for a product or the store logo, and making sure what is kept is a
// JPEG, PNG or WebP of at most 4 MiB: a larger picture is decoded directly at a reduced size
// and kept as a PNG. Reading, decoding and encoding run on a worker thread; the answer comes
// back on the UI thread.

#include "core/state/provider.h"
#include "data/images/product_image_uploader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QWidget;

namespace tarlex {

class ImageFileDialog;

enum class ProductImageSource { camera, gallery };

// The camera errors come only from a camera source, which the file-dialog picker is not.
enum class ProductImagePickError { wrongType, tooBig, cameraDenied, cameraUnavailable, failed };
QString productImagePickErrorName(ProductImagePickError error);

class ProductImagePickException final : public std::exception {
public:
    explicit ProductImagePickException(ProductImagePickError error);
    ProductImagePickError error() const { return m_error; }
    // "ProductImagePickException(<error>)".
    QString text() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    ProductImagePickError m_error;
    std::string m_what;
};

// A chosen file larger than this is not read at all: no picture that big shrinks usefully.
inline constexpr int64_t kPickedImageFileLimit = 64LL * 1024 * 1024;
// The largest decoded picture, in MiB, that a reader may allocate.
inline constexpr int kPickedImageAllocationLimitMb = 128;

using PreparedProductImage = std::variant<PickedProductImage, ProductImagePickException>;

// The picture's bytes re-encoded as PNG with its larger side at most `largestSide` (never
// enlarged), decoding only the first frame and directly at that size; none on any failure.
std::optional<QByteArray> downscaleToPng(const QByteArray& bytes, int largestSide);

// The bytes kept as they are when they are a picture of at most 4 MiB; else PNG tries at the
// larger sides 1600, 1200, 900 and 675. Blocks: call it on a worker thread.
PreparedProductImage prepareProductImage(const QByteArray& bytes);

// prepareProductImage on a worker thread, answered on the UI thread.
void prepareProductImageLater(QByteArray bytes, std::function<void(const PreparedProductImage&)> done);

struct ProductImagePick {
    // None when the user closed the dialog without a choice (and no error).
    std::optional<PickedProductImage> image {};
    std::optional<ProductImagePickException> error {};
    // A failure to read the chosen file, as it was raised.
    std::exception_ptr failure {};
};

class ProductImagePicker {
public:
    using Done = std::function<void(const ProductImagePick&)>;
    virtual ~ProductImagePicker() = default;
    virtual void pick(QWidget* context, ProductImageSource source, Done done) = 0;
};

// Both sources open the file dialog.
class SystemProductImagePicker final : public ProductImagePicker {
public:
    explicit SystemProductImagePicker(std::shared_ptr<ImageFileDialog> dialog);
    void pick(QWidget* context, ProductImageSource source, Done done) override;

private:
    std::shared_ptr<ImageFileDialog> m_dialog;
};

extern const state::Provider<std::shared_ptr<ProductImagePicker>> productImagePickerProvider;

} // namespace tarlex
