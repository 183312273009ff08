/*
 * Checks the customer reads against results computed by hand: ledger pages, open charges, the debt
 * book, customer pages, visits and the absent page. The fixture's helpers insert rows directly, at
 * millisecond offsets from one fixed moment, so that order and age are exact and no repository
 * rule stands in between. Amounts are signed minor units: a positive entry raises what the
 * customer owes and a negative one lowers it. The loading tests seed and compare; the test of the
 * watch functions writes while they are open and lets the event loop deliver the new results.
 */
#include "../repositories/people_fixture.h"

#include "core/search_text.h"
#include "data/customers/customer_queries.h"
#include "data/db/table_rules/customer_balance.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/repo_indexes.h"
#include "support/event_loop.h"

#include <functional>
#include <limits>

namespace customer_queries_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// Milliseconds in a day: 24 * 60 * 60 * 1000.
constexpr int64_t kDay = 86'400'000;

class CustomerQueries : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, then the store is seeded, as the helpers below put kStore
        // into the rows they insert.
        PeopleRepoTest::SetUp();
        seedStore();
        ensureRepositoryIndexes(app());
    }
    // The search text is filled here because these rows never pass through the repository, and the
    // page search needs it. A limit of 0 means no limit; without limitCurrency the limit is in the
    // primary currency.
    void customer(const char* id, const char* name, int64_t limit = 0, std::optional<QString> limitCurrency = {},
        std::optional<QString> status = {}, int64_t createdOffset = 0)
    {
        auto row = CustomersCompanion::insert(
            QString::fromLatin1(id), kStore, QString::fromUtf8(name), at(createdOffset), at(createdOffset));
        row.searchText = buildCustomerSearch(QString::fromUtf8(name), std::nullopt);
        row.creditLimitMinor = limit;
        row.creditLimitCurrency = std::move(limitCurrency);
        row.statusId = std::move(status);
        insert(db(), app().customers(), row);
    }
    // The sign of amount is taken as given and not derived from type, so a payment has to be
    // passed as a negative number. refType and refId link the entry to an order.
    void entry(const char* id, const char* customerId, int64_t amount, int64_t offsetMs, const char* currency = "IQD",
        const char* type = "CHARGE", std::optional<QString> refType = {}, std::optional<QString> refId = {})
    {
        auto row
            = CustomerLedgerEntriesCompanion::insert(QString::fromLatin1(id), kStore, QString::fromLatin1(customerId),
                QString::fromLatin1(type), QString::fromLatin1(currency), amount, at(offsetMs));
        row.refType = std::move(refType);
        row.refId = std::move(refId);
        insert(db(), app().customerLedgerEntries(), row);
    }
    void order(const char* id, const char* customerId, const char* invoice, int64_t offsetMs, bool voided = false)
    {
        auto row = OrdersCompanion::insert(QString::fromLatin1(id), kStore, QString::fromLatin1(invoice), kCashier,
            QStringLiteral("IQD"), at(offsetMs), at(offsetMs));
        row.customerId = QString::fromLatin1(customerId);
        if (voided)
            row.voidedAt = std::optional<QDateTime>(at(offsetMs + 1000));
        insert(db(), app().orders(), row);
    }
    // Marks the customer row only. Its ledger entries and orders stay behind, so the readers have
    // to leave them out by way of the deleted customer.
    void removeCustomer(const char* id)
    {
        db().execute(QStringLiteral("UPDATE customers SET deleted_at = 1 WHERE id = ?"), { QString::fromLatin1(id) });
    }
    // Takes the same offsets as the helpers, so a test can place the present relative to its rows.
    int64_t now(int64_t offsetMs = 0) const { return at(offsetMs).toMSecsSinceEpoch(); }
};

std::vector<QString> ids(const std::vector<TimelineEntry>& entries)
{
    std::vector<QString> out;
    for (const TimelineEntry& e : entries)
        out.push_back(e.entry.id);
    return out;
}

std::vector<int64_t> balancesAfter(const std::vector<TimelineEntry>& entries)
{
    std::vector<int64_t> out;
    for (const TimelineEntry& e : entries)
        out.push_back(e.balanceAfter);
    return out;
}

std::vector<QString> qs(std::initializer_list<const char*> texts)
{
    std::vector<QString> out;
    for (const char* t : texts)
        out.push_back(QString::fromLatin1(t));
    return out;
}

// Newest first the order is e5, e4, e3, e2, e1. In IQD the balance runs 1000, 1200, 900, -100 from
// the oldest entry to the newest, while e2 stands alone in USD with 500.
TEST_F(CustomerQueries, LedgerPagesRunTheirBalancesFromTheNewestEntryOfEachPage)
{
    customer("c1", "Ali");
    customer("c2", "Empty");
    order("o1", "c1", "INV-7", 0);
    entry("e1", "c1", 1000, 0, "IQD", "CHARGE", QStringLiteral("order"), QStringLiteral("o1"));
    entry("e2", "c1", 500, 1000, "USD", "MANUAL_CHARGE");
    // Two entries of one moment: the greater id is the newer one.
    entry("e4", "c1", -300, 2000, "IQD", "PAYMENT");
    entry("e3", "c1", 200, 2000, "IQD", "MANUAL_CHARGE");
    entry("e5", "c1", -1000, 3000, "IQD", "CHARGE", QStringLiteral("void"), QStringLiteral("o1"));

    const LedgerPage first = loadLedgerPage(db(), QStringLiteral("c1"), 2, 1);
    EXPECT_EQ(first.total, 5);
    EXPECT_EQ(first.pages(), 3);
    EXPECT_EQ(ids(first.entries), qs({ "e5", "e4" }));
    // The top of the page is the full IQD sum, 1000 + 200 - 300 - 1000 = -100. Taking e5 back
    // gives -100 + 1000 = 900 after e4.
    EXPECT_EQ(balancesAfter(first.entries), (std::vector<int64_t> { -100, 900 }));
    // e5 refers to o1 with the type void, so the invoice number is found for that kind of
    // reference too.
    EXPECT_EQ(first.orderNumbers, (std::map<QString, QString> { { QStringLiteral("o1"), QStringLiteral("INV-7") } }));

    const LedgerPage second = loadLedgerPage(db(), QStringLiteral("c1"), 2, 2);
    EXPECT_EQ(ids(second.entries), qs({ "e3", "e2" }));
    // The page starts from the sum without the newer entries: -100 + 1000 + 300 = 1200 after e3.
    // e2 gets the balance of its own currency.
    EXPECT_EQ(balancesAfter(second.entries), (std::vector<int64_t> { 1200, 500 }));
    EXPECT_TRUE(second.orderNumbers.empty());

    // Pages past either end are clamped.
    EXPECT_EQ(loadLedgerPage(db(), QStringLiteral("c1"), 2, 0).page, 1);
    EXPECT_EQ(loadLedgerPage(db(), QStringLiteral("c1"), 2, -4).page, 1);
    const LedgerPage last = loadLedgerPage(db(), QStringLiteral("c1"), 2, 99);
    EXPECT_EQ(last.page, 3);
    EXPECT_EQ(ids(last.entries), qs({ "e1" }));
    EXPECT_EQ(balancesAfter(last.entries), (std::vector<int64_t> { 1000 }));

    // A customer without entries still has one page, so the page number stays between 1 and
    // pages().
    const LedgerPage none = loadLedgerPage(db(), QStringLiteral("c2"), 25);
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.page, 1);
    EXPECT_EQ(none.pages(), 1);
    EXPECT_TRUE(none.entries.empty());
}

// The balance of c1 is 100 + 200 + 300 - 200 = 400. Counted back from the newest charge, a3 takes
// 300 of it and a2 the last 100 of its own 200, so a1 counts as paid.
TEST_F(CustomerQueries, OpenChargesAreTheNewestChargesThatTheBalanceStillCovers)
{
    customer("c1", "Ali");
    customer("c2", "Bea");
    entry("a1", "c1", 100, 0);
    entry("a2", "c1", 200, 1000);
    entry("a3", "c1", 300, 2000);
    entry("a4", "c1", -200, 3000, "IQD", "PAYMENT");
    entry("a5", "c1", 999, 0, "USD"); // another currency does not count
    entry("b1", "c2", 400, 0);
    entry("b2", "c2", -400, 1000, "IQD", "PAYMENT"); // settled: no open charges

    const OpenCharges open = openChargesIn(db(), QStringLiteral("IQD"));
    // The settled c2 is missing from the map, not present with an empty list.
    ASSERT_EQ(open.size(), 1u);
    const std::vector<LedgerEntry>& charges = open.at(QStringLiteral("c1"));
    ASSERT_EQ(charges.size(), 3u);
    EXPECT_EQ(charges[0].id, QStringLiteral("a2"));
    EXPECT_EQ(charges[1].id, QStringLiteral("a3"));
    // The part of the oldest kept charge that is paid already.
    EXPECT_EQ(charges[2].id, QString());
    EXPECT_EQ(charges[2].typeKey, QStringLiteral("PAYMENT"));
    // a2 and a3 make 500 against a balance of 400, so an added entry of -100 brings the list down
    // to the balance. It carries the time of a2 and so lowers the bucket that a2 falls in.
    EXPECT_EQ(charges[2].amountMinor, -100);
    EXPECT_EQ(charges[2].createdAt, charges[0].createdAt);
    EXPECT_EQ(charges[0].createdAt, QStringLiteral("2024-03-01T09:30:01.000Z"));

    // a2 is 40 days and half a second old, a3 half a second short of 40 days. Both fall in the
    // second bucket: 200 + 300 - 100 = 400.
    const AgingBuckets aged = agingBuckets(charges, QStringLiteral("IQD"), now(40 * kDay + 1500));
    EXPECT_EQ(aged, (AgingBuckets { 0, 400, 0, 0 }));

    EXPECT_EQ(openChargesIn(db(), QStringLiteral("IQD"), QStringLiteral("c2")).size(), 0u);
    EXPECT_EQ(openChargesIn(db(), QStringLiteral("USD"), QStringLiteral("c1")).at(QStringLiteral("c1")).size(), 1u);
}

TEST_F(CustomerQueries, TheDebtBookListsLiveDebtorsInEveryCurrencyWithTheirLimits)
{
    // The rate is held in millionths: 1,500,000,000 / 1,000,000 = 1500. USD amounts are in cents
    // and IQD amounts in whole dinars, so 2000 cents become 20 * 1500 = 30,000.
    const RateContext rate { QStringLiteral("USD"), QStringLiteral("IQD"), 1'500'000'000 }; // 1 USD = 1500 IQD
    const std::vector<QString> store = qs({ "IQD", "USD" });
    customer("c1", "Zaid", 100'000);
    customer("c2", "Ali", 100'000);
    customer("c3", "Ali", 0);
    customer("c4", "Dana");
    customer("c5", "Gone");
    customer("c6", "Eve", 100'000, QStringLiteral("USD"));
    entry("e1", "c1", 100'000, 0); // exactly at the limit: not over
    entry("e2", "c2", 100'001, 0); // one above
    entry("e3", "c3", 70'000, 0);
    entry("e4", "c3", 2000, 0, "USD"); // 20 USD, 30,000 IQD: ties with c4 on the primary amount
    entry("e5", "c4", 100'000, 0);
    entry("e6", "c4", -10, 0, "USD", "PAYMENT"); // credit is not debt
    entry("e7", "c5", 5000, 0);
    removeCustomer("c5");
    entry("e8", "c6", 150'000, 0, "USD");
    entry("e9", "c6", 5, 0, "TRY"); // no rate: listed, but counts 0

    const DebtBook book = loadDebtBook(db(), now(kDay), QStringLiteral("IQD"), rate, store);
    std::vector<QString> order;
    for (const DebtorRow& row : book.rows)
        order.push_back(row.customer.id);
    // c6 owes 2,250,000 IQD worth; c2 100,001; then c3, c4 and c1 at 100,000 by name and id.
    EXPECT_EQ(order, qs({ "c6", "c2", "c3", "c4", "c1" }));
    // 150,000 cents are 1500 USD, and 1500 * 1500 = 2,250,000. The lira has no rate and adds
    // nothing.
    EXPECT_EQ(book.rows[0].debtInPrimary, 2'250'000);
    EXPECT_EQ(
        book.rows[0].balances, (OrderedBalances { { QStringLiteral("USD"), 150'000 }, { QStringLiteral("TRY"), 5 } }));
    // The credit of 10 cents that c4 holds is left out here and from the USD total below.
    EXPECT_EQ(book.rows[3].balances, (OrderedBalances { { QStringLiteral("IQD"), 100'000 } }));
    // Each currency is summed without conversion over the listed debts: IQD 100,000 + 100,001 +
    // 70,000 + 100,000 and USD 2000 + 150,000. The 5000 of the deleted c5 are not in it.
    EXPECT_EQ(book.totals,
        (OrderedBalances {
            { QStringLiteral("IQD"), 370'001 }, { QStringLiteral("USD"), 152'000 }, { QStringLiteral("TRY"), 5 } }));
    EXPECT_EQ(book.aging.current, 370'001); // the primary currency only

    ASSERT_TRUE(book.rows[1].credit);
    EXPECT_TRUE(book.rows[1].credit->over);
    // Headroom is the limit less the debt and goes negative beyond the limit: 100,000 - 100,001 =
    // -1.
    EXPECT_EQ(book.rows[1].credit->headroomMinor, -1);
    ASSERT_TRUE(book.rows[4].credit);
    EXPECT_FALSE(book.rows[4].credit->over);
    EXPECT_FALSE(book.rows[2].credit); // a limit of 0 is none
    EXPECT_TRUE(book.rows[0].credit->over); // 1,500 USD against 1,000 USD; the lira counts 0
    EXPECT_EQ(book.overLimitCount(), 2);
    EXPECT_EQ(standingOf(book.rows[3].balances, book.rows[3].credit), CustomerStanding::open);

    // A copy of the book shares its rows; a book read again equals it by value.
    const DebtBook copy = book;
    EXPECT_EQ(&copy.rows.list(), &book.rows.list());
    const DebtBook again = loadDebtBook(db(), now(kDay), QStringLiteral("IQD"), rate, store);
    EXPECT_NE(&again.rows.list(), &book.rows.list());
    EXPECT_EQ(again, book);
    // One dinar more for c1 is enough to make the books differ.
    entry("e10", "c1", 1, 0);
    EXPECT_NE(loadDebtBook(db(), now(kDay), QStringLiteral("IQD"), rate, store), book);
}

// Ledger rows that hold more than 64 bits together (written before the import checked its
// balances, or by another program) still read: each sum is exact while it fits and stands at the
// end of the 64-bit range on its side beyond, where SUM failed with "integer overflow".
TEST_F(CustomerQueries, LedgerRowsBeyondSixtyFourBitsTogetherStillRead)
{
    const int64_t highest = std::numeric_limits<int64_t>::max();
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    customer("k1", "Ahmed", 1000);
    entry("e1", "k1", highest, 0);
    entry("e2", "k1", highest, 1000);
    customer("k2", "Bilal");
    entry("e3", "k2", lowest, 0, "IQD", "PAYMENT");
    entry("e4", "k2", lowest, 1000, "IQD", "PAYMENT");
    // k3 tells a late clamp from an early one. Clamping after each entry would give highest,
    // highest and then 0, while the exact sum of the three entries is highest.
    customer("k3", "Dana"); // beyond the range and back: exact
    entry("e5", "k3", highest, 0);
    entry("e6", "k3", highest, 1000);
    entry("e7", "k3", -highest, 2000, "IQD", "PAYMENT");
    const std::vector<QString> everyone = qs({ "k1", "k2", "k3" });
    const std::map<QString, int64_t> expected { { QStringLiteral("k1"), highest }, { QStringLiteral("k2"), lowest },
        { QStringLiteral("k3"), highest } };
    CustomerRepository repository(app(), &clock, &session);
    const auto inDinar = [](const std::vector<CustomerWithBalance>& items) {
        std::map<QString, int64_t> out;
        for (const CustomerWithBalance& item : items)
            out[item.customer.id] = item.balanceIn(QStringLiteral("IQD"));
        return out;
    };
    // Turns a lookup by one customer id into the same kind of map as the list reads give, so that
    // one expected map serves them all.
    const auto eachOf = [&everyone](const std::function<int64_t(const QString&)>& balance) {
        std::map<QString, int64_t> out;
        for (const QString& id : everyone)
            out[id] = balance(id);
        return out;
    };
    // One way to read the balances, with the name that a failure shows. The function returns the
    // IQD balances by customer id.
    struct Read {
        const char* name;
        std::function<std::map<QString, int64_t>()> balances;
    };
    const Read reads[] = {
        { "the customers' page", [&] { return inDinar(loadCustomerPage(db(), {}).items); } },
        { "the repository's list", [&] { return inDinar(repository.customers()); } },
        { "the balances by id",
            [&] {
                const std::map<QString, Balances> found = balancesOn(db(), everyone);
                return eachOf([&found](const QString& id) { return found.at(id).at(QStringLiteral("IQD")); });
            } },
        { "the repository's balances by id",
            [&] {
                const std::map<QString, Balances> found = repository.balancesFor(everyone);
                return eachOf([&found](const QString& id) { return found.at(id).at(QStringLiteral("IQD")); });
            } },
        { "one customer's balance",
            [&] {
                return eachOf([&](const QString& id) { return repository.balanceOf(id).at(QStringLiteral("IQD")); });
            } },
        { "the balances a booking checks",
            [&] { return eachOf([&](const QString& id) { return customerBalances(db(), id).at(0).second; }); } },
        { "the ledger page's newest balance",
            [&] {
                // Entries come newest first, so the balance after the first one is the customer's
                // whole balance.
                return eachOf(
                    [&](const QString& id) { return loadLedgerPage(db(), id, 25).entries.at(0).balanceAfter; });
            } },
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        // An exception fails this read alone and the loop goes on, so one run shows each read that
        // breaks.
        try {
            EXPECT_EQ(read.balances(), expected);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
    try {
        const DebtBook book = loadDebtBook(db(), now(), QStringLiteral("IQD"), std::nullopt, qs({ "IQD" }));
        // k2 holds only credit and is not listed.
        EXPECT_EQ(book.rows.list().size(), 2u) << "the two who owe";
        // k1 and k3 each owe the highest value, and their total stops at the end of the range as
        // well.
        EXPECT_EQ(book.totals, (OrderedBalances { { QStringLiteral("IQD"), highest } }));
        EXPECT_EQ(openChargesIn(db(), QStringLiteral("IQD"), QStringLiteral("k1")).size(), 1u);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the debt book: " << error.what();
    }
}

// 53 customers are written and one is removed, which leaves 52: a full page of 50 and a second one
// of 2. Numbers are padded to two digits so that the order by name follows the count.
TEST_F(CustomerQueries, CustomerPagesHoldFiftyLiveCustomersOfTheSearchAndStatus)
{
    insert(db(), app().customerStatuses(),
        CustomerStatusesCompanion::insert(QStringLiteral("vip"), kStore, QStringLiteral("VIP"), at(), at()));
    for (int i = 0; i < 52; ++i) {
        // Both texts are kept in locals because customer() takes plain pointers into them.
        const QByteArray id = QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        const QByteArray name = QStringLiteral("Kunde %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
        customer(
            id.constData(), name.constData(), 0, {}, i % 10 == 0 ? std::optional(QStringLiteral("vip")) : std::nullopt);
    }
    customer("x1", "Mahmoud 100%");
    removeCustomer("c51");
    entry("e1", "c00", 700, 0);
    entry("e2", "c00", -700, 0, "IQD", "PAYMENT");

    const CustomerPage first = loadCustomerPage(db(), CustomerListQuery { {}, QString(), 1 });
    EXPECT_EQ(first.total, 52);
    EXPECT_EQ(first.pages(), 2);
    ASSERT_EQ(first.items.size(), 50u);
    EXPECT_EQ(first.items.front().customer.id, QStringLiteral("c00"));
    EXPECT_EQ(first.items.front().balances, (Balances { { QStringLiteral("IQD"), 0 } })); // zero sums stay
    // Page 7 is clamped to the last page, which holds c50 and x1.
    const CustomerPage beyond = loadCustomerPage(db(), CustomerListQuery { {}, QString(), 7 });
    EXPECT_EQ(beyond.page, 2);
    ASSERT_EQ(beyond.items.size(), 2u);
    EXPECT_EQ(beyond.items.back().customer.id, QStringLiteral("x1"));

    const CustomerPage vip = loadCustomerPage(db(), CustomerListQuery { QStringLiteral("vip"), QString(), 1 });
    // Every tenth customer has the status: c00, c10, c20, c30, c40 and c50.
    EXPECT_EQ(vip.total, 6);
    // The words are matched separately and without regard to case. A 4 anywhere gives 04, 14, 24
    // and 34 besides 40 to 49, which makes 14; as one phrase it would be 10.
    EXPECT_EQ(loadCustomerPage(db(), CustomerListQuery { {}, QStringLiteral("kunde 4"), 1 }).total, 14);
    // A wildcard typed into the search is matched as itself.
    EXPECT_EQ(loadCustomerPage(db(), CustomerListQuery { {}, QStringLiteral("100%"), 1 }).total, 1);
}

// c1 last came with o1 60 days ago and c2 with a payment 3 days ago, while c3 has only its
// creation 2 days ago to count from. The deleted c4 is left out of both reads.
TEST_F(CustomerQueries, VisitsLeaveOutVoidedSalesAndTheAbsentPageKeepsItsLongAbsentFlag)
{
    customer("c1", "Ali", 0, {}, {}, -100 * kDay);
    customer("c2", "Bea", 0, {}, {}, -100 * kDay);
    customer("c3", "Cem", 0, {}, {}, -2 * kDay);
    customer("c4", "Gone", 0, {}, {}, -200 * kDay);
    removeCustomer("c4");
    order("o1", "c1", "INV-1", -60 * kDay);
    order("o2", "c1", "INV-2", -5 * kDay, true); // voided: not a visit
    entry("e1", "c1", 100, -5 * kDay, "IQD", "CHARGE", QStringLiteral("order"), QStringLiteral("o2"));
    entry("e2", "c2", -100, -3 * kDay, "IQD", "PAYMENT");
    entry("e3", "c2", 500, -1 * kDay, "IQD", "OPENING"); // not a visit either

    std::map<QString, VisitInput> visits;
    for (const auto& [id, visit] : loadVisitData(db()))
        visits[id] = visit;
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits.at(QStringLiteral("c1")).lastOrderMs, now(-60 * kDay));
    // e1 refers to the voided o2 and gives no ledger visit.
    EXPECT_EQ(visits.at(QStringLiteral("c1")).lastLedgerMs, std::nullopt);
    // The payment counts, the newer opening entry does not.
    EXPECT_EQ(visits.at(QStringLiteral("c2")).lastLedgerMs, now(-3 * kDay));
    EXPECT_EQ(visits.at(QStringLiteral("c3")).createdAtMs, now(-2 * kDay));

    const ZoneSetting zone = QStringLiteral("Asia/Baghdad");
    const AbsentPage all = loadAbsentPage(db(), AbsentQuery { 2, {}, 1, {} }, now(), zone);
    EXPECT_TRUE(all.hasLongAbsent);
    // The query asks for 2 days, and c3, away for just that long, is still listed. The longest
    // absence comes first.
    ASSERT_EQ(all.items.size(), 3u);
    EXPECT_EQ(all.items[0].customer.customer.id, QStringLiteral("c1"));
    EXPECT_EQ(all.items[0].absent.absence.days, 60);
    EXPECT_EQ(all.items[1].customer.customer.id, QStringLiteral("c2"));
    // -100 + 500 = 400: the opening entry is no visit, but it does count in the balance.
    EXPECT_EQ(all.items[1].customer.balances, (Balances { { QStringLiteral("IQD"), 400 } }));

    // Hiding the long-absent customer by the search keeps the flag.
    const AbsentPage searched = loadAbsentPage(db(), AbsentQuery { 2, QStringLiteral("bea"), 1, {} }, now(), zone);
    EXPECT_TRUE(searched.hasLongAbsent);
    ASSERT_EQ(searched.items.size(), 1u);
    EXPECT_EQ(searched.items[0].customer.customer.id, QStringLiteral("c2"));
    EXPECT_EQ(loadAbsentPage(db(), AbsentQuery { 2, {}, 9, {} }, now(), zone).page, 1);
}

// Four watches stay open on one database while the test writes. Each callback stores what it gets,
// so the last element is the current result and the size counts the deliveries.
TEST_F(CustomerQueries, TheOpenPagesFollowWritesToTheTablesTheyRead)
{
    customer("c1", "Ali", 0, {}, {}, -40 * kDay);
    entry("e1", "c1", 100, -40 * kDay, "IQD", "MANUAL_CHARGE");
    // Declared before the watches, whose callbacks refer to these vectors. Locals are destroyed in
    // reverse order, so the vectors outlast the watches.
    std::vector<CustomerPage> customerPages;
    std::vector<LedgerPage> ledgerPages;
    std::vector<AbsentPage> absentPages;
    std::vector<DebtBook> books;
    const auto customersWatch = watchCustomerPage(
        db(), CustomerListQuery { {}, QString(), 1 }, [&](const CustomerPage& p) { customerPages.push_back(p); });
    const auto ledgerWatch
        = watchLedgerPage(db(), QStringLiteral("c1"), 1, [&](const LedgerPage& p) { ledgerPages.push_back(p); });
    const auto absentWatch = watchAbsentPage(db(), AbsentQuery { 30, {}, 1, {} }, now(), QStringLiteral("Asia/Baghdad"),
        [&](const AbsentPage& p) { absentPages.push_back(p); });
    const auto bookWatch = watchDebtBook(db(), now(), QStringLiteral("IQD"), std::nullopt, qs({ "IQD" }),
        [&](const DebtBook& b) { books.push_back(b); });
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !absentPages.empty() && !books.empty(); }));
    // Last seen 40 days ago, c1 is past the 30 days of the query.
    EXPECT_EQ(absentPages.back().total, 1);
    EXPECT_EQ(books.back().totals, (OrderedBalances { { QStringLiteral("IQD"), 100 } }));

    entry("e2", "c1", 50, 0, "IQD", "OPENING"); // not a visit
    tarlex::test::drainEvents();
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return books.back().totals.front().second == 150; }));
    EXPECT_EQ(customerPages.back().items.front().balances.at(QStringLiteral("IQD")), 150);
    EXPECT_EQ(ledgerPages.back().total, 2);

    // An order is a visit: the customer is no longer away, and the ledger page is read again.
    const std::size_t ledgerRuns = ledgerPages.size();
    const std::size_t customerRuns = customerPages.size();
    order("o1", "c1", "INV-9", 0);
    tarlex::test::drainEvents();
    // The order lies at the present moment, so the absence falls to 0 days.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return absentPages.back().total == 0; }));
    // Ledger pages look up invoice numbers in the orders and are read again. The customers' page
    // shows nothing from orders, and the equal count proves that this write did not wake it.
    EXPECT_GT(ledgerPages.size(), ledgerRuns);
    EXPECT_EQ(customerPages.size(), customerRuns);
}

TEST_F(CustomerQueries, TheVisitDataReadsUnvoidedOrdersThroughTheirIndex)
{
    // EXPLAIN QUERY PLAN lists the steps without running the query, so the bound id need not
    // exist. SQLite puts the description of a step, with the index it picked, in the last column.
    const auto plan = db().select(QStringLiteral("EXPLAIN QUERY PLAN SELECT MAX(created_at) FROM orders"
                                                 " WHERE customer_id = ? AND voided_at IS NULL"),
        { QStringLiteral("c") });
    ASSERT_FALSE(plan.empty());
    // The name appears only if the planner chose this index; a full scan would name just the
    // table.
    EXPECT_TRUE(std::get<QString>(plan.back().values().back()).contains(QStringLiteral("perf_orders_customer_live")));
}

} // namespace

} // namespace customer_queries_test
