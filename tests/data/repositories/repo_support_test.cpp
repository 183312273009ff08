/*
 * Tests the small helpers the repositories share, on a working database: finding the store,
 * slicing long lists, cleaning texts, building search conditions, watching tables, checking rights
 * and marking changes for the outbox. The last two tests cover the repositories' own indexes,
 * which are created beside the schema, made again when their layout differs and checked through
 * the plans SQLite reports. The database starts without a store, so tests that need one add it
 * themselves.
 */
#include "data/repositories/repo_support.h"

#include "../db_fixtures.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/setup_authority.h"

#include "../repo_fixture.h"
#include "support/event_loop.h"

namespace repo_support_test {

using namespace tarlex;
using tarlex::test::drainEvents;

namespace {

class RepoSupportTest : public tarlex::testing::RepoTest { };

TEST_F(RepoSupportTest, TheStoreIsTheFirstRowOrAStateError)
{
    try {
        requireStore(app());
        // Reached only if requireStore returned, since its exception skips this line; FAIL then
        // ends the test.
        FAIL() << "no store";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein Laden eingerichtet."));
    }
    addStore(QStringLiteral("s1"));
    addStore(QStringLiteral("s2"));
    const QString id = requireStore(app()).id;
    // Either id is accepted, because the test does not fix which of two stores counts as the
    // first.
    EXPECT_TRUE(id == QStringLiteral("s1") || id == QStringLiteral("s2"));
}

TEST_F(RepoSupportTest, ChunksKeepTheOrderAndNeverExceed500)
{
    struct Case {
        const char* name;
        int values;
        std::vector<std::size_t> sizes;
    };
    // 1001 values give two full slices and one of a single value. No values give no slice, not an
    // empty one.
    const Case cases[] = {
        { "none", 0, {} },
        { "exactly one slice", 500, { 500 } },
        { "one more than two slices", 1001, { 500, 500, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each value is its own position, so the joined slices equal the input only if none was
        // lost, repeated or moved.
        std::vector<int> values(static_cast<std::size_t>(c.values));
        for (int i = 0; i < c.values; ++i)
            values[static_cast<std::size_t>(i)] = i;
        std::vector<std::size_t> sizes;
        std::vector<int> joined;
        for (const std::vector<int>& slice : chunked(values)) {
            sizes.push_back(slice.size());
            joined.insert(joined.end(), slice.begin(), slice.end());
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(joined, values);
    }
}

TEST_F(RepoSupportTest, BlankTextsBecomeNone)
{
    EXPECT_EQ(blankToNull(std::nullopt), std::nullopt);
    EXPECT_EQ(blankToNull(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(blankToNull(QString()), std::nullopt);
    // Only the outer spaces go; the one inside the name stays.
    EXPECT_EQ(blankToNull(QStringLiteral("  Ali Hassan ")), QStringLiteral("Ali Hassan"));
}

TEST_F(RepoSupportTest, SearchTokensMustAllOccurAndMatchLiterally)
{
    db().execute(QStringLiteral("CREATE TABLE words (t TEXT)"));
    // Two pairs among the texts differ only where a LIKE wildcard would hide it: 50% and 500, a_b
    // and axb.
    for (const char* text : { "50% rabatt", "500 rabatt", "a_b", "axb", "c\\d", "rabatt hassan" })
        db().execute(QStringLiteral("INSERT INTO words VALUES (?)"), { QString::fromUtf8(text) });
    const auto matches = [&](const std::optional<QString>& search) {
        // The condition carries the values for its placeholders along, and they are bound in the
        // query below. Without tokens there is no condition, and the helper then returns an empty
        // list.
        const std::optional<SqlCondition> cond = tokensMatch(QStringLiteral("t"), search);
        std::vector<QString> out;
        if (!cond)
            return out;
        for (const ResultRow& row :
            db().select(QStringLiteral("SELECT t FROM words WHERE ") + cond->sql + QStringLiteral(" ORDER BY rowid"),
                cond->args))
            out.push_back(std::get<QString>(row.values().at(0)));
        return out;
    };
    EXPECT_EQ(tokensMatch(QStringLiteral("t"), std::nullopt), std::nullopt);
    EXPECT_EQ(tokensMatch(QStringLiteral("t"), QStringLiteral("   ")), std::nullopt);
    // As a wildcard, the percent sign would let 0% match 500 rabatt too, and the underscore in the
    // next check would let a_b match axb.
    EXPECT_EQ(matches(QStringLiteral("0%")), (std::vector<QString> { QStringLiteral("50% rabatt") }));
    EXPECT_EQ(matches(QStringLiteral("a_b")), (std::vector<QString> { QStringLiteral("a_b") }));
    EXPECT_EQ(matches(QStringLiteral("c\\d")), (std::vector<QString> { QStringLiteral("c\\d") }));
    // Every token, in any order.
    EXPECT_EQ(matches(QStringLiteral("HASSAN  rabatt")), (std::vector<QString> { QStringLiteral("rabatt hassan") }));
}

TEST_F(RepoSupportTest, TableChangesFireAtOnceAndAfterEachCommitOfTheirTables)
{
    // The names are sorted into the SQL comment, so the same tables in another order give the same
    // statement.
    EXPECT_EQ(tableChangesSql({ QStringLiteral("orders"), QStringLiteral("customers") }),
        QStringLiteral("SELECT 1 /* customers,orders */"));
    int fired = 0;
    auto watch = tableChanges(
        app(), { QStringLiteral("kv"), QStringLiteral("held_carts") }, [&](const std::vector<ResultRow>&) { ++fired; });
    // The first call comes with the subscription itself, before any write and without draining
    // events. Later ones arrive through the event loop.
    EXPECT_EQ(fired, 1);
    insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("a"), QStringLiteral("1")));
    drainEvents();
    EXPECT_EQ(fired, 2);
    // A store is written outside the two watched tables, so the counter must not move.
    addStore();
    drainEvents();
    EXPECT_EQ(fired, 2);
    // The insert hits a watched table, but the exception rolls it back, and only a commit may
    // fire.
    EXPECT_THROW(db().transaction([&] {
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("b"), QStringLiteral("1")));
        throw StateError(QStringLiteral("zurück"));
    }),
        StateError);
    drainEvents();
    EXPECT_EQ(fired, 2);
}

TEST_F(RepoSupportTest, AccessFailsClosedUnlessTheSystemActs)
{
    addStore();
    addMember(QStringLiteral("owner"), QStringLiteral("OWNER"));
    addMember(QStringLiteral("cashier"), QStringLiteral("CASHIER"));
    // Has the owner's role like the first member, so only the deactivation can explain a refusal.
    addMember(QStringLiteral("gone"), QStringLiteral("OWNER"), false);
    struct Case {
        const char* name;
        Actor actor;
        Access expected;
    };
    // A null and an empty id both count as nobody signed in, while an id without a row and a
    // deactivated member get results of their own. The system passes without being a member.
    const Case cases[] = {
        { "owner", Actor::member(QStringLiteral("owner")), Access::allowed },
        { "cashier lacks it", Actor::member(QStringLiteral("cashier")), Access::notPermitted },
        { "nobody signed in", Actor::member(std::nullopt), Access::noMember },
        { "empty id", Actor::member(QString()), Access::noMember },
        { "no member row", Actor::member(QStringLiteral("stranger")), Access::unknownMember },
        { "deactivated", Actor::member(QStringLiteral("gone")), Access::inactiveMember },
        { "system", SetupAuthority::actor(), Access::allowed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkAccess(app(), c.actor, QStringLiteral("order.void")), c.expected);
    }
    // The same cashier passes for a right the role has, so the refusal above came from the right
    // asked for and not from the member.
    EXPECT_EQ(checkAccess(app(), Actor::member(QStringLiteral("cashier")), QStringLiteral("shift.own.open_close")),
        Access::allowed);
    EXPECT_EQ(RepositoryException(QStringLiteral("ShiftException"), kForbidden).message(),
        QStringLiteral("ShiftException(forbidden)"));
}

TEST_F(RepoSupportTest, AContextMarksForTheSessionsMemberWithOneClockReading)
{
    // The context is built before anyone signs in. It looks at the session when it marks, so the
    // later sign-in is what the outbox row records.
    RepoContext context(app(), &clock, &session);
    signIn(QStringLiteral("u1"));
    // Read once and handed to mark, so a changed row and its outbox entry can carry the same time.
    const QDateTime now = context.now();
    EXPECT_EQ(now, at());
    db().transaction([&] { context.mark(SyncKind::customers, QStringLiteral("c1"), now); });
    const auto rows = db().select(QStringLiteral("SELECT kind, entity_id, created_at, actor_user_id FROM outbox"));
    ASSERT_EQ(rows.size(), 1u);
    // Index 3 is actor_user_id and index 2 is created_at, following the column list of the query.
    EXPECT_EQ(std::get<QString>(rows[0].values()[3]), QStringLiteral("u1"));
    EXPECT_EQ(std::get<int64_t>(rows[0].values()[2]), now.toMSecsSinceEpoch());
    EXPECT_FALSE(context.sessionActor().isSystem());
    EXPECT_EQ(context.sessionActor().userId(), QStringLiteral("u1"));

    // Without a clock or session of its own the context stands alone.
    RepoContext alone(app());
    EXPECT_EQ(alone.session().userId(), std::nullopt);
    EXPECT_EQ(alone.clock().offsetMs(), 0);
}

TEST_F(RepoSupportTest, OurOwnIndexesComeOnTopOfTheSchemaAndStayOutOfItsShape)
{
    // Taken before the indexes exist and compared afterwards, so schemaShape has to leave ours
    // out.
    const tarlex::testing::SchemaShape before = tarlex::testing::schemaShape(db());
    ensureRepositoryIndexes(app());
    ensureRepositoryIndexes(app()); // again: nothing to do
    // One index for each statement, although the call ran twice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'perf%'")),
        int64_t(repositoryIndexSql().size()));
    EXPECT_EQ(tarlex::testing::schemaShape(db()), before);
    // EXPLAIN QUERY PLAN does not run the query, so the bound values are mere fillers. SQLite uses
    // an index on an expression only if the query repeats that expression, which is why COALESCE
    // stands here in full.
    const auto plan = db().select(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM orders WHERE cashier_id = ? "
                                                 "AND COALESCE(settled_at, created_at) >= ? "
                                                 "AND COALESCE(settled_at, created_at) < ?"),
        { QStringLiteral("c"), int64_t(0), int64_t(1) });
    ASSERT_FALSE(plan.empty());
    // The last column of a plan row is its readable text, which names the index used.
    EXPECT_TRUE(std::get<QString>(plan.back().values().back()).contains(QStringLiteral("perf_orders_cashier_sold")));
    // A sale's stamp asks for its device's newest order: a seek, not a walk past the store's
    // orders from other devices.
    const auto stamp = db().select(QStringLiteral("EXPLAIN QUERY PLAN SELECT created_at FROM orders WHERE store_id = ? "
                                                  "AND origin_device_id IS ? ORDER BY created_at DESC LIMIT 1"),
        { QStringLiteral("s"), QStringLiteral("d") });
    ASSERT_FALSE(stamp.empty());
    EXPECT_TRUE(std::get<QString>(stamp.back().values().back()).contains(QStringLiteral("perf_orders_device_created")));
}

// An index of ours found with another layout under its name (the products-with-picture index
// of the release before was keyed by id alone) is made again as this program makes it.
TEST_F(RepoSupportTest, AnIndexOfAnotherLayoutUnderOurNameIsMadeAgain)
{
    // Takes the name first, with id as its only key. A check by name alone would accept it as
    // present.
    db().execute(QStringLiteral("CREATE INDEX \"perf_products_with_image\" ON \"products\" (\"id\") WHERE "
                                "\"image_path\" IS NOT NULL AND \"image_path\" <> ''"));
    EXPECT_FALSE(repositoryIndexesPresent(db()));
    int made = 0;
    ensureRepositoryIndexes(db(), [&] {
        ++made;
        return true;
    });
    // The callback runs once for each index made. The count equals the whole list because none of
    // the others existed yet and the old one is replaced, not skipped.
    EXPECT_EQ(made, int(repositoryIndexSql().size())) << "one transaction an index, the old one among them";
    EXPECT_TRUE(repositoryIndexesPresent(db()));
    const std::vector<ResultRow> stored = db().select(
        QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = 'perf_products_with_image'"));
    ASSERT_EQ(stored.size(), 1u);
    // The old layout does not mention deleted_at, so finding it shows that the stored definition
    // is the new one.
    EXPECT_TRUE(std::get<QString>(stored.front().values().front()).contains(QStringLiteral("\"deleted_at\"")));
    made = 0;
    ensureRepositoryIndexes(db(), [&] {
        ++made;
        return true;
    });
    EXPECT_EQ(made, 0) << "nothing to do once every one is there";
}

} // namespace

} // namespace repo_support_test
