/*
 * Checks how the till's setup is put together from the store row, its linked currencies with their
 * rates, and the device ids, and what PosSetup derives from them. The fixture tests write rows
 * through TillFixture helpers, drain the event queue so the change travels through the providers,
 * then read the result with setup(). The last two tests work without the fixture: one builds a
 * PosSetup by hand, the other feeds posSetupProvider fixed source values in a container of its
 * own. Amounts are in minor units and rates in millionths, so 1'310'000'000 means 1310 dinar for
 * one dollar.
 */
#include "features/pos/state/pos_setup_providers.h"
#include "till_fixture.h"

#include <gtest/gtest.h>

namespace pos_setup_test {

using namespace tarlex;
using namespace tarlex::pos;

namespace {

// Google Test builds a new fixture for each test, so m_keep starts out inactive and the first
// setup() of a test subscribes.
class PosSetupTest : public tarlex::test::TillFixture {
protected:
    // The setup as the till reads it; a listener keeps it (and its sources) alive.
    std::optional<PosSetup> setup()
    {
        // Subscribes once and reuses that subscription, so a test that writes rows between two
        // calls checks the live update of a running provider and not a fresh build.
        if (!m_keep.isActive())
            m_keep = container->listen(posSetupProvider, [](const auto*, const auto&) {});
        const auto value = container->read(posSetupProvider);
        // An error or a loading state comes back as nullopt, just like a till without a store;
        // this expectation is what tells them apart, and it prints the reason.
        EXPECT_TRUE(value.hasValue()) << (value.hasError() ? value.error()->what() : "loading");
        return value.hasValue() ? value.value() : std::nullopt;
    }
    // A store in dinar (no minor digits) with the primary currency row.
    void dinarStore(const std::function<void(StoresCompanion&)>& change = {})
    {
        addStore(change);
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }

    // A member of the derived fixture is destroyed before the TillFixture base, so the
    // subscription ends while the base is still whole.
    state::Subscription m_keep;
};

// A missing store is a loaded value that holds nullopt, not an error: setup() itself would fail
// the test on an error.
TEST_F(PosSetupTest, NoStoreGivesNoSetup)
{
    EXPECT_EQ(setup(), std::nullopt);
}

// Which currency is the second one, whether it has a rate, and what follows from both.
TEST_F(PosSetupTest, SecondCurrencyFromTheStoreCurrencies)
{
    struct Link {
        QString code;
        bool primary;
        int64_t order;
        bool active;
    };
    // usdRateMicros tells no rate row (nullopt) from a row whose rate is 0. secondaryOf131000 is
    // the expected conversion of 131,000 dinar: at 1310 dinar a dollar that is 100 dollars, or
    // 10000 cents.
    struct Case {
        const char* name;
        std::vector<Link> links;
        std::optional<int64_t> usdRateMicros;
        std::optional<QString> secondary;
        std::vector<QString> cash;
        std::optional<int64_t> secondaryOf131000;
    };
    const QString iqd = QStringLiteral("IQD");
    const QString usd = QStringLiteral("USD");
    const QString eur = QStringLiteral("EUR");
    const Case cases[] = {
        { "only the primary currency", {}, std::nullopt, std::nullopt, { iqd }, std::nullopt },
        { "a second currency without rate", { { usd, false, 10, true } }, std::nullopt, usd, { iqd }, std::nullopt },
        { "a second currency with rate", { { usd, false, 10, true } }, 1'310'000'000, usd, { iqd, usd }, 10000 },
        { "a rate of 0 converts nothing", { { usd, false, 10, true } }, 0, usd, { iqd, usd }, std::nullopt },
        { "a non-primary row of the sale currency is skipped", { { iqd, false, 1, true }, { usd, false, 5, true } },
            1'310'000'000, usd, { iqd, usd }, 10000 },
        { "the lower display order wins", { { usd, false, 20, true }, { eur, false, 10, true } }, 1'310'000'000, eur,
            { iqd }, std::nullopt },
        { "the lower code wins on the same order", { { usd, false, 10, true }, { eur, false, 10, true } },
            1'310'000'000, eur, { iqd }, std::nullopt },
        { "an inactive currency never counts", { { eur, false, 1, false }, { usd, false, 5, true } }, 1'310'000'000,
            usd, { iqd, usd }, 10000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Currency links and rates of the previous case would otherwise take part in the choice of
        // this one. The subscription from the first round stays active, so later rounds reach the
        // setup as updates.
        remove(db(), app().storeCurrencies());
        remove(db(), app().exchangeRates());
        dinarStore();
        for (const Link& link : c.links)
            linkCurrency(link.code, link.primary, link.order, link.active);
        if (c.usdRateMicros)
            addRate(QStringLiteral("r-") + QString::fromLatin1(c.name), usd, iqd, *c.usdRateMicros);
        // The writes reach the subscribed provider through queued events; without draining them
        // setup() could still return the previous case's value.
        tarlex::test::drainEvents();

        const std::optional<PosSetup> s = setup();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->currency, iqd);
        EXPECT_EQ(s->secondary, c.secondary);
        // Tests whether the optional is set, not its number, so a rate of 0 still counts as rated.
        // Where EUR wins, the USD rate row exists but belongs to another pair and must not be
        // picked up.
        const bool rated = c.usdRateMicros && c.secondary == usd;
        EXPECT_EQ(s->rate.has_value(), rated);
        EXPECT_EQ(s->rateContext().has_value(), rated);
        // The second currency is accepted as cash as soon as a rate row exists, even one of 0,
        // which secondaryOf() refuses to convert with.
        EXPECT_EQ(s->cashCurrencies(), c.cash);
        EXPECT_EQ(s->secondaryOf(131000), c.secondaryOf131000);
        // Without a rate there is nothing to age, and the answer is fresh, not stale or old.
        if (!rated) {
            EXPECT_EQ(s->rateAge(at()), RateAge::fresh);
        }
    }
}

// The newest rate of the pair is the one in force, and a new rate reaches the setup.
TEST_F(PosSetupTest, FollowsTheNewestRate)
{
    dinarStore();
    linkCurrency(QStringLiteral("USD"), false, 10);
    addRate(QStringLiteral("r1"), QStringLiteral("USD"), QStringLiteral("IQD"), 1'300'000'000, at(-1000));
    // Added after r1 but dated earlier, so picking the row inserted last would give r0 and fail
    // the check below.
    addRate(QStringLiteral("r0"), QStringLiteral("USD"), QStringLiteral("IQD"), 1'250'000'000, at(-5000));
    tarlex::test::drainEvents();
    ASSERT_TRUE(setup());
    EXPECT_EQ(setup()->rate->id, QStringLiteral("r1"));
    EXPECT_EQ(setup()->rateContext(), (RateContext { QStringLiteral("USD"), QStringLiteral("IQD"), 1'300'000'000 }));

    addRate(QStringLiteral("r2"), QStringLiteral("USD"), QStringLiteral("IQD"), 1'500'000'000, at());
    tarlex::test::drainEvents();
    EXPECT_EQ(setup()->rate->id, QStringLiteral("r2"));
    // 150,000 dinar at the new 1500 dinar a dollar is 100 dollars, 10000 in cents; the old rate of
    // 1300 would give a different amount.
    EXPECT_EQ(setup()->secondaryOf(150000), 10000);

    // Switching the second currency off drops the rate with it.
    linkCurrency(QStringLiteral("USD"), false, 10, false);
    tarlex::test::drainEvents();
    EXPECT_EQ(setup()->secondary, std::nullopt);
    // The rows r0 to r2 are still stored; the rate goes because it is looked up for the second
    // currency, and there is none now.
    EXPECT_EQ(setup()->rate, std::nullopt);
}

// A store currency that is not built in becomes known to the money rules, so amounts in it
// convert with its own digits.
TEST_F(PosSetupTest, RegistersTheStoresOwnCurrencies)
{
    dinarStore();
    // The 3 is the number of minor digits. The conversion at the end depends on it: with two
    // digits the same 2.5 would come out as 250 instead of 2500.
    addCurrencyRow(QStringLiteral("KWD"), 3);
    linkCurrency(QStringLiteral("KWD"), false, 10);
    addRate(QStringLiteral("r1"), QStringLiteral("KWD"), QStringLiteral("IQD"), 4'000'000'000);
    tarlex::test::drainEvents();
    ASSERT_TRUE(setup());
    // The test does not register KWD itself; it has to be known once the setup has been read.
    ASSERT_TRUE(tryGetCurrency(QStringLiteral("KWD")));
    EXPECT_EQ(tryGetCurrency(QStringLiteral("KWD"))->minorUnits, 3);
    // 10,000 dinar at 4,000 dinar per dinar-of-Kuwait is 2.500, in fils.
    EXPECT_EQ(setup()->secondaryOf(10000), 2500);
}

// Selling on credit needs both switches, credit sales and customers, since either one alone leaves
// creditEnabled() false. The rounding mode is matched by its exact lower-case name, and a text
// that doesn't match falls back to up, as "DOWN" does.
TEST_F(PosSetupTest, StoreSwitches)
{
    struct Case {
        const char* name;
        bool credit;
        bool customers;
        QString roundingMode;
        bool creditEnabled;
        CashRoundingMode mode;
    };
    const Case cases[] = {
        { "credit with customers", true, true, QStringLiteral("down"), true, CashRoundingMode::down },
        { "credit without customers", true, false, QStringLiteral("nearest"), false, CashRoundingMode::nearest },
        { "customers without credit", false, true, QStringLiteral("up"), false, CashRoundingMode::up },
        { "a mode in capitals", true, true, QStringLiteral("DOWN"), true, CashRoundingMode::up },
        { "an empty mode", true, true, QString(), true, CashRoundingMode::up },
    };
    dinarStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round sets the same three fields, so no case inherits a switch from the one before.
        StoresCompanion patch;
        patch.creditSalesEnabled = c.credit;
        patch.customersEnabled = c.customers;
        patch.cashRoundingMode = c.roundingMode;
        updateStore(patch);
        tarlex::test::drainEvents();
        ASSERT_TRUE(setup());
        EXPECT_EQ(setup()->creditEnabled(), c.creditEnabled);
        EXPECT_EQ(setup()->cashRoundingMode(), c.mode);
    }
}

// Tax and service fee for the totals, from the store's switches and its trade.
TEST_F(PosSetupTest, TaxOfTheStore)
{
    // The expected PosTax is positional: tax on, tax rate, inclusive, percentage fee, a rate equal
    // to the tax rate in these cases, fixed fee. At most one of the two fees is non-zero: in fixed
    // mode the 1000 of feeBp is dropped and 2500 stays, in percent mode the reverse. With tax off
    // the stored 1500 becomes 0 in both places while the fee of 1000 remains.
    struct Case {
        const char* name;
        QString trade;
        bool taxOn;
        int64_t taxBp;
        bool inclusive;
        bool feeOn;
        QString feeMode;
        int64_t feeBp;
        int64_t feeFixed;
        PosTax tax;
    };
    const QString restaurant = QStringLiteral("RESTAURANT");
    const QString percent = QStringLiteral("percent");
    const QString fixed = QStringLiteral("fixed");
    const Case cases[] = {
        { "tax and a percentage fee", restaurant, true, 1500, false, true, percent, 1000, 0,
            { true, 1500, false, 1000, 1500, 0 } },
        { "a fixed fee", restaurant, true, 1500, true, true, fixed, 1000, 2500, { true, 1500, true, 0, 1500, 2500 } },
        { "tax off still charges the fee", restaurant, false, 1500, false, true, percent, 1000, 0,
            { false, 0, false, 1000, 0, 0 } },
        { "a fee rate below 1", restaurant, true, 1500, false, true, percent, -5, 0,
            { true, 1500, false, 0, 1500, 0 } },
        { "a fixed fee below 1", restaurant, true, 0, false, true, fixed, 1000, 0, { true, 0, false, 0, 0, 0 } },
        { "the fee switched off", restaurant, true, 1500, false, false, percent, 1000, 2500,
            { true, 1500, false, 0, 1500, 0 } },
        { "no fee without the tables module", QStringLiteral("SUPERMARKET"), true, 1500, false, true, percent, 1000, 0,
            { true, 1500, false, 0, 1500, 0 } },
        { "no fixed fee without the tables module", QStringLiteral("PHARMACY"), true, 1500, false, true, fixed, 0, 2500,
            { true, 1500, false, 0, 1500, 0 } },
    };
    dinarStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new patch with the full set of tax and fee fields keeps values of the previous case
        // out of this one.
        StoresCompanion patch;
        patch.businessTypeKey = c.trade;
        patch.taxEnabled = c.taxOn;
        patch.defaultTaxBp = c.taxBp;
        patch.taxInclusive = c.inclusive;
        patch.serviceFeeEnabled = c.feeOn;
        patch.serviceFeeMode = c.feeMode;
        patch.serviceFeeBp = c.feeBp;
        patch.serviceFeeFixedMinor = c.feeFixed;
        updateStore(patch);
        tarlex::test::drainEvents();
        ASSERT_TRUE(setup());
        EXPECT_EQ(setup()->tax(), c.tax);
    }
}

// A known business type key selects its own profile; an unknown one falls back to SUPERMARKET, so
// profile can still be dereferenced after the switch.
TEST_F(PosSetupTest, ProfileOfTheBusinessType)
{
    dinarStore([](StoresCompanion& store) { store.businessTypeKey = QStringLiteral("RESTAURANT"); });
    // No draining is needed before the first read, as nothing has subscribed yet; the update
    // further down does need it.
    ASSERT_TRUE(setup());
    EXPECT_EQ(setup()->profile->key, QStringLiteral("RESTAURANT"));

    StoresCompanion patch;
    patch.businessTypeKey = QStringLiteral("NO_SUCH_TRADE");
    updateStore(patch);
    tarlex::test::drainEvents();
    EXPECT_EQ(setup()->profile->key, QStringLiteral("SUPERMARKET"));
}

TEST_F(PosSetupTest, DeviceIdsFromTheKeyValueStore)
{
    dinarStore();
    ASSERT_TRUE(setup());
    EXPECT_EQ(setup()->terminalId, std::nullopt);
    EXPECT_EQ(setup()->deviceId, std::nullopt);

    setKv(QStringLiteral("terminalId"), QStringLiteral("t1"));
    setKv(QStringLiteral("deviceId"), QStringLiteral("d1"));
    tarlex::test::drainEvents();
    EXPECT_EQ(setup()->terminalId, QStringLiteral("t1"));
    EXPECT_EQ(setup()->deviceId, QStringLiteral("d1"));

    // A write of another key re-reads the pair but does not pass an unchanged one on.
    int changes = 0;
    // Listens to the device provider itself, not the whole setup. The later check for 0 also
    // relies on listen() not calling back at once. Declared after changes, the subscription ends
    // before the counter it refers to.
    const state::Subscription counting
        = container->listen(posDeviceProvider, [&changes](const auto*, const auto&) { ++changes; });
    setKv(QStringLiteral("locale"), QStringLiteral("en"));
    tarlex::test::drainEvents();
    EXPECT_EQ(changes, 0);
    setKv(QStringLiteral("terminalId"), std::nullopt);
    tarlex::test::drainEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(setup()->terminalId, std::nullopt);
}

// Both limits belong to the younger class: a rate turns stale one millisecond after a full day and
// old one millisecond after three. A future date gives a negative age and counts as fresh.
TEST(PosRateAge, AgeClassesAreStrict)
{
    struct Case {
        const char* name;
        int64_t ageMs;
        RateAge age;
    };
    constexpr int64_t day = 86'400'000;
    const Case cases[] = {
        { "dated in the future", -day, RateAge::fresh },
        { "just set", 0, RateAge::fresh },
        { "exactly a day old", day, RateAge::fresh },
        { "just over a day old", day + 1, RateAge::stale },
        { "exactly three days old", 3 * day, RateAge::stale },
        { "just over three days old", 3 * day + 1, RateAge::old },
    };
    // A fixed instant in UTC keeps the result independent of the clock and of daylight saving
    // changes.
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(1709285400000, QTimeZone::utc());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rateAgeOf(from, from.addMSecs(c.ageMs)), c.age);
        // The same ages go through PosSetup::rateAge(), which must count from the rate's
        // effectiveFrom and agree with rateAgeOf().
        PosSetup setup;
        setup.currency = QStringLiteral("IQD");
        setup.secondary = QStringLiteral("USD");
        ExchangeRateRow rate;
        rate.baseCode = QStringLiteral("USD");
        rate.quoteCode = QStringLiteral("IQD");
        rate.rateMicros = 1'300'000'000;
        rate.effectiveFrom = from;
        setup.rate = rate;
        EXPECT_EQ(setup.rateAge(from.addMSecs(c.ageMs)), c.age);
    }
}

// Errors of the sources come before loading, in the order store, currencies, device.
TEST(PosSetupSources, FirstErrorThenLoading)
{
    using StoreValue = state::AsyncValue<std::optional<StoreRow>>;
    using CurrencyValue = state::AsyncValue<std::vector<StoreCurrencyInfo>>;
    using DeviceValue = state::AsyncValue<PosDevice>;
    const state::ProviderError storeError("posStoreProvider", "store broken");
    const state::ProviderError currencyError("posCurrenciesProvider", "currencies broken");
    StoreRow row;
    row.id = QStringLiteral("s1");
    row.businessTypeKey = QStringLiteral("SUPERMARKET");
    row.primaryCurrencyCode = QStringLiteral("IQD");
    const StoreValue someStore = StoreValue::data(row);
    // The outcomes exclude each other: none is looked at only when neither an error nor loading is
    // expected.
    struct Case {
        const char* name;
        StoreValue store;
        CurrencyValue currencies;
        DeviceValue device;
        std::optional<std::string> error;
        bool loading;
        bool none;
    };
    const Case cases[] = {
        { "the store's error first", StoreValue::error(storeError), CurrencyValue::error(currencyError),
            DeviceValue::loading(), "store broken", false, false },
        { "an error before a loading store", StoreValue::loading(), CurrencyValue::error(currencyError),
            DeviceValue::data({}), "currencies broken", false, false },
        { "loading while the device is unknown", someStore, CurrencyValue::data({}), DeviceValue::loading(),
            std::nullopt, true, false },
        { "no store is no setup", StoreValue::data(std::nullopt), CurrencyValue::data({}), DeviceValue::data({}),
            std::nullopt, false, true },
        { "a store gives a setup", someStore, CurrencyValue::data({}), DeviceValue::data({}), std::nullopt, false,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the three sources overridden, only the way posSetupProvider combines them is
        // tested, without a database. The scheduler drops the work it is given, so the read has to
        // produce its result directly.
        state::ProviderContainer container(
            { posStoreProvider.overrideWithValue(c.store), posCurrenciesProvider.overrideWithValue(c.currencies),
                posDeviceProvider.overrideWithValue(c.device) },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
        const auto value = container.read(posSetupProvider);
        // Must stop the case on a mismatch, because the next step dereferences value.error().
        ASSERT_EQ(value.hasError(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(std::string(value.error()->what()), *c.error);
        }
        EXPECT_EQ(value.isLoading(), c.loading);
        if (!c.error && !c.loading) {
            ASSERT_TRUE(value.hasValue());
            EXPECT_EQ(value.value().has_value(), !c.none);
        }
    }
}

} // namespace

} // namespace pos_setup_test
