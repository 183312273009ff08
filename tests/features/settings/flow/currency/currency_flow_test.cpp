/*
 * Runs CurrencyFlow against a seeded store and checks the rows it writes, the result it returns
 * and how often it asks for a sync. The sync port is replaced by a counter before the flow is
 * built, so each step can be judged by how far the count has moved.
 */
#include "features/settings/flow/currency/currency_flow.h"
#include "features/settings/settings_store.h"

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace currency_flow_test {
namespace {

using settings_window::SettingsStore;

// An empty result means that the currency was never added. One that was switched off still has its
// row, with isActive false.
std::optional<StoreCurrencyRow> usdOf(SettingsStore& s)
{
    const std::vector<StoreCurrencyRow> rows = selectRows(
        s.app().db(), s.app().storeCurrencies(), QStringLiteral("WHERE currency_code = ?"), { QStringLiteral("USD") });
    return rows.empty() ? std::nullopt : std::optional<StoreCurrencyRow>(rows.front());
}

// The count after each step shows who asks: in the cloud it goes 1, 2, 3, 4, and offline 0, 1, 1,
// 1, because there only setting the rate asks for a sync.
TEST(CurrencyFlow, ASwitchOnAddsTheCataloguesCurrencyAndAsksForARateUntilOneIsSet)
{
    for (const char* mode : { "offline", "cloud" }) {
        SCOPED_TRACE(mode);
        SettingsStore s("OWNER", mode);
        int nudges = 0;
        SettingsPorts ports = settingsPorts(*s.container);
        ports.nudgeSync = [&nudges] { ++nudges; };
        const CurrencyFlow flow(ports);
        const bool cloud = QByteArray(mode) == "cloud";

        const CurrencySwitch first = flow.switchOn(QStringLiteral("USD"), QStringLiteral("IQD"));
        EXPECT_EQ(first.cloud, cloud);
        EXPECT_TRUE(first.changed);
        EXPECT_TRUE(first.needsRate);
        ASSERT_TRUE(usdOf(s).has_value());
        EXPECT_TRUE(usdOf(s)->isActive);
        EXPECT_EQ(nudges, cloud ? 1 : 0);

        // A rate is recorded for the signed-in member and always asks for a sync.
        flow.setRate(QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000);
        const std::vector<ExchangeRateRow> rates = selectRows(s.app().db(), s.app().exchangeRates());
        ASSERT_EQ(rates.size(), 1u);
        // The rate is kept in millionths, so 1'310'000'000 stands for 1310.
        EXPECT_EQ(rates.front().rateMicros, 1'310'000'000);
        EXPECT_EQ(rates.front().setByUserId, std::optional<QString>(QStringLiteral("m-owner")));
        EXPECT_EQ(nudges, cloud ? 2 : 1);

        const CurrencySwitch off = flow.switchOff(QStringLiteral("USD"));
        EXPECT_TRUE(off.changed);
        EXPECT_FALSE(off.inUse.has_value());
        EXPECT_FALSE(usdOf(s)->isActive);
        EXPECT_EQ(nudges, cloud ? 3 : 1);

        // Back on, with its rate still there; switching on what is on changes nothing.
        EXPECT_FALSE(flow.switchOn(QStringLiteral("USD"), QStringLiteral("IQD")).needsRate);
        const CurrencySwitch again = flow.switchOn(QStringLiteral("USD"), QStringLiteral("IQD"));
        EXPECT_FALSE(again.changed);
        // Only the first of the two calls above may add to the count; the repeated one must not.
        EXPECT_EQ(nudges, cloud ? 4 : 1);
    }
}

TEST(CurrencyFlow, ACurrencyInUseStaysOnWithItsUsageAndNoSync)
{
    SettingsStore s("OWNER", "cloud");
    int nudges = 0;
    SettingsPorts ports = settingsPorts(*s.container);
    ports.nudgeSync = [&nudges] { ++nudges; };
    const CurrencyFlow flow(ports);
    flow.switchOn(QStringLiteral("USD"), QStringLiteral("IQD"));
    settings_window::pricedProduct(s.app(), QStringLiteral("USD"));
    // Drops the request made by switchOn, so that the count below belongs to the refused
    // switch-off alone.
    nudges = 0;

    EXPECT_EQ(flow.usage(QStringLiteral("USD")).products, 1);
    const CurrencySwitch off = flow.switchOff(QStringLiteral("USD"));
    ASSERT_TRUE(off.inUse.has_value());
    EXPECT_EQ(off.inUse->products, 1);
    EXPECT_FALSE(off.changed);
    EXPECT_EQ(nudges, 0);
    // The refusal has to leave the row as it was, not merely report the usage.
    EXPECT_TRUE(usdOf(s)->isActive);
}

} // namespace
} // namespace currency_flow_test
} // namespace tarlex::store_settings
