/*
 * Paints the application's own logo and makes the store's mark. The logo is built from vector
 * shapes at paint time, so no image has to be loaded or rescaled. The store's mark is one of two
 * widgets, a tile around the saved image or an avatar made from the name, and the caller gets it
 * as a plain QWidget whose object name tells which it is.
 */
#include "ui/shell/brand_mark.h"

#include "ui/controls/avatar.h"
#include "ui/theme_scope.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tarlex::shell {

BrandMark::BrandMark(int size, QString label, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("brand-mark"));
    setFixedSize(size, size);
    setAccessibleName(label);
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the coordinates are design units: at size 32 the factor is 32 / 512 = 0.0625,
    // so the corner radius of 114 becomes about 7 pixels.
    painter.scale(width() / 512.0, height() / 512.0);
    QLinearGradient gradient(0, 0, 512, 512);
    gradient.setColorAt(0, QColor(0xFF16235AU));
    gradient.setColorAt(1, QColor(0xFF0B1020U));
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, 512, 512), 114, 114);
    painter.fillPath(square, gradient);

    QPainterPath receipt;
    receipt.moveTo(156, 392);
    receipt.lineTo(156, 124);
    // Qt counts angles counterclockwise from three o'clock, so 180 with a sweep of -90 runs
    // clockwise from (156, 124) to (176, 104).
    receipt.arcTo(QRectF(156, 104, 40, 40), 180, -90);
    receipt.lineTo(336, 104);
    receipt.arcTo(QRectF(316, 104, 40, 40), 90, -90);
    receipt.lineTo(356, 392);
    // The torn lower edge, from right to left in steps of 20, ends on the path's starting point.
    const double zigzag[][2] = { { 336, 374 }, { 316, 392 }, { 296, 374 }, { 276, 392 }, { 256, 374 }, { 236, 392 },
        { 216, 374 }, { 196, 392 }, { 176, 374 }, { 156, 392 } };
    for (const auto& point : zigzag) {
        receipt.lineTo(point[0], point[1]);
    }
    receipt.closeSubpath();
    painter.fillPath(receipt, Qt::white);

    const QColor line(0xFFCBD5E1U);
    const double bars[][2] = { { 160, 136 }, { 198, 104 }, { 236, 136 } };
    for (const auto& bar : bars) {
        QPainterPath path;
        path.addRoundedRect(QRectF(188, bar[0], bar[1], 14), 7, 7);
        painter.fillPath(path, line);
    }
    QPainterPath total;
    total.addRoundedRect(QRectF(188, 292, 136, 24), 12, 12);
    painter.fillPath(total, QColor(0xFF1E40AFU));
}

namespace {

// The saved logo, contained in a white 32 × 32 tile with a thin border.
class StoreLogoTile final : public QWidget {
public:
    StoreLogoTile(QImage logo, const QString& name, QWidget* parent)
        : QWidget(parent)
        , m_logo(std::move(logo))
    {
        setObjectName(QStringLiteral("store-logo"));
        setFixedSize(32, 32);
        setAccessibleName(name);
        setAccessibleDescription(name);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(tile, Qt::white);
        painter.setClipPath(tile);
        const QRectF inner = QRectF(rect()).adjusted(3, 3, -3, -3);
        // A 200 × 100 logo in the 26 × 26 inner box becomes 26 × 13 and is drawn at (3, 9.5).
        QSizeF fitted = QSizeF(m_logo.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), m_logo);
        // With the clip still set, the outer half of the border's stroke would be cut off.
        painter.setClipping(false);
        painter.setPen(QPen(ui::paletteOf(this).border, 1));
        painter.drawPath(tile);
    }

private:
    QImage m_logo;
};

} // namespace

// The size counts only for the avatar, since the logo tile is fixed at 32. A null image is treated
// like a missing one, so the tile has real dimensions to scale.
QWidget* makeStoreMark(const QString& name, int size, const std::optional<QImage>& logo, QWidget* parent)
{
    if (logo && !logo->isNull()) {
        return new StoreLogoTile(*logo, name, parent);
    }
    auto* mark = new ui::KAvatar(name, size, true, std::nullopt, parent);
    mark->setObjectName(QStringLiteral("store-mark"));
    return mark;
}

} // namespace tarlex::shell
