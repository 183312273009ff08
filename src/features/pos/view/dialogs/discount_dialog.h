#pragma once

// The till's discount dialogs: a manual discount on one line, and on the whole sale a manual
// discount or a coupon code. They only collect the value; the till tests it against the
// member's rule (and has it approved where needed) before it changes the cart.

#include "features/pos/actions/pos_dialogs.h"
#include "features/pos/view/dialogs/number_entry.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;

namespace tarlex::ui {
class AppButton;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::staff {
class SegmentButton;
}

namespace tarlex::pos {

// The discount in minor units that the value means on `baseMinor`: 0 for a base below 1;
// else the basis points of the base (rounded half up) when bp is at least 1, otherwise
// minor; clamped to 0 … base.
int64_t discountMinorOn(const DiscountValue& value, int64_t baseMinor);

// The percentage written as the entry shows it: 12 for 1200, 12.5 for 1250, 12.75 for 1275.
QString discountBpToText(int64_t basisPoints);
// One more key on a percentage entry, or none when refused: one point ("0." on an empty
// text), at most two decimals, never above 100; leading zeros go before a digit.
std::optional<QString> appendPercentKey(const QString& text, const QString& key);

// What the line and sale dialogs are opened with.
struct DiscountEntryInput {
    QString currency {};
    // The amount the discount is taken from.
    int64_t baseMinor = 0;
    std::optional<DiscountValue> current {};
    std::optional<QString> rule {};
    bool ruleWarns = false;
    // The new total for a value.
    DiscountPreview preview {};
};

// The manual entry: the rule line, the percent/amount switch, and the till's keypad entry
// showing the entered value with the new total, with the apply key. `apply` gets the parsed
// value once it is valid. The entry is the body's focus proxy and takes the typed keys.
class DiscountBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountBody)

public:
    DiscountBody(DiscountEntryInput input, std::function<void(const DiscountValue&)> apply, QWidget* parent = nullptr);

    bool percentMode() const { return m_percent; }
    const QString& text() const;
    bool fresh() const;
    DiscountValue value() const;
    bool valid() const;
    void setPercentMode(bool percent);
    // A key of the pad: a digit, "00" or ".".
    void pressKey(const QString& key);
    void backspace();
    void submit();

private:
    // Rebuilds the keypad entry for the mode, so that each mode starts afresh.
    void restart();
    NumberEntryPart display(QWidget& box);
    void refresh(const QString& text);
    DiscountValue valueOf(const QString& text) const;
    bool validText(const QString& text) const;

    DiscountEntryInput m_input;
    std::function<void(const DiscountValue&)> m_apply;
    bool m_percent = true;
    staff::SegmentButton* m_percentSegment = nullptr;
    staff::SegmentButton* m_amountSegment = nullptr;
    QWidget* m_entryHolder = nullptr;
    NumberEntry* m_entry = nullptr;
    QLabel* m_unit = nullptr;
    QLabel* m_figure = nullptr;
    QLabel* m_tooHigh = nullptr;
    QWidget* m_totalRow = nullptr;
    QWidget* m_totalHolder = nullptr;
};

// The code entry of the sale dialog: the applied coupon with its remove button, the code
// field and its apply button.
class CouponBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CouponBody)

public:
    CouponBody(std::optional<QString> appliedCode, std::function<void()> remove,
        std::function<void(const QString&)> submit, QWidget* parent = nullptr);

    ui::KTextField* field() const { return m_field; }
    ui::AppButton* applyButton() const { return m_apply; }
    void submit();

private:
    std::function<void(const QString&)> m_submit;
    ui::KTextField* m_field = nullptr;
    ui::AppButton* m_apply = nullptr;
};

// A line's discount; `done` gets the value, none when dismissed. The till passes the title
// posLineDiscount.
void showDiscountDialog(QWidget* context, QString currency, std::optional<DiscountValue> current, int64_t baseMinor,
    std::optional<QString> ruleText, bool ruleWarn, DiscountPreview preview, QString title,
    PosDone<DiscountValue> done);

// The sale's discount or coupon code; `done` gets exactly one of the two, none when
// dismissed or when the applied coupon was removed (`removeCoupon` clears it on the cart).
// Without `couponsAllowed` (a table's cart) there is no code tab. The till passes the title
// posDiscountTitle.
void showDiscountSheet(QWidget* context, std::optional<QString> couponCode, QString currency,
    std::optional<DiscountValue> current, int64_t baseMinor, std::optional<QString> ruleText, bool ruleWarn,
    std::function<void()> removeCoupon, DiscountPreview preview, bool hasCoupon, QString title, bool couponsAllowed,
    PosDone<DiscountSheetResult> done);

} // namespace tarlex::pos
