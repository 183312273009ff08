#pragma once

// The writes of the till's small sheets: a customer added from the picker and chosen at
// once, and the exchange rate the cashier sets. A refusal comes back as a problem the sheet
// puts in words, never as an exception, so the sheet stays open with what was typed.

#include "data/db/generated/store_tables.g.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_ports.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::pos {

enum class SheetProblem {
    // The name is blank.
    nameRequired,
    // The rate is not above zero.
    rateInvalid,
    // The store refused the write.
    failed
};

struct NewCustomer {
    std::optional<PosCustomerRef> customer;
    std::optional<SheetProblem> problem;
};

class TillSheetWrites final {
public:
    explicit TillSheetWrites(PosPorts ports);

    // A customer with the trimmed name, the trimmed phone when one is typed and no credit
    // limit.
    NewCustomer addCustomer(const QString& name, const QString& phone);
    // Sets the rate of one `foreignCurrency` in `baseCurrency`, recorded as set by the member
    // signed in; none when it is stored.
    std::optional<SheetProblem> setRate(
        const QString& foreignCurrency, const QString& baseCurrency, int64_t rateMicros);
    // The member who set `rate`, while that member is still known.
    std::optional<MemberRow> rateSetter(const ExchangeRateRow& rate) const;

private:
    PosPorts m_ports;
};

} // namespace tarlex::pos
