/*
 * Turns signed balances and open charges into ranked debtors, totals per currency and a standing
 * for each customer. A positive balance is a debt, a negative one is credit in the customer's
 * favour. buildDebtBook is the main path: for each customer it filters the balances, ages the
 * charges, converts the debts to the primary currency and runs the credit check, then sorts the
 * rows and puts the totals in display order.
 */
#include "data/customers/debt_book.h"

#include "core/money/checked_math.h"
#include "core/money/product_price.h"

#include <algorithm>
#include <set>

namespace tarlex {

namespace {

// Exceeds each index of a list shorter than 1,048,576 codes, so unlisted currencies come after
// listed ones. They share this one rank, and the comparison of the codes then decides between
// them.
constexpr int64_t kUnlistedRank = 1 << 20;

int64_t currencyRank(const QString& code, const QString& primaryCode, const std::vector<QString>& debtCurrencies)
{
    // Ranks before index 0, wherever the primary code stands in the list, and also when it is not
    // in it.
    if (code == primaryCode)
        return -1;
    const auto found = std::find(debtCurrencies.begin(), debtCurrencies.end(), code);
    return found == debtCurrencies.end() ? kUnlistedRank : found - debtCurrencies.begin();
}

// The book's sums run over balances read from the ledger, which stand at the end of the 64-bit
// range when its rows hold more: they saturate as those do, rather than wrap.
void addBuckets(AgingBuckets& into, const AgingBuckets& add)
{
    into.current = saturatedAdd(into.current, add.current);
    into.days30 = saturatedAdd(into.days30, add.days30);
    into.days60 = saturatedAdd(into.days60, add.days60);
    into.days90 = saturatedAdd(into.days90, add.days90);
}

} // namespace

QString toString(CustomerStanding standing)
{
    switch (standing) {
    case CustomerStanding::settled:
        return QStringLiteral("CustomerStanding.settled");
    case CustomerStanding::inCredit:
        return QStringLiteral("CustomerStanding.inCredit");
    case CustomerStanding::open:
        return QStringLiteral("CustomerStanding.open");
    case CustomerStanding::overLimit:
        return QStringLiteral("CustomerStanding.overLimit");
    }
    return {};
}

const std::vector<DebtorRow>& DebtorRows::list() const
{
    // A default-constructed DebtorRows holds no list. The static one gives the returned reference
    // something that outlives the call.
    static const std::vector<DebtorRow> none;
    return m_rows ? *m_rows : none;
}

int64_t DebtBook::overLimitCount() const
{
    // A customer without a credit limit has no check and is not counted.
    return std::count_if(rows.begin(), rows.end(), [](const DebtorRow& row) { return row.credit && row.credit->over; });
}

std::vector<QString> orderCurrencies(
    const std::vector<QString>& codes, const QString& primaryCode, const std::vector<QString>& debtCurrencies)
{
    std::vector<QString> out;
    std::set<QString> seen;
    for (const QString& code : codes) {
        if (seen.insert(code).second)
            out.push_back(code);
    }
    // With primary EUR and store currencies EUR, USD, the codes USD, CHF, EUR, AUD get the ranks
    // 1, 1048576, -1, 1048576 and come out as EUR, USD, AUD, CHF.
    std::stable_sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
        const int64_t ra = currencyRank(a, primaryCode, debtCurrencies);
        const int64_t rb = currencyRank(b, primaryCode, debtCurrencies);
        if (ra != rb)
            return ra < rb;
        return QString::compare(a, b) < 0;
    });
    return out;
}

OrderedBalances nonZeroBalances(
    const Balances& balances, const QString& primaryCode, const std::vector<QString>& debtCurrencies)
{
    std::vector<QString> codes;
    for (const auto& [code, amount] : balances)
        codes.push_back(code);
    OrderedBalances out;
    for (const QString& code : orderCurrencies(codes, primaryCode, debtCurrencies)) {
        // The codes are the keys of this same map, so at() finds each of them.
        const int64_t amount = balances.at(code);
        if (amount != 0)
            out.emplace_back(code, amount);
    }
    return out;
}

int64_t convertedOrZero(
    int64_t amountMinor, const QString& fromCode, const QString& toCode, const std::optional<RateContext>& rate)
{
    return convertBetween(amountMinor, fromCode, toCode, rate).value_or(0);
}

std::optional<CreditCheck> creditOf(const CustomerRow& customer, const Balances& balances, const QString& primaryCode,
    const std::optional<RateContext>& rate)
{
    if (customer.creditLimitMinor < 1)
        return std::nullopt;
    const QString limitCurrency = customer.creditLimitCurrency.value_or(primaryCode);
    int64_t owed = 0;
    for (const auto& [code, amount] : balances) {
        // The limit currency is added as it stands, even if its code is not a known currency.
        // Another balance needs both codes known and a usable rate, else it adds nothing. With
        // 9000 in the limit currency and a credit that converts to -2000, owed is 7000.
        if (code == limitCurrency)
            owed = saturatedAdd(owed, amount);
        else if (tryGetCurrency(code) && tryGetCurrency(limitCurrency))
            owed = saturatedAdd(owed, convertedOrZero(amount, code, limitCurrency, rate));
    }
    return checkCredit(owed, 0, customer.creditLimitMinor);
}

CustomerStanding standingOf(const OrderedBalances& balances, const std::optional<CreditCheck>& credit)
{
    // One debt outweighs credits in other currencies: EUR 500 with USD -900 is open, not inCredit.
    // An exceeded limit matters only when some balance is positive.
    const bool owes = std::any_of(balances.begin(), balances.end(), [](const auto& b) { return b.second > 0; });
    if (owes)
        return credit && credit->over ? CustomerStanding::overLimit : CustomerStanding::open;
    const bool credited = std::any_of(balances.begin(), balances.end(), [](const auto& b) { return b.second < 0; });
    return credited ? CustomerStanding::inCredit : CustomerStanding::settled;
}

CustomerStanding standingOf(const Balances& balances, const std::optional<CreditCheck>& credit)
{
    // The order of the copied balances does not matter, as the other overload only asks whether a
    // positive or a negative one exists.
    return standingOf(OrderedBalances(balances.begin(), balances.end()), credit);
}

std::vector<LedgerEntry> agingInput(const std::vector<LedgerEntry>& charges, int64_t balanceMinor)
{
    if (charges.empty() || balanceMinor < 1)
        return {};
    int64_t sum = 0;
    for (const LedgerEntry& charge : charges)
        sum = saturatedAdd(sum, charge.amountMinor);
    std::vector<LedgerEntry> out = charges;
    // Charges that add up to less than the balance are returned unchanged; the difference is not
    // made up by an extra entry.
    if (sum <= balanceMinor)
        return out;
    // Charges of 300 and 500 against a balance of 600 sum to 800, so the offset is 600 - 800 =
    // -200. Together the entries add up to the balance again.
    LedgerEntry offset;
    offset.typeKey = QStringLiteral("PAYMENT");
    offset.currencyCode = charges.front().currencyCode;
    offset.amountMinor = saturatedSub(balanceMinor, sum);
    offset.createdAt = charges.front().createdAt;
    out.push_back(std::move(offset));
    return out;
}

DebtBook buildDebtBook(const std::vector<CustomerWithBalance>& customers, const OpenCharges& openCharges, int64_t nowMs,
    const QString& primaryCode, const std::optional<RateContext>& rate, const std::vector<QString>& debtCurrencies)
{
    DebtBook book;
    std::vector<DebtorRow> rows;
    std::map<QString, int64_t> totals;
    for (const CustomerWithBalance& item : customers) {
        OrderedBalances positive;
        for (const auto& balance : nonZeroBalances(item.balances, primaryCode, debtCurrencies)) {
            if (balance.second > 0)
                positive.push_back(balance);
        }
        // A customer with only credits or zero balances gets no row, and any charges listed for
        // that customer stay out of the book's aging.
        if (positive.empty())
            continue;
        DebtorRow row;
        row.customer = item.customer;
        const auto charges = openCharges.find(item.customer.id);
        // A debtor without listed charges still gets a row, with the aging of an empty list.
        row.aging = agingBuckets(
            charges == openCharges.end() ? std::vector<LedgerEntry>() : charges->second, primaryCode, nowMs);
        for (const auto& [code, amount] : positive) {
            // operator[] starts a new currency at 0. The totals stay in their own currency, while
            // debtInPrimary takes the converted amounts and serves as the sort key below.
            int64_t& total = totals[code];
            total = saturatedAdd(total, amount);
            row.debtInPrimary = saturatedAdd(row.debtInPrimary, convertedOrZero(amount, code, primaryCode, rate));
        }
        addBuckets(book.aging, row.aging);
        // The check gets the customer's full balances, credits included, whereas the row lists
        // only the positive ones. These may be moved into the row only now that the loop above has
        // read them.
        row.credit = creditOf(item.customer, item.balances, primaryCode, rate);
        row.balances = std::move(positive);
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const DebtorRow& a, const DebtorRow& b) {
        if (a.debtInPrimary != b.debtInPrimary)
            return a.debtInPrimary > b.debtInPrimary;
        if (const int byName = QString::compare(a.customer.name, b.customer.name); byName != 0)
            return byName < 0;
        // The id settles equal debts and equal names, so the order of distinct customers does not
        // depend on the order in which they were passed in.
        return QString::compare(a.customer.id, b.customer.id) < 0;
    });
    book.rows = std::move(rows);
    std::vector<QString> codes;
    for (const auto& [code, amount] : totals)
        codes.push_back(code);
    // The map yields its codes in its own key order, so they are rearranged into display order
    // before the totals are copied.
    for (const QString& code : orderCurrencies(codes, primaryCode, debtCurrencies))
        book.totals.emplace_back(code, totals.at(code));
    return book;
}

bool refersToOrder(const LedgerEntryRow& entry)
{
    // The type alone is not enough: an entry without a refId gives false.
    return entry.refId && (entry.refType == QStringLiteral("order") || entry.refType == QStringLiteral("void"));
}

} // namespace tarlex
