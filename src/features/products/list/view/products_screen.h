#pragma once

// "/products": the back office's product list. A page of 50 products of the list filter (a
// table on wide screens, list rows on compact ones and in the selection mode), the filter
// chips and the tabs to the offers above it, a search field that also takes codes from the
// keyboard-wedge scanner (even while it has the focus) and the camera, empty states that lead
// to creating the missing product, and a selection mode that prints labels for, or makes an
// offer on, several products at once.

#include "data/repositories/product_page_models.h"
#include "features/products/list/state/products_screen_rules.h"
#include "features/products/list/view/product_list_body.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class AppTimer;
class Router;
class ScreenRegistry;
} // namespace tarlex::app_state

namespace tarlex::scanner {
class BarcodeWedgeListener;
}

namespace tarlex::ui {
class KSliverPage;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::catalog {
class ProductSearchRow;
}

namespace tarlex::product_list {

class ProductListBody;

// How long typing rests before the list is asked again.
inline constexpr std::chrono::milliseconds kProductSearchDebounce { 250 };

class ProductsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsScreen)

public:
    ProductsScreen(state::ProviderContainer& container, app_state::Router* router,
        std::optional<ProductStatusFilter> initialStatus = std::nullopt, QWidget* parent = nullptr);
    ~ProductsScreen() override;

    // What the screen shows now.
    const ProductsScreenView& view() const { return m_view; }
    const std::optional<ProductPage>& page() const { return m_page; }
    bool selecting() const { return m_selecting; }
    const ProductSelection& selection() const { return m_selection; }
    ui::KSliverPage* sliverPage() const { return m_sliver; }
    ProductListBody* body() const;
    QString subtitle() const;

    // As the field does it: the filter follows after the pause.
    void typeSearch(const QString& text);
    // A code from the field's submit, the scanner or the camera.
    void lookup(const QString& code);
    void startSelecting();
    void toggleSelect(const QString& productId);
    void endSelect();
    void printLabels();
    void discountSelected();
    void setPage(int64_t page);
    void clearSearch();
    void create(
        const std::optional<QString>& barcode = std::nullopt, const std::optional<QString>& name = std::nullopt);
    void openProduct(const QString& productId);

private:
    struct Chrome {
        bool browsing = false;
        bool selecting = false;
        bool anySelected = false;
        bool canWrite = false;
        bool canPromote = false;
        bool canImport = false;
        bool showCreate = false;
        bool narrowed = false;
        int selectedCount = 0;
        bool operator==(const Chrome&) const = default;
    };

    void refresh();
    void buildPage();
    void refreshChips();
    void placeChipsAfterSearch();
    void refreshBody();
    void applySearchText(const QString& text);
    void openCategories();
    void openQuickList();
    void scanWithCamera();
    void onBurstStart();
    void onBurstScan(const QString& code);
    QWidget* trailing(QWidget& parent);
    QWidget* belowHeader(QWidget& parent);
    QWidget* searchRow(QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    std::optional<ProductStatusFilter> m_initialStatus;
    QString m_language;
    ProductsScreenView m_view;
    std::optional<ProductPage> m_page;
    std::optional<Chrome> m_chrome;
    bool m_selecting = false;
    ProductSelection m_selection;
    QString m_typed;
    std::optional<QString> m_burstSearch;
    std::unique_ptr<app_state::AppTimer> m_debounce;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    scanner::BarcodeWedgeListener* m_listener = nullptr;
    QWidget* m_scope = nullptr;
    ui::KSliverPage* m_sliver = nullptr;
    QPointer<QWidget> m_chipsHost;
    QPointer<ProductListBody> m_body;
    // Where the keys were in the rows of the page being built again.
    std::optional<ProductListKeys> m_listKeys;
    QPointer<catalog::ProductSearchRow> m_search;
};

void registerProductsScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::product_list
