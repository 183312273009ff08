#pragma once

// Two weeks of till activity for the sample shop, made up in memory: one closed shift a day
// with its cash counts, its sales with their lines and payments, the stock the sales took and
// the debts they left in the customer ledger. Every choice comes from a small seeded
// generator, so the same inputs give the same history (ids and the time aside). Nothing here
// touches the database; the seeder writes the rows.

#include "core/i18n_field.h"
#include "data/db/generated/customer_tables.g.h"
#include "data/db/generated/order_tables.g.h"
#include "data/db/generated/restaurant_tables.g.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/db/generated/stock_tables.g.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tarlex {

class AppDatabase;
class Clock;

// A linear congruential generator over an unsigned 32-bit state.
class DemoRng {
public:
    static constexpr uint32_t kInitialState = 20'260'916;

    explicit DemoRng(uint32_t state = kInitialState)
        : m_state(state)
    {
    }

    // The next number in [0, 1).
    double next();
    // An integer in 0 … n − 1.
    int64_t below(int64_t n);

private:
    uint32_t m_state;
};

// What the history needs of a product; amounts in dinar minor units.
struct DemoSaleProduct {
    QString id;
    LocalizedText names;
    int64_t costMinor = 0;
    int64_t sellMinor = 0;
    // The catalog product counts its stock.
    bool tracked = false;
};

// The rows of the history, each list in the order it was made.
struct DemoHistory {
    std::vector<CashierShiftsCompanion> shifts;
    std::vector<ShiftCashCountsCompanion> counts;
    std::vector<OrdersCompanion> orders;
    std::vector<OrderItemsCompanion> orderItems;
    std::vector<OrderPaymentsCompanion> payments;
    std::vector<StockMovementsCompanion> movements;
    std::vector<CustomerLedgerEntriesCompanion> ledger;
    // Thousandths sold per product id, tracked products only.
    std::map<QString, int64_t> stockDelta;
};

inline constexpr int64_t kDemoRateMicros = 1'530'000'000;

// How a sale is paid: cash in dinars or in dollars (change in dinars), by card ("fib") or on
// the customer's account ("debt").
enum class DemoTenderKind { iqdCash, usdCash, card, debt };

struct DemoTender {
    QString method;
    QString currency;
    // In the tender's currency: dollar cash counts cents.
    int64_t amount = 0;
    std::optional<int64_t> tendered;
    // Dinars handed back.
    int64_t change = 0;
    std::optional<int64_t> rateMicros;
    // What the change rounding adds to the sale: change given minus the exact change.
    int64_t rounding = 0;
};

// The payment of a sale of `totalMinor` dinars: dinar cash rounds up to whole 1,000 notes,
// dollar cash to whole $5 at 1,530, and the change up to 250.
DemoTender demoTenderFor(DemoTenderKind kind, int64_t totalMinor);

// The 14 days up to `now` (UTC), oldest first. `rota` holds at least one member id (day i
// back belongs to rota[i mod size]), `products` at least one product; `debtors` may be empty.
// The invoice numbers are the prefix, "-" and a six-digit running number. `clock` only makes
// the ids; `rng` makes every choice. Raises ArgumentError for an empty rota or product list
// and RangeError for amounts beyond int64.
DemoHistory buildDemoHistory(const std::vector<QString>& rota, const std::vector<QString>& debtors,
    const QString& invoicePrefix, const QDateTime& now, const std::vector<DemoSaleProduct>& products,
    const QString& storeId, const QString& tillId, const Clock& clock, DemoRng rng = DemoRng());

// The sample shop's floor plan: the hall, six tables and a bar.
struct DemoTableRows {
    ServiceAreasCompanion area;
    std::vector<RestaurantTablesCompanion> tables;
    std::vector<AreaFixturesCompanion> fixtures;

    // Inserts the area, then the tables, then the fixtures (joining the caller's transaction).
    void insertInto(AppDatabase& database) const;
};

// The area is named in the five languages.
DemoTableRows demoTableRows(const QString& storeId, const QDateTime& time, const Clock& clock);

} // namespace tarlex
