#pragma once

// What every till action shares: the till screen it opens dialogs from (the actions count as
// gone once it is destroyed), the till's ports and the readers of the present state,
// the bound dialogs and neighbours, the till's notice area and its key focus. One object,
// owned by PosActions and lent by reference to each concern.
//
// Nothing here waits in a nested event loop. After every wait an action checks that the
// screen is still there (`live` stops silently when it is not) and reads the cart again
// instead of keeping an old copy.

#include "app_state/session/app_session.h"
#include "core/catalog/units.h"
#include "data/db/generated/shift_tables.g.h"
#include "features/pos/flow/pos_dialogs.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_channel.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/state/till_ports.h"
#include "l10n/gen/app_localizations.h"
#include "ui/controls/notices.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {
class AppClock;
}

namespace tarlex::pos {

class PosCartController;

using Done = std::function<void()>;
using DoneBool = std::function<void(bool)>;

// A callback that runs at most once; later calls do nothing.
template <class... Args, class F> std::function<void(Args...)> runOnce(F f)
{
    auto slot = std::make_shared<std::function<void(Args...)>>(std::function<void(Args...)>(std::move(f)));
    return [slot](Args... args) {
        if (!*slot)
            return;
        auto call = std::move(*slot);
        *slot = nullptr;
        call(std::forward<Args>(args)...);
    };
}

// Calls `done` when it is set.
inline void finishWith(const Done& done)
{
    if (done)
        done();
}

class TillContext final {
public:
    TillContext(QWidget& screen, TillPorts ports, PosDialogs dialogs, PosNeighbours neighbours);
    ~TillContext();
    TillContext(const TillContext&) = delete;
    TillContext& operator=(const TillContext&) = delete;

    // ---- The screen and its liveness ----

    QWidget* screen() const { return m_screen.data(); }
    bool mounted() const { return !m_screen.isNull(); }
    std::weak_ptr<bool> token() const { return m_alive; }
    // Ends the liveness token: continuations still waiting do nothing from now on.
    void end() { m_alive.reset(); }
    // Runs `f` only while the actions and the screen are still there.
    template <class F> auto live(F f) const
    {
        return [token = token(), self = this, f = std::move(f)](auto&&... args) mutable {
            if (token.expired() || !self->mounted())
                return;
            f(std::forward<decltype(args)>(args)...);
        };
    }

    const TillPorts& ports() const { return m_ports; }
    const PosDialogs& dialogs() const { return m_dialogs; }
    const PosNeighbours& neighbours() const { return m_neighbours; }

    // ---- Readers of the present state ----

    std::optional<PosSetup> setup() const;
    PosCartPtr cart() const;
    PosCartController& controller() const;
    std::optional<app_state::SessionUser> user() const;
    bool can(const QString& permission) const;
    // The member may book sales and table rounds.
    bool mayBook() const;
    bool cloud() const;
    AppLocalizations texts() const;
    QString language() const;
    AppClock& clock() const;
    int64_t nowMillis() const;
    QString timeZone() const;
    QString newIdNow() const;
    std::vector<StoreUnitRef> storeUnits() const;
    PosChannel channel() const;
    // The open shift of this terminal, or else of the member.
    std::optional<ShiftRow> openShift(const PosSetup& setup, const app_state::SessionUser& user) const;
    // The name of the table when the tables state shows it now, else none.
    std::optional<QString> shownTableName(const QString& tableId) const;
    QString tableLabel(const QString& tableId) const;
    void nudgeSync() const;

    // ---- Notices and the state the screen shows ----

    void snack(const QString& text, std::optional<ui::NoticeAction> action = std::nullopt,
        ui::NoticeKind kind = ui::NoticeKind::info) const;
    void attachNoticeArea(QWidget* area);
    QWidget* noticeArea() const { return m_noticeArea.data(); }
    // Called after a change of the actions' own state (scan-not-found card, paying, sending).
    void setOnChanged(Done onChanged) { m_onChanged = std::move(onChanged); }
    void changed() const;
    // The till is busy while a payment is open or the cart has lines.
    void syncBusy(bool paying) const;

    // ---- Focus ----

    // The search field ("pos-search"), for focus.
    void attachSearchField(QWidget* field) { m_searchField = field; }
    QWidget* searchField() const { return m_searchField.data(); }
    // The till's own key focus ("pos-till"), a child of the screen outside focus traversal.
    QWidget* tillFocus() const { return m_tillFocus.data(); }
    void dropKeyboard() const;
    void focusSearch() const;
    void tapOutsideSearch() const;
    // Set during layout: products and cart do not stand side by side.
    void setNarrowLayout(bool narrow) { m_narrowLayout = narrow; }
    bool narrowLayout() const { return m_narrowLayout; }
    // Desktop platforms keep the focus in the search field; on by default on this build's
    // desktop platforms.
    void setDesktop(bool desktop) { m_desktop = desktop; }
    bool desktop() const { return m_desktop; }

private:
    QPointer<QWidget> m_screen;
    TillPorts m_ports;
    PosDialogs m_dialogs;
    PosNeighbours m_neighbours;
    std::shared_ptr<bool> m_alive;
    QPointer<QWidget> m_searchField;
    QPointer<QWidget> m_tillFocus;
    QPointer<QWidget> m_noticeArea;
    Done m_onChanged;
    bool m_narrowLayout = false;
    bool m_desktop = true;
};

} // namespace tarlex::pos
