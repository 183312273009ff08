/*
 * Lets SQL add up one customer's ledger entries by currency and copies the rows into plain pairs.
 */
#include "data/db/table_rules/customer_balance.h"

namespace tarlex {

std::vector<std::pair<QString, int64_t>> customerBalances(Database& db, const QString& customerId)
{
    std::vector<std::pair<QString, int64_t>> out;
    // SQLite's own SUM fails on integer overflow, which tarlex_sum avoids. A customer without
    // entries forms no group, so the result is an empty vector.
    for (const auto& row : db.select(QStringLiteral("SELECT \"currency_code\", tarlex_sum(\"amount_minor\") FROM "
                                                    "\"customer_ledger_entries\" WHERE \"customer_id\" = ? GROUP BY "
                                                    "\"currency_code\" ORDER BY \"currency_code\""),
             { customerId }))
        out.emplace_back(std::get<QString>(row.values().at(0)), std::get<int64_t>(row.values().at(1)));
    return out;
}

} // namespace tarlex
