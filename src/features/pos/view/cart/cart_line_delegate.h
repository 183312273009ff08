#pragma once

// The painting of the till's cart lines in the list form: each row is a cart line laid out
// for the list's width (kept per line until its texts, the width or the fonts change),
// painted with how it stands now (current, marked, swiped, rolling, growing in or fading
// out as a ghost), with a divider under every row but the last.

#include "features/pos/view/cart/cart_line_tile.h"
#include "ui/lists/list_item_delegate.h"

#include <QHash>

namespace tarlex::pos {

class CartLineList;

// How a row stands in its motion now.
struct CartRowPaint {
    double fraction = 1; // the share of its height the row takes
    double highlight = 0; // the fading tint of a line that came in
    bool entering = false;
    bool enterFull = true;
    CartLineLook look {};
};

class CartLineDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartLineDelegate)

public:
    explicit CartLineDelegate(CartLineList& list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints row `row` with its top at `top` (viewport coordinates, unrounded).
    void paintRow(QPainter& painter, int row, double top) const;

    // The boxes of row `row` at the list's width.
    const CartLineGeometry& geometryAt(int row) const;
    // The laid out boxes of a line when they are at hand, else none.
    const CartLineGeometry* laidOut(const QString& lineId) const;
    // Forgets every layout (the fonts, the size mode or the direction changed).
    void clear() { m_cache.clear(); }
    // How many lines were laid out since the list was made.
    int laidOutLines() const { return m_laidOut; }

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;

private:
    struct Cached {
        quint64 version = 0;
        double width = -1;
        CartLineGeometry geometry;
    };

    CartLineList& m_list;
    mutable QHash<QString, Cached> m_cache;
    mutable int m_laidOut = 0;
};

} // namespace tarlex::pos
