#pragma once

// The product side of the till: the search row (search field, camera, custom amount, the
// hide-products toggle), the category bar or side bar, and the results. The screen owns
// what the panel changes (search text, focus, filter, cart) and hands in the actions; the
// results keep their scroll position and list across new inputs.

#include "data/db/generated/catalog_tables.g.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_design.h"
#include "features/pos/view/products/product_results.h"

#include <QHash>
#include <QPointerEvent>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tarlex {
class AppLocalizations;
}
namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class ProviderSubscriber;
class SearchField;
}

namespace tarlex::pos {

class HeadCollapse;
class HeadCollapseBox;

// The search field's hint for a field `fieldWidth` wide: the long hint, the short one or
// "Search", whichever fits first, and whether the F3 key hint goes with it (wide screens
// only, with 40 to spare).
struct SearchHint {
    QString text;
    bool keyHint = false;
};
SearchHint searchHintFor(const AppLocalizations& texts, const QFont& font, int fieldWidth, bool wide);

struct ProductPanelOptions {
    QString currency {};
    // Folds the search row away while the cart scrolls; only in hidden-products mode.
    HeadCollapse* headCollapse = nullptr;
    std::optional<PosDesign> design {};
    std::function<void(const QString&)> onSearchChanged {};
    std::function<void(const QString&)> onSubmitted {};
    PosProductTap onProductTap {};
    std::function<void()> onCamera {};
    std::function<void()> onCustomAmount {};
    std::function<void()> onCreateProduct {};
    bool wide = false;
    bool compact = false;
    int bottomInset = 0;
    bool autoFocusSearch = false;
    std::function<void(const QPointerEvent&)> onTapOutside {};
    QWidget* scanNotFoundCard = nullptr;
    bool hidden = false;
    bool typing = false;
    std::function<void()> onToggleHidden {};
    int markedIndex = -1;
    QWidget* cartView = nullptr;
    ProductImageLoader loadImage {};
};

class ProductPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductPanel)

public:
    ProductPanel(state::ProviderContainer& container, ProductPanelOptions options, QWidget* parent = nullptr);
    ~ProductPanel() override;

    void setOptions(ProductPanelOptions options);
    const ProductPanelOptions& options() const { return m_options; }

    ui::SearchField* searchField() const { return m_search; }
    ProductResults* results() const { return m_results; }
    QWidget* categoryArea() const { return m_categoryArea; }
    QWidget* searchRow() const { return m_searchRow; }
    QLabel* keyHint() const { return m_keyHint; }
    const SearchHint& hint() const { return m_hint; }
    // Empties the search and the category, and gives the field the focus back when it had
    // it or the till keeps the focus in it.
    void clearFilter();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void rebuildSearchButtons();
    void rebuildCategories();
    void buildHiddenBody();
    void updateResultCount();
    void buildCategoryBody(const QHash<QString, QColor>& colors);
    void refreshHint();
    void placeScanCard();
    ProductResultsInputs resultsInputs();
    bool narrow() const { return width() < 360; }

    state::ProviderContainer& m_container;
    ProductPanelOptions m_options;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::ProviderSubscriber* m_countSubscriber = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_searchRow = nullptr;
    HeadCollapseBox* m_searchBox = nullptr;
    QHBoxLayout* m_searchLayout = nullptr;
    ui::SearchField* m_search = nullptr;
    QLabel* m_keyHint = nullptr;
    std::vector<QWidget*> m_searchButtons;
    QWidget* m_body = nullptr;
    QWidget* m_categoryArea = nullptr;
    QLabel* m_resultCount = nullptr;
    ProductResults* m_results = nullptr;
    SearchHint m_hint {};
    int m_builtWidthClass = -1;
    std::vector<CategoryRow> m_categories {};
    PosFilter m_filter {};
    QString m_bodyShape {};
    std::vector<CategoryRow> m_builtCategories {};
    QHash<QString, QColor> m_builtColors {};
    std::optional<PosDesign> m_builtDesign {};
};

} // namespace tarlex::pos
