#pragma once

// Above the product list: the filter chips (the category and the status buckets with their
// counts). The chips change the list filter; the tabs beside them are the products' face
// (features/products/face/products_tabs.h), which the offers list shows too.

#include "data/providers/catalog_page_providers.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex {
struct CatalogContext;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::product_list {

// The chips in a wrapping row, 8 apart. Each status chip is selected while the filter has its
// status; a tap sets that status, or all again when it is the selected one.
class ProductFilterChips final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductFilterChips)

public:
    ProductFilterChips(state::ProviderContainer& container, const CatalogContext& context, const ProductPage& page,
        const ProductFilter& filter, QWidget* parent = nullptr);

private:
    state::ProviderContainer& m_container;
};

// The category chip: "Category" to choose one, or the chosen category's dot and name with a
// clear button ("category-clear"); a tap opens the category filter sheet.
class CategoryChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryChip)

public:
    CategoryChip(state::ProviderContainer& container, const CatalogContext& context,
        const std::optional<QString>& categoryId, QWidget* parent = nullptr);
    // Whether it shows a known category (else the plain "Category" chip).
    bool showsCategory() const { return m_known; }
    // Opens the category choice: the chosen one sets the filter's category.
    void openChoice();

private:
    state::ProviderContainer& m_container;
    std::vector<CategoryRow> m_categories;
    std::optional<QString> m_categoryId;
    bool m_known = false;
};

} // namespace tarlex::product_list
