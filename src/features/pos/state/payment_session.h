#pragma once

// The arithmetic of one payment: the amount due, the tenders being typed, which of them takes
// the keys, and in which currency change goes back. A session is an immutable value; every
// operation returns a new one, so the payment sheet replaces its session after each key or
// tap. Its id becomes the id of the order (or of the table settlement), which makes a
// repeated confirmation of the same session book nothing twice.

#include "core/money/currency.h"
#include "core/sale/payment.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {
class Clock;
}

namespace tarlex::pos {

// Cash rounding of a positive amount to the step in the mode; a step of 0 or 1, or an amount
// of 0 or less, leaves it as it is, and a positive amount never rounds to nothing.
int64_t cashRounded(int64_t amountMinor, int64_t step, CashRoundingMode mode);

class PaymentSession {
public:
    // A session with one active tender: a debt tender when the initial method is "debt",
    // otherwise one prefilled with the total (cash-rounded for cash). The secondary currency
    // is kept only together with a positive rate, and the rate only with a secondary currency.
    static PaymentSession open(const Clock& clock, CashRoundingMode rounding, int64_t cashStep, const QString& currency,
        std::optional<int64_t> rateMicros, const std::optional<QString>& secondary, int64_t totalMinor,
        const QString& initialMethod = QStringLiteral("cash"));

    const QString& id() const { return m_id; }
    int64_t total() const { return m_total; }
    const QString& currency() const { return m_currency; }
    const std::optional<QString>& secondary() const { return m_secondary; }
    std::optional<int64_t> rateMicros() const { return m_rateMicros; }
    int64_t cashStep() const { return m_cashStep; }
    CashRoundingMode rounding() const { return m_rounding; }
    const std::vector<TenderEntry>& tenders() const { return m_tenders; }
    const std::optional<QString>& activeId() const { return m_activeId; }
    const QString& requestedChangeCurrency() const { return m_requestedChangeCurrency; }
    // An owner or manager chose to exceed the customer's credit limit; only carried here.
    bool creditOverride() const { return m_creditOverride; }

    // Each replaces every tender by one new, active tender and asks for change in the sale
    // currency again.
    PaymentSession exactCash(const Clock& clock) const; // cash for the cash total, prefilled
    PaymentSession creditOnly(const Clock& clock) const; // one empty debt tender
    PaymentSession electronicOnly(const Clock& clock, const QString& method) const; // the exact total

    // Editing the active tender; without one, or for a debt tender, the session is unchanged.
    // A key typed into a prefilled amount starts a new amount.
    PaymentSession input(const QString& key) const;
    PaymentSession backspace() const;
    PaymentSession clearActive() const;
    PaymentSession setAmount(int64_t amountMinor) const; // prefilled

    // Activates the first tender of the method and currency (any debt tender for "debt"), or
    // adds one: an electronic tender proposes the rest due, cash starts empty.
    PaymentSession select(const Clock& clock, const QString& method, const QString& currencyCode) const;
    // Drops the tender; the last remaining one takes the keys when it was the active one.
    PaymentSession remove(const QString& tenderId) const;

    std::optional<TenderEntry> active() const;
    bool onCredit() const;
    int64_t cashTotalMinor() const;
    bool isExactCash() const;
    std::vector<Tender> coreTenders() const;
    PaymentContext context() const;
    Settlement settlement() const;
    // Change is due, but no cash was tendered that it could come out of.
    bool changeWithoutCash() const;
    // The sale currency always; the secondary one only for an exact whole amount of it.
    bool canGiveChangeIn(const QString& currencyCode) const;
    QString changeCurrency() const;
    int64_t changeInChangeCurrency() const;
    // What this tender still has to cover, in its own currency; a foreign cash amount is the
    // smallest that covers the need once converted back.
    int64_t neededFrom(const TenderEntry& entry) const;

    // Copies with one field changed.
    PaymentSession withTenders(std::vector<TenderEntry> tenders) const;
    PaymentSession withActive(std::optional<QString> tenderId) const; // none: no tender takes keys
    PaymentSession withCreditOverride(bool creditOverride) const;
    PaymentSession withChangeCurrency(const QString& currencyCode) const; // the change currency asked for
    // The tender with the entry's id replaced by the entry, the order kept.
    PaymentSession replaceTender(const TenderEntry& entry) const;

    // A tender's typed amount in minor units of its currency; empty or unreadable text is 0.
    static int64_t amountOf(const TenderEntry& entry);

    friend bool operator==(const PaymentSession&, const PaymentSession&) = default;

private:
    PaymentSession() = default;

    PaymentSession withOnly(TenderEntry entry) const;
    std::optional<TenderEntry> editable() const;
    int64_t positiveRate() const;

    QString m_id;
    int64_t m_total = 0;
    QString m_currency;
    std::optional<QString> m_secondary;
    std::optional<int64_t> m_rateMicros;
    int64_t m_cashStep = 0;
    CashRoundingMode m_rounding = CashRoundingMode::up;
    std::vector<TenderEntry> m_tenders;
    std::optional<QString> m_activeId;
    QString m_requestedChangeCurrency;
    bool m_creditOverride = false;
};

} // namespace tarlex::pos
