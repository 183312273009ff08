#include "features/labels/flow/label_settings_flow.h"
#include "features/shifts/shifts_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace label_settings_flow_test {

namespace {

using namespace tarlex;
using namespace tarlex::labels;
using tarlex::shifts_test::ShiftStore;

} // namespace

// Each change of the settings screen lands on the stored settings, so it keeps the changes
// before it; a change that fails leaves them as they were and says so.
TEST(LabelSettingsFlow, AChangeBuildsOnTheStoredSettingsAndAFailedOneKeepsThem)
{
    ShiftStore store;
    store.signIn(QStringLiteral("owner"));
    const LabelPorts ports = labelPorts(store.container);
    LabelSettingsFlow flow(ports);
    EXPECT_TRUE(flow.change([](LabelSettings s) { return s.copyWith({ .widthMm = 50.0 }); }));
    EXPECT_TRUE(flow.change([](LabelSettings s) { return s.copyWith({ .border = true }); }));
    const LabelSettings stored = ports.loadSettings();
    EXPECT_EQ(stored, LabelSettings().copyWith({ .widthMm = 50.0, .border = true }));
    EXPECT_FALSE(flow.change([](LabelSettings) -> LabelSettings { throw std::runtime_error("no room"); }));
    EXPECT_EQ(ports.loadSettings(), stored);
}

} // namespace label_settings_flow_test
