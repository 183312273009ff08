#include "features/backup/flow/backup_actions.h"
#include "features/backup/state/backup_ports.h"

#include "core/state/provider_container.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_service.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "support/event_loop.h"
#include "support/seeded_store.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarlex::backup {
namespace backup_actions_test {
namespace {

using tarlex::test::processEventsUntil;

// A backup job that fails at once, as a full disk makes it.
class FailingBuilder final : public BackupBuilder {
public:
    void build(const Order&, Done done) override
    {
        done(std::nullopt, std::make_exception_ptr(std::runtime_error("disk full")));
    }
    std::optional<BackupSummary> describe(const QString&) override { return std::nullopt; }
};

// The seeded shop as "Al-Nour" (a device without a shop has nothing to back up), the flow
// made from its container the way the backup page makes it.
struct Device {
    explicit Device(std::shared_ptr<BackupBuilder> builder = nullptr)
        : seeded(
            "OWNER", "offline",
            [](AppDatabase& app) {
                StoresCompanion change;
                change.name = QStringLiteral("Al-Nour");
                tarlex::testing::changeSeededStore(app, change);
            },
            overrides(builder))
        , actions(backupPorts(container))
    {
    }
    static std::vector<state::Override> overrides(const std::shared_ptr<BackupBuilder>& builder)
    {
        std::vector<state::Override> out;
        if (builder)
            out.push_back(backupBuilderProvider.overrideWithValue(builder));
        return out;
    }
    // The answer of one "Back up now", once it came.
    std::optional<bool> backUpNow()
    {
        std::optional<bool> made;
        actions.backUpNow([&](std::exception_ptr error) { made = !error; });
        processEventsUntil([&] { return made.has_value(); }, 30000);
        return made;
    }
    // The device's list once it holds `expected` backups, or what it holds after waiting.
    size_t listed(size_t expected)
    {
        const auto count = [&]() -> std::optional<size_t> {
            const auto list = container.read(deviceBackupsProvider);
            return list.hasValue() ? std::optional<size_t>(list.value().size()) : std::nullopt;
        };
        processEventsUntil([&] { return count() == expected; }, 5000);
        return count().value_or(0u);
    }

    tarlex::testing::SeededStore seeded;
    state::ProviderContainer& container = *seeded.container;
    BackupActions actions;
};

TEST(BackupActionsTest, BackingUpNowWritesAFileAndListsItAFailureListsNothing)
{
    struct Case {
        const char* name;
        bool failing;
        bool made;
        size_t listed;
    };
    for (const Case& c :
        { Case { "the file is written", false, true, 1u }, Case { "the job fails", true, false, 0u } }) {
        SCOPED_TRACE(c.name);
        Device device(c.failing ? std::make_shared<FailingBuilder>() : nullptr);
        // Read once before, so that the list has to be read again to show the new file.
        EXPECT_EQ(device.listed(0u), 0u);
        EXPECT_EQ(device.backUpNow(), std::optional<bool>(c.made));
        EXPECT_EQ(device.listed(c.listed), c.listed);
        const QDir folder(device.seeded.m_dir.path() + QStringLiteral("/backups/auto"));
        EXPECT_EQ(size_t(folder.entryList({ QStringLiteral("*.tarlex") }, QDir::Files).size()), c.listed);
    }
}

TEST(BackupActionsTest, TheSwitchIsKeptForTheNextStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.sqlite"));
    for (const bool on : { false, true, false }) {
        SCOPED_TRACE(on);
        {
            state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
            BackupActions(backupPorts(container)).setAutoEnabled(on);
        }
        state::ProviderContainer restarted({ databasePathProvider.overrideWithValue(path) });
        EXPECT_EQ(restarted.read(backupServiceProvider)->autoEnabled(), on);
    }
}

} // namespace
} // namespace backup_actions_test
} // namespace tarlex::backup
