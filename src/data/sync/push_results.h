#pragma once

// The cloud service's answer to one push, per entity kind. The parser never fails on the
// shape of the answer: wrong types give empty lists, text forms, the reason "unknown" or no
// usage counts.

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tarlex {

struct RenamedInvoice {
    QString id;
    QString invoiceNumber;
    bool operator==(const RenamedInvoice&) const = default;
};

struct RejectedEntity {
    QString id;
    QString reason;
    // Usage counts of a currency that cannot be switched off.
    std::optional<std::vector<std::pair<QString, int64_t>>> inUse;
    bool operator==(const RejectedEntity&) const = default;
};

struct MergedRound {
    QString id;
    QString orderId;
    QString invoiceNumber;
    bool operator==(const MergedRound&) const = default;
};

struct SplitSettlement {
    QString id;
    QString newOrderId;
    bool operator==(const SplitSettlement&) const = default;
};

struct PushKindResult {
    std::vector<QString> accepted;
    std::vector<QString> duplicates;
    std::vector<RenamedInvoice> renamed;
    std::vector<RejectedEntity> rejected;
    std::vector<MergedRound> merged;
    std::vector<SplitSettlement> split;

    static PushKindResult fromJson(const nlohmann::ordered_json& object);
    // Kind -> result for every member of `results` whose value is an object.
    static std::map<QString, PushKindResult> parseAll(const nlohmann::ordered_json& results);
    bool operator==(const PushKindResult&) const = default;
};

using PushResults = std::map<QString, PushKindResult>;

struct AckSummary {
    int64_t accepted = 0;
    int64_t rejected = 0;
    int64_t retried = 0;
    bool operator==(const AckSummary&) const = default;
};

} // namespace tarlex
