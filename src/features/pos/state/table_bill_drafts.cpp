/*
 * Carries a table's order through three forms: cart lines become a round to store, sent rounds
 * become cart lines again, and the cart being paid becomes a settlement. The arithmetic is left to
 * the cart's totals and the sale draft builder; the functions here decide which discounts, tax
 * rates and fees enter each calculation. Amounts that belong to the whole bill are kept out of the
 * rounds and come in with the cart that is paid, so they count once.
 */
#include "features/pos/state/table_bill_drafts.h"

#include "features/pos/state/payment_session.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/state/sale_draft_builder.h"

namespace tarlex::pos {

namespace {

// A sent bill line as the till shows and prices it.
PosCartLine billLineFrom(const OrderItemRow& item, const TableBill& bill)
{
    PosCartLine line;
    line.id = item.id;
    // An item without a product gets an empty product id, and for the same reason the foreign
    // price test further down checks the id before using it.
    line.productId = item.productId.value_or(QString());
    line.nameI18n = item.productNameI18n;
    line.unitKey = QStringLiteral("piece");
    line.unitPriceMinor = item.unitPriceMinor;
    line.quantityMilli = item.quantityMilli;
    line.discountMinor = item.discountMinor;
    // The discount stays the fixed amount stored with the item; a percentage next to it would
    // bring in a second discount.
    line.discountBp = 0;
    line.isDiscountAllowed = false;
    line.stockMilli = 0;
    line.priceFromLabel = false;
    line.foreignPriced = item.productId && bill.foreignPricedProductIds.count(*item.productId) > 0;
    // Takes the item's stored rate, so a later change of the till's tax leaves lines already sent
    // as they were.
    line.taxBp = item.taxBp;
    line.stockTracked = false;
    line.packQty = item.packQty;
    line.packNameKey = item.packNameKey;
    line.packLabel = item.packLabel;
    line.unitDecimal = false;
    line.promoUnitMinor = 0;
    return line;
}

// A line still in the till's cart, as it joins the bill: priced and taxed as it would be sent.
PosCartLine newBillLineFrom(const PosCartLine& source, const PosTax& tax)
{
    PosCartLine line;
    line.id = source.id;
    line.productId = source.productId;
    line.nameI18n = source.nameI18n;
    line.unitKey = source.unitKey;
    line.unitPriceMinor = source.unitPriceMinor;
    line.quantityMilli = source.quantityMilli;
    line.discountMinor = source.discountMinor;
    line.discountBp = 0;
    line.isDiscountAllowed = source.isDiscountAllowed;
    line.costMinor = source.costMinor;
    line.stockMilli = 0;
    line.priceFromLabel = false;
    line.foreignPriced = source.foreignPriced;
    // The rate is settled here because the bill's tax has a default of 0: a line relying on the
    // till's default rate would otherwise lose it once it is priced with billTaxOf.
    line.taxBp = tax.rateFor(source.taxBp);
    line.stockTracked = false;
    line.packQty = source.packQty;
    line.packNameKey = source.packNameKey;
    line.packLabel = source.packLabel;
    line.unitDecimal = false;
    line.promotionId = source.promotionId;
    line.promoUnitMinor = source.promoUnitMinor;
    return line;
}

} // namespace

std::vector<SaleLineDraft> roundLinesFrom(const PosCart& cart, const PosTax& tax)
{
    // Without the cart discount (and so without its approval) and without the service fee:
    // both belong to the bill as a whole and are charged once, when it is paid.
    PosCart undiscounted = cart;
    // Only the copy is changed; the caller's cart keeps its discount for the payment. With lines
    // of 6000 and 4000 and a cart discount of 1000, the round holds 6000 and 4000, not 5400 and
    // 3600.
    undiscounted.cartDiscountMinor = 0;
    undiscounted.cartDiscountBp = 0;
    undiscounted.discountApprovedBy = std::nullopt;
    undiscounted.discountApprovedBp = 0;
    const PosTax lineTax = tax.withoutService();
    // The totals must come from the same stripped cart as the lines, or the drafts would take up
    // shares of the discount again.
    return saleLineDrafts(undiscounted, undiscounted.totals(&lineTax));
}

TableRoundDraft buildRoundDraft(const PosCart& cart, const QString& cashierId, PosChannel channel,
    const QString& roundId, const PosTax& tax, const std::optional<QString>& terminalId,
    const std::optional<QString>& deviceId, const std::optional<QString>& shiftId, const QString& tableId)
{
    TableRoundDraft draft;
    draft.roundId = roundId;
    draft.tableId = tableId;
    draft.userId = cashierId;
    draft.lines = roundLinesFrom(cart, tax);
    draft.shiftId = shiftId;
    draft.terminalId = terminalId;
    draft.originDeviceId = deviceId;
    draft.channelKey = posChannelKey(channel);
    return draft;
}

PosCartPtr tableBillCart(const std::optional<TableBill>& bill, const PosCart& cart, const PosTax& tax, bool withNew)
{
    // Starts from an empty cart, so whatever is not copied below keeps its default. Without a bill
    // and without new lines the result has no lines but still carries the customer, discount and
    // table.
    PosCart out;
    if (bill) {
        for (const BillRound& round : bill->rounds) {
            for (const OrderItemRow& item : round.items)
                out.lines.push_back(billLineFrom(item, *bill));
        }
    }
    if (withNew) {
        for (const PosCartLine& line : cart.lines)
            out.lines.push_back(newBillLineFrom(line, tax));
    }
    out.customer = cart.customer;
    // The discount is set on the combined cart, so it applies to the sent lines as well and not
    // just to those still in the till.
    out.cartDiscountMinor = cart.cartDiscountMinor;
    out.cartDiscountBp = cart.cartDiscountBp;
    out.discountApprovedBy = cart.discountApprovedBy;
    out.discountApprovedBp = cart.discountApprovedBp;
    out.tableId = cart.tableId;
    return makeCart(std::move(out));
}

TableRoundDraft buildRoundDraft(const PosCart& cart, const QString& cashierId, PosChannel channel,
    const QString& roundId, const PosSetup& setup, const std::optional<QString>& shiftId, const QString& tableId)
{
    return buildRoundDraft(
        cart, cashierId, channel, roundId, setup.tax(), setup.terminalId, setup.deviceId, shiftId, tableId);
}

PosTax billTaxOf(const PosSetup& setup)
{
    return billTaxOf(setup.tax(), setup.store.taxInclusive);
}

PosTax billTaxOf(const PosTax& tillTax, bool taxInclusive)
{
    PosTax tax;
    // On even when the till's own tax is off, so that lines sent with a rate are still taxed at
    // it.
    tax.enabled = true;
    tax.rateBp = 0;
    tax.inclusive = taxInclusive;
    // The fee and its tax come from the till as it is now, since the rounds were stored without
    // them.
    tax.serviceFeeBp = tillTax.serviceFeeBp;
    tax.serviceTaxBp = tillTax.serviceTaxBp;
    tax.serviceFeeFixedMinor = tillTax.serviceFeeFixedMinor;
    return tax;
}

TableSettlementDraft buildTableSettlement(const PosCart& cart, const PosTax& tax, const QString& cashierId,
    const std::vector<QString>& roundIds, const PaymentSession& session, const std::optional<QString>& shiftId,
    const QString& tableId, const std::optional<QString>& terminalId)
{
    // The bill goes through the same builder as an ordinary sale, and the settlement copies its
    // figures instead of working them out again, so subtotal, tax, fee and payments stay
    // consistent with each other.
    const SaleDraft sale = buildSaleDraft(cart, cashierId, session, shiftId, tax, terminalId);
    TableSettlementDraft draft;
    draft.settlementId = sale.id;
    draft.tableId = tableId;
    // These are the rounds the caller names, not ones derived from the cart, so they must be the
    // rounds whose lines the cart holds.
    draft.roundIds = roundIds;
    draft.cashierId = cashierId;
    draft.payments = sale.payments;
    draft.subtotalMinor = sale.subtotalMinor;
    draft.totalMinor = sale.totalMinor;
    draft.shiftId = shiftId;
    draft.terminalId = terminalId;
    draft.customerId = sale.customerId;
    draft.discountMinor = sale.discountMinor;
    draft.discountBp = sale.discountBp;
    draft.taxMinor = sale.taxMinor;
    draft.taxBp = sale.taxBp;
    draft.roundingMinor = sale.roundingMinor;
    draft.secondaryCurrencyCode = sale.secondaryCurrencyCode;
    draft.secondaryTotalMinor = sale.secondaryTotalMinor;
    draft.rateMicros = sale.rateMicros;
    draft.paymentStatusKey = sale.paymentStatusKey;
    draft.debtMinor = sale.debtMinor;
    draft.discountApprovedByUserId = sale.discountApprovedByUserId;
    draft.serviceFeeBp = sale.serviceFeeBp;
    draft.serviceFeeMinor = sale.serviceFeeMinor;
    draft.serviceTaxBp = sale.serviceTaxBp;
    draft.serviceTaxMinor = sale.serviceTaxMinor;
    // Line tax is passed on by line id, not by position. Ids must be unique in the cart, as a
    // repeated one would keep only the last tax.
    for (const SaleLineDraft& line : sale.lines)
        draft.lineTaxMinor[line.id] = line.taxMinor;
    return draft;
}

} // namespace tarlex::pos
