#include "features/pos/view/products/product_results_model.h"

#include "core/i18n_field.h"

#include <algorithm>

namespace tarlex::pos {

namespace {

// One page in display order, without the products already shown by an earlier page.
std::vector<PosResultRow> sortedPage(
    const PosProductPage& page, const QString& language, QHash<QString, int>& rowOf, int firstRow)
{
    std::vector<std::pair<QString, const PosProduct*>> keyed;
    keyed.reserve(page.products().size());
    for (const PosProduct& product : page.products())
        keyed.emplace_back(pickI18n(product.nameI18n, language).toLower(), &product);
    // Stable, so that equal names keep the page's order from one load to the next.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PosResultRow> rows;
    rows.reserve(keyed.size());
    for (const auto& [key, product] : keyed) {
        if (rowOf.contains(product->id))
            continue;
        rowOf.insert(product->id, firstRow + int(rows.size()));
        rows.push_back({ product });
    }
    return rows;
}

} // namespace

ProductResultsModel::ProductResultsModel(std::function<void()> requestMore, Describe describe, QObject* parent)
    : ui::PagedItemsModel<PosResultRow>(parent)
    , m_requestMore(std::move(requestMore))
    , m_describe(std::move(describe))
{
}

void ProductResultsModel::setPages(const PosProductPages& pages, const QString& language, const QVariant& identity)
{
    const bool sameList = started() && identity == this->identity();
    // The leading pages that are the very same pages keep their sorted rows.
    size_t kept = 0;
    if (sameList) {
        while (kept < m_sources.size() && kept < pages.pages.size() && m_sources[kept].sameAs(pages.pages[kept]))
            ++kept;
    }
    ui::SharedPages<PosResultRow> next;
    QHash<QString, int> rowOf;
    // Paging on: the rows so far stay, and so does their index (taken over, not copied).
    if (kept == m_sources.size())
        rowOf = std::move(m_rowOf);
    for (size_t p = 0; p < kept; ++p) {
        int row = int(next.size());
        next.append(rows().pages()[p]);
        if (kept != m_sources.size()) {
            for (const PosResultRow& held : *rows().pages()[p]) {
                if (held.product)
                    rowOf.insert(held.product->id, row);
                ++row;
            }
        }
    }
    for (size_t p = kept; p < pages.pages.size(); ++p) {
        const PosProductPage& page = pages.pages[p];
        if (!page.isParked()) {
            next.append(sortedPage(page, language, rowOf, int(next.size())));
            continue;
        }
        // As many rows as the page showed, so that the rows after it keep their place (also
        // when only the language changed: a new search starts with no page parked).
        const size_t shown = p < rows().pages().size() ? rows().pages()[p]->size() : 0;
        next.append(std::vector<PosResultRow>(shown));
    }
    // The rows before the change point into the pages held until now.
    const std::vector<PosProductPage> before = std::move(m_sources);
    m_sources = pages.pages;
    m_rowOf = std::move(rowOf);
    setRows(identity, std::move(next), pages.hasMore, pages.loadingMore,
        [](const PosResultRow& row) { return row.product != nullptr; });
}

int64_t ProductResultsModel::pageOfRow(int row) const
{
    return row >= 0 && row < rows().size() ? int64_t(rows().pageOf(row)) : -1;
}

const PosProduct* ProductResultsModel::productAt(int row) const
{
    const PosResultRow* at = itemAt(row);
    return at ? at->product : nullptr;
}

void ProductResultsModel::productsChanged(const QSet<QString>& productIds)
{
    std::vector<int> changed;
    for (const QString& id : productIds) {
        if (const int row = rowOf(id); row >= 0)
            changed.push_back(row);
    }
    announceChanged(ui::rowRangesOf(std::move(changed)));
}

void ProductResultsModel::allChanged()
{
    if (rowCount() > 0)
        announceChanged({ { 0, rowCount() - 1 } });
}

QVariant ProductResultsModel::itemData(const PosResultRow& row, int, int role) const
{
    if (!row.product)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_describe.name ? m_describe.name(*row.product) : row.product->id;
    case Qt::AccessibleDescriptionRole:
        return m_describe.price ? m_describe.price(*row.product) : QString();
    default:
        return {};
    }
}

} // namespace tarlex::pos
