#pragma once

// The cart side of the till: a header (title or table chip, line count, park, clear, parked
// sales, tables), the painted list of cart lines (or the table's bill), the customer and
// discount chips, the totals, the pay button and, for restaurants, the table and kitchen
// buttons. The panel does no cart work itself: every control calls one entry of the
// CartActions record that the till screen hands in.

#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/view/cart/cart_line_list.h"
#include "features/pos/view/cart/table_chip.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
class SheetExtentController;
}

namespace tarlex::pos {

class CartCountBadge;
class CartCustomerDiscount;
class CartPayButton;
class CartTotalsView;
class FulfillmentChip;
class KitchenPendingButton;

// What the panel's controls call; the till screen wires each entry to a till action.
struct CartActions {
    std::function<void()> payOnDebt {}; // may be absent
    std::function<void(const OrderItemRow&)> billLineTap {};
    std::function<void()> pay {};
    std::function<void()> chooseCustomer {};
    std::function<void()> clearCustomer {};
    std::function<void()> cartDiscount {};
    std::function<void()> clearDiscount {};
    std::function<void()> park {};
    std::function<void()> recall {};
    std::function<void()> clearCart {};
    std::function<void(const PosCartLine&)> lineActions {};
    std::function<void(const PosCartLine&)> editQuantity {};
    std::function<void(const PosCartLine&, int)> step {};
    std::function<void(const PosCartLine&)> removeLine {};
    std::function<void()> findProduct {};
    std::function<void()> removeCoupon {};
    std::function<void(const PosCartLine&)> switchUnit {};
    std::function<void()> chooseTable {};
    std::function<void()> sendAndPay {};
    std::function<void()> sendToKitchen {};
    std::function<void()> printKitchenPending {};
    std::function<void()> chooseFulfillment {};
};

// The rows to show: the live lines in cart order with the ghosts of removed lines put back
// at their old places. `leaving` holds id → (old index, line) and is updated here.
struct CartRowTracker {
    std::vector<PosCartLine> previous;
    std::map<QString, std::pair<int, PosCartLine>> leaving;
    std::vector<QString> entering;
    bool ready = false;

    // The rows of `lines`; with motion off no ghost is kept.
    std::vector<CartRow> track(const std::vector<PosCartLine>& lines, bool motion);
};

class CartPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartPanel)

public:
    struct Options {
        bool headCollapsed = false;
        bool big = false;
        PosSetup setup {};
        CartActions actions {};
        bool canCheckout = false;
        bool keyHints = false;
        // Builds the rate chip for the totals, or none.
        std::function<QWidget*(QWidget* parent)> rateChip {};
        bool handle = false;
        std::function<QWidget*(QWidget* parent)> emptyView {};
        // The sheet the panel stands in: dragging the list drags the sheet. None elsewhere.
        ui::SheetExtentController* scrollController = nullptr;
    };
    CartPanel(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);
    ~CartPanel() override;

    // The till's tables and kitchen counts, from the screen. The reprint button counts the
    // pending tickets itself; `pending` is kept for callers that pass it.
    void setTables(CartTables tables);
    void setKitchenCounts(int64_t unsent, int64_t pending);
    void setHeadCollapsed(bool collapsed);

    CartLineList* lineList() const { return m_list; }
    CartPayButton* payButton() const { return m_pay; }
    CartCustomerDiscount* chips() const { return m_chips; }
    CartTotalsView* totalsView() const { return m_totals; }
    bool headerCompact() const { return m_compact; }
    bool showsBill() const;
    // The rows now shown (ghosts included).
    const std::vector<CartRow>& rows() const { return m_rows; }
    // Marks the panel ready now instead of after its first frame (tests).
    void markReady() { m_tracker.ready = true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void followCart();
    void updateHeader(const PosCart& cart);
    void updateBody(const PosCart& cart);
    void updateFooter(const PosCart& cart, const PosCart& shown, const PosTax& tax);
    void buildFooter();
    QWidget* buildTableTop(bool withRows);
    bool atTable() const;
    bool motion() const;

    state::ProviderContainer& m_container;
    Options m_options;
    CartTables m_tables;
    // Counts the table updates, so that the header and the body know when to build again.
    int m_tablesSerial = 0;
    int64_t m_unsent = 0;
    int64_t m_pending = 0;
    bool m_billOpen = true;
    bool m_showMark = false;
    bool m_compact = false;
    std::optional<QString> m_lastLineId;
    std::optional<int64_t> m_flashSerial;
    int m_lastRevealIndex = -1;
    CartRowTracker m_tracker;
    std::vector<CartRow> m_rows;
    // What the header and the body were last built from; equal inputs keep the widgets.
    QString m_headerKey;
    QString m_bodyKey;

    ui::ProviderSubscriber* m_subscriber = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_header = nullptr;
    CartCountBadge* m_badge = nullptr;
    FulfillmentChip* m_fulfillment = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_empty = nullptr;
    CartTableHeader* m_columns = nullptr;
    CartLineList* m_list = nullptr;
    QWidget* m_footer = nullptr;
    CartCustomerDiscount* m_chips = nullptr;
    CartTotalsView* m_totals = nullptr;
    CartPayButton* m_pay = nullptr;
    QPushButton* m_sendPay = nullptr;
    QWidget* m_kitchenRow = nullptr;
    QPushButton* m_kitchenSend = nullptr;
    KitchenPendingButton* m_kitchenPending = nullptr;
};

} // namespace tarlex::pos
