#include "features/backup/flow/restore_job.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "support/event_loop.h"
#include "support/seeded_store.h"

#include "../restore_backup_support.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace restore_job_test {

namespace {

using namespace tarlex;
using namespace tarlex::backup;
using tarlex::test::drainEvents;
using tarlex::test::processEventsUntil;

// A device with a shop of its own, the seeded store as "Laden" ("s-live"), and a member signed
// in, without any screen.
struct Device {
    explicit Device(const char* role)
        : seeded(
            role, "offline",
            [](AppDatabase& app) {
                StoresCompanion change;
                change.name = QStringLiteral("Laden");
                tarlex::testing::changeSeededStore(app, change, QStringLiteral("s-live"));
            },
            {}, {}, QStringLiteral("s-live"))
    {
    }
    AppDatabase& database() { return *container.read(appDatabaseProvider); }
    QStringList stores()
    {
        QStringList ids;
        for (const auto& row : database().db().select(QStringLiteral("SELECT id FROM stores ORDER BY id")))
            ids << std::get<QString>(row.values().at(0));
        return ids;
    }
    bool tillLocked() { return container.read(app_state::restoreRunningProvider); }
    QStringList staged()
    {
        const QDir folder(
            QFileInfo(container.read(databasePathProvider)).absoluteDir().filePath(QStringLiteral("backups/tmp")));
        return folder.entryList({ QStringLiteral("restore-*") }, QDir::Files);
    }

    tarlex::testing::SeededStore seeded;
    state::ProviderContainer& container = *seeded.container;
    std::shared_ptr<const TarlexContent> content
        = std::make_shared<TarlexContent>(readTarlex(test::backupFileBytes(), true));
};

// What one run of the job answered.
struct Answer {
    std::optional<RestoreJob::Refusal> refused;
    bool failed = false;
    std::optional<QString> restoredStore;
    int count = 0;
};

RestoreJob::Events recordInto(Answer& answer)
{
    return { .refused =
                 [&answer](RestoreJob::Refusal refusal) {
                     answer.refused = refusal;
                     ++answer.count;
                 },
        .failed =
            [&answer](std::optional<tarlex::backup::TarlexError>) {
                answer.failed = true;
                ++answer.count;
            },
        .restored =
            [&answer](const RestoreResult& result) {
                answer.restoredStore = result.storeId;
                ++answer.count;
            } };
}

// The sale and the right are asked when the job runs, not when the sheet opened: a refusal
// changes nothing and frees the till at once; a restore keeps it locked until the job goes.
TEST(RestoreJobTest, TheSaleAndTheRightAreAskedWhenItRunsAndARefusalFreesTheTill)
{
    struct Case {
        const char* name;
        const char* role;
        bool cartOpen;
        std::optional<RestoreJob::Refusal> refused;
    };
    const Case cases[] = {
        { "a cashier may not replace the shop", "CASHIER", false, RestoreJob::Refusal::notAllowed },
        { "an autosaved cart is an open sale", "OWNER", true, RestoreJob::Refusal::saleOpen },
        { "the owner with no sale restores", "OWNER", false, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(c.role);
        auto job = std::make_shared<RestoreJob>(restorePorts(device.container), device.content);
        job->lockTill();
        EXPECT_TRUE(device.tillLocked());
        if (c.cartOpen)
            device.container.read(kvRepositoryProvider)->write(QStringLiteral("pos.openCart"), QStringLiteral("{}"));
        Answer answer;
        job->run(recordInto(answer));
        ASSERT_TRUE(processEventsUntil([&] { return answer.count > 0; }, 30000));
        drainEvents();
        EXPECT_EQ(answer.count, 1);
        EXPECT_FALSE(answer.failed);
        EXPECT_EQ(answer.refused, c.refused);
        if (c.refused) {
            EXPECT_FALSE(device.tillLocked());
            EXPECT_EQ(device.stores(), QStringList { QStringLiteral("s-live") });
        } else {
            EXPECT_EQ(answer.restoredStore, std::optional<QString>(QStringLiteral("s-bak")));
            EXPECT_EQ(device.stores(), QStringList { QStringLiteral("s-bak") });
            EXPECT_TRUE(device.tillLocked()) << "until the sheet has taken the restored shop";
            job.reset();
            EXPECT_FALSE(device.tillLocked());
        }
        EXPECT_FALSE(device.database().db().writeHold().has_value());
        EXPECT_TRUE(device.staged().isEmpty());
    }
}

// The sheet may go at any time (the window closes, the route changes). Gone while the file
// is staged, nothing is touched and the staged copy goes; gone while the tables are copied,
// the copy still ends and this connection writes again. Either way the till is free and no
// answer comes.
TEST(RestoreJobTest, AJobThatGoesMidwayLeavesEitherTheOldShopOrTheWholeRestoredOne)
{
    struct Case {
        const char* name;
        bool duringCopy;
        QString store;
    };
    const Case cases[] = {
        { "while the file is staged", false, QStringLiteral("s-live") },
        { "while the tables are copied", true, QStringLiteral("s-bak") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device("OWNER");
        auto job = std::make_shared<RestoreJob>(restorePorts(device.container), device.content);
        job->lockTill();
        Answer answer;
        job->run(recordInto(answer));
        if (c.duringCopy) {
            ASSERT_TRUE(processEventsUntil([&] { return device.database().db().writeHold().has_value(); }, 30000));
        }
        job.reset();
        EXPECT_FALSE(device.tillLocked());
        // The work under way ends, and its answer comes back to this thread.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
        drainEvents();
        EXPECT_FALSE(device.database().db().writeHold().has_value());
        EXPECT_TRUE(device.staged().isEmpty());
        EXPECT_EQ(answer.count, 0);
        EXPECT_EQ(device.stores(), QStringList { c.store });
        EXPECT_NO_THROW(
            device.container.read(kvRepositoryProvider)->write(QStringLiteral("probe"), QStringLiteral("1")));
    }
}

} // namespace

} // namespace restore_job_test
