/*
 * Declares the screen and the small snapshot it compares to decide between building its page anew
 * and just refilling its rows. The page and its list are replaceable; the tab, the reorder state
 * and the two row models stay with the screen across rebuilds.
 */
#pragma once

// "/categories": the store's categories and brands with their product counts, the form for
// creating and editing either, and reorder mode for the categories. Members without
// "product.write" see the lists only.

#include "features/catalog/flow/category_reorder.h"
#include "features/catalog/view/catalog_group_list.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KSliverPage;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::catalog {

class CategoriesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoriesScreen)

public:
    CategoriesScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);

    // 0 categories, 1 brands.
    int tab() const { return m_tab; }
    void selectTab(int tab);
    bool brandsShown() const;
    bool canWrite() const;
    // Read-only for callers; starting, moving and finishing go through the screen, which also
    // updates the page or the rows.
    const CategoryReorder& reorder() const { return m_reorder; }
    void startReorder();
    void moveCategory(int index, int delta);
    void finishReorder();
    void openCategory(const std::optional<CategoryRow>& row);
    void openBrand(const std::optional<BrandRow>& row);

    ui::KSliverPage* page() const { return m_page; }
    CatalogGroupRows& categoryModel() { return m_categories; }
    CatalogGroupRows& brandModel() { return m_brands; }
    // Null while the page shows loading, an error or the empty view.
    ui::AdaptiveListView* listView() const { return m_list; }

private:
    // The states exclude each other; body() has one case for each.
    enum class Content { error, loading, brands, categoriesEmpty, categories };
    struct Chrome {
        bool canWrite = false;
        Content content = Content::loading;
        bool tabs = false;
        int tab = 0;
        int categoryCount = 0;
        int brandCount = 0;
        bool hasBrands = false;
        bool reorder = false;
        bool saving = false;
        // Defaulted, so a field added to the struct takes part in the comparison by itself and can
        // trigger a rebuild.
        bool operator==(const Chrome&) const = default;
    };
    Chrome chrome() const;
    void refresh();
    void buildPage();
    QWidget* body(QWidget& parent);
    QWidget* tabBar(QWidget& parent);
    QWidget* categoryButtons(QWidget& parent);
    void fillModels();
    std::vector<CategoryRow> shownCategories() const;
    void retry();

    // Held by reference: the container has to outlive the screen.
    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    int m_tab = 0;
    CategoryReorder m_reorder;
    // Members and not children of the page, so that a rebuilt list can be attached to the same
    // rows.
    CatalogGroupRows m_categories;
    CatalogGroupRows m_brands;
    // Empty until the first refresh(), which makes the first page unconditional.
    std::optional<Chrome> m_chrome;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::KSliverPage* m_page = nullptr;
    QPointer<ui::AdaptiveListView> m_list;
};

} // namespace tarlex::catalog
