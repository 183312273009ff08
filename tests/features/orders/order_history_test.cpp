/*
 * Tests the order history from the day range a user picks, through the paged and searched list, to
 * one order's detail and its void. OrderListTest inserts rows straight into the tables, then
 * compares pages read directly with pages read through the search index or heard from a provider.
 * OrderDetailTest works on one sale made through the shift fixture and compares its detail with
 * the receipt that printing builds. Provider reads may finish on a worker, so those tests hold a
 * subscription and run the event loop until a value arrives. The last tests cover who may void,
 * who may approve and how a PIN is verified.
 */
#include "app_state/session/app_session.h"
#include "core/format/datetime.h"
#include "core/search_text.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/store_repository.h"
#include "features/orders/flow/order_void.h"
#include "features/orders/state/order_detail_data.h"
#include "features/orders/state/order_list.h"
#include "features/orders/state/order_range.h"
#include "features/orders/state/void_access.h"
#include "features/shifts/shifts_fixture.h"
#include "services/print_service/print_data_loader.h"

#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace order_history_test {

namespace {

using namespace tarlex;
using namespace tarlex::orders;
using tarlex::shifts_test::ShiftStore;
using tarlex::test::drainEvents;

const ZoneSetting kBaghdad = QStringLiteral("Asia/Baghdad");

// A wall-clock time in Baghdad (UTC+3 all year).
QDateTime baghdad(const QString& day, const QString& time)
{
    // Noon on 2025-03-01 becomes 09:00 UTC on the same day, and 00:00 becomes 21:00 UTC on the day
    // before.
    return storeLocalToInstant(day, time, kBaghdad);
}

TEST(OrderRanges, DaysCountBackFromTheStoreDay)
{
    // A range is given with the moment it is read at, and the first and last store day expected;
    // both days are included.
    struct Case {
        const char* name;
        QDateTime now;
        OrderRange range;
        QString first;
        QString last;
    };
    // A preset of n days counts today as one of them, so it starts n - 1 days back: 7 days on
    // 2025-03-01 start on 02-23 and 30 days on 01-31. In the leap year 2024 the same 7 days start
    // on 02-24, because 29 February takes one of them.
    const Case cases[] = {
        { "today", baghdad(QStringLiteral("2025-03-01"), QStringLiteral("12:00")), OrderRange(),
            QStringLiteral("2025-03-01"), QStringLiteral("2025-03-01") },
        { "7 days", baghdad(QStringLiteral("2025-03-01"), QStringLiteral("12:00")),
            OrderRange::fixed(RangePreset::days7), QStringLiteral("2025-02-23"), QStringLiteral("2025-03-01") },
        { "30 days", baghdad(QStringLiteral("2025-03-01"), QStringLiteral("12:00")),
            OrderRange::fixed(RangePreset::days30), QStringLiteral("2025-01-31"), QStringLiteral("2025-03-01") },
        { "7 days over a leap day", baghdad(QStringLiteral("2024-03-01"), QStringLiteral("08:00")),
            OrderRange::fixed(RangePreset::days7), QStringLiteral("2024-02-24"), QStringLiteral("2024-03-01") },
        // 21:30 UTC is already the next day in the store's zone, whatever the device's is.
        { "just after the store's midnight", QDateTime(QDate(2025, 3, 1), QTime(21, 30), Qt::UTC), OrderRange(),
            QStringLiteral("2025-03-02"), QStringLiteral("2025-03-02") },
        { "custom in either order", baghdad(QStringLiteral("2025-06-01"), QStringLiteral("12:00")),
            OrderRange::custom(QStringLiteral("2025-05-10"), QStringLiteral("2025-05-03")),
            QStringLiteral("2025-05-03"), QStringLiteral("2025-05-10") },
        { "custom of one day", baghdad(QStringLiteral("2025-06-01"), QStringLiteral("12:00")),
            OrderRange::custom(QStringLiteral("2025-05-10"), QStringLiteral("2025-05-10")),
            QStringLiteral("2025-05-10"), QStringLiteral("2025-05-10") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The current moment is turned into a day in the store's zone first; 21:30 UTC on 1 March
        // is 00:30 on 2 March in Baghdad and so counts as the 2nd.
        const auto [first, last] = c.range.days(c.now, kBaghdad);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }

    // The end is the start of the next store day: one millisecond before midnight is inside.
    const auto [start, end]
        = OrderRange().bounds(baghdad(QStringLiteral("2025-03-01"), QStringLiteral("12:00")), kBaghdad);
    // Store day 2025-03-01 runs from 21:00 UTC on 28 February up to, but not including, 21:00 UTC
    // on 1 March.
    EXPECT_EQ(start, QDateTime(QDate(2025, 2, 28), QTime(21, 0), Qt::UTC));
    EXPECT_EQ(end, QDateTime(QDate(2025, 3, 1), QTime(21, 0), Qt::UTC));

    // A fixed preset has one value, whatever day it is taken on.
    EXPECT_EQ(OrderRange::fixed(RangePreset::today), OrderRange());
    // Custom ends are put in order when the range is made, so two ranges picked in opposite
    // directions compare equal. Range equality matters wherever a range is used as a key or
    // compared to detect a change.
    EXPECT_EQ(OrderRange::custom(QStringLiteral("2025-01-02"), QStringLiteral("2025-01-01")),
        OrderRange::custom(QStringLiteral("2025-01-01"), QStringLiteral("2025-01-02")));
    // Ranges also have to differ when their presets do, or moving from today to 7 days would look
    // like no change.
    EXPECT_NE(OrderRange::fixed(RangePreset::days7), OrderRange());
    EXPECT_EQ(toString(RangePreset::days30), QStringLiteral("RangePreset.days30"));
}

TEST(OrderRanges, DayKeysShiftByPureCalendarArithmetic)
{
    // Keys are plain year-month-day text with no time or zone, so a clock change cannot move the
    // result.
    struct Case {
        const char* from;
        int days;
        const char* to;
    };
    // The cases cross a year's end both ways, February in a leap and a common year, and a span of
    // 29 days back over a whole month. The shift of 0 on year 0999 checks that the leading zero
    // survives parsing and formatting.
    const Case cases[] = {
        { "2025-01-01", -1, "2024-12-31" },
        { "2024-12-31", 1, "2025-01-01" },
        { "2024-02-28", 1, "2024-02-29" },
        { "2023-02-28", 1, "2023-03-01" },
        { "2025-03-01", -29, "2025-01-31" },
        { "0999-01-01", 0, "0999-01-01" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(shiftDayKey(QString::fromLatin1(c.from), c.days), QString::fromLatin1(c.to));
    }
}

// A store with orders on 10 May 2025 (Baghdad) and a few around it, inserted as synced rows.
class OrderListTest : public ::testing::Test {
protected:
    // The update has no filter, so it sets the zone on the fixture's store whatever its id. Day
    // bounds in these tests are computed with kBaghdad and rely on the store agreeing with it.
    OrderListTest()
    {
        StoresCompanion zone;
        zone.timezone = QStringLiteral("Asia/Baghdad");
        update(db(), app().stores(), zone);
    }

    AppDatabase& app() { return store.app(); }
    Database& db() { return app().db(); }

    // Writes the order row directly, past the repository, so a test can give it any creation time
    // or state. The same time fills both timestamps. The change callback runs last, just before
    // the insert, and may therefore override the total or set optional columns.
    void addOrder(const QString& id, const QString& invoice, const QDateTime& at, int64_t total = 1000,
        const std::function<void(OrdersCompanion&)>& change = {})
    {
        OrdersCompanion order = OrdersCompanion::insert(
            id, QStringLiteral("s1"), invoice, QStringLiteral("cashier"), QStringLiteral("IQD"), at, at);
        order.totalMinor = total;
        if (change)
            change(order);
        insert(db(), app().orders(), order);
    }
    void addCustomer(const QString& id, const QString& name)
    {
        CustomersCompanion customer
            = CustomersCompanion::insert(id, QStringLiteral("s1"), name, store.now(), store.now());
        // A direct insert does not go through code that would fill the search text, so it is built
        // here; without it a search by customer name would find nothing.
        customer.searchText = buildCustomerSearch(name, std::nullopt);
        insert(db(), app().customers(), customer);
    }
    // The amount is fixed at 100 because the list shows how an order was paid, not how much by
    // each method.
    void addPayment(const QString& id, const QString& orderId, const QString& method, const QString& currency)
    {
        insert(db(), app().orderPayments(), OrderPaymentsCompanion::insert(id, orderId, method, currency, 100));
    }

    // Builds the query for 10 May 2025 in the store's zone, from 21:00 UTC on 9 May up to 21:00
    // UTC on 10 May. The page and search text pass through unchecked, so a test can ask for page 0
    // or for white space.
    OrderListQuery day(int page = 1, const QString& search = {})
    {
        const auto [from, to] = OrderRange::custom(QStringLiteral("2025-05-10"), QStringLiteral("2025-05-10"))
                                    .bounds(store.now(), kBaghdad);
        return OrderListQuery { from, to, search, page };
    }
    // The year up to 31 May 2025.
    OrderListQuery year()
    {
        // Both ends are store days, so the span includes the whole of 31 May.
        const auto [from, to] = OrderRange::custom(QStringLiteral("2024-06-01"), QStringLiteral("2025-05-31"))
                                    .bounds(store.now(), kBaghdad);
        return OrderListQuery { from, to, {}, 1 };
    }
    // The page read with the receipt-number index and without it: the same answer either way.
    OrderPage readBothWays(const OrderListQuery& query)
    {
        // The index is dropped first and built again afterwards, so the helper leaves it in place
        // whatever state it found. Callers that go on to read directly are then reading with the
        // index.
        dropOrderSearchIndex(db());
        const OrderPage bare = readOrderPage(app(), query);
        ensureOrderSearchIndex(db());
        EXPECT_TRUE(orderSearchIndexPresent(db()));
        const OrderPage indexed = readOrderPage(app(), query);
        EXPECT_EQ(indexed, bare);
        return indexed;
    }
    // Keeps the order of the page, so comparing ids also checks the sorting.
    QStringList idsOf(const OrderPage& page)
    {
        QStringList ids;
        for (const OrderListItem& item : page.items)
            ids << item.order.id;
        return ids;
    }

    ShiftStore store;
};

TEST_F(OrderListTest, PagesAreCountedClampedAndOrderedNewestFirstWithTiesByLaterId)
{
    // Creation times run a minute apart from 09:00 to 09:48, and the id is padded to two digits,
    // so m48 is the newest of these and m00 the oldest.
    for (int i = 0; i < 49; ++i)
        addOrder(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("INV-%1").arg(2000 + i),
            baghdad(QStringLiteral("2025-05-10"), QStringLiteral("09:00")).addSecs(60 * i));
    // The same creation time: the later id comes first.
    const QDateTime tie = baghdad(QStringLiteral("2025-05-10"), QStringLiteral("23:00"));
    addOrder(QStringLiteral("tie-a"), QStringLiteral("INV-T1"), tie);
    addOrder(QStringLiteral("tie-b"), QStringLiteral("INV-T2"), tie);
    // The store's midnight bounds the day: the last millisecond is in, midnight itself is not.
    addOrder(QStringLiteral("edge-in"), QStringLiteral("INV-E1"),
        baghdad(QStringLiteral("2025-05-11"), QStringLiteral("00:00")).addMSecs(-1));
    addOrder(QStringLiteral("edge-out"), QStringLiteral("INV-E2"),
        baghdad(QStringLiteral("2025-05-11"), QStringLiteral("00:00")));
    // One millisecond before the day's first midnight belongs to 9 May, so the lower bound is
    // tested as closely as the upper one.
    addOrder(QStringLiteral("before"), QStringLiteral("INV-E3"),
        baghdad(QStringLiteral("2025-05-10"), QStringLiteral("00:00")).addMSecs(-1));
    // A table round merged into another bill is no sale; a voided sale with that reason is.
    const auto merged = [](int64_t) {
        return [](OrdersCompanion& o) {
            o.voidReason = std::optional<QString>(QStringLiteral("merged"));
            o.voidedAt = std::optional<QDateTime>(QDateTime(QDate(2025, 5, 10), QTime(12, 0), Qt::UTC));
        };
    };
    // The two merged orders differ in their total: the one with 0 is left out of the list, and the
    // one with 500 stays and is counted.
    addOrder(QStringLiteral("merged0"), QStringLiteral("INV-M0"),
        baghdad(QStringLiteral("2025-05-10"), QStringLiteral("12:00")), 0, merged(0));
    addOrder(QStringLiteral("merged5"), QStringLiteral("INV-M5"),
        baghdad(QStringLiteral("2025-05-10"), QStringLiteral("12:01")), 500, merged(5));

    // The asked page may lie outside the real ones; page is the one expected back. An empty first
    // means the first id is not compared.
    struct Case {
        const char* name;
        int asked;
        int page;
        int items;
        QString first;
    };
    // 49 + 2 ties + the edge + the merged sale with a total: 53 orders, three pages.
    const Case cases[] = {
        { "page 0 is the first", 0, 1, 25, QStringLiteral("edge-in") },
        { "the first", 1, 1, 25, QStringLiteral("edge-in") },
        { "the last", 3, 3, 3, QString() },
        { "beyond the last is the last", 9, 3, 3, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrderPage page = readOrderPage(app(), day(c.asked));
        // The counts hold on every page asked for: 53 orders at 25 to a page give 3 pages, the
        // last with 53 - 50 = 3 rows. Page 0 is raised to 1 and page 9 lowered to 3, and the
        // result reports the page actually read.
        EXPECT_EQ(page.total, 53);
        EXPECT_EQ(page.pages(), 3);
        EXPECT_EQ(page.page, c.page);
        EXPECT_EQ(page.pageSize, 25);
        ASSERT_EQ(int(page.items.size()), c.items);
        if (!c.first.isEmpty()) {
            EXPECT_EQ(page.items.front().order.id, c.first);
        }
    }
    // edge-in lies at 23:59:59.999 and leads, followed by the two orders of 23:00 with tie-b
    // before tie-a. A fixed order for equal times keeps rows from repeating or vanishing between
    // pages.
    const QStringList first = idsOf(readOrderPage(app(), day(1)));
    EXPECT_EQ(
        first.mid(0, 3), (QStringList { QStringLiteral("edge-in"), QStringLiteral("tie-b"), QStringLiteral("tie-a") }));
    EXPECT_FALSE(first.contains(QStringLiteral("edge-out")));
    // The oldest rows end the list, so its last three are the orders of 09:02, 09:01 and 09:00.
    const QStringList last = idsOf(readOrderPage(app(), day(3)));
    EXPECT_EQ(last, (QStringList { QStringLiteral("m02"), QStringLiteral("m01"), QStringLiteral("m00") }));
    // The three pages are joined because an order wrongly let in could turn up on a later page,
    // where a look at the first alone would miss it.
    QStringList all;
    for (int p = 1; p <= 3; ++p)
        all << idsOf(readOrderPage(app(), day(p)));
    EXPECT_TRUE(all.contains(QStringLiteral("merged5")));
    EXPECT_FALSE(all.contains(QStringLiteral("merged0")));
    EXPECT_FALSE(all.contains(QStringLiteral("before")));

    // Nothing in the span: one empty page.
    const auto [from, to]
        = OrderRange::custom(QStringLiteral("2020-01-01"), QStringLiteral("2020-01-01")).bounds(store.now(), kBaghdad);
    // Page 4 is asked of a day with no orders. The answer is page 1 of 1 and not page 0 of 0, so a
    // pager always has a page to show.
    const OrderPage empty = readOrderPage(app(), OrderListQuery { from, to, QString(), 4 });
    EXPECT_EQ(empty.total, 0);
    EXPECT_EQ(empty.page, 1);
    EXPECT_EQ(empty.pages(), 1);
    EXPECT_TRUE(empty.items.empty());
}

TEST_F(OrderListTest, ASearchCoversAllDatesAndMatchesItsTextLiterally)
{
    addCustomer(QStringLiteral("c-ka"), QStringLiteral("Karwan Ali"));
    addCustomer(QStringLiteral("c-sa"), QStringLiteral("Sara Omar"));
    // The orders date from 2021, far outside the day that the query names, so a hit proves that
    // the search ignores the span.
    const QDateTime old = baghdad(QStringLiteral("2021-02-02"), QStringLiteral("10:00"));
    addOrder(QStringLiteral("o1"), QStringLiteral("INV-10%7"), old);
    // This number would match 10% if the percent sign were taken as a wildcard; only INV-10%7
    // holds it as text.
    addOrder(QStringLiteral("o2"), QStringLiteral("INV-1057"), old.addDays(1));
    addOrder(QStringLiteral("o3"), QStringLiteral("INV-2001"), old.addDays(2), 1000,
        [](OrdersCompanion& o) { o.customerId = std::optional<QString>(QStringLiteral("c-ka")); });
    addOrder(QStringLiteral("o4"), QStringLiteral("INV-2002"), old.addDays(3), 1000,
        [](OrdersCompanion& o) { o.customerId = std::optional<QString>(QStringLiteral("c-sa")); });
    addOrder(QStringLiteral("o5"), QStringLiteral("inv_x"), old.addDays(4));
    // The round carries the merged reason and a total of 0, and a search for its exact number must
    // still leave it out.
    addOrder(QStringLiteral("o6"), QStringLiteral("INV-M"), old.addDays(5), 0,
        [](OrdersCompanion& o) { o.voidReason = std::optional<QString>(QStringLiteral("merged")); });

    struct Case {
        const char* name;
        QString search;
        QStringList ids;
    };
    // As a wildcard, v_ would also match the V- of the INV- numbers. The Arabic-Indic case spells
    // 105, which is in INV-1057 but not in INV-10%7. Customer words match in either order, but
    // each has to be found: ali omar takes one word from each of two customers and matches
    // neither.
    const Case cases[] = {
        { "percent is a character", QStringLiteral("10%"), { QStringLiteral("o1") } },
        { "underscore is a character", QStringLiteral("v_"), { QStringLiteral("o5") } },
        { "letters in any case", QStringLiteral("inv-20"), { QStringLiteral("o4"), QStringLiteral("o3") } },
        { "Arabic-Indic digits", QStringLiteral("\u0661\u0660\u0665"), { QStringLiteral("o2") } },
        { "both words of a customer", QStringLiteral("ali karwan"), { QStringLiteral("o3") } },
        { "one word missing", QStringLiteral("ali omar"), {} },
        { "a merged round is never found", QStringLiteral("INV-M"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The span of the query plays no part while searching.
        const OrderPage page = readBothWays(day(1, c.search));
        EXPECT_EQ(idsOf(page), c.ids);
        EXPECT_EQ(page.total, c.ids.size());
    }
    // White space alone is no search: the day applies, and it holds nothing.
    EXPECT_FALSE(day(1, QStringLiteral("   ")).searching());
    EXPECT_EQ(readOrderPage(app(), day(1, QStringLiteral("   "))).total, 0);
}

// The receipt-number index follows every insert, change and removal of an order, resumes a
// build stopped halfway, and is not trusted without its triggers or once out of step.
TEST_F(OrderListTest, TheReceiptNumberIndexFollowsTheOrders)
{
    addCustomer(QStringLiteral("c-ka"), QStringLiteral("Karwan Ali"));
    const QDateTime old = baghdad(QStringLiteral("2022-04-01"), QStringLiteral("10:00"));
    // One transaction around the 20010 inserts avoids a commit for each row. Orders whose number
    // leaves 7 when divided by 1000 go to the customer: 7, 1007 and so on to 20007, which makes
    // 21.
    db().transaction([&] {
        for (int i = 0; i < 20010; ++i)
            addOrder(QStringLiteral("b%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("B-%1").arg(i),
                old.addSecs(i), 1000, [i](OrdersCompanion& o) {
                    if (i % 1000 == 7)
                        o.customerId = std::optional<QString>(QStringLiteral("c-ka"));
                });
    });
    int batches = 0;
    // The callback is asked whether to go on and says no the first time, since 1 < 1 is false. The
    // build stops after one batch with rows still left, and a partial index must not be reported
    // as present.
    ensureOrderSearchIndex(db(), [&] { return ++batches < 1; });
    EXPECT_EQ(batches, 1);
    EXPECT_FALSE(orderSearchIndexPresent(db()));
    // Written while the build is only half done, this order must still be in the index once the
    // second call has finished it.
    addOrder(QStringLiteral("late1"), QStringLiteral("Z-LATE-1"), old.addDays(3));
    ensureOrderSearchIndex(db());
    ASSERT_TRUE(orderSearchIndexPresent(db()));
    // Plain SQL bypasses the repository code, so only the triggers can carry this change and the
    // removal below into the index.
    db().execute(QStringLiteral("UPDATE orders SET invoice_number = 'Z-MOVED' WHERE id = 'b00012'"));
    db().execute(QStringLiteral("DELETE FROM orders WHERE id = 'b00013'"));
    addOrder(QStringLiteral("late2"), QStringLiteral("Z-LATE-2"), old.addDays(4));

    struct Case {
        const char* name;
        QString search;
        int64_t total;
        QString first;
    };
    // B-1999 matches itself and B-19990 to B-19999, 11 in all. B-12 would match 1 + 10 + 100 +
    // 1000 = 1111 numbers, less b00012 that was renumbered; B-13 likewise loses the deleted
    // b00013. B-1 matches 1 + 10 + 100 + 1000 + 10000 = 11111, less those same two, giving 11109.
    // -7 matches 7, 70 to 79, 700 to 799 and 7000 to 7999, or 1111.
    const Case cases[] = {
        { "a number and those that hold it", QStringLiteral("B-1999"), 11, QStringLiteral("b19999") },
        { "a changed number is found by its new text", QStringLiteral("z-moved"), 1, QStringLiteral("b00012") },
        { "and no longer by its old one", QStringLiteral("B-12"), 1110, QStringLiteral("b12999") },
        { "a removed order is gone", QStringLiteral("B-13"), 1110, QStringLiteral("b13999") },
        { "orders written after the build", QStringLiteral("z-late"), 2, QStringLiteral("late2") },
        { "a customer's orders beside the numbers", QStringLiteral("karwan"), 21, QStringLiteral("b20007") },
        { "too short for the index", QStringLiteral("-7"), 1111, QStringLiteral("b07999") },
        { "too many candidates to narrow", QStringLiteral("B-1"), 11109, QStringLiteral("b19999") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This read uses the index as the triggers left it. It has to come before readBothWays,
        // which rebuilds the index and would hide a change that a trigger had missed.
        const OrderPage indexed = readOrderPage(app(), day(1, c.search));
        EXPECT_EQ(indexed.total, c.total);
        ASSERT_FALSE(indexed.items.empty());
        EXPECT_EQ(indexed.items.front().order.id, c.first);
        // The second page is compared too, so the paging must agree with and without the index.
        // Where a search has only one page, the request falls back to it.
        EXPECT_EQ(readBothWays(day(2, c.search)), readOrderPage(app(), day(2, c.search)));
    }

    // Without its triggers the index is not used; a file whose rows were written past it is
    // laid out afresh.
    db().execute(QStringLiteral("DROP TRIGGER perf_order_invoices_insert"));
    EXPECT_FALSE(orderSearchIndexPresent(db()));
    addOrder(QStringLiteral("late3"), QStringLiteral("Z-LATE-3"), old.addDays(5));
    // The new order is found although the index never saw it, which shows that the read fell back
    // to the orders themselves.
    EXPECT_EQ(readOrderPage(app(), day(1, QStringLiteral("z-late"))).total, 3);
    // Putting the trigger back would not be enough, as late3 is absent from the old contents; the
    // count of 3 after this call shows that it was picked up.
    ensureOrderSearchIndex(db());
    EXPECT_TRUE(orderSearchIndexPresent(db()));
    EXPECT_EQ(readOrderPage(app(), day(1, QStringLiteral("z-late"))).total, 3);

    // The index and its triggers are ours, and nothing else of their kind.
    int ours = 0;
    // The filter picks the triggers, the virtual table and the state table out of what shares the
    // prefix, and each must be recognised as part of the index.
    for (const ResultRow& row : db().select(QStringLiteral(
             "SELECT type, name, sql FROM sqlite_schema WHERE name LIKE 'perf_order_invoices%' AND sql IS NOT NULL "
             "AND (type = 'trigger' OR sql LIKE 'CREATE VIRTUAL TABLE%' OR name = 'perf_order_invoices_state')"))) {
        EXPECT_TRUE(isOrderSearchObject(std::get<QString>(row.values()[0]), std::get<QString>(row.values()[1]),
            std::get<QString>(row.values()[2])));
        ++ours;
    }
    EXPECT_EQ(ours, 5);
    // The name alone does not make a trigger ours: this one has the right name but another body
    // and must be refused, so the definition is compared as well.
    EXPECT_FALSE(isOrderSearchObject(QStringLiteral("trigger"), QStringLiteral("perf_order_invoices_insert"),
        QStringLiteral(
            "CREATE TRIGGER \"perf_order_invoices_insert\" AFTER INSERT ON \"orders\" BEGIN SELECT 1; END")));
    dropOrderSearchIndex(db());
    EXPECT_FALSE(orderSearchIndexPresent(db()));
}

TEST_F(OrderListTest, RowsCarryTheirCustomerLinesMethodsAndAnOpenBillsTable)
{
    const QDateTime at = baghdad(QStringLiteral("2025-05-10"), QStringLiteral("10:00"));
    addCustomer(QStringLiteral("c1"), QStringLiteral("Karwan"));
    addOrder(QStringLiteral("paid"), QStringLiteral("INV-1"), at, 1000,
        [](OrdersCompanion& o) { o.customerId = std::optional<QString>(QStringLiteral("c1")); });
    // The order points to a customer with no row, so the name has to come from an optional lookup;
    // a strict join would drop the order from the list.
    addOrder(QStringLiteral("ghost"), QStringLiteral("INV-2"), at.addSecs(1), 1000,
        [](OrdersCompanion& o) { o.customerId = std::optional<QString>(QStringLiteral("c-gone")); });
    // The area is inserted before the table because the table row refers to it by id.
    insert(db(), app().serviceAreas(), ServiceAreasCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"), at));
    insert(db(), app().restaurantTables(),
        RestaurantTablesCompanion::insert(QStringLiteral("t7"), QStringLiteral("a1"), QStringLiteral("Table 7"), at));
    // The bill is open and has a void time as well, a mix that shows which of the two decides:
    // isVoided answers false while the bill is open.
    addOrder(QStringLiteral("bill"), QStringLiteral("INV-3"), at.addSecs(2), 1000, [](OrdersCompanion& o) {
        o.paymentStatusKey = QStringLiteral("open");
        o.tableId = std::optional<QString>(QStringLiteral("t7"));
        o.voidedAt = std::optional<QDateTime>(QDateTime(QDate(2025, 5, 10), QTime(12, 0), Qt::UTC));
    });
    // Has the same table as the open bill but is not open, so the two rows show that the status,
    // not the table id alone, decides whether a table is named.
    addOrder(QStringLiteral("settled"), QStringLiteral("INV-4"), at.addSecs(3), 1000,
        [](OrdersCompanion& o) { o.tableId = std::optional<QString>(QStringLiteral("t7")); });
    for (const char* line : { "l1", "l2" })
        insert(db(), app().orderItems(),
            OrderItemsCompanion::insert(QString::fromLatin1(line), QStringLiteral("paid"), 1000, 500, 500));
    // Four payments make three entries: the second IQD cash payment adds nothing, while cash in
    // USD counts apart from cash in IQD. The entries keep the order in which they first appear.
    addPayment(QStringLiteral("p1"), QStringLiteral("paid"), QStringLiteral("cash"), QStringLiteral("IQD"));
    addPayment(QStringLiteral("p2"), QStringLiteral("paid"), QStringLiteral("cash"), QStringLiteral("USD"));
    addPayment(QStringLiteral("p3"), QStringLiteral("paid"), QStringLiteral("cash"), QStringLiteral("IQD"));
    addPayment(QStringLiteral("p4"), QStringLiteral("paid"), QStringLiteral("card"), QStringLiteral("IQD"));

    const OrderPage page = readOrderPage(app(), day());
    // The orders lie one second apart, newest first, so the indices used below are 0 for settled,
    // 1 for bill, 2 for ghost and 3 for paid.
    ASSERT_EQ(idsOf(page),
        (QStringList {
            QStringLiteral("settled"), QStringLiteral("bill"), QStringLiteral("ghost"), QStringLiteral("paid") }));
    const OrderListItem& paid = page.items[3];
    EXPECT_EQ(paid.customerName, QStringLiteral("Karwan"));
    // The count is of the order's lines, so two rows give 2 whatever quantity each holds.
    EXPECT_EQ(paid.itemCount, 2);
    EXPECT_EQ(paid.methods,
        (std::vector<MethodPair> { { QStringLiteral("IQD"), QStringLiteral("cash") },
            { QStringLiteral("USD"), QStringLiteral("cash") }, { QStringLiteral("IQD"), QStringLiteral("card") } }));
    EXPECT_FALSE(paid.isVoided());
    EXPECT_EQ(page.items[2].customerName, std::nullopt) << "a missing customer row names nobody";
    EXPECT_EQ(page.items[2].itemCount, 0);
    EXPECT_TRUE(page.items[2].methods.empty());
    EXPECT_EQ(page.items[1].tableName, QStringLiteral("Table 7"));
    EXPECT_FALSE(page.items[1].isVoided()) << "an open bill never shows as voided";
    EXPECT_EQ(page.items[0].tableName, std::nullopt) << "a settled bill names no table";
}

TEST_F(OrderListTest, TheListFollowsWritesOfOrdersWhileWatched)
{
    // A day is read on the program's connection, a search and a long range on a worker; each
    // follows the writes.
    state::ProviderContainer& container = store.container;
    // 1 April lies outside the day of 10 May but inside the year, so the same order counts in some
    // cases and not in others.
    addOrder(QStringLiteral("old"), QStringLiteral("INV-N0"),
        baghdad(QStringLiteral("2025-04-01"), QStringLiteral("10:00")));
    struct Case {
        const char* name;
        OrderListQuery query;
        int64_t before;
    };
    // The cases share one store and build on each other, so their order matters. Each adds one
    // order on 10 May with an INV-N number: the day goes from 0 to 1, the search from 2 to 3 and
    // the year from 3 to 4.
    const Case cases[] = {
        { "a day", day(), 0 },
        // The old order and the first case's.
        { "a search", day(1, QStringLiteral("inv-n")), 2 },
        // Every order before it.
        { "a year", year(), 3 },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int64_t> totals;
        // The subscription must live until the end of the case, as it is what keeps the page
        // watched. Firing at once delivers a value that is already there; loading states carry
        // none and are skipped.
        auto subscription = container.listen(orderPageProvider(c.query),
            [&totals](const state::AsyncValue<OrderPage>*, const state::AsyncValue<OrderPage>& next) {
                if (next.hasValue())
                    totals.push_back(next.value().total);
            },
            { .fireImmediately = true });
        ASSERT_TRUE(test::processEventsUntil([&] { return !totals.empty(); }));
        EXPECT_EQ(totals.front(), c.before);
        // The round is raised here and reused below, so the id, the invoice number and the minute
        // of the new order all carry the same digit.
        const QString id = QStringLiteral("new-%1").arg(++round);
        addOrder(id, QStringLiteral("INV-N%1").arg(round),
            baghdad(QStringLiteral("2025-05-10"), QStringLiteral("10:0%1").arg(round)));
        // Waits for the latest total and not for a number of notifications, since one write may
        // cause more than one. The first wait made sure the list is not empty, which back() needs.
        ASSERT_TRUE(test::processEventsUntil([&] { return totals.back() == c.before + 1; }));
        EXPECT_EQ(container.read(orderPageProvider(c.query)).value(), readOrderPage(app(), c.query));
    }
}

// A day is read where it is asked through the history index; without the index (a restored
// file, until the program builds it again) walking the history would hold the interface, so
// the day comes from a worker through the event loop, the same page.
TEST_F(OrderListTest, ADayIsReadOnAWorkerWhileTheHistoryIndexIsMissing)
{
    state::ProviderContainer& container = store.container;
    // The index has to exist before the first pass, or both passes would take the worker's path
    // and the comparison would prove nothing.
    ensureRepositoryIndexes(app());
    ASSERT_TRUE(repositoryIndexPresent(app().db(), QStringLiteral("perf_orders_history")));
    // The pass with the index must come first, because the other one drops it for good.
    for (const bool indexed : { true, false }) {
        SCOPED_TRACE(indexed);
        if (!indexed)
            app().db().execute(QStringLiteral("DROP INDEX \"perf_orders_history\""));
        // A page of its own each time, so that the second is a read of its own.
        const OrderListQuery query = day(indexed ? 1 : 2);
        std::optional<OrderPage> heard;
        auto subscription = container.listen(orderPageProvider(query),
            [&heard](const state::AsyncValue<OrderPage>*, const state::AsyncValue<OrderPage>& next) {
                if (next.hasValue())
                    heard = next.value();
            },
            { .fireImmediately = true });
        // Checked before the event loop has run again: a value can be here only if the page was
        // read during the listen call. With the index dropped it must still be missing, and it
        // arrives in the wait below.
        EXPECT_EQ(heard.has_value(), indexed) << "read where it was asked";
        ASSERT_TRUE(test::processEventsUntil([&] { return heard.has_value(); }));
        EXPECT_EQ(*heard, readOrderPage(app(), query));
    }
}

// Gives each test a sale of 8000 made by the cashier in an open shift, 3000 paid in cash and 5000
// left as debt, so the detail has a shift, a customer and an amount due to show.
class OrderDetailTest : public ::testing::Test {
protected:
    OrderDetailTest()
    {
        // The cashier signs in before the shift is opened and the sale made, since the detail
        // later names the signed-in member as the cashier.
        store.signIn(QStringLiteral("cashier"));
        shift = store.openShift({ { QStringLiteral("IQD"), 0 } });
        sale = store.sell(shift, 8000, { ShiftStore::cash(3000), ShiftStore::other(QStringLiteral("debt"), 5000) },
            QStringLiteral("partial"));
    }
    // Reads one order's detail through its provider and waits for the result. An empty return has
    // two causes, an unknown order or a load that never finished; the expectation on the value
    // fails only for the second.
    std::optional<OrderDetailData> detail(const QString& id, const QString& locale = QStringLiteral("en"))
    {
        // The listener does nothing itself; holding the subscription keeps the provider alive
        // while the worker reads, so that repeated reads in the wait see the same load.
        auto subscription = store.container.listen(
            orderDetailProvider(OrderDetailKey { id, locale }), [](const auto*, const auto&) {}, {});
        // Read on a worker.
        test::processEventsUntil([&] {
            return store.container.read(orderDetailProvider(OrderDetailKey { id, locale })).hasValue();
        });
        const auto value = store.container.read(orderDetailProvider(OrderDetailKey { id, locale }));
        EXPECT_TRUE(value.hasValue());
        return value.hasValue() ? value.value() : std::nullopt;
    }

    ShiftStore store;
    // Ids of the shift opened and the sale made in the constructor.
    QString shift;
    QString sale;
};

TEST_F(OrderDetailTest, TheDetailNamesItsPeopleAndShowsTheReceiptAReprintPrints)
{
    const std::optional<OrderDetailData> data = detail(sale);
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->isVoided());
    EXPECT_EQ(data->cashierName(), QStringLiteral("Dana"));
    EXPECT_EQ(data->tillName(), std::nullopt) << "the sale names no till";
    ASSERT_TRUE(data->customer);
    EXPECT_EQ(data->customer->name, QStringLiteral("Karwan"));
    ASSERT_TRUE(data->shift);
    EXPECT_EQ(data->shift->id, shift);
    EXPECT_FALSE(data->hasForeignPayment());
    EXPECT_FALSE(data->receipt.meta.demo);
    ASSERT_TRUE(data->receipt.due);
    // The amount due is what the cash did not cover: 8000 - 3000 = 5000.
    EXPECT_EQ(data->receipt.due->amountMinor, 5000);

    // The print path builds the same receipt from the same order.
    PrintDataLoader loader(store.container.read(appDatabaseProvider), store.container.read(storeRepositoryProvider),
        store.container.read(currencyRepositoryProvider), store.container.read(orderRepositoryProvider),
        store.container.read(customerRepositoryProvider), nullptr);
    const std::optional<ReceiptSource> printed = loader.receipt(sale, QStringLiteral("en"), 80);
    ASSERT_TRUE(printed);
    const ReceiptDoc doc = printed->build(false);
    // Compared part by part and not as whole documents, so a failure names the part that differs.
    EXPECT_EQ(data->receipt.totals, doc.totals);
    EXPECT_EQ(data->receipt.lines, doc.lines);
    EXPECT_EQ(data->receipt.payments, doc.payments);
    EXPECT_EQ(data->receipt.due, doc.due);
    EXPECT_EQ(data->receipt.change, doc.change);
    EXPECT_EQ(data->receipt.customer, doc.customer);
    EXPECT_EQ(data->receipt.meta.cashierName, doc.meta.cashierName);

    // Unknown ids and a demo store.
    EXPECT_EQ(detail(QStringLiteral("missing")), std::nullopt);
    // The mode is changed after the first read. Asking in another locale makes a new key, so this
    // detail is worked out afresh under the demo mode.
    store.container.read(kvRepositoryProvider)->identity().appMode().set(QStringLiteral("demo"));
    EXPECT_TRUE(detail(sale, QStringLiteral("ar"))->receipt.meta.demo);
}

TEST_F(OrderDetailTest, AVoidMadeElsewhereRecomputesTheDetail)
{
    const OrderDetailKey key { sale, QStringLiteral("en") };
    // Records the void state on each delivery that holds an order, so the test can see both the
    // state before the void and the one after it.
    std::vector<bool> voided;
    auto subscription = store.container.listen(orderDetailProvider(key),
        [&voided](const auto*, const state::AsyncValue<std::optional<OrderDetailData>>& next) {
            if (next.hasValue() && next.value())
                voided.push_back(next.value()->isVoided());
        },
        { .fireImmediately = true });
    ASSERT_TRUE(test::processEventsUntil([&] { return !voided.empty(); }));
    // The owner signs in after the first value has been heard. An owner voids directly, which is
    // why the detail later names who voided the order but nobody who approved.
    store.signIn(QStringLiteral("owner"));
    store.voidOrder(sale);
    // The change must arrive through the open subscription; nothing here asks for the detail again
    // until it has.
    ASSERT_TRUE(test::processEventsUntil([&] { return voided.back(); }));
    ASSERT_FALSE(voided.empty());
    EXPECT_FALSE(voided.front());
    EXPECT_TRUE(voided.back());
    const auto value = store.container.read(orderDetailProvider(key));
    EXPECT_EQ(value.value()->voidedByName(), QStringLiteral("Sara"));
    EXPECT_EQ(value.value()->approvedByName(), std::nullopt);
}

TEST(VoidAccess, RolesDecideHowAMemberVoids)
{
    struct Case {
        const char* role;
        VoidAccess access;
    };
    // An owner voids alone, a manager needs an owner's PIN and a cashier may not void. The empty
    // role stands for nobody signed in, as the loop then leaves the session without a user.
    const Case cases[] = {
        { "OWNER", VoidAccess::direct },
        { "MANAGER", VoidAccess::ownerPin },
        { "CASHIER", VoidAccess::none },
        { "", VoidAccess::none },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        app_state::AppSession session;
        session.appMode = QStringLiteral("offline");
        session.storeId = QStringLiteral("s1");
        session.ready = true;
        if (*c.role)
            session.user
                = app_state::SessionUser { QStringLiteral("u"), QStringLiteral("U"), QString::fromLatin1(c.role) };
        EXPECT_EQ(voidAccessOf(session), c.access);
    }
}

TEST(VoidAccess, ActiveOwnersWithAPinOrWithoutOneApprove)
{
    ShiftStore store;
    Database& db = store.app().db();
    // Clears both ways of approving for every member, so each later step adds exactly the state it
    // tests.
    db.execute(QStringLiteral("UPDATE members SET without_pin = 0, pin_hash = NULL"));
    EXPECT_TRUE(voidApprovers(store.stores()).empty()) << "an owner without a PIN hash cannot approve";
    // With no approver at all the mode is still pin, not tap, so an empty list never offers an
    // approval by a single tap.
    EXPECT_EQ(approverModeOf({}), ApproverMode::pin);
    // An owner who signs in without a PIN approves with one tap.
    db.execute(QStringLiteral("UPDATE members SET without_pin = 1 WHERE user_id = 'owner'"));
    // Only the owner was marked to go without a PIN, so the list holds one member and the mode is
    // tap.
    const std::vector<MemberRow> tapping = voidApprovers(store.stores());
    ASSERT_EQ(tapping.size(), 1u);
    EXPECT_EQ(tapping.front().userId, QStringLiteral("owner"));
    EXPECT_FALSE(approverNeedsPin(tapping.front()));
    EXPECT_EQ(approverModeOf(tapping), ApproverMode::tap);
    MembersCompanion second = MembersCompanion::insert(
        QStringLiteral("owner2"), QStringLiteral("s1"), QStringLiteral("Azad"), QStringLiteral("OWNER"), store.now());
    second.isActive = true;
    second.pinHash = std::optional<QString>(QStringLiteral("h2"));
    insert(db, store.app().members(), second);
    // An inactive owner with a PIN hash, which would qualify but for being inactive; the final
    // list of names shows that he is left out.
    MembersCompanion gone = MembersCompanion::insert(
        QStringLiteral("owner3"), QStringLiteral("s1"), QStringLiteral("Bawan"), QStringLiteral("OWNER"), store.now());
    gone.isActive = false;
    gone.pinHash = std::optional<QString>(QStringLiteral("h3"));
    insert(db, store.app().members(), gone);
    // The mode is mixed as soon as the approvers differ: one has a hash to check against and the
    // other has none.
    const std::vector<MemberRow> mixed = voidApprovers(store.stores());
    EXPECT_EQ(approverModeOf(mixed), ApproverMode::mixed) << "Azad with a PIN, Sara with a tap";
    // A PIN hash asks for the PIN even of an owner marked to sign in without one.
    db.execute(QStringLiteral("UPDATE members SET pin_hash = 'h' WHERE user_id IN ('owner', 'manager')"));
    std::vector<QString> names;
    for (const MemberRow& member : voidApprovers(store.stores())) {
        names.push_back(member.name);
        EXPECT_TRUE(approverNeedsPin(member));
    }
    // Azad comes before Sara although her row was there first, so the list does not follow the
    // order of insertion.
    EXPECT_EQ(names, (std::vector<QString> { QStringLiteral("Azad"), QStringLiteral("Sara") }));
}

TEST(VoidAccess, AVoidTrimsItsReasonAndTurnsEveryOutcomeIntoAResult)
{
    ShiftStore store;
    store.signIn(QStringLiteral("owner"));
    const QString sale = store.sell(std::nullopt, 2000, { ShiftStore::cash(2000) });
    OrderRepository& orders = *store.container.read(orderRepositoryProvider);
    // Surrounding spaces and line breaks are removed before the reason is stored, while the space
    // between its words stays.
    EXPECT_EQ(performVoid(orders, sale, QStringLiteral("  \n wrong price \n"), std::nullopt), VoidResult::voided);
    EXPECT_EQ(orders.orderDetail(sale)->order.voidReason, QStringLiteral("wrong price"));
    // A second void of the same sale has a result of its own, so a caller can tell a void that was
    // already made from one that could not be made.
    EXPECT_EQ(performVoid(orders, sale, QStringLiteral("again"), std::nullopt), VoidResult::alreadyVoided);
    EXPECT_EQ(performVoid(orders, QStringLiteral("missing"), QStringLiteral("x"), std::nullopt), VoidResult::failed);
    // Sold while the owner is still signed in; the switch to the manager then affects only the
    // void that follows.
    const QString other = store.sell(std::nullopt, 2000, { ShiftStore::cash(2000) });
    store.signIn(QStringLiteral("manager"));
    EXPECT_EQ(performVoid(orders, other, QStringLiteral("x"), std::nullopt), VoidResult::failed)
        << "a manager's void without an approval";
    // The refused void must leave the order untouched, so the stored row is checked as well as the
    // result.
    EXPECT_FALSE(orders.orderDetail(other)->order.voidedAt);
}

TEST(VoidAccess, TheApprovalVerifierChecksTheArgon2HashOnAWorker)
{
    ShiftStore store;
    const app_state::PinVerifier verify = store.container.read(stepUpVerifierProvider);
    std::optional<QString> hash;
    // The hash is made in the background and delivered through the event loop. Argon2 is slow by
    // design, so this wait passes its own limit and does not rely on the default.
    app_state::hashPinInBackground(QStringLiteral("482916"), [&hash](std::optional<QString> made) { hash = made; });
    ASSERT_TRUE(test::processEventsUntil([&] { return hash.has_value(); }, 20000));
    struct Case {
        const char* name;
        QString pin;
        QString hash;
        bool right;
    };
    // Digits of another script must verify against a hash made from Latin ones, so the PIN is
    // normalised before it is checked. Text that is not a valid hash, or no hash at all, has to
    // answer false and still call back, or the caller would wait forever.
    const Case cases[] = {
        { "the PIN", QStringLiteral("482916"), *hash, true },
        { "in Arabic-Indic digits", QStringLiteral("\u0664\u0668\u0662\u0669\u0661\u0666"), *hash, true },
        { "another PIN", QStringLiteral("482917"), *hash, false },
        { "a hash that is no PHC string", QStringLiteral("482916"), QStringLiteral("plain"), false },
        { "no hash", QStringLiteral("482916"), QString(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left empty until the callback runs, so a wrong PIN, which answers false, is not mistaken
        // for an answer that has not come yet.
        std::optional<bool> answer;
        verify(c.pin, c.hash, [&answer](bool ok) { answer = ok; });
        ASSERT_TRUE(test::processEventsUntil([&] { return answer.has_value(); }, 20000));
        EXPECT_EQ(*answer, c.right);
    }
}

} // namespace

} // namespace order_history_test
