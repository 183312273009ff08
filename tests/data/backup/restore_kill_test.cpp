// A restore killed with SIGKILL at random moments, as a pulled plug or `kill -9` leaves it: the
// device's file holds either the shop as it was or the restored one, and is opened again by
// the program's own provider afterwards. Never a file without a store or without members,
// which would leave nobody able to sign in.

#include "core/state/provider_container.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_restore.h"
#include "data/backup/backup_series.h"
#include "data/backup/backup_service.h"
#include "data/backup/tarlex_format.h"
#include "data/db/database_check.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/database_health.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "support/child_process.h"
#include "support/damaged_database.h"
#include "support/event_loop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace restore_kill_test {

using namespace tarlex;
using namespace tarlex::backup;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

constexpr int kProducts = 3000;

QString databaseIn(const QString& folder)
{
    return QDir(folder).filePath(s("tarlex.sqlite"));
}

std::unique_ptr<state::ProviderContainer> programOn(const QString& folder)
{
    return std::make_unique<state::ProviderContainer>(
        std::vector<state::Override> { databasePathProvider.overrideWithValue(databaseIn(folder)) });
}

// A shop named `name` with its owner and `kProducts` products, opened by the program's provider.
void seedShop(state::ProviderContainer& program, const QString& name)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    AppDatabase& app = *program.read(appDatabaseProvider);
    app.db().transaction([&] {
        insert(app.db(), app.stores(), StoresCompanion::insert(s("s1"), s("o1"), name, s("IQD"), at));
        insert(app.db(), app.members(), MembersCompanion::insert(s("owner"), s("s1"), s("Sara"), s("OWNER"), at));
        for (int i = 0; i < kProducts; ++i) {
            ProductsCompanion product = ProductsCompanion::insert(s("p%1").arg(i), s("s1"), at, at);
            product.nameSearch = s("%1 product %2").arg(name.toLower()).arg(i);
            insert(app.db(), app.products(), product);
        }
    });
    KvRepository& kv = *program.read(kvRepositoryProvider);
    kv.write(s("storeId"), s("s1"));
    kv.write(s("appMode"), s("offline"));
}

// The child: restores the backup file into the device's folder through the program's own
// parts, as the owner's choice after the damage notice does, and says when it starts.
const bool kRestoreRole = test::registerChildRole("restore-into", [](const QStringList& arguments) {
    const QString folder = arguments.value(0);
    const bool damaged = arguments.value(2) == QLatin1String("damaged");
    try {
        std::unique_ptr<state::ProviderContainer> program = programOn(folder);
        AppDatabase& app = *program->read(appDatabaseProvider);
        if (damaged) {
            test::processEventsUntil([&] { return !program->read(databaseHealthProvider).isLoading(); });
            app.db().releaseWrites(); // the owner chose the restore
        }
        const TarlexContent content = readTarlexFile(arguments.value(1), true, TarlexSections::checkedOnly);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        restoreBackup(app, *program->read(kvRepositoryProvider), *program->read(backupFilesProvider), content,
            { .intoDamagedFile = damaged });
        std::fputs("done\n", stdout);
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stdout, "failed: %s\n", error.what());
        std::fflush(stdout);
        return 2;
    }
});

// The child: automatic backups of the shop in its folder, one after the other, as the watch
// makes them; it says when it starts and when each one is written.
const bool kAutoBackupRole = test::registerChildRole("auto-backups", [](const QStringList& arguments) -> int {
    std::unique_ptr<state::ProviderContainer> program = programOn(arguments.value(0));
    std::shared_ptr<BackupService> service = program->read(backupServiceProvider);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) {
        bool answered = false;
        std::exception_ptr failure;
        service->runAutoBackup(true, {}, [&](std::optional<DeviceBackup>, std::exception_ptr error) {
            failure = error;
            answered = true;
        });
        test::processEventsUntil([&] { return answered; }, 60000);
        std::fputs(failure ? "failed\n" : "written\n", stdout);
        std::fflush(stdout);
    }
});

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

enum class Outcome { asBefore, restored };

// What a start of the program finds in the folder: the shop as it was, or the restored one,
// whole; anything else fails the test.
std::optional<Outcome> outcomeIn(const QString& folder)
{
    std::unique_ptr<state::ProviderContainer> program = programOn(folder);
    Database& db = program->read(appDatabaseProvider)->db();
    const std::vector<ResultRow> stores = db.select(s("SELECT name FROM stores"));
    const std::vector<ResultRow> members = db.select(s("SELECT user_id FROM members"));
    EXPECT_EQ(stores.size(), 1u) << "stores";
    EXPECT_EQ(members.size(), 1u) << "members";
    if (stores.size() != 1 || members.size() != 1)
        return std::nullopt;
    const QString name = std::get<QString>(stores.front().values().at(0));
    EXPECT_EQ(program->read(kvRepositoryProvider)->read(s("storeId")), s("s1"));
    if (name == QLatin1String("Alt"))
        return Outcome::asBefore;
    EXPECT_EQ(name, s("Neu"));
    if (name != QLatin1String("Neu"))
        return std::nullopt;
    EXPECT_EQ(std::get<int64_t>(db.select(s("SELECT COUNT(*) FROM products")).at(0).values().at(0)), kProducts);
    EXPECT_EQ(program->read(kvRepositoryProvider)->read(s("appMode")), s("offline"));
    program.reset();
    EXPECT_EQ(quickCheckFile(databaseIn(folder)), std::nullopt) << "the restored file is sound";
    return Outcome::restored;
}

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
}

class RestoreKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backup: the shop "Neu", exported by the program's backup service.
        {
            QDir().mkpath(root.filePath(s("shop")));
            std::unique_ptr<state::ProviderContainer> shop = programOn(root.filePath(s("shop")));
            seedShop(*shop, s("Neu"));
            bool answered = false;
            std::optional<ExportedBackup> exported;
            shop->read(backupServiceProvider)
                ->exportFile(s("neu.tarlex"), false, [&](std::optional<ExportedBackup> file, std::exception_ptr) {
                    exported = std::move(file);
                    answered = true;
                });
            ASSERT_TRUE(test::processEventsUntil([&] { return answered; }));
            ASSERT_TRUE(exported);
            backupPath = root.filePath(s("neu.tarlex"));
            ASSERT_TRUE(QFile::copy(exported->path, backupPath));
        }
        // The device: the shop "Alt", sound or with its products' first page damaged.
        for (const char* kind : { "sound", "damaged" }) {
            const QString folder = root.filePath(s("template-%1").arg(QLatin1String(kind)));
            QDir().mkpath(folder);
            {
                std::unique_ptr<state::ProviderContainer> device = programOn(folder);
                seedShop(*device, s("Alt"));
            }
            if (QLatin1String(kind) == QLatin1String("damaged"))
                test::damageTablePage(databaseIn(folder), s("products"));
        }
    }

    // Restores into a fresh copy of the device of `kind`, killed `delay` after it started
    // (never, when none); answers how long the restore took when it ran to its end.
    std::optional<std::chrono::microseconds> run(
        const char* kind, const QString& folder, std::optional<std::chrono::microseconds> delay)
    {
        copyFolder(root.filePath(s("template-%1").arg(QLatin1String(kind))), folder);
        std::unique_ptr<QProcess> child
            = test::startChild("restore-into", { folder, backupPath, QString::fromLatin1(kind) });
        EXPECT_EQ(test::readChildLine(*child), s("ready"));
        const auto started = std::chrono::steady_clock::now();
        if (delay) {
            std::this_thread::sleep_for(*delay);
            child->kill();
            child->waitForFinished(30000);
            return std::nullopt;
        }
        const std::optional<QString> end = test::readChildLine(*child, 60000);
        const auto took
            = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        EXPECT_EQ(end, s("done"));
        child->waitForFinished(30000);
        EXPECT_EQ(child->exitCode(), 0);
        return took;
    }

    QTemporaryDir root;
    QString backupPath;
};

TEST_F(RestoreKill, AKilledRestoreLeavesTheShopAsItWasOrRestoredNeverEmpty)
{
    for (const char* kind : { "damaged", "sound" }) {
        SCOPED_TRACE(kind);
        // Once to its end, to know how long a restore runs.
        const std::optional<std::chrono::microseconds> whole = run(kind, root.filePath(s("%1-whole").arg(kind)), {});
        ASSERT_TRUE(whole);
        EXPECT_EQ(outcomeIn(root.filePath(s("%1-whole").arg(kind))), Outcome::restored);

        const unsigned seed = std::random_device {}();
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int64_t> moment(0, whole->count() * 6 / 5);
        int asBefore = 0;
        int restored = 0;
        for (int i = 0; i < 26; ++i) {
            const std::chrono::microseconds delay(moment(random));
            SCOPED_TRACE(::testing::Message() << "killed after " << delay.count() << " us of " << whole->count());
            const QString folder = root.filePath(s("%1-%2").arg(kind).arg(i));
            run(kind, folder, delay);
            const std::optional<Outcome> outcome = outcomeIn(folder);
            ASSERT_TRUE(outcome);
            (*outcome == Outcome::restored ? restored : asBefore) += 1;
            // The next start of the program clears what the killed restore left, and keeps no
            // safety copy it could not finish.
            {
                std::unique_ptr<state::ProviderContainer> program = programOn(folder);
                program->read(backupFilesProvider);
                const QStringList left = filesIn(QDir(folder).filePath(s("backups/tmp")));
                EXPECT_TRUE(left.isEmpty()) << left.join(s(", ")).toStdString();
                for (const QString& name : filesIn(QDir(folder).filePath(s("backups/restore"))))
                    EXPECT_TRUE(preRestoreSeries().timeOf(name)) << name.toStdString();
            }
        }
        std::printf("%s: %d kills left the shop as it was, %d restored\n", kind, asBefore, restored);
    }
}

// Automatic backups killed at random moments leave snapshots and unfinished files behind; the
// next start of the program clears them, and every backup it lists is whole.
TEST_F(RestoreKill, WhatKilledBackupsLeftIsGoneAtTheNextStart)
{
    const QString folder = root.filePath(s("auto"));
    copyFolder(root.filePath(s("template-sound")), folder);
    std::chrono::microseconds one {};
    {
        std::unique_ptr<QProcess> child = test::startChild("auto-backups", { folder });
        ASSERT_EQ(test::readChildLine(*child), s("ready"));
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(test::readChildLine(*child, 60000), s("written"));
        one = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        child->kill();
        child->waitForFinished(30000);
    }
    const unsigned seed = std::random_device {}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> moment(0, one.count() * 3);
    int leftBehind = 0;
    for (int i = 0; i < 12; ++i) {
        const std::chrono::microseconds delay(moment(random));
        SCOPED_TRACE(::testing::Message() << "killed after " << delay.count() << " us, one backup " << one.count());
        std::unique_ptr<QProcess> child = test::startChild("auto-backups", { folder });
        ASSERT_EQ(test::readChildLine(*child), s("ready"));
        std::this_thread::sleep_for(delay);
        child->kill();
        child->waitForFinished(30000);
        const QStringList auto_ = filesIn(QDir(folder).filePath(s("backups/auto")));
        leftBehind += !filesIn(QDir(folder).filePath(s("backups/tmp"))).isEmpty()
            || std::any_of(auto_.begin(), auto_.end(), [](const QString& name) { return name.endsWith(s(".part")); });

        std::unique_ptr<state::ProviderContainer> program = programOn(folder);
        std::shared_ptr<BackupFiles> files = program->read(backupFilesProvider);
        const QStringList left = filesIn(QDir(folder).filePath(s("backups/tmp")));
        EXPECT_TRUE(left.isEmpty()) << left.join(s(", ")).toStdString();
        for (const QString& name : filesIn(QDir(folder).filePath(s("backups/auto"))))
            EXPECT_TRUE(automaticBackupSeries().timeOf(name)) << name.toStdString();
        for (const DeviceBackup& backup : files->listAutoBackups())
            EXPECT_EQ(backup.products, kProducts) << backup.name.toStdString();
    }
    std::printf("%d of 12 kills left files behind\n", leftBehind);
}

} // namespace

} // namespace restore_kill_test
