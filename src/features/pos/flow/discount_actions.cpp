/*
 * Sets manual discounts and coupons. A manual discount is first tried on a copy of the cart;
 * discountGate judges the trial's totals, asks for an approver if needed, and only then does the
 * controller change the real cart. Coupons do not pass that gate: applyCoupon checks the code
 * against its rule and sets it directly, and couponStillValid repeats the check for the coupon
 * already in the cart.
 */
#include "features/pos/flow/discount_actions.h"

#include "core/sale/cart.h"
#include "core/sale/coupon.h"
#include "data/db/promotion_store.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/table_bill_drafts.h"
#include "ui/controls/money_text.h"

#include <algorithm>

namespace tarlex::pos {

namespace {

// What a discount value means on a base: a share of it or the amount, within 0 … base.
int64_t discountOnBase(const DiscountValue& value, int64_t baseMinor)
{
    if (baseMinor < 1)
        return 0;
    // A share wins over a fixed amount when both are given. The clamp keeps the result within the
    // base: 700 off a base of 500 becomes 500.
    const int64_t minor = value.bp >= 1 ? maxDiscountMinor(value.bp, baseMinor) : value.minor;
    return std::clamp<int64_t>(minor, 0, baseMinor);
}

std::optional<DiscountValue> currentDiscountValue(int64_t bp, int64_t minor)
{
    // The share is tested first because a line discount given as a share is stored with both its
    // bp and the resulting amount; the other way round it would reopen as a fixed amount.
    if (bp >= 1)
        return DiscountValue { bp, 0 };
    if (minor >= 1)
        return DiscountValue { 0, minor };
    return std::nullopt;
}

} // namespace

DiscountActions::DiscountActions(TillContext& till)
    : m_till(till)
{
}

std::optional<DiscountActions::RuleHint> DiscountActions::discountRule()
{
    const std::optional<app_state::SessionUser> member = m_till.user();
    if (!member)
        return std::nullopt;
    try {
        const DiscountPolicy policy = m_till.ports().pos.discountPolicy(member->userId);
        // Nothing limits this member: discounts are allowed, up to the whole price, and without a
        // daily count. No line is shown then.
        if (policy.allowed && policy.maxPercentBp > 9999 && !policy.maxPerDay)
            return std::nullopt;
        // The day's count is looked up only when the policy has a daily limit.
        const int64_t usedToday = policy.maxPerDay ? m_till.ports().discounts.usedToday(member->userId) : 0;
        if (!m_till.dialogs().discountRuleHint)
            return std::nullopt;
        const std::optional<QString> text = m_till.dialogs().discountRuleHint(m_till.texts(), policy, usedToday);
        if (!text)
            return std::nullopt;
        // A limit on the share alone does not warn. With 5 discounts a day, the fifth one used
        // turns the warning on; at 4 it is still off.
        bool warn = false;
        if (!policy.allowed)
            warn = true;
        else if (policy.maxPerDay)
            warn = usedToday >= *policy.maxPerDay;
        return RuleHint { *text, warn };
    } catch (const std::exception&) {
        // The dialog then shows no limit line.
        return std::nullopt;
    }
}

void DiscountActions::discountGate(const PosCartPtr& cart, const std::optional<PosTax>& tax, DoneBool done)
{
    const std::optional<PosSetup> s = m_till.setup();
    const std::optional<app_state::SessionUser> member = m_till.user();
    // The caller's tax comes first, since a table's bill is totalled with its own; otherwise the
    // setup's tax applies, or none.
    const PosTax taxNow = tax ? *tax : (s ? s->tax() : PosTax::none());
    const CartTotals totals = cart->totals(&taxNow);
    // The coupon's part is not judged: of 800 off with 300 from the coupon, 500 goes to the check.
    // With nothing left to judge, the cart passes even without a setup or a member.
    const int64_t manual = totals.discountMinor - totals.codeDiscountMinor;
    if (manual <= 0) {
        done(true);
        return;
    }
    // Nobody to judge the discount against: a discount beyond the coupon's is refused rather
    // than waved through.
    if (!s || !member) {
        done(false);
        return;
    }
    const DiscountVerdict verdict = m_till.ports().discounts.check(manual, totals.subtotalMinor, member->userId);
    if (!m_till.mounted()) {
        done(false);
        return;
    }
    // An earlier approval covers any share up to the approved one: approved at 1500, a discount of
    // 1200 passes and one of 2000 asks again.
    const bool approved = cart->discountApprovedBy && cart->discountApprovedBp >= verdict.percentBp;
    if (!verdict.denial || approved) {
        done(true);
        return;
    }
    // Without an approval sheet nobody can be asked, so a denied discount stays refused.
    if (!m_till.dialogs().showDiscountApprovalSheet) {
        done(false);
        return;
    }
    auto answer = runOnce<bool>(std::move(done));
    m_till.dialogs().showDiscountApprovalSheet(m_till.screen(), verdict,
        [this, answer, percent = verdict.percentBp, token = m_till.token()](std::optional<DiscountApproval> approval) {
            // Once the token has expired nothing is answered, because the completion may lead into
            // objects that are gone. In the other cases, including an approval without an
            // approver, the answer is no.
            if (token.expired() || !m_till.mounted() || !approval || approval->approverId.isEmpty()) {
                if (!token.expired())
                    answer(false);
                return;
            }
            // Recorded before the answer, so the approval is in the cart by the time the caller
            // sets the discount. The share kept is the one that was judged, for later comparisons
            // in this gate.
            m_till.controller().approveDiscount(approval->approverId, percent);
            answer(true);
        });
}

void DiscountActions::lineDiscount(const PosCartLine& line, Done done)
{
    auto finish = [done] { finishWith(done); };
    const std::optional<PosSetup> setup = m_till.setup();
    if (!setup || !line.isDiscountAllowed) {
        finish();
        return;
    }
    PosCartLine undiscounted = line;
    // The base is the line without its present discount, so a new one replaces the old instead of
    // adding to it. On a line of 1000 with 100 off, a share is taken of 1000, not of 900.
    undiscounted.discountMinor = 0;
    const int64_t base = lineSubtotal(undiscounted.toCartLine());
    const std::optional<RuleHint> hint = discountRule();
    if (!m_till.mounted())
        return;
    m_till.dropKeyboard();
    // Copied because the line passed in may no longer exist when the dialog answers.
    const QString lineId = line.id;
    m_till.dialogs().showDiscountDialog(
        m_till.screen(), setup->currency, currentDiscountValue(line.discountBp, line.discountMinor), base,
        hint ? std::optional<QString>(hint->text) : std::nullopt, hint && hint->warn,
        [base](const DiscountValue& value) { return base - discountOnBase(value, base); },
        m_till.texts().posLineDiscount(), m_till.live([this, lineId, base, finish](std::optional<DiscountValue> value) {
            if (!value) {
                finish();
                return;
            }
            const int64_t minor = discountOnBase(*value, base);
            // The trial starts from the cart as it is when the dialog answers. The controller is
            // called only if the gate agrees.
            const PosCartPtr trial = PosCartOps::setLineDiscount(m_till.cart(), lineId, minor, value->bp);
            discountGate(trial, std::nullopt, [this, lineId, minor, bp = value->bp, finish](bool ok) {
                if (ok && m_till.mounted())
                    m_till.controller().setLineDiscount(lineId, minor, bp);
                finish();
            });
        }));
}

void DiscountActions::cartDiscount(Done done)
{
    auto finish = [done] { finishWith(done); };
    const std::optional<PosSetup> setup = m_till.setup();
    if (!setup) {
        finish();
        return;
    }
    const PosCartPtr cart = m_till.cart();
    PosCartPtr target = cart;
    PosTax tax = setup->tax();
    // On a table the discount is worked out over the bill together with the cart's own lines.
    const bool onTable = cart->tableId.has_value();
    if (onTable) {
        const std::optional<TableBill> bill = m_till.ports().tables.bill(*cart->tableId);
        if (!m_till.mounted())
            return;
        // The cart of a table may be empty while its bill is not, so there is nothing to discount
        // only when both are missing.
        if (!bill && cart->lines.empty()) {
            finish();
            return;
        }
        tax = billTaxOf(*setup);
        target = tableBillCart(bill, *cart, setup->tax(), true);
    } else if (cart->lines.empty()) {
        finish();
        return;
    }
    const CartTotals baseTotals = PosCartOps::setCartDiscount(target)->totals(&tax);
    // The cart discount comes after the line discounts: a subtotal of 5000 with 400 off its lines
    // leaves a base of 4600.
    const int64_t base = baseTotals.subtotalMinor - baseTotals.lineDiscountMinor;
    const std::optional<RuleHint> hint = discountRule();
    if (!m_till.mounted())
        return;
    m_till.dropKeyboard();

    // The preview prices the value on the target as the cart is at that moment.
    auto targetNow = [this, tableId = cart->tableId, setup = *setup]() {
        const PosCartPtr now = m_till.cart();
        if (!tableId)
            return now;
        return tableBillCart(m_till.ports().tables.bill(*tableId), *now, setup.tax(), true);
    };
    // The token is tested before targetNow runs, because that reaches into the till; after the
    // till has gone the preview is 0.
    DiscountPreview preview = [targetNow, tax, token = m_till.token()](const DiscountValue& value) -> int64_t {
        if (token.expired())
            return 0;
        return PosCartOps::setCartDiscount(targetNow(), value.bp, value.minor)->totals(&tax).totalMinor;
    };
    m_till.dialogs().showDiscountSheet(m_till.screen(),
        cart->coupon ? std::optional<QString>(cart->coupon->code) : std::nullopt, setup->currency,
        currentDiscountValue(cart->cartDiscountBp, cart->cartDiscountMinor), base,
        hint ? std::optional<QString>(hint->text) : std::nullopt, hint && hint->warn,
        m_till.live([this] { removeCoupon(); }), preview, cart->coupon.has_value(), m_till.texts().posDiscountTitle(),
        !onTable, m_till.live([this, targetNow, tax, finish](std::optional<DiscountSheetResult> result) {
            // A code goes before a value, and a closed sheet brings neither. targetNow is called
            // again here, so the gate judges the cart of this moment and not the one the sheet was
            // opened on.
            if (result && result->code)
                enterCouponCode(*result->code, finish);
            else if (result && result->value)
                applyCartDiscount(targetNow(), tax, *result->value, finish);
            else
                finish();
        }));
}

void DiscountActions::applyCartDiscount(
    const PosCartPtr& target, const PosTax& tax, const DiscountValue& value, Done done)
{
    const PosCartPtr trial = PosCartOps::setCartDiscount(target, value.bp, value.minor);
    discountGate(trial, tax, [this, value, done](bool ok) {
        // The gate judged the target, which for a table includes the bill; the discount itself is
        // set through the controller, on the till's own cart.
        if (ok && m_till.mounted())
            m_till.controller().setCartDiscount(value.bp, value.minor);
        finishWith(done);
    });
}

void DiscountActions::enterCouponCode(const QString& code, Done done)
{
    const std::optional<CouponHit> hit = m_till.ports().discounts.coupon(code);
    if (m_till.mounted()) {
        if (!hit)
            m_till.snack(m_till.texts().posCouponUnknown(), std::nullopt, ui::NoticeKind::warning);
        else
            applyCoupon(*hit);
    }
    finishWith(done);
}

void DiscountActions::showCouponCheck(int outcome)
{
    const AppLocalizations l = m_till.texts();
    QString text {};
    switch (static_cast<CouponCheck>(outcome)) {
    case CouponCheck::notStarted:
        text = l.posCouponNotStarted();
        break;
    case CouponCheck::ended:
        text = l.posCouponEnded();
        break;
    case CouponCheck::usedUp:
        text = l.posCouponUsedUp();
        break;
    case CouponCheck::currency:
        text = l.posCouponCurrency();
        break;
    // A valid coupon needs no notice. Values that are not listed read as an unknown coupon.
    case CouponCheck::ok:
        return;
    case CouponCheck::unknown:
    default:
        text = l.posCouponUnknown();
        break;
    }
    m_till.snack(text, std::nullopt, ui::NoticeKind::warning);
}

void DiscountActions::applyCoupon(const CouponHit& hit)
{
    const std::optional<PosSetup> setup = m_till.setup();
    if (!setup)
        return;
    const PosCartPtr cart = m_till.cart();
    const AppLocalizations l = m_till.texts();
    // Tested before the coupon's own rule, so that on a table the cashier is told about the table
    // and not about a date or a limit.
    if (cart->tableId) {
        m_till.snack(l.posCouponNoTable(), std::nullopt, ui::NoticeKind::warning);
        return;
    }
    const CouponCheck outcome
        = couponCheck(m_till.nowMillis(), couponCodeOf(hit.code), setup->currency, hit.rule, hit.usedCount);
    // The cart has not been touched yet, so a refused code leaves the coupon already there in
    // place.
    if (outcome != CouponCheck::ok) {
        showCouponCheck(static_cast<int>(outcome));
        return;
    }
    // Worked out from the cart before the new coupon is set. Entering the same coupon again is no
    // replacement.
    const bool replaced = cart->coupon && cart->coupon->codeId != hit.code.id;
    PosCoupon coupon {};
    coupon.codeId = hit.code.id;
    coupon.code = hit.code.code;
    coupon.promotionId = hit.promotion.id;
    // Any target other than invoice is taken as items.
    coupon.targetKey
        = hit.rule.targetKey == QStringLiteral("invoice") ? QStringLiteral("invoice") : QStringLiteral("items");
    // Only the field that matches the kind is filled, so a coupon does not carry a share and an
    // amount at once.
    if (hit.rule.promotion.kindKey == QStringLiteral("percent"))
        coupon.percentBp = hit.rule.promotion.percentBp;
    if (hit.rule.promotion.kindKey == QStringLiteral("amount"))
        coupon.amountMinor = hit.rule.promotion.amountMinor;
    coupon.minTotalMinor = hit.rule.minTotalMinor;
    coupon.productIds = hit.rule.productIds;
    // The coupon is set first and the totals then show its effect. It stays in the cart even if it
    // takes nothing off yet, so lines added later can still bring it to count.
    const PosCartPtr next = m_till.controller().setCoupon(coupon);
    const PosTax tax = setup->tax();
    const CartTotals totals = next->totals(&tax);
    // At most one notice appears, the missed minimum first. An empty cart is not told that no item
    // matches.
    if (totals.couponBelowMinimum) {
        m_till.snack(l.posCouponBelowMin(
                         ui::defaultMoneyFormat(m_till.screen(), hit.rule.minTotalMinor.value_or(0), setup->currency)),
            std::nullopt, ui::NoticeKind::warning);
    } else if (totals.codeDiscountMinor == 0 && !next->lines.empty()) {
        m_till.snack(l.posCouponNoItems());
    } else if (replaced) {
        m_till.snack(l.posCouponReplaced(hit.code.code));
    }
}

bool DiscountActions::couponStillValid(const PosSetup& setup)
{
    const PosCartPtr cart = m_till.cart();
    if (!cart->coupon)
        return true;
    const std::optional<CouponHit> hit = m_till.ports().discounts.coupon(cart->coupon->code);
    if (!m_till.mounted())
        return false;
    CouponCheck outcome = CouponCheck::unknown;
    // The code may by now lead to a different coupon, so the ids must agree; otherwise it counts
    // as unknown.
    if (hit && hit->code.id == cart->coupon->codeId)
        outcome = couponCheck(m_till.nowMillis(), couponCodeOf(hit->code), setup.currency, hit->rule, hit->usedCount);
    if (outcome == CouponCheck::ok) {
        // Setting it again refreshes the cart's copy of the rule, such as its amount, minimum and
        // products, and may repeat the notices of applyCoupon.
        applyCoupon(*hit);
        return true;
    }
    // The coupon is taken out before the reason is shown. After false, either the coupon has left
    // the cart or the screen is no longer there.
    m_till.controller().setCoupon(std::nullopt);
    showCouponCheck(static_cast<int>(outcome));
    return false;
}

PosCartPtr DiscountActions::removeCoupon()
{
    return m_till.controller().setCoupon(std::nullopt);
}

} // namespace tarlex::pos
