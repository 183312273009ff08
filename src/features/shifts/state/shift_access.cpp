/*
 * Decides who may see or close a shift and publishes whether shifts show at all. The rule
 * functions work only on the session, shift row and till id passed in, so the same check can run
 * for a sheet and again inside the closing transaction. The providers follow the store row and the
 * till's open shift, and feed one another: the store's switch and the open shift together decide
 * visibility, and the primary code selects the priced currencies to watch.
 */
#include "features/shifts/state/shift_access.h"

#include "app_state/session/store_context.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/store_repository.h"
#include "features/shifts/state/sales_env.h"

namespace tarlex::shifts {

QString closeBlockText(CloseBlock block)
{
    switch (block) {
    case CloseBlock::none:
        return QStringLiteral("CloseBlock.none");
    case CloseBlock::notOpen:
        return QStringLiteral("CloseBlock.notOpen");
    case CloseBlock::noPermission:
        return QStringLiteral("CloseBlock.noPermission");
    case CloseBlock::otherTill:
        return QStringLiteral("CloseBlock.otherTill");
    case CloseBlock::otherUser:
        return QStringLiteral("CloseBlock.otherUser");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

bool isCashier(const app_state::AppSession& session)
{
    return session.user && session.user->role == QStringLiteral("CASHIER");
}

// The first rule that fails is the one reported: a shift already closed at another till gives
// notOpen, not otherTill.
CloseBlock closeBlockOf(
    const app_state::AppSession& session, const ShiftRow& shift, const std::optional<QString>& terminalId)
{
    if (shift.statusKey != QStringLiteral("open"))
        return CloseBlock::notOpen;
    if (!session.user || !session.can(kShiftPermission))
        return CloseBlock::noPermission;
    // Two missing ids are equal, so a shift without a till can be closed on a device without one,
    // but not on a device that has a till id.
    if (shift.terminalId != terminalId)
        return CloseBlock::otherTill;
    // Only cashiers are bound to their own shift; other roles with the permission may close a
    // colleague's at this till.
    if (isCashier(session) && shift.userId != session.user->userId)
        return CloseBlock::otherUser;
    return CloseBlock::none;
}

// Neither the till nor the shift permission matters for viewing.
bool canViewShift(const app_state::AppSession& session, const ShiftRow& shift)
{
    if (!session.user)
        return false;
    if (isCashier(session))
        return shift.userId == session.user->userId;
    return true;
}

const state::Provider<bool> shiftsEnabledProvider(
    [](state::Ref& ref) {
        // A reload or a failure keeps the last row, so the last known switch counts.
        const auto store = ref.watch(app_state::currentStoreProvider);
        if (store.hasValue())
            return store.value() ? store.value()->shiftsEnabled : false;
        return false;
    },
    { .name = "shiftsEnabledProvider" });

const state::StreamProvider<std::optional<ShiftRow>> ownOpenShiftProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<ShiftRow>> sink) {
        std::shared_ptr<ShiftRepository> shifts = ref.watch(shiftRepositoryProvider);
        const std::optional<QString> terminalId = ref.watch(localTerminalIdProvider);
        // Follows the till id alone; no member is given, unlike openShiftHere on a device without
        // a till id.
        keepWatch(ref, shifts->watchCurrentOpenShift(terminalId, std::nullopt, streamListener(sink)), shifts);
    },
    { .name = "ownOpenShiftProvider", .autoDispose = true });

const state::Provider<bool> shiftsVisibleProvider(
    [](state::Ref& ref) {
        if (ref.watch(shiftsEnabledProvider))
            return true;
        // Looked at only while the switch is off: a shift still open then keeps the shift screens
        // visible. A reading without a value yet counts as no open shift.
        const auto open = ref.watch(ownOpenShiftProvider);
        return open.hasValue() && open.value().has_value();
    },
    { .name = "shiftsVisibleProvider", .autoDispose = true });

namespace {

// Narrows the store row to its primary code, the one part the priced currencies depend on.
const state::Provider<std::optional<QString>> primaryCurrencyProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        const auto store = ref.watch(app_state::currentStoreProvider);
        if (!store.hasValue() || !store.value())
            return std::nullopt;
        return store.value()->primaryCurrencyCode;
    },
    { .name = "shiftsPrimaryCurrencyProvider", .autoDispose = true });

} // namespace

const state::StreamProvider<std::vector<QString>> pricedCurrenciesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<QString>> sink) {
        std::shared_ptr<CurrencyRepository> currencies = ref.watch(currencyRepositoryProvider);
        const std::optional<QString> primary = ref.watch(primaryCurrencyProvider);
        if (!primary) {
            // Without a primary currency an empty list is sent, so listeners get a value instead
            // of waiting; no watch is set up until the code is known and the provider runs again.
            sink.add({});
            return;
        }
        keepWatch(ref, currencies->watchPricedCurrencies(*primary, streamListener(sink)), currencies);
    },
    { .name = "pricedCurrenciesProvider", .autoDispose = true });

} // namespace tarlex::shifts
