#include "features/labels/flow/label_product_index.h"

#include "core/pos/barcode_digits.h"
#include "core/search_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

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
    return normalizeSearch(latinizeBarcodeDigits(search));
}

LabelProductIndex::LabelProductIndex(LabelProductList products, const QString& language)
    : m_products(products ? std::move(products) : std::make_shared<const std::vector<LabelProduct>>())
{
    const std::vector<LabelProduct>& all = *m_products;
    const size_t count = all.size();
    m_positions.reserve(qsizetype(count));
    std::vector<QString> names;
    names.reserve(count);
    std::vector<QByteArray> texts;
    texts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const LabelProduct& p = all[i];
        // Already in its search form.
        QString text = buildProductSearch(p.nameI18n, p.activeIngredient, p.barcode, p.sku);
        text += QLatin1Char(' ');
        if (p.pack && p.pack->barcode)
            text += *p.pack->barcode;
        texts.push_back(text.toUtf8());
        names.push_back(normalizeSearch(pickI18n(p.nameI18n, language)));
        m_positions.insert(p.id, int32_t(i));
    }
    m_sorted.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_sorted[i] = int32_t(i);
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
        [&names](int32_t a, int32_t b) { return names[size_t(a)] < names[size_t(b)]; });
    names.clear();
    names.shrink_to_fit();

    qsizetype bytes = 0;
    for (const QByteArray& text : texts)
        bytes += text.size() + 1;
    m_texts.reserve(bytes);
    m_starts.reserve(count + 1);
    m_category.reserve(count);
    m_hasBarcode.reserve(count);
    m_created.reserve(count);
    m_rankOf.resize(count);
    for (size_t rank = 0; rank < count; ++rank) {
        const int32_t position = m_sorted[rank];
        const LabelProduct& p = all[size_t(position)];
        m_rankOf[size_t(position)] = int32_t(rank);
        m_starts.push_back(m_texts.size());
        // A search text is normalised and holds no control characters: the separator never
        // belongs to a text, so a match across two products is told apart by where it ends.
        m_texts += texts[size_t(position)];
        m_texts += '\x01';
        QByteArray().swap(texts[size_t(position)]);
        int32_t category = -1;
        if (p.categoryId) {
            const auto found = m_categoryNumbers.constFind(*p.categoryId);
            category = found != m_categoryNumbers.constEnd() ? *found : int32_t(m_categoryNumbers.size());
            if (found == m_categoryNumbers.constEnd())
                m_categoryNumbers.insert(*p.categoryId, category);
        }
        m_category.push_back(category);
        m_hasBarcode.push_back(p.hasBarcode() ? 1 : 0);
        m_created.push_back(
            p.createdAt.isValid() ? p.createdAt.toSecsSinceEpoch() : std::numeric_limits<int64_t>::min());
        if (p.barcode) {
            const QString code = p.barcode->trimmed();
            if (!code.isEmpty() && !m_mainCodes.contains(code))
                m_mainCodes.insert(code, int32_t(rank));
        }
        if (p.pack && p.pack->barcode) {
            const QString code = p.pack->barcode->trimmed();
            if (!code.isEmpty() && !m_packCodes.contains(code))
                m_packCodes.insert(code, int32_t(rank));
        }
    }
    m_starts.push_back(m_texts.size());
}

QString LabelProductIndex::searchText(int32_t position) const
{
    const size_t rank = size_t(m_rankOf[size_t(position)]);
    const qsizetype from = m_starts[rank];
    return QString::fromUtf8(m_texts.constData() + from, m_starts[rank + 1] - from - 1);
}

bool LabelProductIndex::passes(size_t rank, const LabelQuery& query, int32_t category, int64_t freshFrom) const
{
    if (query.categoryId && m_category[rank] != category)
        return false;
    if (query.filter == LabelFilter::noBarcode && m_hasBarcode[rank])
        return false;
    if (query.filter == LabelFilter::fresh && !(m_created[rank] > freshFrom))
        return false;
    return true;
}

std::vector<int32_t> LabelProductIndex::filter(
    const LabelQuery& query, const QDateTime& now, const Wanted& wanted) const
{
    const QString text = labelQueryText(query.search);
    const bool everything = text.isEmpty() && query.filter == LabelFilter::all && !query.categoryId;
    if (everything)
        return m_sorted;
    // A category no product has: nothing passes, yet the walk stays the same.
    const int32_t category = query.categoryId ? m_categoryNumbers.value(*query.categoryId, -2) : -1;
    const int64_t freshFrom = now.addSecs(-kFreshSeconds).toSecsSinceEpoch();
    const size_t count = m_sorted.size();
    constexpr size_t kAskEvery = 1 << 15;
    std::vector<int32_t> rows;
    if (text.isEmpty()) {
        for (size_t rank = 0; rank < count; ++rank) {
            if (rank % kAskEvery == 0 && wanted && !wanted())
                return rows;
            if (passes(rank, query, category, freshFrom))
                rows.push_back(m_sorted[rank]);
        }
        return rows;
    }
    // The query searched in all texts at once; a match is then placed in its product.
    // UTF-8 keeps a substring a substring, so the bytes are compared as they are.
    const QByteArray needle = text.toUtf8();
    const char* const begin = m_texts.constData();
    const char* const end = begin + m_texts.size();
    const char* from = begin;
    size_t rank = 0;
    size_t asked = 0;
    while (from < end) {
        if (++asked % 1024 == 0 && wanted && !wanted())
            return rows;
        const void* hit = memmem(from, size_t(end - from), needle.constData(), size_t(needle.size()));
        if (!hit)
            break;
        const qsizetype at = static_cast<const char*>(hit) - begin;
        rank = size_t(std::upper_bound(m_starts.begin() + qsizetype(rank), m_starts.end(), at) - m_starts.begin()) - 1;
        const qsizetype textEnd = m_starts[rank + 1] - 1;
        if (at + needle.size() > textEnd) {
            // Across the end of this product's text: look again from the next product.
            from = begin + m_starts[rank + 1];
            continue;
        }
        if (passes(rank, query, category, freshFrom))
            rows.push_back(m_sorted[rank]);
        from = begin + m_starts[rank + 1];
    }
    return rows;
}

std::optional<LabelProductIndex::ScanMatch> LabelProductIndex::matchCode(const QString& code) const
{
    const int32_t main = m_mainCodes.value(code, -1);
    const int32_t pack = m_packCodes.value(code, -1);
    if (main < 0 && pack < 0)
        return std::nullopt;
    // The first in name order; a product whose own and pack code are both the code counts
    // as its own.
    if (main >= 0 && (pack < 0 || main <= pack))
        return ScanMatch { m_sorted[size_t(main)], false };
    return ScanMatch { m_sorted[size_t(pack)], true };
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
