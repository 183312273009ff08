#pragma once

// Sync records of the floor plan (service areas, their tables and fixtures, all pushed under
// the one kind "floorPlan") and of table reservations, in both directions, and how a pulled
// plan and a pulled reservation are written over the local tables. A reservation is its
// columns alone: reservationToPush and reservationFromPull are generated from the schema.

#include "data/db/app_database.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "data/sync/generated/wire_codecs.g.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <vector>

namespace tarlex {

nlohmann::ordered_json floorAreaToPush(const ServiceAreaRow& row);
nlohmann::ordered_json floorTableToPush(const RestaurantTableRow& row);
nlohmann::ordered_json floorFixtureToPush(const AreaFixtureRow& row);

// The whole plan of a store as the server holds it, in the order met while walking the
// areas and, inside each, its tables and its fixtures. Every element is written as not
// deleted: a pulled "deletedAt" is never read.
struct PulledFloorPlan {
    std::vector<ServiceAreasCompanion> areas;
    std::vector<RestaurantTablesCompanion> tables;
    std::vector<AreaFixturesCompanion> fixtures;
    QSet<QString> ids() const;
};

// `areas`: the object elements of the reference's "floorPlan" array. The whole plan is read
// before anything is written, so a bad element fails before the local plan changes.
PulledFloorPlan floorPlanFromPull(
    const std::vector<nlohmann::ordered_json>& areas, const QDateTime& now, const QString& storeId);

// The entity ids of the outbox rows of `kind` that the server has not rejected, waiting or
// in flight.
QSet<QString> pendingOutboxIds(AppDatabase& app, SyncKind kind);

// The plan as a full picture for store `storeId`: local elements it no longer lists are
// marked deleted at `now` (their update time kept), unless their own change still waits to
// be pushed; the listed ones are written, except those with a pending local change.
void applyPulledFloorPlan(AppDatabase& app, const QString& storeId, const PulledFloorPlan& plan, const QDateTime& now);
// Last writer wins against a local edit still in the outbox.
bool applyPulledReservation(AppDatabase& app, const ReservationsCompanion& record);

} // namespace tarlex
