// Discounts and coupons: the line and sale discounts, the limit line of the discount dialogs,
// the approval gate and the coupon codes.

#include "core/sale/cart.h"
#include "core/sale/coupon.h"
#include "data/db/promotion_store.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/discount_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/coupon_repository.h"
#include "data/repositories/discount_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "features/pos/actions/pos_actions.h"
#include "features/pos/actions/pos_actions_impl.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/table_bill_drafts.h"
#include "ui/controls/money_text.h"

#include <algorithm>

namespace tarlex::pos {

namespace {

// What a discount value means on a base: a share of it or the amount, within 0 … base.
int64_t discountOnBase(const DiscountValue& value, int64_t baseMinor)
{
    // Besides giving 0 for an empty or negative base, this keeps the clamp below valid: std::clamp
    // is undefined when the upper bound is less than the lower one.
    if (baseMinor < 1)
        return 0;
    // A percentage wins when both fields are set. A fixed amount of 700 on a base of 500 is cut to
    // 500, and a negative amount becomes 0.
    const int64_t minor = value.bp >= 1 ? maxDiscountMinor(value.bp, baseMinor) : value.minor;
    return std::clamp<int64_t>(minor, 0, baseMinor);
}

std::optional<DiscountValue> currentDiscountValue(int64_t bp, int64_t minor)
{
    // Turns the stored pair into the dialog's starting value. Only one of the two fields is
    // filled, the percentage first, and no discount at all gives an empty value.
    if (bp >= 1)
        return DiscountValue { bp, 0 };
    if (minor >= 1)
        return DiscountValue { 0, minor };
    return std::nullopt;
}

} // namespace

std::optional<PosActions::Impl::RuleHint> PosActions::Impl::discountRule(PosActions& a)
{
    const std::optional<app_state::SessionUser> member = user(a);
    if (!member)
        return std::nullopt;
    // The limit line only informs, so a failing read must not keep the dialog from opening. The
    // limit itself is judged in discountGate, which makes its own check.
    try {
        const std::shared_ptr<DiscountRepository> repo = a.m_container.read(discountRepositoryProvider);
        const DiscountPolicy policy = repo->policyFor(member->userId);
        // Percentages are in hundredths of a percent, so 10000 is the full price. A member allowed
        // that much with no daily limit has no limit to show; one capped at 5000 goes on to the
        // text below.
        if (policy.allowed && policy.maxPercentBp > 9999 && !policy.maxPerDay)
            return std::nullopt;
        // Today's use is read only when a daily limit exists; otherwise the hint function gets 0.
        const int64_t usedToday = policy.maxPerDay ? repo->discountUsedToday(member->userId) : 0;
        if (!a.m_dialogs.discountRuleHint)
            return std::nullopt;
        const std::optional<QString> text = a.m_dialogs.discountRuleHint(texts(a), policy, usedToday);
        if (!text)
            return std::nullopt;
        // With a daily limit of 5, the warning starts at 5 used discounts and not at 4. A
        // percentage cap alone gives a line without a warning.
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

void PosActions::Impl::discountGate(
    PosActions& a, const PosCartPtr& cart, const std::optional<PosTax>& tax, DoneBool done)
{
    const std::optional<PosSetup> s = setup(a);
    const std::optional<app_state::SessionUser> member = user(a);
    // cartDiscount passes the tax it priced the target with, which differs for a table.
    // lineDiscount passes none and gets the tax of the setup.
    const PosTax taxNow = tax ? *tax : (s ? s->tax() : PosTax::none());
    const CartTotals totals = cart->totals(&taxNow);
    // Only the part given by hand needs permission. With 800 off in total, 300 of it from the
    // coupon, 500 is judged; a cart with nothing but a coupon discount passes at once.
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
    const DiscountVerdict verdict
        = a.m_container.read(discountRepositoryProvider)->check(manual, totals.subtotalMinor, member->userId);
    if (!a.mounted()) {
        done(false);
        return;
    }
    // An earlier approval is good up to the percentage it was given for: one given at 1500 still
    // covers 1200, but 2000 opens the sheet again.
    const bool approved = cart->discountApprovedBy && cart->discountApprovedBp >= verdict.percentBp;
    if (!verdict.denial || approved) {
        done(true);
        return;
    }
    // With no sheet to ask for approval, a denied discount stays refused.
    if (!a.m_dialogs.showDiscountApprovalSheet) {
        done(false);
        return;
    }
    // `done` is moved away here, so from this point on only `answer` may be used.
    auto answer = runOnce<bool>(std::move(done));
    a.m_dialogs.showDiscountApprovalSheet(a.m_screen.data(), verdict,
        [&a, answer, percent = verdict.percentBp, token = a.token()](std::optional<DiscountApproval> approval) {
            // The token is tested first because `a` is held by reference. If the actions are gone,
            // the caller is not answered at all, as its continuation uses them too; a closed sheet
            // or an empty approver id answers false.
            if (token.expired() || !a.mounted() || !approval || approval->approverId.isEmpty()) {
                if (!token.expired())
                    answer(false);
                return;
            }
            // The approval is recorded before the answer, because the answer is what makes the
            // caller write the discount into the cart. It is stored with the percentage that was
            // judged.
            controller(a).approveDiscount(approval->approverId, percent);
            answer(true);
        });
}

void PosActions::lineDiscount(const PosCartLine& line, Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    const std::optional<PosSetup> setup = Impl::setup(*this);
    // A line whose product takes no discount ends here without a notice.
    if (!setup || !line.isDiscountAllowed) {
        finish();
        return;
    }
    // The base is the line without its present discount. A line of 1000 with 200 off is therefore
    // discounted anew from 1000, not from 800.
    PosCartLine undiscounted = line;
    undiscounted.discountMinor = 0;
    const int64_t base = lineSubtotal(undiscounted.toCartLine());
    const std::optional<Impl::RuleHint> hint = Impl::discountRule(*this);
    if (!mounted())
        return;
    dropKeyboard();
    // `line` belongs to the caller and may be gone when the dialog answers, so only its id is
    // kept.
    const QString lineId = line.id;
    // The preview function captures just the base, so the dialog can call it without reading the
    // cart or these actions.
    m_dialogs.showDiscountDialog(
        m_screen.data(), setup->currency, currentDiscountValue(line.discountBp, line.discountMinor), base,
        hint ? std::optional<QString>(hint->text) : std::nullopt, hint && hint->warn,
        [base](const DiscountValue& value) { return base - discountOnBase(value, base); },
        Impl::texts(*this).posLineDiscount(),
        Impl::live(*this, [this, lineId, base, finish](std::optional<DiscountValue> value) {
            if (!value) {
                finish();
                return;
            }
            // The percentage is turned into an amount here, and both go into the cart: the amount
            // as calculated and the percentage it came from.
            const int64_t minor = discountOnBase(*value, base);
            // The discount is tried on a separate cart first. The open cart stays as it is until
            // the gate has agreed, so a refusal leaves nothing to undo.
            const PosCartPtr trial = PosCartOps::setLineDiscount(Impl::cart(*this), lineId, minor, value->bp);
            Impl::discountGate(*this, trial, std::nullopt, [this, lineId, minor, bp = value->bp, finish](bool ok) {
                // The approval sheet may have been a second wait, so the screen is checked again.
                if (ok && mounted())
                    Impl::controller(*this).setLineDiscount(lineId, minor, bp);
                finish();
            });
        }));
}

void PosActions::cartDiscount(Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    const std::optional<PosSetup> setup = Impl::setup(*this);
    if (!setup) {
        finish();
        return;
    }
    const PosCartPtr cart = Impl::cart(*this);
    PosCartPtr target = cart;
    PosTax tax = setup->tax();
    const bool onTable = cart->tableId.has_value();
    if (onTable) {
        const std::optional<TableBill> bill = m_container.read(tableBillRepositoryProvider)->bill(*cart->tableId);
        if (!mounted())
            return;
        // A table can be discounted as long as it has either a bill or unsent lines; only with
        // neither is there nothing to work on.
        if (!bill && cart->lines.empty()) {
            finish();
            return;
        }
        tax = billTaxOf(*setup);
        // For a table the discount is worked out on the bill and the unsent lines together, and
        // the totals use the bill's tax from the line above.
        target = tableBillCart(bill, *cart, setup->tax(), true);
    } else if (cart->lines.empty()) {
        finish();
        return;
    }
    // Called without a value, this removes the sale discount, so the present one does not reduce
    // the base of the new one.
    const PosCartPtr withoutCartDiscount = PosCartOps::setCartDiscount(target);
    const CartTotals baseTotals = withoutCartDiscount->totals(&tax);
    // Line discounts come off first: a subtotal of 5000 with 400 off on lines leaves a base of
    // 4600. A coupon's discount is not subtracted.
    const int64_t base = baseTotals.subtotalMinor - baseTotals.lineDiscountMinor;
    const std::optional<Impl::RuleHint> hint = Impl::discountRule(*this);
    if (!mounted())
        return;
    dropKeyboard();

    // The preview prices the value on the target as the cart is at that moment.
    const std::optional<QString> tableId = cart->tableId;
    // Reads the cart, and for a table the bill, afresh on each call. It does not check that these
    // actions still exist, so a caller must do that first.
    auto targetNow = [this, tableId, setup = *setup]() {
        const PosCartPtr now = Impl::cart(*this);
        if (!tableId)
            return now;
        return tableBillCart(m_container.read(tableBillRepositoryProvider)->bill(*tableId), *now, setup.tax(), true);
    };
    // Gives the total left to pay with the value applied, not the size of the discount, and 0 once
    // the actions are gone.
    DiscountPreview preview = [this, targetNow, tax, token = token()](const DiscountValue& value) -> int64_t {
        if (token.expired())
            return 0;
        const PosCartPtr trial = PosCartOps::setCartDiscount(targetNow(), value.bp, value.minor);
        return trial->totals(&tax).totalMinor;
    };
    m_dialogs.showDiscountSheet(m_screen.data(),
        cart->coupon ? std::optional<QString>(cart->coupon->code) : std::nullopt, setup->currency,
        currentDiscountValue(cart->cartDiscountBp, cart->cartDiscountMinor), base,
        hint ? std::optional<QString>(hint->text) : std::nullopt, hint && hint->warn,
        Impl::live(*this, [this] { removeCoupon(); }), preview, cart->coupon.has_value(),
        Impl::texts(*this).posDiscountTitle(), !onTable,
        Impl::live(*this, [this, targetNow, tax, finish](std::optional<DiscountSheetResult> result) {
            // The answer has three forms: nothing, a coupon code or a discount value. A code is
            // looked at first, so a value that came with it is ignored.
            if (!result) {
                finish();
                return;
            }
            if (result->code) {
                // `finish` is handed on, so it runs once the code has been dealt with and must not
                // be called here as well.
                enterCouponCode(*result->code, finish);
                return;
            }
            if (!result->value) {
                finish();
                return;
            }
            const DiscountValue value = *result->value;
            const PosCartPtr trial = PosCartOps::setCartDiscount(targetNow(), value.bp, value.minor);
            // The tax is passed along because the gate would otherwise use the setup's tax, which
            // is not the one a table's target was priced with.
            Impl::discountGate(*this, trial, tax, [this, value, finish](bool ok) {
                if (ok && mounted())
                    Impl::controller(*this).setCartDiscount(value.bp, value.minor);
                finish();
            });
        }));
}

void PosActions::enterCouponCode(const QString& code, Done done)
{
    const std::optional<CouponHit> hit = m_container.read(couponRepositoryProvider)->lookup(code);
    if (mounted()) {
        if (!hit)
            snack(Impl::texts(*this).posCouponUnknown(), std::nullopt, ui::NoticeKind::warning);
        else
            applyCoupon(*hit);
    }
    // This also runs for an unknown code, after its notice.
    if (done)
        done();
}

void PosActions::Impl::showCouponCheck(PosActions& a, int outcome)
{
    const AppLocalizations l = texts(a);
    QString text {};
    // The number holds a CouponCheck value. One that matches no case is reported like an unknown
    // code, and `ok` returns before any notice is shown.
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
    case CouponCheck::ok:
        return;
    case CouponCheck::unknown:
    default:
        text = l.posCouponUnknown();
        break;
    }
    a.snack(text, std::nullopt, ui::NoticeKind::warning);
}

void PosActions::applyCoupon(const CouponHit& hit)
{
    const std::optional<PosSetup> setup = Impl::setup(*this);
    if (!setup)
        return;
    const PosCartPtr cart = Impl::cart(*this);
    const AppLocalizations l = Impl::texts(*this);
    // A cart that belongs to a table takes no coupon, and this is decided before the code's own
    // rules are looked at.
    if (cart->tableId) {
        snack(l.posCouponNoTable(), std::nullopt, ui::NoticeKind::warning);
        return;
    }
    // The check comes before any change, so a code that fails leaves the coupon already in the
    // cart untouched.
    const CouponCheck outcome
        = couponCheck(Impl::nowMillis(*this), couponCodeOf(hit.code), setup->currency, hit.rule, hit.usedCount);
    if (outcome != CouponCheck::ok) {
        Impl::showCouponCheck(*this, static_cast<int>(outcome));
        return;
    }
    // This must be read before setCoupon below. Applying the same code again, as couponStillValid
    // does, does not count as a replacement.
    const bool replaced = cart->coupon && cart->coupon->codeId != hit.code.id;
    PosCoupon coupon {};
    coupon.codeId = hit.code.id;
    coupon.code = hit.code.code;
    coupon.promotionId = hit.promotion.id;
    coupon.targetKey
        = hit.rule.targetKey == QStringLiteral("invoice") ? QStringLiteral("invoice") : QStringLiteral("items");
    // Only the field that fits the promotion's kind is filled; a kind that is neither of the two
    // leaves both at their defaults.
    if (hit.rule.promotion.kindKey == QStringLiteral("percent"))
        coupon.percentBp = hit.rule.promotion.percentBp;
    if (hit.rule.promotion.kindKey == QStringLiteral("amount"))
        coupon.amountMinor = hit.rule.promotion.amountMinor;
    coupon.minTotalMinor = hit.rule.minTotalMinor;
    coupon.productIds = hit.rule.productIds;
    // The coupon enters the cart before its effect is known, and the totals of the returned cart
    // choose the notice. A coupon below its minimum, or one that matches no line, gets a notice
    // but stays in the cart.
    const PosCartPtr next = Impl::controller(*this).setCoupon(coupon);
    const PosTax tax = setup->tax();
    const CartTotals totals = next->totals(&tax);
    // At most one notice is shown, the reason for a missing discount before the replacement. An
    // empty cart is not told that no items match.
    if (totals.couponBelowMinimum) {
        snack(l.posCouponBelowMin(
                  ui::defaultMoneyFormat(m_screen.data(), hit.rule.minTotalMinor.value_or(0), setup->currency)),
            std::nullopt, ui::NoticeKind::warning);
    } else if (totals.codeDiscountMinor == 0 && !next->lines.empty()) {
        snack(l.posCouponNoItems());
    } else if (replaced) {
        snack(l.posCouponReplaced(hit.code.code));
    }
}

bool PosActions::Impl::couponStillValid(PosActions& a, const PosSetup& setup)
{
    const PosCartPtr cart = Impl::cart(a);
    if (!cart->coupon)
        return true;
    // The code is looked up again because its rule or its use count may have changed since it was
    // entered.
    const std::optional<CouponHit> hit = a.m_container.read(couponRepositoryProvider)->lookup(cart->coupon->code);
    if (!a.mounted())
        return false;
    // Starting from `unknown` covers both a code that no longer exists and one that now belongs to
    // a different coupon id.
    CouponCheck outcome = CouponCheck::unknown;
    if (hit && hit->code.id == cart->coupon->codeId)
        outcome = couponCheck(nowMillis(a), couponCodeOf(hit->code), setup.currency, hit->rule, hit->usedCount);
    if (outcome == CouponCheck::ok) {
        // Applying it again renews the rule values copied into the cart. The result is true even
        // if the coupon gives no discount at present, for example below its minimum.
        a.applyCoupon(*hit);
        return true;
    }
    // The coupon leaves the cart before the reason is shown, so later totals no longer count it.
    controller(a).setCoupon(std::nullopt);
    showCouponCheck(a, static_cast<int>(outcome));
    return false;
}

PosCartPtr PosActions::removeCoupon()
{
    // The returned cart is the one after the removal, so a caller can take totals from it without
    // reading the cart again.
    return Impl::controller(*this).setCoupon(std::nullopt);
}

} // namespace tarlex::pos
