#pragma once

// Who may void a receipt and whether an owner must approve, which members approve and how,
// and the PIN check of an approval.

#include "app_state/lock/pin_check.h"
#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"
#include "features/orders/face/owner_approval.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::app_state {
struct AppSession;
}

namespace tarlex::orders {

enum class VoidAccess {
    none, // may not void
    direct, // voids with a reason alone
    ownerPin, // voids with a reason and an owner's approval
};

enum class VoidResult { voided, alreadyVoided, failed };

// Owners void directly, managers with an owner's approval, cashiers and nobody not at all.
VoidAccess voidAccessOf(const app_state::AppSession& session);

// Who approves and how are the owner approval's rules, shared with the till's discounts: the
// active owners with a PIN or marked to sign in without one; the first approve with their
// PIN, the others with one tap (approverNeedsPin).
using approval::ApproverMode;
using approval::approverModeOf;
using approval::voidApprovers;

// (typed PIN, stored hash) to true when they match. The hash runs on a worker; digits of any
// script count as ASCII; outside demo mode the demo PINs are wrong without being checked.
extern const state::Provider<app_state::PinVerifier> stepUpVerifierProvider;

} // namespace tarlex::orders
