/*
 * Checks how scanner settings are read from JSON, written back and turned into timings, and how a
 * save travels through the provider container. The first three tests work on plain values. The
 * fixture tests share one key-value repository with the container, so text saved under the key
 * scannerSettings comes back through the providers. After a save the event loop is drained before
 * listeners are checked; where a test skips the drain, it is the immediate effect that is being
 * checked.
 */
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "platform/scanner/scanner_settings.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace tarlex::scanner {
namespace scanner_settings_test {
namespace {

using nlohmann::ordered_json;

// Each case expects a whole settings object, so a bad field that disturbs its neighbours fails as
// well.
struct JsonCase {
    const char* name;
    const char* json;
    ScannerSettings expected;
};

TEST(ScannerSettings, StoredJsonFallsBackFieldByField)
{
    const ScannerSettings defaults;
    // The pause range is 50 to 2000, both ends included. 49 and 2001 are not pulled to the nearest
    // limit but give the default pause. 250.0 is refused although its value is whole, because the
    // parser stores it as a float. 18446744073709551615 still fits an unsigned 64-bit number and
    // would turn into -1 if cast to a signed one. The unknown suffix beside a valid speed shows
    // that one refused field leaves the others in force.
    const JsonCase cases[] = {
        { "all fields at their edge", R"({"suffix":"tab","speed":"slow","endPauseMs":2000,"feedback":false})",
            { ScanSuffix::tab, ScanSpeed::slow, 2000, false } },
        { "shortest pause", R"({"suffix":"none","speed":"fast","endPauseMs":50})",
            { ScanSuffix::none, ScanSpeed::fast, 50, true } },
        { "pause above range", R"({"endPauseMs":2001})", defaults },
        { "pause below range", R"({"endPauseMs":49})", defaults },
        { "pause not an integer", R"({"endPauseMs":100.5})", defaults },
        { "pause written as a float", R"({"endPauseMs":250.0})", defaults },
        { "pause negative", R"({"endPauseMs":-300})", defaults },
        { "pause beyond any integer", R"({"endPauseMs":18446744073709551615})", defaults },
        { "pause as text", R"({"endPauseMs":"250"})", defaults },
        { "unknown speed", R"({"speed":"turbo"})", defaults },
        { "unknown suffix", R"({"suffix":"space","speed":"fast"})", defaults.copyWith({ .speed = ScanSpeed::fast }) },
        { "speed key not a text", R"({"speed":2})", defaults },
        { "feedback as text", R"({"feedback":"no"})", defaults },
        { "feedback as number", R"({"feedback":0})", defaults },
        { "empty object", "{}", defaults },
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScannerSettings::fromJson(ordered_json::parse(c.json)), c.expected);
    }
    EXPECT_EQ(ScannerSettings::fromJson(std::nullopt), defaults) << "nothing stored";
    EXPECT_EQ(ScannerSettings::fromJson(ordered_json::array({ 1, 2 })), defaults) << "no object";
}

TEST(ScannerSettings, WritesEveryFieldInOrderAndReadsItBack)
{
    // No field has its default value here, so a field lost in either direction comes back as the
    // default and breaks the comparison.
    const ScannerSettings settings { ScanSuffix::none, ScanSpeed::fast, 750, false };
    const ordered_json json = settings.toJson();
    // The ordered JSON type keeps insertion order, which makes the exact text comparable; the
    // plain type would sort the keys and put endPauseMs first.
    EXPECT_EQ(json.dump(), R"({"suffix":"none","speed":"fast","endPauseMs":750,"feedback":false})");
    EXPECT_EQ(ScannerSettings::fromJson(json), settings);
    EXPECT_EQ(settings.toString(), QStringLiteral("ScannerSettings(none, fast, 750 ms, feedback: false)"));
    EXPECT_NE(settings, settings.copyWith({ .endPauseMs = 751 })) << "the pause alone makes settings unequal";
}

TEST(ScannerSettings, SpeedsGiveTheirGapAndTheShortestEndPause)
{
    struct Case {
        const char* name;
        ScanSpeed speed;
        int storedPauseMs;
        int gapMs;
        int endPauseMs;
    };
    // Each speed has a lowest end pause, and a stored value below it is lifted only when the pause
    // is asked for: 50 stays 50 at fast, but becomes 60 at normal and 100 at slow. A stored 250 is
    // above the limit for normal and passes unchanged.
    const Case cases[] = {
        { "fast keeps a stored 50", ScanSpeed::fast, 50, 20, 50 },
        { "normal lifts 50 to 60", ScanSpeed::normal, 50, 30, 60 },
        { "slow lifts 50 to 100", ScanSpeed::slow, 50, 70, 100 },
        { "normal keeps 250", ScanSpeed::normal, 250, 30, 250 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScannerSettings s = ScannerSettings {}.copyWith({ .speed = c.speed, .endPauseMs = c.storedPauseMs });
        EXPECT_EQ(s.maxGap(), std::chrono::milliseconds(c.gapMs));
        EXPECT_EQ(s.endPause(), std::chrono::milliseconds(c.endPauseMs));
        EXPECT_EQ(parseScanSpeed(scanSpeedKey(c.speed)), c.speed);
    }
    EXPECT_EQ(parseScanSpeed(std::nullopt), ScanSpeed::normal);
    EXPECT_EQ(parseScanSuffix(std::nullopt), ScanSuffix::enter);
}

// Gives each test its own database file in a temporary directory. The directory is declared first
// and so destroyed last, after the container and the repository are gone.
class ScannerSettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path override is handed over at construction, ahead of the first read, which is the
        // one that fetches the repository.
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) });
        kv = container->read(kvRepositoryProvider);
    }
    void TearDown() override
    {
        // The test's own share of the repository is dropped before the container that supplied it.
        kv.reset();
        container.reset();
    }

    // A missing key gives an empty string, so a comparison with expected text fails instead of
    // throwing.
    QString storedText() { return kv->read(QStringLiteral("scannerSettings")).value_or(QString()); }

    QTemporaryDir dir;
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<KvRepository> kv;
};

TEST_F(ScannerSettingsStore, ASaveReachesTheSettingsInForceAndTheSoundSwitch)
{
    std::vector<ScannerSettings> heard;
    // The callback holds a reference to the list, which is declared earlier and therefore outlives
    // the subscription.
    state::Subscription sub = container->listen(activeScannerSettingsProvider,
        [&](const ScannerSettings*, const ScannerSettings& next) { heard.push_back(next); });
    test::drainEvents();
    EXPECT_EQ(activeScannerSettings(*container), ScannerSettings {}) << "nothing stored gives the defaults";
    EXPECT_TRUE(container->read(addSoundOnProvider));

    const ScannerSettings slow = ScannerSettings {}.copyWith({ .speed = ScanSpeed::slow });
    saveScannerSettings(*kv, slow);
    test::drainEvents();
    EXPECT_EQ(activeScannerSettings(*container), slow);
    // One entry after the first save also proves that neither subscribing nor loading the defaults
    // was reported as a change.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.back(), slow);

    saveScannerSettings(*kv, slow);
    test::drainEvents();
    EXPECT_EQ(heard.size(), 1u) << "an equal value is no change";

    setAddSound(*container, false);
    // Read before the events are drained; after a drain this could no longer tell an immediate
    // write from a delayed one.
    EXPECT_EQ(storedText(), QStringLiteral(R"({"suffix":"enter","speed":"slow","endPauseMs":100,"feedback":false})"))
        << "the switch keeps the other fields and is written before it returns";
    test::drainEvents();
    EXPECT_FALSE(container->read(addSoundOnProvider));
    EXPECT_FALSE(activeScannerSettings(*container).feedback);
    EXPECT_EQ(activeScannerSettings(*container).speed, ScanSpeed::slow);
}

TEST_F(ScannerSettingsStore, SettingsStoredBeforeTheFirstReadAreInForceAtOnce)
{
    const ScannerSettings fast = ScannerSettings {}.copyWith({ .speed = ScanSpeed::fast, .feedback = false });
    saveScannerSettings(*kv, fast);
    // No drain since the save: the first read has to deliver the stored values, not the defaults
    // first and the stored values later.
    EXPECT_EQ(activeScannerSettings(*container), fast);
    EXPECT_FALSE(container->read(addSoundOnProvider));
}

TEST_F(ScannerSettingsStore, UnreadableStoredTextGivesTheDefaults)
{
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        { "no JSON", QStringLiteral("speed=slow") },
        { "an array", QStringLiteral("[1,2]") },
        { "nested too deep", QString(300, QLatin1Char('[')) + QString(300, QLatin1Char(']')) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kv->write(QStringLiteral("scannerSettings"), c.text);
        test::drainEvents();
        const state::AsyncValue<ScannerSettings> stored = container->read(scannerSettingsProvider);
        // Unreadable text has to end as a value and not as an error state; the assertion also
        // stops the test before value() is called without one.
        ASSERT_TRUE(stored.hasValue());
        EXPECT_EQ(stored.value(), ScannerSettings {});
    }
    // The switch then starts from the defaults and writes a readable object again.
    setAddSound(*container, false);
    EXPECT_EQ(ScannerSettings::fromJson(ordered_json::parse(storedText().toStdString())),
        ScannerSettings {}.copyWith({ .feedback = false }));
}

} // namespace
} // namespace scanner_settings_test
} // namespace tarlex::scanner
