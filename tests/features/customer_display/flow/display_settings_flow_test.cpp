/*
 * Changes the display settings through `DisplaySettingsFlow` on a settings store and reads them
 * back from the key-value repository, once with the real ports and once with a save that throws.
 */
#include "features/customer_display/flow/display_settings_flow.h"
#include "features/settings/settings_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarlex::customer_display::display_settings_flow_test {
namespace {

using store_settings::settings_window::SettingsStore;

// Reads the stored text directly, not through the flow, so the flow can't vouch for itself. With
// nothing stored yet it gives the default settings.
platform::CustomerDisplaySettings storedSettings(SettingsStore& s)
{
    const std::optional<QString> text = s.container->read(kvRepositoryProvider)->read(platform::kCustomerDisplayKey);
    if (!text)
        return {};
    return platform::CustomerDisplaySettings::fromJson(nlohmann::ordered_json::parse(text->toStdString()));
}

// The mode or the screen chosen is stored over the settings shown, the other part kept; a
// change the store refuses answers false and leaves the stored settings as they were.
TEST(DisplaySettingsFlow, TheChosenPartIsStoredOverTheShownSettingsAndARefusalKeepsThem)
{
    SettingsStore s("OWNER");
    const DisplaySettingsFlow flow(displaySettingsPorts(*s.container));
    struct Step {
        const char* name;
        std::optional<DisplayMode> mode;
        std::optional<QString> display;
        platform::CustomerDisplaySettings stored;
    };
    // The steps run on one store and build on each other: the second expects the prices mode that
    // the first one saved, so their order matters.
    const std::vector<Step> steps {
        { "the mode", DisplayMode::prices, std::nullopt, { DisplayMode::prices, platform::kCustomerDisplayAuto } },
        { "the screen", std::nullopt, QStringLiteral("HDMI-2"), { DisplayMode::prices, QStringLiteral("HDMI-2") } },
        { "both", DisplayMode::logo, platform::kCustomerDisplayAuto,
            { DisplayMode::logo, platform::kCustomerDisplayAuto } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(flow.change(storedSettings(s), step.mode, step.display));
        EXPECT_EQ(storedSettings(s), step.stored);
    }

    // Only the save is replaced, the other ports stay real. The exception has to come out of
    // `change` as false and not escape.
    DisplaySettingsPorts refusing = displaySettingsPorts(*s.container);
    refusing.saveSettings = [](const platform::CustomerDisplaySettings&) { throw std::runtime_error("disk full"); };
    EXPECT_FALSE(DisplaySettingsFlow(refusing).change(storedSettings(s), DisplayMode::off, std::nullopt));
    // Off was asked for, while the last step left the logo mode, so a write that slipped through
    // would show here.
    EXPECT_EQ(storedSettings(s), steps.back().stored);
}

} // namespace
} // namespace tarlex::customer_display::display_settings_flow_test
