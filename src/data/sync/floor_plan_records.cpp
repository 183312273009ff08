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

} // namespace

Json floorAreaToPush(const ServiceAreaRow& row)
{
    Json r = Json::object();
    r["kind"] = "area";
    r["id"] = codec::jsonOf(row.id);
    r["nameI18n"] = localizedTextToJson(row.nameI18n);
    r["sortOrder"] = row.sortOrder;
    r["aspectW"] = row.aspectW;
    r["aspectH"] = row.aspectH;
    r["deletedAt"] = codec::isoOrNull(row.deletedAt);
    r["updatedAt"] = codec::jsonOf(codec::iso(row.updatedAt));
    return r;
}

Json floorTableToPush(const RestaurantTableRow& row)
{
    Json r = Json::object();
    r["kind"] = "table";
    r["id"] = codec::jsonOf(row.id);
    r["areaId"] = codec::jsonOf(row.areaId);
    r["name"] = codec::jsonOf(row.name);
    r["seats"] = row.seats;
    r["x"] = row.x;
    r["y"] = row.y;
    r["w"] = row.w;
    r["h"] = row.h;
    r["shapeKey"] = codec::jsonOf(row.shapeKey);
    r["rotation"] = row.rotation;
    r["deletedAt"] = codec::isoOrNull(row.deletedAt);
    r["updatedAt"] = codec::jsonOf(codec::iso(row.updatedAt));
    return r;
}

Json floorFixtureToPush(const AreaFixtureRow& row)
{
    Json r = Json::object();
    r["kind"] = "fixture";
    r["id"] = codec::jsonOf(row.id);
    r["areaId"] = codec::jsonOf(row.areaId);
    r["kindKey"] = codec::jsonOf(row.kindKey);
    r["label"] = codec::jsonOf(row.label);
    r["x"] = row.x;
    r["y"] = row.y;
    r["w"] = row.w;
    r["h"] = row.h;
    r["rotation"] = row.rotation;
    r["deletedAt"] = codec::isoOrNull(row.deletedAt);
    r["updatedAt"] = codec::jsonOf(codec::iso(row.updatedAt));
    return r;
}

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
    using codec::intOf;
    PulledFloorPlan plan;
    for (const Json& a : areas) {
        const QString areaId = codec::reqStr(a, "id");
        ServiceAreasCompanion area
            = ServiceAreasCompanion::insert(areaId, storeId, planTime(field(a, "updatedAt"), now));
        area.nameI18n = i18nFromJson(field(a, "nameI18n"));
        area.sortOrder = intOf(field(a, "sortOrder"), 100);
        area.aspectW = intOf(field(a, "aspectW"), 16);
        area.aspectH = intOf(field(a, "aspectH"), 10);
        area.deletedAt = std::optional<QDateTime>();
        plan.areas.push_back(std::move(area));

        for (const Json& t : codec::listOfMaps(field(a, "tables"))) {
            RestaurantTablesCompanion table
                = RestaurantTablesCompanion::insert(codec::reqStr(t, "id"), planText(field(t, "areaId"), areaId),
                    planText(field(t, "name"), QString()), planTime(field(t, "updatedAt"), now));
            table.seats = intOf(field(t, "seats"), 4);
            table.x = intOf(field(t, "x"), 0);
            table.y = intOf(field(t, "y"), 0);
            table.w = intOf(field(t, "w"), 140);
            table.h = intOf(field(t, "h"), 140);
            table.shapeKey = planText(field(t, "shapeKey"), QStringLiteral("rect"));
            table.rotation = intOf(field(t, "rotation"), 0);
            table.deletedAt = std::optional<QDateTime>();
            plan.tables.push_back(std::move(table));
        }
        for (const Json& f : codec::listOfMaps(field(a, "fixtures"))) {
            const QDateTime updatedAt = planTime(field(f, "updatedAt"), now);
            const QString id = codec::reqStr(f, "id");
            AreaFixturesCompanion fixture = AreaFixturesCompanion::insert(id, planText(field(f, "areaId"), areaId),
                planText(field(f, "kindKey"), QStringLiteral("bar")), planTime(field(f, "createdAt"), updatedAt),
                updatedAt);
            fixture.label = codec::strOrNull(field(f, "label"));
            fixture.x = intOf(field(f, "x"), 0);
            fixture.y = intOf(field(f, "y"), 0);
            fixture.w = intOf(field(f, "w"), 120);
            fixture.h = intOf(field(f, "h"), 60);
            fixture.rotation = intOf(field(f, "rotation"), 0);
            fixture.deletedAt = std::optional<QDateTime>();
            plan.fixtures.push_back(std::move(fixture));
        }
    }
    return plan;
}

Json reservationToPush(const ReservationRow& row)
{
    Json r = Json::object();
    r["id"] = codec::jsonOf(row.id);
    r["tableId"] = codec::jsonOf(row.tableId);
    r["guestName"] = codec::jsonOf(row.guestName);
    r["phone"] = codec::jsonOf(row.phone);
    r["partySize"] = row.partySize;
    r["startsAt"] = codec::jsonOf(codec::iso(row.startsAt));
    r["durationMin"] = row.durationMin;
    r["statusKey"] = codec::jsonOf(row.statusKey);
    r["note"] = codec::jsonOf(row.note);
    r["createdByUserId"] = codec::jsonOf(row.createdByUserId);
    r["createdAt"] = codec::jsonOf(codec::iso(row.createdAt));
    r["updatedAt"] = codec::jsonOf(codec::iso(row.updatedAt));
    return r;
}

ReservationsCompanion reservationFromPull(const Json& record)
{
    using codec::field;
    const QDateTime createdAt = codec::dateFromJson(field(record, "createdAt"));
    const QString id = codec::reqStr(record, "id");
    const QString tableId = codec::reqStr(record, "tableId");
    const QString guestName = codec::strOr(field(record, "guestName"), QString());
    const std::optional<QString> phone = codec::strOrNull(field(record, "phone"));
    const int64_t partySize = codec::intOf(field(record, "partySize"), 2);
    const QDateTime startsAt = codec::dateFromJson(field(record, "startsAt"));
    ReservationsCompanion c = ReservationsCompanion::insert(id, tableId, guestName, startsAt, createdAt,
        codec::dateOrNullFromJson(field(record, "updatedAt")).value_or(createdAt));
    c.phone = phone;
    c.partySize = partySize;
    c.durationMin = codec::intOf(field(record, "durationMin"), 90);
    c.statusKey = codec::strOr(field(record, "statusKey"), QStringLiteral("booked"));
    c.note = codec::strOrNull(field(record, "note"));
    c.createdByUserId = codec::strOrNull(field(record, "createdByUserId"));
    c.syncSeq = codec::seqFromJson(field(record, "syncSeq"));
    return c;
}

QSet<QString> pendingOutboxIds(AppDatabase& app, const QString& kind)
{
    QSet<QString> ids;
    for (const OutboxRow& row :
        selectRows(app.db(), app.outbox(), QStringLiteral("WHERE kind = ? AND rejected_reason IS NULL"), { kind }))
        ids.insert(row.entityId);
    return ids;
}

void applyPulledFloorPlan(AppDatabase& app, const QString& storeId, const PulledFloorPlan& plan, const QDateTime& now)
{
    const QSet<QString> pending = pendingOutboxIds(app, QStringLiteral("floorPlan"));
    QSet<QString> keep = plan.ids();
    keep.unite(pending);
    Json kept = Json::array();
    for (const QString& id : keep)
        kept.push_back(id.toStdString());
    const QString keptText = QString::fromStdString(kept.dump(-1, ' ', false, Json::error_handler_t::replace));
    const QString notKept = QStringLiteral(" AND deleted_at IS NULL AND id NOT IN (SELECT value FROM json_each(?))");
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

bool applyPulledReservation(AppDatabase& app, const ReservationsCompanion& record)
{
    return lwwWrite(app, QStringLiteral("reservations"), record, app.reservations());
}

} // namespace tarlex
