/*
 * Checks how the customer display's settings travel from stored JSON to the listeners of a
 * provider, and which host object each platform is given. Parsing is tested straight on JSON
 * values, while the provider test writes through the key-value repository into a database in a
 * temporary directory. There the event loop is drained after each write, because the new value
 * reaches the listener only through it. Labels and hosts are checked without a database.
 */
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/customer_display/customer_display_host.h"
#include "platform/customer_display/customer_display_settings.h"
#include "platform/customer_display/desktop_customer_display_host.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace tarlex::platform {
namespace customer_display_settings_test {
namespace {

using Json = nlohmann::ordered_json;

TEST(CustomerDisplaySettings, ReadsEachFieldOnItsOwnAndFallsBackToOffAndAuto)
{
    // The longest screen id that is kept has 199 characters. The rows with 199 and 200 pin the
    // limit from both sides: one more character and the id is dropped for the default, not
    // shortened.
    const QString longest(199, QLatin1Char('d'));
    struct Case {
        const char* name;
        std::optional<Json> json;
        CustomerDisplaySettings expected;
    };
    // A bad field costs only itself: mode "video" with screen "DP-1" gives off but keeps DP-1, and
    // mode "prices" with screen 7 keeps prices. Mode names are case-sensitive, and a record
    // without "v" is still read.
    const Case cases[] = {
        { "nothing stored", std::nullopt, {} },
        { "no object", Json::array({ 1, 2 }), {} },
        { "both fields", Json { { "v", 1 }, { "mode", "prices" }, { "display", "HDMI-2" } },
            { DisplayMode::prices, QStringLiteral("HDMI-2") } },
        { "logo without a screen", Json { { "mode", "logo" } }, { DisplayMode::logo, QStringLiteral("auto") } },
        { "unknown mode", Json { { "mode", "video" }, { "display", "DP-1" } },
            { DisplayMode::off, QStringLiteral("DP-1") } },
        { "mode not a text", Json { { "mode", 2 } }, {} },
        { "mode in capitals", Json { { "mode", "PRICES" }, { "display", "DP-1" } },
            { DisplayMode::off, QStringLiteral("DP-1") } },
        { "screen not a text", Json { { "mode", "prices" }, { "display", 7 } }, { DisplayMode::prices } },
        { "empty screen", Json { { "display", "" } }, {} },
        { "screen of 199", Json { { "display", longest.toStdString() } }, { DisplayMode::off, longest } },
        { "screen of 200", Json { { "display", QString(200, QLatin1Char('d')).toStdString() } }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CustomerDisplaySettings::fromJson(c.json), c.expected);
    }
}

TEST(CustomerDisplaySettings, SavedSettingsReachTheProviderAndUnreadableOnesReadAsTheDefault)
{
    QTemporaryDir dir;
    // The scheduler drops whatever it is handed, so work the container puts off through it does
    // not run during the test.
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.db"))) },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    // Declared before the subscription, whose callback holds a reference to it, so it is destroyed
    // after the subscription.
    std::vector<CustomerDisplaySettings> seen;
    state::Subscription sub = container.listen(
        customerDisplaySettingsProvider,
        [&](const state::AsyncValue<CustomerDisplaySettings>*, const state::AsyncValue<CustomerDisplaySettings>& next) {
            // A state without a value yields null and is skipped, which leaves only real settings
            // in the list.
            if (const CustomerDisplaySettings* value = next.valueOrNull())
                seen.push_back(*value);
        },
        state::ListenOptions { .fireImmediately = true });
    test::drainEvents();
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), CustomerDisplaySettings {}) << "nothing stored";

    const std::shared_ptr<KvRepository> kv = container.read(kvRepositoryProvider);
    const CustomerDisplaySettings chosen { DisplayMode::logo, QStringLiteral("HDMI-1") };
    saveCustomerDisplaySettings(*kv, chosen);
    test::drainEvents();
    EXPECT_EQ(seen.back(), chosen);
    // Compares the raw text, so key order and spacing count as well as content.
    EXPECT_EQ(kv->read(kCustomerDisplayKey).value_or(QString()),
        QStringLiteral(R"({"v":1,"mode":"logo","display":"HDMI-1"})"));
    EXPECT_EQ(seen.back().copyWith(DisplayMode::prices),
        (CustomerDisplaySettings { DisplayMode::prices, QStringLiteral("HDMI-1") }));

    // A damaged value, or JSON nested past any record of ours, reads as the default.
    for (const QString& text :
        { QStringLiteral("{not json"), QString(300, QLatin1Char('[')) + QString(300, QLatin1Char(']')) }) {
        kv->write(kCustomerDisplayKey, text);
        test::drainEvents();
        EXPECT_EQ(seen.back(), CustomerDisplaySettings {});
        // Puts a non-default value back between rounds. Without it the second damaged text could
        // pass on the default left over from the first.
        saveCustomerDisplaySettings(*kv, chosen);
        test::drainEvents();
    }
}

TEST(CustomerDisplaySettings, ModesHaveTheirLabels)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(customerDisplayModeLabel(en, DisplayMode::off), QStringLiteral("Off"));
    EXPECT_EQ(customerDisplayModeLabel(en, DisplayMode::prices), QStringLiteral("Prices"));
    EXPECT_EQ(customerDisplayModeLabel(en, DisplayMode::logo), QStringLiteral("Logo only"));
    const AppLocalizations de = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
    // Asks only that the German text differs, which catches a fall back to English without fixing
    // the wording.
    EXPECT_NE(customerDisplayModeLabel(de, DisplayMode::logo), customerDisplayModeLabel(en, DisplayMode::logo));
}

TEST(CustomerDisplayHost, EachPlatformGetsItsHost)
{
    struct Case {
        HostPlatform platform;
        bool supported;
        bool desktop;
    };
    for (const Case& c : { Case { HostPlatform::desktopLinux, true, true }, Case { HostPlatform::windows, true, true },
             Case { HostPlatform::macos, true, true }, Case { HostPlatform::android, true, false },
             Case { HostPlatform::other, false, false } }) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        const std::shared_ptr<CustomerDisplayHost> host = platformCustomerDisplayHost(c.platform);
        // Even the platform without support gets an object, so callers ask isSupported() instead
        // of testing for null.
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->isSupported(), c.supported);
        EXPECT_EQ(dynamic_cast<DesktopCustomerDisplayHost*>(host.get()) != nullptr, c.desktop);
    }
    EXPECT_EQ(currentHostPlatform(), HostPlatform::desktopLinux);
    NoCustomerDisplayHost none;
    EXPECT_FALSE(none.isSupported());
    std::optional<bool> shown;
    // The optional tells "answered false" from "never answered". No event loop runs here, so the
    // answer has to come before show() returns, and forcing does not change it.
    none.show(std::nullopt, true, [&](bool ok) { shown = ok; });
    EXPECT_EQ(shown, false);
    std::optional<size_t> listed;
    none.screens([&](std::vector<DisplayScreen> list) { listed = list.size(); });
    EXPECT_EQ(listed, 0u);
}

} // namespace
} // namespace customer_display_settings_test
} // namespace tarlex::platform
