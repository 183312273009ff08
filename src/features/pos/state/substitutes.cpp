/*
 * Finds substitutes in two stages: a catalog watch per ingredient supplies the rows, and a
 * provider per key combines them with the till's setup, promotion rules and store units. Between
 * the two, a pure function converts rows to till products, lets the matching rule choose and order
 * them, and fetches the chosen till products back by id. The count is taken from that finished
 * list, so number and list rest on the same data.
 */
#include "features/pos/state/substitutes.h"

#include "core/catalog/pharmacy.h"
#include "core/i18n_field.h"
#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/watch_stream.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"

#include <QHash>
#include <QHashFunctions>

#include <nlohmann/json.hpp>

namespace tarlex::pos {

namespace {

// The active products whose search name holds every word of the ingredient (or whose
// barcode is it), by search name; at most the first 200.
const state::StreamProviderFamily<std::vector<ProductListItem>, QString> substituteCandidatesProvider(
    [](state::Ref& ref, const QString& ingredient, state::StreamSink<std::vector<ProductListItem>> sink) {
        // The ingredient alone is the argument here, so keys that differ only in product or
        // strength share one catalog watch.
        ProductListQuery query;
        query.query = ingredient;
        query.limit = kSubstituteCandidateLimit;
        followWatch(ref, ref.watch(catalogQueryRepositoryProvider), sink,
            [query](CatalogQueryRepository& catalog, auto listener) {
                return catalog.watchProducts(query, std::move(listener));
            });
    },
    { .name = "substituteCandidatesProvider", .autoDispose = true });

} // namespace

size_t qHash(const SubstituteKey& key, size_t seed) noexcept
{
    // An absent strength and an empty one are different keys but give the same string here;
    // hashing has_value() as well keeps them apart.
    return qHashMulti(seed, key.id, key.ingredient, key.strength.value_or(QString()), key.strength.has_value());
}

std::optional<SubstituteKey> substituteKeyOf(const PosProduct& product)
{
    if (!product.pharmacy || !product.pharmacy->activeIngredient)
        return std::nullopt;
    const QString& ingredient = *product.pharmacy->activeIngredient;
    // Trimming serves this test only. The key keeps the ingredient as stored, so the same word
    // with a trailing space makes a separate key.
    if (ingredient.trimmed().isEmpty())
        return std::nullopt;
    return SubstituteKey { product.id, ingredient, product.pharmacy->strength };
}

std::vector<PosSubstitute> substitutesOf(const SubstituteKey& key, const std::vector<ProductListItem>& items,
    const SubstituteConversion& convert, const QString& locale)
{
    QHash<QString, PosProduct> products;
    std::vector<SubstituteCandidate> candidates;
    for (const ProductListItem& item : items) {
        // An item that cannot be converted is left out of both collections, so the matching rule
        // never sees a product the till could not sell.
        std::optional<PosProduct> product = convert(item);
        if (!product)
            continue;
        SubstituteCandidate candidate;
        candidate.id = item.product.id;
        candidate.name = pickI18n(item.product.nameI18n, locale);
        candidate.attributes = item.product.attributes;
        candidate.active = item.product.isActive;
        candidate.deleted = item.product.deletedAt.has_value();
        candidate.tracked = item.product.stockTracked;
        candidate.stockMilli = item.stockMilli;
        candidate.priceMinor = product->priceMinor;
        candidates.push_back(std::move(candidate));
        // The product is moved away here, so its price has to be read before this point.
        products.insert(item.product.id, std::move(*product));
    }

    // Only the id and the two attributes describe what is sought. This function does not itself
    // drop the key's own product from the items; the id is handed to the matching rule for that.
    SubstituteCandidate sought;
    sought.id = key.id;
    sought.attributes = nlohmann::ordered_json::object();
    sought.attributes["activeIngredient"] = key.ingredient.toStdString();
    if (key.strength)
        sought.attributes["strength"] = key.strength->toStdString();

    std::vector<PosSubstitute> substitutes;
    for (const SubstituteCandidate& match : substitutesFor(sought, candidates)) {
        const auto found = products.constFind(match.id);
        if (found == products.constEnd())
            continue;
        // Products that are out of stock stay in the list, marked as not available.
        substitutes.push_back(PosSubstitute { found.value(), match.inStock() });
    }
    return substitutes;
}

const state::ProviderFamily<state::AsyncValue<std::vector<PosSubstitute>>, SubstituteKey> posSubstitutesProvider(
    [](state::Ref& ref, const SubstituteKey& key) {
        using Value = state::AsyncValue<std::vector<PosSubstitute>>;
        // Both sources are watched before any early return, so a change in either one rebuilds the
        // list, whichever was missing before.
        const auto candidates = ref.watch(substituteCandidatesProvider(key.ingredient));
        const auto setup = ref.watch(posSetupProvider);
        if (candidates.hasError())
            return Value::error(*candidates.error());
        if (!candidates.hasValue() || !setup.hasValue())
            return Value::loading();
        // The setup has loaded but there is no store: that is a finished, empty answer, not
        // loading.
        if (!setup.value())
            return Value::data({});

        // Rules and units are not waited for. Until they load, the list is built without
        // promotions and store units, and watching them rebuilds it when they arrive.
        const auto rules = ref.watch(promotionRulesProvider);
        const auto units = ref.watch(storeUnitsProvider);
        const std::vector<StoreUnitRef> unitRefs
            = units.hasValue() ? storeUnitRefsOf(units.value()) : std::vector<StoreUnitRef> {};
        const PosSetup& loaded = *setup.value();
        const std::optional<RateContext> rate = loaded.rateContext();
        const QHash<QString, std::vector<PromotionRule>> ruleMap
            = rules.hasValue() ? rules.value() : QHash<QString, std::vector<PromotionRule>> {};
        // Captures locals by reference, which holds because substitutesOf calls it before this
        // function returns. It must not be stored for later.
        const SubstituteConversion convert = [&](const ProductListItem& item) {
            return posProductFrom(item, loaded.currency, rate, ruleMap.value(item.product.id), unitRefs);
        };
        try {
            return Value::data(substitutesOf(key, candidates.value(), convert, loaded.store.displayLocale));
        } catch (...) {
            return Value::error(state::ProviderError::fromCurrentException("posSubstitutesProvider"));
        }
    },
    { .name = "posSubstitutesProvider", .autoDispose = true });

const state::ProviderFamily<int64_t, SubstituteKey> posSubstituteCountProvider(
    [](state::Ref& ref, const SubstituteKey& key) -> int64_t {
        const auto substitutes = ref.watch(posSubstitutesProvider(key));
        // An error counts as 0 too, so this number alone does not tell a failed search from one
        // without matches.
        if (!substitutes.hasValue())
            return 0;
        int64_t count = 0;
        for (const PosSubstitute& substitute : substitutes.value()) {
            if (substitute.available)
                ++count;
        }
        return count;
    },
    { .name = "posSubstituteCountProvider", .autoDispose = true });

} // namespace tarlex::pos
