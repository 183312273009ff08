#pragma once

// The row frame of the catalog's lists (categories, brands): a rounded block on the subtle
// surface at half opacity, at least 56 high, with a small gap below each row. Item
// delegates paint it under their content.

#include <QRectF>

class QPainter;

namespace tarlex::ui {

struct TarlexPalette;

inline constexpr int kCatalogRowMinHeight = 56;
inline constexpr int kCatalogRowGap = 6;
inline constexpr double kCatalogRowRadius = 12;

// `item` is the whole cell, gap included; gives the frame's rectangle.
QRectF catalogRowFrameRect(const QRectF& item);
void paintCatalogRowFrame(QPainter& painter, const QRectF& item, const TarlexPalette& palette, bool hovered);

} // namespace tarlex::ui
