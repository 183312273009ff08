#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tarlex {

// How far a staff member may discount at the till.
struct DiscountPolicy {
    bool allowed = true;
    int64_t maxPercentBp = 10000; // 0 … 10,000 of the amount
    std::optional<int64_t> maxPerDay; // discounted sales per store day; none: no limit

    DiscountPolicy copyWith(std::optional<bool> allowed) const;

    // {"allowed": …, "maxPercentBp": …, "maxPerDay": … or null}; all three keys always.
    nlohmann::ordered_json toJson() const;
    // Any decoded JSON value; none when it is not an object. Wrong or missing fields take
    // their defaults (allowed true, 10,000, no limit); the result is normalised.
    static std::optional<DiscountPolicy> fromJson(const nlohmann::ordered_json& value);

    // "DiscountPolicy(allowed: true, maxPercentBp: 1000, maxPerDay: 2)"
    QString toString() const;

    friend bool operator==(const DiscountPolicy&, const DiscountPolicy&) = default;
};

size_t qHash(const DiscountPolicy& policy, size_t seed = 0) noexcept;

enum class DiscountDenial { notAllowed, tooHigh, tooOften };

// "not_allowed", "too_high", "too_often"
QString discountDenialReason(DiscountDenial denial);
// "DiscountDenial.tooHigh"
QString toString(DiscountDenial denial);

struct DiscountVerdict {
    std::optional<DiscountDenial> denial; // none: the discount may be given
    int64_t percentBp = 0;
    int64_t maxDiscountMinor = 0;
    int64_t usedToday = 0;
    DiscountPolicy policy;

    bool ok() const { return !denial.has_value(); }
    // {"ok", "reason", "percentBp", "maxDiscountMinor", "usedToday", "remainingToday"}
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const DiscountVerdict&, const DiscountVerdict&) = default;
};

// maxPercentBp clamped to 0 … 10,000, a daily limit raised to at least 0.
DiscountPolicy normalizeDiscountPolicy(const DiscountPolicy& policy);

// The member's own policy (normalised) when there is one, else the default of the role.
DiscountPolicy effectiveDiscountPolicy(const QString& roleKey, const std::optional<DiscountPolicy>& own);

// jsRound(percentBp × amount ÷ 10,000) for an amount above 0, else 0.
int64_t maxDiscountMinor(int64_t percentBp, int64_t amountMinor);

// The discount as basis points of the amount (10,000 for an amount of 0 or less).
int64_t discountPercentBp(int64_t discountMinor, int64_t amountMinor);

DiscountVerdict checkDiscount(
    int64_t discountMinor, const DiscountPolicy& policy, int64_t amountMinor, int64_t usedToday);

// Only the owner changes discount policies.
bool canSetDiscountPolicy(const QString& roleKey);

// The policy proposed when an owner switches a member's discount right on.
DiscountPolicy discountPrefillOnEnable(const std::optional<DiscountPolicy>& current);

} // namespace tarlex
