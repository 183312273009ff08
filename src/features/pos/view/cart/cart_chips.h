#pragma once

// The quiet chips under the cart lines (who the sale is for; the cart discount and the
// coupon) and the small line-count badge of the cart's header.

#include "features/pos/state/pos_cart.h"
#include "ui/icons.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace tarlex::pos {

class KeyHint;

// A basis-point value as percent: whole when a multiple of 100, else two decimals with one
// trailing zero dropped (1250 → "12.5", 1205 → "12.05").
QString cartDiscountPercent(int64_t bp);

class QuietChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuietChip)

public:
    struct Options {
        ui::TarlexIcon icon {};
        QString label {};
        // Text parts drawn after the label, left to right each (an amount, a coupon code).
        std::vector<QString> extras {};
        std::function<void()> onTap {};
        bool active = false;
        std::function<void()> onClear {};
        QString clearLabel {};
        std::optional<QString> keyHint {};
    };
    explicit QuietChip(Options options, QWidget* parent = nullptr);

    // Shows other values on the same chip; the clear button and the hint come and go with them.
    void setOptions(Options options);
    const Options& options() const { return m_options; }
    QToolButton* clearButton() const { return m_clear; }
    KeyHint* keyHint() const { return m_hint; }
    bool showsKeyHint() const { return m_options.keyHint && !m_options.onClear; }
    QColor fillColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double contentWidth() const;
    void applyOptions();
    void placeChildren();
    Options m_options;
    QToolButton* m_clear = nullptr;
    KeyHint* m_hint = nullptr;
};

struct CartChipActions {
    std::function<void()> chooseCustomer {};
    std::function<void()> clearCustomer {};
    std::function<void()> cartDiscount {};
    std::function<void()> clearDiscount {};
};

// The customer chip and the discount chip side by side.
class CartCustomerDiscount final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartCustomerDiscount)

public:
    CartCustomerDiscount(const PosCart& cart, CartChipActions actions, bool keyHints, const QString& currency,
        bool showCoupon, QWidget* parent = nullptr);

    // Shows another cart on the same chips.
    void setCart(const PosCart& cart, bool keyHints, const QString& currency, bool showCoupon);
    QuietChip* customerChip() const { return m_customer; }
    QuietChip* discountChip() const { return m_discount; }

private:
    QuietChip::Options customerOptions(const PosCart& cart, bool keyHints) const;
    QuietChip::Options discountOptions(
        const PosCart& cart, bool keyHints, const QString& currency, bool showCoupon) const;

    CartChipActions m_actions;
    QuietChip* m_customer;
    QuietChip* m_discount;
};

class CartCountBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartCountBadge)

public:
    explicit CartCountBadge(int64_t count, QWidget* parent = nullptr);
    void setCount(int64_t count);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace tarlex::pos
