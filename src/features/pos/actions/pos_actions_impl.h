#pragma once

// What the till actions share inside their own sources: the readers of the present state
// and the steps that more than one action runs. Not for use outside the actions.

#include "app_state/session/app_session.h"
#include "core/sale/discount_policy.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/repositories/table_models.h"
#include "features/pos/actions/pos_actions.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/state/scan_resolver.h"
#include "l10n/gen/app_localizations.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tarlex {
class AppClock;
}

namespace tarlex::pos {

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

struct PosActions::Impl {
    // The limit line of the discount dialogs.
    struct RuleHint {
        QString text;
        bool warn = false;
    };

    static std::optional<PosSetup> setup(const PosActions& a);
    static PosCartPtr cart(const PosActions& a);
    static PosCartController& controller(PosActions& a);
    static std::optional<app_state::SessionUser> user(const PosActions& a);
    static bool can(const PosActions& a, const QString& permission);
    static bool cloud(const PosActions& a);
    static AppLocalizations texts(const PosActions& a);
    static QString language(const PosActions& a);
    static AppClock& clock(const PosActions& a);
    static int64_t nowMillis(const PosActions& a);
    static QString timeZone(const PosActions& a);
    static QString newIdNow(const PosActions& a);
    static std::vector<StoreUnitRef> storeUnits(const PosActions& a);
    static PosChannel channel(const PosActions& a);
    static void nudgeSync(PosActions& a);

    // Runs `f` only while the screen is still there.
    template <class F> static auto live(PosActions& a, F f)
    {
        return [token = a.token(), self = &a, f = std::move(f)](auto&&... args) mutable {
            if (token.expired() || !self->mounted())
                return;
            f(std::forward<decltype(args)>(args)...);
        };
    }

    // A resolver for one code (or one camera page) with the till's present context.
    static ScanResolver resolver(PosActions& a, const PosSetup& setup);

    // Payment.
    static bool mayBook(const PosActions& a);
    static void shiftReady(PosActions& a, const PosSetup& setup, DoneBool done);
    static std::optional<ShiftRow> openShift(PosActions& a, const PosSetup& setup, const app_state::SessionUser& user);
    static void payTable(PosActions& a, bool exact, const QString& method, Done done);

    // Discounts and coupons.
    static std::optional<RuleHint> discountRule(PosActions& a);
    static void discountGate(PosActions& a, const PosCartPtr& cart, const std::optional<PosTax>& tax, DoneBool done);
    static bool couponStillValid(PosActions& a, const PosSetup& setup);
    static void showCouponCheck(PosActions& a, int outcome);

    // Tables.
    static std::optional<QString> planTableName(PosActions& a, const QString& tableId);
    // The name of the table when the tables state shows it now, else none.
    static std::optional<QString> shownTableName(const PosActions& a, const QString& tableId);

    // The till product of a catalog product that is active and not deleted, or none.
    static std::optional<PosProduct> catalogProduct(PosActions& a, const std::optional<QString>& productId);

    // Kitchen.
    // Kitchen printing by stations is on (the store prints to kitchen stations and has some).
    static bool kitchenByStations(const PosActions& a);
    // The cancellation slip of a reduced or removed bill line; its errors are ignored.
    static void printStorno(PosActions& a, const QString& tableId, const LineChangeResult& change);
    static void kitchenAfterSend(PosActions& a, const QString& tableId, const QString& roundId, const QString& label);
    static void printKitchen(PosActions& a, const QString& tableId, const QString& roundId,
        const std::optional<QString>& pendingId, bool quietOnSuccess, Done done);
    static void printPending(PosActions& a, const QString& pendingId, Done done);
};

} // namespace tarlex::pos
