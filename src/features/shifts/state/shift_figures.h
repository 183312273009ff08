#pragma once

// The one computed record a running or closed shift is shown, counted and printed from: the
// shift, its stored counts, what the drawer should hold per currency, the sales summary and
// the tax, gathered from the shift repository's reads and handed to the drawer rules.

#include "core/back_office/shift.h"
#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/db/table_rules/shift_close.h"
#include "data/repositories/order_models.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarlex {
class ShiftRepository;
struct ShiftPaymentRow;
}

namespace tarlex::shifts {

struct SalesEnv;

struct ShiftFigures {
    ShiftRow shift;
    std::vector<ShiftCountRow> counts; // in store order
    std::vector<CashExpectation> drawer; // in store order
    ShiftSummary summary;
    int64_t taxMinor = 0; // of the valid orders in the primary currency

    bool isOpen() const { return shift.statusKey == QStringLiteral("open"); }
    friend bool operator==(const ShiftFigures&, const ShiftFigures&) = default;
};

// The drawer movements of a shift that are not order payments.
struct DrawerExtras {
    std::vector<DrawerDebtPayment> debtPayments;
    std::vector<ShiftPayment> refunds;
    std::vector<DrawerOutflow> expenses;
    std::vector<DrawerDebtPayment> customerCashOuts;
};

// The payments of the orders that are not voided, as the drawer sees them.
std::vector<ShiftPayment> drawerPayments(const std::vector<ShiftPaymentRow>& rows);

DrawerExtras drawerExtrasOf(ShiftRepository& shifts, const QString& shiftId, const std::optional<QString>& terminalId,
    const std::optional<QDateTime>& closedAt = std::nullopt);

// Currency -> opening float; a later row of a code wins.
std::map<QString, int64_t> openingOf(const std::vector<ShiftCountRow>& counts);

// A sorted copy: by the position of each item's key in `order` (keys it lacks after all of
// them), equal ranks by the key's text.
template <class T, class Key>
std::vector<T> sortByStore(std::vector<T> items, const std::vector<QString>& order, Key key)
{
    const auto rank = [&order](const QString& code) {
        const auto found = std::find(order.begin(), order.end(), code);
        return static_cast<std::size_t>(found - order.begin());
    };
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        const QString& ka = key(a);
        const QString& kb = key(b);
        const std::size_t ra = rank(ka);
        const std::size_t rb = rank(kb);
        if (ra != rb)
            return ra < rb;
        return QString::compare(ka, kb) < 0;
    });
    return items;
}

std::vector<CashExpectation> expectedFor(const std::vector<ShiftPaymentRow>& payments,
    const std::map<QString, int64_t>& opening, const std::vector<QString>& storeOrder, const DrawerExtras& extras);

// One line per drawer currency (primary, priced, and any that moved), in store order; a
// currency without an expectation gets a line of zeros.
std::vector<CashExpectation> drawerOf(const std::vector<CashExpectation>& expected,
    const std::vector<QString>& pricedCurrencies, const QString& primaryCode, const std::vector<QString>& storeOrder);

// One count per line, in line order; a currency missing from `counted` counts 0.
std::vector<ShiftCloseCount> closeCountsOf(
    const std::vector<CashExpectation>& lines, const std::map<QString, int64_t>& counted);

std::vector<ShiftOrder> shiftOrders(const std::vector<OrderDetail>& orders);
int64_t shiftTaxMinor(const std::vector<OrderDetail>& orders, const QString& primaryCode);

ShiftFigures figuresOf(const std::vector<ShiftCountRow>& counts, const DrawerExtras& extras,
    const std::vector<OrderDetail>& orders, const std::vector<ShiftPaymentRow>& payments,
    const std::vector<QString>& pricedCurrencies, const QString& primaryCode, const ShiftRow& shift,
    const std::vector<QString>& storeOrder);

// One full reading of a shift's figures; none for an unknown shift.
std::optional<ShiftFigures> readShiftFigures(
    ShiftRepository& shifts, const QString& shiftId, const SalesEnv& env, const std::vector<QString>& pricedCurrencies);

// The tables whose committed changes recompute the figures.
TableSet shiftFiguresTables();

// The figures of one shift, recomputed after every committed change of the seven tables;
// none for an unknown shift or while no store is set up.
extern const state::StreamProviderFamily<std::optional<ShiftFigures>, QString> shiftFiguresProvider;

// This till's open shift (the member's, on a device without a till id), or none.
extern const state::StreamProvider<std::optional<ShiftRow>> currentShiftProvider;

} // namespace tarlex::shifts
