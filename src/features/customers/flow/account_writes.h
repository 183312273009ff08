#pragma once

// The writes of one customer's account as the detail screen makes them: a payment received,
// goods or cash given on debt, a correction or an opening balance. Each checks first that the
// member signed in on this device holds the right the screen offers it under (the repository
// checks again), links cash to the till's open shift, and is one repository call.

#include "features/customers/state/customer_ports.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::customers {

struct PaymentRecord {
    int64_t amountMinor = 0; // received, above 0
    QString currency;
    QString methodKey = QStringLiteral("cash");
    std::optional<QString> note;
    friend bool operator==(const PaymentRecord&, const PaymentRecord&) = default;
};

struct GiveRecord {
    int64_t amountMinor = 0; // above 0
    QString currency;
    QString kind = QStringLiteral("MANUAL_CHARGE"); // or "CASH_OUT"
    std::optional<QString> note;
    friend bool operator==(const GiveRecord&, const GiveRecord&) = default;
};

enum class CorrectionMode { correction, opening };
// "CorrectionMode.correction"
QString toString(CorrectionMode mode);

struct CorrectionRecord {
    int64_t amountMinor = 0; // never 0: above 0 raises the debt
    QString currency;
    std::optional<QString> note;
    QString typeKey; // "ADJUSTMENT" or "OPENING"
    friend bool operator==(const CorrectionRecord&, const CorrectionRecord&) = default;
};

// The refusal of a write the member may not make; the ledger is left as it was.
inline const QString kAccountForbidden = QStringLiteral("forbidden");
// A cash payout while shifts are used and no shift is open here.
inline const QString kNoOpenShift = QStringLiteral("noOpenShift");

class CustomerAccountWrites {
public:
    explicit CustomerAccountWrites(CustomerPorts ports);

    // The open shift of this till, or of the member on a device without a till id.
    std::optional<ShiftRow> openShift() const;
    // Shifts are used and none is open here: cash cannot come out of the drawer.
    bool cashNeedsShift() const;

    // Each returns the new entry's id; a StateError (kAccountForbidden, kNoOpenShift) or the
    // repository's own error otherwise, with nothing written.
    QString pay(const QString& customerId, const PaymentRecord& record) const;
    QString give(const QString& customerId, const GiveRecord& record) const;
    QString correct(const QString& customerId, const CorrectionRecord& record) const;

private:
    CustomerPorts m_ports;
};

} // namespace tarlex::customers

Q_DECLARE_METATYPE(tarlex::customers::PaymentRecord)
Q_DECLARE_METATYPE(tarlex::customers::GiveRecord)
Q_DECLARE_METATYPE(tarlex::customers::CorrectionRecord)
