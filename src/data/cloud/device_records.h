#pragma once

// What the device endpoints answer: the profile the server set, and the short-lived ticket
// that lists the organisation's branches for a branch switch.

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

struct DeviceProfileAnswer {
    // "owner" counts as owner, any other profile as a till.
    bool owner = false;
    // The device must pull all data again from the start.
    bool repull = false;

    static DeviceProfileAnswer fromJson(const nlohmann::ordered_json& body);
    bool operator==(const DeviceProfileAnswer&) const = default;
};

struct BranchEntry {
    QString id {};
    QString name {};
    QString businessTypeKey {};
    // The device's present branch (marked so, or named by "currentStoreId").
    bool current = false;
    bool operator==(const BranchEntry&) const = default;
};

struct BranchTicket {
    // One-time approval to switch this device; it never leaves the branch switch.
    QString ticket {};
    // Entries without a text "id" are skipped.
    std::vector<BranchEntry> branches {};
    std::optional<QString> currentStoreId {};
    std::optional<QDateTime> expiresAt {};

    // None without a text "ticket" or a "branches" list.
    static std::optional<BranchTicket> tryParse(const nlohmann::ordered_json& body);
    bool operator==(const BranchTicket&) const = default;
};

// The wait of a refused branch switch ("branchSwitchRate"): the minutes the server sent, 15
// when it sent none.
int64_t branchSwitchWaitMinutes(const std::optional<int64_t>& minutes);

} // namespace tarlex
