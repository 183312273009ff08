#pragma once

// The till's actions: what the cashier's input does to the open sale. One object, owned by
// the till screen for its life. The actions read the shared providers, open the dialogs and
// sheets through PosDialogs, change the cart through PosCartController and report in the
// till's own notice area.
//
// Nothing here waits in a nested event loop: every operation that opens a dialog or starts
// a print goes on in a continuation. After every wait an operation checks that the screen
// is still there (stopping silently when it is not) and reads the cart again instead of
// keeping an old copy. `paying` and `sendingTable` are the only guards against starting an
// operation twice.

#include "data/db/generated/order_tables.g.h"
#include "data/repositories/coupon_repository.h"
#include "features/pos/actions/pos_dialogs.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_product.h"
#include "ui/controls/notices.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QMouseEvent;
class QTimer;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class TextController;
}

namespace tarlex::pos {

class CartAutosave;
struct PosSetup;

// The options of one kitchen send.
struct KitchenSendOptions {
    std::optional<QString> tableName;
    std::optional<Fulfillment> fulfillment;
    std::optional<QString> invoiceNumber;
    std::optional<std::set<QString>> onlyStations; // none: every station
    std::optional<QString> pendingId; // the pending job being printed again
    bool quietIfEmpty = false;
    bool quietSuccess = false;
};

// The till screens that have started and not yet ended.
int liveTillScreens();

class PosActions final {
public:
    using Done = std::function<void()>;
    using DoneBool = std::function<void(bool)>;

    // `screen` is the till screen: dialogs open from it and the actions count as gone
    // once it is destroyed.
    PosActions(QWidget& screen, state::ProviderContainer& container, PosDialogs dialogs, PosNeighbours neighbours);
    ~PosActions();
    PosActions(const PosActions&) = delete;
    PosActions& operator=(const PosActions&) = delete;

    // ---- Lifecycle and what the screen attaches ----

    // Takes the busy flag and the autosave, restores the autosaved cart and reports how.
    void initActions();
    // Flushes the autosave and releases the busy flag once no till screen is left.
    void disposeActions();
    // True once the autosaved cart was restored (from construction until initActions).
    bool restored() const { return m_restored; }
    // Runs `then` once the autosaved cart was restored (at once when it was).
    void whenRestored(Done then);

    // The search field's text; the screen binds its field to it.
    ui::TextController& searchController() const { return *m_search; }
    // The search field ("pos-search"), for focus.
    void attachSearchField(QWidget* field);
    // The till's own key focus ("pos-till"), a child of the screen outside focus traversal.
    QWidget* tillFocus() const { return m_tillFocus; }
    // The till's own notice area ("pos-notices"); notices show only while it is on screen.
    void attachNoticeArea(QWidget* area);
    // Called after a change of the actions' own state (scan-not-found card, paying, sending).
    void setOnChanged(Done onChanged) { m_onChanged = std::move(onChanged); }
    // The screen's way to give the search field the focus (after searchUnknown).
    void setFocusSearchRequest(Done request) { m_focusSearchRequest = std::move(request); }
    // Set during layout: products and cart do not stand side by side.
    void setNarrowLayout(bool narrow) { m_narrowLayout = narrow; }
    bool narrowLayout() const { return m_narrowLayout; }
    // Desktop platforms keep the focus in the search field; on by default on this build's
    // desktop platforms.
    void setDesktop(bool desktop) { m_desktop = desktop; }
    bool desktop() const { return m_desktop; }

    bool paying() const { return m_paying; }
    bool sendingTable() const { return m_sendingTable; }
    const std::optional<QString>& unknownCode() const { return m_unknownCode; }
    const std::optional<QString>& pendingRoundId() const { return m_pendingRoundId; }
    const QSet<QString>& printingPending() const { return m_printingPending; }
    const QSet<QString>& rxHinted() const { return m_rxHinted; }

    // ---- State, notices, search and code entry ----

    void syncBusy();
    void snack(const QString& text, std::optional<ui::NoticeAction> action = std::nullopt,
        ui::NoticeKind kind = ui::NoticeKind::info);
    void dropKeyboard();
    void focusSearch();
    void tapOutsideSearch();
    void onSearchChanged(const QString& text);
    void clearSearch();
    void onSearchSubmitted(const QString& text, Done done = {});
    void handleCode(
        const QString& code, bool fromField = false, bool silent = false, int64_t times = 1, Done done = {});
    void tapProduct(const PosProduct& product, Done done = {});
    // A new line without `line`; else the given line's quantity.
    void weigh(const PosProduct& product, const PosCartLine* line = nullptr, Done done = {});
    void rxHint(const PosProduct& product);
    bool blockNewSale();
    void closeUnknown();
    void searchUnknown();
    void customAmount(Done done = {});
    void createProduct(const std::optional<QString>& barcode = std::nullopt, Done done = {});

    // ---- Payment ----

    void pay(bool canCheckout, bool exact = false, const QString& method = QStringLiteral("cash"), Done done = {});
    void sendAndPay(bool canCheckout, Done done = {});
    void shiftTap();

    // ---- Held carts and cart commands ----

    void park(Done done = {});
    void recall(Done done = {});
    void clearCart(Done done = {});
    void chooseCustomer(Done done = {});
    void editRate(Done done = {});
    void goBack();
    void lock();
    void openLock();

    // ---- Discounts and coupons ----

    void lineDiscount(const PosCartLine& line, Done done = {});
    void cartDiscount(Done done = {});
    void enterCouponCode(const QString& code, Done done = {});
    void applyCoupon(const CouponHit& hit);
    PosCartPtr removeCoupon();

    // ---- Line actions and quantities ----

    void lineActions(const PosCartLine& line, Done done = {});
    void editQuantity(const PosCartLine& line, Done done = {});
    void switchUnit(const PosCartLine& line);

    // ---- Tables and rounds ----

    void openTableFromRoute(const QString& tableId, Done done = {});
    void chooseTable(Done done = {});
    // True when the cart now belongs to the table (none: the direct sale).
    void switchTable(const std::optional<QString>& tableId, DoneBool done = {});
    // True when the round was stored.
    void sendToTable(bool allStations = false, DoneBool done = {});
    void billLineActions(const OrderItemRow& line, Done done = {});
    QString tableLabel(const QString& tableId) const;

    // ---- Kitchen tickets ----

    void kitchenSend(const PosCartPtr& cart, bool automatic, KitchenSendOptions options = {}, Done done = {});
    void sendToKitchenNow(Done done = {});
    void chooseFulfillment(Done done = {});
    void printKitchenPending(Done done = {});

    // ---- Camera ----

    // Whether the camera button has something to open.
    bool cameraAvailable() const;
    void scanCamera(Done done = {});

private:
    struct Impl;

    bool mounted() const;
    std::weak_ptr<bool> token() const { return m_alive; }
    void changed();

    QPointer<QWidget> m_screen;
    state::ProviderContainer& m_container;
    PosDialogs m_dialogs;
    PosNeighbours m_neighbours;
    std::shared_ptr<bool> m_alive;

    ui::TextController* m_search = nullptr; // owned by m_tillFocus's parent (the screen)
    QPointer<QWidget> m_searchField;
    QPointer<QWidget> m_tillFocus;
    QPointer<QWidget> m_noticeArea;
    QPointer<QTimer> m_searchDebounce;
    Done m_onChanged;
    Done m_focusSearchRequest;

    bool m_narrowLayout = false;
    bool m_desktop = true;
    bool m_paying = false;
    bool m_sendingTable = false;
    bool m_started = false;
    bool m_busyTaken = false;
    bool m_restored = true;
    std::vector<Done> m_whenRestored;
    std::optional<QString> m_unknownCode;
    std::optional<QString> m_pendingRoundId;
    std::string m_pendingRoundLines; // the lines the pending round id was made for
    QSet<QString> m_rxHinted;
    QSet<QString> m_printingPending;
    std::shared_ptr<CartAutosave> m_autosave;
};

} // namespace tarlex::pos
