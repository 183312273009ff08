#pragma once

// What of this device's table work still waits to be pushed, read once per pulled page
// before its orders are written, so that a pulled bill does not wipe that work out; and the
// writing of a pulled bill's rounds. Everything runs in the page's transaction.

#include "data/db/app_database.h"
#include "data/sync/order_records.h"

#include <set>

namespace tarlex {

// Ids from outbox rows that are not rejected (waiting, in flight or being retried).
struct TablePull {
    std::set<QString> pendingRoundIds;
    std::set<QString> pendingKitchenDoneIds;
    std::set<QString> settlingOrderIds; // orders of settlements still to be pushed
    std::set<QString> staleBillIds; // bills an upgrade marked as possibly stale
    std::set<QString> pendingLineChangeIds;

    // A settlement marker that is no JSON fails the page (FormatException).
    static TablePull load(AppDatabase& app);
    // Removes the open bills left without lines and rounds, also those the page did not
    // carry; a bill the server has never sent back (opened here, not pushed yet) stays
    // unless the page carried it.
    static void finish(AppDatabase& app, const std::vector<QString>& pageOrderIds);
};

// Writes the pulled order's rounds with their kitchen lines and drops the order's other
// local rounds except `keptRoundIds`; a done time set here and not pushed yet survives a
// pulled round without one.
void applyPulledRounds(
    AppDatabase& app, const PulledOrder& order, const std::set<QString>& keptRoundIds, const TablePull& guard);

} // namespace tarlex
