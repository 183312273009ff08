/*
 * Checks the start guide's flow against a recorder that stands in for the program. A test sets
 * what the ports should answer or whether they throw, builds the flow from them, calls save or
 * finish, and then reads the recorded calls. Together the tests fix when a write happens, when a
 * sync follows it, and which failure reaches the caller.
 */
#include "features/onboarding/flow/start_guide_flow.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace start_guide_flow_test {

namespace {

using namespace tarlex;
using namespace tarlex::onboarding;

// Records what the flow asks of the program.
struct Program {
    // The lambdas write into this object, so it must live at least as long as the flow that holds
    // the ports.
    OnboardingPorts ports()
    {
        OnboardingPorts p;
        p.cloudMode = [this] { return cloud; };
        p.saveGuideSettings = [this](const std::map<GuideField, bool>& changes, bool inCloud) {
            // Recorded before the possible throw, so a failed write still counts as attempted.
            writes.push_back(changes);
            cloudFlags.push_back(inCloud);
            if (failWrite)
                throw std::runtime_error("disk full");
            return changed;
        };
        p.syncNow = [this] { ++syncRuns; };
        p.finishGuide = [this] {
            // Counted first for the same reason: finish() swallows the exception, and this count
            // is what shows that the port was called at all.
            ++finishes;
            if (failFinish)
                throw std::runtime_error("locked");
        };
        return p;
    }

    bool cloud = false;
    // What the save port reports as really changed. An empty list means the stored settings
    // already had these values, and then there is nothing to sync.
    QStringList changed {};
    bool failWrite = false;
    bool failFinish = false;
    std::vector<std::map<GuideField, bool>> writes;
    std::vector<bool> cloudFlags;
    int syncRuns = 0;
    int finishes = 0;
};

// One update with every change, and a sync run only when a cloud shop's settings changed.
TEST(StartGuideFlow, SavesTheChangesInOneWriteAndSyncsACloudShop)
{
    const std::map<GuideField, bool> changes { { GuideField::customersEnabled, true },
        { GuideField::expensesEnabled, false } };
    struct Case {
        const char* name;
        bool cloud;
        std::map<GuideField, bool> changes;
        QStringList changed;
        size_t writes;
        // 1 takes both a cloud shop and a non-empty list of changed settings: the second case
        // lacks the first, the fourth lacks the list.
        int syncRuns;
    } cases[] = {
        { "nothing chosen writes nothing", true, {}, {}, 0, 0 },
        { "a local shop does not sync", false, changes, { QStringLiteral("customersEnabled") }, 1, 0 },
        { "a cloud shop syncs what changed", true, changes, { QStringLiteral("customersEnabled") }, 1, 1 },
        { "a cloud shop whose settings stayed does not sync", true, changes, {}, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        program.cloud = c.cloud;
        program.changed = c.changed;
        StartGuideFlow flow(program.ports());
        flow.save(c.changes);
        // Stops the test on a wrong count, since front() on an empty vector below would be
        // undefined.
        ASSERT_EQ(program.writes.size(), c.writes);
        if (c.writes == 1) {
            EXPECT_EQ(program.writes.front(), c.changes);
            EXPECT_EQ(program.cloudFlags.front(), c.cloud);
        }
        EXPECT_EQ(program.syncRuns, c.syncRuns);
    }
}

// A failed write reaches the screen, which keeps the card and says so; a failed mark does not.
TEST(StartGuideFlow, AFailedWriteIsRaisedAFailedMarkIsNot)
{
    Program program;
    // A cloud shop with a changed setting would sync after a good write, so the 0 below can come
    // only from the failure.
    program.cloud = true;
    program.changed = { QStringLiteral("payrollEnabled") };
    program.failWrite = true;
    program.failFinish = true;
    StartGuideFlow flow(program.ports());
    EXPECT_THROW(flow.save({ { GuideField::payrollEnabled, true } }), std::runtime_error);
    EXPECT_EQ(program.syncRuns, 0) << "nothing to sync after a failed write";
    EXPECT_NO_THROW(flow.finish());
    EXPECT_EQ(program.finishes, 1);
}

} // namespace

} // namespace start_guide_flow_test
