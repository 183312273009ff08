/*
 * Shows product pictures, with a placeholder wherever there is no picture to draw. Everything in
 * ProductImage leads to refresh(): construction, new options, being shown, a loader result and a
 * finished decode of picked bytes. It chooses the source, sets m_shown, switches the placeholder
 * and asks for a repaint, while paintEvent only draws what m_shown holds. Decoding runs on
 * workers, but widgets and their members are touched on the UI thread alone. The thumbnail and the
 * form's tile wrap a ProductImage with fixed sizes, and the thumbnail supplies a letter tile as
 * the placeholder.
 */
#include "features/products/face/product_image.h"

#include "core/i18n_field.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/catalog_icons.h"
#include "ui/controls/category_colors.h"
#include "ui/fonts.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

constexpr double kThumbSide = 40;
constexpr double kTileSide = 64;

// An explicit width or height overrides the common size on its own axis: size 40 with width 60
// gives 60 by 40.
QSize boxOf(const ProductImageOptions& options)
{
    const double width = options.width.value_or(options.size);
    const double height = options.height.value_or(options.size);
    return { int(std::lround(width)), int(std::lround(height)) };
}

// Centres the picture on the box. A 200 by 100 picture in a 40 by 40 box becomes 80 by 40 at x =
// -20 for cover, and 40 by 20 at y = 10 for contain. What sticks out under cover is cut off by the
// clip in paintEvent.
QRectF fittedRect(const QSizeF& image, const QRectF& box, ImageFit fit)
{
    if (fit == ImageFit::fill || image.isEmpty())
        return box;
    const QSizeF scaled
        = image.scaled(box.size(), fit == ImageFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return { box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
        scaled.height() };
}

} // namespace

// The smaller side decides, so a 64 by 40 box still gets 6.
double productImageRadius(double width, double height)
{
    return std::min(width, height) >= 64 ? 12 : 6;
}

// ---- ProductImage -----------------------------------------------------------------------

ProductImage::ProductImage(ProductImageOptions options, QWidget* parent, state::ProviderContainer* container)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_container(container ? container : containerScopeOf(parent))
{
    // Without a container there is no loader: refresh() then passes over the path, and only picked
    // bytes can show.
    if (m_container)
        m_loader = std::make_unique<ProductPictureLoader>(*m_container);
    setFixedSize(boxOf(m_options));
    // The picture tells nothing that the row's text does not: screen readers skip it.
    setAccessibleName(QString());
    buildPlaceholder();
    refresh();
}

ProductImage::~ProductImage() = default;

void ProductImage::setOptions(ProductImageOptions options)
{
    // Functions cannot be compared, so a custom builder in the old or the new options always means
    // a rebuild.
    const bool samePlaceholder = !options.placeholder && !m_options.placeholder
        && options.placeholderIcon == m_options.placeholderIcon && options.size == m_options.size
        && options.radius == m_options.radius;
    // Another picture may report its own failure; the same one, set again, stays silent.
    if (options.path != m_options.path || options.bytes != m_options.bytes)
        m_errorReported = false;
    m_options = std::move(options);
    setFixedSize(boxOf(m_options));
    if (!samePlaceholder)
        buildPlaceholder();
    refresh();
}

double ProductImage::radius() const
{
    const QSize box = boxOf(m_options);
    return m_options.radius.value_or(productImageRadius(box.width(), box.height()));
}

QSize ProductImage::sizeHint() const
{
    return boxOf(m_options);
}

bool ProductImage::placeholderShown() const
{
    // Asks isHidden rather than isVisible, so the answer also holds while the window or a parent
    // is not on screen yet.
    return m_placeholder && !m_placeholder->isHidden();
}

void ProductImage::buildPlaceholder()
{
    if (m_placeholder) {
        ui::retireWidget(m_placeholder);
    }
    if (m_options.placeholder) {
        m_placeholder = m_options.placeholder(*this);
    } else {
        const QSize box = boxOf(m_options);
        m_placeholder = new ImagePlaceholder(
            m_options.placeholderIcon, m_options.size, productImageRadius(box.width(), box.height()), this);
    }
    // A custom builder may return null, which leaves the place empty. Whatever it returns is made
    // a child and stretched over the whole box. Both callers run refresh() afterwards, which
    // decides whether the placeholder is visible.
    if (m_placeholder) {
        m_placeholder->setParent(this);
        m_placeholder->setGeometry(QRect(QPoint(0, 0), boxOf(m_options)));
    }
}

void ProductImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The device pixel ratio is known once the element stands on a screen.
    refresh();
}

void ProductImage::refresh()
{
    // Cleared first, so that a result arriving from here on can queue another run.
    m_refreshQueued = false;
    const QSize box = boxOf(m_options);
    const int pixelWidth = pictureDecodeWidth(QSizeF(box), devicePixelRatioF());
    bool broken = false;
    if (m_options.bytes) {
        // Picked bytes win: the path is not even asked for. They decode on a worker; the
        // previous picture stays until they have.
        if (m_decodedBytes != m_options.bytes || m_bytesWidth != pixelWidth)
            decodeBytesLater(pixelWidth);
        if (m_bytesDecoded) {
            m_shown = m_bytesImage;
            broken = m_bytesImage.isNull();
        }
    } else if (m_options.path && !m_options.path->trimmed().isEmpty() && m_loader) {
        // The loader may call back after this widget is gone, hence the guarded pointer. The
        // refresh waits for the event loop, so it does not run inside the loader's callback, and
        // the flag folds several calls before that into one.
        QPointer<ProductImage> self(this);
        const PictureLook look = m_loader->look(*m_options.path, pixelWidth, [self] {
            if (self && !self->m_refreshQueued) {
                self->m_refreshQueued = true;
                QTimer::singleShot(0, self.data(), [self] {
                    if (self)
                        self->refresh();
                });
            }
        });
        switch (look.state) {
        case PictureState::shown:
            m_shown = look.image;
            break;
        case PictureState::loading:
            // The previous picture stays while the next one decodes, so rebuilt rows do not
            // flicker.
            break;
        case PictureState::broken:
            broken = true;
            m_shown = QImage();
            break;
        // A missing picture shows the placeholder like a broken one, but does not count as a
        // failure: onError stays quiet.
        case PictureState::missing:
            m_shown = QImage();
            break;
        }
    } else {
        m_shown = QImage();
    }
    // While a first picture is loading m_shown is still null, so the placeholder stands in for it.
    if (m_placeholder)
        m_placeholder->setVisible(m_shown.isNull());
    update();
    if (broken)
        failed();
}

// Needs m_options.bytes to be set. The bytes and width are noted before the job starts, so further
// refreshes for the same pair do not start it again. If picture A runs as generation 1 and B is
// picked as 2, A's late result finds 2 here and is dropped.
void ProductImage::decodeBytesLater(int pixelWidth)
{
    m_decodedBytes = m_options.bytes;
    m_bytesWidth = pixelWidth;
    m_bytesDecoded = false;
    const uint64_t generation = ++m_bytesGeneration;
    // The job holds its own shared copy, so new options may replace m_options.bytes while it runs.
    const QByteArray bytes = *m_options.bytes;
    QPointer<ProductImage> self(this);
    // A picked picture may be 4 MiB of PNG, which Qt decodes whole before it scales: never on
    // the UI thread.
    QThreadPool::globalInstance()->start([self, bytes, pixelWidth, generation] {
        QImage image = decodePictureBytes(bytes, pixelWidth);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, image = std::move(image)]() mutable {
                // The guarded pointer is tested here and not on the worker: the widget is
                // destroyed on this same thread, so it cannot vanish between the test and its use.
                if (!self || self->m_bytesGeneration != generation)
                    return;
                self->m_bytesImage = std::move(image);
                self->m_bytesDecoded = true;
                self->refresh();
            },
            Qt::QueuedConnection);
    });
}

// A broken picture comes through here on every refresh, and m_errorReported keeps that to one
// report until setOptions brings another path or other bytes.
void ProductImage::failed()
{
    if (m_errorReported || !m_options.onError)
        return;
    m_errorReported = true;
    // After the frame that shows the placeholder.
    QTimer::singleShot(0, this, [this] {
        // Asked again because setOptions may have taken the handler away since the timer was set.
        // With this widget as its context, the timer does not fire after the widget is destroyed.
        if (m_options.onError)
            m_options.onError();
    });
}

void ProductImage::paintEvent(QPaintEvent*)
{
    // The placeholder is a child and paints itself, so with neither picture nor background nothing
    // is left to draw.
    if (m_shown.isNull() && !m_options.background)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    // The clip rounds the background as well as the picture.
    clip.addRoundedRect(box, radius(), radius());
    p.setClipPath(clip);
    if (m_options.background)
        p.fillRect(box, *m_options.background);
    if (!m_shown.isNull())
        p.drawImage(fittedRect(QSizeF(m_shown.size()), box, m_options.fit), m_shown);
}

// ---- ImagePlaceholder -------------------------------------------------------------------

ImagePlaceholder::ImagePlaceholder(char32_t icon, double size, double radius, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_size(size)
    , m_radius(radius)
{
    // Mouse events pass through to whatever lies underneath, so the placeholder takes no clicks
    // from its row or button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
}

int ImagePlaceholder::iconPixelSize() const
{
    // 40 gives 18 and 64 gives 28.8, rounded to 29; small and large boxes stop at 16 and 32.
    return int(std::lround(std::clamp(m_size * 0.45, 16.0, 32.0)));
}

void ImagePlaceholder::paintEvent(QPaintEvent*)
{
    const TarlexPalette& palette = paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel pen is centred on its path; half a pixel inwards, the outline lies inside the
    // widget on whole pixels instead of being cut at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(palette.muted);
    p.drawRoundedRect(box, m_radius, m_radius);
    p.setPen(palette.mutedForeground);
    p.setFont(iconFont(iconPixelSize()));
    p.drawText(QRectF(rect()), Qt::AlignCenter, iconText(m_icon));
}

// ---- Letter tile ------------------------------------------------------------------------

QString productInitial(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Cutting at a grapheme boundary keeps a letter together with its combining marks and never
    // splits a surrogate pair. Capitals can be longer than the letter they come from: "ß" becomes
    // "SS".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

QColor letterTileColor(const TarlexPalette& palette, const std::optional<QString>& categoryColor)
{
    if (!categoryColor)
        return palette.muted;
    return withAlpha(parseHexColor(categoryColor), palette.isLight() ? 0.20 : 0.32);
}

ProductLetterTile::ProductLetterTile(const QString& name, const std::optional<QString>& categoryColor, QWidget* parent)
    : QWidget(parent)
    , m_letter(productInitial(name))
    , m_categoryColor(categoryColor)
{
    setObjectName(QStringLiteral("product-letter"));
    setFixedSize(int(kThumbSide), int(kThumbSide));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ProductLetterTile::fill() const
{
    return letterTileColor(paletteOf(this), m_categoryColor);
}

void ProductLetterTile::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    const TarlexTextStyle style = theme.text().titleMedium.withWeight(600);
    p.setFont(style.font());
    p.setPen(theme.palette().foreground);
    p.drawText(QRectF(rect()), Qt::AlignCenter, m_letter);
}

// ---- ProductThumb -----------------------------------------------------------------------

ProductThumb::ProductThumb(const ProductListItem& item, const std::optional<CategoryRow>& category, QWidget* parent,
    state::ProviderContainer* container)
    : QWidget(parent)
{
    setFixedSize(int(kThumbSide), int(kThumbSide));
    const QString name = pickI18n(item.product.nameI18n, catalogueOf(parent).localeName());
    const std::optional<QString> color
        = category ? std::optional<QString>(category->colorCode) : std::optional<QString>();
    const std::optional<QString>& path = item.product.imagePath;
    // A blank path counts as none. No ProductImage is made then, so image() stays null and callers
    // have to expect that.
    if (!path || path->trimmed().isEmpty()) {
        m_letter = new ProductLetterTile(name, color, this);
        return;
    }
    ProductImageOptions options;
    options.path = path->trimmed();
    options.size = kThumbSide;
    options.fit = ImageFit::cover;
    options.placeholderIcon = catalog_icons::picture.codePoint;
    // Runs inside the ProductImage constructor, before m_image is assigned. It records the tile,
    // so letterTile() has an answer whether or not there is a path. Capturing this is sound
    // because the image is a child of this thumb and does not outlive it.
    options.placeholder = [this, name, color](QWidget& parent) {
        m_letter = new ProductLetterTile(name, color, &parent);
        return m_letter;
    };
    m_image = new ProductImage(std::move(options), this, container);
}

ProductLetterTile* ProductThumb::letterTile() const
{
    return m_letter;
}

// ---- ProductImageTile -------------------------------------------------------------------

ProductImageTile::ProductImageTile(const std::optional<QString>& path, const std::optional<QByteArray>& bytes,
    std::function<void()> onTap, QWidget* parent, state::ProviderContainer* container)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("image-tile"));
    setAccessibleName(catalogueOf(parent).catalogFormImage());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(int(kTileSide), int(kTileSide));
    ProductImageOptions options;
    options.path = path;
    options.bytes = bytes;
    options.size = kTileSide;
    options.radius = 12;
    options.fit = ImageFit::cover;
    options.placeholderIcon = catalog_icons::picture.codePoint;
    m_image = new ProductImage(std::move(options), this, container ? container : containerScopeOf(parent));
    // The picture covers the whole button, so presses have to reach the button beneath it.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without onTap a click simply does nothing.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

} // namespace tarlex::ui
