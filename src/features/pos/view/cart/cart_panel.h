#pragma once

// The cart side of the till: a header (title or table chip, line count, park, clear, parked
// sales, tables), the painted list of cart lines (or the table's bill), the customer and
// discount chips, the totals, the pay button and, for restaurants, the table and kitchen
// buttons. The panel does no cart work itself: every control calls one entry of the
// CartActions record that the till screen hands in.

#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/view/cart/cart_actions.h"
#include "features/pos/view/cart/cart_line_list.h"
#include "features/pos/view/cart/table_chip.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
class SheetExtentController;
}

namespace tarlex::pos {

class CartCustomerDiscount;
class CartPanelFooter;
class CartPanelHeader;
class CartPayButton;
class CartTotalsView;
class FulfillmentChip;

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
    CartPayButton* payButton() const;
    CartCustomerDiscount* chips() const;
    CartTotalsView* totalsView() const;
    bool headerCompact() const;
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
    std::optional<QString> m_lastLineId;
    std::optional<int64_t> m_flashSerial;
    int m_lastRevealIndex = -1;
    CartRowTracker m_tracker;
    std::vector<CartRow> m_rows;
    // What the body was last built from; equal inputs keep the widgets.
    QString m_bodyKey;

    ui::ProviderSubscriber* m_subscriber = nullptr;
    QVBoxLayout* m_layout = nullptr;
    CartPanelHeader* m_header = nullptr;
    FulfillmentChip* m_fulfillment = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_empty = nullptr;
    CartTableHeader* m_columns = nullptr;
    CartLineList* m_list = nullptr;
    CartPanelFooter* m_footer = nullptr;
};

} // namespace tarlex::pos
