#pragma once

// A restaurant for the table tests on the seeded store: primary IQD, reservations on, the
// owner Sara, the cashier Dana, two priced dishes and this device as till "t1", on a settable
// clock.

#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/repositories/floor_plan_repository.h"
#include "data/repositories/reservation_repository.h"
#include "data/repositories/table_bill_repository.h"

#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "support/seeded_store.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
class AppDatabase;
}

namespace tarlex::tables_test {

// The barcodes of the two dishes, "p1" Kebab at 1,000 IQD and "p2" Ayran at 500 IQD.
inline constexpr const char* kKebabBarcode = "4006381333931";
inline constexpr const char* kAyranBarcode = "5901234123457";

struct TablesStore {
    // `at` is the clock's start; `zone` the store's time zone.
    explicit TablesStore(const QDateTime& at = QDateTime(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()),
        const QString& zone = QStringLiteral("Asia/Baghdad"), std::vector<state::Override> extra = {});

    void signIn(const QString& userId);
    void setReservations(bool on);
    void setAppMode(const QString& mode);
    AppDatabase& app();
    FloorPlanRepository& plan();
    ReservationRepository& reservations();
    TableBillRepository& bills();

    // One round of `quantity` × product "p1" (1,000 IQD each) sent to the table.
    void sendRound(
        const QString& tableId, int64_t quantityMilli = 1000, const QString& productId = QStringLiteral("p1"));
    // A bill's second open order, as a bill from before the rounds or another device has it.
    void addOpenOrder(const QString& tableId, int64_t totalMinor);

    testing::SeededStore seeded;
    FakeClock& wall;
    FakeMonotonicClock& stopwatch;
    state::ProviderContainer& container;
    std::shared_ptr<AppClock> clock;
    int rounds = 0;
};

// A themed, localized window for a screen under test.
struct TablesWindow {
    explicit TablesWindow(const char* tag = "en", QSize size = QSize(1200, 860));
    QWidget window;
};

} // namespace tarlex::tables_test
