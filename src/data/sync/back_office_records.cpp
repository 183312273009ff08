/*
 * Builds the pushed form of a salary payout by adding the ids of its advances to the row's
 * generated wire fields.
 */
#include "data/sync/back_office_records.h"

#include "data/sync/codec.h"

namespace tarlex {

using namespace codec;

Json salaryPayoutToPush(const SalaryPayoutRow& row, const std::vector<QString>& advanceIds)
{
    Json ids = Json::array();
    for (const QString& id : advanceIds)
        ids.push_back(jsonOf(id));
    Json r = salaryPayoutsToWire(row);
    r["advanceIds"] = std::move(ids);
    return r;
}

} // namespace tarlex
