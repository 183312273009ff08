/*
 * Builds four small push records field by field, each from a single row and without touching the
 * database.
 */
#include "data/sync/push_records.h"

#include "data/sync/codec.h"

namespace tarlex {

using Json = nlohmann::ordered_json;

Json storeCurrencyToPush(const StoreCurrencyRow& row, const QDateTime& now)
{
    Json r = Json::object();
    r["currencyCode"] = codec::jsonOf(row.currencyCode);
    r["isActive"] = row.isActive;
    // The row's own time wins; `now` is used only when it has none.
    r["updatedAt"] = codec::jsonOf(codec::iso(row.updatedAt.value_or(now)));
    return r;
}

Json memberPinToPush(const MemberRow& row)
{
    Json r = Json::object();
    r["userId"] = codec::jsonOf(row.userId);
    // The choice to work without a PIN outranks a hash still in the row, which is then not sent.
    r["pinHash"] = row.withoutPin ? Json() : codec::jsonOf(row.pinHash);
    r["updatedAt"] = codec::jsonOf(codec::iso(row.updatedAt));
    return r;
}

Json kitchenDoneToPush(const TableRoundRow& row)
{
    Json r = Json::object();
    r["id"] = codec::jsonOf(row.id);
    // loadKitchenDone selects only rounds with printed_at, so null does not arise on that path.
    r["printedAt"] = codec::isoOrNull(row.printedAt);
    return r;
}

Json expenseVoidToPush(const ExpenseRow& row)
{
    Json r = Json::object();
    r["id"] = codec::jsonOf(row.id);
    r["voidedAt"] = codec::isoOrNull(row.voidedAt);
    r["voidedByUserId"] = codec::jsonOf(row.voidedByUserId);
    r["voidReasonKey"] = codec::jsonOf(row.voidReasonKey);
    r["voidNote"] = codec::jsonOf(row.voidNote);
    return r;
}

} // namespace tarlex
