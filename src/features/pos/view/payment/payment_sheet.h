#pragma once

// The payment sheet: how the customer pays the open sale or a table's bill, the one
// confirmation that books it, and the success view until the next sale. The sheet is handed
// the PaymentFlow that the till's pay action started, shows its form (PaymentForm) or after
// the sale the success view, and forwards keys to it; it answers the booked sale's result, or
// none when it was closed without one.

#include "data/repositories/order_models.h"
#include "features/pos/flow/payment_flow.h"
#include "features/pos/state/payment_request.h"
#include "features/pos/state/payment_session.h"
#include "features/pos/view/payment/sale_success_view.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace tarlex::app_state {
class TimerFactory;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::pos {

// The confirm button's state, carried from the sheet to the button in a bottom sheet's fixed
// action area on compact screens.
class PaymentDock final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentDock)

public:
    struct Value {
        bool busy = false;
        std::function<void()> onPressed; // none: disabled
    };
    explicit PaymentDock(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    const std::optional<Value>& value() const { return m_value; }
    void setValue(std::optional<Value> value)
    {
        m_value = std::move(value);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    std::optional<Value> m_value;
};

// The primary till button "Complete sale", "Recording…" while busy.
ui::AppButton* paymentConfirmButton(bool busy, std::function<void()> onPressed, QWidget* parent);

class PaymentSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentSheet)

public:
    // `finish` closes the sheet with the result (none: without a sale); it is called once,
    // when the payment closes.
    PaymentSheet(state::ProviderContainer& container, std::shared_ptr<PaymentFlow> flow, PaymentDock* dock,
        std::function<void(std::optional<SaleResult>)> finish, QWidget* parent = nullptr);
    ~PaymentSheet() override;

    PaymentFlow& flow() const { return *m_flow; }
    const PaymentSession& session() const { return m_flow->session(); }
    const PosCartPtr& cart() const { return m_flow->cart(); }
    PayMode mode() const { return m_flow->mode(); }
    bool busy() const { return m_flow->busy(); }
    bool failed() const { return m_flow->failed(); }
    bool advanced() const { return m_flow->advanced(); }
    const std::optional<SaleResult>& result() const { return m_flow->result(); }
    ReceiptState receiptState() const { return m_flow->receiptState(); }
    std::optional<int64_t> balance() const { return m_flow->balance(); }
    bool wide() const { return m_wide; }
    SaleSuccessView* successView() const { return m_success; }
    bool canConfirm() const { return m_flow->canConfirm(); }
    void confirm() { m_flow->confirm(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using FlowStep = void (PaymentFlow::*)();
    using SessionChange = std::function<PaymentSession(const PaymentSession&)>;

    // An action of a control that runs the step while the sheet is there.
    std::function<void()> act(FlowStep step);
    PaymentCustomerPick customerPicker();
    // True when the key belongs to a scanner's burst and was taken.
    bool burstKey(QKeyEvent* event, bool enter, bool character);
    bool editKey(QKeyEvent* event, bool character, const QString& text);
    // The button inside the sheet that the keyboard put the keys on; none while the sheet
    // itself (or a control the pointer chose) has them.
    QAbstractButton* buttonWithTheKeys() const;
    void keysOnSameControl(const QString& name);
    void refresh();
    void receiptNotPrinted(const PrintResult& outcome);
    void rebuild();
    void rememberQuickPlace();
    void syncDock();
    SaleSuccessInput successInput();
    // Whether this device has a receipt printer (also while the settings are still loading).
    bool receiptPrinterSet() const;

    state::ProviderContainer& m_container;
    std::shared_ptr<app_state::TimerFactory> m_timers;
    QPointer<PaymentDock> m_dock;
    // Kept while the sheet shows it; the till's pay action owns it.
    std::shared_ptr<PaymentFlow> m_flow;

    // The keyboard wedge: keys in a fast burst are a scan, never an amount.
    std::optional<std::chrono::microseconds> m_lastKeyAt;
    int m_burst = 0;
    // Tab (not a click) put the keys on the control that has them: Return presses it.
    bool m_keysByTab = false;
    std::optional<PaymentSession> m_burstStart;

    bool m_wide = true;
    bool m_built = false;
    // The height the quick amounts took, kept free by a form that has none.
    int m_quickPlace = 0;
    // The form the body was built as: its width and whether it splits the payment freely.
    bool m_bodyWide = true;
    bool m_bodyAdvanced = false;
    QWidget* m_body = nullptr;
    SaleSuccessView* m_success = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

// Opens the payment sheet over the window of `context` for the payment; `done` is called
// once: with the booked sale's result, or none when the sheet closed without one.
void showPaymentSheet(QWidget* context, state::ProviderContainer& container, std::shared_ptr<PaymentFlow> payment,
    std::function<void(std::optional<SaleResult>)> done);
// The same over the container of the till that `context` belongs to (ui::ContainerScope);
// outside every till nothing opens and `done` gets none.
void showPaymentSheet(
    QWidget* context, std::shared_ptr<PaymentFlow> payment, std::function<void(std::optional<SaleResult>)> done);

} // namespace tarlex::pos
