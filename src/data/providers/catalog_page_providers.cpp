/*
 * Feeds the product list, from the filter and the stock lots to the page shown. The lots and the
 * store's day go to a worker, which sorts the products into expired and soon expiring;
 * catalogProductPageProvider joins these sets with the filter into one request and watches its
 * page. ProductPageAnchors carries the end and the counts of one page over to the next request.
 * What crosses threads is either constant or, in LastExpiryArticles, guarded by a mutex.
 */
#include "data/providers/catalog_page_providers.h"

#include "core/format/datetime.h"
#include "core/stock/expiry_badge.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/stock_lot_providers.h"
#include "data/providers/watch_stream.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <mutex>

namespace tarlex {

void ProductFilterController::setQuery(const QString& text)
{
    // Without this return the same text would go on to set page 1 and notify the watchers.
    if (text == state().query)
        return;
    ProductFilter next = state();
    next.query = text;
    // A page number means something only within one narrowing: page 7 of all products may lie past
    // the end of a search. Each setter that changes the narrowing therefore goes back to page 1.
    next.page = 1;
    setState(std::move(next));
}

// No id lifts the narrowing by category. Unlike setQuery, choosing the same category again does
// return to page 1.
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

// Only the page changes, so the narrowing stays equal and what ProductPageAnchors kept still
// applies.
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

// With autoDispose the filter starts from its defaults again once nobody watches it.
const state::NotifierProvider<ProductFilterController> productFilterProvider(
    state::ProviderOptions { .name = "productFilterProvider", .autoDispose = true, .notify = state::Notify::Always });

ExpiryArticles expiryArticlesOf(const LotsByProduct& lots, const QString& day)
{
    ExpiryArticles articles;
    for (const auto& [productId, productLots] : lots) {
        // Each product lands in at most one list, and one without a badge in neither. Three
        // products with an expired, a week's and a month's badge give one in `expired`, two in
        // `soon` and a `week` of 1.
        const std::optional<ExpiryBadge> badge = ExpiryBadge::of(productLots.lots, day);
        if (!badge)
            continue;
        if (badge->kind == ExpiryBadgeKind::expired) {
            articles.expired.push_back(productId);
            continue;
        }
        articles.soon.push_back(productId);
        if (badge->kind == ExpiryBadgeKind::week)
            ++articles.week;
    }
    // In the map's order, which is the ids' order that the page query's sets are kept in.
    return articles;
}

const state::Provider<QString> catalogStoreDayProvider(
    [](state::Ref& ref) {
        const state::AsyncValue<std::optional<StoreRow>> store = ref.watch(catalogStoreProvider);
        // While the store is not read, or when there is none, the day is reckoned in the default
        // zone.
        const ZoneSetting zone
            = store.hasValue() && store.value() ? ZoneSetting(store.value()->timezone) : ZoneSetting();
        // The value is not used: watching it makes this run again when that provider changes, as
        // reading the clock below gives only the time of this run.
        ref.watch(storeDayTurnsProvider);
        return storeDayKey(ref.watch(appClockProvider)->nowMillis(), zone);
    },
    { .name = "catalogStoreDayProvider", .autoDispose = true });

namespace {

SharedExpiryArticles noExpiryArticles()
{
    // One shared object, so that "nothing" is the same pointer each time and does not look like a
    // new value.
    static const SharedExpiryArticles none = std::make_shared<const ExpiryArticles>();
    return none;
}

// The lots as last read, without the loading and refreshing states between two reads: the
// same lots again make nothing anew.
const state::Provider<SharedLotsByProduct> loadedLotsValueProvider(
    [](state::Ref& ref) {
        const state::AsyncValue<SharedLotsByProduct> lots = ref.watch(productLotsProvider);
        // A null pointer means that no lots were read yet; expiryArticlesReadProvider tests for
        // it.
        return lots.hasValue() ? lots.value() : SharedLotsByProduct();
    },
    { .name = "loadedLotsValueProvider", .autoDispose = true });

// The sets last handed out, for a worker's run to hand them out again when it finds them
// equal. Runs come one after another, but on whichever worker is free.
struct LastExpiryArticles {
    std::mutex mutex;
    SharedExpiryArticles articles;

    SharedExpiryArticles keep(ExpiryArticles next)
    {
        const std::lock_guard lock(mutex);
        // Compared by content, returned by pointer: an equal result is dropped for the earlier
        // object. The lock covers the comparison and the exchange together; readers need none
        // afterwards, because the sets are const.
        if (!articles || *articles != next)
            articles = std::make_shared<const ExpiryArticles>(std::move(next));
        return articles;
    }
};

// Kept in a provider of its own because expiryArticlesReadProvider runs anew with each change of
// lots or day, and a local there would be lost between runs.
const state::Provider<std::shared_ptr<LastExpiryArticles>> lastExpiryArticlesProvider(
    [](state::Ref&) { return std::make_shared<LastExpiryArticles>(); },
    { .name = "lastExpiryArticlesProvider", .autoDispose = true });

const state::StreamProvider<SharedExpiryArticles> expiryArticlesReadProvider(
    [](state::Ref& ref, state::StreamSink<SharedExpiryArticles> sink) {
        // The watches are all made here, before the worker starts; the worker gets only the
        // values.
        SharedLotsByProduct lots = ref.watch(loadedLotsValueProvider);
        QString day = ref.watch(catalogStoreDayProvider);
        std::shared_ptr<LastExpiryArticles> last = ref.watch(lastExpiryArticlesProvider);
        if (!lots) {
            sink.add(noExpiryArticles());
            return;
        }
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object there is nothing to post the result back to, so it is
        // worked out in place.
        if (!app) {
            sink.add(last->keep(expiryArticlesOf(*lots, day)));
            return;
        }
        // The lots are a value nobody changes: a worker reads them beside every screen. A
        // result that comes after the lots or the day changed again is dropped by the sink.
        QThreadPool::globalInstance()->start([app, sink, lots = std::move(lots), day = std::move(day), last] {
            // Runs on the pool's thread. The sink is not touched there: the queued call adds the
            // result on the thread of `app`.
            SharedExpiryArticles articles = last->keep(expiryArticlesOf(*lots, day));
            QMetaObject::invokeMethod(
                app, [sink, articles = std::move(articles)] { sink.add(articles); }, Qt::QueuedConnection);
        });
    },
    { .name = "expiryArticlesReadProvider", .autoDispose = true });

} // namespace

const state::Provider<SharedExpiryArticles> expiryArticlesProvider(
    [](state::Ref& ref) {
        const state::AsyncValue<SharedExpiryArticles> read = ref.watch(expiryArticlesReadProvider);
        // Never null, which lets catalogProductPageProvider dereference it without a check.
        return read.hasValue() && read.value() ? read.value() : noExpiryArticles();
    },
    { .name = "expiryArticlesProvider", .autoDispose = true });

ProductPageRequest ProductPageAnchors::narrowingOf(const ProductPageRequest& request)
{
    // Page and anchor are blanked so that two requests for one narrowing compare equal: page 3
    // with an anchor and page 4 without one both become page 0 with none.
    ProductPageRequest narrowing = request;
    narrowing.page = 0;
    narrowing.after.reset();
    return narrowing;
}

std::optional<ProductPageAnchor> ProductPageAnchors::anchorFor(const ProductPageRequest& request) const
{
    // The page number is not compared, so the caller gets the end of whichever page was kept last.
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
    // m_narrowing says what both other fields belong to, so the three must change together. The
    // counts are a copy of the page without its rows.
    m_narrowing = narrowingOf(request);
    m_anchor = anchorAfter(page);
    ProductPage counts = page;
    counts.items.clear();
    counts.lastKey.reset();
    m_counts = std::move(counts);
}

// The object is changed in place behind an unchanged pointer, so keep() does not make the page
// provider, which watches it, run again.
const state::Provider<std::shared_ptr<ProductPageAnchors>> productPageAnchorsProvider(
    [](state::Ref&) { return std::make_shared<ProductPageAnchors>(); },
    { .name = "productPageAnchorsProvider", .autoDispose = true });

const state::StreamProviderFamily<ProductPage, QString> catalogProductPageProvider(
    [](state::Ref& ref, const QString& languageCode, state::StreamSink<ProductPage> sink) {
        const ProductFilter filter = ref.watch(productFilterProvider);
        // A new page stream only when the sets changed by value (the provider compares them).
        const SharedExpiryArticles articles = ref.watch(expiryArticlesProvider);
        std::shared_ptr<CatalogRepository> catalog = ref.watch(catalogRepositoryProvider);
        std::shared_ptr<ProductPageAnchors> anchors = ref.watch(productPageAnchorsProvider);
        ProductPageRequest request { filter.categoryId, articles->expired, articles->soon, languageCode, filter.page,
            filter.query, filter.status, std::nullopt };
        // After page 1 was shown, setPage(2) runs this again: the narrowing is equal, so the
        // request gets the end of page 1 and the counts of that page.
        request.after = anchors->anchorFor(request);
        std::optional<ProductPage> counts = anchors->countsFor(request);
        // The listener holds its own copy of the request. It keeps the page before adding it, so
        // the anchor is up to date when a watcher sees the page.
        WatchListener<ProductPage> listener
            = streamHandler<ProductPage>(sink, [sink, anchors, request](const ProductPage& page) {
                  anchors->keep(request, page);
                  sink.add(page);
              });
        if (!anchors->anyCounted()) {
            // A list that opens shows its first rows at once, read by the sort-key table on this
            // connection, while the counting pass over the catalogue runs on a worker.
            try {
                // These rows are not given to keep(): they have no counts, and countsFor would
                // hand that on to later pages.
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
    // Replaces the earlier choice of this store and leaves those of other stores.
    QHash<QString, RememberedChoice> next = state();
    next.insert(storeId, RememberedChoice { categoryId, unit });
    setState(std::move(next));
}

// No autoDispose here, so the choice outlives the form that made it.
const state::NotifierProvider<ProductFormMemory> productFormMemoryProvider(
    state::ProviderOptions { .name = "productFormMemoryProvider" });

} // namespace tarlex
