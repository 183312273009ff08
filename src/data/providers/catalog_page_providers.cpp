#include "data/providers/catalog_page_providers.h"

#include "core/format/datetime.h"
#include "core/stock/expiry_badge.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/stock_repository_provider.h"
#include "data/providers/watch_stream.h"

#include <algorithm>

namespace tarlex {

void ProductFilterController::setQuery(const QString& text)
{
    if (text == state().query)
        return;
    ProductFilter next = state();
    next.query = text;
    next.page = 1;
    setState(std::move(next));
}

void ProductFilterController::setCategory(const std::optional<QString>& categoryId)
{
    ProductFilter next = state();
    next.categoryId = categoryId;
    next.page = 1;
    setState(std::move(next));
}

void ProductFilterController::setStatus(ProductStatusFilter status)
{
    ProductFilter next = state();
    next.status = status;
    next.page = 1;
    setState(std::move(next));
}

void ProductFilterController::setPage(int64_t page)
{
    ProductFilter next = state();
    next.page = page;
    setState(std::move(next));
}

void ProductFilterController::clearNarrowing()
{
    ProductFilter next = state();
    next.categoryId.reset();
    next.status = ProductStatusFilter::all;
    next.page = 1;
    setState(std::move(next));
}

const state::NotifierProvider<ProductFilterController> productFilterProvider(
    state::ProviderOptions { .name = "productFilterProvider", .autoDispose = true, .notify = state::Notify::Always });

const state::Provider<ExpiryArticles> expiryArticlesProvider(
    [](state::Ref& ref) {
        ExpiryArticles articles;
        const LotsByProduct* lots = loadedLots(ref.watch(productLotsProvider));
        if (!lots)
            return articles;
        const state::AsyncValue<std::optional<StoreRow>> store = ref.watch(catalogStoreProvider);
        const ZoneSetting zone
            = store.hasValue() && store.value() ? ZoneSetting(store.value()->timezone) : ZoneSetting();
        const QString day = storeDayKey(ref.watch(appClockProvider)->nowMillis(), zone);
        for (const auto& [productId, productLots] : *lots) {
            const std::optional<ExpiryBadge> badge = ExpiryBadge::of(productLots.lots, day);
            if (!badge)
                continue;
            switch (badge->kind) {
            case ExpiryBadgeKind::expired:
                articles.expired.insert(productId);
                break;
            case ExpiryBadgeKind::week:
                articles.week.insert(productId);
                break;
            case ExpiryBadgeKind::month:
                articles.month.insert(productId);
                break;
            }
        }
        return articles;
    },
    { .name = "expiryArticlesProvider", .autoDispose = true });

namespace {

std::vector<QString> sortedIds(const QSet<QString>& ids)
{
    std::vector<QString> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

ProductPageRequest ProductPageAnchors::narrowingOf(const ProductPageRequest& request)
{
    ProductPageRequest narrowing = request;
    narrowing.page = 0;
    narrowing.after.reset();
    return narrowing;
}

std::optional<ProductPageAnchor> ProductPageAnchors::anchorFor(const ProductPageRequest& request) const
{
    if (!m_anchor || narrowingOf(request) != m_narrowing)
        return std::nullopt;
    return m_anchor;
}

std::optional<ProductPage> ProductPageAnchors::countsFor(const ProductPageRequest& request) const
{
    if (!m_counts || narrowingOf(request) != m_narrowing)
        return std::nullopt;
    return m_counts;
}

void ProductPageAnchors::keep(const ProductPageRequest& request, const ProductPage& page)
{
    m_narrowing = narrowingOf(request);
    m_anchor = anchorAfter(page);
    ProductPage counts = page;
    counts.items.clear();
    counts.lastKey.reset();
    m_counts = std::move(counts);
}

const state::Provider<std::shared_ptr<ProductPageAnchors>> productPageAnchorsProvider(
    [](state::Ref&) { return std::make_shared<ProductPageAnchors>(); },
    { .name = "productPageAnchorsProvider", .autoDispose = true });

const state::StreamProviderFamily<ProductPage, QString> catalogProductPageProvider(
    [](state::Ref& ref, const QString& languageCode, state::StreamSink<ProductPage> sink) {
        const ProductFilter filter = ref.watch(productFilterProvider);
        // A new page stream only when the sets changed by value (the provider compares them).
        const ExpiryArticles articles = ref.watch(expiryArticlesProvider);
        std::shared_ptr<CatalogRepository> catalog = ref.watch(catalogRepositoryProvider);
        std::shared_ptr<ProductPageAnchors> anchors = ref.watch(productPageAnchorsProvider);
        ProductPageRequest request { filter.categoryId, sortedIds(articles.expired), sortedIds(articles.soon()),
            languageCode, filter.page, filter.query, filter.status, std::nullopt };
        request.after = anchors->anchorFor(request);
        std::optional<ProductPage> counts = anchors->countsFor(request);
        WatchListener<ProductPage> listener
            = streamHandler<ProductPage>(sink, [sink, anchors, request](const ProductPage& page) {
                  anchors->keep(request, page);
                  sink.add(page);
              });
        if (!anchors->anyCounted()) {
            // A list that opens shows its first rows at once, read by the sort-key index on this
            // connection, while the counting pass over the catalogue runs on a worker.
            try {
                if (std::optional<ProductPage> first = readFirstRowsUncounted(catalog->context().app().db(), request))
                    sink.add(std::move(*first));
            } catch (const std::exception&) {
                // The counted read that follows reports what failed.
            }
        }
        keepWatch(ref, watchProductPage(*catalog, std::move(request), std::move(listener), std::move(counts)), catalog);
    },
    { .name = "catalogProductPageProvider", .autoDispose = true });

void ProductFormMemory::remember(
    const QString& storeId, const std::optional<QString>& categoryId, const std::optional<QString>& unit)
{
    QHash<QString, RememberedChoice> next = state();
    next.insert(storeId, RememberedChoice { categoryId, unit });
    setState(std::move(next));
}

const state::NotifierProvider<ProductFormMemory> productFormMemoryProvider(
    state::ProviderOptions { .name = "productFormMemoryProvider" });

} // namespace tarlex
