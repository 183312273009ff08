// Signing a revoked device in again: the answer for the same store replaces the credentials
// and adapts the device to its new profile in one transaction; anything else writes nothing.

#include "../repo_fixture.h"
#include "data/repositories/kv_repository.h"
#include "data/sync/device_reregistration.h"

#include "core/errors.h"
#include "core/state/provider_container.h"
#include "data/device/device_info.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/sync_progress.h"
#include "support/event_loop.h"

namespace device_reregistration_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// Fixture for a revoked device of store s1 that signs in again. The network and the device
// description are replaced by lambdas, so a test sets `answer` or `describe`, calls run(), and
// then reads the stored credentials, sync progress and prices to see what was written.
class ReRegistration : public RepoTest {
protected:
    // Seeds every value a successful sign-in should replace or clear: the old secret and code, the
    // revoked flag, the last error, the pull position 77 and the reference hash. None of them
    // equals what done() delivers, so an untouched value can be told from a rewritten one. The
    // device profile is left unset, and tests that depend on it set it themselves.
    void SetUp() override
    {
        RepoTest::SetUp();
        kv = std::make_shared<KvRepository>(app(), &clock);
        kv->identity().storeId().set(QStringLiteral("s1"));
        kv->identity().deviceSecret().set(QStringLiteral("old-secret"));
        kv->identity().deviceCode().set(QStringLiteral("OLD-CODE"));
        kv->write(QStringLiteral("sync.deviceRevoked"), QStringLiteral("1"));
        kv->syncProgress().lastSyncError().set(QStringLiteral("device_revoked"));
        kv->syncProgress().lastPullSeq().set(QStringLiteral("77"));
        kv->syncProgress().refHash().set(QStringLiteral("abc"));
        // The database is shared with the fixture; the object must not delete it.
        std::shared_ptr<AppDatabase> database(&app(), [](AppDatabase*) {});
        reRegistration = std::make_shared<DeviceReRegistration>(
            database, kv,
            [this](const RegisterRequest& request, RegisterCallback done) {
                // The request is recorded before the answer goes back, and the answer is delivered
                // inside the same call. `answer` is read through `this` at that moment, so a test
                // may change it after SetUp. The `done` called here is the callback parameter, not
                // the static helper of the same name.
                sent.push_back(request);
                done(answer);
            },
            [this](const std::optional<QString>& name, DescribedDevice describedTo) {
                if (describe)
                    describe(name, std::move(describedTo));
                else
                    describedTo(
                        nlohmann::ordered_json { { "name", name ? name->toStdString() : std::string("Device") } });
            });
        addStore();
        addProduct(QStringLiteral("p1"));
        // The only price row. Its cost of 900 is what costsKept() looks for later.
        db().execute(QStringLiteral("INSERT INTO product_prices (product_id, currency_code, sell_minor, cost_minor, "
                                    "updated_at) VALUES ('p1', 'IQD', 1500, 900, 0)"));
    }
    // Builds a successful server answer. Store and code have defaults that match the happy path:
    // s1 is the store the device already belongs to, and NEW-CODE differs from the seeded
    // OLD-CODE. The server time at(5000) becomes the clock offset checked in the owner test.
    static RegisterOutcome done(const QString& profile, const QString& store = QStringLiteral("s1"),
        const QString& code = QStringLiteral("NEW-CODE"))
    {
        Registration r;
        r.deviceId = QStringLiteral("d2");
        r.secret = QStringLiteral("new-secret");
        r.code = code;
        r.profile = profile;
        r.storeId = store;
        r.serverTime = at(5000);
        return RegisterDone { r };
    }
    // Works only while sender and describer answer synchronously, because the outcome is read as
    // soon as the call returns. If no outcome has arrived by then, the result is a default
    // ReRegisterFailed. A test that holds the description back therefore calls reRegistration->run
    // itself.
    ReRegisterOutcome run()
    {
        std::optional<ReRegisterOutcome> outcome;
        reRegistration->run(QStringLiteral("owner@example.com"), QStringLiteral("pw"),
            [&](const ReRegisterOutcome& o) { outcome = o; });
        return outcome.value_or(ReRegisterFailed {});
    }
    // Reads the single row from SetUp: a null cost means the purchase price was dropped.
    bool costsKept() { return !isNull(stored(QStringLiteral("SELECT cost_minor FROM product_prices"))); }

    std::shared_ptr<KvRepository> kv;
    std::shared_ptr<DeviceReRegistration> reRegistration;
    std::vector<RegisterRequest> sent;
    // Stands in for the device description when set (a test answers it later, or with none).
    DeviceDescriber describe;
    // An accepted sign-in as owner of s1, used by tests that do not set an answer of their own.
    RegisterOutcome answer = done(QStringLiteral("owner"));
};

// The new profile alone decides: with `terminal` the costs go, whether the device was an owner
// before or had no profile stored. The flag in ReRegistered is true in both passes, while the
// tests that are answered with `owner` expect false.
TEST_F(ReRegistration, ATillLosesItsPurchasePricesWhateverItWasBefore)
{
    for (const std::optional<QString>& before :
        { std::optional<QString>(QStringLiteral("owner")), std::optional<QString>() }) {
        kv->identity().deviceProfile().set(before);
        // The first pass has already emptied the cost, so it is put back to 900. Without this the
        // second pass would find a null whatever the sign-in did.
        db().execute(QStringLiteral("UPDATE product_prices SET cost_minor = 900"));
        answer = done(QStringLiteral("terminal"));
        EXPECT_EQ(run(), ReRegisterOutcome(ReRegistered { true }))
            << before.value_or(QStringLiteral("none")).toStdString();
        EXPECT_FALSE(costsKept());
        EXPECT_EQ(kv->identity().deviceProfile().get(), QStringLiteral("terminal"));
    }
    // front() is the request of the first pass, made while the stored profile was still `owner`.
    // The device thus asked as owner and was made a terminal by the answer, which is the profile
    // that ends up stored.
    EXPECT_EQ(sent.front().profile, QStringLiteral("owner"));
    EXPECT_EQ(sent.front().storeId, QStringLiteral("s1"));
    EXPECT_EQ(kv->identity().deviceSecret().get(), QStringLiteral("new-secret"));
    EXPECT_FALSE(kv->read(QStringLiteral("sync.deviceRevoked")));
    EXPECT_FALSE(kv->syncProgress().lastSyncError().get());
}

// An owner needs data the device did not hold as a terminal, so the pull position seeded as 77
// goes back to "0" and the reference hash is cleared. Costs already in the database are left
// alone.
TEST_F(ReRegistration, ATillThatBecomesAnOwnerPullsEverythingAgain)
{
    kv->identity().deviceProfile().set(QStringLiteral("terminal"));
    answer = done(QStringLiteral("owner"), QStringLiteral("s1"), QString());
    EXPECT_EQ(run(), ReRegisterOutcome(ReRegistered { false }));
    EXPECT_EQ(kv->syncProgress().pullCursor(), QStringLiteral("0"));
    EXPECT_FALSE(kv->syncProgress().refHash().get());
    EXPECT_EQ(kv->identity().deviceCode().get(), QStringLiteral("OLD-CODE")) << "an empty code keeps the stored one";
    EXPECT_TRUE(costsKept());
    EXPECT_EQ(kv->syncProgress().serverOffsetMs().get(), 5000) << "the server's time against the device's own clock";
}

// The state is not reset between the cases, so a write in one of them would also show up in those
// that follow. The old secret and the revoked flag stand for everything that has to stay.
TEST_F(ReRegistration, AnotherStoreOrAFailureWritesNothing)
{
    // An answer for s9 and an answer that asks to choose a store both count as otherStore,
    // although neither is a failed request. Among the real failures, weakPassword has no
    // counterpart of its own here and comes out as unexpected.
    const struct {
        RegisterOutcome answer;
        ReRegisterError error;
    } cases[] = {
        { done(QStringLiteral("owner"), QStringLiteral("s9")), ReRegisterError::otherStore },
        { RegisterChooseStore {}, ReRegisterError::otherStore },
        { RegisterFailed { RegisterErrorCode::invalidCredentials }, ReRegisterError::invalidCredentials },
        { RegisterFailed { RegisterErrorCode::serverNotReady }, ReRegisterError::server },
        { RegisterFailed { RegisterErrorCode::weakPassword }, ReRegisterError::unexpected },
        { RegisterFailed { RegisterErrorCode::network }, ReRegisterError::network },
    };
    for (const auto& c : cases) {
        answer = c.answer;
        const ReRegisterOutcome outcome = run();
        ASSERT_TRUE(std::holds_alternative<ReRegisterFailed>(outcome));
        EXPECT_EQ(std::get<ReRegisterFailed>(outcome).error, c.error) << reRegisterErrorText(c.error).toStdString();
        EXPECT_EQ(kv->identity().deviceSecret().get(), QStringLiteral("old-secret"));
        EXPECT_EQ(kv->read(QStringLiteral("sync.deviceRevoked")), QStringLiteral("1"));
    }
    // The wait of 90 has to reach the caller unchanged along with the failure.
    answer = RegisterFailed { RegisterErrorCode::rateLimited, 429, 90 };
    const ReRegisterOutcome limited = run();
    EXPECT_EQ(std::get<ReRegisterFailed>(limited).retryAfter, 90);
}

// Covers the step before the request: the description is asked for first, and only a usable one
// lets the request go out.
TEST_F(ReRegistration, TheRequestWaitsForTheDeviceDescriptionAndIsNeverSentWithoutOne)
{
    DescribedDevice later;
    // Keeps the callback instead of calling it, which freezes the sign-in at the point where the
    // description is still loading.
    describe = [&](const std::optional<QString>&, DescribedDevice done) { later = std::move(done); };
    std::optional<ReRegisterOutcome> outcome;
    reRegistration->run(
        QStringLiteral("owner@example.com"), QStringLiteral("pw"), [&](const ReRegisterOutcome& o) { outcome = o; });
    EXPECT_TRUE(sent.empty()) << "nothing goes out while the description loads";
    ASSERT_TRUE(later);
    // Answering now runs the rest in one go: the request is sent with this description, the canned
    // answer comes back and the outcome is set before the call returns.
    later(nlohmann::ordered_json { { "name", "Kasse 1" }, { "platform", "linux" } });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().device.value("name", std::string()), "Kasse 1");
    EXPECT_EQ(outcome, ReRegisterOutcome(ReRegistered { false }));

    // A description that failed to load (none, or an empty object) refuses the sign-in.
    for (const std::optional<nlohmann::ordered_json>& none :
        { std::optional<nlohmann::ordered_json>(), std::optional(nlohmann::ordered_json::object()) }) {
        // The first half of the test stored the new secret, so the old one is put back to make an
        // unwanted write visible. `sent` is not cleared, which is why its size has to stay at 1.
        kv->identity().deviceSecret().set(QStringLiteral("old-secret"));
        describe = [&](const std::optional<QString>&, DescribedDevice done) { done(none); };
        const ReRegisterOutcome refused = run();
        ASSERT_TRUE(std::holds_alternative<ReRegisterFailed>(refused));
        EXPECT_EQ(std::get<ReRegisterFailed>(refused).error, ReRegisterError::unexpected);
        EXPECT_EQ(sent.size(), 1u) << "no request with an empty device";
        EXPECT_EQ(kv->identity().deviceSecret().get(), QStringLiteral("old-secret"));
    }
}

// Tests the real describer without a database. The provider is overridden so that the test holds
// the completer and decides when loading ends.
TEST(ReRegistrationDescriber, WaitsForTheDescriptionOfTheProgram)
{
    std::optional<state::Completer<DeviceInfo>> loading;
    state::ProviderContainer container({ deviceInfoProvider.overrideWith(
        [&](state::Ref&, state::Completer<DeviceInfo> done) { loading = std::move(done); }) });
    const DeviceDescriber describe = describeDeviceFrom(container);
    std::vector<std::optional<nlohmann::ordered_json>> answers;
    describe(
        QStringLiteral("Kasse 1"), [&](std::optional<nlohmann::ordered_json> device) { answers.push_back(device); });
    EXPECT_TRUE(answers.empty()) << "still loading";
    ASSERT_TRUE(loading);
    DeviceInfo info;
    info.name = QStringLiteral("Laptop");
    info.appVersion = QStringLiteral("1.0.0");
    loading->complete(info);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers.front());
    EXPECT_EQ(*answers.front(), info.toRegisterJson(QStringLiteral("Kasse 1")));
    // The completer was used up by the first request, so an answer within this call shows that the
    // loaded value is reused. Only the name passed in differs.
    describe(std::nullopt, [&](std::optional<nlohmann::ordered_json> device) { answers.push_back(device); });
    ASSERT_EQ(answers.size(), 2u) << "loaded once, answered at once afterwards";
    test::drainEvents();

    // Here loading fails at once. The describer turns the error into an empty optional instead of
    // throwing, which is the input that the sign-in test above expects to be refused as
    // unexpected.
    state::ProviderContainer failing(
        { deviceInfoProvider.overrideWith([](state::Ref&, state::Completer<DeviceInfo> done) {
            done.fail(std::make_exception_ptr(StateError(QStringLiteral("no device"))));
        }) });
    std::vector<std::optional<nlohmann::ordered_json>> refused;
    describeDeviceFrom(failing)(
        std::nullopt, [&](std::optional<nlohmann::ordered_json> device) { refused.push_back(device); });
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused.front()) << "a description that failed gives none";
    test::drainEvents();
}

} // namespace

} // namespace device_reregistration_test
