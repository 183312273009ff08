#pragma once

// The sales till: the header, the product side and the cart side in the arrangement the
// window's size and the device's design call for, the scanner and keyboard input, and the
// till's actions, which this screen owns for its life. The screen decides where each control
// is and which action it runs; the actions do the work.

#include "core/subscription.h"
#include "features/pos/flow/pos_dialogs.h"
#include "features/pos/state/pos_design.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/view/cart/cart_panel.h"
#include "features/pos/view/screen/pos_screen_header.h"
#include "features/pos/view/screen/pos_screen_layout.h"
#include "services/update/update_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::scanner {
class BarcodeWedgeListener;
}

namespace tarlex {
class FastTablePoll;
}

namespace tarlex::pos {

class HeadCollapse;
class PosActions;
class PosCartFeed;
class PosCartSheet;
class PosScreenKeys;
class PosWorkArea;
class ProductResults;
class TillPreferences;
class TillReactions;
struct PosArrangement;
struct PosScreenWatched;

class PosScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosScreen)

public:
    struct Options {
        // The route's "table" query parameter.
        std::optional<QString> tableId {};
        app_state::Router* router = nullptr;
        // Changes the bound dialogs and neighbours before the actions are made (tests put
        // recording fakes in place of sheets here).
        std::function<void(PosDialogs&, PosNeighbours&)> adjust {};
    };

    PosScreen(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);
    ~PosScreen() override;

    // New route values: a table id that differs from the last one is opened.
    void setTableId(const std::optional<QString>& tableId);

    PosActions& actions() const { return *m_actions; }
    HeadCollapse& headCollapse() const { return *m_headCollapse; }
    bool narrowLayout() const { return m_narrowLayout; }
    bool cartSheetOpen() const { return m_cartSheetOpen; }
    // The breakpoints of the last layout.
    const PosBreakpoints& breakpoints() const { return m_breakpoints; }
    bool hiddenLayout() const { return m_hidden; }
    scanner::BarcodeWedgeListener& wedge() const { return *m_wedge; }
    FastTablePoll& fastTablePoll() const { return *m_fastPoll; }

    // The head expanded, then the search field focused with its text selected.
    void focusSearch();
    // The stacked layout's way to the cart; nothing while the sheet is open.
    void openCartSheet();
    void toggleHideItems();
    void toggleAutoPrint();
    void openDesign(bool sideBySide);
    // The record handed to every cart panel; `before` runs first in the entries that leave
    // the panel (pay, bill line, find product, send).
    CartActions cartActions(bool canCheckout, std::function<void()> before = {});

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class BodyKind { none, locked, error, notFound, loading, layout };
    // Whether `widget` lies on a sheet or confirmation opened from this screen.
    bool openedFromHere(const QWidget& widget) const;

    // The product grid the cashier sees, when the till shows one.
    const ProductResults* shownResults() const;
    void start();
    void listen();
    void refresh();
    void showBody(BodyKind kind, const PosScreenWatched& watched);
    void layoutTill(const PosScreenWatched& watched);
    void buildWorkArea(const PosScreenWatched& watched, const PosArrangement& arrangement);
    // The header and the banner for `watched`, each built anew only when what it shows differs.
    void placeHead(const PosScreenWatched& watched);
    QWidget* buildBanner(const PosScreenWatched& watched, QWidget* parent);
    void placeCartWidth();
    void preselectTable(const std::optional<QString>& tableId);
    void afterFrame(std::function<void()> step);
    void focusSearchOnDesktop();
    bool typing() const;

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    std::optional<QString> m_tableId;
    std::unique_ptr<PosActions> m_actions;
    std::unique_ptr<TillPreferences> m_preferences;
    std::unique_ptr<TillReactions> m_reactions;
    std::unique_ptr<PosScreenKeys> m_keys;
    HeadCollapse* m_headCollapse = nullptr;
    std::unique_ptr<PosCartFeed> m_cartFeed;
    // After the keys, the actions and the feed it uses, so that it goes before them.
    std::unique_ptr<PosWorkArea> m_workArea;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    bool m_narrowLayout = false;
    bool m_cartSheetOpen = false;
    bool m_firstLayoutDone = false;
    bool m_hidden = false;
    bool m_disposed = false;
    PosBreakpoints m_breakpoints {};

    ui::ProviderSubscriber* m_subscriber = nullptr;
    scanner::BarcodeWedgeListener* m_wedge = nullptr;
    FastTablePoll* m_fastPoll = nullptr;
    std::vector<Subscription> m_subscriptions;
    QString m_appliedLocale;
    QVBoxLayout* m_rootLayout = nullptr;
    QWidget* m_notices = nullptr;
    BodyKind m_bodyKind = BodyKind::none;
    QString m_bodyDetail;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_banner = nullptr;
    QPointer<PosCartSheet> m_cartSheet;
    std::unique_ptr<PosArrangement> m_arrangement;
    // What the present header and banner were built for.
    std::optional<TillHeaderFacts> m_headerFacts;
    bool m_headerHidden = false;
    struct BannerFacts {
        std::optional<UpdateState> updateState;
        bool cartEmpty = true;
        friend bool operator==(const BannerFacts&, const BannerFacts&) = default;
    };
    std::optional<BannerFacts> m_bannerFacts;
    QPointer<QWidget> m_demoBar;
};

} // namespace tarlex::pos
