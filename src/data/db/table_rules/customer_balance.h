#pragma once

// A customer's balance is not stored: it is the sum of the customer's ledger entries, per
// currency. Above 0 the customer owes the store, below 0 the store holds a credit.

#include "data/db/database.h"

#include <QString>

#include <utility>
#include <vector>

namespace tarlex {

// (currency, sum) for every currency the customer has entries in, by currency code.
// A sum beyond int64 stands at the end of the range on its side (tarlex_sum), never a wrapped
// number, so that rows beyond what the program writes still read.
std::vector<std::pair<QString, int64_t>> customerBalances(Database& db, const QString& customerId);

} // namespace tarlex
