/*
 * Turns a paid cart and its payment session into one SaleDraft. buildSaleDraft works out the
 * cart's totals once, checks them against the session's total, and passes the same totals on to
 * the lines and the sale's figures, so that these agree with each other. The payments come from
 * the session's tenders and its settlement, which are read as they stand, so the session must be
 * final by then. Amounts are whole minor units, and a remaining debt appears both as a payment of
 * its own and in the draft's debtMinor.
 */
#include "features/pos/state/sale_draft_builder.h"

#include "core/errors.h"
#include "core/money/format.h"
#include "core/sale/cart.h"
#include "core/sale/promotion.h"
#include "features/pos/state/payment_session.h"

#include <algorithm>

namespace tarlex::pos {

namespace {

const QString kDraftDebt = QStringLiteral("debt");

} // namespace

std::vector<SaleLineDraft> saleLineDrafts(const PosCart& cart, const CartTotals& totals)
{
    // Lines and totals are paired by index below, so a different count would give lines another
    // line's tax or read past the end.
    if (totals.lines.size() != cart.lines.size())
        throw ArgumentError(QStringLiteral("totals"), QString::number(totals.lines.size()),
            QStringLiteral("Summen gehören nicht zu diesem Warenkorb"));
    std::vector<SaleLineDraft> out;
    out.reserve(cart.lines.size());
    for (size_t i = 0; i < cart.lines.size(); ++i) {
        const PosCartLine& line = cart.lines[i];
        const CartLine priced = line.toCartLine();
        // The line priced with a discount of 0; this is the most that its discount can take off.
        const int64_t gross = lineSubtotal(priced.copyWith(std::nullopt, std::nullopt, 0));
        SaleLineDraft draft;
        draft.id = line.id;
        draft.productId = line.productId;
        draft.productNameI18n = line.nameI18n;
        draft.quantityMilli = line.quantityMilli;
        draft.unitPriceMinor = line.unitPriceMinor;
        draft.subtotalMinor = lineSubtotal(priced);
        // With a gross of 500, a discount of 700 is recorded as 500 and one of -50 as 0.
        draft.discountMinor = std::clamp<int64_t>(line.discountMinor, 0, gross);
        // Tax is taken from the totals, not worked out again, so that the lines match the tax the
        // cart was charged.
        draft.taxMinor = totals.lines[i].taxMinor;
        draft.taxBp = totals.lines[i].taxBp;
        draft.costMinor = line.costMinor;
        draft.packQty = line.packQty;
        draft.packNameKey = line.packNameKey;
        draft.packLabel = line.packLabel;
        draft.promotionId = line.promotionId;
        // The quantity is passed on in whole units, so 1500 thousandths become 1.5. Without a
        // promotion amount per unit or without a quantity there is no promotion discount.
        draft.promoDiscountMinor = line.promoUnitMinor > 0 && line.quantityMilli > 0
            ? promoLineDiscountMinor(line.promoUnitMinor, static_cast<double>(line.quantityMilli) / 1000.0)
            : 0;
        out.push_back(std::move(draft));
    }
    return out;
}

namespace {

// The tender the change came out of: the last cash tender, else the last tender.
const TenderEntry* draftChangeTender(const std::vector<const TenderEntry*>& paying)
{
    // Searching from the back, cash followed by card gives the cash tender, and two cards give the
    // second one.
    for (auto it = paying.rbegin(); it != paying.rend(); ++it) {
        if ((*it)->isCash())
            return *it;
    }
    return paying.empty() ? nullptr : paying.back();
}

// One payment per tender that pays, the change recorded once, on the tender it came out of;
// then the debt, when the sale leaves one.
std::vector<SalePaymentDraft> salePaymentDrafts(const PaymentSession& session, const Settlement& settlement)
{
    std::vector<const TenderEntry*> paying;
    for (const TenderEntry& entry : session.tenders()) {
        // Debt tenders are left out because the debt is added once at the end, from the
        // settlement; taking both would book it twice.
        if (!entry.isDebt() && PaymentSession::amountOf(entry) > 0)
            paying.push_back(&entry);
    }
    const TenderEntry* changeTender = draftChangeTender(paying);
    const int64_t change = session.changeInChangeCurrency();
    std::vector<SalePaymentDraft> payments;
    for (const TenderEntry* entry : paying) {
        // Compared by address, not by content, so that of two identical cash tenders only one
        // carries the change.
        const bool carriesChange = entry == changeTender;
        SalePaymentDraft payment;
        payment.methodKey = entry->method;
        payment.currencyCode = entry->currency;
        payment.amountMinor = PaymentSession::amountOf(*entry);
        // Change is not subtracted here: 1000 in cash with 250 change is recorded as amount 1000,
        // tendered 1000 and change 250. Tenders other than cash have no tendered amount.
        payment.tenderedMinor = entry->isCash() ? std::optional<int64_t>(payment.amountMinor) : std::nullopt;
        payment.changeMinor = carriesChange ? change : 0;
        payment.changeCurrencyCode
            = carriesChange && change > 0 ? std::optional<QString>(session.changeCurrency()) : std::nullopt;
        // A rate is recorded only for a tender in another currency than the sale's.
        payment.rateMicros = entry->currency != session.currency() ? session.rateMicros() : std::nullopt;
        payments.push_back(std::move(payment));
    }
    if (settlement.debtMinor > 0) {
        SalePaymentDraft debt;
        debt.methodKey = kDraftDebt;
        debt.currencyCode = session.currency();
        debt.amountMinor = settlement.debtMinor;
        payments.push_back(std::move(debt));
    }
    return payments;
}

// The sale's figures from the cart's totals: discounts, tax, service, the second currency,
// the coupon.
void addDraftTotals(SaleDraft& draft, const PosCart& cart, const CartTotals& totals, const PaymentSession& session)
{
    draft.subtotalMinor = totals.subtotalMinor;
    draft.totalMinor = totals.totalMinor;
    if (cart.customer)
        draft.customerId = cart.customer->id;
    draft.discountMinor = totals.discountMinor;
    draft.discountBp = cart.cartDiscountBp;
    draft.taxMinor = totals.taxMinor;
    // Without a single rate for the whole sale this is 0; the rates are then found on the lines.
    draft.taxBp = singleTaxBp(totals).value_or(0);
    // Second currency, converted total and rate are set together or not at all, so a draft does
    // not carry a converted total without its rate.
    if (session.rateMicros() && session.secondary()) {
        draft.secondaryCurrencyCode = session.secondary();
        draft.secondaryTotalMinor
            = convertToBase(totals.totalMinor, *session.secondary(), session.currency(), *session.rateMicros());
        draft.rateMicros = session.rateMicros();
    }
    // The approver belongs to discounts other than the coupon's. With a discount of 500, all of it
    // from the code, nobody is recorded; with 300 from the code, the other 200 keep the approver.
    if (totals.discountMinor - totals.codeDiscountMinor >= 1)
        draft.discountApprovedByUserId = cart.discountApprovedBy;
    draft.serviceFeeBp = totals.serviceFeeBp;
    draft.serviceFeeMinor = totals.serviceFeeMinor;
    draft.serviceTaxBp = totals.serviceTaxBp;
    draft.serviceTaxMinor = totals.serviceTaxMinor;
    draft.fulfillment = cart.fulfillment;
    // A coupon in the cart that took nothing off is not recorded as used in this sale.
    if (totals.codeDiscountMinor >= 1 && cart.coupon) {
        draft.promotionCodeId = cart.coupon->codeId;
        draft.couponCode = cart.coupon->code;
    }
    draft.codeDiscountMinor = totals.codeDiscountMinor;
}

} // namespace

SaleDraft buildSaleDraft(const PosCart& cart, const QString& cashierId, const PaymentSession& session,
    const std::optional<QString>& shiftId, const PosTax& tax, const std::optional<QString>& terminalId,
    PosChannel channel, const std::optional<QString>& deviceId)
{
    const CartTotals totals = cart.totals(&tax);
    // The settlement's paid, change and debt were worked out for the session's total; booked
    // against another total they would be wrong figures.
    if (session.total() != totals.totalMinor)
        throw StateError(QStringLiteral("Zahlung passt nicht zum Warenkorb: ") + QString::number(session.total())
            + QStringLiteral(" statt ") + QString::number(totals.totalMinor));
    const Settlement settlement = session.settlement();

    SaleDraft draft;
    draft.id = session.id();
    draft.cashierId = cashierId;
    draft.currencyCode = session.currency();
    draft.lines = saleLineDrafts(cart, totals);
    draft.payments = salePaymentDrafts(session, settlement);
    addDraftTotals(draft, cart, totals, session);
    draft.shiftId = shiftId;
    draft.terminalId = terminalId;
    // Rounding counts only when the settlement's plan is complete; otherwise the sale is booked
    // without any.
    draft.roundingMinor = settlement.plan.complete ? settlement.plan.roundingMinor : 0;
    draft.paymentStatusKey = settlement.paymentStatus;
    draft.channelKey = posChannelKey(channel);
    draft.debtMinor = settlement.debtMinor;
    draft.deviceId = deviceId;
    return draft;
}

} // namespace tarlex::pos
