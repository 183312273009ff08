#pragma once

// What the till's actions open and what comes back: the payment sheet, the till's dialogs
// and sheets, and the few neighbouring services the actions wait for (confirmation, shift,
// fulfillment, camera, customer display, routes). The actions reach each one through a
// function member, so that a screen binds the real ones and a test binds scripted fakes.
//
// Every show function takes the widget it is opened from, its inputs and `done`. `done` is
// called at most once: with the answer, or with none when the dialog was closed without one
// (a dialog that is dismissed may also never call it). Nothing here runs a nested event
// loop.

#include "core/pos/fulfillment.h"
#include "core/sale/discount_policy.h"
#include "data/db/generated/store_tables.g.h"
#include "data/repositories/order_models.h"
#include "features/pos/state/payment_request.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_product.h"
#include "platform/scanner/camera/camera_scan_types.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::pos {

class PaymentFlow;

template <class T> using PosDone = std::function<void(std::optional<T>)>;

// A discount as entered: a percentage (`bp`, `minor` 0) or an amount (`minor`, `bp` 0).
struct DiscountValue {
    int64_t bp = 0;
    int64_t minor = 0;
    friend bool operator==(const DiscountValue&, const DiscountValue&) = default;
};

// The answer of the sale's discount sheet: exactly one of the two is set.
struct DiscountSheetResult {
    std::optional<QString> code; // a coupon code typed on the code tab
    std::optional<DiscountValue> value;
    friend bool operator==(const DiscountSheetResult&, const DiscountSheetResult&) = default;
};

// A discount beyond the cashier's limits, approved by this member.
struct DiscountApproval {
    QString approverId;
    QString approverName;
    friend bool operator==(const DiscountApproval&, const DiscountApproval&) = default;
};

// What the discount dialogs show as the new amount for a value.
using DiscountPreview = std::function<int64_t(const DiscountValue&)>;

// The custom amount dialog's answer: the amount and the typed name (possibly empty).
struct CustomAmount {
    int64_t amountMinor = 0;
    QString name;
    friend bool operator==(const CustomAmount&, const CustomAmount&) = default;
};

enum class HeldChoice { take, discard };

// The held carts sheet's answer: which held cart, and what to do with it.
struct HeldPick {
    QString id;
    HeldChoice choice = HeldChoice::take;
    friend bool operator==(const HeldPick&, const HeldPick&) = default;
};

// What to do with one cart line (and, of these, quantity or remove with a sent bill line).
enum class LineAction { quantity, discount, remove, switchUnit };

// The tables sheet's answer: a table, or none for the direct sale.
struct TablePick {
    std::optional<QString> tableId;
    friend bool operator==(const TablePick&, const TablePick&) = default;
};

// A walk-in cart with lines while a table opens: take the lines along, park them, or stay.
enum class CarryChoice { take, park, back };
// A table cart with unsent lines while another table is chosen.
enum class UnsentChoice { send, remove, back };

// The till's key clock, or none for the monotonic clock.
using PosDialogKeyClock = std::function<std::chrono::microseconds()>;

// The payment sheet and the dialogs and sheets of the till.
struct PosDialogs {
    // Shows the payment that the pay action started; completes once the sheet has closed,
    // with the recorded sale or none without one (a settled table bill completes with none
    // too; the request's table callbacks report it).
    std::function<void(QWidget* context, std::shared_ptr<PaymentFlow> payment, PosDone<SaleResult> done)>
        showPaymentSheet;

    // A whole count (0 allowed); `max` caps it when given.
    std::function<void(QWidget* context, std::optional<QString> currency, int64_t currentCount, QString title,
        int64_t unitPriceMinor, std::optional<QString> unitLabel, std::optional<int64_t> max, PosDone<int64_t> done)>
        showQuantityDialog;
    // Thousandths, always above 0; `currentMilli` none for a new line.
    std::function<void(QWidget* context, std::optional<QString> currency, QString title, int64_t unitPriceMinor,
        QString unitLabel, std::optional<int64_t> currentMilli, PosDone<int64_t> done)>
        showDecimalQuantityDialog;
    // Thousandths of the product's own unit, always above 0.
    std::function<void(QWidget* context, QString currency, std::optional<int64_t> currentMilli, PosProduct product,
        PosDone<int64_t> done)>
        showWeighDialog;
    std::function<void(QWidget* context, QString currency, PosDialogKeyClock clock, PosDone<CustomAmount> done)>
        showCustomAmountDialog;

    // The discount of one line.
    std::function<void(QWidget* context, QString currency, std::optional<DiscountValue> current, int64_t baseMinor,
        std::optional<QString> ruleText, bool ruleWarn, DiscountPreview preview, QString title,
        PosDone<DiscountValue> done)>
        showDiscountDialog;
    // The discount of the sale, with the coupon tab when `couponsAllowed`.
    std::function<void(QWidget* context, std::optional<QString> couponCode, QString currency,
        std::optional<DiscountValue> current, int64_t baseMinor, std::optional<QString> ruleText, bool ruleWarn,
        std::function<void()> removeCoupon, DiscountPreview preview, bool hasCoupon, QString title, bool couponsAllowed,
        PosDone<DiscountSheetResult> done)>
        showDiscountSheet;
    // A member who may approve confirms the denied discount.
    std::function<void(QWidget* context, DiscountVerdict verdict, PosDone<DiscountApproval> done)>
        showDiscountApprovalSheet;
    // The limit line of the discount dialogs, or none.
    std::function<std::optional<QString>(
        const AppLocalizations& texts, const DiscountPolicy& policy, int64_t usedToday)>
        discountRuleHint;

    std::function<void(QWidget* context, QString currency, PosDone<PosCustomerRef> done)> showCustomerPicker;
    // True when a new rate was saved.
    std::function<void(QWidget* context, std::optional<ExchangeRateRow> currentRate, QString baseCurrency,
        QString foreignCurrency, QString timeZone, PosDone<bool> done)>
        showRateDialog;
    std::function<void(QWidget* context, QString currency, PosTax tax, QString timeZone, PosDone<HeldPick> done)>
        showHeldCartsSheet;

    std::function<void(
        QWidget* context, const PosCartLine& line, std::optional<QString> switchLabel, PosDone<LineAction> done)>
        showLineActionsSheet;
    // Completes with quantity or remove.
    std::function<void(QWidget* context, bool quantityAllowed, QString title, PosDone<LineAction> done)>
        showBillLineSheet;

    std::function<void(QWidget* context, std::optional<QString> currentTableId, QDateTime now, QString timeZone,
        PosDone<TablePick> done)>
        showTablesSheet;
    std::function<void(QWidget* context, int64_t lineCount, QString tableLabel, PosDone<CarryChoice> done)>
        showCarryLinesDialog;
    std::function<void(
        QWidget* context, bool maySend, int64_t lineCount, QString tableLabel, PosDone<UnsentChoice> done)>
        showUnsentLinesDialog;
};

// The camera page's records: what the till's lookup says of a code, the texts the till hands
// over, and the accepted codes with their counts.
using ScanPreview = scanner::ScanPreview;
using CameraScanStrings = scanner::CameraScanStrings;
using CameraScanCode = scanner::ScannedCode;
using CameraScanResult = scanner::MultiScanResult;

// Asked for each new code; answers none when the till is gone.
using CameraPreview = scanner::ScanLookup;

// The customer display's payment, opened when the payment sheet is about to open.
struct DisplayPayment {
    std::function<void()> paid;
    std::function<void()> close;
};

// Neighbouring services that the actions wait for or start.
struct PosNeighbours {
    // Part of the UI kit; bound to ui::showConfirmDialog unless replaced.
    std::function<void(QWidget* context, ui::ConfirmDialogOptions options, std::function<void(bool)> done)> confirm;
    // Makes sure the member has an open shift (a member who may open one is asked to);
    // true when one exists afterwards. `notify` shows a till notice.
    std::function<void(
        QWidget* context, std::function<void(const QString&, ui::NoticeKind)> notify, std::function<void(bool)> done)>
        ensureOpenShift;
    std::function<void(QWidget* context, QString shiftId)> showShiftStatusSheet;
    // The pickup or delivery details; `offered` in the order pickup, delivery. Completes with
    // the choice, whose none is dine in (the outer none: closed without a choice).
    std::function<void(QWidget* context, std::optional<Fulfillment> current, std::vector<FulfillmentType> offered,
        PosDone<std::optional<Fulfillment>> done)>
        showFulfillmentSheet;
    // The camera page in multi-scan mode; none when it was closed without codes. Unset
    // where the device has no camera support.
    std::function<void(QWidget* context, bool mayCreateProducts, CameraPreview preview, CameraScanStrings strings,
        PosDone<CameraScanResult> done)>
        scanManyWithCamera;
    // Asks the sync service for a cycle soon, after a local write; and, in a cloud session,
    // for current table bills now. Unset where no sync service runs.
    std::function<void()> nudgeSync;
    std::function<void()> refreshTables;
    // The sound of an unknown code; unset where the till plays none.
    std::function<void()> unknownFeedback;
    // Shows the payment on the customer display; unset without a customer display.
    std::function<DisplayPayment(const PosCartPtr& cart, const PosTax& tax)> openDisplayPayment;
    // The router: go to a location, push one and get its result (a new product's id or
    // none), or close the current page; unset where the till runs without a router.
    std::function<void(const QString& location)> go;
    std::function<void(const QString& location, std::function<void(std::optional<QString>)> result)> push;
    std::function<bool()> closeRoute;
};

} // namespace tarlex::pos
