#pragma once

// Everything the order detail shows of one past order: the order with its lines and
// payments, the names around it, its customer, shift and table, and the receipt model built
// from it the same way a printed receipt is, so the detail's cards and a reprint agree.
// A read model only: nothing here writes.

#include "core/receipt/receipt_doc.h"
#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "data/db/generated/customer_tables.g.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/repositories/order_models.h"
#include "features/shifts/state/sales_env.h"
#include "services/print_service/print_data_loader.h"

#include <QHashFunctions>
#include <QString>

#include <map>
#include <optional>

namespace tarlex::orders {

struct OrderDetailData {
    shifts::SalesEnv env;
    OrderDetail detail;
    ReceiptDoc receipt;
    std::optional<CustomerRow> customer;
    std::optional<ShiftRow> shift;
    std::optional<QString> tableName;
    // What the receipt model was built from beyond the rows above, kept so that a reprint
    // builds its receipt from the same reads.
    std::map<QString, QString> foreignPriceCurrencies;
    std::map<QString, ReceiptUnit> units;
    bool demo = false;

    bool isVoided() const { return detail.order.voidedAt.has_value(); }
    std::optional<QString> tillName() const { return env.terminalName(detail.order.terminalId); }
    std::optional<QString> cashierName() const { return env.nameOf(detail.order.cashierId); }
    std::optional<QString> voidedByName() const { return env.nameOf(detail.order.voidedByUserId); }
    // The owner who approved the void.
    std::optional<QString> approvedByName() const { return env.nameOf(detail.order.stepUpByUserId); }
    // A payment in a currency other than the order's.
    bool hasForeignPayment() const;

    friend bool operator==(const OrderDetailData&, const OrderDetailData&) = default;
};

// The receipt model of the order: the input that printing builds from, with names taken from
// the sales environment. No input or output of its own.
ReceiptDoc receiptOf(const OrderDetail& detail, const shifts::SalesEnv& env, const std::optional<CustomerRow>& customer,
    bool demo, const std::map<QString, QString>& foreignPriceCurrencies, const QString& locale,
    const std::map<QString, ReceiptUnit>& receiptUnits);

// The receipt of a reprint, made from what the detail read: the printer's language and paper
// are the print service's to set. Cash was paid when a payment's method took cash.
ReceiptSource reprintSourceOf(const OrderDetailData& data);

struct OrderDetailKey {
    QString id;
    QString locale; // the screen's language code
    friend bool operator==(const OrderDetailKey&, const OrderDetailKey&) = default;
};
size_t qHash(const OrderDetailKey& key, size_t seed = 0) noexcept;

// None when the order or the store does not exist. Recomputed when the order row changes
// (a void made here or pulled) or the sales environment does; the order, its lines and
// payments, customer, shift, table, units and demo flag are read together on a worker's
// connection, so the first value arrives through the event loop. Released when no screen
// watches it.
extern const state::StreamProviderFamily<std::optional<OrderDetailData>, OrderDetailKey> orderDetailProvider;

} // namespace tarlex::orders
