#pragma once

// The label print screen's view of the whole catalog: one search text per product and the
// products in name order, built once per product list, and the filter over it. Neither copies
// a product: both hold positions in the shared list, so that a catalog of a million products
// stays one list in memory.

#include "features/labels/state/label_products.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::labels {

enum class LabelFilter { all, noBarcode, fresh };

// "all", "noBarcode" or "fresh".
QString labelFilterName(LabelFilter filter);

// The filter row's choices and the search text as typed.
struct LabelQuery {
    QString search {};
    LabelFilter filter = LabelFilter::all;
    std::optional<QString> categoryId {};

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
    // The search text of the product at `position`, in its search form.
    QString searchText(int32_t position) const;
    // The position of the product, or -1.
    int32_t positionOf(const QString& productId) const { return m_positions.value(productId, -1); }
    const std::vector<int32_t>& sorted() const { return m_sorted; }
    int size() const { return int(m_sorted.size()); }

    // Whether a filter run is still wanted; asked now and then while it walks the catalog.
    using Wanted = std::function<bool()>;

    // The products that pass the query at `now`, in name order: the category, the filter,
    // then the search form of the text (its Eastern digits as ASCII) within the search text.
    // A run that is no longer `wanted` stops early with what it has.
    std::vector<int32_t> filter(const LabelQuery& query, const QDateTime& now, const Wanted& wanted = {}) const;

    struct ScanMatch {
        int32_t position = -1;
        bool pack = false; // the code was the pack barcode, not the main one
    };
    // The first product in name order whose trimmed main or pack barcode is the code.
    std::optional<ScanMatch> matchCode(const QString& code) const;

    // Products per category over the whole list.
    QHash<QString, int64_t> categoryCounts() const;

private:
    bool passes(size_t rank, const LabelQuery& query, int32_t category, int64_t freshFrom) const;

    LabelProductList m_products;
    std::vector<int32_t> m_sorted;
    QHash<QString, int32_t> m_positions;
    // Per product in name order, compact, so that a filter over a million products walks
    // memory in one direction: the search texts as UTF-8 one after another (each ended by a
    // separator), where each begins, the category's number, whether it has a main barcode,
    // and its creation time in seconds.
    QByteArray m_texts;
    std::vector<qsizetype> m_starts; // one more than products: the end of the last text
    std::vector<int32_t> m_category; // into m_categoryIds, -1 without a category
    std::vector<uint8_t> m_hasBarcode;
    std::vector<int64_t> m_created;
    std::vector<int32_t> m_rankOf; // position to rank in name order
    QHash<QString, int32_t> m_categoryNumbers;
    // Trimmed codes to the first rank in name order that carries them.
    QHash<QString, int32_t> m_mainCodes;
    QHash<QString, int32_t> m_packCodes;
};

// The normalised form a query is compared in.
QString labelQueryText(const QString& search);

} // namespace tarlex::labels
