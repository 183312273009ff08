#pragma once

// The till screen's keyboard: every key event of the screen comes here before the focused
// search field sees it. A keyboard-wedge scanner's burst is taken out of the field and
// handed to the code handling; the function keys, the arrows, plus and minus, Delete,
// Escape and "?" run the till's commands; everything else goes on to the field. The screen
// owns one of these for its life and lends it what it knows through PosKeyHost.

#include "features/pos/state/key_burst.h"
#include "features/pos/state/pos_product.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace tarlex::app_state {
class TimerFactory;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

class HeadCollapse;
class HumanQueryGate;
class PosActions;

// What the screen lends its key handling. Every entry may be left empty.
struct PosKeyHost {
    std::function<QWidget*()> searchField; // the "pos-search" line edit (or the widget holding it), or null
    std::function<bool()> hiddenLayout; // the design hides the products
    std::function<bool()> creditPayAllowed; // the setup exists and allows sales on credit
    std::function<void()> toggleHideItems; // the screen's hide-products toggle
    std::function<bool()> mounted; // the screen is still shown
    std::function<void()> changed; // the result mark changed: the panel's marked index is due again
    // The rows of the product grid on screen (none without one) and the product of a row (none
    // on a row whose page is parked far from view). The mark is a row of that grid, so the keys
    // count and pick its rows; without a grid they count the held pages' products.
    std::function<std::optional<int>()> shownResultCount;
    std::function<std::optional<PosProduct>(int row)> shownResult;
};

class PosScreenKeys final {
public:
    // Timers come from `timers` (none: the container's timer factory) and key events without
    // a timestamp are timed with `keyClock` (none: the till's key clock).
    PosScreenKeys(PosActions& actions, state::ProviderContainer& container, HeadCollapse& headCollapse, PosKeyHost host,
        std::shared_ptr<app_state::TimerFactory> timers = {}, std::function<KeyTime()> keyClock = {});
    ~PosScreenKeys();
    PosScreenKeys(const PosScreenKeys&) = delete;
    PosScreenKeys& operator=(const PosScreenKeys&) = delete;

    // One key event of the screen; true when the till took it (the event is consumed),
    // false when it goes on to the focused field.
    bool onKey(const QKeyEvent& event, bool canCheckout);
    // A key event of a sheet the till opened (the payment): only the lock shortcut acts there,
    // as on the till itself; true when it locked.
    bool onSheetKey(const QKeyEvent& event);

    // Unfolds the head and gives the search field the focus with its text selected. The
    // constructor makes it the till actions' way to focus the search, too.
    void focusSearch();
    // A result tapped in the panel (`clear`: empty the search after the add) or picked
    // with Enter; `done` runs when the tap is over.
    void tapResult(const PosProduct& product, bool clear, std::function<void()> done = {});
    // The search field's own submit; dropped right after Enter ended a scanner burst.
    void onFieldSubmitted(const QString& text, std::function<void()> done = {});
    // A whole code from the keyboard-wedge listener; a search the cashier had typed is put
    // back afterwards.
    void onWedgeScan(const QString& code, std::function<void()> done = {});

    // The result the arrows marked, for the product panel; -1 for none, also once the
    // filter's text is no longer the one the mark was set for.
    int markedIndex() const;
    void resetMark();
    // True from the Enter that ended a burst until the end of that event-loop turn.
    bool skipNextSubmit() const { return m_skipNextSubmit; }

    // Whether the search text was typed by a person; made on first use over the till's
    // search text. The screen sets its listener.
    HumanQueryGate& humanQuery();
    KeyBurst& keyBurst() { return m_burst; }

    // The end of the screen: a deferred shortcut is dropped, the gate stops and later keys
    // are ignored. The destructor calls it too.
    void dispose();

private:
    struct Impl;

    bool mounted() const;
    QWidget* searchWidget() const;
    QLineEdit* searchEdit() const;
    bool searchFocused() const;
    QString searchText() const;
    QString filterText() const;
    int effectiveMark() const;
    void changed();
    ShortcutSettle& settle();

    PosActions& m_actions;
    state::ProviderContainer& m_container;
    QPointer<HeadCollapse> m_headCollapse; // owned by the screen
    PosKeyHost m_host;
    std::shared_ptr<app_state::TimerFactory> m_timers;
    KeyBurst m_burst;
    std::unique_ptr<ShortcutSettle> m_settle;
    std::unique_ptr<HumanQueryGate> m_gate;
    // Context of the steps queued for after the current turn and of the gate's feed: both
    // end with this object.
    std::unique_ptr<QObject> m_frame;
    std::shared_ptr<bool> m_alive;
    int m_resultMark = -1;
    QString m_resultMarkQuery;
    bool m_skipNextSubmit = false;
    bool m_disposed = false;
};

} // namespace tarlex::pos
