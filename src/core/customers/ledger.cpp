/*
 * Turns a customer's ledger entries into balances per currency, a running statement, open debt by
 * age and the answer to a credit limit question. The ageing takes its filtered, time-ordered rows
 * from withRunningBalance, pools all credits and spends them on the charges from the oldest on.
 * Sums over ledger entries saturate, while the credit check uses checked arithmetic.
 */
#include "core/customers/ledger.h"

#include "core/errors.h"
#include "core/format/datetime.h"
#include "core/money/checked_math.h"

#include <QDateTime>
#include <QVariant>

#include <algorithm>

namespace tarlex {

namespace {

constexpr double kMsPerDay = 86'400'000.0;

int64_t epochMsOf(const QString& iso)
{
    const auto t = toInstant(QVariant(iso));
    if (!t)
        throw FormatException(QStringLiteral("Invalid date format"), iso);
    return t->toMSecsSinceEpoch();
}

} // namespace

QString AgingBuckets::toString() const
{
    return QStringLiteral("AgingBuckets(current: %1, days30: %2, days60: %3, days90: %4)")
        .arg(QString::number(current), QString::number(days30), QString::number(days60), QString::number(days90));
}

std::vector<std::pair<QString, int64_t>> balancesByCurrency(const std::vector<LedgerEntry>& entries)
{
    std::vector<std::pair<QString, int64_t>> out;
    for (const LedgerEntry& e : entries) {
        auto it = std::find_if(out.begin(), out.end(), [&e](const auto& p) { return p.first == e.currencyCode; });
        if (it == out.end())
            out.emplace_back(e.currencyCode, e.amountMinor);
        else
            it->second = saturatedAdd(it->second, e.amountMinor);
    }
    return out;
}

std::vector<LedgerRow> withRunningBalance(const std::vector<LedgerEntry>& entries, const QString& currencyCode)
{
    std::vector<LedgerEntry> kept;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept),
        [&currencyCode](const LedgerEntry& e) { return e.currencyCode == currencyCode; });
    // The stamps are compared as text, which is time order only while they share one fixed-width
    // UTC form. Entries with equal stamps keep their input order.
    std::stable_sort(kept.begin(), kept.end(),
        [](const LedgerEntry& a, const LedgerEntry& b) { return QString::compare(a.createdAt, b.createdAt) < 0; });
    std::vector<LedgerRow> rows;
    rows.reserve(kept.size());
    int64_t balance = 0;
    for (LedgerEntry& e : kept) {
        balance = saturatedAdd(balance, e.amountMinor);
        LedgerRow row;
        // Moves the entry into the base part of the row. The texts of e are moved from afterwards,
        // so e must not be read again.
        static_cast<LedgerEntry&>(row) = std::move(e);
        row.balanceMinor = balance;
        rows.push_back(std::move(row));
    }
    return rows;
}

AgingBuckets agingBuckets(const std::vector<LedgerEntry>& entries, const QString& currencyCode, int64_t nowMs)
{
    const std::vector<LedgerRow> rows = withRunningBalance(entries, currencyCode);
    int64_t credit = 0;
    for (const LedgerRow& r : rows) {
        // Credits are zero or negative, so subtracting them raises the pool. The whole pool is
        // gathered first, so a payment also settles charges dated after it.
        if (r.amountMinor <= 0)
            credit = saturatedSub(credit, r.amountMinor);
    }
    AgingBuckets buckets;
    for (const LedgerRow& r : rows) {
        int64_t open = r.amountMinor;
        if (open <= 0)
            continue;
        // Charges of 100 and then 50 with a payment of -120: the first uses 100 and is closed, the
        // second uses the remaining 20 and leaves 30 open.
        const int64_t used = std::min(open, credit);
        open -= used;
        credit -= used;
        if (open <= 0)
            continue;
        // The stamp is read only for charges still open, so an unreadable one on a settled charge
        // or a payment raises nothing. Age is fractional: exactly 30 days is current, 30.5 falls
        // in days30, and a charge dated after nowMs is current.
        const double age = (static_cast<double>(nowMs) - static_cast<double>(epochMsOf(r.createdAt))) / kMsPerDay;
        int64_t& bucket = age <= 30 ? buckets.current
            : age <= 60             ? buckets.days30
            : age <= 90             ? buckets.days60
                                    : buckets.days90;
        bucket = saturatedAdd(bucket, open);
    }
    return buckets;
}

CreditCheck checkCredit(int64_t balanceMinor, int64_t amountMinor, int64_t limitMinor)
{
    // Added before the limit is looked at, so the overflow check applies without a limit too. A
    // balance of 450 plus 100 against a limit of 500 gives 550, over, with a headroom of -50.
    const int64_t balance = checkedAdd(balanceMinor, amountMinor);
    if (limitMinor < 1)
        return { balance, 0, false, 0 };
    return { balance, limitMinor, balance > limitMinor, checkedSub(limitMinor, balance) };
}

} // namespace tarlex
