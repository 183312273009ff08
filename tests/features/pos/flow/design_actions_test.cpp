/*
 * Runs PosDesignActions on a signed-in store and compares the design or the customer display
 * settings read back afterwards. The actions get their ports from posPorts on the store's
 * container, so a change goes out through a port and comes back through a provider of that same
 * container. The reads drain the event loop first, so work an action left queued has run before
 * values are compared. The last test puts throwing functions in place of the save ports to see how
 * a failure comes back.
 */
#include "features/pos/flow/design_actions.h"
#include "features/pos/state/pos_design_store.h"
#include "features/shifts/shifts_fixture.h"
#include "platform/customer_display/customer_display_settings.h"

#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace design_actions_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::shifts_test::ShiftStore;

PosDesign inForce(ShiftStore& store)
{
    test::drainEvents();
    return store.container.read(posDesignProvider);
}

} // namespace

// Every step of the designer lands on the design in force, so each change keeps the ones
// before it; the reset goes back to the trade's default and keeps only hidden products.
TEST(PosDesignActions, EachStepChangesTheDesignInForce)
{
    ShiftStore store;
    store.signIn(QStringLiteral("owner"));
    // Read before the first step runs: the later expectations are built on this copy, not on what
    // the store holds by then.
    const PosDesign defaults = store.container.read(posDefaultDesignProvider);
    PosDesignActions actions(posPorts(store.container));
    struct Step {
        const char* name;
        std::function<bool()> act;
        std::function<PosDesign(const PosDesign&)> expected;
    };
    // The order matters, since a step starts from what the one before it left. With a default tile
    // of n, the first step gives n + 1, the second adds hideItems, the third applies the list
    // preset, and the reset returns to n with hideItems still true. Only then does showing the
    // products again equal the plain default.
    const Step steps[] {
        { "bigger tiles", [&] { return actions.change({ .tile = defaults.tile + 1 }); },
            [&](const PosDesign& d) { return d.copyWith({ .tile = defaults.tile + 1 }); } },
        { "hidden products on top", [&] { return actions.change({ .hideItems = true }); },
            [](const PosDesign& d) { return d.copyWith({ .hideItems = true }); } },
        { "the list preset", [&] { return actions.choosePreset(PosPreset::list); },
            [](const PosDesign& d) { return d.withPreset(PosPreset::list); } },
        { "reset keeps hidden products", [&] { return actions.reset(); },
            [&](const PosDesign&) { return defaults.copyWith({ .hideItems = true }); } },
        { "shown again", [&] { return actions.change({ .hideItems = false }); },
            [&](const PosDesign&) { return defaults; } },
        { "reset of the default", [&] { return actions.reset(); }, [&](const PosDesign&) { return defaults; } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Worked out before the step acts, because afterwards the design in force already contains
        // the change.
        const PosDesign expected = step.expected(inForce(store));
        EXPECT_TRUE(step.act());
        EXPECT_EQ(inForce(store), expected);
    }
    EXPECT_EQ(inForce(store).tile, defaults.tile);
}

TEST(PosDesignActions, TheDisplayModeKeepsTheChosenScreen)
{
    ShiftStore store;
    store.signIn(QStringLiteral("owner"));
    PosDesignActions actions(posPorts(store.container));
    // Settings without a value are read as default-constructed ones, so a missing save shows up as
    // a failed comparison instead of a null dereference.
    const auto stored = [&] {
        test::drainEvents();
        const auto value = store.container.read(platform::customerDisplaySettingsProvider);
        return value.valueOrNull() ? *value.valueOrNull() : platform::CustomerDisplaySettings {};
    };
    ASSERT_TRUE(actions.chooseDisplayMode(DisplayMode::prices));
    EXPECT_EQ(stored().mode, DisplayMode::prices);
    const platform::CustomerDisplaySettings onScreen = stored().copyWith(DisplayMode::prices, QStringLiteral("HDMI-2"));
    PosPorts ports = posPorts(store.container);
    // Saved through the port directly, because chooseDisplayMode takes a mode only and could not
    // put a screen in place.
    ports.saveDisplaySettings(onScreen);
    ASSERT_EQ(stored(), onScreen);
    ASSERT_TRUE(actions.chooseDisplayMode(DisplayMode::logo));
    // Only the mode is given to copyWith here, so the expected settings still carry HDMI-2.
    EXPECT_EQ(stored(), onScreen.copyWith(DisplayMode::logo));
}

// A store that refuses the save changes nothing and says so.
TEST(PosDesignActions, ARefusedSaveIsReportedAndChangesNothing)
{
    ShiftStore store;
    store.signIn(QStringLiteral("owner"));
    PosPorts ports = posPorts(store.container);
    const auto refuse = [] { throw std::runtime_error("disk full"); };
    ports.saveDesign = [refuse](const std::optional<PosDesign>&) { refuse(); };
    ports.resetDesign = [refuse](const PosDesign&, const PosDesign&) { refuse(); };
    ports.saveDisplaySettings = [refuse](const platform::CustomerDisplaySettings&) { refuse(); };
    const PosDesign before = inForce(store);
    // The ports are moved into the actions, so the refusing functions have to be set before this
    // line.
    PosDesignActions actions(std::move(ports));
    EXPECT_FALSE(actions.change({ .tile = 1 }));
    EXPECT_FALSE(actions.choosePreset(PosPreset::pictures));
    EXPECT_FALSE(actions.reset());
    EXPECT_FALSE(actions.chooseDisplayMode(DisplayMode::logo));
    EXPECT_EQ(inForce(store), before);
}

} // namespace design_actions_test
