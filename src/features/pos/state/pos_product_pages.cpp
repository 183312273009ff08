#include "features/pos/state/pos_product_pages.h"

#include "core/state/provider_container.h"
#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/watch_stream.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"

#include <QHashFunctions>

#include <algorithm>

namespace tarlex::pos {

namespace {

using PagesValue = state::AsyncValue<PosProductPages>;

template <class T> const T& loadedOr(const state::AsyncValue<T>& value, const T& fallback)
{
    return value.hasValue() ? value.value() : fallback;
}

} // namespace

std::vector<PosProduct> tillSortedPages(const PosProductPages& pages, const QString& languageCode)
{
    std::vector<std::vector<PosProduct>> sorted {};
    sorted.reserve(pages.pages.size());
    for (const PosProductPage& shared : pages.pages) {
        const std::vector<PosProduct>& page = shared.products();
        std::vector<std::pair<QString, const PosProduct*>> named {};
        named.reserve(page.size());
        for (const PosProduct& product : page)
            named.emplace_back(pickI18n(product.nameI18n, languageCode).toLower(), &product);
        // Stable, so that equal names keep the page's order from one call to the next.
        std::stable_sort(named.begin(), named.end(),
            [](const auto& a, const auto& b) { return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0; });
        std::vector<PosProduct> copy {};
        copy.reserve(named.size());
        for (const auto& entry : named)
            copy.push_back(*entry.second);
        sorted.push_back(std::move(copy));
    }
    return mergePages(sorted, [](const PosProduct& product) { return product.id; });
}

size_t qHash(const PosPageKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.categoryId.value_or(QString()), key.categoryId.has_value(), key.page, key.text);
}

const state::Provider<PosFilterKey> posFilterKeyProvider(
    [](state::Ref& ref) {
        const PosFilter filter = ref.watch(posFilterProvider);
        return PosFilterKey { filter.text.trimmed(), filter.categoryId };
    },
    { .name = "posFilterKeyProvider", .autoDispose = true });

int64_t PosPagesController::build(state::Ref& ref)
{
    ref.watch(posFilterKeyProvider);
    return 1;
}

int64_t PosPagesController::more()
{
    setState(state() + 1);
    return state();
}

const state::NotifierProvider<PosPagesController> posPagesProvider(
    state::ProviderOptions { .name = "posPagesProvider", .autoDispose = true });

int64_t PosPageWindowController::build(state::Ref& ref)
{
    ref.watch(posFilterKeyProvider);
    return 0;
}

void PosPageWindowController::show(int64_t page)
{
    if (page != state())
        setState(std::max<int64_t>(0, page));
}

const state::NotifierProvider<PosPageWindowController> posPageWindowProvider(
    state::ProviderOptions { .name = "posPageWindowProvider", .autoDispose = true });

bool posPageHeld(int64_t page, int64_t pageCount, int64_t shownPage)
{
    return page == pageCount - 1 || (page >= shownPage - kPosPagesBefore && page <= shownPage + kPosPagesAfter);
}

const state::StreamProviderFamily<std::vector<ProductListItem>, PosPageKey> posRawPageProvider(
    [](state::Ref& ref, const PosPageKey& key, state::StreamSink<std::vector<ProductListItem>> sink) {
        ProductListQuery query;
        if (!key.text.isEmpty())
            query.query = key.text;
        query.categoryId = key.categoryId;
        query.limit = kPosProductPageSize;
        query.offset = key.page * kPosProductPageSize;
        // The first pages read at once when asked for; every page reads again on a worker after
        // a write (each sale moves stock), and keeps its rows meanwhile: a re-read under way is
        // not a list loading, and the page's products are made again only when its rows come.
        const bool far = key.page >= kPosWorkerPageFrom;
        std::shared_ptr<CatalogQueryRepository> catalog = ref.watch(catalogQueryRepositoryProvider);
        keepWatch(ref,
            catalog->watchProducts(query,
                WatchListener<std::vector<ProductListItem>>([sink](const auto& rows) { sink.add(rows); }, {},
                    [sink](std::exception_ptr error) { sink.addError(std::move(error)); }),
                WatchOptions { .weight = ReadWeight::heavy, .firstRunInPlace = !far }),
            catalog);
    },
    { .name = "posRawPageProvider", .autoDispose = true });

const state::ProviderFamily<state::AsyncValue<PosProductPage>, PosPageKey> posPageProductsProvider(
    [](state::Ref& ref, const PosPageKey& key) -> state::AsyncValue<PosProductPage> {
        using Value = state::AsyncValue<PosProductPage>;
        const auto raw = ref.watch(posRawPageProvider(key));
        const auto setup = ref.watch(posSetupProvider);
        if (!raw.hasValue())
            return raw.hasError() ? Value::error(*raw.error()) : Value::loading();
        if (!setup.hasValue() || !setup.value())
            return setup.hasError() ? Value::error(*setup.error()) : Value::loading();

        // Offers and units are watched too, so a product shows its offer once the rules
        // have loaded rather than only after the next change of the list.
        static const QHash<QString, std::vector<PromotionRule>> noRules;
        static const std::vector<StoreUnitRow> noUnits;
        static const std::vector<PromotionRule> none;
        const QHash<QString, std::vector<PromotionRule>> rules = loadedOr(ref.watch(promotionRulesProvider), noRules);
        const std::vector<StoreUnitRef> units = storeUnitRefsOf(loadedOr(ref.watch(storeUnitsProvider), noUnits));
        const PosSetup& s = *setup.value();
        const std::optional<RateContext> rate = s.rateContext();
        std::vector<PosProduct> products;
        products.reserve(raw.value().size());
        for (const ProductListItem& item : raw.value()) {
            const auto found = rules.constFind(item.product.id);
            std::optional<PosProduct> product
                = posProductFrom(item, s.currency, rate, found == rules.constEnd() ? none : *found, units);
            if (product)
                products.push_back(std::move(*product));
        }
        return Value::data(PosProductPage(std::move(products), int64_t(raw.value().size())));
    },
    { .name = "posPageProductsProvider", .autoDispose = true });

const state::Provider<PagesValue> posProductPagesProvider(
    [](state::Ref& ref) -> PagesValue {
        const PosFilterKey filter = ref.watch(posFilterKeyProvider);
        const auto setup = ref.watch(posSetupProvider);
        const int64_t pageCount = ref.watch(posPagesProvider);
        const int64_t shown = ref.watch(posPageWindowProvider);
        // Each page is made once by its own provider and shared here, so one more page costs
        // one page, not all the pages loaded before it. Every held page is watched at once, so
        // its query starts also while the setup still loads; a page far from view is not
        // watched, so that its provider, its query and its products go, and a write re-runs
        // the queries of the held pages only.
        std::vector<std::optional<state::AsyncValue<PosProductPage>>> made;
        made.reserve(size_t(pageCount));
        for (int64_t page = 0; page < pageCount; ++page) {
            if (posPageHeld(page, pageCount, shown))
                made.emplace_back(
                    ref.watch(posPageProductsProvider(PosPageKey { filter.categoryId, page, filter.text })));
            else
                made.emplace_back(std::nullopt);
        }

        if (setup.hasError())
            return PagesValue::error(*setup.error());
        if (!setup.hasValue())
            return PagesValue::loading();
        if (!setup.value())
            return PagesValue::data(PosProductPages(std::vector<PosProductPage> {}, false, false));
        for (const auto& page : made) {
            if (page && page->hasError() && !page->hasValue())
                return PagesValue::error(*page->error());
        }
        // The list loads until a page has come; a page coming back into view while others
        // stand is only a parked page a moment longer.
        if (std::none_of(made.begin(), made.end(), [](const auto& page) { return page && page->hasValue(); }))
            return PagesValue::loading();

        std::vector<PosProductPage> pages;
        pages.reserve(made.size());
        bool loadingMore = false;
        int64_t lastRows = 0;
        for (size_t index = 0; index < made.size(); ++index) {
            const auto& page = made[index];
            const bool last = index + 1 == made.size();
            // A page asked for again after it was parked stays parked until it has loaded;
            // only the last page asked for, loading, is more on its way.
            if (!page || (!page->hasValue() && !last)) {
                pages.push_back(PosProductPage::parked());
                continue;
            }
            if (!page->hasValue()) {
                loadingMore = true;
                break;
            }
            lastRows = page->value().rows();
            pages.push_back(page->value());
        }
        const bool hasMore = loadingMore || hasMorePages(lastRows);
        return PagesValue::data(PosProductPages(std::move(pages), hasMore, loadingMore));
    },
    { .name = "posProductPagesProvider", .autoDispose = true });

const state::Provider<state::AsyncValue<std::vector<PosProduct>>> posProductsProvider(
    [](state::Ref& ref) {
        using Value = state::AsyncValue<std::vector<PosProduct>>;
        const PagesValue pages = ref.watch(posProductPagesProvider);
        if (pages.hasError())
            return Value::error(*pages.error());
        if (!pages.hasValue())
            return Value::loading();
        return Value::data(pages.value().merged());
    },
    { .name = "posProductsProvider", .autoDispose = true });

void posLoadMore(state::ProviderContainer& container)
{
    const PagesValue pages = container.read(posProductPagesProvider);
    if (!pages.hasValue() || !pages.value().hasMore || pages.value().loadingMore)
        return;
    container.notifier(posPagesProvider).more();
}

} // namespace tarlex::pos
