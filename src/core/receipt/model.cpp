/*
 * Turns an order with its lines, payments and store data into the ReceiptDoc that gets printed.
 * buildReceipt drives the work and the helpers each supply one block: tax, pack, footer or names.
 * Order matters inside it: lines are sorted before tax and layout use them, and the tax block must
 * exist before the VAT number is chosen. Amounts are integers in minor units, with the larger sums
 * and products taken in 128 bits and narrowed afterwards.
 */
#include "core/receipt/model.h"

#include "core/back_office/shift.h"
#include "core/errors.h"
#include "core/format/number.h"
#include "core/js_string.h"
#include "core/money/checked_math.h"
#include "core/sale/cart.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace tarlex {

namespace {

std::optional<QString> localizedValue(const std::optional<LocalizedText>& text, const QString& code)
{
    if (!text)
        return std::nullopt;
    if (const QString* value = localizedEntry(*text, code))
        return *value;
    return std::nullopt;
}

Int128 pow10(int exponent)
{
    return static_cast<Int128>(pow10Int64(exponent));
}

std::optional<ReceiptTax> taxBreakdown(
    const ReceiptOrderInput& order, const std::vector<const ReceiptItemInput*>& items)
{
    const int64_t fee = order.serviceFeeMinor;
    // A service tax rate without a fee is ignored, so it cannot force a breakdown by rate.
    const int64_t serviceRate = (fee >= 1 && order.serviceTaxBp >= 1) ? order.serviceTaxBp : 0;
    const bool perRate = serviceRate > 0 || std::any_of(items.begin(), items.end(), [](const ReceiptItemInput* item) {
        return item->taxBp.value_or(0) > 0;
    });
    const int64_t tax = order.taxMinor;
    // Lines with a rate still give a breakdown when the tax itself is 0.
    if (!perRate && tax < 1)
        return std::nullopt;

    ReceiptTax result;
    const Int128 onTop = static_cast<Int128>(order.subtotalMinor) + fee + tax - order.discountMinor;
    // Derived from the amounts, not read from a flag. Subtotal 1000 and tax 190 with total 1190
    // means tax on top; with total 1000 the tax is already contained.
    result.inclusive = !(tax >= 1 && static_cast<Int128>(order.totalMinor) == onTop);

    // No line or fee has a rate of its own, so one entry at the order's rate covers everything.
    // With 1000 inclusive and tax 160 its net is 840.
    if (!perRate) {
        int64_t net = narrowToInt64(static_cast<Int128>(order.subtotalMinor) + fee - order.discountMinor);
        if (result.inclusive)
            net = checkedSub(net, tax);
        result.rates.push_back(ReceiptTaxRate { std::max<int64_t>(order.taxBp, 0), net, tax });
        return result;
    }

    std::vector<int64_t> weights;
    Int128 weightSum = 0;
    for (const ReceiptItemInput* item : items) {
        weights.push_back(item->subtotalMinor);
        weightSum += item->subtotalMinor;
    }
    // Takes in the order discount plus any gap between the line sum and the stored subtotal, so
    // that the line nets add up to subtotal minus discount. Lines of 600 and 400 with subtotal
    // 1000 and discount 100 spread 100 as 60 and 40, leaving 540 and 360.
    const int64_t spread = narrowToInt64(weightSum + order.discountMinor - order.subtotalMinor);
    // An order with a taxed fee but no lines has nothing to spread over.
    const std::vector<int64_t> shares
        = weights.empty() ? std::vector<int64_t> {} : allocateLargestRemainder(spread, weights);
    struct Group {
        int64_t net = 0;
        int64_t tax = 0;
    };
    // The map sorts by rate, so the receipt lists rates in ascending order, starting with 0 for
    // untaxed lines.
    std::map<int64_t, Group> groups;
    for (size_t i = 0; i < items.size(); ++i) {
        const int64_t rate = items[i]->taxBp.value_or(0) >= 1 ? *items[i]->taxBp : 0;
        Group& group = groups[rate];
        group.net = checkedAdd(group.net, checkedSub(items[i]->subtotalMinor, shares[i]));
        group.tax = checkedAdd(group.tax, items[i]->taxMinor.value_or(0));
    }
    // The fee joins the lines that share its rate, or the 0 group when it has none, and takes no
    // share of the discount.
    if (fee > 0) {
        Group& group = groups[serviceRate];
        group.net = checkedAdd(group.net, fee);
        group.tax = checkedAdd(group.tax, order.serviceTaxMinor);
    }
    // Group nets still contain the tax when prices include it; it is taken out once per rate here.
    for (const auto& [rate, group] : groups)
        result.rates.push_back(
            ReceiptTaxRate { rate, result.inclusive ? checkedSub(group.net, group.tax) : group.net, group.tax });
    return result;
}

std::vector<QString> footerLines(const BuildReceiptInput& input)
{
    const auto& footer = input.store.footerI18n;
    // The receipt's language comes first, then Arabic, then English.
    std::optional<QString> text = localizedValue(footer, input.locale);
    if (!text)
        text = localizedValue(footer, QStringLiteral("ar"));
    if (!text)
        text = localizedValue(footer, QStringLiteral("en"));
    QStringList entries = text.value_or(QString()).split(QLatin1Char('\n'));
    // The order's note follows the store's text and is added whole, so its inner line breaks stay
    // within one entry.
    entries.push_back(input.order.receiptNotes.value_or(QString()));
    std::vector<QString> out;
    for (const QString& entry : entries) {
        QString trimmed = jsTrim(entry);
        if (!trimmed.isEmpty())
            out.push_back(std::move(trimmed));
    }
    return out;
}

std::optional<QString> latinName(const ReceiptStoreInput& store)
{
    for (const QString& code : { QStringLiteral("en"), QStringLiteral("de") }) {
        // A blank English header does not end the search; German is tried next.
        if (auto name = jsTrimmedOrNone(localizedValue(store.headerI18n, code)))
            return name;
    }
    return std::nullopt;
}

std::optional<Pack> linePack(const ReceiptItemInput& item)
{
    // A quantity of 1 or less is no pack. buildReceipt relies on the same limit to show either a
    // pack or a unit, never both.
    if (!item.packQty || *item.packQty <= 1)
        return std::nullopt;
    auto raw
        = [](const std::optional<QString>& text) { return text ? RawValue(text->toStdString()) : RawValue(nullptr); };
    if (auto pack = storedLevels(raw(item.packLabel), raw(item.packNameKey), RawValue(*item.packQty)).pack)
        return pack;
    // If the stored label and name key yield no pack, the quantity still prints, as a carton.
    return Pack { *item.packQty, QStringLiteral("carton"), std::nullopt };
}

} // namespace

int64_t numberCost(const QString& text)
{
    // Estimates printed width: a digit costs 10, a separator 5, an invisible direction mark
    // nothing, anything else 6. "1,234.50" has six digits and two separators and costs 70.
    int64_t cost = 0;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            cost += 10;
        else if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            cost += 5;
        else if (c.unicode() == 0x200E || c.unicode() == 0x200F)
            cost += 0;
        else
            cost += 6;
    }
    return cost;
}

int64_t toOrderCurrency(int64_t amountMinor, const QString& amountCurrency, const MinorDigitsOf& minorDigitsOf,
    const QString& orderCurrency, std::optional<int64_t> rateMicros, const std::optional<QString>& secondaryCurrency)
{
    // Tested before the rate, so amounts already in the order's currency need neither a rate nor
    // minorDigitsOf.
    if (amountCurrency == orderCurrency)
        return amountMinor;
    // Also keeps the division by the rate below from dividing by zero.
    if (!rateMicros || *rateMicros == 0)
        return 0;
    if (!minorDigitsOf)
        throw ArgumentError(QStringLiteral("minorDigitsOf"), QString(), QStringLiteral("fehlt"));
    const int64_t rate = *rateMicros;
    const int exponent = minorDigitsOf(orderCurrency) - minorDigitsOf(amountCurrency);
    // 10^E multiplies the numerator, 10^-E the divisor: the amount is never divided
    // before it is multiplied, so no minor units are lost on the way.
    const Int128 up = exponent >= 0 ? pow10(exponent) : 1;
    const Int128 down = exponent < 0 ? pow10(-exponent) : 1;
    const Int128 amount = static_cast<Int128>(amountMinor);
    // The rate counts order currency per unit of second currency, in millionths, so
    // second-currency amounts are multiplied. 1050 (two digits) at a rate of 15000 into a currency
    // without minor digits is 1050 * 15000000000 / 100000000 = 157500.
    if (secondaryCurrency && amountCurrency == *secondaryCurrency) {
        const Int128 divisor = checkedMul128(1'000'000, down);
        const Int128 numerator = checkedAdd128(checkedMul128(checkedMul128(amount, up), rate), divisor / 2);
        return narrowToInt64(numerator / divisor);
    }
    // Any other currency goes the opposite way and is divided by the rate: 157500 without minor
    // digits at the same rate becomes 1050 with two. Half the divisor is added first, so positive
    // amounts round half up.
    const Int128 divisor = checkedMul128(rate, down);
    const Int128 numerator = checkedAdd128(checkedMul128(checkedMul128(amount, up), 1'000'000), divisor / 2);
    return narrowToInt64(numerator / divisor);
}

std::optional<QString> frozenVatNumber(bool carriesTax, const std::optional<QString>& storeVatNumber)
{
    if (!carriesTax)
        return std::nullopt;
    // An empty text differs from no value: buildReceipt takes a set order.vatNumber, even an empty
    // one, before the store's present number.
    return storeVatNumber ? jsTrim(*storeVatNumber) : QString();
}

ReceiptDoc buildReceipt(const BuildReceiptInput& input)
{
    const ReceiptOrderInput& order = input.order;
    const ReceiptStoreInput& store = input.store;
    ReceiptDoc doc;
    doc.locale = input.locale;

    // The part of the discount that came from a code.
    const int64_t code = order.codeDiscountMinor.value_or(0);
    // Capped by the whole discount, so the remainder shown as ordinary discount cannot go
    // negative: a code worth 500 on a discount of 300 counts as 300 and leaves 0.
    const int64_t couponPart = code < 1 ? 0 : std::min(code, std::max<int64_t>(order.discountMinor, 0));

    // Amount left on the customer's debt.
    if (order.paymentStatusKey != QLatin1String("paid")) {
        // Debt payments may be in different currencies, so each is converted before it is added.
        int64_t due = 0;
        for (const ReceiptPaymentInput& payment : input.payments) {
            if (payment.methodKey != QLatin1String("debt"))
                continue;
            due = checkedAdd(due,
                toOrderCurrency(payment.amountMinor, payment.currencyCode, input.minorDigitsOf, order.currencyCode,
                    payment.rateMicros, order.secondaryCurrencyCode));
        }
        if (due >= 1)
            doc.due = ReceiptDue { order.currencyCode, due };
    }

    // Change: the first payment that gave some.
    for (const ReceiptPaymentInput& payment : input.payments) {
        if (payment.changeMinor > 0) {
            doc.change = ReceiptChange { changeCurrencyOf(payment.currencyCode, payment.changeCurrencyCode),
                payment.changeMinor };
            break;
        }
    }

    // Print order, stable by sortOrder.
    std::vector<const ReceiptItemInput*> items;
    // Pointers into input.items avoid copying the lines; the input has to outlive them, which
    // holds within this call.
    for (const ReceiptItemInput& item : input.items)
        items.push_back(&item);
    std::stable_sort(items.begin(), items.end(),
        [](const ReceiptItemInput* a, const ReceiptItemInput* b) { return a->sortOrder < b->sortOrder; });

    // Tax.
    doc.tax = taxBreakdown(order, items);

    // Second-currency total.
    std::optional<ReceiptSecondaryTotal> secondary;
    if (order.secondaryCurrencyCode && !order.secondaryCurrencyCode->isEmpty() && order.secondaryTotalMinor) {
        const QString& second = *order.secondaryCurrencyCode;
        const bool foreignItem = std::any_of(items.begin(), items.end(), [&](const ReceiptItemInput* item) {
            return item->priceCurrency && !item->priceCurrency->isEmpty() && *item->priceCurrency != order.currencyCode;
        });
        const bool paidInSecond = std::any_of(input.payments.begin(), input.payments.end(),
            [&](const ReceiptPaymentInput& p) { return p.currencyCode == second; });
        // A stored second total alone is not enough: a line must be priced in a foreign currency
        // or a payment made in the second one.
        if (foreignItem || paidInSecond)
            secondary = ReceiptSecondaryTotal { second, *order.secondaryTotalMinor, order.rateMicros.value_or(0) };
    }

    // Widest quantity, price and line total, for the layout.
    const int digits = input.minorDigitsOf ? input.minorDigitsOf(order.currencyCode) : 0;
    // Each maximum may come from a different line, since a column has to fit its widest entry.
    int64_t qtyCost = 0;
    int64_t priceCost = 0;
    int64_t totalCost = 0;
    for (const ReceiptItemInput* item : items) {
        qtyCost = std::max(qtyCost, numberCost(jsNumberText(item->quantity)));
        priceCost = std::max(priceCost, numberCost(formatMinorPlain(item->unitPriceMinor, input.locale, digits)));
        totalCost = std::max(totalCost, numberCost(formatMinorPlain(item->subtotalMinor, input.locale, digits)));
    }

    // Store block.
    const std::optional<QString> header = jsTrimmedOrNone(localizedValue(store.headerI18n, input.locale));
    doc.store.name = header ? *header : store.name;
    doc.store.latinName = latinName(store);
    doc.store.phone = store.phone;
    doc.store.address = store.address;
    // A receipt without a tax block shows no VAT number, even if the store has one.
    if (doc.tax)
        doc.store.vatNumber = jsTrimmedOrNone(order.vatNumber ? order.vatNumber : store.vatNumber);

    // Meta block.
    doc.meta.invoiceNumber = order.invoiceNumber;
    doc.meta.demo = input.demo;
    doc.meta.createdAtIso = order.createdAtIso;
    doc.meta.timezone = store.timezone;
    if (input.cashier)
        doc.meta.cashierName = input.cashier->name;
    doc.meta.terminalName = input.terminalName;
    doc.meta.copy = input.copy;
    doc.meta.voidedAtIso = order.voidedAtIso;
    doc.meta.voidReason = order.voidReason;

    // Lines.
    for (const ReceiptItemInput* item : items) {
        ReceiptLineItem line;
        line.nameI18n = item->nameI18n;
        line.quantity = item->quantity;
        line.unitPriceMinor = item->unitPriceMinor;
        line.subtotalMinor = item->subtotalMinor;
        line.discountMinor = item->discountMinor;
        line.promoDiscountMinor = std::max<int64_t>(item->promoDiscountMinor, 0);
        line.pack = linePack(*item);
        if (item->unitKey && !item->unitKey->isEmpty() && *item->unitKey != QLatin1String("piece")
            && item->packQty.value_or(1) < 2) {
            line.unitKey = item->unitKey;
            line.unitName = item->unitName;
        }
        doc.lines.push_back(std::move(line));
    }

    // Layout.
    const bool narrow = store.paperMm == 58;
    // Wide paper goes stacked only above 180. A quantity "12" (20) with price and total
    // "1,250,000" (80 each) makes exactly 180 and keeps columns; "120" makes 190 and stacks.
    doc.layout
        = (narrow || qtyCost + priceCost + totalCost > 180) ? ReceiptItemsLayout::stacked : ReceiptItemsLayout::columns;

    // Totals.
    doc.totals.currencyCode = order.currencyCode;
    doc.totals.subtotalMinor = order.subtotalMinor;
    // The coupon has its own entry, so its part is taken out here to avoid showing it twice.
    doc.totals.discountMinor = checkedSub(order.discountMinor, couponPart);
    doc.totals.totalMinor = order.totalMinor;
    doc.totals.secondary = secondary;
    if (order.serviceFeeMinor != 0)
        doc.totals.service = ReceiptService { order.serviceFeeBp, order.serviceFeeMinor };
    // Total 1003 with rounding 3 shows -3 and the rounded amount 1000; the total itself stays
    // 1003.
    if (order.roundingMinor != 0)
        doc.totals.rounding
            = ReceiptRounding { checkedNeg(order.roundingMinor), checkedSub(order.totalMinor, order.roundingMinor) };
    if (couponPart >= 1)
        doc.totals.coupon = ReceiptCoupon { order.couponCode.value_or(QString()), couponPart };

    // Payments.
    for (const ReceiptPaymentInput& payment : input.payments)
        doc.payments.push_back(ReceiptPaymentLine { payment.methodKey, payment.currencyCode, payment.amountMinor });

    doc.customer = input.customer;
    // Fulfilment; a damaged stored value reads as a plain sale.
    if (order.fulfillment)
        doc.fulfillment = parseFulfillment(*order.fulfillment);
    // Footer.
    doc.footerLines = footerLines(input);
    return doc;
}

size_t qHash(const ReceiptSecondaryTotal& total, size_t seed) noexcept
{
    // Equal totals must hash alike, so only values that equality compares belong in here.
    return qHashMulti(seed, total.currencyCode, total.totalMinor, total.rateMicros);
}

QString toString(const ReceiptSecondaryTotal& total)
{
    return QStringLiteral("ReceiptSecondaryTotal(%1, %2, %3)")
        .arg(total.currencyCode)
        .arg(total.totalMinor)
        .arg(total.rateMicros);
}

QString toString(const ReceiptTaxRate& rate)
{
    // Net stands left of the arrow and tax right, both in minor units: "ReceiptTaxRate(1900 bp:
    // 1000 → 190)".
    return QStringLiteral("ReceiptTaxRate(%1 bp: %2 → %3)").arg(rate.rateBp).arg(rate.netMinor).arg(rate.taxMinor);
}

QString toString(const ReceiptDue& due)
{
    return QStringLiteral("ReceiptDue(%1, %2)").arg(due.currencyCode).arg(due.amountMinor);
}

} // namespace tarlex
