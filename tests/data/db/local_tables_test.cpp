/*
 * Runs the tables that live on the device through a real database file: key-value entries, the
 * outbox, held carts, and the foreign keys and rows of a file upgraded from schema version 1. The
 * held-cart tests follow one life cycle, in which a cart is parked, read or listed, then taken or
 * discarded, and check after each step what is left in the table. The upgrade tests write a
 * version 1 file, open it through AppDatabase and compare the result with a fresh file or with the
 * expected defaults. Expected times derive from at(), which is 2024-03-01 09:30:00.000Z, or
 * 1709285400000 in milliseconds.
 */
#include "../table_fixture.h"

#include "../db_fixtures.h"
#include "core/errors.h"
#include "data/db/db_errors.h"
#include "data/db/table_rules/held_cart_payload.h"
#include "support/event_loop.h"

namespace local_tables_test {

using namespace tarlex;
using namespace tarlex::testing;
using tarlex::test::drainEvents;

namespace {

class LocalTables : public TableTest {
protected:
    // Two carts differ only in the customer name, so a comparison with cart("Dilan") shows which
    // parking wrote the stored payload.
    JsonMap cart(const char* customer)
    {
        return JsonMap { { "customerName", customer }, { "lines", JsonMap::array({ { { "productId", "p1" } } }) } };
    }
};

TEST_F(LocalTables, KeyValueRowsAreReplacedByKey)
{
    insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("invoiceSeq"), QStringLiteral("7")),
        InsertMode::insertOrUpdate);
    // The same key again must overwrite the value in place: one row holding 8 remains, not two
    // rows and not an error.
    insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("invoiceSeq"), QStringLiteral("8")),
        InsertMode::insertOrUpdate);
    EXPECT_EQ(selectRows(db(), app().kvEntries()),
        (std::vector<KvRow> { { QStringLiteral("invoiceSeq"), QStringLiteral("8") } }));
    EXPECT_THROW(insertMinimal(db(), QStringLiteral("kv"), { { QStringLiteral("value"), SqlValue() } }), DatabaseError);
    // A column that was never set prints as Value.absent(), which is distinct from a column set to
    // null.
    EXPECT_EQ(KvEntriesCompanion::insert(QStringLiteral("k"), QStringLiteral("v")).toString(),
        QStringLiteral("KvEntriesCompanion(key: Value(k), value: Value(v), rowid: Value.absent())"));
    EXPECT_EQ(app().kvEntries().aliasedName(), QStringLiteral("kv"));
}

TEST_F(LocalTables, OutboxRowsWaitWithDefaultsAndIdsNeverComeBack)
{
    // Returns the id the insert generated, which the checks below compare. The kind is fixed to
    // orders, so two calls with the same entity collide on the unique pair.
    auto mark = [&](const char* entity) {
        auto c = OutboxCompanion::insert(QStringLiteral("orders"), QString::fromLatin1(entity), at());
        c.actorUserId = std::optional<QString>(QStringLiteral("m1"));
        return insert(db(), app().outbox(), c);
    };
    const int64_t first = mark("o1");
    const int64_t second = mark("o2");
    EXPECT_GT(second, first);
    // The row with the highest id has to be the one deleted. A plain SQLite rowid table would hand
    // out the highest remaining id plus one, so with ids 1 and 2 the next row would get 2 again;
    // AUTOINCREMENT gives 3.
    remove(db(), app().outbox(), QStringLiteral("id = ?"), { second });
    EXPECT_GT(mark("o3"), second); // AUTOINCREMENT: a deleted id is not given again
    EXPECT_THROW(mark("o1"), DatabaseError); // one row per kind and entity

    // mark() set an actor, so it is cleared here to let the row show every nullable column as null
    // in the checks that follow.
    db().execute(QStringLiteral("UPDATE outbox SET actor_user_id = NULL WHERE id = ?"), { first });
    const OutboxRow row = selectRows(db(), app().outbox(), QStringLiteral("WHERE id = ?"), { first }).at(0);
    EXPECT_EQ(row.attempts, 0);
    EXPECT_FALSE(row.dirtyAgain);
    EXPECT_FALSE(row.batchId || row.lastError || row.rejectedReason || row.actorUserId);
    EXPECT_EQ(row.createdAt, at());
    EXPECT_EQ(row.toJson().at("createdAt"), 1709285400000);
    EXPECT_EQ(row.toString(),
        QStringLiteral("OutboxRow(id: %1, kind: orders, entityId: o1, createdAt: 2024-03-01 "
                       "09:30:00.000Z, batchId: null, attempts: 0, lastError: null, rejectedReason: "
                       "null, dirtyAgain: false, actorUserId: null)")
            .arg(first));
    // AUTOINCREMENT requires an integer primary key, which is itself the rowid, so this companion
    // has no separate rowid entry as the one for kv does.
    EXPECT_FALSE(OutboxCompanion().toString().contains(QStringLiteral("rowid")));

    // Without a WHERE clause this reaches both remaining rows, o1 and o3, so it does not matter
    // which of them comes back first.
    db().execute(QStringLiteral("UPDATE outbox SET dirty_again = 1"));
    EXPECT_TRUE(selectRows(db(), app().outbox()).at(0).dirtyAgain);
    // Only the fields set in the companion replace those of the row; entityId is left absent and
    // must therefore carry over.
    OutboxRow claimed = row.copyWith([] {
        OutboxCompanion c;
        c.batchId = std::optional<QString>(QStringLiteral("b1"));
        return c;
    }());
    EXPECT_EQ(claimed.batchId, QStringLiteral("b1"));
    EXPECT_EQ(claimed.entityId, row.entityId);
}

TEST_F(LocalTables, ParkingAgainKeepsTheFirstParkingTime)
{
    // No payload is given, so the row gets whatever the column declares as its default.
    insert(db(), app().heldCarts(), HeldCartsCompanion::insert(QStringLiteral("h0"), at(), at()));
    const auto bare = readHeldCart(db(), QStringLiteral("h0"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->damaged()); // the column default is an empty, readable cart
    EXPECT_EQ(bare->row.payload, JsonMap::object());

    parkHeldCart(db(), QStringLiteral("h1"), QStringLiteral("Rawa"), QStringLiteral("m1"), cart("Rawa"), at(1000));
    // Parking under an existing id replaces label, user, payload and updatedAt. The missing label
    // clears "Rawa" rather than leaving it, and createdAt alone stays at the first call's
    // at(1000).
    parkHeldCart(db(), QStringLiteral("h1"), std::nullopt, QStringLiteral("m2"), cart("Dilan"), at(5000));
    const auto h1 = readHeldCart(db(), QStringLiteral("h1"));
    ASSERT_TRUE(h1);
    EXPECT_FALSE(h1->row.label);
    EXPECT_EQ(h1->row.userId, QStringLiteral("m2"));
    EXPECT_EQ(h1->row.payload, cart("Dilan"));
    EXPECT_EQ(h1->row.createdAt, at(1000));
    EXPECT_EQ(h1->row.updatedAt, at(5000));
    EXPECT_EQ(h1->row.toJson().at("createdAt"), 1709285401000);

    // A payload must be a JSON object. The array is refused before anything is stored, which is
    // why the list below holds two carts and no h2.
    EXPECT_THROW(
        parkHeldCart(db(), QStringLiteral("h2"), std::nullopt, std::nullopt, JsonMap::array(), at()), ArgumentError);

    const auto all = listHeldCarts(db());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].row.id, QStringLiteral("h1")); // the last written first
    EXPECT_EQ(heldCartCount(db()), 2);
}

// A cart whose stored payload is damaged is reported, never handed out as an empty cart,
// and taking it leaves the row for the user to deal with.
TEST_F(LocalTables, DamagedCartsAreReportedAndKept)
{
    parkHeldCart(db(), QStringLiteral("h1"), std::nullopt, std::nullopt, cart("Rawa"), at());
    // The four texts cover different failures: nothing to parse, JSON cut off midway, and two
    // values that parse well but are not objects.
    for (const char* damaged : { "", "{\"lines\":[", "[1]", "42" }) {
        db().execute(
            QStringLiteral("UPDATE held_carts SET payload = ? WHERE id = 'h1'"), { QString::fromLatin1(damaged) });
        const auto read = readHeldCart(db(), QStringLiteral("h1"));
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->damaged()) << damaged;
        EXPECT_EQ(read->row.payload, JsonMap::object()); // what the plain row shows
        EXPECT_TRUE(listHeldCarts(db()).at(0).damaged());

        // Even without a reader callback the take checks the payload itself. It still returns the
        // cart with its damage, so the caller has something to show, while the row count stays at
        // 1.
        const HeldCartTake take = takeHeldCart(db(), QStringLiteral("h1"));
        EXPECT_EQ(take.status, HeldCartTakeStatus::damaged) << damaged;
        ASSERT_TRUE(take.cart);
        EXPECT_TRUE(take.cart->damage);
        EXPECT_EQ(heldCartCount(db()), 1);
    }
    db().execute(QStringLiteral("UPDATE held_carts SET payload = 7 WHERE id = 'h1'"));
    EXPECT_TRUE(readHeldCart(db(), QStringLiteral("h1"))->damaged());

    // The caller's own reading can refuse a payload too; the row stays.
    parkHeldCart(db(), QStringLiteral("h2"), std::nullopt, std::nullopt, JsonMap { { "version", 99 } }, at());
    // The payload is a valid object, so only the callback can object to it. It refuses by
    // throwing, and the text of its FormatException becomes the damage reported to the caller.
    const HeldCartTake refused = takeHeldCart(db(), QStringLiteral("h2"), [](const JsonMap& payload) {
        if (!payload.contains("lines"))
            throw FormatException(QStringLiteral("Warenkorb ohne Zeilen"));
    });
    EXPECT_EQ(refused.status, HeldCartTakeStatus::damaged);
    EXPECT_EQ(refused.cart->damage, QStringLiteral("Warenkorb ohne Zeilen"));
    EXPECT_TRUE(readHeldCart(db(), QStringLiteral("h2")));

    // The user may still throw a damaged cart away.
    EXPECT_TRUE(discardHeldCart(db(), QStringLiteral("h1")));
    // The result tells whether a row was there to delete, so the second call returns false.
    EXPECT_FALSE(discardHeldCart(db(), QStringLiteral("h1")));
}

TEST_F(LocalTables, TakingAReadableCartDeletesItInTheSameTransaction)
{
    parkHeldCart(db(), QStringLiteral("h1"), QStringLiteral("Rawa"), std::nullopt, cart("Rawa"), at());
    TableSet written;
    // Registered after the parking, so the set captured here comes from the take alone and not
    // from the insert before it.
    const Subscription listening = db().addChangeListener([&](const TableSet& tables) { written = tables; });
    JsonMap seen;
    const HeldCartTake take = takeHeldCart(db(), QStringLiteral("h1"), [&](const JsonMap& payload) { seen = payload; });
    EXPECT_EQ(take.status, HeldCartTakeStatus::taken);
    EXPECT_EQ(take.cart->row.payload, cart("Rawa"));
    EXPECT_EQ(seen, cart("Rawa"));
    EXPECT_EQ(heldCartCount(db()), 0);
    EXPECT_EQ(written, TableSet { QStringLiteral("held_carts") });

    // A cart that is gone is reported as missing, which callers can tell apart from one that is
    // present but damaged.
    EXPECT_EQ(takeHeldCart(db(), QStringLiteral("h1")).status, HeldCartTakeStatus::missing);
}

TEST_F(LocalTables, WatchersHearOfParkedAndTakenCarts)
{
    std::vector<size_t> sizes;
    std::vector<int64_t> counts;
    // No events are drained before the first parking, yet both lists begin with 0: a watcher reads
    // the table as it starts, not only after a change.
    auto list = watchHeldCarts(db(), [&](const std::vector<HeldCart>& carts) { sizes.push_back(carts.size()); });
    auto count = watchHeldCartCount(db(), [&](const int64_t& n) { counts.push_back(n); });
    parkHeldCart(db(), QStringLiteral("h1"), std::nullopt, std::nullopt, cart("Rawa"), at());
    // Draining after each write lets the watchers deliver before the next one, so that every cart
    // change yields its own entry: 0, 1, 2, 1.
    drainEvents();
    parkHeldCart(db(), QStringLiteral("h2"), std::nullopt, std::nullopt, cart("Dilan"), at(1));
    drainEvents();
    takeHeldCart(db(), QStringLiteral("h1"));
    drainEvents();
    // A write to another table must not wake these watchers; a fifth entry in either list would
    // show that it did.
    insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("k"), QStringLiteral("v")));
    drainEvents();
    EXPECT_EQ(sizes, (std::vector<size_t> { 0, 1, 2, 1 }));
    EXPECT_EQ(counts, (std::vector<int64_t> { 0, 1, 2, 1 }));
    // Ending one watcher leaves the other running: sizes stays at four entries while the count
    // goes on to 2, for h2 and h3.
    list.reset();
    parkHeldCart(db(), QStringLiteral("h3"), std::nullopt, std::nullopt, cart("Aso"), at(2));
    drainEvents();
    EXPECT_EQ(sizes.size(), 4u);
    EXPECT_EQ(counts.back(), 2);
}

// The references a file upgraded from the first version declares are those of a fresh file.
TEST_F(LocalTables, UpgradedFileDeclaresTheSameReferences)
{
    // Turns each foreign key into one line of table, column, parent table, parent column and
    // delete action. Collecting them in a set makes the comparison independent of the order in
    // which SQLite lists them.
    const auto references = [](Database& file) {
        std::set<QString> out;
        for (const auto& row : file.select(
                 QStringLiteral("SELECT m.name, f.\"from\", f.\"table\", f.\"to\", f.on_delete FROM sqlite_master m, "
                                "pragma_foreign_key_list(m.name) f WHERE m.type = 'table'"))) {
            QStringList parts;
            for (const auto& v : row.values())
                parts << (std::holds_alternative<QString>(v) ? std::get<QString>(v) : QStringLiteral("null"));
            out.insert(parts.join(QLatin1Char(' ')));
        }
        return out;
    };
    const QString old = m_dir.filePath(QStringLiteral("v1.sqlite"));
    writeSchemaFixture(old, 1);
    auto upgraded = AppDatabase::open(old);
    const auto fresh = references(db());
    EXPECT_EQ(references(upgraded->db()), fresh);
    // Counting the references in the schema definitions as well catches one that both files lack,
    // which comparing the two files with each other would miss.
    size_t declared = 0;
    for (const auto* t : allTableSchemas()) {
        for (const auto& c : t->columns)
            declared += c.references ? 1 : 0;
    }
    EXPECT_EQ(fresh.size(), declared);
    EXPECT_TRUE(fresh.count(QStringLiteral("table_rounds order_id orders id CASCADE")));
    EXPECT_TRUE(fresh.count(QStringLiteral("shift_cash_counts shift_id cashier_shifts id CASCADE")));
}

// Rows written by the first version read through today's types after the upgrade, the
// columns added since then holding their defaults.
TEST_F(LocalTables, RowsOfTheFirstVersionReadWithTheLaterColumnsDefaults)
{
    const QString old = m_dir.filePath(QStringLiteral("v1-rows.sqlite"));
    writeSchemaFixture(old, 1);
    {
        // The rows go in through the plain Database while the file still has its version 1 tables.
        // The block ends before AppDatabase opens the same file and upgrades it.
        auto v1 = Database::open(old);
        insertMinimal(*v1, QStringLiteral("orders"),
            { { QStringLiteral("id"), QStringLiteral("o1") },
                { QStringLiteral("created_at"), int64_t { 1709285400000 } },
                { QStringLiteral("payment_status_key"), QStringLiteral("debt") } },
            1);
        insertMinimal(*v1, QStringLiteral("order_items"),
            { { QStringLiteral("id"), QStringLiteral("i1") }, { QStringLiteral("order_id"), QStringLiteral("o1") },
                { QStringLiteral("quantity_milli"), int64_t { 2000 } } },
            1);
        insertMinimal(*v1, QStringLiteral("outbox"), { { QStringLiteral("kind"), QStringLiteral("orders") } }, 1);
        insertMinimal(*v1, QStringLiteral("customers"), { { QStringLiteral("id"), QStringLiteral("c1") } }, 1);
    }
    auto upgraded = AppDatabase::open(old);
    Database& file = upgraded->db();

    const OrderRow order = selectRows(file, upgraded->orders()).at(0);
    // The upgrade fills settledAt from created_at, which was written above as the same instant
    // that at() returns.
    EXPECT_EQ(order.settledAt, at()); // a settled order counts as settled when it was created
    EXPECT_EQ(order.serviceFeeMinor + order.codeDiscountMinor, 0);
    EXPECT_FALSE(order.vatNumber || order.fulfillment || order.couponCode);

    const OrderItemRow item = selectRows(file, upgraded->orderItems()).at(0);
    EXPECT_EQ(item.quantityMilli, 2000);
    EXPECT_EQ(item.taxBp + item.promoDiscountMinor, 0);
    // The default here is 1, unlike the amounts above, which start at 0.
    EXPECT_EQ(item.packQty, 1);
    EXPECT_FALSE(item.roundId || item.promotionId);

    EXPECT_FALSE(selectRows(file, upgraded->outbox()).at(0).actorUserId);
    EXPECT_FALSE(selectRows(file, upgraded->customers()).at(0).statusId);
}

} // namespace

} // namespace local_tables_test
