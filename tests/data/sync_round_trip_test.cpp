// One change's road: marked with its write, packaged, acknowledged, and a pulled page landing
// in the tables, idempotently.

#include "data/sync/outbox_dao.h"
#include "data/sync/push_results.h"
#include "data/sync/sync_store.h"
#include "support/fake_clock.h"
#include "table_fixture.h"

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// The base opens a fresh database; this adds the outbox, the sync store and one store row. The
// test below runs its steps in order on that single database, so each step relies on the rows the
// one before it left.
class SyncRoundTrip : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // Both objects need app(), so they are built after the base SetUp. The outbox comes first
        // because the sync store is constructed from it.
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        syncStore = std::make_unique<SyncStore>(app(), *outbox, clock);
        actor.set(QStringLiteral("m1"));
        insert(db(), app().stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), at()));
    }
    // A write and its mark in one transaction, as a repository makes them.
    void writeCustomer(const char* id)
    {
        // Writing the row and marking it in one transaction means a failure in between leaves
        // neither a changed row without its mark nor a mark without its change.
        db().transaction([&] {
            // insertOrReplace lets the same id be written again, which the test needs when it
            // edits "again" a second time.
            insert(db(), app().customers(),
                CustomersCompanion::insert(
                    QString::fromLatin1(id), QStringLiteral("s1"), QStringLiteral("Local"), at(), at(1000)),
                InsertMode::insertOrReplace);
            outbox->markDirty(QStringLiteral("customers"), QString::fromLatin1(id), at(1000));
        });
    }
    // Every row of the synced tables, as text, to compare two states.
    QString snapshot()
    {
        // The list includes outbox and kv, so a pull that queued a mark or changed a key-value
        // entry would show up as well as a changed record.
        QString text;
        for (const char* table :
            { "customers", "customer_ledger_entries", "cashier_shifts", "shift_cash_counts", "employees",
                "employee_advances", "salary_payouts", "expense_categories", "expenses", "outbox", "kv" }) {
            for (const ResultRow& row :
                db().select(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" ORDER BY 1"))) {
                text += QLatin1String(table) + QLatin1Char(':');
                for (const SqlValue& v : row.values()) {
                    // A value that is neither text nor a 64-bit integer adds nothing, but its
                    // separator is still written, so the following columns keep their position.
                    if (const auto* s = std::get_if<QString>(&v))
                        text += *s;
                    else if (const auto* i = std::get_if<int64_t>(&v))
                        text += QString::number(*i);
                    text += QLatin1Char('|');
                }
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

    // Members are destroyed in reverse order, so the sync store goes before the outbox it was
    // built from, and both go before the clock and the actor.
    SessionActor actor;
    FakeClock clock { at(5000) };
    std::unique_ptr<OutboxDao> outbox;
    std::unique_ptr<SyncStore> syncStore;
};

TEST_F(SyncRoundTrip, MarkedPackagedAcknowledgedAndPulledTwiceWithoutChange)
{
    // Each id names the fate it meets in the answer below; "unanswered" is the one the answer
    // leaves out.
    for (const char* id : { "done", "again", "refused", "unanswered", "duplicate" })
        writeCustomer(id);
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 5);

    const std::optional<PushPackage> package = syncStore->nextPush(std::nullopt, 200);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->entityCount, 5);
    ASSERT_EQ(package->body["customers"].size(), 5u);
    // This has to fall between nextPush and ack. Its mark passes the same at(1000) as the first
    // write, so that argument gives ack nothing to tell the two edits apart by.
    writeCustomer("again"); // edited while the request travels

    const Json answer = Json::parse(R"({"results": {"customers": {
        "accepted": ["done", "again"], "duplicates": ["duplicate"],
        "rejected": [{"id": "refused", "reason": "invalid_phone"}]}}})");
    // The 3 is "done", "again" and "duplicate": a duplicate counts as delivered, and "again"
    // counts although its row stays. The two ones are "refused" and "unanswered".
    EXPECT_EQ(outbox->ack(package->batchId, PushKindResult::parseAll(answer.at("results"))), (AckSummary { 3, 1, 1 }));
    std::vector<QString> left;
    for (const OutboxRow& row : selectRows(db(), app().outbox(), QStringLiteral("ORDER BY id")))
        left.push_back(row.entityId + QLatin1Char(':') + row.lastError.value_or(QStringLiteral("-")) + QLatin1Char(':')
            + row.rejectedReason.value_or(QStringLiteral("-")));
    // "again" stays with no error because of its later edit, "refused" carries the server's reason
    // in both fields, and "unanswered" gets only lastError, so a missing result is not recorded as
    // a rejection.
    EXPECT_EQ(left,
        (std::vector<QString> { QStringLiteral("again:-:-"), QStringLiteral("refused:invalid_phone:invalid_phone"),
            QStringLiteral("unanswered:no_result:-") }));

    // The records depend on each other: l1 names customer c9, ex1 names category x1, and the cash
    // count is nested in shift sh1.
    const Json page = Json::parse(R"({
        "nextSince": "42", "hasMore": false, "refHash": "ref-1",
        "changes": {
            "customers": [{"id": "c9", "name": "Pulled", "phone": "+9647501234567",
                "createdAt": "2024-03-01T08:00:00.000Z", "updatedAt": "2024-03-01T08:30:00.000Z", "syncSeq": 40}],
            "customerLedgerEntries": [{"id": "l1", "customerId": "c9", "typeKey": "debt", "currencyCode": "IQD",
                "amountMinor": 2500, "createdAt": "2024-03-01T08:31:00.000Z", "syncSeq": 41}],
            "cashierShifts": [{"id": "sh1", "userId": "m2", "openedAt": "2024-03-01T07:00:00.000Z",
                "counts": [{"currencyCode": "IQD", "openingMinor": 1000}]}],
            "employees": [{"id": "e1", "name": "Sara", "salaryCurrency": "IQD",
                "createdAt": "2024-03-01T06:00:00.000Z", "updatedAt": "2024-03-01T06:00:00.000Z"}],
            "expenseCategories": [{"id": "x1", "name": "Rent",
                "createdAt": "2024-03-01T06:00:00.000Z", "updatedAt": "2024-03-01T06:00:00.000Z"}],
            "expenses": [{"id": "ex1", "categoryId": "x1", "currencyCode": "IQD", "amountMinor": 9000,
                "spentOn": "2024-03-01", "createdAt": "2024-03-01T06:10:00.000Z"}]
        }})");
    const PullApplied first = syncStore->applyPull(page);
    // Six is one top-level record from each of the six lists; the cash count nested in the shift
    // is not counted on its own.
    EXPECT_EQ(first, (PullApplied { QStringLiteral("42"), false, 6, QStringLiteral("ref-1") }));
    // The pulled customer carries no store id, so the s1 read back is the store that SetUp
    // inserted.
    EXPECT_EQ(
        std::get<QString>(stored(QStringLiteral("SELECT name || '/' || store_id FROM customers WHERE id = 'c9'"))),
        QStringLiteral("Pulled/s1"));
    EXPECT_EQ(count(QStringLiteral("SELECT amount_minor FROM customer_ledger_entries WHERE id = 'l1'")), 2500);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM shift_cash_counts WHERE shift_id = 'sh1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT amount_minor FROM expenses WHERE id = 'ex1'")), 9000);

    const QString once = snapshot();
    // The second run must report the same result too, so it still counts 6 although the tables do
    // not change.
    EXPECT_EQ(syncStore->applyPull(page), first);
    EXPECT_EQ(snapshot(), once);
}

} // namespace
