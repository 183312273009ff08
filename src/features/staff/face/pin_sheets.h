#pragma once

// The sheets through which PINs change: the set-PIN sheet that an owner or manager opens from
// a member's row, and the own-PIN sheet with which the signed-in member sets or changes their
// own PIN after proving the current one (or switches to sign-in without PIN). Wrong current
// PINs count in the device's PIN attempts like wrong PINs at the lock screen.

#include "data/db/generated/store_tables.g.h"
#include "features/staff/flow/staff_actions.h"

#include <QString>

#include <functional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::staff {

// Wrong current PINs after which the own-PIN sheet closes.
inline constexpr int kOwnPinTries = 5;

// `done(true)` when a PIN was saved, false when the sheet was dismissed. A refused save shows
// a notice and leaves the sheet open.
void showSetPinSheet(
    QWidget* context, state::ProviderContainer& container, const MemberRow& member, std::function<void(bool)> done);

// `done(true)` when a new PIN was saved; false when dismissed, closed after too many wrong
// tries (or in a running pause), or closed after switching to sign-in without PIN. The caller
// passes the member row as stored now.
void showOwnPinSheet(
    QWidget* context, state::ProviderContainer& container, const MemberRow& member, std::function<void(bool)> done);

// The dialog that refuses the switch to sign-in without PIN while outdated devices remain;
// `done` runs when it is closed. Nothing is changed.
void showUpdateAppsFirst(QWidget* context, const QString& text, std::function<void()> done = {});

// The notice of a call that did not go through: a refusal in the warning tone, a failure in
// the error tone (the failure's text is logged, never shown). Nothing for a success.
void showStaffOutcomeNotice(const QWidget* context, const StaffResult& result);

} // namespace tarlex::staff
