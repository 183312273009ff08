#pragma once

// The label print screen's view of the whole catalog: one search text per product and the
// products in name order, built once per product list, and the filter over it. Neither copies
// a product: both hold positions in the shared list, so that a catalog of a million products
// stays one list in memory.

#include "features/labels/state/label_products.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::labels {

enum class LabelFilter { all, noBarcode, fresh };

// "all", "noBarcode" or "fresh".
QString labelFilterName(LabelFilter filter);

// The filter row's choices and the search text as typed.
struct LabelQuery {
    QString search;
    LabelFilter filter = LabelFilter::all;
    std::optional<QString> categoryId;

    friend bool operator==(const LabelQuery&, const LabelQuery&) = default;
};

// Positions in the product list, in name order.
using LabelRows = std::shared_ptr<const std::vector<int32_t>>;

class LabelProductIndex {
public:
    // Search texts of names, active ingredient, barcode, SKU and pack barcode; names in
    // `language` sorted by their search form.
    LabelProductIndex(LabelProductList products, const QString& language);

    const LabelProductList& list() const { return m_products; }
    const std::vector<LabelProduct>& products() const { return *m_products; }
    const LabelProduct& at(int32_t position) const { return (*m_products)[size_t(position)]; }
    const QString& searchText(int32_t position) const { return m_search[size_t(position)]; }
    // The position of the product, or -1.
    int32_t positionOf(const QString& productId) const { return m_positions.value(productId, -1); }
    const std::vector<int32_t>& sorted() const { return m_sorted; }
    int size() const { return int(m_sorted.size()); }

    // The products that pass the query at `now`, in name order: the category, the filter,
    // then the search form of the text (its Eastern digits as ASCII) within the search text.
    std::vector<int32_t> filter(const LabelQuery& query, const QDateTime& now) const;

    struct ScanMatch {
        int32_t position = -1;
        bool pack = false; // the code was the pack barcode, not the main one
    };
    // The first product in name order whose trimmed main or pack barcode is the code.
    std::optional<ScanMatch> matchCode(const QString& code) const;

    // Products per category over the whole list.
    QHash<QString, int64_t> categoryCounts() const;

private:
    LabelProductList m_products;
    std::vector<QString> m_search;
    std::vector<int32_t> m_sorted;
    QHash<QString, int32_t> m_positions;
};

// The normalised form a query is compared in.
QString labelQueryText(const QString& search);

} // namespace tarlex::labels
