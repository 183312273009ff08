/*
 * Checks demo mode over a real SQLite database in a temporary folder: starting the demo, resetting
 * it, and the providers that report its state. A device joins a provider container to that
 * database, and the tests set the stored settings and the session separately, because some rules
 * depend on whether the two agree. A start goes through onboardingPorts() to a seeder, which is
 * either answered by hand, so that the settings can be read around it, or the real one, run by the
 * event loop. The stored app mode tells a finished shop from one broken off.
 */
#include "app_state/session/app_session.h"
#include "app_state/session/onboarding_flags.h"
#include "core/security/pin_hash.h"
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/offline_store.h"
#include "features/onboarding/flow/demo_mode.h"
#include "features/onboarding/state/demo_state.h"
#include "features/onboarding/state/onboarding_state.h"
#include "support/event_loop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace tarlex::onboarding {
namespace demo_mode_test {
namespace {

// A device with a shop and a few settings of every kind, over a real database.
struct Device {
    explicit Device(std::vector<state::Override> extra = {})
        : container(withDatabase(dir, std::move(extra)))
    {
    }
    // Static, since it runs in the initializer list before the container exists.
    static std::vector<state::Override> withDatabase(const QTemporaryDir& dir, std::vector<state::Override> extra)
    {
        extra.push_back(databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))));
        return extra;
    }

    KvRepository& kv() { return *container.read(kvRepositoryProvider); }
    // A shop as a set-up leaves it, then the app mode given (none: a set-up broken off).
    QString makeShop(const std::optional<QString>& mode)
    {
        OfflineStoreDraft draft;
        draft.name = QStringLiteral("Sample");
        draft.businessType = QStringLiteral("SUPERMARKET");
        draft.country = QStringLiteral("IQ");
        draft.primaryCurrency = QStringLiteral("IQD");
        draft.ownerName = QStringLiteral("Owner");
        draft.locale = QStringLiteral("en");
        draft.terminalName = QStringLiteral("Till 1");
        const OfflineStoreCreated made = createOfflineStore(*container.read(appDatabaseProvider), draft,
            *container.read(categoryRepositoryProvider), kv(), *container.read(storeRepositoryProvider),
            *container.read(currencyRepositoryProvider), *container.read(outboxDaoProvider));
        // Set last so that the given mode is what stays stored. With nullopt the shop has no app
        // mode, and a demo start then treats it as a left-over.
        kv().identity().appMode().set(mode);
        return made.storeId;
    }
    // Every settings key with its value.
    std::map<QString, QString> settings()
    {
        std::map<QString, QString> all;
        AppDatabase& db = *container.read(appDatabaseProvider);
        for (const KvRow& row : selectRows(db.db(), db.kvEntries()))
            all[row.key] = row.value;
        return all;
    }
    bool hasStore() { return container.read(storeRepositoryProvider)->currentStore().has_value(); }
    // Each demo key gets a value made from its name, such as "v-demo.token", so that a later check
    // can tell it was left alone. Of the two other keys, a reset keeps locale and removes
    // pos.openCart.
    void writeDemoKeys()
    {
        for (const char* key : { "demo.id", "demo.token", "demo.contact", "demo.businessType", "demo.registerPending",
                 "demo.lastPingAt", "demo.contactAsked" })
            kv().write(QString::fromLatin1(key), QStringLiteral("v-") + QString::fromLatin1(key));
        kv().write(QStringLiteral("locale"), QStringLiteral("en"));
        kv().write(QStringLiteral("pos.openCart"), QStringLiteral("{}"));
    }

    // Must stay ahead of container: members are built in this order and destroyed in reverse, so
    // the folder exists before the database path is taken from it and is removed only after the
    // container is gone.
    QTemporaryDir dir;
    state::ProviderContainer container;
};

class DemoModeTest : public ::testing::Test, public Device { };

TEST(DemoMode, AResetOutsideDemoModeChangesNothing)
{
    for (const std::optional<QString>& mode : { std::optional<QString>(QStringLiteral("offline")),
             std::optional<QString>(QStringLiteral("cloud")), std::optional<QString>() }) {
        SCOPED_TRACE(mode.value_or(QStringLiteral("no app mode")).toStdString());
        Device device;
        const QString storeId = device.makeShop(mode);
        device.writeDemoKeys();
        // The session says demo in all three passes while the stored mode does not, so the refusal
        // shows that the stored mode decides.
        device.container.notifier(app_state::sessionProvider).configure(QStringLiteral("demo"), storeId);
        const std::map<QString, QString> before = device.settings();

        EXPECT_FALSE(resetDemoWith(onboardingPorts(device.container), true));
        EXPECT_EQ(device.settings(), before);
        EXPECT_TRUE(device.hasStore());
        EXPECT_TRUE(device.container.read(app_state::sessionProvider).isConfigured());
        EXPECT_EQ(device.container.read(welcomeStepProvider), WelcomeStep::language);
    }
}

// The shop goes with its id, app mode and open cart, while the demo keys and locale stay. As the
// language is still known, the welcome goes on at the mode step.
TEST_F(DemoModeTest, AResetDeletesTheSampleShopAndKeepsTheDemoKeys)
{
    const QString storeId = makeShop(QStringLiteral("demo"));
    writeDemoKeys();
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("demo"), storeId);

    EXPECT_TRUE(resetDemoWith(onboardingPorts(container)));
    EXPECT_FALSE(hasStore());
    std::map<QString, QString> kept = settings();
    EXPECT_EQ(kept.count(QStringLiteral("appMode")), 0u);
    EXPECT_EQ(kept.count(QStringLiteral("storeId")), 0u);
    EXPECT_EQ(kept.count(QStringLiteral("pos.openCart")), 0u);
    for (const char* key : { "demo.id", "demo.token", "demo.contact", "demo.businessType", "demo.registerPending",
             "demo.lastPingAt", "demo.contactAsked", "locale" })
        EXPECT_EQ(kept.count(QString::fromLatin1(key)), 1u) << key;
    const app_state::AppSession session = container.read(app_state::sessionProvider);
    EXPECT_FALSE(session.isConfigured());
    EXPECT_FALSE(session.user);
    EXPECT_EQ(container.read(welcomeStepProvider), WelcomeStep::mode) << "the welcome screen skips the language";
}

// The same missing key gives false in an offline session and true in a demo one. After that only
// the key changes: "1" makes the answer false, and removing it makes it true again.
TEST_F(DemoModeTest, TheContactIsPendingOnlyInDemoModeOnceTheKeyIsKnownMissing)
{
    const QString storeId = makeShop(QStringLiteral("demo"));
    state::Subscription keep = container.listen(app_state::demoContactPendingProvider, [](const bool*, const bool&) {});
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), storeId);
    test::drainEvents();
    EXPECT_FALSE(container.read(app_state::demoContactPendingProvider)) << "not in demo mode";

    container.notifier(app_state::sessionProvider).configure(QStringLiteral("demo"), storeId);
    test::drainEvents();
    EXPECT_TRUE(container.read(app_state::demoContactPendingProvider));

    kv().write(QStringLiteral("demo.contactAsked"), QStringLiteral("1"));
    test::drainEvents();
    EXPECT_FALSE(container.read(app_state::demoContactPendingProvider));

    kv().write(QStringLiteral("demo.contactAsked"), std::nullopt);
    test::drainEvents();
    EXPECT_TRUE(container.read(app_state::demoContactPendingProvider));
}

TEST(DemoContactPending, FalseWhileTheSettingsHaveNotBeenRead)
{
    // Loading is not the same as missing: until the key has been read the answer must be false
    // even in a demo session, or the contact would count as pending for someone already asked.
    state::ProviderContainer container({ app_state::demoContactAskedProvider.overrideWithValue(
        state::AsyncValue<std::optional<QString>>::loading()) });
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("demo"), QStringLiteral("s1"));
    EXPECT_FALSE(container.read(app_state::demoContactPendingProvider));
}

TEST_F(DemoModeTest, DemoModeIsActiveOnlyWhenSessionAndSettingsBothSayDemo)
{
    struct Case {
        const char* name;
        const char* session;
        const char* stored;
        bool active;
    };
    const QString storeId = makeShop(std::nullopt);
    for (const Case& c : { Case { "both demo", "demo", "demo", true },
             Case { "session only", "demo", "offline", false }, Case { "settings only", "offline", "demo", false } }) {
        SCOPED_TRACE(c.name);
        kv().identity().appMode().set(QString::fromLatin1(c.stored));
        container.notifier(app_state::sessionProvider).configure(QString::fromLatin1(c.session), storeId);
        // Drops any answer kept from the case before, so that the read works from the mode and
        // session just set.
        container.invalidate(demoActiveProvider);
        const state::AsyncValue<bool> active = container.read(demoActiveProvider);
        ASSERT_TRUE(active.hasValue());
        EXPECT_EQ(active.value(), c.active);
    }
}

// Records every settings key written, in order, through a trigger of this connection.
std::vector<QString> startRecordingKeys(Database& db)
{
    // Temporary tables and triggers exist only for the connection that made them, so db must be
    // the one the start writes through.
    db.execute(QStringLiteral("CREATE TEMP TABLE kv_log (k TEXT)"));
    // Two triggers are needed, as a write may add a row or change one. There is none for deletes,
    // so keys removed by a wipe do not appear in the log.
    db.execute(QStringLiteral("CREATE TEMP TRIGGER kv_log_insert AFTER INSERT ON kv BEGIN "
                              "INSERT INTO kv_log VALUES (NEW.key); END"));
    db.execute(QStringLiteral("CREATE TEMP TRIGGER kv_log_update AFTER UPDATE ON kv BEGIN "
                              "INSERT INTO kv_log VALUES (NEW.key); END"));
    return {};
}
std::vector<QString> recordedKeys(Database& db)
{
    std::vector<QString> keys;
    // rowid grows with each logged row, which makes this the order of the writes. A key written
    // twice is listed twice.
    for (const ResultRow& row : db.select(QStringLiteral("SELECT k FROM kv_log ORDER BY rowid")))
        keys.push_back(std::get<QString>(row.values().at(0)));
    return keys;
}

// A seeder the test answers itself, so that the start's own steps can be seen around it.
struct FakeSeeder {
    DemoSeeder seeder()
    {
        // The closure captures this, so the fake must outlive the device that uses it; the tests
        // declare it first. The start stays open until a test calls pending with a result or
        // nullopt.
        return [this](const QString& type, std::function<void(std::optional<DemoSeeded>)> done) {
            types.push_back(type);
            pending = std::move(done);
        };
    }
    std::vector<QString> types;
    std::function<void(std::optional<DemoSeeded>)> pending;
};

struct StartedDevice : Device {
    explicit StartedDevice(std::vector<state::Override> extra)
        : Device(std::move(extra))
    {
    }
    // The outer optional tells whether the callback has run; the inner one holds the store id, or
    // nothing when the start failed. Assigning an empty storeId still sets the outer one, which is
    // how a test tells failure from waiting.
    std::optional<std::optional<QString>> outcome;
    void start(const DemoContactDraft& contact = {})
    {
        startDemoWith(onboardingPorts(container), QStringLiteral("PHARMACY"), contact,
            [this](std::optional<QString> storeId) { outcome = storeId; });
    }
};

TEST(DemoStart, WritesTheDemoKeysInOrderAndTheAppModeLast)
{
    FakeSeeder fake;
    StartedDevice device({ demoSeederProvider.overrideWithValue(fake.seeder()) });
    Database& db = device.container.read(appDatabaseProvider)->db();
    startRecordingKeys(db);
    DemoContactDraft contact;
    contact.contact.name = QStringLiteral("Sara");
    device.start(contact);
    ASSERT_EQ(fake.types, std::vector<QString> { QStringLiteral("PHARMACY") });
    EXPECT_FALSE(device.outcome) << "the start waits for the seeder";
    fake.pending(DemoSeeded { QStringLiteral("store-1"), true });
    ASSERT_TRUE(device.outcome);
    EXPECT_EQ(*device.outcome, QStringLiteral("store-1"));
    // With the app mode last, a start cut short earlier leaves none stored, and the next start
    // then wipes what it finds. The guide key is in the list because the seeder's answer carried
    // true.
    EXPECT_EQ(recordedKeys(db),
        (std::vector<QString> { QStringLiteral("demo.businessType"), QStringLiteral("demo.contact"),
            QStringLiteral("demo.contactAsked"), QStringLiteral("demo.registerPending"),
            QStringLiteral("setup.guidePending"), QStringLiteral("appMode") }));
    EXPECT_EQ(device.kv().read(QStringLiteral("demo.contact")), QStringLiteral("{\"name\":\"Sara\"}"));
    EXPECT_EQ(device.kv().read(QStringLiteral("setup.guidePending")), QStringLiteral("demo"));
    const app_state::AppSession session = device.container.read(app_state::sessionProvider);
    EXPECT_EQ(session.appMode, QStringLiteral("demo"));
    EXPECT_EQ(session.storeId, QStringLiteral("store-1"));
}

// Without an app mode the left-overs of a set-up broken off go first (the demo keys stay);
// with one stored nothing is wiped and the store that is there is kept, with no guide due.
TEST(DemoStart, WipesOnlyWithoutAnAppMode)
{
    struct Case {
        const char* name;
        std::optional<QString> mode;
        bool wiped;
    };
    for (const Case& c :
        { Case { "no app mode", std::nullopt, true }, Case { "an app mode stored", QStringLiteral("demo"), false } }) {
        SCOPED_TRACE(c.name);
        FakeSeeder fake;
        StartedDevice device({ demoSeederProvider.overrideWithValue(fake.seeder()) });
        const QString storeId = device.makeShop(c.mode);
        device.writeDemoKeys();
        device.start();
        // Checked before the seeder answers, so a wipe has to be over by the time seeding is asked
        // for.
        EXPECT_EQ(device.hasStore(), !c.wiped);
        EXPECT_EQ(device.kv().read(QStringLiteral("pos.openCart")).has_value(), !c.wiped);
        EXPECT_EQ(device.kv().read(QStringLiteral("demo.token")), QStringLiteral("v-demo.token"));
        ASSERT_TRUE(fake.pending);
        // The flag beside the id decides about the guide: true in the wiped case writes
        // setup.guidePending, false with the kept store does not. The app mode ends as demo in
        // both.
        fake.pending(DemoSeeded { storeId, c.wiped });
        EXPECT_EQ(device.kv().read(QStringLiteral("setup.guidePending")).has_value(), c.wiped);
        EXPECT_EQ(device.kv().identity().appMode().get(), QStringLiteral("demo"));
    }
}

TEST(DemoStart, AFailedSeedWritesNoAppMode)
{
    FakeSeeder fake;
    StartedDevice device({ demoSeederProvider.overrideWithValue(fake.seeder()) });
    device.start();
    // nullopt is the seeder's failure. The callback still runs, without an id, and neither app
    // mode nor session is set, so the next start takes this for an unfinished set-up and wipes
    // first.
    fake.pending(std::nullopt);
    ASSERT_TRUE(device.outcome);
    EXPECT_FALSE(*device.outcome);
    EXPECT_FALSE(device.kv().identity().appMode().get());
    EXPECT_FALSE(device.container.read(app_state::sessionProvider).isConfigured());
}

// The real seeder on an empty database: a whole sample shop, and a reset leaves none of it.
TEST(DemoStart, TheSampleShopComesAndGoes)
{
    // Only the hasher is replaced: it hashes within the call and answers before returning. The
    // seeder is the real one and may finish later, which is why events are processed until an
    // outcome arrives.
    StartedDevice device({ pinHasherProvider.overrideWithValue(
        PinHasher([](const QString& pin, auto done) { done(PinHash::hash(pin)); })) });
    device.start();
    ASSERT_TRUE(test::processEventsUntil([&] { return device.outcome.has_value(); }));
    ASSERT_TRUE(*device.outcome);
    EXPECT_TRUE(device.hasStore());
    EXPECT_EQ(
        device.container.read(storeRepositoryProvider)->currentStore()->businessTypeKey, QStringLiteral("PHARMACY"));
    // The reset is accepted because the start stored demo as the app mode. The staff go with the
    // shop, while demo.businessType remains, like the demo keys in the reset test above.
    EXPECT_TRUE(resetDemoWith(onboardingPorts(device.container)));
    EXPECT_FALSE(device.hasStore());
    EXPECT_TRUE(device.container.read(storeRepositoryProvider)->members().empty());
    EXPECT_EQ(device.kv().read(QStringLiteral("demo.businessType")), QStringLiteral("PHARMACY"));
}

} // namespace
} // namespace demo_mode_test
} // namespace tarlex::onboarding
