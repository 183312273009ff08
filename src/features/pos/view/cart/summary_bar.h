#pragma once

// The bar at the bottom of a narrow till: the table in use, how many items the cart holds,
// the total, the reprint of pending kitchen tickets and the main button (pay, send a round
// or pay the table's bill). It shows and forwards: the screen hands in the actions, the bar
// watches the cart, the tables state and the pending kitchen tickets itself.

#include "data/repositories/table_models.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/state/pos_tables.h"
#include "ui/controls/money_text.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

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
class QLabel;

namespace tarlex::pos {

class KitchenPendingButton;
class RollValue;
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
// badge over its top end corner. The badge reaches beyond the square, so it is a widget of
// its own on `badgeHost` (the bar), kept over the corner; it pulses when the count changes.
class SummaryCartIcon final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SummaryCartIcon)

public:
    SummaryCartIcon(int count, QWidget* badgeHost, QWidget* parent = nullptr);
    ~SummaryCartIcon() override;

    int count() const { return m_count; }
    void setCount(int count);
    // Where the badge is drawn, in this widget's coordinates, or an empty rectangle without one.
    QRect badgeRect() const;
    QWidget* badge() const { return m_badge; }
    RollValue* badgeRoll() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBadge();

    int m_count;
    QWidget* m_badgeHost;
    QPointer<QWidget> m_badge;
};

// The bar's total: the amount that rolls in when it changes. The amount itself is a money
// text inside; while a roll runs this widget draws it moved, faded or scaled.
class SummaryTotal final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SummaryTotal)

public:
    explicit SummaryTotal(const ui::MoneyTextOptions& amount, QWidget* parent = nullptr);
    ~SummaryTotal() override;

    // Shows `amount`; a new total starts the roll.
    void setAmount(const ui::MoneyTextOptions& amount);
    ui::MoneyText* money() const { return m_money; }
    RollValue* roll() const { return m_roll; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeMoney(const ui::MoneyTextOptions& amount);

    ui::MoneyTextOptions m_amount;
    ui::MoneyText* m_money = nullptr;
    RollValue* m_roll = nullptr;
    bool m_rendering = false;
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
    SummaryTotal* total() const { return m_total; }
    QLabel* caption() const { return m_caption; }
    TableChip* tableChip() const { return m_tableChip; }
    QAbstractButton* tablesButton() const { return m_tablesButton; }
    KitchenPendingButton* pendingButton() const { return m_pendingButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void refresh();
    void refreshTables();
    void refreshPay();
    void fitMainRow();

    state::ProviderContainer& m_container;
    SummaryBarOptions m_options;
    SummaryValues m_values;
    PosTables m_tables;
    std::optional<std::pair<PosTables, bool>> m_shownTables {};
    int64_t m_pending = 0;
    QWidget* m_border = nullptr;
    QWidget* m_tableRow = nullptr;
    QWidget* m_summary = nullptr;
    SummaryCartIcon* m_cartIcon = nullptr;
    QWidget* m_cartGap = nullptr;
    QLabel* m_caption = nullptr;
    SummaryTotal* m_total = nullptr;
    QWidget* m_pendingGap = nullptr;
    ui::AppButton* m_pay = nullptr;
    TableChip* m_tableChip = nullptr;
    QAbstractButton* m_tablesButton = nullptr;
    KitchenPendingButton* m_pendingButton = nullptr;
    QWidget* m_mainRow = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

} // namespace tarlex::pos
