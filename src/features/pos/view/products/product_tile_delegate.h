#pragma once

// Paints the till's product results: each item as the tile or row the design asks for,
// with its colours while they fade, and the dip of a pressed card.

#include "ui/lists/list_item_delegate.h"

namespace tarlex::pos {

class ProductResults;

class ProductTileDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductTileDelegate)

public:
    explicit ProductTileDelegate(ProductResults& results);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;

private:
    ProductResults& m_results;
};

} // namespace tarlex::pos
