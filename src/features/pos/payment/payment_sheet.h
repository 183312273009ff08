#pragma once

// The payment sheet: how the customer pays the open sale or a table's bill, the one
// confirmation that books it, and the success view until the next sale. The sheet answers
// the booked sale's result, or none when it was closed without one.

#include "core/customers/ledger.h"
#include "data/repositories/order_models.h"
#include "features/pos/payment/sale_success_view.h"
#include "features/pos/state/payment_request.h"
#include "features/pos/state/payment_session.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

enum class PayMode { cash, electronic, debt };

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
    // `finish` closes the sheet with the result (none: without a sale); it is called once.
    PaymentSheet(state::ProviderContainer& container, PaymentRequest request, PaymentDock* dock,
        std::function<void(std::optional<SaleResult>)> finish, QWidget* parent = nullptr);
    ~PaymentSheet() override;

    const PaymentSession& session() const { return m_s; }
    const PosCartPtr& cart() const { return m_cart; }
    PayMode mode() const { return m_mode; }
    bool busy() const { return m_busy; }
    bool failed() const { return m_failed; }
    bool advanced() const { return m_advanced; }
    const std::optional<SaleResult>& result() const { return m_result; }
    ReceiptState receiptState() const { return m_receiptState; }
    std::optional<int64_t> balance() const { return m_balance; }
    bool wide() const { return m_wide; }
    SaleSuccessView* successView() const { return m_success; }
    bool canConfirm() const;

    void update(const std::function<PaymentSession(const PaymentSession&)>& change);
    void chooseMode(PayMode mode);
    void payExact();
    void payOnCredit();
    void chooseCustomer();
    void chooseProvider(const QString& key);
    void toggleAdvanced();
    void confirm();
    void print();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Booked {
        SaleResult result;
        std::vector<QString> afterSaleFailures; // texts of the steps that failed after booking
    };

    bool creditOn() const;
    bool mayOverride() const;
    bool typing() const;
    std::optional<CreditCheck> credit() const;
    PosTax tax() const;
    PaymentSession openSession(int64_t total, const QString& method) const;
    void loadBalance();
    void reloadTableBill();
    void booked(const SaleResult& result);
    void autoPrint();
    void close(std::optional<SaleResult> result);
    void closeForScan(const QString& code);
    void dropScan();
    void refresh();
    void rebuild();
    void syncDock();
    SaleSuccessInput successInput();
    QWidget* buildEntry(bool wide);
    QWidget* buildChoice(QWidget* parent);
    QWidget* buildStatus(QWidget* parent);
    QWidget* buildDetails(QWidget* parent, bool compact);
    QWidget* buildNotices(QWidget* parent);
    QWidget* buildHeader(QWidget* parent, bool wide);
    QWidget* buildCreditSection(QWidget* parent);

    state::ProviderContainer& m_container;
    std::shared_ptr<app_state::TimerFactory> m_timers;
    PaymentRequest m_request;
    QPointer<PaymentDock> m_dock;
    std::function<void(std::optional<SaleResult>)> m_finish;

    PaymentSession m_s;
    PosCartPtr m_cart;
    PayMode m_mode = PayMode::cash;
    std::vector<QString> m_roundIds;
    bool m_busy = false;
    bool m_failed = false;
    bool m_noRounds = false;
    std::optional<std::vector<QString>> m_unknownNames;
    bool m_advanced = false;
    std::optional<PaymentSession> m_beforeAdvanced;
    QString m_provider = QStringLiteral("fib");
    std::optional<SaleResult> m_result;
    int64_t m_change = 0;
    QString m_changeCurrency;
    int64_t m_debt = 0;
    std::optional<int64_t> m_balance;
    ReceiptState m_receiptState = ReceiptState::idle;
    bool m_autoPrinting = false;
    std::optional<PrintResult> m_printOutcome;
    bool m_closed = false;
    std::optional<std::chrono::microseconds> m_lastKeyAt;
    int m_burst = 0;
    std::optional<PaymentSession> m_burstStart;
    bool m_scanDropped = false;
    std::optional<int64_t> m_newTotal;
    // The till's after-sale action ran for this sheet's sale: it never runs twice, and a
    // confirmation that finds the sale booked already still runs it once.
    bool m_afterSaleRan = false;
    std::vector<QString> m_afterSaleFailures;

    bool m_wide = true;
    bool m_built = false;
    QWidget* m_body = nullptr;
    SaleSuccessView* m_success = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

// Opens the payment sheet over the window of `context` for the request; `done` is called
// once: with the booked sale's result, or none when the sheet closed without one.
void showPaymentSheet(QWidget* context, state::ProviderContainer& container, PaymentRequest request,
    std::function<void(std::optional<SaleResult>)> done);
// The same over the container of the till that `context` belongs to (PosContainerScope);
// outside every till nothing opens and `done` gets none.
void showPaymentSheet(QWidget* context, PaymentRequest request, std::function<void(std::optional<SaleResult>)> done);

} // namespace tarlex::pos
