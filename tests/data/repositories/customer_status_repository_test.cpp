/*
 * Checks who may change customer statuses, how their names, order and default are kept, and how
 * customers are counted per status. The fixture seeds a store and signs in the owner, and each
 * test adds the statuses it needs. Refusals are read as short codes and compared with a table of
 * cases. Outbox counts and change times show when a call should leave things alone, and the
 * watcher test drains the event loop before it looks at the result.
 */
#include "people_fixture.h"

#include "core/errors.h"
#include "data/repositories/customer_status_repository.h"
#include "support/event_loop.h"

namespace customer_status_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class CustomerStatuses : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        PeopleRepoTest::SetUp();
        seedStore();
        signIn(kOwner);
        repo = std::make_unique<CustomerStatusRepository>(app(), &clock, &session);
    }
    static QString codeOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const CustomerStatusException& e) {
            return e.code();
        }
        return QStringLiteral("<none>");
    }
    // Reads the list as a user would get it, without archived statuses and in its sorted order.
    std::vector<std::pair<QString, int64_t>> order()
    {
        std::vector<std::pair<QString, int64_t>> out;
        for (const CustomerStatusRow& s : repo->statuses())
            out.emplace_back(s.name, s.sortOrder);
        return out;
    }
    std::unique_ptr<CustomerStatusRepository> repo;
};

TEST_F(CustomerStatuses, OnlyMembersWithTheRightChangeStatuses)
{
    const QString vip = repo->saveStatus(std::nullopt, QStringLiteral("VIP"));
    addMember(QStringLiteral("former"), QStringLiteral("MANAGER"), false);
    const int64_t marksBefore = outboxRows();
    struct Case {
        const char* name;
        std::function<void()> who;
        bool allowed;
    };
    // Each case changes the session before the four writes run. "gone" is signed in but has no
    // members row, which is refused just like an empty session.
    const std::vector<Case> cases {
        { "nobody signed in", [&] { session.clear(); }, false },
        { "a member id without a members row", [&] { signIn(QStringLiteral("gone")); }, false },
        { "cashier", [&] { signIn(kCashier); }, false },
        { "a deactivated manager", [&] { signIn(QStringLiteral("former")); }, false },
        { "manager", [&] { signIn(kManager); }, true },
        { "owner", [&] { signIn(kOwner); }, true },
    };
    const std::vector<std::pair<const char*, std::function<void()>>> writes {
        { "save", [&] { repo->saveStatus(QStringLiteral("red"), std::nullopt, vip); } },
        { "archive", [&] { repo->archive(vip, false); } },
        { "set default", [&] { repo->setDefault(vip); } },
        { "move", [&] { repo->move(vip, 1); } },
    };
    for (const Case& c : cases) {
        c.who();
        for (const auto& [what, write] : writes) {
            SCOPED_TRACE(std::string(c.name) + ": " + what);
            EXPECT_EQ(codeOf(write), c.allowed ? QStringLiteral("<none>") : QStringLiteral("forbidden"));
        }
        if (!c.allowed) {
            EXPECT_EQ(outboxRows(), marksBefore) << c.name;
        }
    }
    EXPECT_EQ(CustomerStatusException(QStringLiteral("forbidden")).message(),
        QStringLiteral("CustomerStatusException(forbidden)"));
}

TEST_F(CustomerStatuses, NamesAreTidiedLimitedAndUnique)
{
    // Outer spaces go and inner runs shrink to one, so "  Stamm   Kunde " becomes "Stamm Kunde".
    // With no colour given the status becomes grey.
    const QString regular = repo->saveStatus(std::nullopt, QStringLiteral("  Stamm   Kunde "));
    EXPECT_EQ(repo->statuses().at(0).name, QStringLiteral("Stamm Kunde"));
    EXPECT_EQ(repo->statuses().at(0).colorKey, QStringLiteral("grey"));
    const QString old = repo->saveStatus(QStringLiteral("red"), QStringLiteral("Gesperrt"));
    // Archiving takes the status out of the normal list but does not free its name, as a case
    // below shows.
    repo->archive(old);

    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> id;
        QString code;
    };
    // Forty characters are the limit, and a longer name gets the same code as a missing one. Names
    // clash regardless of case and spacing. A status does not clash with itself, so saving its own
    // name again by id works.
    const std::vector<Case> cases {
        { "forty characters", QString(40, QLatin1Char('a')), std::nullopt, QStringLiteral("<none>") },
        { "forty-one characters", QString(41, QLatin1Char('b')), std::nullopt,
            QStringLiteral("customerStatusNameRequired") },
        { "white space only", QStringLiteral(" \t "), std::nullopt, QStringLiteral("customerStatusNameRequired") },
        { "a new status without a name", std::nullopt, std::nullopt, QStringLiteral("customerStatusNameRequired") },
        { "another case and spacing", QStringLiteral("stamm kunde"), std::nullopt,
            QStringLiteral("customerStatusNameTaken") },
        { "the name of an archived status", QStringLiteral(" GESPERRT"), std::nullopt,
            QStringLiteral("customerStatusNameTaken") },
        { "its own name again", QStringLiteral("Stamm Kunde"), regular, QStringLiteral("<none>") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t before = count(QStringLiteral("SELECT COUNT(*) FROM customer_statuses"));
        EXPECT_EQ(codeOf([&] { repo->saveStatus(std::nullopt, c.text, c.id); }), c.code);
        // The count is compared only for refused cases, because the forty-character name really
        // adds a row.
        if (c.code != QStringLiteral("<none>")) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customer_statuses")), before);
        }
    }
    EXPECT_THROW(repo->saveStatus(QStringLiteral("violet"), QStringLiteral("Neu")), ArgumentError);

    // Neither name nor colour: only the time of the change moves.
    wall.advance(std::chrono::minutes(1));
    // Passing true includes archived statuses. The first one is still "Stamm Kunde", which was
    // saved first.
    const CustomerStatusRow before = repo->statuses(true).at(0);
    repo->saveStatus(std::nullopt, std::nullopt, before.id);
    const CustomerStatusRow after = repo->statuses(true).at(0);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.colorKey, before.colorKey);
    EXPECT_EQ(after.updatedAt, at(60000));
}

TEST_F(CustomerStatuses, NewStatusesGoLastAndMovesRenumber)
{
    // These rows go in past the repository, so they have no outbox marks of their own, and their
    // numbers have uneven gaps.
    for (const auto& [name, order] : { std::pair { "A", 10 }, std::pair { "B", 20 }, std::pair { "C", 35 } }) {
        auto row = CustomerStatusesCompanion::insert(
            QString::fromLatin1(name), kStore, QString::fromLatin1(name), at(), at());
        row.sortOrder = order;
        insert(db(), app().customerStatuses(), row);
    }
    const QString d = repo->saveStatus(std::nullopt, QStringLiteral("D"));
    // A new status gets the highest number plus ten: 35 + 10 = 45.
    EXPECT_EQ(order().back(), std::pair(QStringLiteral("D"), int64_t { 45 }));

    const auto marks = outboxRows();
    // Moving the first one up, the last one down or an unknown id does nothing and raises no
    // error.
    repo->move(QStringLiteral("A"), -1);
    repo->move(QStringLiteral("missing"), 1);
    const QString last = repo->statuses().back().id;
    repo->move(last, 1);
    EXPECT_EQ(outboxRows(), marks);

    // Moving C up gives A, C, B, D, numbered afresh in tens. C goes from 35 to 20, B from 20 to 30
    // and D from 45 to 40, while A already has its 10.
    repo->move(QStringLiteral("C"), -1);
    const std::vector<std::pair<QString, int64_t>> expected { { QStringLiteral("A"), 10 }, { QStringLiteral("C"), 20 },
        { QStringLiteral("B"), 30 }, { QStringLiteral("D"), 40 } };
    EXPECT_EQ(order(), expected);
    // A kept its place and number, so only the three others were written.
    EXPECT_EQ(marked(QStringLiteral("customerStatuses")),
        (std::vector<QString> { d, QStringLiteral("C"), QStringLiteral("B") }));
    EXPECT_EQ(repo->statuses().at(0).updatedAt, at());
}

TEST_F(CustomerStatuses, OneDefaultThatCannotBeArchived)
{
    const QString a = repo->saveStatus(std::nullopt, QStringLiteral("Neu"));
    const QString b = repo->saveStatus(std::nullopt, QStringLiteral("Stamm"));
    repo->setDefault(a);
    // Choosing b has to take the flag from a, so exactly one row carries it afterwards.
    repo->setDefault(b);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customer_statuses WHERE is_default = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT is_default FROM customer_statuses WHERE id = ?"), { b }), 1);

    const int64_t marks = outboxRows();
    wall.advance(std::chrono::minutes(1));
    repo->setDefault(b); // already the default: nothing written
    EXPECT_EQ(outboxRows(), marks);
    // The clock is a minute further on, so the old time shows that the row was not written again.
    EXPECT_EQ(repo->statuses(true).at(1).updatedAt, at());

    EXPECT_EQ(codeOf([&] { repo->archive(b); }), QStringLiteral("customerStatusIsDefault"));
    EXPECT_EQ(codeOf([&] { repo->archive(QStringLiteral("nope")); }), QStringLiteral("customerStatusMissing"));
    // Only archiving is barred for the default; the call that brings a status back is accepted.
    EXPECT_EQ(codeOf([&] { repo->archive(b, false); }), QStringLiteral("<none>"));
    repo->archive(a);
    // An archived status cannot become the default and is answered like a missing one. Otherwise
    // new customers could get a status that may not be used.
    EXPECT_EQ(codeOf([&] { repo->setDefault(a); }), QStringLiteral("customerStatusMissing"));
    EXPECT_EQ(codeOf([&] { repo->setDefault(QStringLiteral("nope")); }), QStringLiteral("customerStatusMissing"));
    EXPECT_EQ(repo->statuses().size(), 1u);
    EXPECT_EQ(repo->statuses(true).size(), 2u);
    // Bringing a status back clears its archive time.
    repo->archive(a, false);
    EXPECT_FALSE(repo->statuses(true).at(0).archivedAt);
}

TEST_F(CustomerStatuses, CountsLeaveOutDeletedCustomersAndThoseWithoutStatus)
{
    const QString a = repo->saveStatus(std::nullopt, QStringLiteral("Neu"));
    std::vector<std::map<QString, int64_t>> seen;
    auto watch = repo->watchCounts([&](const std::map<QString, int64_t>& counts) { seen.push_back(counts); });
    // Inserts the row directly, so a customer can start out deleted or without a status.
    const auto customer = [&](const char* id, std::optional<QString> status, bool deleted) {
        auto row = CustomersCompanion::insert(QString::fromLatin1(id), kStore, QString::fromLatin1(id), at(), at());
        row.statusId = status;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(at());
        insert(db(), app().customers(), row);
    };
    customer("c1", a, false);
    customer("c2", a, true);
    customer("c3", std::nullopt, false);
    test::drainEvents();
    // One call comes when the watch starts, with no customers yet, and one after draining: the
    // three inserts arrive together as a single update. Only c1 counts, as c2 is deleted and c3
    // has no status.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen.front().empty());
    EXPECT_EQ(seen.back(), (std::map<QString, int64_t> { { a, 1 } }));
}

} // namespace

} // namespace customer_status_repository_test
