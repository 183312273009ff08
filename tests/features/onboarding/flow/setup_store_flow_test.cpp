/*
 * Runs the set-up flow over a provider container with a temporary SQLite file, replacing only the
 * database path and the PIN hasher. A test walks a flow to the PIN step, answers the parked hash
 * callback, and then reads the shop, the owner and the session back through the same container.
 * The StoreFormRules test at the end needs none of this: it applies country and currency changes
 * to plain form values.
 */
#include "app_state/session/app_session.h"
#include "core/security/pin_hash.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "features/onboarding/flow/setup_store_flow.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/onboarding/view/store/store_form.h"
#include "support/event_loop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarlex::onboarding {
namespace setup_store_flow_test {
namespace {

// The flow over a real database, with a hasher whose calls the test sees and answers.
class SetupStoreFlowTest : public ::testing::Test {
protected:
    // The hasher records each PIN and parks its callback in the fixture, so no hash arrives until
    // a test supplies one.
    SetupStoreFlowTest()
        : container({ databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            pinHasherProvider.overrideWithValue(PinHasher([this](const QString& pin, auto done) {
                pins.push_back(pin);
                pending.push_back(std::move(done));
            })) })
    {
    }

    // Each call builds a new flow over the same container, so a later flow finds the shop an
    // earlier one made. The hooks count into the fixture.
    std::unique_ptr<SetupStoreFlow> flow()
    {
        return std::make_unique<SetupStoreFlow>(onboardingPorts(container),
            SetupStoreFlow::Hooks { .changed = [this] { ++changes; },
                .created = [this] { ++created; },
                .language =
                    [] {
                        return std::pair { QStringLiteral("en"), QStringLiteral("Till 1") };
                    } });
    }
    // Store form and owner done: the PIN step.
    std::unique_ptr<SetupStoreFlow> atPin()
    {
        auto f = flow();
        StoreFormValues values = StoreFormValues::initial();
        values.name = QStringLiteral("Corner");
        f->submitStore(values);
        f->setOwnerName(QStringLiteral("  Sara  "));
        EXPECT_TRUE(f->submitOwner());
        EXPECT_EQ(f->step(), SetupStep::pin);
        return f;
    }
    // 1 when there is a current store and 0 when there is none; it tells presence, not a number of
    // rows.
    int64_t stores() { return int64_t(container.read(storeRepositoryProvider)->currentStore() ? 1 : 0); }

    // Declared before the container, whose initialiser needs the path. Destruction runs the other
    // way round, so the container goes before the directory that holds its database file.
    QTemporaryDir dir;
    // The PINs handed to the hasher. Its size tells how often a hash was asked for.
    std::vector<QString> pins;
    std::vector<std::function<void(std::optional<QString>)>> pending;
    state::ProviderContainer container;
    int changes = 0;
    int created = 0;
};

TEST_F(SetupStoreFlowTest, ThePinIsHashedOnceAndTheOwnerSignedIn)
{
    auto f = atPin();
    f->createWithPin(QStringLiteral("1234"));
    f->createWithPin(QStringLiteral("1234"));
    ASSERT_EQ(pending.size(), 1u) << "a second tap while hashing starts nothing";
    // A real hash, since the stored one has to pass verify below; a made-up text would not. It is
    // kept in a variable so that the very same text can be compared with the owner's row.
    const QString hash = PinHash::hash(QStringLiteral("1234"));
    pending.front()(hash);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(stores(), 1);
    const app_state::AppSession session = container.read(app_state::sessionProvider);
    EXPECT_EQ(session.appMode, QStringLiteral("offline"));
    ASSERT_TRUE(session.user);
    EXPECT_EQ(session.user->name, QStringLiteral("Sara"));
    EXPECT_EQ(session.user->role, QStringLiteral("OWNER"));
    // Looked up under the session's user id, which ties the person signed in to the owner's row in
    // the database.
    const std::optional<MemberRow> owner = container.read(storeRepositoryProvider)->member(session.user->userId);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->pinHash, hash) << "only the hash is stored";
    EXPECT_TRUE(PinHash::verify(QStringLiteral("1234"), *owner->pinHash));
    EXPECT_EQ(
        container.read(kvRepositoryProvider)->read(QStringLiteral("setup.guidePending")), QStringLiteral("offline"));

    f->createWithoutPin();
    EXPECT_EQ(created, 1) << "nothing is made twice";
}

TEST_F(SetupStoreFlowTest, TheDemoShopsPinsAreRefusedBeforeHashing)
{
    auto f = atPin();
    for (const char* pin : { "6058", "3872", "2947" }) {
        SCOPED_TRACE(pin);
        // Starts empty, so the comparison with false also fails if the callback is never called.
        std::optional<bool> answer;
        f->createWithPin(QString::fromLatin1(pin), [&](bool taken) { answer = taken; });
        EXPECT_EQ(answer, false);
    }
    EXPECT_TRUE(pins.empty());
    EXPECT_EQ(stores(), 0);
}

TEST_F(SetupStoreFlowTest, AFailedCreationLeavesNoShopAndARetryReusesTheHash)
{
    AppDatabase& db = *container.read(appDatabaseProvider);
    // RAISE(ABORT) undoes just the failing insert. Rows that the same creation had inserted before
    // it disappear only if the whole transaction is rolled back, which is what the count of 0
    // stores checks.
    db.db().execute(QStringLiteral("CREATE TRIGGER refuse_terminals BEFORE INSERT ON terminals "
                                   "BEGIN SELECT RAISE(ABORT, 'kaputt'); END"));
    auto f = atPin();
    f->createWithPin(QStringLiteral("4321"));
    ASSERT_EQ(pending.size(), 1u);
    pending.front()(PinHash::hash(QStringLiteral("4321")));
    EXPECT_EQ(f->step(), SetupStep::failed);
    EXPECT_EQ(stores(), 0);
    EXPECT_FALSE(container.read(kvRepositoryProvider)->identity().appMode().get())
        << "no app mode: the welcome screen again";
    EXPECT_FALSE(container.read(app_state::sessionProvider).user);

    // Has to go before the retry, which would otherwise meet the same refusal.
    db.db().execute(QStringLiteral("DROP TRIGGER refuse_terminals"));
    f->retry();
    EXPECT_EQ(pins.size(), 1u) << "the retry asks for no new PIN";
    EXPECT_EQ(created, 1);
    EXPECT_EQ(stores(), 1);
}

TEST_F(SetupStoreFlowTest, StepsGoBackAndTheOwnerNameMustNotBeBlank)
{
    auto f = flow();
    // The untouched initial values are accepted here, so the flow stands at the owner step.
    f->submitStore(StoreFormValues::initial());
    // Trimmed, three blanks leave nothing: submitOwner returns false and the step does not move.
    f->setOwnerName(QStringLiteral("   "));
    EXPECT_FALSE(f->submitOwner());
    EXPECT_EQ(f->step(), SetupStep::owner);
    f->back();
    EXPECT_EQ(f->step(), SetupStep::store);
}

TEST_F(SetupStoreFlowTest, AnExistingShopShowsOnlyTheExistsStep)
{
    // This flow is gone at the end of the statement. What the next one finds can come only from
    // the container and its database.
    atPin()->createWithoutPin();
    ASSERT_EQ(stores(), 1);
    EXPECT_EQ(flow()->step(), SetupStep::exists);
}

TEST(StoreFormRules, CountryAndPairRulesFollowTheTables)
{
    struct Case {
        const char* name;
        // Applied to the initial values, whose pair is IQD with USD; the expected fields describe
        // the form afterwards.
        std::function<void(StoreFormValues&)> act;
        const char* primary;
        // nullopt means the shop has a single currency, and in these cases the rate is then empty
        // as well.
        std::optional<QString> secondary;
        const char* rate;
    };
    // A pair may not hold one currency twice: with USD made the main currency while USD is also
    // the second, the second is dropped and the rate cleared.
    const std::vector<Case> cases {
        { "germany", [](auto& v) { applyCountry(v, QStringLiteral("DE")); }, "EUR", std::nullopt, "" },
        { "turkey", [](auto& v) { applyCountry(v, QStringLiteral("TR")); }, "TRY", QStringLiteral("USD"), "" },
        { "main currency set to the second",
            [](auto& v) { applyCurrencyPair(v, QStringLiteral("USD"), v.secondaryCurrency); }, "USD", std::nullopt,
            "" },
        { "unchanged pair keeps the typed rate",
            [](auto& v) {
                // Differs on purpose from the suggested 1530, so the case fails if setting the
                // same pair again rewrites the rate.
                v.rate = QStringLiteral("1520");
                applyCurrencyPair(v, QStringLiteral("IQD"), QStringLiteral("USD"));
            },
            "IQD", QStringLiteral("USD"), "1520" },
        { "back to the suggested pair",
            [](auto& v) {
                // Germany leaves EUR, no second currency and an empty rate; Iraq then has to fill
                // in all three again: IQD, USD and 1530.
                applyCountry(v, QStringLiteral("DE"));
                applyCountry(v, QStringLiteral("IQ"));
            },
            "IQD", QStringLiteral("USD"), "1530" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFormValues values = StoreFormValues::initial();
        c.act(values);
        EXPECT_EQ(values.primaryCurrency, QString::fromLatin1(c.primary));
        EXPECT_EQ(values.secondaryCurrency, c.secondary);
        EXPECT_EQ(values.rate, QString::fromLatin1(c.rate));
    }
}

} // namespace
} // namespace setup_store_flow_test
} // namespace tarlex::onboarding
