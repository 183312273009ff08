#pragma once

// The till's work area below the header: the product side and, beside or below it, the
// cart side as the arrangement asks (side by side, stacked with the summary bar, or the
// products hidden behind the big cart). The screen builds it anew when the arrangement
// changes; this object keeps the widgets of the last build and folds the head as the
// hidden layout's cart scrolls.

#include "features/pos/state/pos_design.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/view/cart/cart_panel.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

class HeadCollapse;
class PosActions;
class PosCartFeed;
class PosCartSheet;
class PosScreenKeys;
class ProductPanel;
struct PosScreenWatched;

// What decides the widgets of the work area; a change rebuilds them.
struct PosArrangement {
    enum class Mode { hidden, sideBySide, stacked } mode = Mode::sideBySide;
    bool wide = false;
    bool compact = false;
    bool canCheckout = false;
    bool canWriteProducts = false;
    bool customAmountEnabled = true;
    bool foreignPrices = false;
    bool typing = false;
    PosSetup setup {};
    PosDesign design {};
    std::optional<QString> unknownCode {};
    QString locale {};
    friend bool operator==(const PosArrangement&, const PosArrangement&) = default;
};

// What the screen lends the work area.
struct PosWorkAreaHost {
    std::function<CartActions(bool canCheckout)> cartActions;
    std::function<void()> toggleHideItems;
    std::function<void()> openCartSheet;
};

class PosWorkArea final {
public:
    PosWorkArea(state::ProviderContainer& container, PosActions& actions, PosScreenKeys& keys,
        HeadCollapse& headCollapse, PosCartFeed& cartFeed, PosWorkAreaHost host);

    // Replaces the work area of the last build with one for `arrangement`, a child of `body`.
    QWidget* build(const PosScreenWatched& watched, const PosArrangement& arrangement, QWidget* body);
    // The cart panel inside the stacked layout's cart sheet.
    QWidget* buildSheetCart(const PosSetup& setup, bool canCheckout, bool foreignPrices, CartActions actions,
        PosCartSheet& sheet, QWidget& parent);
    // The cart's width beside the products, for the screen's width.
    void placeCartWidth(int screenWidth);

    ProductPanel* productPanel() const { return m_productPanel.data(); }
    CartPanel* hiddenCart() const { return m_hiddenCart.data(); }
    QWidget* searchField() const { return m_searchField.data(); }

private:
    ProductPanel* buildProducts(const PosScreenWatched& watched, const PosArrangement& arrangement, QWidget* work);
    void placeSides(const PosArrangement& arrangement, ProductPanel* products, QWidget* work);
    QWidget* buildScanCard(const PosArrangement& arrangement, QWidget* parent);
    QWidget* hiddenEmpty(QWidget* parent);
    QWidget* buildHiddenCartView(const PosScreenWatched& watched, const PosArrangement& arrangement, QWidget* parent);
    // The cart list's scrolling folds and unfolds the head.
    void followCartScroll(CartPanel& panel, QWidget& context);
    void onCartScroll(double position, double extent, double delta, bool drag);
    void setHead(bool collapsed);

    state::ProviderContainer& m_container;
    PosActions& m_actions;
    PosScreenKeys& m_keys;
    HeadCollapse& m_headCollapse;
    PosCartFeed& m_cartFeed;
    PosWorkAreaHost m_host;
    QPointer<QWidget> m_work;
    QPointer<CartPanel> m_sideCart;
    QPointer<CartPanel> m_hiddenCart;
    QPointer<QWidget> m_summaryBar;
    QPointer<ProductPanel> m_productPanel;
    QPointer<QWidget> m_searchField;
    bool m_userScrolling = false;
};

} // namespace tarlex::pos
