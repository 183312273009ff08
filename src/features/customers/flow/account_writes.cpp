/*
 * Turns a payment, a handout on debt or a correction into one ledger write. The member's right is
 * tested first, and a refusal throws before the repository is reached. Payments and corrections
 * are built as a draft for addLedgerEntry, while handouts go to giveToCustomer with their amount
 * as given. Only the ports are kept between calls, so rights, shift and rate are asked for anew on
 * each write.
 */
#include "features/customers/flow/account_writes.h"

#include "core/errors.h"

namespace tarlex::customers {

QString toString(CorrectionMode mode)
{
    return mode == CorrectionMode::opening ? QStringLiteral("CorrectionMode.opening")
                                           : QStringLiteral("CorrectionMode.correction");
}

CustomerAccountWrites::CustomerAccountWrites(CustomerPorts ports)
    : m_ports(std::move(ports))
{
}

std::optional<ShiftRow> CustomerAccountWrites::openShift() const
{
    return m_ports.openShift();
}

bool CustomerAccountWrites::cashNeedsShift() const
{
    // The switch is tested first, so a store without shifts needs no shift lookup.
    return m_ports.shiftsEnabled() && !openShift();
}

QString CustomerAccountWrites::pay(const QString& customerId, const PaymentRecord& record) const
{
    if (!m_ports.rights().pay)
        throw StateError(kAccountForbidden);
    LedgerEntryDraft entry;
    // Above 0 means debt in the ledger, so money received goes in negated: 5000 received is
    // entered as -5000.
    entry.amountMinor = -record.amountMinor;
    entry.currencyCode = record.currency;
    entry.customerId = customerId;
    entry.typeKey = QStringLiteral("PAYMENT");
    entry.userId = m_ports.memberId();
    entry.rateMicros = m_ports.rateMicros();
    entry.methodKey = record.methodKey;
    // A payment does not need a shift: with none open the entry simply carries no reference.
    if (const std::optional<ShiftRow> shift = openShift()) {
        entry.refType = QStringLiteral("shift");
        entry.refId = shift->id;
    }
    entry.note = record.note;
    return m_ports.addLedgerEntry(entry);
}

QString CustomerAccountWrites::give(const QString& customerId, const GiveRecord& record) const
{
    if (!m_ports.rights().give)
        throw StateError(kAccountForbidden);
    std::optional<QString> shiftId;
    if (record.kind == QLatin1String("CASH_OUT")) {
        // Looked up again now: the shift may have been closed while the sheet was open.
        const std::optional<ShiftRow> shift = openShift();
        // Without a shift the payout is refused only where shifts are used; elsewhere it goes on
        // with an empty shiftId.
        if (!shift && m_ports.shiftsEnabled())
            throw StateError(kNoOpenShift);
        if (shift)
            shiftId = shift->id;
    }
    return m_ports.giveToCustomer(record.amountMinor, record.currency, customerId, record.kind, record.note,
        m_ports.rateMicros(), shiftId, m_ports.memberId());
}

QString CustomerAccountWrites::correct(const QString& customerId, const CorrectionRecord& record) const
{
    if (!m_ports.rights().correct)
        throw StateError(kAccountForbidden);
    if (record.typeKey != QLatin1String("ADJUSTMENT") && record.typeKey != QLatin1String("OPENING"))
        throw ArgumentError(QStringLiteral("typeKey"), record.typeKey, QStringLiteral("unbekannt"));
    LedgerEntryDraft entry;
    // The sign is kept, unlike in pay: 300 raises the debt, -300 lowers it.
    entry.amountMinor = record.amountMinor;
    entry.currencyCode = record.currency;
    entry.customerId = customerId;
    entry.typeKey = record.typeKey;
    entry.userId = m_ports.memberId();
    entry.rateMicros = m_ports.rateMicros();
    entry.note = record.note;
    return m_ports.addLedgerEntry(entry);
}

} // namespace tarlex::customers
