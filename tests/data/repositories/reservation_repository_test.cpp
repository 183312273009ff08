/*
 * Runs the reservation repository against a fixture store and checks what it saves, refuses, lists
 * and reports to a watcher. The fixture prepares a restaurant with two live tables, a deleted one
 * and a signed-in cashier, and tests build drafts that they pass to the repository. Results are
 * read from returned rows, thrown exceptions, or counts in the reservations and outbox tables. The
 * repository shares the fixture's clock and session, so moving the time or signing out in a test
 * changes how its next call behaves.
 */
#include "../repo_fixture.h"

#include "data/repositories/reservation_repository.h"
#include "support/event_loop.h"

namespace reservation_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class Reservations : public RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        // Both values are needed: with either the trade or the switch changed, the repository
        // counts reservations as off and refuses writes.
        db().execute(QStringLiteral("UPDATE stores SET business_type_key = 'RESTAURANT', reservations_enabled = 1"));
        addMember(QStringLiteral("m1"), QStringLiteral("CASHIER"));
        signIn(QStringLiteral("m1"));
        insert(db(), app().serviceAreas(),
            ServiceAreasCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"), at()));
        for (const char* id : { "t1", "t2", "t-gone" })
            insert(db(), app().restaurantTables(),
                RestaurantTablesCompanion::insert(
                    QString::fromLatin1(id), QStringLiteral("a1"), QString::fromLatin1(id), at()));
        // The row stays and is only marked deleted, so a booking can still name this table while
        // range listings leave that booking out.
        db().execute(QStringLiteral("UPDATE restaurant_tables SET deleted_at = 1 WHERE id = 't-gone'"));
        repo = std::make_unique<ReservationRepository>(app(), &clock, &session);
    }
    // Today at hh:mm UTC.
    static QDateTime time(int hour, int minute = 0)
    {
        return QDateTime(QDate(2024, 3, 1), QTime(hour, minute), QTimeZone::utc());
    }
    // Without an id the draft makes a new booking; with one it edits the booking of that id.
    static ReservationDraft booking(const char* table, QDateTime start, int64_t minutes = 60,
        std::optional<QString> id = std::nullopt, const QString& guest = QStringLiteral("Sara"))
    {
        ReservationDraft d;
        d.id = std::move(id);
        d.tableId = QString::fromLatin1(table);
        d.guestName = guest;
        d.partySize = 4;
        d.startsAt = std::move(start);
        d.durationMin = minutes;
        return d;
    }

    std::unique_ptr<ReservationRepository> repo;
};

TEST_F(Reservations, OverlappingActiveBookingsOfATableAreRefused)
{
    const ReservationRow seven = repo->save(booking("t1", time(19)), QStringLiteral("m1"));
    EXPECT_EQ(seven.statusKey, QStringLiteral("booked"));
    EXPECT_EQ(seven.createdByUserId, std::optional<QString>(QStringLiteral("m1")));
    EXPECT_NO_THROW(repo->save(booking("t1", time(20)), std::nullopt)); // only touches
    EXPECT_NO_THROW(repo->save(booking("t1", time(18)), std::nullopt));
    // 19:30 to 20:30 cuts into both the 19:00 and the 20:00 booking, whereas bookings that only
    // meet at the full hour are accepted.
    EXPECT_THROW(repo->save(booking("t1", time(19, 30)), std::nullopt), ReservationOverlapException);
    EXPECT_NO_THROW(repo->save(booking("t2", time(19, 30)), std::nullopt));
    // Three bookings on t1 and one on t2 were saved. The refused one left neither a row nor an
    // outbox entry.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM reservations")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = 'reservations'")), 4);

    // A booking given up frees its time.
    repo->setStatus(seven.id, QStringLiteral("cancelled"));
    // 19:15 to 19:45 lies wholly inside the cancelled hour and clear of the neighbours, which end
    // at 19:00 and start at 20:00.
    EXPECT_NO_THROW(repo->save(booking("t1", time(19, 15), 30), std::nullopt));

    // Only a changed slot is checked: a new name on a booking that now overlaps saves.
    db().execute(
        QStringLiteral("UPDATE reservations SET status_key = 'booked', duration_min = 120 WHERE id = ?"), { seven.id });
    // The clock moves on a minute so that a renewed update time can be told from the kept creation
    // time.
    wall.advance(std::chrono::milliseconds(60'000));
    // Table, start and length equal the stored slot, now 19:00 to 21:00, so the bookings at 19:15
    // and 20:00 don't block the save.
    ReservationDraft rename = booking("t1", time(19), 120, seven.id, QStringLiteral("Sara K."));
    const ReservationRow renamed = repo->save(rename, QStringLiteral("other"));
    EXPECT_EQ(renamed.guestName, QStringLiteral("Sara K."));
    // An edit keeps the first creator, although another user id was passed to the save.
    EXPECT_EQ(renamed.createdByUserId, std::optional<QString>(QStringLiteral("m1")));
    EXPECT_EQ(renamed.createdAt, seven.createdAt);
    EXPECT_EQ(renamed.updatedAt, at(60'000));
    // A shorter slot is a changed slot too: 19:00 to 20:30 still covers the bookings at 19:15 and
    // 20:00.
    rename.durationMin = 90;
    EXPECT_THROW(repo->save(rename, std::nullopt), ReservationOverlapException);
}

TEST_F(Reservations, TheFormsValuesAreCheckedAndTrimmed)
{
    struct Case {
        const char* name;
        std::function<void(ReservationDraft&)> change;
        const char* refusedArgument; // none: saves
    };
    // The cases sit on both sides of the limits: a name of 120 characters, a party of 1 to 99 and
    // at most 480 minutes.
    const Case cases[] = {
        { "a name of 120", [](ReservationDraft& d) { d.guestName = QString(120, QLatin1Char('n')); }, nullptr },
        { "a name of 121", [](ReservationDraft& d) { d.guestName = QString(121, QLatin1Char('n')); }, "guestName" },
        { "a blank name", [](ReservationDraft& d) { d.guestName = QStringLiteral("   "); }, "guestName" },
        { "party 0", [](ReservationDraft& d) { d.partySize = 0; }, "partySize" },
        { "party 100", [](ReservationDraft& d) { d.partySize = 100; }, "partySize" },
        { "party 99", [](ReservationDraft& d) { d.partySize = 99; }, nullptr },
        { "14 minutes", [](ReservationDraft& d) { d.durationMin = 14; }, "durationMin" },
        { "481 minutes", [](ReservationDraft& d) { d.durationMin = 481; }, "durationMin" },
        { "480 minutes", [](ReservationDraft& d) { d.durationMin = 480; }, nullptr },
    };
    int hour = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own day, since the counter is added as days. Even a saved 480 minutes
        // ends long before the next case starts, so no overlap can hide the result.
        ReservationDraft d = booking("t1", time(0).addDays(hour++));
        c.change(d);
        if (!c.refusedArgument) {
            EXPECT_NO_THROW(repo->save(d, std::nullopt));
            continue;
        }
        try {
            repo->save(d, std::nullopt);
            ADD_FAILURE() << "saved";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.name(), QString::fromLatin1(c.refusedArgument));
        }
    }
    ReservationDraft d = booking("t2", time(12));
    d.phone = QStringLiteral("   ");
    // Trimming comes before the cut to 500. Cutting first would spend two places on the spaces and
    // leave 498 letters.
    d.note = QStringLiteral("  ") + QString(600, QLatin1Char('x'));
    const ReservationRow row = repo->save(d, std::nullopt);
    EXPECT_EQ(row.phone, std::nullopt);
    EXPECT_EQ(row.note, std::optional<QString>(QString(500, QLatin1Char('x'))));
}

TEST_F(Reservations, StatusesMoveOnButNeverBackAndAClosedBookingIsFinal)
{
    const ReservationRow r = repo->save(booking("t1", time(19)), std::nullopt);
    db().execute(QStringLiteral("DELETE FROM outbox"));
    // Booked is refused as a target even for a booking that is still booked, with the same error
    // as an unknown status.
    EXPECT_THROW(repo->setStatus(r.id, QStringLiteral("booked")), ArgumentError);
    EXPECT_THROW(repo->setStatus(r.id, QStringLiteral("eaten")), ArgumentError);
    repo->setStatus(r.id, QStringLiteral("seated"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 1);
    db().execute(QStringLiteral("DELETE FROM outbox"));
    repo->setStatus(r.id, QStringLiteral("seated")); // unchanged: nothing written
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
    // An id that matches no booking is passed over without an exception.
    repo->setStatus(QStringLiteral("unknown"), QStringLiteral("seated"));

    for (const char* closed : { "noshow", "cancelled" }) {
        SCOPED_TRACE(closed);
        const ReservationRow b = repo->save(booking("t2", time(closed[0] == 'n' ? 8 : 10)), std::nullopt);
        repo->setStatus(b.id, QString::fromLatin1(closed));
        for (const char* next : { "seated", "noshow", "cancelled" }) {
            if (QLatin1String(next) == QLatin1String(closed))
                continue;
            try {
                repo->setStatus(b.id, QString::fromLatin1(next));
                ADD_FAILURE() << "reopened as " << next;
            } catch (const ReservationException& e) {
                EXPECT_EQ(e.code(), QStringLiteral("reservationClosed"));
            }
        }
        // The refused moves must also leave the stored status as it was.
        EXPECT_EQ(
            std::get<QString>(stored(QStringLiteral("SELECT status_key FROM reservations WHERE id = ?"), { b.id })),
            QString::fromLatin1(closed));
    }
}

TEST_F(Reservations, WritesRefuseWhileReservationsAreOffOrForNobody)
{
    const ReservationRow r = repo->save(booking("t1", time(19)), std::nullopt);
    struct Case {
        const char* name;
        const char* setup;
    };
    const Case cases[] = {
        { "switched off", "UPDATE stores SET reservations_enabled = 0" },
        { "a trade without tables", "UPDATE stores SET business_type_key = 'SUPERMARKET'" },
        { "no store", "DELETE FROM stores" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QString::fromLatin1(c.setup));
        EXPECT_FALSE(repo->enabled());
        EXPECT_THROW(repo->save(booking("t2", time(9)), std::nullopt), ReservationsOffException);
        EXPECT_THROW(repo->setStatus(r.id, QStringLiteral("seated")), ReservationsOffException);
        // The store is replaced whole, which undoes any of the three setups, including the one
        // that already deleted it.
        db().execute(QStringLiteral("DELETE FROM stores"));
        addStore();
        db().execute(QStringLiteral("UPDATE stores SET business_type_key = 'RESTAURANT', reservations_enabled = 1"));
    }
    EXPECT_TRUE(repo->enabled());
    // The only reservation outlived the store changes and is still booked, so none of the refused
    // calls seated it.
    EXPECT_EQ(
        std::get<QString>(stored(QStringLiteral("SELECT status_key FROM reservations"))), QStringLiteral("booked"));
    session.clear();
    EXPECT_THROW(repo->save(booking("t2", time(9)), std::nullopt), ReservationException);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM reservations")), 1);
}

TEST_F(Reservations, RangesListTheirTablesAndTheNextBookingIsTheFirstNotEnded)
{
    // The later booking is saved first, so the order checked below can't come from the order of
    // saving.
    const ReservationRow late = repo->save(booking("t1", time(21)), std::nullopt);
    const ReservationRow early = repo->save(booking("t1", time(20)), std::nullopt);
    repo->setStatus(early.id, QStringLiteral("seated"));
    repo->save(booking("t-gone", time(20)), std::nullopt);
    // No table has this id, yet the booking saves and is listed without a table.
    const ReservationRow orphan = repo->save(booking("nowhere", time(22)), std::nullopt);
    const ReservationRow cancelled = repo->save(booking("t2", time(20)), std::nullopt);
    repo->setStatus(cancelled.id, QStringLiteral("cancelled"));

    std::vector<QString> ids;
    for (const ReservationView& v : repo->inRange(time(0), time(23)))
        ids.push_back(v.reservation.id);
    EXPECT_EQ(ids.size(), 4u); // the deleted table's booking is left out
    // The cancelled booking, still counted by the range listing, drops out here; the seated one
    // stays.
    const std::vector<ReservationView> upcoming = repo->upcoming(time(0), time(23));
    ASSERT_EQ(upcoming.size(), 3u);
    EXPECT_EQ(upcoming[0].reservation.id, early.id);
    EXPECT_EQ(upcoming[0].area->id, QStringLiteral("a1"));
    EXPECT_EQ(upcoming[2].reservation.id, orphan.id);
    EXPECT_FALSE(upcoming[2].table);
    // A range goes by start time: the 21:00 booking is still running at 21:30 but isn't listed,
    // and the one at 22:00 starts on the excluded end.
    EXPECT_TRUE(repo->inRange(time(21, 30), time(22)).empty()); // the end is not included

    std::vector<ReservationRow> both { late, early };
    // The row in hand dates from before the status change, so its copy is brought up to date by
    // hand.
    both[1].statusKey = QStringLiteral("seated");
    // Both bookings are still to end at 20:30, and the earlier start wins although it comes second
    // in the list.
    EXPECT_EQ(ReservationRepository::nextOf(both, time(20, 30))->id, early.id);
    // A booking that ends at 21:00 no longer counts at 21:00 itself.
    EXPECT_EQ(ReservationRepository::nextOf(both, time(21))->id, late.id);
    EXPECT_FALSE(ReservationRepository::nextOf(both, time(22)));

    std::vector<std::optional<ReservationRow>> next;
    wall.set(time(20, 30));
    auto watch
        = repo->watchNextFor(QStringLiteral("t1"), [&](const std::optional<ReservationRow>& r) { next.push_back(r); });
    // The first value arrives during the call, before any events are drained.
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next.back()->id, early.id);
    repo->setStatus(early.id, QStringLiteral("noshow"));
    tarlex::test::drainEvents();
    // At 20:30 the early slot is still running, but a no-show no longer counts, so the 21:00
    // booking is next.
    EXPECT_EQ(next.back()->id, late.id);
}

} // namespace

} // namespace reservation_repository_test
