/*
 * Feeds the till from the repositories: watched queries push rows into stream providers, and plain
 * providers derive small values from them. Most streams use followWatch; keepWatch serves where
 * the code builds the watch itself or reshapes its rows. Changes travel by ref.watch, from the
 * setup through the terminal id to the open shift, and from the categories to their colours. The
 * foreign price providers pass loading and errors on, while the colours and the terminal id
 * flatten both to an empty value.
 */
#include "features/pos/state/pos_providers.h"

#include "app_state/session/app_session.h"
#include "core/catalog/category_color.h"
#include "core/time/monotonic_clock.h"
#include "data/db/store_unit_store.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/held_cart_repository_provider.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/catalog_repository.h"
#include "features/pos/state/pos_setup_providers.h"

#include <QHashFunctions>

#include <algorithm>

namespace tarlex::pos {

namespace {

// Gives the fallback while there is no value, be it loading or failed. The result refers into one
// of the two arguments, so both must outlive its use.
template <class T> const T& valueOr(const state::AsyncValue<T>& value, const T& fallback)
{
    return value.hasValue() ? value.value() : fallback;
}

} // namespace

const state::StreamProvider<QHash<QString, std::vector<PromotionRule>>> promotionRulesProvider(
    [](state::Ref& ref, state::StreamSink<QHash<QString, std::vector<PromotionRule>>> sink) {
        followWatch(
            ref, ref.watch(promotionRepositoryProvider), sink, [](PromotionRepository& promotions, auto listener) {
                return promotions.watchRulesByProduct(std::move(listener));
            });
    },
    { .name = "promotionRulesProvider", .autoDispose = true });

// Unknown and empty are kept apart: nullopt means the rules have no value, an empty set that they
// are loaded and there are none. A rule may stand under several products and the set folds the
// repeats, so rule A on two products and B on one give {A, B}.
std::optional<QSet<QString>> livePromotionIdsOf(
    const state::AsyncValue<QHash<QString, std::vector<PromotionRule>>>& rules)
{
    if (!rules.hasValue())
        return std::nullopt;
    QSet<QString> ids;
    for (const std::vector<PromotionRule>& list : rules.value()) {
        for (const PromotionRule& rule : list)
            ids.insert(rule.id);
    }
    return ids;
}

const state::StreamProvider<std::vector<CategoryRow>> posCategoriesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<CategoryRow>> sink) {
        followWatch(
            ref, ref.watch(categoryRepositoryProvider), sink, [](CategoryRepository& categories, auto listener) {
                return categories.watchCategories(std::move(listener));
            });
    },
    { .name = "posCategoriesProvider", .autoDispose = true });

std::optional<QColor> categoryColorOf(const QString& code)
{
    // The till leaves a button whose code does not read in its own colour.
    const std::optional<uint32_t> value = readHexColor(code);
    if (!value)
        return std::nullopt;
    // The top byte of a QRgb is the alpha, the low 24 bits the colour: "1A2B3C" reads as 0x1A2B3C
    // and becomes 0xFF1A2B3C, fully opaque.
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000U | *value));
}

const state::Provider<QHash<QString, QColor>> posCategoryColorsProvider(
    [](state::Ref& ref) {
        // Static because valueOr may return a reference to it; without category rows the loop runs
        // over this list and the map stays empty.
        static const std::vector<CategoryRow> none;
        QHash<QString, QColor> colors;
        const auto categories = ref.watch(posCategoriesProvider);
        for (const CategoryRow& category : valueOr(categories, none)) {
            if (const std::optional<QColor> color = categoryColorOf(category.colorCode))
                colors.insert(category.id, *color);
        }
        return colors;
    },
    { .name = "posCategoryColorsProvider", .autoDispose = true });

const state::StreamProvider<bool> posStoreHasImagesProvider(
    [](state::Ref& ref, state::StreamSink<bool> sink) {
        std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        // One probe of the products with a picture; the provider passes the flag on only when it
        // changes. Until that index is made (a restored or copied file, after the first screen)
        // the question reads every product: then on a worker.
        const ReadWeight weight
            = CatalogRepository::productImageProbeIndexed(db->db()) ? ReadWeight::light : ReadWeight::heavy;
        // The weight is settled once for each build of the provider; later runs of this query keep
        // it.
        keepWatch(ref,
            std::make_unique<WatchedQuery<bool>>(
                db->db(), TableSet { QStringLiteral("products") },
                [](Database& database) { return CatalogRepository::anyProductHasImage(database); },
                streamListener(sink), WatchOptions { .weight = weight }),
            db);
    },
    { .name = "posStoreHasImagesProvider", .autoDispose = true });

const state::StreamProvider<std::vector<QString>> pricedCurrenciesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<QString>> sink) {
        const auto store = ref.watch(posStoreProvider);
        if (store.hasError()) {
            sink.addError(std::make_exception_ptr(*store.error()));
            return;
        }
        // Nothing is sent while the store loads, so this provider stays loading too; the store's
        // first value runs the function again.
        if (!store.hasValue())
            return;
        // A loaded but absent store is an answer of its own: the empty list, which
        // posStoreHasForeignPricesProvider turns into false rather than loading.
        if (!store.value()) {
            sink.add({});
            return;
        }
        const QString primary = store.value()->primaryCurrencyCode;
        followWatch(
            ref, ref.watch(currencyRepositoryProvider), sink, [primary](CurrencyRepository& repository, auto listener) {
                return repository.watchPricedCurrencies(primary, std::move(listener));
            });
    },
    { .name = "pricedCurrenciesProvider", .autoDispose = true });

const state::Provider<state::AsyncValue<bool>> posStoreHasForeignPricesProvider(
    [](state::Ref& ref) {
        using Value = state::AsyncValue<bool>;
        const auto priced = ref.watch(pricedCurrenciesProvider);
        if (priced.hasError())
            return Value::error(*priced.error());
        if (!priced.hasValue())
            return Value::loading();
        return Value::data(!priced.value().empty());
    },
    { .name = "posStoreHasForeignPricesProvider", .autoDispose = true });

const state::Provider<std::optional<QString>> posTerminalIdProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        const auto setup = ref.watch(posSetupProvider);
        // Two layers are checked: the async value, then the optional inside it, which is empty
        // when there is no store row.
        if (!setup.hasValue() || !setup.value())
            return std::nullopt;
        return setup.value()->terminalId;
    },
    { .name = "posTerminalIdProvider", .autoDispose = true });

const state::StreamProvider<std::optional<ShiftRow>> posOpenShiftProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<ShiftRow>> sink) {
        const std::optional<QString> terminalId = ref.watch(posTerminalIdProvider);
        const std::optional<app_state::SessionUser> user = ref.watch(app_state::currentUserProvider);
        // Past this check at least one of the two is set, which is what allows user to be
        // dereferenced below when there is no terminal.
        if (!terminalId && !user) {
            sink.add(std::nullopt);
            return;
        }
        // With a terminal its shift counts; a device without one follows the member's.
        const std::optional<QString> userId = terminalId ? std::nullopt : std::optional<QString>(user->userId);
        // Exactly one id reaches the query: terminal T1 with member U7 gives (T1, none), no
        // terminal gives (none, U7).
        followWatch(ref, ref.watch(shiftRepositoryProvider), sink,
            [terminalId, userId](ShiftRepository& shifts, auto listener) {
                return shifts.watchCurrentOpenShift(terminalId, userId, std::move(listener));
            });
    },
    { .name = "posOpenShiftProvider", .autoDispose = true });

const state::StreamProvider<PosHeldCartList> posHeldCartsProvider(
    [](state::Ref& ref, state::StreamSink<PosHeldCartList> sink) {
        std::shared_ptr<HeldCartRepository> held = ref.watch(heldCartRepositoryProvider);
        // The rows change type on the way: each read is copied into a fresh const list, and the
        // shared pointer then lets watchers hold it without copying the carts again.
        keepWatch(ref,
            held->watchHeld(streamHandler<std::vector<HeldCart>>(sink,
                [sink](const std::vector<HeldCart>& carts) {
                    sink.add(std::make_shared<const std::vector<HeldCart>>(carts));
                })),
            held);
    },
    { .name = "posHeldCartsProvider", .autoDispose = true });

const state::StreamProvider<int64_t> posHeldCountProvider(
    [](state::Ref& ref, state::StreamSink<int64_t> sink) {
        followWatch(ref, ref.watch(heldCartRepositoryProvider), sink,
            [](HeldCartRepository& held, auto listener) { return held.watchCount(std::move(listener)); });
    },
    { .name = "posHeldCountProvider", .autoDispose = true });

const state::Provider<PosKeyClock> posKeyClockProvider(
    [](state::Ref&) -> PosKeyClock {
        // The returned function shares ownership of the stopwatch, so copies of the clock count
        // from the same start and two readings can be subtracted. With autoDispose a rebuilt clock
        // would start over.
        auto stopwatch = std::make_shared<const Stopwatch>();
        return [stopwatch] { return std::chrono::microseconds(stopwatch->elapsedMicros()); };
    },
    { .name = "posKeyClockProvider" });

} // namespace tarlex::pos
