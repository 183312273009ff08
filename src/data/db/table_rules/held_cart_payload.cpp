/*
 * Stores, lists, watches and takes back parked carts in the held-carts table. Reads go through
 * readCarts, which pairs each mapped row with a verdict on its raw payload, so a damaged cart
 * still shows up in lists. Taking a cart is a read, a trial by the caller and a delete in one
 * transaction. Discarding skips the reading and deletes by id alone.
 */
#include "data/db/table_rules/held_cart_payload.h"

#include "core/errors.h"
#include "data/db/converters.h"
#include "data/db/table_access.h"

namespace tarlex {

namespace {

HeldCart readCart(const HeldCartsTable& table, const ResultRow& values)
{
    HeldCart cart { table.map(values), std::nullopt };
    // The verdict comes from the raw column value, because the mapped row holds an empty object
    // for a damaged payload and would look like a cart that really is empty.
    const SqlValue* stored = values.find(QStringLiteral("payload"), 3);
    cart.damage = stored ? heldCartPayloadDamage(*stored) : std::optional<QString>(QStringLiteral("kein Inhalt"));
    return cart;
}

std::vector<HeldCart> readCarts(Database& db, const QString& tail, const std::vector<SqlValue>& args)
{
    const HeldCartsTable table;
    // The tail becomes part of the SQL text as it stands, so values belong in args, where they are
    // bound.
    Statement s = db.prepare(table_access::selectAllSql(table) + QLatin1Char(' ') + tail);
    s.bindAll(args);
    std::vector<HeldCart> carts;
    while (s.step())
        carts.push_back(readCart(table, ResultRow::fromStatement(s)));
    return carts;
}

} // namespace

// The checks go from storage type to JSON syntax to JSON kind, and the first that fails names the
// reason. The text "[]" parses but is no object, while "{}" passes as an undamaged cart.
std::optional<QString> heldCartPayloadDamage(const SqlValue& stored)
{
    const auto* text = std::get_if<QString>(&stored);
    if (!text)
        return QStringLiteral("Inhalt ist kein Text");
    const auto decoded = converters::decode(*text);
    if (!decoded)
        return QStringLiteral("Inhalt ist kein gültiges JSON");
    if (!decoded->is_object())
        return QStringLiteral("Inhalt ist kein JSON-Objekt");
    return std::nullopt;
}

void parkHeldCart(Database& db, const QString& id, const std::optional<QString>& label,
    const std::optional<QString>& userId, const JsonMap& payload, const QDateTime& at)
{
    // Refused before the transaction opens, so this function never stores a payload that a later
    // read would report as damaged.
    if (!payload.is_object())
        throw ArgumentError(
            QStringLiteral("payload"), {}, QStringLiteral("Ein geparkter Warenkorb ist ein JSON-Objekt"));
    const HeldCartsTable table;
    db.transaction([&] {
        HeldCartsCompanion change;
        change.label = label;
        change.userId = userId;
        change.payload = payload;
        change.updatedAt = at;
        // The update comes first and leaves the creation time out, which is how a cart parked
        // again keeps it. Only when no row matched is a new one inserted.
        if (update(db, table, change, QStringLiteral("\"id\" = ?"), { id }) > 0)
            return;
        auto row = HeldCartsCompanion::insert(id, at, at);
        row.label = label;
        row.userId = userId;
        row.payload = payload;
        insert(db, table, row);
    });
}

std::optional<HeldCart> readHeldCart(Database& db, const QString& id)
{
    auto carts = readCarts(db, QStringLiteral("WHERE \"id\" = ?"), { id });
    if (carts.empty())
        return std::nullopt;
    return std::move(carts.front());
}

std::vector<HeldCart> listHeldCarts(Database& db)
{
    return readCarts(db, QStringLiteral("ORDER BY \"updated_at\" DESC, \"id\""), {});
}

int64_t heldCartCount(Database& db)
{
    return std::get<int64_t>(db.select(QStringLiteral("SELECT COUNT(*) FROM \"held_carts\"")).at(0).values().at(0));
}

Watch<std::vector<HeldCart>> watchHeldCarts(Database& db, WatchListener<std::vector<HeldCart>> listener)
{
    // The query lambda holds the database by reference, so the database must outlive the returned
    // watch.
    return std::make_unique<WatchedQuery<std::vector<HeldCart>>>(
        db, TableSet { HeldCartsTable().tableName() }, [&db] { return listHeldCarts(db); }, std::move(listener));
}

Watch<int64_t> watchHeldCartCount(Database& db, WatchListener<int64_t> listener)
{
    return std::make_unique<WatchedQuery<int64_t>>(
        db, TableSet { HeldCartsTable().tableName() }, [&db] { return heldCartCount(db); }, std::move(listener));
}

HeldCartTake takeHeldCart(Database& db, const QString& id, const std::function<void(const JsonMap&)>& accept)
{
    return db.transaction([&] {
        HeldCartTake result;
        result.cart = readHeldCart(db, id);
        if (!result.cart)
            return result;
        if (!result.cart->damaged() && accept) {
            // A throw from accept is turned into damage here instead of leaving the lambda, so the
            // caller gets a result with the reason and the row is still there.
            try {
                accept(result.cart->row.payload);
            } catch (const std::exception& e) {
                result.cart->damage = QString::fromUtf8(e.what());
            }
        }
        // Covers both cases: a payload found damaged on reading and one that accept has just
        // refused.
        if (result.cart->damaged()) {
            result.status = HeldCartTakeStatus::damaged;
            return result;
        }
        // Deleting comes last, after accept has returned, so a refused cart can be tried again or
        // discarded.
        remove(db, HeldCartsTable(), QStringLiteral("\"id\" = ?"), { id });
        result.status = HeldCartTakeStatus::taken;
        return result;
    });
}

bool discardHeldCart(Database& db, const QString& id)
{
    return remove(db, HeldCartsTable(), QStringLiteral("\"id\" = ?"), { id }) > 0;
}

} // namespace tarlex
