/*
 * Switches a unit off through UnitsFlow and checks that the result comes back as an outcome with a
 * code, even when the write throws. Each case opens its own store in the given role, and one
 * replaces the write port with a failing one.
 */
#include "features/settings/flow/units/units_flow.h"
#include "features/settings/settings_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarlex::store_settings {
namespace units_flow_test {
namespace {

using settings_window::SettingsStore;
using Outcome = UnitSwitch::Outcome;

TEST(UnitsFlow, ASwitchIsWrittenOrAnswersWithTheRefusalOrAFailure)
{
    // The code is filled only for a refusal; a written switch and a failed one both expect it to
    // be empty.
    struct Case {
        const char* name;
        const char* role;
        const char* unit;
        bool fails; // the write fails for another reason than a refusal
        Outcome outcome;
        const char* code;
    };
    const std::vector<Case> cases {
        { "the owner switches a unit of the trade off", "OWNER", "kg", false, Outcome::written, "" },
        { "a custom unit that is not there", "OWNER", "u-gone", false, Outcome::refused, "unitMissing" },
        { "a cashier may not", "CASHIER", "kg", false, Outcome::refused, "forbidden" },
        { "the database fails", "OWNER", "kg", true, Outcome::failed, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore s(c.role);
        SettingsPorts ports = settingsPorts(*s.container);
        // Replaced before the flow is built from these ports. A std::runtime_error is not a
        // refusal, so the flow must catch it and answer Outcome::failed instead of letting it
        // escape.
        if (c.fails)
            ports.setUnitActive = [](const QString&, bool) { throw std::runtime_error("disk I/O error"); };
        const UnitSwitch done = UnitsFlow(ports).setActive(QString::fromLatin1(c.unit), false);
        EXPECT_EQ(done.outcome, c.outcome);
        EXPECT_EQ(done.code, QString::fromLatin1(c.code));
    }
}

} // namespace
} // namespace units_flow_test
} // namespace tarlex::store_settings
