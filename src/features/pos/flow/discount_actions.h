#pragma once

// Discounts and coupons: the line and sale discounts with the limit line of their dialogs,
// the approval gate a discount beyond the member's policy passes, and the coupon codes.

#include "data/repositories/coupon_models.h"
#include "features/pos/flow/till_context.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <optional>

namespace tarlex::pos {

class DiscountActions final {
public:
    explicit DiscountActions(TillContext& till);

    void lineDiscount(const PosCartLine& line, Done done = {});
    void cartDiscount(Done done = {});
    void enterCouponCode(const QString& code, Done done = {});
    void applyCoupon(const CouponHit& hit);
    PosCartPtr removeCoupon();

    // True when the manual discount of `cart` is within the member's policy, or approved
    // (asking a member who may approve when it is not); false without a member to judge.
    void discountGate(const PosCartPtr& cart, const std::optional<PosTax>& tax, DoneBool done);
    // The cart's coupon checked again before payment: applied anew when it still holds,
    // else removed with the reason shown.
    bool couponStillValid(const PosSetup& setup);

private:
    // The limit line of the discount dialogs.
    struct RuleHint {
        QString text;
        bool warn = false;
    };

    std::optional<RuleHint> discountRule();
    void showCouponCheck(int outcome);
    // The sale discount's value as chosen on the sheet, through the gate.
    void applyCartDiscount(const PosCartPtr& target, const PosTax& tax, const DiscountValue& value, Done done);

    TillContext& m_till;
};

} // namespace tarlex::pos
