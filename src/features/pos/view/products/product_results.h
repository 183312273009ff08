#pragma once

// The results area of the till's product panel: the list view of the paged product list,
// cards or rows by the design, each grid row as tall as its tallest cell (a row with a
// picture is taller). More pages load as the end comes near, the keyboard's marked result
// is framed and kept in view, each cell shows how much of its product is in the cart, and
// a screen reader finds every result with its name and price.

#include "core/subscription.h"
#include "features/pos/state/pos_design.h"
#include "features/pos/state/pos_expiry.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/state/substitutes.h"
#include "features/pos/view/products/product_tile.h"
#include "features/pos/view/products/quick_strip.h"
#include "ui/lists/adaptive_list_view.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QSet>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::pos {

class ProductResultsModel;
class TileFillFade;
class TileTapMotion;

// A product picture for its image path at the size it is shown (logical pixels): the picture;
// an empty image while it is on its way, and then `changed` runs once, when it has come or has
// failed; none when there is none (no file, a failed download, a file that does not decode).
// The path is a key of the store's pictures: the grid never opens it as a file itself.
using ProductImageLoader = std::function<std::optional<QImage>(
    const QString& path, const QSize& size, const std::function<void()>& changed)>;

struct ProductResultsInputs {
    QString currency {};
    std::optional<PosDesign> design {};
    int bottomInset = 0;
    PosProductTap onProductTap {};
    std::function<void()> onCreateProduct {};
    // None while the filter is empty.
    std::function<void()> onClearSearch {};
    int markedIndex = -1;
    bool filterEmpty = true;
    // Without it no picture is drawn and no row makes room for one.
    ProductImageLoader loadImage {};
};

class ProductResults final : public ui::AdaptiveListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductResults)

public:
    enum class View { loading, error, empty, grid };

    ProductResults(state::ProviderContainer& container, ProductResultsInputs inputs, QWidget* parent = nullptr);
    ~ProductResults() override;

    void setInputs(ProductResultsInputs inputs);

    View view() const { return m_view; }
    // The results held in display order (a copy: for tests and measurements); the rows of
    // pages parked far from view are left out.
    std::vector<PosProduct> sorted() const;
    int64_t resultCount() const;
    bool hasMore() const { return m_hasMore; }
    int columns() const;
    // The height of what stands above the grid (quick strip and more hint).
    int aboveGrid() const;
    std::vector<double> rowHeights() const;
    // The cells the last paint drew, as a range of result indices (first, count).
    std::pair<int64_t, int64_t> lastPainted() const { return m_lastPainted; }
    // The widest a paint ever went, in cells.
    int64_t mostPainted() const { return m_mostPainted; }
    // Where result `index` stands in the viewport now.
    QRectF cellRect(int64_t index) const;
    using ui::AdaptiveListView::indexAt;
    int64_t indexAt(const QPointF& viewportPoint) const;
    QWidget* stateView() const { return m_stateView; }
    QuickStrip* quickStrip() const { return m_quick; }
    int64_t pageRequests() const;
    int revealedIndex() const { return m_revealed; }
    // The product of result `index`, or none outside the list and on a parked page.
    const PosProduct* productAt(int64_t index) const;
    int64_t inCartMilli(const QString& productId) const { return m_inCart.value(productId, 0); }
    // The cells standing in the viewport now, as a range of result indices (first, count).
    std::pair<int64_t, int64_t> cellsInView() const;
    // A tap on the cell of result `index`, as a click on it runs it (its tap motion, then the
    // panel's tap action).
    void tapCell(int64_t index);
    TileTapMotion& tapMotion() const { return *m_tapMotion; }
    TileFillFade& fillFade() const { return *m_fillFade; }
    const ProductResultsModel& resultsModel() const { return *m_model; }

    // What the cell of result `index` draws, and how tall it is: for the tile delegate.
    TileCell cellFor(int64_t index) const;
    double cellHeight(int64_t index) const;
    // The drawing context of the frame being painted.
    const TilePaintContext& paintContext() const { return m_frame; }
    // How a cell is painted in the frame being painted. A frame paints its cells whole within a
    // time; the cells after that show their surface only and are painted whole in the next
    // frame, so that a screenful of new results, every name shaped and drawn, never holds the
    // interface thread longer than a frame. Cells outside the frame's region are not painted.
    enum class CellPaint { whole, surface, none };
    CellPaint cellPaint(int64_t index, const QRectF& cell) const;
    // The time a frame on screen gives its cells' whole paints.
    void setWholeCellsWithin(std::chrono::nanoseconds within) { m_wholeCellsWithin = within; }
    // The cells the last frame painted whole and the ones it left to the next.
    struct FrameCells {
        int whole = 0;
        int deferred = 0;
    };
    FrameCells lastFrameCells() const { return m_lastFrameCells; }
    // The cells in view shown bare, their whole paint still to come.
    int owedCells() const { return int(m_deferred.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    void refresh();
    void takePages(const state::AsyncValue<PosProductPages>& pages, const QString& language);
    void takeCart();
    void relayout();
    void showState(View view);
    void showStateView(View view);
    void placeOverlays();
    // Tells the product pages which page the top of the view shows, so that pages far from
    // it are let go and those near it load again.
    void followView();
    void reveal(int marked);
    void paintOwedCells();
    static QRect innerRect(const QRectF& cell);
    void paintMoreHint(QPainter& painter) const;
    void paintRises(QPainter& painter, int64_t first, int64_t count) const;
    TilePaintContext contextNow(const AppLocalizations& texts) const;
    const QImage* imageFor(const QString& path, const QSize& size) const;
    int64_t substituteCount(const PosProduct& product) const;
    bool moreHint() const;

    state::ProviderContainer& m_container;
    ProductResultsInputs m_inputs;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ProductResultsModel* m_model = nullptr;

    View m_view = View::loading;
    std::optional<PosProductPages> m_pages {};
    std::optional<QString> m_language {};
    bool m_hasMore = false;
    int m_revealed = -1;

    std::optional<PosDesignMetrics> m_metrics {};
    bool m_storeHasImages = false;
    QHash<QString, QColor> m_colors {};
    std::vector<PosProduct> m_quickProducts {};
    // Whether the grid shown for the empty filter has decided if the quick strip stands above it.
    bool m_quickPlaceSettled = false;
    QHash<QString, int64_t> m_inCart {};
    SharedLotsByProduct m_lots {};
    QString m_day {};

    QWidget* m_stateView = nullptr;
    QuickStrip* m_quick = nullptr;
    std::pair<int64_t, int64_t> m_lastPainted { 0, 0 };
    int64_t m_mostPainted = 0;
    int64_t m_pressedIndex = -1;
    TileTapMotion* m_tapMotion = nullptr;
    TileFillFade* m_fillFade = nullptr;
    // The texts and context of the frame being painted.
    std::optional<AppLocalizations> m_frameTexts {};
    TilePaintContext m_frame {};
    QRegion m_frameRegion {};
    // Running while a frame on screen paints its cells; a grab paints every cell whole.
    QElapsedTimer m_frameClock {};
    // A frame's share of the cells' whole paints; the rest of the frame's 16 ms is the other
    // widgets' (the cart, the header).
    std::chrono::nanoseconds m_wholeCellsWithin = std::chrono::milliseconds(6);
    // The share this frame, less what the widgets painted before the grid in it took past their
    // own share.
    std::chrono::nanoseconds m_frameCellsWithin {};
    // When the cell being painted whole began, on the frame's clock (-1: it is not whole), and
    // what the last whole cell took: a cell is begun whole only if one like it ends in time.
    mutable int64_t m_wholeBeganNs = -1;
    mutable int64_t m_lastWholeNs = 0;
    mutable int m_frameWhole = 0;
    mutable bool m_frameOwedWhole = false;
    FrameCells m_lastFrameCells {};
    // The cells shown bare, by index, as a scroll before the next frame moves them.
    mutable QSet<int64_t> m_deferred {};

    mutable QCache<QString, QImage> m_images { 256 };
    mutable QSet<QString> m_broken {};
    // Pictures on their way, by the same key as m_images: asked for once until they come.
    mutable QSet<QString> m_pendingImages {};
    mutable QSet<SubstituteKey> m_substituteKeys {};
    mutable std::vector<Subscription> m_substituteWatch {};
};

} // namespace tarlex::pos
