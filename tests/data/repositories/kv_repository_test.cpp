/*
 * Runs KvRepository against a database and checks two layers over the same rows: raw text by key
 * through read() and write(), and typed fields reached through preferences() and syncProgress().
 * Several tests write through one layer and read through the other, which pins down the stored
 * text as well as the decoded value. The fixture gives the repository an AppClock made of a fake
 * wall clock and a fake stopwatch, so tests move time by hand and see how the stored server offset
 * and the clock affect each other. Watch results are checked after drainEvents(), because changes
 * arrive through the event loop. The last test takes the repository from the provider container
 * instead.
 */
#include "data/repositories/kv_repository.h"

#include "../table_fixture.h"
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/repo_support.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <nlohmann/json.hpp>

namespace kv_repository_test {

using namespace tarlex;
using namespace std::chrono_literals;
using tarlex::test::drainEvents;

namespace {

// The members depend on each other in declaration order: the clock is built on the two fakes and
// the repository holds the clock's address. Destruction runs backwards, so the repository goes
// first and can still detach itself from a living clock.
class KvRepositoryTest : public tarlex::testing::TableTest {
protected:
    void SetUp() override
    {
        // The base has to be set up first, since app() is what the repository is constructed on.
        TableTest::SetUp();
        kv = std::make_unique<KvRepository>(app(), &clock);
    }
    int64_t rows() { return count(QStringLiteral("SELECT COUNT(*) FROM kv")); }

    // This instant is 2024-03-01T09:30:00Z; the offset tests below repeat the same number as their
    // reference time.
    FakeClock wall { int64_t(1709285400000) };
    FakeMonotonicClock stopwatch;
    AppClock clock { wall, stopwatch };
    std::unique_ptr<KvRepository> kv;
};

TEST_F(KvRepositoryTest, WriteReplacesAndNullDeletesTheRow)
{
    EXPECT_EQ(kv->read(QStringLiteral("locale")), std::nullopt);
    kv->write(QStringLiteral("locale"), QStringLiteral("ar"));
    kv->write(QStringLiteral("locale"), QStringLiteral("de"));
    EXPECT_EQ(kv->read(QStringLiteral("locale")), QStringLiteral("de"));
    // The second write replaced the first one's row, so one row is left rather than two.
    EXPECT_EQ(rows(), 1);
    kv->write(QStringLiteral("locale"), std::nullopt);
    EXPECT_EQ(kv->read(QStringLiteral("locale")), std::nullopt);
    EXPECT_EQ(rows(), 0);
    // An empty text is a value, not an absent key.
    kv->preferences().locale().set(QString());
    // An empty optional never equals a plain QString, so this comparison also proves that a value
    // is present.
    EXPECT_EQ(kv->preferences().locale().get(), QString());
    EXPECT_EQ(rows(), 1);
}

TEST_F(KvRepositoryTest, AFieldWatchFollowsItsKeyUntilItIsDeleted)
{
    std::vector<std::optional<int64_t>> seen;
    // The watch reports the current value at once, which is why seen[0] is none although the first
    // set comes later.
    auto watch = kv->preferences().autoLockMinutes().watch([&](const std::optional<int64_t>& v) { seen.push_back(v); });
    kv->preferences().autoLockMinutes().set(5);
    // Draining after each write delivers it by itself; together with the first report that makes
    // the three entries none, 5, none.
    drainEvents();
    kv->preferences().autoLockMinutes().set(std::nullopt);
    drainEvents();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::nullopt);
    EXPECT_EQ(seen[1], 5);
    EXPECT_EQ(seen[2], std::nullopt);
    EXPECT_EQ(kv->read(QStringLiteral("autoLockMinutes")), std::nullopt);
}

// A setting's watch runs its read on the interface thread, so a write of another key (the
// saved cart a sale removes) must not wake it; a write of the whole table still does, and a
// watch of the whole table hears every key.
TEST_F(KvRepositoryTest, AKeyWatchWakesForItsOwnKeyAndWholeTableWritesOnly)
{
    int themeRuns = 0;
    auto themeWatch = kv->watch(QStringLiteral("themeMode"), [&](const std::optional<QString>&) { ++themeRuns; });
    int tableRuns = 0;
    auto tableWatch = tableChanges(app(), { QStringLiteral("kv") }, [&](const auto&) { ++tableRuns; });
    // Both watches run once on registration, so the steps below compare differences and not
    // totals.
    ASSERT_EQ(themeRuns, 1);
    ASSERT_EQ(tableRuns, 1);

    struct Step {
        const char* what;
        std::function<void()> write;
        int themeWakes;
        int tableWakes;
    };
    // The steps share one database and build on each other. Removing "cart" touches no row and
    // wakes nobody, while removing "locale" does wake the table watch because the first step
    // stored it.
    const std::vector<Step> steps {
        { "another key", [&] { kv->write(QStringLiteral("locale"), QStringLiteral("en")); }, 0, 1 },
        { "an absent key removed", [&] { kv->write(QStringLiteral("cart"), std::nullopt); }, 0, 0 },
        { "another key removed", [&] { kv->write(QStringLiteral("locale"), std::nullopt); }, 0, 1 },
        { "its own key", [&] { kv->write(QStringLiteral("themeMode"), QStringLiteral("dark")); }, 1, 1 },
        { "its own key in a transaction with another",
            [&] {
                // Two writes in one transaction arrive as one change, so each counter rises by 1
                // and not by 2.
                app().db().transaction([&] {
                    kv->write(QStringLiteral("locale"), QStringLiteral("de"));
                    kv->write(QStringLiteral("themeMode"), QStringLiteral("light"));
                });
            },
            1, 1 },
        { "a write of the whole table",
            [&] {
                // This insert goes past the repository and names no key. The theme watch therefore
                // has to run again, although the row written is "x".
                insert(app().db(), app().kvEntries(),
                    KvEntriesCompanion::insert(QStringLiteral("x"), QStringLiteral("1")), InsertMode::insertOrUpdate);
            },
            1, 1 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int themeBefore = themeRuns;
        const int tableBefore = tableRuns;
        step.write();
        drainEvents();
        EXPECT_EQ(themeRuns - themeBefore, step.themeWakes);
        EXPECT_EQ(tableRuns - tableBefore, step.tableWakes);
    }
    EXPECT_EQ(kv->read(QStringLiteral("themeMode")), QStringLiteral("light"));
}

TEST_F(KvRepositoryTest, StoredTextDecodesOrReadsAsNone)
{
    // The same text is stored under an integer setting and a JSON setting, so each row states what
    // both decoders make of it.
    struct Case {
        const char* name;
        QString stored;
        std::optional<int64_t> asInt;
        bool jsonObject;
    };
    // A number must use up the whole text: "12a" and "1.5" give none, not 12 or 1. The JSON
    // setting accepts objects alone, so "{}" counts and the valid array "[1,2]" does not.
    const Case cases[] = {
        { "digits", QStringLiteral("15"), 15, false },
        { "negative keeps its sign", QStringLiteral("-7"), -7, false },
        { "digits then a letter", QStringLiteral("12a"), std::nullopt, false },
        { "blank", QStringLiteral(" "), std::nullopt, false },
        { "decimal point", QStringLiteral("1.5"), std::nullopt, false },
        { "array", QStringLiteral("[1,2]"), std::nullopt, false },
        { "empty object", QStringLiteral("{}"), std::nullopt, true },
        { "object", QStringLiteral("{\"a\":{\"b\":1}}"), std::nullopt, true },
        { "truncated object", QStringLiteral("{\"a\":"), std::nullopt, false },
        { "deeper than any record", QString(300, QLatin1Char('[')) + QString(300, QLatin1Char(']')), std::nullopt,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv->write(QStringLiteral("autoLockMinutes"), c.stored);
        kv->write(QStringLiteral("printerSettings"), c.stored);
        EXPECT_EQ(kv->preferences().autoLockMinutes().get(), c.asInt);
        EXPECT_EQ(kv->preferences().printerSettings().get().has_value(), c.jsonObject);
    }
    kv->write(QStringLiteral("printerSettings"), QStringLiteral("{\"b\":1,\"a\":[true]}"));
    // "b" still comes before "a": the member order of the stored text survives, where a sorting
    // JSON type would swap them.
    EXPECT_EQ(kv->preferences().printerSettings().get()->dump(), "{\"b\":1,\"a\":[true]}");
    // The object rule holds on the way in as well: the setter throws on an array.
    EXPECT_THROW(kv->preferences().labelSettings().set(nlohmann::ordered_json::array()), ArgumentError);
}

TEST_F(KvRepositoryTest, InstantsAreStoredAsUtcAndReadInTheirZone)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1709285400123, QTimeZone::utc());
    // The same instant is handed over as 12:30 at +03:00, yet the stored text is 09:30 with a Z,
    // so it doesn't depend on the writer's zone.
    kv->syncProgress().lastSyncAt().set(at.toOffsetFromUtc(3 * 3600));
    EXPECT_EQ(kv->read(QStringLiteral("lastSyncAt")), QStringLiteral("2024-03-01T09:30:00.123Z"));
    EXPECT_EQ(kv->syncProgress().lastSyncAt().get(), at);

    kv->write(QStringLiteral("lastSyncAt"), QStringLiteral("2024-03-01T12:30:00.123+03:00"));
    EXPECT_EQ(kv->syncProgress().lastSyncAt().get(), at);
    // Text without a zone is taken as local time. Building the expected value from local time too
    // lets the test hold in whatever zone the machine runs.
    const QDateTime local(QDate(2024, 3, 1), QTime(9, 30));
    kv->write(QStringLiteral("lastSyncAt"), QStringLiteral("2024-03-01T09:30:00"));
    EXPECT_EQ(kv->syncProgress().lastSyncAt().get(), local.toUTC());
    // Unreadable text gives none and no exception.
    kv->write(QStringLiteral("lastSyncAt"), QStringLiteral("gestern"));
    EXPECT_EQ(kv->syncProgress().lastSyncAt().get(), std::nullopt);
}

TEST_F(KvRepositoryTest, TheServerOffsetKeepsItsMeasurementTimeAndReachesTheClock)
{
    wall.set(int64_t(1709285400000));
    // One set does two things: it stores the offset with the wall time of its measurement, and it
    // hands the offset to the clock.
    kv->syncProgress().serverOffsetMs().set(2500);
    // Stored against the wall clock, not the corrected clock that now runs 2.5 s ahead.
    EXPECT_EQ(kv->read(QStringLiteral("serverOffsetMs")), QStringLiteral("2500@1709285400000"));
    EXPECT_EQ(clock.offsetMs(), 2500);
    EXPECT_TRUE(clock.hasServerTime());
    EXPECT_EQ(kv->syncProgress().serverOffsetMs().get(), 2500);

    struct Case {
        const char* name;
        QString stored;
        std::optional<StoredServerOffset> parsed;
    };
    const QDateTime measured = QDateTime::fromMSecsSinceEpoch(1709285400000, QTimeZone::utc());
    // An unreadable time costs just the time, an unreadable offset costs the whole value. "5@6@7"
    // splits into 5 and "6@7"; the rest is no time, so the offset 5 stays without one.
    const Case cases[] = {
        { "offset and time", QStringLiteral("-40@1709285400000"), StoredServerOffset { measured, -40 } },
        { "bare number", QStringLiteral("300"), StoredServerOffset { std::nullopt, 300 } },
        { "unreadable time", QStringLiteral("300@soon"), StoredServerOffset { std::nullopt, 300 } },
        { "unreadable offset", QStringLiteral("x@1709285400000"), std::nullopt },
        { "split at the first @", QStringLiteral("5@6@7"), StoredServerOffset { std::nullopt, 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv->write(QStringLiteral("serverOffsetMs"), c.stored);
        EXPECT_EQ(kv->syncProgress().serverOffsetMs().getStored(), c.parsed);
        EXPECT_EQ(kv->syncProgress().serverOffsetMs().get(),
            c.parsed ? std::optional<int64_t>(c.parsed->offsetMs) : std::nullopt);
    }
}

TEST_F(KvRepositoryTest, AStoredOffsetIsAdoptedOnlyWhileItsMeasurementQualifies)
{
    // Equal to the fixture's wall time, so the ages in the table are exact.
    const int64_t now = 1709285400000;
    struct Case {
        const char* name;
        QString stored;
        int64_t expectedOffset;
    };
    // The window includes an age of exactly 86,400,000 ms, one day, and ends a millisecond later.
    // Ahead of the clock, 120 s still passes and 121 s does not. Without a time the age can't be
    // judged, so 700 is not adopted.
    const Case cases[] = {
        { "exactly a day old", QStringLiteral("700@") + QString::number(now - 86400000), 700 },
        { "a day and a millisecond old", QStringLiteral("700@") + QString::number(now - 86400001), 0 },
        { "120 s ahead", QStringLiteral("700@") + QString::number(now + 120000), 700 },
        { "121 s ahead", QStringLiteral("700@") + QString::number(now + 121000), 0 },
        { "no measurement time", QStringLiteral("700"), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 99 shows that a refused offset resets the clock to 0 and doesn't just
        // leave the old value standing.
        clock.adoptStoredOffset(99); // whatever the clock held before
        kv->write(QStringLiteral("serverOffsetMs"), c.stored);
        kv->syncProgress().loadClockOffset();
        EXPECT_EQ(clock.offsetMs(), c.expectedOffset);
        // An offset loaded from storage corrects the clock but does not count as server time,
        // unlike one that was set.
        EXPECT_FALSE(clock.hasServerTime());
    }
    kv->write(QStringLiteral("serverOffsetMs"), std::nullopt);
    clock.adoptStoredOffset(99);
    kv->syncProgress().loadClockOffset();
    EXPECT_EQ(clock.offsetMs(), 0);
}

TEST_F(KvRepositoryTest, ADroppedOffsetIsDeletedFromStorageAfterTheRunningWrite)
{
    kv->syncProgress().serverOffsetMs().set(1000);
    // The wall clock jumps against the stopwatch while a write of someone else is running
    // and then rolled back: the stored offset still goes.
    wall.advance(10min);
    EXPECT_THROW(db().transaction([&] {
        // Asking for the time is what makes the clock notice the jump. It happens inside the
        // transaction on purpose: a deletion carried out right here would be undone by the
        // rollback.
        clock.nowMillis();
        kv->write(QStringLiteral("locale"), QStringLiteral("en"));
        throw StateError(QStringLiteral("abgebrochen"));
    }),
        StateError);
    EXPECT_EQ(clock.offsetMs(), 0);
    // The clock has dropped its offset already; the stored row goes when the event loop runs.
    drainEvents();
    EXPECT_EQ(kv->read(QStringLiteral("serverOffsetMs")), std::nullopt);
    EXPECT_EQ(kv->read(QStringLiteral("locale")), std::nullopt);

    // A repository that is gone leaves the clock without its hook.
    kv.reset();
    clock.adoptServerOffset(5);
    wall.advance(10min);
    // Here offsetMs() itself notices the jump, and draining afterwards shows that nothing still
    // reaches for the destroyed repository.
    EXPECT_EQ(clock.offsetMs(), 0);
    drainEvents();
}

TEST_F(KvRepositoryTest, ThePullCursorStartsAtZero)
{
    // With no row stored the cursor is the text "0", so callers need no case for a first pull.
    EXPECT_EQ(kv->syncProgress().pullCursor(), QStringLiteral("0"));
    kv->syncProgress().lastPullSeq().set(QStringLiteral("4711"));
    EXPECT_EQ(kv->syncProgress().pullCursor(), QStringLiteral("4711"));
}

TEST(KvRepositoryProvider, SharesTheDatabaseAndTheClock)
{
    // Declared before the container, so the directory is removed after the container, which uses
    // the database file in it, is gone.
    QTemporaryDir dir;
    auto container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    const std::shared_ptr<KvRepository> kv = container->read(kvRepositoryProvider);
    // A second read gives the same instance, and the database and clock inside it are the
    // container's own.
    EXPECT_EQ(container->read(kvRepositoryProvider), kv);
    EXPECT_EQ(&kv->database(), container->read(appDatabaseProvider).get());
    EXPECT_EQ(&kv->clock(), container->read(appClockProvider).get());
    kv->syncProgress().serverOffsetMs().set(100);
    EXPECT_EQ(container->read(appClockProvider)->offsetMs(), 100);
}

} // namespace

} // namespace kv_repository_test
