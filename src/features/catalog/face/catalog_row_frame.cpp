/*
 * Computes and paints the block behind a catalog row; the painter's state is saved and restored,
 * so a delegate can go on with its own pen and brush.
 */
#include "features/catalog/face/catalog_row_frame.h"

#include "ui/tarlex_palette.h"

#include <QPainter>

namespace tarlex::ui {

QRectF catalogRowFrameRect(const QRectF& item)
{
    // Only the bottom edge moves: a cell 62 high gives a frame of 56.
    return item.adjusted(0, 0, 0, -kCatalogRowGap);
}

void paintCatalogRowFrame(QPainter& painter, const QRectF& item, const TarlexPalette& palette, bool hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(palette.muted, hovered ? 0.8 : 0.5));
    painter.drawRoundedRect(catalogRowFrameRect(item), kCatalogRowRadius, kCatalogRowRadius);
    painter.restore();
}

} // namespace tarlex::ui
