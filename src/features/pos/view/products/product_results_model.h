#pragma once

// The till's product results as an item model over the paged product list: each page sorted
// on its own by the product's name in the language shown, the pages one after the other,
// each product once. The rows point into the provider's pages, which the model holds on to,
// so a new page costs one page of pointers; a page that loads again with other values
// (stock after a sale, a new price) changes its rows in place, and only another search,
// category or language resets the list. A page parked far from view keeps its rows, each
// without a product, until it loads again, so that the count and the scroll bar stay right.

#include "features/pos/state/pos_product_pages.h"
#include "ui/lists/paged_list_model.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace tarlex::pos {

struct PosResultRow {
    const PosProduct* product = nullptr;
    friend bool operator==(const PosResultRow& a, const PosResultRow& b)
    {
        return a.product == b.product || (a.product && b.product && *a.product == *b.product);
    }
};

class ProductResultsModel final : public ui::PagedItemsModel<PosResultRow> {
public:
    // What a screen reader says of a product: its name and what is in the cart (Name), and
    // its price (Description).
    struct Describe {
        std::function<QString(const PosProduct&)> name;
        std::function<QString(const PosProduct&)> price;
    };

    ProductResultsModel(std::function<void()> requestMore, Describe describe, QObject* parent = nullptr);

    // Takes a value of the product pages for the filter and the language; `identity` names
    // the list (the filter's text and category, and the language).
    void setPages(const PosProductPages& pages, const QString& language, const QVariant& identity);

    // The product of a row; null for a row of a parked page.
    const PosProduct* productAt(int row) const;
    // The page of the list that holds `row`, or -1.
    int64_t pageOfRow(int row) const;
    // The row of a product, or -1.
    int rowOf(const QString& productId) const { return m_rowOf.value(productId, -1); }
    // The products of the rows, in no particular order.
    QList<QString> productIds() const { return m_rowOf.keys(); }
    // The products whose look changed without a change of their own (cart, expiry, colour).
    void productsChanged(const QSet<QString>& productIds);
    void allChanged();

protected:
    QVariant itemData(const PosResultRow& row, int index, int role) const override;
    void requestMore() override { m_requestMore(); }

private:
    std::function<void()> m_requestMore;
    Describe m_describe;
    // The pages the rows point into.
    std::vector<PosProductPage> m_sources {};
    QHash<QString, int> m_rowOf {};
};

} // namespace tarlex::pos
