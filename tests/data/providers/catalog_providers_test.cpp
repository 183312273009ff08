/*
 * Checks the catalog's providers against a real SQLite file in a temporary directory. The tests
 * write rows through the container's own database, let the event loop run and read a provider
 * again, while a listener kept by the fixture holds that provider alive between the steps. What a
 * read returns is a snapshot, so a test reads anew after a write instead of looking at an earlier
 * result.
 */
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/catalog_page_providers.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/data_providers.h"
#include "data/providers/unit_providers.h"
#include "support/event_loop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace catalog_providers_test {

using namespace tarlex;
using namespace tarlex::state;
using tarlex::test::drainEvents;
using tarlex::test::processEventsUntil;

namespace {

class CatalogProviders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scheduler drops the callback it is given, so work the container defers that way does
        // not run by itself; a test that needs disposals calls flushDisposals().
        container = std::make_unique<ProviderContainer>(
            std::vector<Override> { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) },
            ContainerOptions { .scheduler = [](std::function<void()>) {} });
        app = container->read(appDatabaseProvider).get();
    }
    // A write as the repositories make it: one transaction that records the table it wrote.
    void exec(const QString& sql, const std::vector<SqlValue>& args = {})
    {
        // The table is the word after "INTO " or, without one, the word from position 7, just past
        // "UPDATE ". So "INSERT OR REPLACE INTO currencies (code" gives currencies and "UPDATE
        // stores SET" gives stores. A statement of another form would mark a wrong name.
        const qsizetype into = sql.indexOf(QLatin1String("INTO "));
        const QString table = (into >= 0 ? sql.mid(into + 5) : sql.mid(7)).section(QLatin1Char(' '), 0, 0);
        app->db().transaction([&] {
            app->db().execute(sql, args);
            app->db().markWritten(table);
        });
    }
    void addStore(const QString& businessType = QStringLiteral("SUPERMARKET"))
    {
        insert(app->db(), app->stores(),
            StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"),
                QStringLiteral("IQD"), QDateTime::fromMSecsSinceEpoch(1000)));
        exec(QStringLiteral("UPDATE stores SET business_type_key = ?"), { businessType });
    }
    // Needs the store s1 from addStore(). REPLACE overwrites a currency row that is already there,
    // while the link to the store is a plain INSERT, meant for a code the store does not have yet.
    void addCurrency(const QString& code, int64_t digits, int64_t order, bool primary = false)
    {
        exec(QStringLiteral("INSERT OR REPLACE INTO currencies (code, symbol, minor_units, rounding_step_minor, "
                            "name_i18n) VALUES (?, ?, ?, 1, '{}')"),
            { code, code, digits });
        exec(QStringLiteral("INSERT INTO store_currencies (store_id, currency_code, is_primary, display_order, "
                            "is_active) VALUES ('s1', ?, ?, ?, 1)"),
            { code, int64_t(primary), order });
    }
    // The subscription is stored before the events are drained, so the provider is live while its
    // first rows come in and goes on following later writes. A second call for the same provider
    // adds another listener.
    template <class P> auto watchValue(const P& provider)
    {
        subscriptions.push_back(container->listen(provider, [](const auto*, const auto&) {}));
        drainEvents();
        return container->read(provider);
    }

    // Destruction runs from the bottom up: the subscriptions end before their container, and the
    // container lets go of the database before the directory with its file is removed.
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> container;
    AppDatabase* app = nullptr;
    std::vector<Subscription> subscriptions;
};

TEST_F(CatalogProviders, TheContextGathersTheStoreAndItsCurrencies)
{
    // With no store row the context is an error, not a value still loading.
    EXPECT_TRUE(watchValue(catalogContextProvider).hasError());

    addStore();
    addCurrency(QStringLiteral("IQD"), 3, 1, true); // the built-in table wins: 0 digits
    drainEvents();
    AsyncValue<CatalogContext> context = watchValue(catalogContextProvider);
    ASSERT_TRUE(context.hasValue());
    EXPECT_EQ(context.value().rate, std::nullopt);
    EXPECT_EQ(context.value().minorUnitsOf(QStringLiteral("IQD")), 0);
    EXPECT_EQ(context.value().minorUnitsOf(QStringLiteral("QQQ")), 2);
    EXPECT_FALSE(context.value().isTerminal);
    EXPECT_EQ(context.value().profile().key, QStringLiteral("SUPERMARKET"));

    // A store currency nobody knows is registered with its own digits; one whose digits no
    // currency has stays unknown.
    addCurrency(QStringLiteral("KWZ"), 3, 2);
    addCurrency(QStringLiteral("BAD"), 19, 3);
    exec(QStringLiteral("INSERT INTO exchange_rates (id, store_id, base_code, quote_code, rate_micros, effective_from) "
                        "VALUES ('r1', 's1', 'KWZ', 'IQD', 4200000, 5)"));
    drainEvents();
    // The rate may arrive later than the currencies, so the wait asks for the rate itself, and for
    // hasValue() first because value() needs one.
    ASSERT_TRUE(processEventsUntil([&] {
        const AsyncValue<CatalogContext> next = container->read(catalogContextProvider);
        return next.hasValue() && next.value().rate.has_value();
    }));
    context = container->read(catalogContextProvider);
    EXPECT_EQ(context.value().rate, (RateContext { QStringLiteral("KWZ"), QStringLiteral("IQD"), 4200000 }));
    // tryGetCurrency() takes no container, so KWZ is registered outside this one and may still be
    // known to tests that run later in the same process.
    EXPECT_EQ(tryGetCurrency(QStringLiteral("KWZ")).value_or(Currency {}).minorUnits, 3);
    EXPECT_EQ(context.value().minorUnitsOf(QStringLiteral("KWZ")), 3);
    EXPECT_FALSE(tryGetCurrency(QStringLiteral("BAD")));
    EXPECT_EQ(context.value().minorUnitsOf(QStringLiteral("BAD")), 2);
    EXPECT_EQ(context.value().currencyCodes().front(), QStringLiteral("IQD"));

    // Without its primary and active flags IQD still heads the list; the store row made by
    // addStore() goes on naming it.
    exec(QStringLiteral("UPDATE store_currencies SET is_primary = 0 WHERE currency_code = 'IQD'"));
    exec(QStringLiteral("UPDATE store_currencies SET is_active = 0 WHERE currency_code = 'IQD'"));
    drainEvents();
    context = container->read(catalogContextProvider);
    ASSERT_TRUE(context.hasValue());
    EXPECT_EQ(context.value().currencyCodes().front(), QStringLiteral("IQD"));
    EXPECT_EQ(context.value().category(QStringLiteral("none")), std::nullopt);
}

TEST_F(CatalogProviders, UnitTextsAndOfferedUnits)
{
    // For a business type nobody knows, the offered units below must begin with those of the
    // SUPERMARKET profile.
    addStore(QStringLiteral("NO-SUCH-TYPE"));
    const QString customId = QStringLiteral("0190a1b2-0000-7000-8000-000000000001");
    // Before the rows arrive a custom key is unknown (its texts are the piece's).
    EXPECT_EQ(container->read(unitTextProvider).def(customId).kind, UnitKind::unknown);

    // Names are not tidied: the first comes back with the spaces around it, and the second row,
    // whose name is only spaces, still counts, so refs() holds 2.
    exec(QStringLiteral("INSERT INTO store_units (id, store_id, builtin_key, name, allows_decimal, is_active, "
                        "created_at, updated_at) VALUES (?, 's1', NULL, ' Bunch ', 1, 1, 1, 1)"),
        { customId });
    exec(QStringLiteral("INSERT INTO store_units (id, store_id, builtin_key, name, allows_decimal, is_active, "
                        "created_at, updated_at) VALUES ('blank', 's1', NULL, '   ', 0, 1, 2, 2)"));
    drainEvents();
    const UnitText units = watchValue(unitTextProvider);
    ASSERT_EQ(units.refs().size(), 2u);
    EXPECT_EQ(units.def(customId).kind, UnitKind::custom);
    EXPECT_EQ(units.def(customId).name, std::optional<QString>(QStringLiteral(" Bunch ")));
    EXPECT_TRUE(units.def(customId).decimal);
    EXPECT_EQ(units.def(QStringLiteral("zzz")).kind, UnitKind::unknown);

    const std::vector<QString> supermarket = profileFor(QStringLiteral("SUPERMARKET")).units;
    std::vector<QString> offered = watchValue(offeredUnitsProvider(QStringLiteral("hookah")));
    // std::equal reads as many offered units as the profile has, so a shorter list must end the
    // test here.
    ASSERT_GE(offered.size(), supermarket.size());
    EXPECT_TRUE(std::equal(supermarket.begin(), supermarket.end(), offered.begin()));
    EXPECT_EQ(offered.back(), QStringLiteral("hookah"));

    // A unit used only by a deleted product is not offered.
    exec(QStringLiteral("UPDATE store_units SET is_active = 0"));
    // The only product that uses pot is then marked deleted. The check needs a key that is not
    // among the SUPERMARKET units, since those are offered without any product.
    insert(app->db(), app->products(),
        ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), QDateTime::fromMSecsSinceEpoch(1),
            QDateTime::fromMSecsSinceEpoch(1)));
    exec(QStringLiteral("UPDATE products SET unit_key = 'pot', deleted_at = 5"));
    drainEvents();
    offered = container->read(offeredUnitsProvider(std::nullopt));
    EXPECT_EQ(std::count(offered.begin(), offered.end(), QStringLiteral("pot")), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), customId), 0);
}

TEST_F(CatalogProviders, TheFilterNarrowsAndPages)
{
    int notified = 0;
    // This listener keeps one controller alive, so the reference from notifier() stays good until
    // subscriptions.clear(). That call also drops the listener before the local counter it
    // captures is gone.
    subscriptions.push_back(container->listen(productFilterProvider, [&](const auto*, const auto&) { ++notified; }));
    ProductFilterController& filter = container->notifier(productFilterProvider);
    filter.setPage(4);
    filter.setQuery(QStringLiteral("tea"));
    EXPECT_EQ(container->read(productFilterProvider).page, 1);
    filter.setPage(3);
    // The count so far tells the next two steps apart: the repeated query adds 0 to it, the
    // repeated status 1.
    const int before = notified;
    filter.setQuery(QStringLiteral("tea")); // the same text: nothing
    EXPECT_EQ(notified, before);
    EXPECT_EQ(container->read(productFilterProvider).page, 3);
    filter.setStatus(ProductStatusFilter::all); // the same status still goes back to page 1
    EXPECT_EQ(container->read(productFilterProvider).page, 1);
    EXPECT_EQ(notified, before + 1);
    filter.setCategory(QStringLiteral("c1"));
    filter.setStatus(ProductStatusFilter::low);
    // Page 0 is stored as given, not lifted to 1, which makes the return to page 1 by
    // clearNarrowing() visible.
    filter.setPage(0);
    EXPECT_EQ(container->read(productFilterProvider).page, 0);
    filter.clearNarrowing();
    const ProductFilter cleared = container->read(productFilterProvider);
    EXPECT_EQ(cleared.query, QStringLiteral("tea"));
    EXPECT_EQ(cleared.categoryId, std::nullopt);
    EXPECT_EQ(cleared.status, ProductStatusFilter::all);
    EXPECT_EQ(cleared.page, 1);

    // Opened anew, the list starts from the initial filter.
    subscriptions.clear();
    // Losing its last listener only makes the filter due for disposal. The scheduler runs nothing,
    // so the flush is asked for here; the reference taken above must not be used after it.
    container->flushDisposals();
    EXPECT_EQ(container->read(productFilterProvider).query, QString());
}

TEST_F(CatalogProviders, ThePageProviderAndTheRememberedChoices)
{
    addStore();
    insert(app->db(), app->products(),
        ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), QDateTime::fromMSecsSinceEpoch(1),
            QDateTime::fromMSecsSinceEpoch(1)));
    subscriptions.push_back(
        container->listen(catalogProductPageProvider(QStringLiteral("ar")), [](const auto*, const auto&) {}));
    ASSERT_TRUE(processEventsUntil(
        [&] { return container->read(catalogProductPageProvider(QStringLiteral("ar"))).hasValue(); }));
    EXPECT_EQ(container->read(catalogProductPageProvider(QStringLiteral("ar"))).value().total, 1);
    container->notifier(productFilterProvider).setQuery(QStringLiteral("nothing-like-it"));
    // Until the new page arrives a read may still give the old one with a total of 1, so the wait
    // tests the total as well.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto page = container->read(catalogProductPageProvider(QStringLiteral("ar")));
        return page.hasValue() && page.value().total == 0;
    }));
    // The count is read on a worker: its first answer comes through the event loop.
    watchValue(catalogProductTotalProvider);
    ASSERT_TRUE(processEventsUntil([&] { return container->read(catalogProductTotalProvider).hasValue(); }));
    // The filter still holds the text that matches nothing; this total is counted without it and
    // stays 1.
    EXPECT_EQ(container->read(catalogProductTotalProvider).value(), 1);

    ProductFormMemory& memory = container->notifier(productFormMemoryProvider);
    memory.remember(QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("box"));
    memory.remember(QStringLiteral("s2"), std::nullopt, QStringLiteral("kg"));
    // The second choice for s1 replaces the first as a whole, so c1 is forgotten. The choice for
    // s2 stays, as the store id is the key.
    memory.remember(QStringLiteral("s1"), std::nullopt, QStringLiteral("piece"));
    const QHash<QString, RememberedChoice> remembered = container->read(productFormMemoryProvider);
    EXPECT_EQ(remembered.value(QStringLiteral("s1")), (RememberedChoice { std::nullopt, QStringLiteral("piece") }));
    EXPECT_EQ(remembered.value(QStringLiteral("s2")).unit, std::optional<QString>(QStringLiteral("kg")));
}

// The list's next page is read after the last row of the page it showed; the rows are those
// of the offset.
TEST_F(CatalogProviders, TheNextPageStartsAfterTheLastRowShown)
{
    addStore();
    for (int i = 0; i < 120; ++i) {
        // Names run against the ids: p000 is numbered 119 and p119 is numbered 000. Three padded
        // digits make text order equal number order, and the equal times give no order of their
        // own.
        ProductsCompanion row = ProductsCompanion::insert(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("s1"), QDateTime::fromMSecsSinceEpoch(1), QDateTime::fromMSecsSinceEpoch(1));
        row.nameI18n = LocalizedText { { QStringLiteral("ar"),
            QStringLiteral("صنف %1").arg(119 - i, 3, 10, QLatin1Char('0')) } };
        insert(app->db(), app->products(), row);
    }
    const auto page = [&] { return container->read(catalogProductPageProvider(QStringLiteral("ar"))); };
    subscriptions.push_back(
        container->listen(catalogProductPageProvider(QStringLiteral("ar")), [](const auto*, const auto&) {}));
    ASSERT_TRUE(processEventsUntil([&] { return page().hasValue() && page().value().page == 1; }));
    const ProductPage first = page().value();
    std::shared_ptr<ProductPageAnchors> anchors = container->read(productPageAnchorsProvider);
    // Written by hand to match the provider's request for page 2 under the untouched filter. The
    // anchor left by page 1 is found for that narrowing; the changed query in searching finds
    // none.
    ProductPageRequest next { std::nullopt, {}, {}, QStringLiteral("ar"), 2, QString(), ProductStatusFilter::all,
        std::nullopt };
    EXPECT_EQ(anchors->anchorFor(next), anchorAfter(first));
    ProductPageRequest searching = next;
    searching.query = QStringLiteral("x");
    EXPECT_EQ(anchors->anchorFor(searching), std::nullopt) << "another narrowing";

    container->notifier(productFilterProvider).setPage(2);
    ASSERT_TRUE(processEventsUntil([&] { return page().hasValue() && page().value().page == 2; }));
    EXPECT_EQ(page().value(), readProductPage(app->db(), next));
    // With 50 rows to a page, page 1 shows the numbers 000 to 049, which are p119 down to p070.
    // Page 2 starts at 050, and 119 - 69 = 50 makes that p069.
    EXPECT_EQ(page().value().items.front().product.id, QStringLiteral("p069"));
}

} // namespace

} // namespace catalog_providers_test
