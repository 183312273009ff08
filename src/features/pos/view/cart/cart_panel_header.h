#pragma once

// The head of the cart panel: the title or the table chip, the line count, and park and clear
// while the cart has lines, else the parked sales and the open tables. The line count changes
// with nearly every scan and only updates its badge; the rest is built again only when what
// it shows changes.

#include "features/pos/state/pos_cart.h"
#include "features/pos/view/cart/table_chip.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QHBoxLayout;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::pos {

class CartCountBadge;

struct CartHeaderActions {
    std::function<void()> chooseTable {};
    std::function<void()> park {};
    std::function<void()> clearCart {};
    std::function<void()> recall {};
};

// What the header shows besides the cart.
struct CartHeaderState {
    CartTables tables {};
    // Counts the table updates, so that the header knows when to build again.
    int tablesSerial = 0;
    // The parked sales.
    int64_t held = 0;
    // The panel's width, which chooses the compact form at a table.
    int width = 0;
};

class CartPanelHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartPanelHeader)

public:
    explicit CartPanelHeader(CartHeaderActions actions, QWidget* parent = nullptr);
    ~CartPanelHeader() override;

    void setCart(const PosCart& cart, const CartHeaderState& state);
    // True while the buttons show as icons, to leave the table chip its room.
    bool compact() const { return m_compact; }

private:
    bool compactFor(const PosCart& cart, const CartHeaderState& state, bool tablesButton, bool heldButton) const;
    void addTitle(QHBoxLayout* layout, const PosCart& cart, const CartHeaderState& state);
    void addCartButtons(QHBoxLayout* layout, const AppLocalizations& l);
    void addRecall(QHBoxLayout* layout, const AppLocalizations& l, int64_t held);

    CartHeaderActions m_actions;
    bool m_compact = false;
    // What the header was last built from; equal inputs keep the widgets.
    QString m_key;
    CartCountBadge* m_badge = nullptr;
};

} // namespace tarlex::pos
