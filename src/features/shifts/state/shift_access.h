#pragma once

// Whether the store works in shifts, whether the navigation offers them, which open shift is
// this till's, who may close or see a shift, and the store's foreign priced currencies.

#include "app_state/session/app_session.h"
#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/db/generated/shift_tables.g.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::shifts {

// Why the signed-in member may not close a shift on this till; `none` when it may.
enum class CloseBlock { none, notOpen, noPermission, otherTill, otherUser };

// "CloseBlock.none", "CloseBlock.otherTill", ...
QString closeBlockText(CloseBlock block);

inline const QString kShiftPermission = QStringLiteral("shift.own.open_close");

// The first reason that applies, in the order: not open, no member or no permission, another
// till (two absent ids are the same till), a cashier and another member's shift.
CloseBlock closeBlockOf(
    const app_state::AppSession& session, const ShiftRow& shift, const std::optional<QString>& terminalId);

// Nobody signed in sees none; a cashier only the own shifts; every other role all.
bool canViewShift(const app_state::AppSession& session, const ShiftRow& shift);

bool isCashier(const app_state::AppSession& session);

// The store row's shift switch; the last known value while the store loads, false without one.
extern const state::Provider<bool> shiftsEnabledProvider;
// The latest-opened open shift of this till (of the whole store on a device without a till).
extern const state::StreamProvider<std::optional<ShiftRow>> ownOpenShiftProvider;
// Shifts switched on, or a shift of this till still open after they were switched off.
extern const state::Provider<bool> shiftsVisibleProvider;
// The store's active foreign currencies with a live product priced above 0, in store order.
extern const state::StreamProvider<std::vector<QString>> pricedCurrenciesProvider;

} // namespace tarlex::shifts
