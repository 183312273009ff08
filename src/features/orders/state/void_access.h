#pragma once

// Who may void a receipt and whether an owner must approve, which members approve and how,
// the PIN check of an approval, and the void itself through the order repository.

#include "app_state/lock/pin_check.h"
#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {
class OrderRepository;
class StoreRepository;
} // namespace tarlex

namespace tarlex::app_state {
struct AppSession;
}

namespace tarlex::orders {

enum class VoidAccess {
    none, // may not void
    direct, // voids with a reason alone
    ownerPin, // voids with a reason and an owner's approval
};

enum class ApproverMode { pin, tap, mixed };

enum class VoidResult { voided, alreadyVoided, failed };

// Owners void directly, managers with an owner's approval, cashiers and nobody not at all.
VoidAccess voidAccessOf(const app_state::AppSession& session);

// The active owners with a PIN, in the repository's order. An owner who signs in without a
// PIN is not offered: a void that needs an approval always needs the approver's PIN.
std::vector<MemberRow> voidApprovers(StoreRepository& store);
// Every approver of a void types a PIN.
bool approverNeedsPin(const MemberRow& member);
// pin when every approver needs a PIN (the empty list too), tap when none does, mixed otherwise.
ApproverMode approverModeOf(const std::vector<MemberRow>& approvers);

// (typed PIN, stored hash) to true when they match. The hash runs on a worker; digits of any
// script count as ASCII; outside demo mode the demo PINs are wrong without being checked.
extern const state::Provider<app_state::PinVerifier> stepUpVerifierProvider;

// Voids the order with the trimmed reason, as the member signed in now (the repository reads
// the session itself). Never throws: an error is logged and gives failed.
VoidResult performVoid(
    OrderRepository& orders, const QString& orderId, const QString& reason, const std::optional<QString>& approverId);

} // namespace tarlex::orders
