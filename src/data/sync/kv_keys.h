#pragma once

#include <QString>

// Key-value entries that the sync keeps beside the tables, each a prefix and an id.
namespace tarlex::KvKeys {

// The frozen body of a push batch while it is in flight.
inline QString pushBody(const QString& batchId)
{
    return QStringLiteral("sync.pushBody.") + batchId;
}
// The record of a table round as first sent, kept until the round is settled.
inline QString tableRoundBody(const QString& roundId)
{
    return QStringLiteral("sync.tableRoundBody.") + roundId;
}
inline QString tableSettlement(const QString& settlementId)
{
    return QStringLiteral("sync.tableSettlement.") + settlementId;
}
inline QString staleBill(const QString& orderId)
{
    return QStringLiteral("sync.staleBill.") + orderId;
}
// The store settings fields changed since the store was last pushed.
inline QString storeFields(const QString& storeId)
{
    return QStringLiteral("sync.storeFields.") + storeId;
}
inline QString memberNew(const QString& userId)
{
    return QStringLiteral("sync.memberNew.") + userId;
}
inline QString memberPolicy(const QString& userId)
{
    return QStringLiteral("sync.memberPolicy.") + userId;
}
// What the server reported as still using a currency that was to be switched off.
inline QString currencyInUse(const QString& currencyCode)
{
    return QStringLiteral("sync.currencyInUse.") + currencyCode;
}

// The service's version of a bill pulled while this device's own settlement of it waited:
// applied should the service refuse that settlement, since no later pull brings it again.
inline QString heldOrder(const QString& orderId)
{
    return QStringLiteral("sync.heldOrder.") + orderId;
}
// A shift without a terminal that another device opened: this device's sales and closes never
// go into it, whoever its member is.
inline constexpr const char* kShiftElsewherePrefix = "sync.shiftElsewhere.";
inline QString shiftElsewhere(const QString& shiftId)
{
    return QLatin1String(kShiftElsewherePrefix) + shiftId;
}

} // namespace tarlex::KvKeys
