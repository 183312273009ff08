#include "features/pos/view/products/product_results.h"

#include "features/pos/view/products/substitutes_sheet.h"
#include "features/pos/view/products/tile_tap_motion.h"
#include "ui/catalogue.h"

#include <QMouseEvent>
#include <QTimer>

// The product grid's input: taps, the substitutes button, a result framed by the keys and a
// screen reader's choice.
namespace tarlex::pos {

void ProductResults::reveal(int marked)
{
    if (marked >= int(resultCount()))
        marked = -1;
    if (marked == m_revealed)
        return;
    m_revealed = marked;
    if (marked < 0)
        return;
    QTimer::singleShot(0, this, [this, marked] {
        if (marked < int(resultCount()))
            scrollTo(m_model->index(marked), EnsureVisible);
    });
}

void ProductResults::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedIndex = indexAt(event->position());
    if (m_pressedIndex < 0 || !productAt(m_pressedIndex)) {
        m_pressedIndex = -1;
        return;
    }
    viewport()->update(cellRect(m_pressedIndex).toAlignedRect());
    if (m_metrics && m_metrics->design.style != PosTileStyle::row)
        m_tapMotion->press(productAt(m_pressedIndex)->id, m_metrics->design.cartMotion);
}

void ProductResults::mouseReleaseEvent(QMouseEvent* event)
{
    const int64_t pressed = m_pressedIndex;
    m_pressedIndex = -1;
    m_tapMotion->releaseAll();
    if (pressed < 0 || event->button() != Qt::LeftButton)
        return;
    viewport()->update(cellRect(pressed).toAlignedRect());
    if (indexAt(event->position()) != pressed || !productAt(pressed))
        return;
    const PosProduct product = *productAt(pressed);
    const AppLocalizations t = ui::catalogueOf(this);
    const TilePaintContext context = contextNow(t);
    if (context.metrics
        && substitutesButtonRect(cellRect(pressed), cellFor(pressed), context).contains(event->position())) {
        // A substitute picked in the sheet is added like a tapped result.
        showSubstitutesSheet(this, m_container, m_inputs.currency, product,
            [tap = m_inputs.onProductTap](std::optional<PosProduct> picked) {
                if (picked && tap)
                    tap(*picked);
            });
        return;
    }
    tapCell(pressed);
}

void ProductResults::tapCell(int64_t index)
{
    const PosProduct* at = productAt(index);
    if (!at)
        return;
    const PosProduct product = *at;
    if (m_metrics && m_metrics->design.style != PosTileStyle::row)
        m_tapMotion->tap(product.id, m_metrics->design.cartMotion, countedInPieces(product));
    if (m_inputs.onProductTap)
        m_inputs.onProductTap(product);
}

QItemSelectionModel::SelectionFlags ProductResults::selectionCommand(const QModelIndex&, const QEvent*) const
{
    // Moving over the results or pressing one selects nothing: a tap adds to the cart.
    return QItemSelectionModel::NoUpdate;
}

void ProductResults::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    ui::AdaptiveListView::selectionChanged(selected, deselected);
    if (selected.isEmpty())
        return;
    // Selected by a screen reader: tapped, and unselected again so that the next select taps again.
    const QModelIndexList indexes = selected.indexes();
    selectionModel()->clearSelection();
    for (const QModelIndex& index : indexes)
        tapCell(index.row());
}

} // namespace tarlex::pos
