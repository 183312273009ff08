/*
 * Works out what is due, tendered and handed back in one payment, keeping typed text and the
 * arithmetic on it apart. Key presses change only the input text of the active tender; amounts are
 * parsed from that text again on every question, so no computed figure can go stale. Questions
 * about money run from the tenders through coreTenders and context into settle, and its plan then
 * decides proposals, change and what a tender still has to cover. Edits copy the session and alter
 * the copy, which keeps the session's id through the whole payment. A foreign amount can be
 * converted only while the session holds a positive rate.
 */
#include "features/pos/state/payment_session.h"

#include "core/errors.h"
#include "core/ids.h"
#include "core/money/checked_math.h"
#include "core/money/format.h"
#include "core/money/input.h"
#include "features/pos/state/amount_keys.h"

#include <algorithm>

namespace tarlex::pos {

namespace {

// The method strings that select and open compare with; a method that is neither of them is
// treated as electronic and prefilled with an amount.
const QString kSessionCash = QStringLiteral("cash");
const QString kSessionDebt = QStringLiteral("debt");

// Fresh marks an amount that was proposed rather than typed: the next key replaces it and
// backspace empties it at once. Empty tenders are made with fresh false, as there is nothing to
// replace.
TenderEntry newTender(const Clock& clock, const QString& method, const QString& currency, QString input, bool fresh)
{
    return TenderEntry {
        .id = newId(clock), .method = method, .currency = currency, .input = std::move(input), .fresh = fresh
    };
}

} // namespace

// With step 5, 1237 leaves r = 2 and down = 1235: up gives 1240, down gives 1235, and nearest
// gives 1235 because 2 is less than the 3 missing to the next step.
int64_t cashRounded(int64_t amountMinor, int64_t step, CashRoundingMode mode)
{
    if (step <= 1 || amountMinor <= 0)
        return amountMinor;
    const int64_t r = amountMinor % step;
    if (r == 0)
        return amountMinor;
    const int64_t down = amountMinor - r;
    int64_t result = down;
    switch (mode) {
    case CashRoundingMode::up:
        result = checkedAdd(down, step);
        break;
    case CashRoundingMode::down:
        break;
    case CashRoundingMode::nearest:
        // r < step, so 2r cannot overflow where step fits; a half step rounds up.
        if (r >= step - r)
            result = checkedAdd(down, step);
        break;
    }
    // Only an amount below one step can end at 0 here: 2 with step 5 rounded down becomes 0 and is
    // raised to 5, so a sale that costs something is never free in cash.
    return result < 1 ? step : result;
}

// Only cash is prefilled with the rounded total; an electronic method gets the exact one, and debt
// stays empty because its amount is not typed.
PaymentSession PaymentSession::open(const Clock& clock, CashRoundingMode rounding, int64_t cashStep,
    const QString& currency, std::optional<int64_t> rateMicros, const std::optional<QString>& secondary,
    int64_t totalMinor, const QString& initialMethod)
{
    TenderEntry first = initialMethod == kSessionDebt
        ? newTender(clock, kSessionDebt, currency, QString(), false)
        : newTender(clock, initialMethod, currency,
            minorToInput(
                initialMethod == kSessionCash ? cashRounded(totalMinor, cashStep, rounding) : totalMinor, currency),
            true);
    PaymentSession session;
    // Made after the tender's id, so that the session's id is the later of the two.
    session.m_id = newId(clock);
    session.m_total = totalMinor;
    session.m_currency = currency;
    // A rate of 0 or below converts nothing: the session then has no second currency, rather
    // than one whose amounts would be worth nothing or raise at every conversion.
    const bool usableRate = rateMicros && *rateMicros > 0 && secondary && *secondary != currency;
    session.m_secondary = usableRate ? secondary : std::nullopt;
    session.m_rateMicros = usableRate ? rateMicros : std::nullopt;
    session.m_cashStep = cashStep;
    session.m_rounding = rounding;
    // The id is copied before the tender is moved into the list; after the move it could no longer
    // be relied on.
    session.m_activeId = first.id;
    session.m_tenders.push_back(std::move(first));
    session.m_requestedChangeCurrency = currency;
    session.m_creditOverride = false;
    return session;
}

// Keeps the id, total, rates and credit override, so switching the way of paying stays the same
// payment. The active id is taken before the entry is moved away.
PaymentSession PaymentSession::withOnly(TenderEntry entry) const
{
    PaymentSession next = *this;
    next.m_activeId = entry.id;
    next.m_tenders = { std::move(entry) };
    next.m_requestedChangeCurrency = m_currency;
    return next;
}

PaymentSession PaymentSession::exactCash(const Clock& clock) const
{
    return withOnly(newTender(clock, kSessionCash, m_currency, minorToInput(cashTotalMinor(), m_currency), true));
}

PaymentSession PaymentSession::creditOnly(const Clock& clock) const
{
    return withOnly(newTender(clock, kSessionDebt, m_currency, QString(), false));
}

PaymentSession PaymentSession::electronicOnly(const Clock& clock, const QString& method) const
{
    return withOnly(newTender(clock, method, m_currency, minorToInput(m_total, m_currency), true));
}

// The gate for the editing methods: a debt tender, or no active one, yields none, and they then
// return the session as it was.
std::optional<TenderEntry> PaymentSession::editable() const
{
    std::optional<TenderEntry> entry = active();
    if (!entry || entry->isDebt())
        return std::nullopt;
    return entry;
}

PaymentSession PaymentSession::input(const QString& key) const
{
    const std::optional<TenderEntry> entry = editable();
    if (!entry)
        return *this;
    // The prefilled text is dropped only for building the new text. When the key is refused, the
    // unchanged session goes back and the proposed amount is still there.
    const QString base = entry->fresh ? QString() : entry->input;
    const std::optional<QString> text = appendAmountKey(base, key, entry->currency);
    if (!text)
        return *this;
    return replaceTender(entry->copyWith(*text, false));
}

PaymentSession PaymentSession::backspace() const
{
    const std::optional<TenderEntry> entry = editable();
    if (!entry)
        return *this;
    // A proposed amount goes as a whole; typed text loses its last character, so 125 becomes 12.
    if (entry->fresh)
        return replaceTender(entry->copyWith(QString(), false));
    if (entry->input.isEmpty())
        return *this;
    return replaceTender(entry->copyWith(entry->input.chopped(1)));
}

PaymentSession PaymentSession::clearActive() const
{
    const std::optional<TenderEntry> entry = editable();
    if (!entry)
        return *this;
    return replaceTender(entry->copyWith(QString(), false));
}

PaymentSession PaymentSession::setAmount(int64_t amountMinor) const
{
    const std::optional<TenderEntry> entry = editable();
    if (!entry)
        return *this;
    return replaceTender(entry->copyWith(minorToInput(amountMinor, entry->currency), true));
}

// An existing tender is activated rather than doubled, with its text untouched. Debt matches in a
// second pass whatever its currency, so selecting it again never adds another.
PaymentSession PaymentSession::select(const Clock& clock, const QString& method, const QString& currencyCode) const
{
    for (const TenderEntry& entry : m_tenders) {
        if (entry.method == method && entry.currency == currencyCode)
            return withActive(entry.id);
    }
    if (method == kSessionDebt) {
        for (const TenderEntry& entry : m_tenders) {
            if (entry.isDebt())
                return withActive(entry.id);
        }
    }
    // Only an electronic tender proposes the rest, so only it converts. The rest is measured
    // against the exact total: the cash rounding belongs to the cash tender.
    int64_t rest = 0;
    // With a total of 1000 and 400 paid, 600 is proposed; an overpaid sale gives 0. The conversion
    // is skipped at 0, so that a missing rate raises only when there is an amount to convert.
    if (method != kSessionCash && method != kSessionDebt) {
        rest = std::max<int64_t>(0, checkedSub(m_total, settlement().plan.paidMinor));
        if (currencyCode != m_currency && rest != 0)
            rest = convertToBase(rest, currencyCode, m_currency, positiveRate());
    }
    // A rest that is 0, also after conversion, leaves the new tender empty and not fresh.
    const bool propose = rest >= 1;
    TenderEntry added
        = newTender(clock, method, currencyCode, propose ? minorToInput(rest, currencyCode) : QString(), propose);
    PaymentSession next = *this;
    next.m_activeId = added.id;
    next.m_tenders.push_back(std::move(added));
    return next;
}

// The active tender changes only if it was the one removed; the last in the list then follows. An
// unknown id drops nothing, but the requested change currency is reset all the same.
PaymentSession PaymentSession::remove(const QString& tenderId) const
{
    PaymentSession next = *this;
    next.m_tenders.clear();
    for (const TenderEntry& entry : m_tenders) {
        if (entry.id != tenderId)
            next.m_tenders.push_back(entry);
    }
    if (m_activeId == tenderId)
        next.m_activeId = next.m_tenders.empty() ? std::nullopt : std::optional<QString>(next.m_tenders.back().id);
    if (next.m_tenders.empty())
        next.m_activeId = std::nullopt;
    next.m_requestedChangeCurrency = m_currency;
    return next;
}

// Answers a copy, so changes to it reach a session only through replaceTender. An active id that
// matches no tender counts as none.
std::optional<TenderEntry> PaymentSession::active() const
{
    if (!m_activeId)
        return std::nullopt;
    for (const TenderEntry& entry : m_tenders) {
        if (entry.id == *m_activeId)
            return entry;
    }
    return std::nullopt;
}

bool PaymentSession::onCredit() const
{
    return std::any_of(m_tenders.begin(), m_tenders.end(), [](const TenderEntry& e) { return e.isDebt(); });
}

int64_t PaymentSession::cashTotalMinor() const
{
    return cashRounded(m_total, m_cashStep, m_rounding);
}

bool PaymentSession::isExactCash() const
{
    if (m_tenders.size() != 1)
        return false;
    const TenderEntry& only = m_tenders.front();
    return only.isCash() && only.currency == m_currency && amountOf(only) == cashTotalMinor();
}

int64_t PaymentSession::amountOf(const TenderEntry& entry)
{
    return moneyInputToMinor(entry.input, entry.currency);
}

// Debt is passed on with amount 0, since its presence alone matters here; other tenders with
// nothing typed are left out.
std::vector<Tender> PaymentSession::coreTenders() const
{
    std::vector<Tender> out;
    for (const TenderEntry& entry : m_tenders) {
        if (entry.isDebt()) {
            out.push_back(Tender { kSessionDebt, entry.currency, 0 });
            continue;
        }
        const int64_t amount = amountOf(entry);
        if (amount > 0)
            out.push_back(Tender { entry.method, entry.currency, amount });
    }
    return out;
}

PaymentContext PaymentSession::context() const
{
    PaymentContext c;
    c.currencyCode = m_currency;
    // Without a second currency the sale currency takes its place, with a fixed rate, so that the
    // context is complete for a sale in one currency.
    c.secondaryCode = m_secondary.value_or(m_currency);
    c.rateMicros = m_rateMicros.value_or(1'000'000);
    c.cashStep = m_cashStep;
    c.roundingMode = m_rounding;
    return c;
}

Settlement PaymentSession::settlement() const
{
    return settle(m_total, coreTenders(), context());
}

bool PaymentSession::changeWithoutCash() const
{
    if (settlement().plan.changeMinor < 1)
        return false;
    // A cash tender still at 0 does not count, as it brought no money in.
    return std::none_of(
        m_tenders.begin(), m_tenders.end(), [](const TenderEntry& e) { return e.isCash() && amountOf(e) > 0; });
}

bool PaymentSession::canGiveChangeIn(const QString& currencyCode) const
{
    if (currencyCode == m_currency)
        return true;
    // No usable rate: nothing can be handed out in another currency.
    if (!m_rateMicros || *m_rateMicros <= 0 || !m_secondary || currencyCode != *m_secondary)
        return false;
    const int64_t change = settlement().plan.changeMinor;
    if (change <= 0)
        return false;
    const int64_t c = convertToBase(change, *m_secondary, m_currency, *m_rateMicros);
    // The change must be whole units and convert back to exactly the same amount, or the
    // difference would be lost. With two minor digits, 300 can pass and 350 cannot.
    return c > 0 && c % pow10Int64(getCurrency(*m_secondary).minorUnits) == 0
        && convertFromBase(c, *m_secondary, m_currency, *m_rateMicros) == change;
}

// The request itself is kept when it cannot be met, so it takes effect again once the tenders
// yield a change that fits.
QString PaymentSession::changeCurrency() const
{
    return canGiveChangeIn(m_requestedChangeCurrency) ? m_requestedChangeCurrency : m_currency;
}

int64_t PaymentSession::changeInChangeCurrency() const
{
    const int64_t change = settlement().plan.changeMinor;
    const QString code = changeCurrency();
    if (code == m_currency || change == 0)
        return change;
    return convertToBase(change, code, m_currency, positiveRate());
}

// The entry's own amount is left out by settling the remaining tenders alone. The cash calculation
// applies only to a cash tender with no debt beside it; otherwise the plain amount due counts.
int64_t PaymentSession::neededFrom(const TenderEntry& entry) const
{
    const PaymentSession others = remove(entry.id);
    const int64_t needed = !entry.isCash() || others.onCredit() ? others.settlement().plan.dueMinor
                                                                : cashDue(m_total, others.coreTenders(), context());
    if (needed == 0 || entry.currency == m_currency)
        return needed;
    const PaymentContext ctx = context();
    int64_t amount = convertToBase(needed, entry.currency, m_currency, positiveRate());
    // The rounded conversion can fall a little short once converted back; the worth grows
    // with the amount at a positive rate, so a few steps reach the need.
    while (tenderInOrderCurrency(Tender { kSessionCash, entry.currency, amount }, ctx) < needed)
        amount = checkedAdd(amount, 1);
    return amount;
}

// The active id is left alone: if the new list lacks that tender, active answers none until
// another is chosen.
PaymentSession PaymentSession::withTenders(std::vector<TenderEntry> tenders) const
{
    PaymentSession next = *this;
    next.m_tenders = std::move(tenders);
    return next;
}

PaymentSession PaymentSession::withActive(std::optional<QString> tenderId) const
{
    PaymentSession next = *this;
    next.m_activeId = std::move(tenderId);
    return next;
}

PaymentSession PaymentSession::withCreditOverride(bool creditOverride) const
{
    PaymentSession next = *this;
    next.m_creditOverride = creditOverride;
    return next;
}

// The currency is not checked here; changeCurrency decides at each reading whether it can be used.
PaymentSession PaymentSession::withChangeCurrency(const QString& currencyCode) const
{
    PaymentSession next = *this;
    next.m_requestedChangeCurrency = currencyCode;
    return next;
}

PaymentSession PaymentSession::replaceTender(const TenderEntry& entry) const
{
    PaymentSession next = *this;
    for (TenderEntry& tender : next.m_tenders) {
        if (tender.id == entry.id)
            tender = entry;
    }
    return next;
}

// Called only where an amount other than 0 crosses currencies, so a session without a rate works
// as long as its tenders are in the sale currency.
int64_t PaymentSession::positiveRate() const
{
    // A foreign amount needs the session's rate; a rate of 0 or below converts nothing and
    // would leave the search for a covering amount without end.
    if (!m_rateMicros || *m_rateMicros <= 0)
        throw ArgumentError(QStringLiteral("rateMicros"), m_rateMicros ? QString::number(*m_rateMicros) : QString(),
            QStringLiteral("Kein gültiger Wechselkurs"));
    return *m_rateMicros;
}

} // namespace tarlex::pos
