#pragma once

// What the payment sheet shows once the sale is booked: paid or on credit, the invoice
// number, the change to hand back, the receipt print, and the way to the next sale: the
// button, a tap, a key that types nothing, a scanned code, or the countdown running out.

#include "features/pos/flow/receipt_state.h"
#include "services/print_service/print_outcome.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace tarlex::app_state {
class AppTimer;
class TimerFactory;
} // namespace tarlex::app_state

namespace tarlex::ui {
class AppButton;
}

namespace tarlex::pos {

class AutoNewSaleCountdown;

struct SaleSuccessInput {
    QString invoiceNumber;
    bool duplicate = false;
    bool onCredit = false;
    int64_t creditMinor = 0;
    QString creditCurrency;
    std::optional<QString> customerName;
    int64_t changeMinor = 0;
    QString changeCurrency;
    ReceiptState receiptState = ReceiptState::idle;
    std::optional<PrintResult> printOutcome;
    bool paused = false;
    int64_t kitchenTickets = 0;
    // The sale is booked, but a step after it failed; shown as a warning under the title.
    std::optional<QString> afterSaleNote;
    std::function<void()> onPrintKitchen;
    std::function<void()> onPrintReceipt;
    // The way to the printer set-up, offered while no receipt printer is set (to members who
    // may set one up); unset otherwise.
    std::function<void()> onSetUpPrinter;
    std::function<void()> onNewSale;
    std::function<void(const QString&)> onScan;
};

// The animated tick of a paid sale over its tinted circle.
class CheckMark final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckMark)

public:
    CheckMark(QColor color, int size, QWidget* parent = nullptr);
    double progress() const { return m_progress; }
    QVariantAnimation* animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QColor m_color;
    int m_size;
    double m_progress = 0;
    QVariantAnimation* m_animation = nullptr;
};

using SaleKeyClock = std::function<std::chrono::microseconds()>;

class SaleSuccessView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleSuccessView)

public:
    static constexpr std::chrono::milliseconds kArmDelay { 600 };

    SaleSuccessView(
        app_state::TimerFactory& timers, SaleKeyClock keyClock, SaleSuccessInput input, QWidget* parent = nullptr);
    ~SaleSuccessView() override;

    // The sheet's new inputs; the view keeps its countdown, arming and whether it was left.
    void setInput(SaleSuccessInput input);
    const SaleSuccessInput& input() const { return m_input; }
    AutoNewSaleCountdown& countdown() const { return *m_countdown; }
    bool armed() const { return m_armed; }
    bool left() const { return m_left; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();
    // The parts of the view, top to bottom.
    void buildBadge(QVBoxLayout* column);
    void buildHeadline(QVBoxLayout* column);
    void buildChangeLine(QVBoxLayout* column);
    QWidget* buildActions();
    QLabel* buildReceiptStatus(QWidget* parent); // none while there is nothing to report
    void refreshCountdown();
    void go();
    void scan(const QString& code);
    // True when the key was taken.
    bool onKey(QKeyEvent* event);
    void watchKeys(QWidget* widget);

    app_state::TimerFactory& m_timers;
    SaleKeyClock m_keyClock;
    SaleSuccessInput m_input;
    AutoNewSaleCountdown* m_countdown = nullptr;
    std::unique_ptr<app_state::AppTimer> m_armTimer;
    bool m_armed = false;
    bool m_left = false;
    QWidget* m_content = nullptr;
    ui::AppButton* m_newSale = nullptr;
    QWidget* m_bar = nullptr;
    // The keyboard wedge: printable keys in a fast burst, sent on by the terminating Enter.
    QString m_burst;
    int m_fastKeys = 0;
    std::optional<std::chrono::microseconds> m_lastKeyAt;
};

} // namespace tarlex::pos
