#pragma once

// The sale's discount dialog: a manual discount or a coupon code, on two tabs.

#include "features/pos/flow/pos_dialogs.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tarlex::pos {

// The sale's discount or coupon code; `done` gets exactly one of the two, none when
// dismissed or when the applied coupon was removed (`removeCoupon` clears it on the cart).
// Without `couponsAllowed` (a table's cart) there is no code tab. The till passes the title
// posDiscountTitle.
void showDiscountSheet(QWidget* context, std::optional<QString> couponCode, QString currency,
    std::optional<DiscountValue> current, int64_t baseMinor, std::optional<QString> ruleText, bool ruleWarn,
    std::function<void()> removeCoupon, DiscountPreview preview, bool hasCoupon, QString title, bool couponsAllowed,
    PosDone<DiscountSheetResult> done);

} // namespace tarlex::pos
