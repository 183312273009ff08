#pragma once

// The foot of the cart: the rows between subtotal and total (only when something needs
// explaining) with the rate chip, and the big pay button with its total and, in the big
// cart, the button for a sale on credit.

#include "core/sale/cart.h"
#include "features/pos/face/cart_percent_text.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_setup.h"
#include "l10n/gen/app_localizations.h"
#include "ui/icons.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tarlex::ui {
class MoneyText;
struct MoneyTextOptions;
} // namespace tarlex::ui

namespace tarlex::pos {

class KeyHint;
class RollValue;

struct CartTaxLine {
    bool inclusive = false;
    std::optional<int64_t> rateBp {};
    int64_t amount = 0;
    friend bool operator==(const CartTaxLine&, const CartTaxLine&) = default;
};

// None when tax is off or no rate of the totals is positive.
std::optional<CartTaxLine> cartTaxLine(const PosSetup& setup, const CartTotals& totals);
QString cartTaxLabel(const AppLocalizations& l, const CartTaxLine& line, const QString& localeTag);

class CartTotalsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartTotalsView)

public:
    struct Options {
        PosSetup setup {};
        CartTotals totals {};
        QWidget* rateChip = nullptr; // taken over
        std::optional<PosCoupon> coupon {};
        std::function<void()> onRemoveCoupon {};
    };
    explicit CartTotalsView(Options options, QWidget* parent = nullptr);

    // Shows other totals in the same rows; a rate chip already taken over stays when none is given.
    void setOptions(Options options);
    // Whether the subtotal row is shown.
    bool showsSubtotal() const { return m_subtotal; }

private:
    struct Row {
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        ui::MoneyText* amount = nullptr;
        QString amountKey; // what the amount shows: a new one only when that changes
    };
    Row makeRow(const QString& key, QWidget* trailing = nullptr);
    void showRow(Row& row, bool shown, const QString& label, const ui::MoneyTextOptions& money);

    std::function<void()> m_onRemoveCoupon;
    bool m_subtotal = false;
    QVBoxLayout* m_layout = nullptr;
    Row m_subtotalRow;
    Row m_discountRow;
    Row m_couponRow;
    QLabel* m_couponBelow = nullptr;
    Row m_serviceRow;
    Row m_taxRow;
    QWidget* m_rateChip = nullptr;
};

// The pay button, with the on-credit button beside it when a debt action is given.
class CartPayButton final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartPayButton)

public:
    struct Options {
        bool enabled = false;
        std::function<void()> onPay {};
        bool big = false;
        bool headCollapsed = false;
        std::function<void()> onDebt {};
        std::optional<QString> label {};
        std::optional<ui::TarlexIcon> icon {};
        bool keyHints = false;
        QString currency {};
        std::optional<int64_t> total {};
        std::optional<int64_t> secondaryTotal {};
        std::optional<QString> secondaryCurrency {};
    };
    explicit CartPayButton(Options options, QWidget* parent = nullptr);

    // Updates the values of a button already shown, so that its total rolls.
    void setOptions(Options options);
    const Options& options() const { return m_options; }
    QAbstractButton* payButton() const { return m_pay; }
    QAbstractButton* debtButton() const { return m_debt; }
    RollValue* roll() const { return m_roll; }
    // The minimum height and total size of the present layout.
    int minimumButtonHeight() const;
    double totalFontSize() const;
    QString totalText() const;
    QString secondaryText() const;

private:
    void rebuild();

    Options m_options;
    QAbstractButton* m_pay = nullptr;
    QAbstractButton* m_debt = nullptr;
    RollValue* m_roll = nullptr;
};

} // namespace tarlex::pos
