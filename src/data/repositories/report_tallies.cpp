/*
 * Sums sold orders per currency, adds such sums together, and packs them into bytes and back. An
 * order enters through SalesPart::add, which copies it into one reused SoldOrder and feeds the
 * tallies of its currency. SalesPart::merge and SalesPart::decode fill the same tallies from
 * finished sums instead of orders. Encoding and decoding have to agree field by field, since the
 * bytes carry no field names. Payments of different currencies stay apart until
 * PaymentTally::finish converts them for the shares. SoldTimeCells counts orders per quarter hour
 * beside all this, with a byte form of its own.
 */
#include "data/repositories/report_tallies.h"

#include "core/back_office/shift.h"
#include "core/errors.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "core/money/product_price.h"
#include "data/db/converters.h"

#include <algorithm>

namespace tarlex::reports {

namespace {

// An invalid time gives an empty text here, which the callers below use to tell a void with a
// usable time from one without.
QString tallyUtcIso(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// The compact forms of a part and of a day's cells: integers as variable-length numbers
// (signed ones zigzagged), texts as their UTF-8 length and bytes. The first byte names the
// form: a part's is the version of its sums.
constexpr char kPartForm = char(SalesPart::kVersion);
// SoldTimeCells::visit refuses any other first byte, so a change to the layout of the cells needs
// a new value here.
constexpr char kCellsForm = 1;

class PartWriter {
public:
    void byte(char b) { m_bytes.append(b); }
    // Seven bits per byte, lowest first, the high bit saying that more follow: 300 becomes 0xAC
    // 0x02, and anything below 128 takes one byte.
    void number(uint64_t value)
    {
        while (value >= 0x80) {
            m_bytes.append(static_cast<char>((value & 0x7f) | 0x80));
            value >>= 7;
        }
        m_bytes.append(static_cast<char>(value));
    }
    // Zigzag puts the sign into the lowest bit, so that small negative amounts stay short too: 0,
    // -1, 1, -2 become 0, 1, 2, 3. Without it each negative number would take ten bytes.
    void integer(int64_t value)
    {
        const auto u = static_cast<uint64_t>(value);
        // The shift is done on the unsigned value, so the smallest int64_t goes through without
        // signed overflow.
        number((u << 1) ^ (value < 0 ? ~uint64_t { 0 } : uint64_t { 0 }));
    }
    void text(const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        // The length counts UTF-8 bytes, not characters, because PartReader::text moves on by that
        // many bytes.
        number(static_cast<uint64_t>(utf8.size()));
        m_bytes.append(utf8);
    }
    void optionalText(const std::optional<QString>& value)
    {
        byte(value ? 1 : 0);
        if (value)
            text(*value);
    }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// Reads what PartWriter wrote, in the same order. Every read goes through a bounds check and ends
// in refuse() when the bytes run out, so a cut-off block throws instead of giving partial sums.
class PartReader {
public:
    explicit PartReader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }
    [[noreturn]] static void refuse() { throw FormatException(QStringLiteral("Ungültige Berichtssumme"), QString()); }
    char byte()
    {
        if (m_at >= m_bytes.size())
            refuse();
        return m_bytes[m_at++];
    }
    uint64_t number()
    {
        uint64_t value = 0;
        // The shifts 0 to 63 allow ten bytes, as many as a 64-bit value needs; a tenth byte that
        // still announces another is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            const auto b = static_cast<unsigned char>(byte());
            value |= uint64_t { b & 0x7fu } << shift;
            if ((b & 0x80u) == 0)
                return value;
        }
        refuse();
    }
    int64_t integer()
    {
        const uint64_t u = number();
        // Undoes the zigzag: the lowest bit becomes a mask of all zeros or all ones. 5 gives 2 xor
        // all ones, which is -3.
        return static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1));
    }
    // A count of entries, each at least a byte long.
    size_t count()
    {
        const uint64_t n = number();
        // Checked before a caller loops or reads on the count: with 5 bytes left, a count of 6
        // cannot be true. Comparing with what is left also avoids an overflow that adding to m_at
        // could bring.
        if (n > uint64_t(m_bytes.size() - m_at))
            refuse();
        return static_cast<size_t>(n);
    }
    QString text()
    {
        // A text's length obeys the same limit as a count, one byte for each unit, so the bytes
        // read below are known to be there.
        const size_t n = count();
        const QString value = QString::fromUtf8(m_bytes.constData() + m_at, qsizetype(n));
        m_at += qsizetype(n);
        return value;
    }
    std::optional<QString> optionalText()
    {
        const char flag = byte();
        if (flag == 0)
            return std::nullopt;
        if (flag != 1)
            refuse();
        return text();
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    // Held by reference, so the bytes must outlive the reader.
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

} // namespace

// Gives nothing, rather than zero, when a code is unknown, so that callers can tell an amount
// without a conversion from an amount of nothing.
std::optional<int64_t> convertReportAmount(
    int64_t amountMinor, const QString& fromCode, const QString& toCode, const std::optional<RateContext>& rate)
{
    // Comes before the lookup, so an amount in a currency the program does not know still counts
    // in that currency itself.
    if (fromCode == toCode)
        return amountMinor;
    if (!tryGetCurrency(fromCode) || !tryGetCurrency(toCode))
        return std::nullopt;
    return convertBetween(amountMinor, fromCode, toCode, rate);
}

// Overwrites a SoldOrder that may still hold the order before it, as SalesPart::add does with
// m_sold.
void toSoldOrder(const SoldOrderFacts& order, SoldOrder& sold, bool withCost)
{
    sold.voidedAt = order.voidedAt ? std::optional<QString>(tallyUtcIso(*order.voidedAt)) : std::nullopt;
    sold.totalMinor = order.totalMinor;
    sold.taxMinor = order.taxMinor;
    sold.subtotalMinor = order.subtotalMinor;
    sold.discountMinor = order.discountMinor;
    sold.serviceFeeMinor = order.serviceFeeMinor;
    sold.serviceTaxMinor = order.serviceTaxMinor;
    sold.codeDiscountMinor = order.codeDiscountMinor;
    // Lines kept by the resize still hold the previous order's values, so a field left out of the
    // loop below would carry over from there.
    sold.lines.resize(order.lines.size());
    for (size_t i = 0; i < order.lines.size(); ++i) {
        const SoldLineFacts& from = order.lines[i];
        SoldLine& line = sold.lines[i];
        line.productId = from.productId;
        // Thousandths to units: 1500 becomes 1.5.
        line.quantity = double(from.quantityMilli) / 1000.0;
        line.subtotalMinor = from.subtotalMinor;
        // A line without a cost snapshot costs 0 here, the same as when costs are not asked for.
        line.costMinor = withCost ? from.costMinorSnapshot.value_or(0) : 0;
        line.packQty = from.packQty;
        line.taxMinor = from.taxMinor;
        line.taxBp = from.taxBp;
        line.promoDiscountMinor = from.promoDiscountMinor;
    }
}

// Splits an order's tax by rate. With a tax of 250, 50 of it on the service fee, and no line with
// a rate, 50 goes to the service rate and 200 to the order's own rate.
void TaxTally::add(const SoldOrderFacts& order)
{
    if (order.voidedAt)
        return;
    if (order.serviceTaxMinor > 0)
        addRate(order.serviceTaxBp, order.serviceTaxMinor);
    // One line with a rate is enough to go by the lines alone; the order's own rate is then not
    // used, as the same tax would be counted twice.
    const bool lineRates
        = std::any_of(order.lines.begin(), order.lines.end(), [](const SoldLineFacts& line) { return line.taxBp > 0; });
    if (lineRates) {
        for (const SoldLineFacts& line : order.lines) {
            if (line.taxBp > 0 && line.taxMinor != 0)
                addRate(line.taxBp, line.taxMinor);
        }
    } else if (const int64_t rest = checkedSub(order.taxMinor, order.serviceTaxMinor); rest > 0) {
        addRate(order.taxBp, rest);
    }
    // Taken from the order and not from the rates added above, so tax that no rate claimed is
    // still in the total.
    addTotal(order.taxMinor);
}

void TaxTally::addRate(int64_t bp, int64_t amount)
{
    m_byRate[bp] = checkedAdd(m_byRate[bp], amount);
}

void TaxTally::addTotal(int64_t amount)
{
    m_total = checkedAdd(m_total, amount);
}

// Adds the total by itself, because it need not equal the sum of the rates.
void TaxTally::merge(const TaxTally& later)
{
    for (const auto& [bp, amount] : later.m_byRate)
        addRate(bp, amount);
    addTotal(later.m_total);
}

TaxCollected TaxTally::finish() const
{
    TaxCollected out;
    for (const auto& [bp, amount] : m_byRate)
        out.byRate.push_back({ bp, amount });
    out.totalMinor = m_total;
    return out;
}

// A void with a valid time leaves the order out altogether. A void whose time is invalid still
// counts by method but not as cash, and an order without a void counts in both.
void PaymentTally::add(const SoldOrderFacts& order)
{
    if (order.voidedAt && !tallyUtcIso(*order.voidedAt).isEmpty())
        return;
    for (const SoldPaymentFacts& payment : order.payments)
        addMethod(payment.methodKey, payment.currencyCode, payment.amountMinor);
    if (order.voidedAt)
        return;
    // Cash taken and change given are kept as two sums, as the change may be in another currency:
    // 5000 in and 1200 back in the same one are netted to 3800 only in finish().
    for (const SoldPaymentFacts& payment : order.payments) {
        if (payment.methodKey != QLatin1String("cash"))
            continue;
        addCashIn(payment.currencyCode, payment.amountMinor);
        // The change handed back did not stay with the shop; left out, it would count as cash
        // taken.
        if (payment.changeMinor > 0)
            addChange(changeCurrencyOf(payment.currencyCode, payment.changeCurrencyCode), payment.changeMinor);
    }
}

// Sums are kept in the order their method and currency first appeared, which encode() writes and
// finish() passes on.
void PaymentTally::addMethod(const QString& methodKey, const QString& currencyCode, int64_t amountMinor)
{
    auto it = std::find_if(m_byMethod.begin(), m_byMethod.end(),
        [&](const Sum& sum) { return sum.methodKey == methodKey && sum.currencyCode == currencyCode; });
    if (it == m_byMethod.end())
        it = m_byMethod.insert(m_byMethod.end(), { methodKey, currencyCode, 0 });
    addTo(it->amountMinor, amountMinor);
}

void PaymentTally::addCashIn(const QString& currencyCode, int64_t amountMinor)
{
    addTo(m_cashIn[currencyCode], amountMinor);
}

void PaymentTally::addChange(const QString& currencyCode, int64_t amountMinor)
{
    addTo(m_changeGiven[currencyCode], amountMinor);
}

void PaymentTally::merge(const PaymentTally& later)
{
    for (const Sum& sum : later.m_byMethod)
        addMethod(sum.methodKey, sum.currencyCode, sum.amountMinor);
    for (const auto& [code, amount] : later.m_cashIn)
        addCashIn(code, amount);
    for (const auto& [code, amount] : later.m_changeGiven)
        addChange(code, amount);
}

// Cash shares come from the drawer's sums and the other methods from the shift summary. Both are
// then converted to the primary currency, given their percentages and sorted.
std::vector<PaymentShare> PaymentTally::finish(const QString& primaryCode, const std::optional<RateContext>& rate) const
{
    // The sums stand in for the payments they add up, so that the shift's rules order and
    // net them as they would the payments themselves.
    ShiftOrder methods;
    // The change is left at 0 because cash totals from this list are skipped further down; change
    // counts only through the cash list.
    for (const Sum& sum : m_byMethod)
        methods.payments.push_back({ sum.methodKey, sum.amountMinor, sum.currencyCode, 0, std::nullopt });
    std::vector<ShiftPayment> cash;
    for (const auto& [code, amount] : m_cashIn)
        cash.push_back({ QStringLiteral("cash"), code, amount, 0, std::nullopt });
    // Change goes in as a payment of amount 0, so a currency that was only handed back appears
    // too, with a negative net.
    for (const auto& [code, amount] : m_changeGiven)
        cash.push_back({ QStringLiteral("cash"), code, 0, amount, code });

    std::vector<PaymentShare> shares;
    // Cash as it stayed in the drawer: what was taken in, less the change given back.
    for (const CashExpectation& drawer : expectedCash(cash, {})) {
        const int64_t net = checkedSub(drawer.cashInMinor, drawer.changeGivenMinor);
        if (net != 0)
            shares.push_back({ QStringLiteral("cash"), drawer.currencyCode, net });
    }
    for (const MethodTotal& total : summarize({ methods }, primaryCode).methodTotals) {
        // Cash has its shares from the drawer already and would otherwise appear twice.
        if (total.methodKey != QLatin1String("cash") && total.amountMinor != 0)
            shares.push_back({ total.methodKey, total.currencyCode, total.amountMinor });
    }
    // Only positive converted shares form the whole, so a currency with more change than intake
    // does not inflate the other percentages.
    int64_t sum = 0;
    for (PaymentShare& share : shares) {
        share.primaryMinor = convertReportAmount(share.amountMinor, share.currencyCode, primaryCode, rate);
        if (share.primaryMinor && *share.primaryMinor > 0)
            sum = checkedAdd(sum, *share.primaryMinor);
    }
    for (PaymentShare& share : shares) {
        if (share.primaryMinor && sum > 0) {
            // Shares of 3000, 1000 and -500 have a whole of 4000 and come to 75, 25 and 0 percent.
            // Each is rounded by itself, so three equal shares show 33 each and add up to 99.
            const int64_t clamped = std::clamp<int64_t>(*share.primaryMinor, 0, sum);
            share.percent = jsRound(double(clamped) * 100.0 / double(sum));
        }
    }
    // Largest first, shares without a conversion last. Two of those compare as equal and the sort
    // is stable, so they keep their order.
    std::stable_sort(shares.begin(), shares.end(), [](const PaymentShare& a, const PaymentShare& b) {
        if (a.primaryMinor.has_value() != b.primaryMinor.has_value())
            return a.primaryMinor.has_value();
        return a.primaryMinor && *a.primaryMinor > *b.primaryMinor;
    });
    return shares;
}

// Stored names are parsed only here, once per product instead of once per line. Place i in
// storedNames belongs to record i of products; an empty place means the record was named when it
// was opened.
std::vector<TopProduct> CurrencySales::finishProducts() &&
{
    for (size_t i = 0; i < storedNames.size() && i < products.size(); ++i) {
        if (storedNames[i])
            products.nameRecord(i, I18nConverter::fromSql(*storedNames[i]));
    }
    return std::move(products).finish();
}

CurrencySales* SalesPart::currency(const QString& code)
{
    for (CurrencySales& sales : m_currencies) {
        if (sales.currencyCode == code)
            return &sales;
    }
    return nullptr;
}

// Adds the currency when it is new, even for a voided order, so a currency may be present with no
// live orders.
CurrencySales& SalesPart::currencyFor(const QString& code)
{
    if (CurrencySales* found = currency(code))
        return *found;
    CurrencySales& sales = m_currencies.emplace_back();
    sales.currencyCode = code;
    return sales;
}

int64_t SalesPart::liveOrders() const
{
    int64_t all = 0;
    for (const CurrencySales& sales : m_currencies)
        all += sales.liveOrders;
    return all;
}

// The set answers whether an id is known; the list keeps the order of first appearance for
// encode() and merge().
void SalesPart::addCodeId(const QString& id)
{
    if (m_codeSeen.contains(id))
        return;
    m_codeSeen.insert(id);
    m_codeIds.push_back(id);
}

// The code id and the currency are taken from voided orders too; products and line counts are not.
void SalesPart::add(const SoldOrderFacts& order, const SoldNames& names)
{
    if (order.promotionCodeId)
        addCodeId(*order.promotionCodeId);
    CurrencySales& sales = currencyFor(order.currencyCode);
    sales.liveOrders += order.voidedAt ? 0 : 1;

    SoldOrder& sold = m_sold;
    toSoldOrder(order, sold);
    sales.profit.add(sold);
    sales.discounts.add(sold);
    if (!sold.isVoided()) {
        sales.lineCount += int64_t(sold.lines.size());
        // One tax amount per line, at the same index as the line.
        const std::vector<int64_t> tax = taxInLines(sold);
        for (size_t i = 0; i < sold.lines.size(); ++i) {
            // True only when the line opened a new product record. Exactly one entry then goes
            // into storedNames, or every later name would move to the wrong product.
            if (!sales.products.add(sold.lines[i], tax[i]))
                continue;
            if (std::optional<QString> stored = names.storedText(i)) {
                sales.storedNames.push_back(std::move(stored));
            } else {
                // The empty entry holds the place, and the record gets its name at once.
                sales.storedNames.emplace_back();
                sales.products.nameOpened(names.nameOf(i));
            }
        }
    }
    sales.tax.add(order);
    sales.payments.add(order);
    if (order.couponCode && !order.couponCode->isEmpty()) {
        sales.coupons.add({ order.promotionCodeId, order.couponCode, order.codeDiscountMinor,
            order.voidedAt ? std::optional<QString>(tallyUtcIso(*order.voidedAt)) : std::nullopt });
    }
}

// Products, methods and currencies already here keep their place and name, and new ones are
// appended, so the order of merging decides which name of a renamed product stays.
void SalesPart::merge(const SalesPart& later)
{
    for (const QString& id : later.m_codeIds)
        addCodeId(id);
    for (const CurrencySales& from : later.m_currencies) {
        CurrencySales& into = currencyFor(from.currencyCode);
        into.liveOrders += from.liveOrders;
        into.lineCount += from.lineCount;
        into.profit.merge(from.profit.sums());
        into.discounts.merge(from.discounts.sums());
        for (size_t i = 0; i < from.products.size(); ++i) {
            const TopProduct& record = from.products.record(i);
            // Quantities are added as whole thousandths, which avoids the rounding drift of adding
            // doubles. A product already known needs no name, so the rest is skipped.
            if (!into.products.addSums(
                    record.productId, from.products.quantityMilli(i), record.revenueMinor, record.profitMinor))
                continue;
            const std::optional<QString> stored = i < from.storedNames.size() ? from.storedNames[i] : std::nullopt;
            into.storedNames.push_back(stored);
            if (!stored)
                into.products.nameOpened(record.nameI18n);
        }
        into.tax.merge(from.tax);
        into.payments.merge(from.payments);
        for (const CouponUsageRow& row : from.coupons.rows())
            into.coupons.addRow(row);
    }
}

// Writes the fields in exactly the order decode() reads them. Adding, removing or moving one needs
// a new SalesPart::kVersion, or older blocks would be read with their values shifted.
QByteArray SalesPart::encode() const
{
    PartWriter out;
    out.byte(kPartForm);
    out.number(m_codeIds.size());
    for (const QString& id : m_codeIds)
        out.text(id);
    out.number(m_currencies.size());
    for (const CurrencySales& sales : m_currencies) {
        out.text(sales.currencyCode);
        out.integer(sales.liveOrders);
        out.integer(sales.lineCount);
        const ProfitTally::Sums& profit = sales.profit.sums();
        for (const int64_t value :
            { profit.revenue, profit.tax, profit.service, profit.cost, profit.orders, profit.withoutCost })
            out.integer(value);
        const DiscountTally::Sums& discounts = sales.discounts.sums();
        for (const int64_t value : { discounts.promo, discounts.manual, discounts.code })
            out.integer(value);
        out.number(sales.products.size());
        for (size_t i = 0; i < sales.products.size(); ++i) {
            const TopProduct& record = sales.products.record(i);
            out.optionalText(record.productId);
            const std::optional<QString> stored = i < sales.storedNames.size() ? sales.storedNames[i] : std::nullopt;
            // A name is written in its stored form whichever way it came, so a decoded part has
            // text for each of its products.
            out.text(stored ? *stored : I18nConverter::toSql(record.nameI18n));
            out.integer(sales.products.quantityMilli(i));
            out.integer(record.revenueMinor);
            out.integer(record.profitMinor);
        }
        out.number(sales.tax.byRate().size());
        for (const auto& [bp, amount] : sales.tax.byRate()) {
            out.integer(bp);
            out.integer(amount);
        }
        out.integer(sales.tax.total());
        out.number(sales.payments.byMethod().size());
        for (const PaymentTally::Sum& sum : sales.payments.byMethod()) {
            out.text(sum.methodKey);
            out.text(sum.currencyCode);
            out.integer(sum.amountMinor);
        }
        // Cash taken first, then change given: the two have the same form, and only their order
        // tells them apart.
        for (const std::map<QString, int64_t>* amounts : { &sales.payments.cashIn(), &sales.payments.changeGiven() }) {
            out.number(amounts->size());
            for (const auto& [code, amount] : *amounts) {
                out.text(code);
                out.integer(amount);
            }
        }
        out.number(sales.coupons.rows().size());
        for (const CouponUsageRow& row : sales.coupons.rows()) {
            out.optionalText(row.codeId);
            out.text(row.code);
            out.integer(row.uses);
            out.integer(row.discountMinor);
        }
    }
    return out.take();
}

// Builds the part by adding the read sums to empty tallies, which leaves them holding just those
// sums. Throws on another version, on bytes that end early and on bytes left over.
SalesPart SalesPart::decode(const QByteArray& bytes)
{
    PartReader in(bytes);
    if (in.byte() != kPartForm)
        PartReader::refuse();
    SalesPart part;
    for (size_t n = in.count(); n > 0; --n)
        part.addCodeId(in.text());
    for (size_t n = in.count(); n > 0; --n) {
        // Appended without a search, because encode() writes each currency once.
        CurrencySales& sales = part.m_currencies.emplace_back();
        sales.currencyCode = in.text();
        sales.liveOrders = in.integer();
        sales.lineCount = in.integer();
        ProfitTally::Sums profit;
        profit.revenue = in.integer();
        profit.tax = in.integer();
        profit.service = in.integer();
        profit.cost = in.integer();
        profit.orders = in.integer();
        profit.withoutCost = in.integer();
        sales.profit.merge(profit);
        DiscountTally::Sums discounts;
        discounts.promo = in.integer();
        discounts.manual = in.integer();
        discounts.code = in.integer();
        sales.discounts.merge(discounts);
        for (size_t products = in.count(); products > 0; --products) {
            const std::optional<QString> id = in.optionalText();
            QString name = in.text();
            const int64_t milli = in.integer();
            const int64_t revenue = in.integer();
            const int64_t profitMinor = in.integer();
            if (sales.products.addSums(id, milli, revenue, profitMinor))
                sales.storedNames.emplace_back(std::move(name));
        }
        for (size_t rates = in.count(); rates > 0; --rates) {
            // Read in a statement of its own: the order in which function arguments are evaluated
            // is not fixed, and two reads in one call could swap rate and amount. The texts below
            // are read first for the same reason.
            const int64_t bp = in.integer();
            sales.tax.addRate(bp, in.integer());
        }
        sales.tax.addTotal(in.integer());
        for (size_t methods = in.count(); methods > 0; --methods) {
            const QString method = in.text();
            const QString code = in.text();
            sales.payments.addMethod(method, code, in.integer());
        }
        for (size_t cash = in.count(); cash > 0; --cash) {
            const QString code = in.text();
            sales.payments.addCashIn(code, in.integer());
        }
        for (size_t change = in.count(); change > 0; --change) {
            const QString code = in.text();
            sales.payments.addChange(code, in.integer());
        }
        for (size_t rows = in.count(); rows > 0; --rows) {
            CouponUsageRow row;
            row.codeId = in.optionalText();
            row.code = in.text();
            row.uses = in.integer();
            row.discountMinor = in.integer();
            sales.coupons.addRow(row);
        }
    }
    // Bytes left over mean the layout did not match, even though each single read succeeded.
    if (!in.atEnd())
        PartReader::refuse();
    return part;
}

// Leaves out orders by the same rule as the first check of PaymentTally::add: a void counts only
// when its time is valid.
void SoldTimeCells::add(const SoldOrderFacts& order)
{
    if (order.voidedAt && !tallyUtcIso(*order.voidedAt).isEmpty())
        return;
    // An order at 10:20 UTC is 620 minutes into the day and falls into quarter 41, which starts at
    // 10:15.
    const int64_t quarter = (order.soldAtMs - m_dayStart) / kCellMs;
    // The start of the day is compared separately, as the division rounds towards zero: an order
    // one millisecond too early would otherwise land in quarter 0.
    if (order.soldAtMs < m_dayStart || quarter >= 96)
        throw ArgumentError(QStringLiteral("soldAtMs"), QString::number(order.soldAtMs), QStringLiteral("Anderer Tag"));
    Sums& sums = m_cells[{ order.currencyCode, quarter }];
    ++sums.orders;
    addTo(sums.totalMinor, order.totalMinor);
    addTo(sums.taxMinor, order.taxMinor);
}

QByteArray SoldTimeCells::encode() const
{
    PartWriter out;
    out.byte(kCellsForm);
    out.number(m_cells.size());
    for (const auto& [key, sums] : m_cells) {
        out.text(key.first);
        out.number(static_cast<uint64_t>(key.second));
        out.integer(sums.orders);
        out.integer(sums.totalMinor);
        out.integer(sums.taxMinor);
    }
    return out.take();
}

// Cells are handed over while they are being read, so a refusal may come after some of them have
// reached `cell`; the caller has to discard those.
void SoldTimeCells::visit(const QByteArray& bytes, int64_t dayStartMs, const CellVisitor& cell)
{
    PartReader in(bytes);
    if (in.byte() != kCellsForm)
        PartReader::refuse();
    for (size_t n = in.count(); n > 0; --n) {
        const QString code = in.text();
        const uint64_t quarter = in.number();
        if (quarter >= 96)
            PartReader::refuse();
        const int64_t orders = in.integer();
        const int64_t total = in.integer();
        const int64_t tax = in.integer();
        // The time given is the start of the quarter hour, not that of any order in it.
        cell(dayStartMs + int64_t(quarter) * kCellMs, code, orders, total, tax);
    }
    if (!in.atEnd())
        PartReader::refuse();
}

} // namespace tarlex::reports
