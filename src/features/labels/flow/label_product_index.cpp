/*
 * Prepares a product list for searching, then answers filter and scan queries from it. The
 * constructor makes one search text per product and a name order, both by position in the shared
 * list; filter() and matchCode() walk that order, so their results follow it. The methods are
 * const and change nothing, which lets a worker filter while the event loop reads the same index.
 */
#include "features/labels/flow/label_product_index.h"

#include "core/pos/barcode_digits.h"
#include "core/search_text.h"

#include <algorithm>

namespace tarlex::labels {

namespace {

constexpr int64_t kFreshSeconds = 2'592'000; // 30 days

} // namespace

QString labelFilterName(LabelFilter filter)
{
    switch (filter) {
    case LabelFilter::all:
        return QStringLiteral("all");
    case LabelFilter::noBarcode:
        return QStringLiteral("noBarcode");
    case LabelFilter::fresh:
        break;
    }
    return QStringLiteral("fresh");
}

QString labelQueryText(const QString& search)
{
    // LabelPicks builds its row key with this function and filter() compares with it, so queries
    // with equal keys find the same text.
    return normalizeSearch(latinizeBarcodeDigits(search));
}

LabelProductIndex::LabelProductIndex(LabelProductList products, const QString& language)
    : m_products(products ? std::move(products) : std::make_shared<const std::vector<LabelProduct>>())
{
    const std::vector<LabelProduct>& all = *m_products;
    const size_t count = all.size();
    m_search.reserve(count);
    m_positions.reserve(qsizetype(count));
    std::vector<QString> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const LabelProduct& p = all[i];
        // Already in its search form.
        QString text = buildProductSearch(p.nameI18n, p.activeIngredient, p.barcode, p.sku);
        // Keeps the codes apart: a text ending in 12 joined directly to pack code 34 would be
        // found by 23.
        text += QLatin1Char(' ');
        if (p.pack && p.pack->barcode)
            text += *p.pack->barcode;
        m_search.push_back(std::move(text));
        names.push_back(normalizeSearch(pickI18n(p.nameI18n, language)));
        m_positions.insert(p.id, int32_t(i));
    }
    m_sorted.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_sorted[i] = int32_t(i);
    // Products whose names have the same search form keep their order from the list.
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
        [&names](int32_t a, int32_t b) { return names[size_t(a)] < names[size_t(b)]; });
}

std::vector<int32_t> LabelProductIndex::filter(const LabelQuery& query, const QDateTime& now) const
{
    const QString text = labelQueryText(query.search);
    // The comparison below is strict, so a product exactly 30 days old is no longer fresh.
    const QDateTime freshFrom = now.addSecs(-kFreshSeconds);
    const bool everything = text.isEmpty() && query.filter == LabelFilter::all && !query.categoryId;
    if (everything)
        return m_sorted;
    std::vector<int32_t> rows;
    for (const int32_t position : m_sorted) {
        const LabelProduct& p = at(position);
        // A product without a category differs from any chosen one and drops out here.
        if (query.categoryId && p.categoryId != query.categoryId)
            continue;
        if (query.filter == LabelFilter::noBarcode && p.hasBarcode())
            continue;
        if (query.filter == LabelFilter::fresh && !(p.createdAt > freshFrom))
            continue;
        if (!text.isEmpty() && !searchText(position).contains(text))
            continue;
        rows.push_back(position);
    }
    return rows;
}

std::optional<LabelProductIndex::ScanMatch> LabelProductIndex::matchCode(const QString& code) const
{
    for (const int32_t position : m_sorted) {
        const LabelProduct& p = at(position);
        // The main code goes first only within one product: an earlier product's pack code still
        // wins over a later one's main code. `code` must come trimmed and with Latin digits, as
        // scan() passes it.
        const bool main = p.barcode && p.barcode->trimmed() == code;
        if (main)
            return ScanMatch { position, false };
        if (p.pack && p.pack->barcode && p.pack->barcode->trimmed() == code)
            return ScanMatch { position, true };
    }
    return std::nullopt;
}

QHash<QString, int64_t> LabelProductIndex::categoryCounts() const
{
    QHash<QString, int64_t> counts;
    for (const LabelProduct& p : products()) {
        if (p.categoryId)
            ++counts[*p.categoryId];
    }
    return counts;
}

} // namespace tarlex::labels
