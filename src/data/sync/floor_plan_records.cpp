/*
 * Turns local areas, tables and fixtures into push records, and a pulled plan into rows that
 * replace the local picture of one store. Pulling has two stages: the nested JSON is first
 * flattened into three lists, then one transaction marks the missing elements deleted and writes
 * the listed ones. Ids with an unrejected outbox row are left out of both steps, so a local change
 * survives until it has been pushed. Reservations take a separate path, record by record.
 */
#include "data/sync/floor_plan_records.h"

#include "data/db/converters.h"
#include "data/db/table_access.h"
#include "data/sync/codec.h"
#include "data/sync/pull_steps.h"

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

// A plan time: a non-blank text read as ISO time (failing when it does not parse), anything
// else the fallback.
QDateTime planTime(const Json& value, const QDateTime& fallback)
{
    if (value.is_string())
        return codec::dateOrNullFromJson(value).value_or(fallback);
    return fallback;
}

QString planText(const Json& value, const QString& fallback)
{
    return codec::strOr(value, fallback);
}

// The plan's elements travel under one kind, each led by its own "kind".
Json planElement(const char* kind, const Json& columns)
{
    // The ordered JSON type keeps "kind" in front of the columns. update would overwrite it if the
    // columns had a key of the same name, which is why a fixture's own type travels as "kindKey".
    Json r = Json { { "kind", kind } };
    r.update(columns);
    return r;
}

} // namespace

Json floorAreaToPush(const ServiceAreaRow& row)
{
    return planElement("area", serviceAreasToWire(row));
}

Json floorTableToPush(const RestaurantTableRow& row)
{
    return planElement("table", restaurantTablesToWire(row));
}

Json floorFixtureToPush(const AreaFixtureRow& row)
{
    Json r = Json::object();
    r["id"] = codec::jsonOf(row.id);
    r["areaId"] = codec::jsonOf(row.areaId);
    r["kindKey"] = codec::jsonOf(row.kindKey);
    r["label"] = codec::jsonOf(row.label);
    r["x"] = row.x;
    r["y"] = row.y;
    r["w"] = row.w;
    r["h"] = row.h;
    r["rotation"] = row.rotation;
    // Null for a live fixture; a deleted one carries its time, so a deletion is pushed as an
    // ordinary record.
    r["deletedAt"] = codec::isoOrNull(row.deletedAt);
    r["updatedAt"] = codec::jsonOf(codec::iso(row.updatedAt));
    return planElement("fixture", r);
}

// Puts the ids of the three lists into one set, which later serves as a single keep list for all
// three tables.
QSet<QString> PulledFloorPlan::ids() const
{
    QSet<QString> all;
    for (const ServiceAreasCompanion& area : areas)
        all.insert(area.id.value());
    for (const RestaurantTablesCompanion& table : tables)
        all.insert(table.id.value());
    for (const AreaFixturesCompanion& fixture : fixtures)
        all.insert(fixture.id.value());
    return all;
}

PulledFloorPlan floorPlanFromPull(const std::vector<Json>& areas, const QDateTime& now, const QString& storeId)
{
    using codec::field;
    PulledFloorPlan plan;
    for (const Json& a : areas) {
        ServiceAreasCompanion area = serviceAreasFromWire(a, storeId);
        // Copied out here because the area is moved into the plan before its tables and fixtures
        // are read.
        const QString areaId = area.id.value();
        area.updatedAt = planTime(field(a, "updatedAt"), now);
        // An explicit null rather than an unset column: when the row is written over an existing
        // one, it clears an earlier local deletion and the element comes back.
        area.deletedAt = std::optional<QDateTime>();
        plan.areas.push_back(std::move(area));

        for (const Json& t : codec::listOfMaps(field(a, "tables"))) {
            RestaurantTablesCompanion table = restaurantTablesFromWire(t);
            // An element without a usable area id of its own belongs to the area it is nested in.
            table.areaId = planText(field(t, "areaId"), areaId);
            table.updatedAt = planTime(field(t, "updatedAt"), now);
            table.deletedAt = std::optional<QDateTime>();
            plan.tables.push_back(std::move(table));
        }
        for (const Json& f : codec::listOfMaps(field(a, "fixtures"))) {
            AreaFixturesCompanion fixture = areaFixturesFromWire(f);
            fixture.areaId = planText(field(f, "areaId"), areaId);
            fixture.updatedAt = planTime(field(f, "updatedAt"), now);
            // Falls back to the update time settled one line above. With only "updatedAt" given as
            // 10:00, both become 10:00; with neither given, both become now.
            fixture.createdAt = planTime(field(f, "createdAt"), fixture.updatedAt.value());
            fixture.deletedAt = std::optional<QDateTime>();
            plan.fixtures.push_back(std::move(fixture));
        }
    }
    return plan;
}

// Rejected rows are left out, so they do not shield an element from the server's version.
QSet<QString> pendingOutboxIds(AppDatabase& app, SyncKind kind)
{
    QSet<QString> ids;
    for (const OutboxRow& row : selectRows(app.db(), app.outbox(),
             QStringLiteral("WHERE kind = ? AND rejected_reason IS NULL"), { QString(wireName(kind)) }))
        ids.insert(row.entityId);
    return ids;
}

void applyPulledFloorPlan(AppDatabase& app, const QString& storeId, const PulledFloorPlan& plan, const QDateTime& now)
{
    const QSet<QString> pending = pendingOutboxIds(app, SyncKind::floorPlan);
    QSet<QString> keep = plan.ids();
    // A pending element need not be in the plan: with a1 and t1 pulled and t9 pending, the keep
    // list holds all three and t9 is not marked deleted.
    keep.unite(pending);
    Json kept = Json::array();
    for (const QString& id : keep)
        kept.push_back(id.toStdString());
    // The ids are bound as one JSON text that json_each unpacks, so the statement has one
    // placeholder however many ids there are. An empty list excludes nothing, and then each live
    // element of the store is marked deleted.
    const QString keptText = QString::fromStdString(kept.dump(-1, ' ', false, Json::error_handler_t::replace));
    // Rows already deleted are skipped, which preserves their first deletion time.
    const QString notKept = QStringLiteral(" AND deleted_at IS NULL AND id NOT IN (SELECT value FROM json_each(?))");
    // Tables and fixtures are matched to the store through their area. The subquery does not look
    // at deleted_at, so areas marked deleted a moment earlier still count and their contents go
    // with them.
    const QString ofStore = QStringLiteral("area_id IN (SELECT id FROM service_areas WHERE store_id = ?)");

    app.db().transaction([&] {
        // Only the deletion time changes: the rows' own update times stay as they were.
        ServiceAreasCompanion areaGone;
        areaGone.deletedAt = std::optional<QDateTime>(now);
        update(app.db(), app.serviceAreas(), areaGone, QStringLiteral("store_id = ?") + notKept, { storeId, keptText });
        RestaurantTablesCompanion tableGone;
        tableGone.deletedAt = std::optional<QDateTime>(now);
        update(app.db(), app.restaurantTables(), tableGone, ofStore + notKept, { storeId, keptText });
        AreaFixturesCompanion fixtureGone;
        fixtureGone.deletedAt = std::optional<QDateTime>(now);
        update(app.db(), app.areaFixtures(), fixtureGone, ofStore + notKept, { storeId, keptText });

        // Areas are written before the tables and fixtures that refer to them by area id.
        for (const ServiceAreasCompanion& area : plan.areas) {
            if (!pending.contains(area.id.value()))
                insert(app.db(), app.serviceAreas(), area, InsertMode::insertOrUpdate);
        }
        for (const RestaurantTablesCompanion& table : plan.tables) {
            if (!pending.contains(table.id.value()))
                insert(app.db(), app.restaurantTables(), table, InsertMode::insertOrUpdate);
        }
        for (const AreaFixturesCompanion& fixture : plan.fixtures) {
            if (!pending.contains(fixture.id.value()))
                insert(app.db(), app.areaFixtures(), fixture, InsertMode::insertOrUpdate);
        }
    });
}

// Handles just the record it is given; unlike the plan, a reservation missing from a pull is not
// marked deleted here.
bool applyPulledReservation(AppDatabase& app, const ReservationsCompanion& record)
{
    return lwwWrite(app, SyncKind::reservations, record, app.reservations());
}

} // namespace tarlex
