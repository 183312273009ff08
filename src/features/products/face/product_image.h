#pragma once

// The one display element of product pictures, and the shapes it is shown in: the 40-pixel
// thumbnail of list rows with its letter fallback, and the 64-pixel picture tile of the
// product form. A picture comes from freshly picked bytes or, failing those, from an image
// path value through the image store; it is decoded at twice the device pixels of its box
// and drawn clipped to rounded corners. Whenever there is nothing to draw (no value, a
// missing file, a failed download, a broken file) the placeholder shows.

#include "data/repositories/catalog_models.h"
#include "features/products/face/product_picture_loader.h"
#include "ui/icons.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {

struct TarlexPalette;

enum class ImageFit { cover, contain, fill };

struct ProductImageOptions {
    std::optional<QString> path {};
    // Picked but not saved yet: shown instead of the path's picture.
    std::optional<QByteArray> bytes {};
    double size = 40;
    std::optional<double> width {};
    std::optional<double> height {};
    char32_t placeholderIcon = 0xE0F6;
    // Replaces the built-in placeholder; built as a child of the element.
    std::function<QWidget*(QWidget& parent)> placeholder {};
    std::optional<double> radius {};
    // Runs once, after the frame that shows the placeholder, when a picture does not decode.
    std::function<void()> onError {};
    ImageFit fit = ImageFit::cover;
    std::optional<QColor> background {};
};

// 12 when the smaller side is at least 64, else 6.
double productImageRadius(double width, double height);

class ProductImage final : public QWidget {
    Q_DISABLE_COPY_MOVE(ProductImage)

public:
    // The container is the one of the nearest marked widget above `parent` unless given.
    explicit ProductImage(
        ProductImageOptions options, QWidget* parent = nullptr, state::ProviderContainer* container = nullptr);
    ~ProductImage() override;

    void setOptions(ProductImageOptions options);
    const ProductImageOptions& options() const { return m_options; }
    double radius() const;
    // The picture drawn now (null while the placeholder shows).
    const QImage& shown() const { return m_shown; }
    QWidget* placeholder() const { return m_placeholder; }
    bool placeholderShown() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPlaceholder();
    void refresh();
    void decodeBytesLater(int pixelWidth);
    void failed();

    ProductImageOptions m_options;
    state::ProviderContainer* m_container = nullptr;
    std::unique_ptr<ProductPictureLoader> m_loader;
    QWidget* m_placeholder = nullptr;
    QImage m_shown;
    // The picked bytes decode on a worker; these name the decode asked for last, so that an
    // older one that ends later is dropped.
    std::optional<QByteArray> m_decodedBytes {};
    QImage m_bytesImage;
    int m_bytesWidth = 0;
    bool m_bytesDecoded = false;
    uint64_t m_bytesGeneration = 0;
    bool m_errorReported = false;
    bool m_refreshQueued = false;
};

// The built-in placeholder: the muted box with a thin outline and the icon in its middle.
class ImagePlaceholder final : public QWidget {
public:
    ImagePlaceholder(char32_t icon, double size, double radius, QWidget* parent);
    int iconPixelSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_icon;
    double m_size;
    double m_radius;
};

// The first grapheme of the trimmed name in capitals, or "?" for an empty name.
QString productInitial(const QString& name);
// The letter tile's fill: the category's colour at 20 % on a light surface and 32 % on a dark
// one, or the muted surface without a category.
QColor letterTileColor(const TarlexPalette& palette, const std::optional<QString>& categoryColor);

// The product's initial on its category's tint, 40 by 40, corners of 6 ("product-letter").
class ProductLetterTile final : public QWidget {
public:
    ProductLetterTile(const QString& name, const std::optional<QString>& categoryColor, QWidget* parent);
    const QString& letter() const { return m_letter; }
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_letter;
    std::optional<QString> m_categoryColor;
};

// The 40 by 40 thumbnail of list rows: the picture with the letter tile as its placeholder,
// or the letter tile alone for a product without a picture.
class ProductThumb final : public QWidget {
public:
    ProductThumb(const ProductListItem& item, const std::optional<CategoryRow>& category, QWidget* parent,
        state::ProviderContainer* container = nullptr);
    ProductImage* image() const { return m_image; }
    ProductLetterTile* letterTile() const;

private:
    ProductImage* m_image = nullptr;
    ProductLetterTile* m_letter = nullptr;
};

// The 64 by 64 picture tile of the product form ("image-tile"), a button named "Picture".
class ProductImageTile final : public QAbstractButton {
    Q_DISABLE_COPY_MOVE(ProductImageTile)

public:
    ProductImageTile(const std::optional<QString>& path, const std::optional<QByteArray>& bytes,
        std::function<void()> onTap, QWidget* parent, state::ProviderContainer* container = nullptr);
    ProductImage* image() const { return m_image; }
    QSize sizeHint() const override { return { 64, 64 }; }

protected:
    void paintEvent(QPaintEvent*) override { }

private:
    ProductImage* m_image = nullptr;
};

} // namespace tarlex::ui
