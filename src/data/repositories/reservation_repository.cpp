/*
 * Keeps table bookings in the database: writes them under the booking rules and reads them back
 * for a time range or a single table. Both writing paths run in one transaction that first checks
 * the member's right and the store's switch, then changes the row and marks it for sync with the
 * same timestamp. A booking's status decides whether it occupies its table, and the overlap check,
 * the upcoming list and the next-booking watch all look only at booked and seated ones. The
 * watches wrap the same reads in a WatchedQuery, so a change to a read reaches its watch as well.
 */
#include "data/repositories/reservation_repository.h"

#include "core/ids.h"
#include "core/money/checked_math.h"
#include "core/profiles/business_profiles.h"
#include "core/restaurant/floor_plan.h"
#include "data/db/table_access.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace tarlex {

namespace {

// The SQL in requireFree and watchNextFor spells 'booked' and 'seated' out, so a changed key has
// to be changed there too.
const QString kBooked = QStringLiteral("booked");
const QString kSeated = QStringLiteral("seated");
const QString kNoShow = QStringLiteral("noshow");
const QString kCancelled = QStringLiteral("cancelled");

// Counted in UTF-16 code units. A guest name over its limit is refused, while phone and note are
// cut to theirs.
constexpr qsizetype kMaxGuestName = 120;
constexpr qsizetype kMaxPhone = 40;
constexpr qsizetype kMaxNote = 500;

// The statuses that occupy a table's time; a no-show or cancelled booking leaves it free for
// others.
bool active(const QString& status)
{
    return status == kBooked || status == kSeated;
}

// Trimmed; none when empty; cut to `maximum` code units.
std::optional<QString> trimOrNull(const std::optional<QString>& text, qsizetype maximum)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed.left(maximum);
}

// Widened before multiplying, so that no stored start and duration can overflow 64 bits: 90
// minutes add 5,400,000 ms.
Int128 endMs(int64_t startMs, int64_t durationMin)
{
    return Int128(startMs) + Int128(durationMin) * 60'000;
}

QString isoUtc(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// The tables inRange reads. A further table joined there belongs in this set as well.
const TableSet kViewTables { QStringLiteral("reservations"), QStringLiteral("restaurant_tables"),
    QStringLiteral("service_areas") };

} // namespace

ReservationRepository::ReservationRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

void ReservationRepository::requireRight() const
{
    if (checkAccess(m_app, m_ctx.sessionActor(), QStringLiteral("pos.checkout")) != Access::allowed)
        throw ReservationException(kForbidden);
}

// Needs both the store's own switch and a business type with the tables module; without a store
// row the answer is no.
bool ReservationRepository::enabled()
{
    const std::vector<StoreRow> stores = selectRows(m_app.db(), m_app.stores(), QStringLiteral("LIMIT 1"));
    if (stores.empty() || !stores.front().reservationsEnabled)
        return false;
    return profileFor(stores.front().businessTypeKey).modules.has(QStringLiteral("tables"));
}

std::optional<ReservationRow> ReservationRepository::byId(const QString& id)
{
    const std::vector<ReservationRow> rows
        = selectRows(m_app.db(), m_app.reservations(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { id });
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// Creates or rewrites a booking. The checks, the overlap search and the write share one
// transaction, so a refusal at any step leaves nothing written.
ReservationRow ReservationRepository::save(
    const ReservationDraft& draft, const std::optional<QString>& /*userId: the member signed in is recorded*/)
{
    return m_app.db().transaction([&] {
        requireRight();
        const std::optional<QString> member = m_ctx.sessionActor().userId();
        if (!enabled())
            throw ReservationsOffException();
        // Measured after trimming, so a name of blanks alone is refused and surrounding blanks do
        // not count towards the 120.
        const QString guestName = draft.guestName.trimmed();
        if (guestName.isEmpty() || guestName.size() > kMaxGuestName)
            throw ArgumentError(QStringLiteral("guestName"), draft.guestName,
                QStringLiteral("Name des Gastes fehlt oder ist länger als 120 Zeichen"));
        if (draft.partySize < 1 || draft.partySize > 99)
            throw ArgumentError(QStringLiteral("partySize"), QString::number(draft.partySize),
                QStringLiteral("Personenzahl muss zwischen 1 und 99 liegen"));
        if (draft.durationMin < 15 || draft.durationMin > 480)
            throw ArgumentError(QStringLiteral("durationMin"), QString::number(draft.durationMin),
                QStringLiteral("Dauer muss zwischen 15 und 480 Minuten liegen"));
        const std::optional<QString> phone = trimOrNull(draft.phone, kMaxPhone);
        const std::optional<QString> note = trimOrNull(draft.note, kMaxNote);

        // A draft id without a stored row is not an error: the booking is created under that id.
        const QString id = draft.id.value_or(newId(m_ctx.clock()));
        const std::optional<ReservationRow> existing = byId(id);
        const QDateTime start = draft.startsAt.toUTC();
        // Only a new booking or a change of table, start or duration has to find the slot free.
        // Correcting a phone number therefore goes through even if the booking already overlaps
        // another. Starts are compared as milliseconds, so the time zone of the draft plays no
        // part.
        const bool slotChanged = !existing || existing->tableId != draft.tableId
            || existing->startsAt.toMSecsSinceEpoch() != start.toMSecsSinceEpoch()
            || existing->durationMin != draft.durationMin;
        // The draft carries no status: an edit keeps the stored one, and setStatus is the way to
        // change it. A closed booking can be moved without the overlap check, since it occupies no
        // time.
        const QString status = existing ? existing->statusKey : kBooked;
        if (slotChanged && active(status))
            requireFree(id, draft.tableId, start, draft.durationMin);

        const QDateTime now = m_ctx.now();
        // The write below replaces an existing row by id, so what an edit must not lose (creation
        // time, creator, sync sequence) is carried over from the stored row.
        ReservationsCompanion row = ReservationsCompanion::insert(
            id, draft.tableId, guestName, start, existing ? existing->createdAt : now, now);
        row.phone = phone;
        row.partySize = draft.partySize;
        row.durationMin = draft.durationMin;
        row.statusKey = status;
        row.note = note;
        // The first recorded creator stays; an existing row without one takes the member who saves
        // it now.
        row.createdByUserId = existing && existing->createdByUserId ? existing->createdByUserId : member;
        row.syncSeq = existing ? existing->syncSeq : 0;
        insert(m_app.db(), m_app.reservations(), row, InsertMode::insertOrUpdate);
        m_ctx.mark(SyncKind::reservations, id, now);
        return *byId(id);
    });
}

// Throws if another active booking of the table shares any time with the span; the caller runs it
// in the transaction that writes.
void ReservationRepository::requireFree(
    const QString& id, const QString& tableId, const QDateTime& start, int64_t durationMin)
{
    const int64_t startMs = start.toMSecsSinceEpoch();
    const Int128 end = endMs(startMs, durationMin);
    // The booking's own id is left out, or moving it by 15 minutes would collide with its own old
    // slot.
    for (const ReservationRow& other : selectRows(m_app.db(), m_app.reservations(),
             QStringLiteral("WHERE \"table_id\" = ? AND \"id\" <> ? AND \"status_key\" IN ('booked', 'seated')"),
             { tableId, id })) {
        const int64_t otherStart = other.startsAt.toMSecsSinceEpoch();
        // Ends are exclusive: a booking from 18:00 for 90 minutes ends at 19:30, so one starting
        // at 19:30 fits and one starting at 19:29 is refused.
        if (Int128(otherStart) < end && Int128(startMs) < endMs(otherStart, other.durationMin))
            throw ReservationOverlapException();
    }
}

// Moves a booking to seated, noshow or cancelled; nothing leads back to booked. No overlap check
// is needed, because a booking that may still change already holds its time.
void ReservationRepository::setStatus(const QString& reservationId, const QString& statusKey)
{
    m_app.db().transaction([&] {
        requireRight();
        if (!enabled())
            throw ReservationsOffException();
        if (statusKey != kSeated && statusKey != kNoShow && statusKey != kCancelled)
            throw ArgumentError(QStringLiteral("statusKey"), statusKey,
                QStringLiteral("Unbekannter oder nicht erlaubter Reservierungsstatus"));
        const std::optional<ReservationRow> row = byId(reservationId);
        // An unknown id or an unchanged status ends quietly, with no write and no sync mark. This
        // comes before the closed check, so cancelling a cancelled booking twice does not throw.
        if (!row || row->statusKey == statusKey)
            return;
        // A guest who cancelled or never came does not take the table again by a tap on an
        // old card: the table's time was given free, and someone else may have booked it.
        if (row->statusKey == kNoShow || row->statusKey == kCancelled)
            throw ReservationException(QStringLiteral("reservationClosed"));
        const QDateTime now = m_ctx.now();
        ReservationsCompanion change;
        change.statusKey = statusKey;
        change.updatedAt = now;
        update(m_app.db(), m_app.reservations(), change, QStringLiteral("\"id\" = ?"), { reservationId });
        m_ctx.mark(SyncKind::reservations, reservationId, now);
    });
}

// Selects by start alone, `from` included and `to` excluded: a booking that began before `from` is
// left out even if it is still running. Adjoining ranges thus never list one twice.
std::vector<ReservationView> ReservationRepository::inRange(
    const QDateTime& from, const QDateTime& to, const std::optional<std::vector<QString>>& statuses)
{
    QString tail = QStringLiteral("WHERE \"starts_at\" >= ? AND \"starts_at\" < ?");
    std::vector<SqlValue> args { from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch() };
    // No list means every status, whereas an empty list matches no booking. The list is bound as
    // one JSON text, so the statement has a single placeholder however many statuses there are.
    if (statuses) {
        tail += QStringLiteral(" AND \"status_key\" IN (SELECT value FROM json_each(?))");
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString& status : *statuses)
            list.push_back(status.toStdString());
        args.emplace_back(QString::fromStdString(list.dump()));
    }
    // The id settles equal starts, which keeps the order the same from one read to the next.
    tail += QStringLiteral(" ORDER BY \"starts_at\" ASC, \"id\" ASC");
    const std::vector<ReservationRow> rows = selectRows(m_app.db(), m_app.reservations(), tail, args);
    std::vector<ReservationView> views;
    if (rows.empty())
        return views;

    std::map<QString, RestaurantTableRow> tables;
    // Several bookings may name the same table; the repeats do no harm, as the map keeps one entry
    // per id.
    std::vector<SqlValue> tableIds;
    for (const ReservationRow& row : rows)
        tableIds.emplace_back(row.tableId);
    for (const std::vector<SqlValue>& slice : chunked(tableIds)) {
        for (RestaurantTableRow& table : selectRows(m_app.db(), m_app.restaurantTables(),
                 QStringLiteral("WHERE \"id\" IN ") + sqlPlaceholders(slice.size()), slice))
            tables.emplace(table.id, std::move(table));
    }
    std::map<QString, ServiceAreaRow> areas;
    std::vector<SqlValue> areaIds;
    for (const auto& [id, table] : tables)
        areaIds.emplace_back(table.areaId);
    for (const std::vector<SqlValue>& slice : chunked(areaIds)) {
        for (ServiceAreaRow& area : selectRows(m_app.db(), m_app.serviceAreas(),
                 QStringLiteral("WHERE \"id\" IN ") + sqlPlaceholders(slice.size()), slice))
            areas.emplace(area.id, std::move(area));
    }

    for (const ReservationRow& row : rows) {
        const auto table = tables.find(row.tableId);
        // Bookings of a deleted table are dropped, but one whose table row is not found stays in
        // the list, without table and area.
        if (table != tables.end() && table->second.deletedAt)
            continue;
        ReservationView view { .reservation = row, .table = std::nullopt, .area = std::nullopt };
        if (table != tables.end()) {
            view.table = table->second;
            const auto area = areas.find(table->second.areaId);
            if (area != areas.end())
                view.area = area->second;
        }
        views.push_back(std::move(view));
    }
    return views;
}

// The range is copied and stays fixed for the life of the watch. The query holds `this`, so the
// repository must outlive the watch.
Watch<std::vector<ReservationView>> ReservationRepository::watchRange(
    const QDateTime& from, const QDateTime& to, WatchListener<std::vector<ReservationView>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<ReservationView>>>(
        m_app.db(), kViewTables, [this, from, to] { return inRange(from, to); }, std::move(listener));
}

// The clock is not consulted: the caller's range decides, and only the status filter is added.
std::vector<ReservationView> ReservationRepository::upcoming(const QDateTime& from, const QDateTime& to)
{
    return inRange(from, to, std::vector<QString> { kBooked, kSeated });
}

Watch<std::vector<ReservationView>> ReservationRepository::watchUpcoming(
    const QDateTime& from, const QDateTime& to, WatchListener<std::vector<ReservationView>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<ReservationView>>>(
        m_app.db(), kViewTables, [this, from, to] { return upcoming(from, to); }, std::move(listener));
}

Watch<std::optional<ReservationRow>> ReservationRepository::watchNextFor(
    const QString& tableId, WatchListener<std::optional<ReservationRow>> listener)
{
    return std::make_unique<WatchedQuery<std::optional<ReservationRow>>>(
        m_app.db(), TableSet { QStringLiteral("reservations") },
        [this, tableId] {
            const std::vector<ReservationRow> rows = selectRows(m_app.db(), m_app.reservations(),
                QStringLiteral("WHERE \"table_id\" = ? AND \"status_key\" IN ('booked', 'seated')"), { tableId });
            // The time is read inside the query, so each run judges by the current moment and not
            // by when the watch began.
            return nextOf(rows, m_ctx.now());
        },
        std::move(listener));
}

// Hands the choice to the domain's nextReservation, which takes its times as UTC text, and then
// finds the full row again by the id it returns. None when nothing is chosen.
std::optional<ReservationRow> ReservationRepository::nextOf(
    const std::vector<ReservationRow>& rows, const QDateTime& time)
{
    std::vector<tables::Reservation> reservations;
    reservations.reserve(rows.size());
    for (const ReservationRow& row : rows)
        reservations.push_back(tables::Reservation {
            .id = row.id, .startsAt = isoUtc(row.startsAt), .durationMin = row.durationMin, .status = row.statusKey });
    const std::optional<tables::Reservation> next = tables::nextReservation(reservations, isoUtc(time));
    if (!next)
        return std::nullopt;
    for (const ReservationRow& row : rows) {
        if (row.id == next->id)
            return row;
    }
    return std::nullopt;
}

} // namespace tarlex
