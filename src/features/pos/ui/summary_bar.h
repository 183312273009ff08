#pragma once

// The bar at the bottom of a narrow till: the table in use, how many items the cart holds,
// the total, the reprint of pending kitchen tickets and the main button (pay, send a round
// or pay the table's bill). It shows and forwards: the screen hands in the actions, the bar
// watches the cart, the tables state and the pending kitchen tickets itself.

#include "data/repositories/table_models.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/state/pos_tables.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex {
class AppLocalizations;
}
namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class AppButton;
class ProviderSubscriber;
}

class QAbstractButton;

namespace tarlex::pos {

class KitchenPendingButton;
class TableChip;

// The figures and the main button of one state of the bar.
struct SummaryValues {
    bool atTable = false;
    bool billOnly = false;
    int lines = 0;
    int64_t total = 0;
    std::optional<int64_t> secondary {};
    QString caption {};
    QString buttonLabel {};
    char32_t buttonIcon = 0;
    bool buttonEnabled = false;
};
SummaryValues summaryValuesOf(const AppLocalizations& texts, const PosCart& cart, const PosSetup& setup,
    const PosTables& tables, bool canCheckout);

// The widest the main button may get in a main row `rowWidth` wide.
int summaryPayMaxWidth(int rowWidth, bool pendingTickets);

struct SummaryBarOptions {
    PosSetup setup {};
    std::function<void()> onOpenCart {};
    std::function<void()> onPay {};
    bool canCheckout = false;
    std::function<void()> onChooseTable {};
    std::function<void()> onPrintKitchenPending {};
};

// The cart symbol: a rounded square with the cart and, while the cart has lines, a count
// badge over its top end corner.
class SummaryCartIcon final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SummaryCartIcon)

public:
    explicit SummaryCartIcon(int count, QWidget* parent = nullptr);
    int count() const { return m_count; }
    // Where the badge is drawn, or an empty rectangle without one.
    QRect badgeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
};

class SummaryBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SummaryBar)

public:
    SummaryBar(state::ProviderContainer& container, SummaryBarOptions options, QWidget* parent = nullptr);
    ~SummaryBar() override;

    const SummaryValues& values() const { return m_values; }
    ui::AppButton* payButton() const { return m_pay; }
    QWidget* summaryArea() const { return m_summary; }
    SummaryCartIcon* cartIcon() const { return m_cartIcon; }
    TableChip* tableChip() const { return m_tableChip; }
    QAbstractButton* tablesButton() const { return m_tablesButton; }
    KitchenPendingButton* pendingButton() const { return m_pendingButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitMainRow();

    state::ProviderContainer& m_container;
    SummaryBarOptions m_options;
    SummaryValues m_values;
    PosTables m_tables;
    int64_t m_pending = 0;
    QWidget* m_summary = nullptr;
    QWidget* m_summaryBody = nullptr;
    SummaryCartIcon* m_cartIcon = nullptr;
    QWidget* m_cartGap = nullptr;
    ui::AppButton* m_pay = nullptr;
    TableChip* m_tableChip = nullptr;
    QAbstractButton* m_tablesButton = nullptr;
    KitchenPendingButton* m_pendingButton = nullptr;
    QWidget* m_mainRow = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

} // namespace tarlex::pos
