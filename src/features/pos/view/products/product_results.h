#pragma once

// The results area of the till's product panel: a grid of its own over the paged product
// list. Only the visible cells are painted (there is no widget per product), rows differ
// in height (a row with a picture is taller), more pages load as the end comes near, the
// keyboard's marked result is framed and kept in view, and each cell shows how much of its
// product is in the cart.

#include "core/subscription.h"
#include "features/pos/state/pos_design.h"
#include "features/pos/state/pos_expiry.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/state/substitutes.h"
#include "features/pos/view/products/pos_rows_layout.h"
#include "features/pos/view/products/quick_strip.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QSet>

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

struct TileCell;
class TileFillFade;
class TileTapMotion;

// A product picture for its image path at the size it is shown; none when there is none (yet).
// The path is a key of the store's pictures: the grid never opens it as a file itself.
using ProductImageLoader = std::function<std::optional<QImage>(const QString& path, const QSize& size)>;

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

class ProductResults final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductResults)

public:
    enum class View { loading, error, empty, grid };

    ProductResults(state::ProviderContainer& container, ProductResultsInputs inputs, QWidget* parent = nullptr);
    ~ProductResults() override;

    void setInputs(ProductResultsInputs inputs);

    View view() const { return m_view; }
    // The results in display order (a copy: for tests and measurements).
    std::vector<PosProduct> sorted() const;
    int64_t resultCount() const { return int64_t(m_sorted.size()); }
    bool hasMore() const { return m_hasMore; }
    int columns() const;
    // The height of what stands above the grid (quick strip and more hint).
    int aboveGrid() const;
    const std::vector<double>& rowHeights() const { return m_rowHeights; }
    // The cells the last paint drew, as a range of result indices (first, count).
    std::pair<int64_t, int64_t> lastPainted() const { return m_lastPainted; }
    // The widest a paint ever went, in cells.
    int64_t mostPainted() const { return m_mostPainted; }
    // Where result `index` stands in the viewport now.
    QRectF cellRect(int64_t index) const;
    int64_t indexAt(const QPointF& viewportPoint) const;
    QWidget* stateView() const { return m_stateView; }
    QuickStrip* quickStrip() const { return m_quick; }
    int64_t pageRequests() const { return m_loadRequests; }
    int revealedIndex() const { return m_revealed; }
    // The product of result `index`, or none outside the list.
    const PosProduct* productAt(int64_t index) const;
    int64_t inCartMilli(const QString& productId) const { return m_inCart.value(productId, 0); }
    // The cells standing in the viewport now, as a range of result indices (first, count).
    std::pair<int64_t, int64_t> cellsInView() const;
    // A tap on the cell of result `index`, as a click on it runs it (its tap motion, then the
    // panel's tap action).
    void tapCell(int64_t index);
    TileTapMotion& tapMotion() const { return *m_tapMotion; }
    TileFillFade& fillFade() const { return *m_fillFade; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void relayout();
    void showState(View view);
    void placeOverlays();
    void checkPaging();
    void scheduleLoad();
    void reveal(int marked);
    TileCell cellFor(int64_t index) const;
    const QImage* imageFor(const QString& path, const QSize& size) const;
    int64_t substituteCount(const PosProduct& product) const;
    double contentHeight() const;

    state::ProviderContainer& m_container;
    ProductResultsInputs m_inputs;
    ui::ProviderSubscriber* m_subscriber = nullptr;

    View m_view = View::loading;
    std::optional<PosProductPages> m_pages {};
    std::optional<QString> m_language {};
    // Into the pages m_pages holds.
    std::vector<const PosProduct*> m_sorted {};
    QSet<QString> m_sortedIds {};
    bool m_hasMore = false;
    bool m_loading = false;
    bool m_loadScheduled = false;
    int m_revealed = -1;
    int64_t m_loadRequests = 0;

    std::optional<PosDesignMetrics> m_metrics {};
    std::vector<double> m_rowHeights {};
    std::unique_ptr<PosRowsLayout> m_layout {};
    bool m_storeHasImages = false;
    QHash<QString, QColor> m_colors {};
    std::vector<PosProduct> m_quickProducts {};
    QHash<QString, int64_t> m_inCart {};
    std::map<QString, ProductLots> m_lots {};
    QString m_day {};

    QWidget* m_stateView = nullptr;
    QuickStrip* m_quick = nullptr;
    std::pair<int64_t, int64_t> m_lastPainted { 0, 0 };
    int64_t m_mostPainted = 0;
    int64_t m_pressedIndex = -1;
    TileTapMotion* m_tapMotion = nullptr;
    TileFillFade* m_fillFade = nullptr;

    mutable QCache<QString, QImage> m_images { 256 };
    mutable QSet<QString> m_broken {};
    mutable QSet<SubstituteKey> m_substituteKeys {};
    mutable std::vector<Subscription> m_substituteWatch {};
};

} // namespace tarlex::pos
