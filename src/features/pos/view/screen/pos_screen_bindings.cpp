#include "features/pos/view/screen/pos_screen_bindings.h"

#include "features/customer_display/state/customer_display_state.h"

#include "app_state/router/router.h"
#include "core/state/provider_container.h"
#include "features/pos/view/cart/fulfillment_chooser.h"
#include "features/pos/view/dialogs/custom_amount_dialog.h"
#include "features/pos/view/dialogs/customer_picker.h"
#include "features/pos/view/dialogs/discount_approval_sheet.h"
#include "features/pos/view/dialogs/discount_dialog.h"
#include "features/pos/view/dialogs/held_carts_sheet.h"
#include "features/pos/view/dialogs/line_action_sheets.h"
#include "features/pos/view/dialogs/quantity_dialogs.h"
#include "features/pos/view/dialogs/rate_dialog.h"
#include "features/pos/view/dialogs/table_line_dialogs.h"
#include "features/pos/view/dialogs/tables_sheet.h"
#include "features/pos/view/payment/payment_sheet.h"
#include "features/shifts/face/open_shift_sheet.h"
#include "features/shifts/face/shift_status_sheet.h"
#include "platform/scanner/add_feedback.h"
#include "platform/scanner/camera/camera_scan.h"
#include "services/sync/sync_status.h"
#include "ui/controls/confirm_dialog.h"

#include <QPointer>
#include <QVariant>

namespace tarlex::pos {

PosDialogs tillDialogs(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    PosDialogs d;
    d.showPaymentSheet = [c](QWidget* context, std::shared_ptr<PaymentFlow> payment, PosDone<SaleResult> done) {
        showPaymentSheet(context, *c, std::move(payment), std::move(done));
    };
    d.showQuantityDialog
        = [](QWidget* context, std::optional<QString> currency, int64_t current, QString title, int64_t unitPrice,
              std::optional<QString> unit, std::optional<int64_t> max, PosDone<int64_t> done) {
              showQuantityDialog(context, std::move(currency), current, std::move(title), unitPrice, std::move(unit),
                  max, std::move(done));
          };
    d.showDecimalQuantityDialog
        = [](QWidget* context, std::optional<QString> currency, QString title, int64_t unitPrice, QString unit,
              std::optional<int64_t> current, PosDone<int64_t> done) {
              showDecimalQuantityDialog(
                  context, std::move(currency), std::move(title), unitPrice, std::move(unit), current, std::move(done));
          };
    d.showWeighDialog = [](QWidget* context, QString currency, std::optional<int64_t> current, PosProduct product,
                            PosDone<int64_t> done) {
        showWeighDialog(context, std::move(currency), current, std::move(product), std::move(done));
    };
    d.showCustomAmountDialog
        = [](QWidget* context, QString currency, PosDialogKeyClock clock, PosDone<CustomAmount> done) {
              showCustomAmountDialog(context, std::move(currency), std::move(clock), std::move(done));
          };
    d.showDiscountDialog = [](QWidget* context, QString currency, std::optional<DiscountValue> current, int64_t base,
                               std::optional<QString> ruleText, bool ruleWarn, DiscountPreview preview, QString title,
                               PosDone<DiscountValue> done) {
        showDiscountDialog(context, std::move(currency), current, base, std::move(ruleText), ruleWarn,
            std::move(preview), std::move(title), std::move(done));
    };
    d.showDiscountSheet = [](QWidget* context, std::optional<QString> couponCode, QString currency,
                              std::optional<DiscountValue> current, int64_t base, std::optional<QString> ruleText,
                              bool ruleWarn, std::function<void()> removeCoupon, DiscountPreview preview,
                              bool hasCoupon, QString title, bool couponsAllowed, PosDone<DiscountSheetResult> done) {
        showDiscountSheet(context, std::move(couponCode), std::move(currency), current, base, std::move(ruleText),
            ruleWarn, std::move(removeCoupon), std::move(preview), hasCoupon, std::move(title), couponsAllowed,
            std::move(done));
    };
    d.showDiscountApprovalSheet = [c](QWidget* context, DiscountVerdict verdict, PosDone<DiscountApproval> done) {
        showDiscountApprovalSheet(context, *c, std::move(verdict), std::move(done));
    };
    d.discountRuleHint = [](const AppLocalizations& texts, const DiscountPolicy& policy, int64_t usedToday) {
        return discountRuleHint(texts, policy, usedToday);
    };
    d.showCustomerPicker = [c](QWidget* context, QString currency, PosDone<PosCustomerRef> done) {
        showCustomerPickerIn(context, *c, std::move(currency), std::move(done));
    };
    d.showRateDialog = [c](QWidget* context, std::optional<ExchangeRateRow> rate, QString base, QString foreign,
                           QString timeZone, PosDone<bool> done) {
        showRateDialogIn(
            context, *c, std::move(rate), std::move(base), std::move(foreign), std::move(timeZone), std::move(done));
    };
    d.showHeldCartsSheet = [c](QWidget* context, QString currency, PosTax tax, QString timeZone,
                               PosDone<HeldPick> done) {
        showHeldCartsSheet(context, *c, std::move(currency), std::move(tax), std::move(timeZone), std::move(done));
    };
    d.showLineActionsSheet
        = [](QWidget* context, const PosCartLine& line, std::optional<QString> switchLabel, PosDone<LineAction> done) {
              showLineActionsSheet(context, line, std::move(switchLabel), std::move(done));
          };
    d.showBillLineSheet = [](QWidget* context, bool quantityAllowed, QString title, PosDone<LineAction> done) {
        showBillLineSheet(context, quantityAllowed, std::move(title), std::move(done));
    };
    d.showTablesSheet = [c](QWidget* context, std::optional<QString> current, QDateTime now, QString timeZone,
                            PosDone<TablePick> done) {
        showTablesSheet(context, *c, std::move(current), std::move(now), std::move(timeZone), std::move(done));
    };
    d.showCarryLinesDialog = [](QWidget* context, int64_t lineCount, QString label, PosDone<CarryChoice> done) {
        showCarryLinesDialog(context, lineCount, std::move(label), std::move(done));
    };
    d.showUnsentLinesDialog
        = [](QWidget* context, bool maySend, int64_t lineCount, QString label, PosDone<UnsentChoice> done) {
              showUnsentLinesDialog(context, maySend, lineCount, std::move(label), std::move(done));
          };
    return d;
}

PosNeighbours tillNeighbours(state::ProviderContainer& container, app_state::Router* router)
{
    state::ProviderContainer* c = &container;
    PosNeighbours n;
    n.confirm = [](QWidget* context, ui::ConfirmDialogOptions options, std::function<void(bool)> done) {
        ui::showConfirmDialog(context, std::move(options), std::move(done));
    };
    n.ensureOpenShift = [c](QWidget* context, std::function<void(const QString&, ui::NoticeKind)> notify,
                            std::function<void(bool)> done) {
        shifts::ensureOpenShift(context, *c, std::move(notify), std::move(done));
    };
    QPointer<app_state::Router> shiftRouter(router);
    n.showShiftStatusSheet = [c, shiftRouter](QWidget* context, QString shiftId) {
        shifts::showShiftStatusSheet(context, *c, shiftRouter.data(), shiftId);
    };
    n.showFulfillmentSheet = [](QWidget* context, std::optional<Fulfillment> current,
                                 std::vector<FulfillmentType> offered, PosDone<std::optional<Fulfillment>> done) {
        showFulfillmentSheet(context, current, offered, [done](std::optional<FulfillmentChoice> choice) {
            if (!done)
                return;
            if (!choice)
                done(std::nullopt);
            else
                done(std::optional<std::optional<Fulfillment>>(choice->value));
        });
    };
    // The service is asked at each call: it may start or stop while the till is open.
    n.nudgeSync = [c] {
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider))
            sync->nudge();
    };
    n.refreshTables = [c] {
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider))
            sync->refreshTables();
    };
    // The camera page opens over the whole window; without a camera it says so and offers
    // typing the code.
    n.scanManyWithCamera = [c](QWidget* context, bool mayCreate, CameraPreview preview, CameraScanStrings strings,
                               PosDone<CameraScanResult> done) {
        scanner::scanManyWithCamera(context, c->read(scanner::cameraScanServicesProvider), mayCreate,
            std::move(preview), std::move(strings), std::move(done));
    };
    n.unknownFeedback = [c] {
        if (const std::shared_ptr<scanner::AddFeedback> feedback = c->read(scanner::addFeedbackProvider))
            feedback->unknown();
    };
    // The customer display follows the payment: open, paid, closed.
    n.openDisplayPayment = [c](const PosCartPtr& cart, const PosTax& tax) {
        c->notifier(customer_display::displayPaymentProvider).open(cart, tax);
        return DisplayPayment { [c] { c->notifier(customer_display::displayPaymentProvider).paid(); },
            [c] { c->notifier(customer_display::displayPaymentProvider).close(); } };
    };
    if (router) {
        QPointer<app_state::Router> r(router);
        n.go = [r](const QString& location) {
            if (r)
                r->go(location);
        };
        n.push = [r](const QString& location, std::function<void(std::optional<QString>)> result) {
            if (!r) {
                if (result)
                    result(std::nullopt);
                return;
            }
            r->push(app_state::Location::parse(location), [result](const QVariant& value) {
                if (!result)
                    return;
                if (value.canConvert<QString>() && !value.toString().isEmpty())
                    result(value.toString());
                else
                    result(std::nullopt);
            });
        };
        n.closeRoute = [r] { return r && r->pop(); };
    }
    return n;
}

} // namespace tarlex::pos
