/*
 * Runs the flows that change the plan and the reservations against a test store, and checks three
 * things for a change: what is stored, what the user is told, and whether an early push is asked
 * for. FlowStore builds the flows from its container, with a counting sync service in place and
 * the notices collected in a list. PlanChanges reports a refusal through a callback, while
 * ReservationChanges hands it back as a return value. Refusals must leave the push count as it
 * was.
 */
#include "features/tables/flow/plan_changes.h"
#include "features/tables/reservations/flow/reservation_changes.h"
#include "features/tables/state/tables_ports.h"

#include "../tables_fixture.h"

#include "data/db/app_database.h"
#include "l10n/gen/app_localizations.h"
#include "services/sync/sync_status.h"
#include "support/event_loop.h"
#include "ui/catalogue.h"

#include <gtest/gtest.h>

namespace tarlex::tables_screens {
namespace plan_changes_test {
namespace {

using tables_test::TablesStore;

// A sync service that counts the early pushes it is asked for.
class PushCounter final : public SyncService {
public:
    // Does not count, so the tests see nothing but the early pushes asked for through nudge().
    void syncNow() override { }
    void nudge() override { ++nudges; }
    int nudges = 0;
};

struct Said {
    QString message;
    ui::NoticeKind kind;
};

// The program's store with the flows made from its container, the way the screens make them.
struct FlowStore : TablesStore {
    explicit FlowStore(const char* mode = "cloud")
    {
        // The counter goes in before any flow is made from the container, so each flow finds it
        // there.
        container.notifier(syncServiceProvider).set(sync);
        setAppMode(QString::fromLatin1(mode));
        // Area and table are written through the repository and not through a flow, so they ask
        // for no push and the count starts at 0 in each test.
        hall = plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
        table = plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect"));
    }
    // The callback keeps a pointer to this store, so the returned flow must not outlive it. Each
    // notice is appended to the list in the order it was given.
    PlanChanges changes()
    {
        return PlanChanges(tablesPorts(container), nullptr, [this](const QString& message, ui::NoticeKind kind) {
            said.push_back({ message, kind });
        });
    }
    ReservationChanges reservationChanges() { return ReservationChanges(tablesPorts(container)); }
    // Shared between the container and the test. It is created before the constructor's body runs,
    // which is where it is installed.
    std::shared_ptr<PushCounter> sync = std::make_shared<PushCounter>();
    std::vector<Said> said;
    QString hall;
    RestaurantTableRow table;
};

const AppLocalizations& en()
{
    static const AppLocalizations l = ui::catalogueOf(nullptr);
    return l;
}

TEST(PlanChanges, EachChangeIsWrittenAndPushedEarlyInCloudModeOnly)
{
    // The seven pushes are one for each change below: area created, area renamed, table created,
    // table updated, table moved, fixture created and fixture deleted. Offline the same changes
    // are stored and none is pushed.
    for (const auto& [mode, pushes] : { std::pair { "cloud", 7 }, std::pair { "offline", 0 } }) {
        SCOPED_TRACE(mode);
        FlowStore store(mode);
        PlanChanges changes = store.changes();
        const std::optional<ServiceAreaRow> terrace
            = changes.createArea(QStringLiteral("Terrace"), QStringLiteral("en"));
        ASSERT_TRUE(terrace);
        EXPECT_TRUE(changes.renameArea(terrace->id, QStringLiteral("Garden"), QStringLiteral("en")));
        const std::optional<RestaurantTableRow> two
            = changes.createTable(store.hall, QStringLiteral("2"), 6, QStringLiteral("circle"));
        ASSERT_TRUE(two);
        EXPECT_TRUE(changes.updateTable(two->id, QStringLiteral("rect"), QStringLiteral("Two"), 8));
        EXPECT_TRUE(changes.move(PlanSelection { false, two->id }, { 300, 300, 160, 160 }, 90));
        const std::optional<AreaFixtureRow> door = changes.createFixture(store.hall, QStringLiteral("door"));
        ASSERT_TRUE(door);
        EXPECT_TRUE(changes.deleteFixture(door->id));
        EXPECT_EQ(store.sync->nudges, pushes);
        const std::optional<RestaurantTableRow> stored = store.plan().table(two->id);
        ASSERT_TRUE(stored);
        // None of these values is the one the table was created with: it began as "2", a circle
        // with 6 seats. Name, seats and shape can only come from the update, and the rotation only
        // from the move.
        EXPECT_EQ(stored->name, QStringLiteral("Two"));
        EXPECT_EQ(stored->seats, 8);
        EXPECT_EQ(stored->shapeKey, QStringLiteral("rect"));
        EXPECT_EQ(stored->rotation, 90);
        EXPECT_TRUE(store.said.empty());
        // The reads ask for no push.
        EXPECT_EQ(changes.table(two->id)->id, two->id);
        EXPECT_EQ(changes.tableBusy(two->id), false);
        EXPECT_EQ(store.sync->nudges, pushes);
    }
}

TEST(PlanChanges, RefusalsEndInTheirNoticesWithoutAPush)
{
    FlowStore store;
    PlanChanges changes = store.changes();
    store.sendRound(store.table.id);
    // Gives the third case a name that is already taken.
    store.plan().createTable(store.hall, QStringLiteral("2"), 4, QStringLiteral("rect"));
    struct Case {
        const char* name;
        std::function<bool(PlanChanges&)> change;
        QString message;
        ui::NoticeKind kind;
    };
    const QString table = store.table.id;
    const QString hall = store.hall;
    const std::vector<Case> cases {
        { "a table with an open bill", [&](PlanChanges& c) { return c.deleteTable(table); }, en().tablesTableBusy(),
            ui::NoticeKind::warning },
        { "an area with tables", [&](PlanChanges& c) { return c.deleteArea(hall); }, en().tablesAreaBusy(),
            ui::NoticeKind::warning },
        { "a name of another table",
            [&](PlanChanges& c) { return c.updateTable(table, QStringLiteral("rect"), QStringLiteral("2")); },
            en().tablesNameTaken(), ui::NoticeKind::warning },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the single notice counted below belongs to this change
        // alone.
        store.said.clear();
        EXPECT_FALSE(c.change(changes));
        ASSERT_EQ(store.said.size(), 1u);
        EXPECT_EQ(store.said[0].message, c.message);
        EXPECT_EQ(store.said[0].kind, c.kind);
    }
    EXPECT_EQ(store.sync->nudges, 0);
    EXPECT_EQ(store.plan().table(table)->name, QStringLiteral("1"));
    EXPECT_EQ(changes.tableBusy(table), true);

    // A member without the right is refused by the repository: the generic error.
    store.said.clear();
    // The flow was made while another member was signed in and is used on unchanged, so the right
    // has to be judged at the time of the call.
    store.signIn(QStringLiteral("cashier"));
    EXPECT_FALSE(changes.createArea(QStringLiteral("Bar"), QStringLiteral("en")));
    ASSERT_EQ(store.said.size(), 1u);
    EXPECT_EQ(store.said[0].message, en().commonErrorGeneric());
    EXPECT_EQ(store.said[0].kind, ui::NoticeKind::error);
    EXPECT_EQ(store.plan().plan().size(), 1u);
}

TEST(ReservationChanges, SavesMovesOnAndRefusesWithTheTextsTheScreensShow)
{
    FlowStore store;
    ReservationChanges changes = store.reservationChanges();
    ReservationDraft draft;
    draft.tableId = store.table.id;
    draft.guestName = QStringLiteral("Layla");
    draft.partySize = 4;
    draft.startsAt = QDateTime(QDate(2026, 12, 14), QTime(17, 0), QTimeZone::utc());
    draft.durationMin = 90;
    // An empty result means that the booking was saved.
    EXPECT_EQ(changes.save(draft, en()), std::nullopt);
    EXPECT_EQ(store.sync->nudges, 1);
    const std::vector<ReservationView> booked
        = store.reservations().inRange(draft.startsAt.addDays(-1), draft.startsAt.addDays(1));
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0].reservation.guestName, QStringLiteral("Layla"));

    // The same table at an overlapping time is refused.
    ReservationDraft overlap = draft;
    overlap.guestName = QStringLiteral("Omar");
    // The first booking runs 90 minutes, from 17:00 to 18:30. Starting 1800 seconds later puts
    // this one at 17:30, inside it.
    overlap.startsAt = draft.startsAt.addSecs(1800);
    EXPECT_EQ(changes.save(overlap, en()), en().tablesReservationOverlap());

    EXPECT_EQ(changes.setStatus(booked[0].reservation.id, QStringLiteral("cancelled"), en()), std::nullopt);
    // One push for the booking and one for the cancellation; the refused overlap in between added
    // none.
    EXPECT_EQ(store.sync->nudges, 2);
    // A cancelled booking stays so.
    EXPECT_EQ(changes.setStatus(booked[0].reservation.id, QStringLiteral("seated"), en()),
        (PlanNotice { en().commonErrorGeneric(), ui::NoticeKind::error }));

    store.setReservations(false);
    EXPECT_EQ(changes.save(draft, en()), en().tablesReservationsOff());
    // The same cancelled booking gave the generic error a moment ago. Now the answer is that
    // reservations are off, so that switch comes before the booking's own state.
    EXPECT_EQ(changes.setStatus(booked[0].reservation.id, QStringLiteral("noshow"), en()),
        (PlanNotice { en().tablesReservationsOff(), ui::NoticeKind::warning }));
    EXPECT_EQ(store.sync->nudges, 2);
}

} // namespace
} // namespace plan_changes_test
} // namespace tarlex::tables_screens
