/*
 * Checks how customers, customer statuses, ledger entries and cashier shifts become JSON for a
 * push and are read back from a pull, and how the customer search text is built. A pull has two
 * steps: a FromPull function turns JSON into a companion or fails with a format error, then an
 * applyPulled function writes it to the test database. Customer and shift writes also depend on
 * the outbox, so their tests first bring the local row and its outbox entry into a chosen state.
 */
#include "../table_fixture.h"
#include "core/errors.h"
#include "core/search_text.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/people_records.h"
#include "data/sync/pull_steps.h"
#include "support/fake_clock.h"
#include "support/format_failure.h"

namespace people_records_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

QString failureOf(const std::function<void()>& read)
{
    return tarlex::test::formatFailureOf(read);
}

std::vector<std::string> keysOf(const Json& record)
{
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

class PeopleRecords : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
    }
    // Carries no statusId key, which a pull treats differently from a null one, and gives syncSeq
    // as text, which has to arrive as the number 12.
    Json customerRecord(const char* updatedAt)
    {
        return Json { { "id", "c1" }, { "name", "Ahmed" }, { "phone", "+964 750 123 4567" },
            { "createdAt", "2024-03-01T09:30:00.000Z" }, { "updatedAt", updatedAt }, { "syncSeq", "12" } };
    }
    CustomerRow customer(const QString& id = QStringLiteral("c1"))
    {
        return selectRows(db(), app().customers(), QStringLiteral("WHERE id = ?"), { id }).at(0);
    }
    // Stores c1 under the name Local, with updatedAt moved by the given milliseconds from at().
    // The pulled record has the same id and the name Ahmed, so the name found afterwards tells
    // which side won.
    void seedLocalCustomer(int64_t updatedOffset, std::optional<QString> status)
    {
        CustomersCompanion c = CustomersCompanion::insert(
            QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Local"), at(), at(updatedOffset));
        c.statusId = status;
        insert(db(), app().customers(), c);
    }

    SessionActor actor;
    FakeClock clock { at() };
    std::unique_ptr<OutboxDao> outbox;
};

TEST_F(PeopleRecords, CustomerRecordsKeepTheirKeyOrderAndWriteNulls)
{
    CustomerRow row;
    row.id = QStringLiteral("c1");
    row.name = QStringLiteral("Ahmed");
    row.creditLimitMinor = 50000;
    row.statusId = QStringLiteral("s1-status-vip");
    row.createdAt = at();
    row.updatedAt = at(1);
    const Json record = customerToPush(row);
    EXPECT_EQ(record.dump(),
        R"({"id":"c1","name":"Ahmed","phone":null,"address":null,"creditLimitMinor":50000,)"
        R"("creditLimitCurrency":null,"note":null,"statusId":"s1-status-vip","deletedAt":null,)"
        R"("createdAt":"2024-03-01T09:30:00.000Z","updatedAt":"2024-03-01T09:30:00.001Z"})");
    // With false as second argument the key is gone altogether rather than null. The difference
    // matters on the pull side, where a null statusId clears the status and a missing one leaves
    // it alone.
    EXPECT_FALSE(customerToPush(row, false).contains("statusId"));
}

TEST_F(PeopleRecords, APulledCustomerGetsItsSearchTextAndKeepsAStatusItDoesNotName)
{
    seedLocalCustomer(-1000, QStringLiteral("st-vip"));
    EXPECT_TRUE(applyPulledCustomer(app(), customerFromPull(customerRecord("2024-03-01T09:30:00.000Z"), "s1")));
    CustomerRow c = customer();
    EXPECT_EQ(c.name, QStringLiteral("Ahmed"));
    EXPECT_EQ(c.statusId, QStringLiteral("st-vip"));
    // The search text has four parts: the name in lower case, the phone as written, its digits
    // alone, and the local form in which the leading 964 becomes 0, here 9647501234567 to
    // 07501234567.
    EXPECT_EQ(c.searchText, QStringLiteral("ahmed +964 750 123 4567 9647501234567 07501234567"));
    EXPECT_EQ(c.syncSeq, 12);
    EXPECT_EQ(c.storeId, QStringLiteral("s1"));

    Json cleared = customerRecord("2024-03-01T09:30:00.000Z");
    cleared["statusId"] = nullptr;
    applyPulledCustomer(app(), customerFromPull(cleared, "s1"));
    EXPECT_EQ(customer().statusId, std::nullopt);

    EXPECT_EQ(failureOf([&] { customerFromPull(Json { { "name", "x" } }, "s1"); }), QStringLiteral("Feld id fehlt"));
    Json noTime = customerRecord("2024-03-01T09:30:00.000Z");
    noTime.erase("updatedAt");
    EXPECT_EQ(failureOf([&] { customerFromPull(noTime, "s1"); }), QStringLiteral("Zeitpunkt fehlt: null"));
}

// Runs one pull against six local states. With an entry waiting or rejected, a local row that is
// 60 seconds newer blocks the write and keeps its entry; when the pull wins, that entry is
// removed. A tie goes to the server. An entry in flight stays although the pull is written, and
// without an entry the pull is written even over a newer local row.
TEST_F(PeopleRecords, LastWriterWinsOnlyAgainstAQueuedLocalEdit)
{
    struct Case {
        const char* name;
        int64_t localOffset; // local updated_at relative to the pulled one
        const char* outbox; // "none", "waiting", "inFlight", "rejected"
        bool written;
        bool outboxRowStays;
    };
    const Case cases[] = {
        { "older pull, nothing queued", 60000, "none", true, false },
        { "newer local edit waiting", 60000, "waiting", false, true },
        { "equal times, waiting", 0, "waiting", true, false },
        { "older local, in flight", -60000, "inFlight", true, true },
        { "newer local, rejected", 60000, "rejected", false, true },
        { "older local, rejected", -60000, "rejected", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and one id, so the row and entry of the previous case are
        // cleared first; a leftover entry would change the next outcome.
        db().execute(QStringLiteral("DELETE FROM customers"));
        db().execute(QStringLiteral("DELETE FROM outbox"));
        seedLocalCustomer(c.localOffset, std::nullopt);
        const QString kind = QStringLiteral("customers");
        if (QLatin1String(c.outbox) != QLatin1String("none"))
            outbox->markDirty(kind, QStringLiteral("c1"));
        // Taking the entry into a batch is what puts it in flight; the returned batch is not
        // needed.
        if (QLatin1String(c.outbox) == QLatin1String("inFlight"))
            outbox->pendingForBatch(10);
        if (QLatin1String(c.outbox) == QLatin1String("rejected")) {
            OutboxCompanion r;
            r.rejectedReason = std::optional<QString>(QStringLiteral("invalid"));
            outbox->updateRow(outboxEntry(app(), kind, QStringLiteral("c1"))->id, r);
        }
        EXPECT_EQ(
            applyPulledCustomer(app(), customerFromPull(customerRecord("2024-03-01T09:30:00.000Z"), "s1")), c.written);
        EXPECT_EQ(customer().name, c.written ? QStringLiteral("Ahmed") : QStringLiteral("Local"));
        EXPECT_EQ(outboxEntry(app(), kind, QStringLiteral("c1")).has_value(), c.outboxRowStays);
    }
}

TEST_F(PeopleRecords, StatusesAndLedgerEntries)
{
    CustomerStatusRow status;
    status.id = QStringLiteral("st1");
    status.name = QStringLiteral("VIP");
    status.colorKey = QStringLiteral("amber");
    status.sortOrder = 30;
    status.createdAt = at();
    status.updatedAt = at();
    EXPECT_EQ(keysOf(customerStatusToPush(status)),
        (std::vector<std::string> {
            "id", "name", "colorKey", "sortOrder", "isDefault", "archivedAt", "createdAt", "updatedAt" }));
    // Wrong types and missing fields fall back to defaults here: the text yes is not a JSON true
    // and gives false, the text x gives 0, a missing colorKey gives grey and a missing name an
    // empty string. A createdAt with a date alone passes as a time.
    const CustomerStatusesCompanion pulled
        = customerStatusFromPull(Json { { "id", "st1" }, { "isDefault", "yes" }, { "sortOrder", "x" },
                                     { "createdAt", "2024-03-01" }, { "updatedAt", "2024-03-01T09:30:00Z" } },
            QStringLiteral("s1"));
    EXPECT_EQ(pulled.colorKey.value(), QStringLiteral("grey"));
    EXPECT_FALSE(pulled.isDefault.value());
    EXPECT_EQ(pulled.sortOrder.value(), 0);
    EXPECT_EQ(pulled.name.value(), QString());
    EXPECT_TRUE(applyPulledCustomerStatus(app(), pulled));

    const Json entry { { "id", "le1" }, { "customerId", "c1" }, { "typeKey", "SALE_DEBT" }, { "currencyCode", "IQD" },
        { "amountMinor", 2500 }, { "rateMicros", 365 }, { "createdAt", "2024-03-01T09:30:00.000Z" } };
    applyPulledLedgerEntry(app(), ledgerEntryFromPull(entry, QStringLiteral("s1")));
    Json changed = entry;
    // The rate may arrive as a number or as text and is read as 365 either way, while a push
    // writes it as text. The id is unchanged, so this second pull overwrites the first and 2500
    // becomes 3000.
    changed["rateMicros"] = "365";
    changed["amountMinor"] = 3000;
    applyPulledLedgerEntry(app(), ledgerEntryFromPull(changed, QStringLiteral("s1")));
    LedgerEntryRow stored = selectRows(db(), app().customerLedgerEntries()).at(0);
    EXPECT_EQ(stored.amountMinor, 3000);
    EXPECT_EQ(stored.rateMicros, 365);
    EXPECT_EQ(ledgerEntryToPush(stored)["rateMicros"], "365");
    Json noRate = entry;
    noRate.erase("rateMicros");
    // A missing rate stays empty instead of becoming 0 and raises no error, unlike the four keys
    // tried next.
    EXPECT_EQ(ledgerEntryFromPull(noRate, QStringLiteral("s1")).rateMicros.value(), std::nullopt);
    for (const char* key : { "id", "customerId", "typeKey", "currencyCode" }) {
        SCOPED_TRACE(key);
        Json missing = entry;
        missing.erase(key);
        EXPECT_EQ(failureOf([&] { ledgerEntryFromPull(missing, QStringLiteral("s1")); }),
            QStringLiteral("Feld %1 fehlt").arg(QLatin1String(key)));
    }
    Json badRate = entry;
    // Malformed text in the rate is an error, whereas the status sort order above fell back to 0.
    badRate["rateMicros"] = "12a";
    EXPECT_EQ(failureOf([&] { ledgerEntryFromPull(badRate, QStringLiteral("s1")); }),
        QStringLiteral("Keine ganze Zahl: 12a"));
}

TEST_F(PeopleRecords, ShiftsWithTheirCounts)
{
    ShiftRow shift;
    shift.id = QStringLiteral("sh1");
    shift.userId = QStringLiteral("m1");
    shift.openedAt = at();
    shift.statusKey = QStringLiteral("open");
    auto countRow = [](const char* code, int64_t opening) {
        ShiftCountRow c;
        c.shiftId = QStringLiteral("sh1");
        c.currencyCode = QString::fromLatin1(code);
        c.openingMinor = opening;
        return c;
    };
    // The counts go in as USD, EUR, IQD and come out sorted by currency code as EUR, IQD, USD.
    const Json pushed = shiftToPush(shift, { countRow("USD", 1), countRow("EUR", 2), countRow("IQD", 3) });
    EXPECT_EQ(pushed["counts"].dump(),
        R"([{"currencyCode":"EUR","openingMinor":2,"expectedMinor":0,"countedMinor":0,"varianceMinor":0},)"
        R"({"currencyCode":"IQD","openingMinor":3,"expectedMinor":0,"countedMinor":0,"varianceMinor":0},)"
        R"({"currencyCode":"USD","openingMinor":1,"expectedMinor":0,"countedMinor":0,"varianceMinor":0}])");
    EXPECT_EQ(keysOf(pushed),
        (std::vector<std::string> {
            "id", "terminalId", "userId", "openedAt", "closedAt", "statusKey", "notes", "counts" }));

    // Three local counts, a local outbox row waiting.
    insert(db(), app().cashierShifts(),
        CashierShiftsCompanion::insert(QStringLiteral("sh1"), QStringLiteral("s1"), QStringLiteral("m1"), at()));
    for (const char* code : { "USD", "EUR", "IQD" })
        insert(db(), app().shiftCashCounts(),
            ShiftCashCountsCompanion::insert(QStringLiteral("sh1"), QString::fromLatin1(code)));
    // The pulled shift below carries no updatedAt to compare, and the waiting entry is enough to
    // hold it back: the status stays open and the three local counts stay.
    outbox->markDirty(QStringLiteral("cashierShifts"), QStringLiteral("sh1"));

    // The counts array mixes usable and unusable values: the bare 5 is skipped, the text x is read
    // as 0 and 2.5 is rounded to 3.
    const Json closed { { "id", "sh1" }, { "userId", "m1" }, { "openedAt", "2024-03-01T09:30:00.000Z" },
        { "closedAt", "2024-03-01T18:00:00.000Z" }, { "statusKey", "closed" },
        { "counts",
            Json::array({ Json { { "currencyCode", "USD" }, { "countedMinor", "x" } }, 5,
                Json { { "currencyCode", "IQD" }, { "countedMinor", 2.5 } } }) } };
    applyPulledShift(app(), shiftFromPull(closed, QStringLiteral("s1")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM shift_cash_counts")), 3);
    EXPECT_EQ(selectRows(db(), app().cashierShifts()).at(0).statusKey, QStringLiteral("open"));

    OutboxCompanion rejected;
    rejected.rejectedReason = std::optional<QString>(QStringLiteral("invalid"));
    // Once the entry is rejected, the same pull goes through. A rejected customer entry is removed
    // when the pull wins, but this one remains.
    outbox->updateRow(outboxEntry(app(), QStringLiteral("cashierShifts"), QStringLiteral("sh1"))->id, rejected);
    applyPulledShift(app(), shiftFromPull(closed, QStringLiteral("s1")));
    EXPECT_EQ(selectRows(db(), app().cashierShifts()).at(0).statusKey, QStringLiteral("closed"));
    const std::vector<ShiftCountRow> counts
        = selectRows(db(), app().shiftCashCounts(), QStringLiteral("ORDER BY currency_code"));
    // A pull replaces the counts as a set: EUR existed locally but is not in the record, so two
    // rows are left, IQD first and USD second. The ASSERT guards the indexing below.
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].currencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(counts[0].countedMinor, 3);
    EXPECT_EQ(counts[1].countedMinor, 0);
    EXPECT_TRUE(outboxEntry(app(), QStringLiteral("cashierShifts"), QStringLiteral("sh1"))); // stays rejected

    Json noCode = closed;
    noCode["counts"] = Json::array({ Json { { "openingMinor", 1 } } });
    EXPECT_EQ(
        failureOf([&] { shiftFromPull(noCode, QStringLiteral("s1")); }), QStringLiteral("Feld currencyCode fehlt"));
    Json twice = closed;
    twice["counts"] = Json::array({ Json { { "currencyCode", "USD" } }, Json { { "currencyCode", "USD" } } });
    // With the entry gone, no local edit can hold the pull back, so the failure comes from the
    // doubled USD. The throw leaves the transaction callback, which undoes whatever was already
    // replaced and keeps the IQD and USD rows of the earlier pull.
    remove(db(), app().outbox(), QStringLiteral("kind = 'cashierShifts'"));
    EXPECT_ANY_THROW(db().transaction([&] { applyPulledShift(app(), shiftFromPull(twice, QStringLiteral("s1"))); }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM shift_cash_counts")), 2); // rolled back
    Json noUser = closed;
    noUser.erase("userId");
    EXPECT_EQ(failureOf([&] { shiftFromPull(noUser, QStringLiteral("s1")); }), QStringLiteral("Feld userId fehlt"));
}

TEST_F(PeopleRecords, DefaultStatusesAreSeededOnceWithIdsOfTheStore)
{
    actor.set(QStringLiteral("owner"));
    // Ids are put together from the store id and a fixed suffix, such as s1-status-new, and the
    // names follow the language code, de here. The seeded rows are also queued, hence three outbox
    // entries.
    EXPECT_TRUE(seedDefaultStatusesIfNone(app(), *outbox, QStringLiteral("de"), at(), QStringLiteral("s1")));
    const std::vector<CustomerStatusRow> rows
        = selectRows(db(), app().customerStatuses(), QStringLiteral("ORDER BY sort_order"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, QStringLiteral("s1-status-new"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Neu"));
    EXPECT_TRUE(rows[0].isDefault);
    EXPECT_EQ(rows[1].id, QStringLiteral("s1-status-regular"));
    EXPECT_EQ(rows[1].name, QStringLiteral("Stammkunde"));
    EXPECT_EQ(rows[2].id, QStringLiteral("s1-status-vip"));
    EXPECT_EQ(rows[2].name, QStringLiteral("VIP"));
    EXPECT_EQ(rows[2].createdAt, at());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = 'customerStatuses'")), 3);
    // What counts is whether the table holds a status at all, not whether this store has one: s2
    // has none, yet the call returns false and adds nothing.
    EXPECT_FALSE(seedDefaultStatusesIfNone(app(), *outbox, QStringLiteral("de"), at(), QStringLiteral("s2")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customer_statuses")), 3);

    EXPECT_EQ(defaultCustomerStatusId(app()), QStringLiteral("s1-status-new"));
    // An archived status no longer counts as the default, and no other status takes its place.
    db().execute(QStringLiteral("UPDATE customer_statuses SET archived_at = 1 WHERE is_default = 1"));
    EXPECT_EQ(defaultCustomerStatusId(app()), std::nullopt);
}

TEST(SearchText, TokensAndCustomerSearch)
{
    EXPECT_TRUE(searchTokens(QStringLiteral("   ")).empty());
    EXPECT_EQ(
        searchTokens(QStringLiteral("a  b")), (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(searchTokens(QStringLiteral("  Ahmed   AL-Saadi ")),
        (std::vector<QString> { QStringLiteral("ahmed"), QStringLiteral("al-saadi") }));
    // The digits follow the phone as written. They start with 00964 here, not 964, and no local
    // form is added.
    EXPECT_EQ(buildCustomerSearch(QStringLiteral("Sara"), QStringLiteral("00964 750")),
        QStringLiteral("sara 00964 750 00964750"));
    // The Arabic-Indic digits for 0750 become ASCII both in the phone as written and in the digits
    // alone. The two parts are then equal, and both are kept.
    EXPECT_EQ(buildCustomerSearch(QStringLiteral("Sara"), QStringLiteral("\u0660\u0667\u0665\u0660")),
        QStringLiteral("sara 0750 0750"));
    EXPECT_EQ(buildCustomerSearch(QStringLiteral("Sara"), QStringLiteral("-")), QStringLiteral("sara -"));
    EXPECT_EQ(buildCustomerSearch(QStringLiteral("Sara"), std::nullopt), QStringLiteral("sara"));
    // The bare prefix has nothing after it, so no local form follows the digits.
    EXPECT_EQ(buildCustomerSearch(QStringLiteral("Sara"), QStringLiteral("964")), QStringLiteral("sara 964 964"));
}

} // namespace

} // namespace people_records_test
