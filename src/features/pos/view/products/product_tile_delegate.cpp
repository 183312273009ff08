/*
 * Draws one result by asking ProductResults for everything: the height, the rectangle, the cell's
 * data, the shared drawing context and how much of the cell to paint in this frame. The delegate
 * holds no state of its own beyond that reference, so the results must outlive it.
 */
#include "features/pos/view/products/product_tile_delegate.h"

#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/tile_fill_fade.h"
#include "features/pos/view/products/tile_tap_motion.h"
#include "ui/tarlex_theme.h"

#include <QPainter>

namespace tarlex::pos {

ProductTileDelegate::ProductTileDelegate(ProductResults& results)
    : ui::ListItemDelegate(&results)
    , m_results(results)
{
}

double ProductTileDelegate::itemHeight(ui::ListForm, const QModelIndex& index, double) const
{
    return m_results.cellHeight(index.row());
}

void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const TilePaintContext& context = m_results.paintContext();
    if (!context.theme || !context.metrics)
        return;
    // The option's rectangle is ignored: taps are tested against this same cellRect, so drawing
    // and input agree.
    const QRectF cell = m_results.cellRect(index.row());
    const ProductResults::CellPaint how = m_results.cellPaint(index.row(), cell);
    if (how == ProductResults::CellPaint::none)
        return;
    TileCell data = m_results.cellFor(index.row());
    // A row of a parked page stays blank for the moment its page takes to load again.
    if (!data.product)
        return;
    const QString& id = data.product->id;
    data.colors
        = m_results.fillFade().shown(id, tileColorsOf(context.theme->palette(), data.tint, data.inCartMilli > 0));
    // Cards dip while pressed; rows stay put.
    const double scale = context.row ? 1 : m_results.tapMotion().scale(id);
    // Scales about the cell's centre: with the centre at x 50 and a scale of 0.9, the edge at 0
    // moves to 5 and the centre stays.
    if (scale != 1) {
        painter->save();
        painter->translate(cell.center());
        painter->scale(scale, scale);
        painter->translate(-cell.center());
    }
    if (how == ProductResults::CellPaint::surface)
        paintTileSurfaceOnly(*painter, cell, data, context);
    else
        paintTileCell(*painter, cell, data, context);
    if (scale != 1)
        painter->restore();
}

} // namespace tarlex::pos
