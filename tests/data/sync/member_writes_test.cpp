/*
 * Checks how members are created and changed locally and what of that is later pushed. A write
 * changes the member row and, if asked to queue, adds an outbox row. Key-value markers record
 * whether the member is new here and whether its policy is to be sent. nextPush reads all three,
 * so the last test follows the whole path from the write to the JSON.
 */
#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "core/errors.h"
#include "data/sync/kv_keys.h"
#include "data/sync/member_writes.h"
#include "data/sync/sync_store.h"
#include "support/fake_clock.h"

namespace member_writes_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// Fixture with one store, s1, to which the test members belong. The helper queued() puts markers
// and outbox rows into one short string, so a test can check both at once.
class MemberWritesTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        actor.set(QStringLiteral("owner"));
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        writes = std::make_unique<MemberWrites>(app(), *outbox, clock);
        insert(db(), app().stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), at()));
    }
    // Some values are out of shape on purpose: the name has blanks and a tab around it, and the
    // policy limits 25000 and -3 lie outside their range. Queueing is left off, so a test has to
    // ask for it.
    static NewMember newMember(const char* userId)
    {
        NewMember m;
        m.userId = QString::fromLatin1(userId);
        m.storeId = QStringLiteral("s1");
        m.name = QStringLiteral("  Sara \t");
        m.roleKey = QStringLiteral("CASHIER");
        m.pinHash = QStringLiteral("hash");
        m.locale = QStringLiteral("en");
        m.discountPolicy = DiscountPolicy { true, 25000, -3 };
        return m;
    }
    // Throws if the member does not exist, so a missing row ends the test instead of being
    // compared.
    MemberRow row(const char* userId)
    {
        return selectRows(db(), app().members(), QStringLiteral("WHERE user_id = ?"), { QString::fromLatin1(userId) })
            .at(0);
    }
    // The sync markers and outbox kinds of a member, e.g. "new+policy|members".
    QString queued(const char* userId)
    {
        // An empty side of the bar means nothing was found there: "|" is a member with no trace in
        // the sync, and "|members" one that is queued without a marker.
        const QString id = QString::fromLatin1(userId);
        QStringList markers;
        if (kvValue(db(), KvKeys::memberNew(id)) == QLatin1String("1"))
            markers << QStringLiteral("new");
        if (kvValue(db(), KvKeys::memberPolicy(id)) == QLatin1String("1"))
            markers << QStringLiteral("policy");
        QStringList kinds;
        for (const OutboxRow& r : selectRows(db(), app().outbox(), QStringLiteral("WHERE entity_id = ?"), { id }))
            kinds << r.kind;
        return markers.join(QLatin1Char('+')) + QLatin1Char('|') + kinds.join(QLatin1Char(','));
    }

    SessionActor actor;
    FakeClock clock { at(5000) };
    std::unique_ptr<OutboxDao> outbox;
    std::unique_ptr<MemberWrites> writes;
};

// The policy marker depends on queueing: the first case asks for the policy but not for the push,
// and leaves neither marker nor outbox row.
TEST_F(MemberWritesTest, ANewMemberIsStoredAndQueuedAsAsked)
{
    struct Case {
        const char* name;
        bool withoutPin;
        bool queue;
        bool pushPolicy;
        const char* queued;
    };
    const Case cases[] = {
        { "local only, policy ignored", false, false, true, "|" },
        { "queued without policy", false, true, false, "new|members" },
        { "queued with policy", false, true, true, "new+policy|members" },
        { "without PIN", true, true, false, "new|members" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs its own id, because creating the same member twice fails.
        const QByteArray id = "u" + QByteArray::number(++n);
        NewMember m = newMember(id.constData());
        m.withoutPin = c.withoutPin;
        m.queueForPush = c.queue;
        m.pushPolicy = c.pushPolicy;
        writes->create(m);
        const MemberRow stored = row(id.constData());
        EXPECT_EQ(stored.name, QStringLiteral("Sara"));
        // The choice to go without a PIN wins: the hash passed along is dropped, not stored.
        EXPECT_EQ(stored.pinHash, c.withoutPin ? std::nullopt : std::optional<QString>(QStringLiteral("hash")));
        EXPECT_EQ(stored.withoutPin, c.withoutPin);
        EXPECT_TRUE(stored.pinOnly);
        EXPECT_TRUE(stored.isActive);
        EXPECT_EQ(stored.locale, QStringLiteral("en"));
        EXPECT_EQ(stored.updatedAt, at(5000));
        // 25000 is cut to the upper limit 10000 and -3 is raised to 0.
        EXPECT_EQ(stored.discountPolicy, (DiscountPolicy { true, 10000, 0 })); // clamped
        EXPECT_EQ(queued(id.constData()), QString::fromLatin1(c.queued));
    }
}

// The refusal comes before anything is written: although a push was asked for, there is no member
// row, no marker and no outbox row.
TEST_F(MemberWritesTest, AMemberWithoutAnyWayToUnlockIsRefused)
{
    NewMember m = newMember("u1");
    m.pinHash.reset();
    m.queueForPush = true;
    try {
        writes->create(m);
        FAIL() << "created";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Weder PIN noch \u201Eohne PIN\" f\u00FCr u1"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM members")), 0);
    EXPECT_EQ(queued("u1"), QStringLiteral("|"));

    writes->create(newMember("u2"));
    EXPECT_ANY_THROW(writes->create(newMember("u2"))); // a plain insert: the id exists
}

// Comparing whole rows shows that switching a member off changes just is_active and updated_at.
// The clock is moved to 9000 first so that the new time is visible.
TEST_F(MemberWritesTest, ActivationAndPolicyChangeOnlyTheirColumns)
{
    writes->create(newMember("u1"));
    const MemberRow before = row("u1");
    clock.set(at(9000));
    writes->setActive(QStringLiteral("u1"), false, false);
    MemberRow expected = before;
    expected.isActive = false;
    expected.updatedAt = at(9000);
    EXPECT_EQ(row("u1"), expected);
    EXPECT_EQ(queued("u1"), QStringLiteral("|"));

    writes->setActive(QStringLiteral("u1"), true, true);
    EXPECT_EQ(queued("u1"), QStringLiteral("|members")); // no marker: the record goes without PIN and policy

    // The member is already queued from the step before, and the outbox still holds a single row
    // for it. Only the policy marker is added.
    writes->setDiscountPolicy(QStringLiteral("u1"), DiscountPolicy { false, 20000, 4 }, true);
    EXPECT_EQ(row("u1").discountPolicy, (DiscountPolicy { false, 10000, 4 }));
    EXPECT_EQ(queued("u1"), QStringLiteral("policy|members"));

    // An unknown member is an error with and without queueing, and the failed call must not leave
    // an outbox row for an id that has no member.
    for (bool queue : { false, true }) {
        SCOPED_TRACE(queue);
        try {
            writes->setActive(QStringLiteral("ghost"), true, queue);
            FAIL();
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unbekannter Mitarbeiter ghost"));
        }
        EXPECT_THROW(writes->setDiscountPolicy(QStringLiteral("ghost"), DiscountPolicy {}, queue), StateError);
        EXPECT_EQ(queued("ghost"), QStringLiteral("|"));
    }
}

// Three members cover the three results: u1 goes out with PIN and policy, u2 without either,
// because it was queued only by the later setActive, and u3 not at all.
TEST_F(MemberWritesTest, ThePushedRecordFollowsTheMarkers)
{
    SyncStore syncStore(app(), *outbox, clock);
    NewMember withPolicy = newMember("u1");
    withPolicy.queueForPush = true;
    withPolicy.pushPolicy = true;
    writes->create(withPolicy);
    writes->create(newMember("u2"));
    writes->setActive(QStringLiteral("u2"), false, true);
    // Made here with neither a PIN nor the without-PIN choice (a damaged row): held back.
    NewMember broken = newMember("u3");
    broken.queueForPush = true;
    writes->create(broken);
    // create() refuses such a member, so the hash is removed by SQL afterwards. The marker for a
    // new member remains, and that one is not sent without a way to unlock.
    db().execute(QStringLiteral("UPDATE members SET pin_hash = NULL WHERE user_id = 'u3'"));

    const std::optional<PushPackage> package = syncStore.nextPush(std::nullopt, 10);
    ASSERT_TRUE(package);
    const Json& members = package->body.at("members");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]["userId"], "u1");
    EXPECT_EQ(members[0]["pinHash"], "hash");
    EXPECT_EQ(members[0]["discountPolicy"]["maxPercentBp"], 10000);
    EXPECT_EQ(members[1]["userId"], "u2");
    EXPECT_FALSE(members[1].contains("pinHash"));
    EXPECT_FALSE(members[1].contains("discountPolicy"));
    EXPECT_EQ(members[1]["isActive"], false);
    // The member held back is not counted either.
    EXPECT_EQ(package->entityCount, 2);
}

} // namespace

} // namespace member_writes_test
