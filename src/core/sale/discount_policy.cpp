/*
 * Decides whether a staff member may give a discount, from a policy made of a right, a percentage
 * cap and a daily count. effectiveDiscountPolicy picks the member's own policy or the role's
 * default, and checkDiscount weighs it against the sale and returns a verdict with the denial and
 * the figures behind it. Normalizing happens when JSON is read, when an own policy is chosen and
 * again inside checkDiscount, so the limits compared there are in range. Rates are basis points,
 * 10000 being the whole amount.
 */
#include "core/sale/discount_policy.h"

#include "core/money/checked_math.h"
#include "core/money/js_math.h"

#include <QHashFunctions>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarlex {

namespace {

// A finite JSON number rounded down, or none for anything else (and for values past int64).
std::optional<int64_t> flooredNumber(const nlohmann::ordered_json& value)
{
    if (value.is_number_integer()) {
        // Unsigned values above the int64 maximum saturate, as a plain cast would turn them
        // negative.
        if (value.is_number_unsigned()) {
            const auto u = value.get<uint64_t>();
            return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                  : static_cast<int64_t>(u);
        }
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d)) {
            return std::nullopt;
        }
        // Floor goes down, not towards zero: 1500.9 gives 1500, but -0.5 gives -1.
        const double floored = std::floor(d);
        // Clamp before converting: the policy clamps anyway, and a cast out of range is undefined.
        if (floored >= 9.2e18) {
            return std::numeric_limits<int64_t>::max();
        }
        if (floored <= -9.2e18) {
            return std::numeric_limits<int64_t>::min();
        }
        return static_cast<int64_t>(floored);
    }
    return std::nullopt;
}

} // namespace

DiscountPolicy DiscountPolicy::copyWith(std::optional<bool> newAllowed) const
{
    DiscountPolicy copy = *this;
    if (newAllowed) {
        copy.allowed = *newAllowed;
    }
    return copy;
}

nlohmann::ordered_json DiscountPolicy::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["allowed"] = allowed;
    json["maxPercentBp"] = maxPercentBp;
    // No limit is written as null, which fromJson reads back as no limit.
    json["maxPerDay"] = maxPerDay ? nlohmann::ordered_json(*maxPerDay) : nlohmann::ordered_json(nullptr);
    return json;
}

std::optional<DiscountPolicy> DiscountPolicy::fromJson(const nlohmann::ordered_json& value)
{
    if (!value.is_object()) {
        return std::nullopt;
    }
    DiscountPolicy policy;
    if (const auto it = value.find("allowed"); it != value.end() && it->is_boolean()) {
        policy.allowed = it->get<bool>();
    }
    if (const auto it = value.find("maxPercentBp"); it != value.end()) {
        // Text or null here means the full 10000, not 0; numbers out of range are clamped by the
        // normalizing at the end.
        policy.maxPercentBp = flooredNumber(*it).value_or(10000);
    }
    if (const auto it = value.find("maxPerDay"); it != value.end()) {
        // A value that is not a number lifts the limit, while a negative one ends up as 0, which
        // blocks every discount.
        policy.maxPerDay = flooredNumber(*it);
    }
    return normalizeDiscountPolicy(policy);
}

QString DiscountPolicy::toString() const
{
    return QStringLiteral("DiscountPolicy(allowed: %1, maxPercentBp: %2, maxPerDay: %3)")
        .arg(allowed ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(maxPercentBp)
        .arg(maxPerDay ? QString::number(*maxPerDay) : QStringLiteral("null"));
}

size_t qHash(const DiscountPolicy& policy, size_t seed) noexcept
{
    // has_value is hashed as well, so that no limit and a limit of 0 feed different input to the
    // hash.
    return qHashMulti(
        seed, policy.allowed, policy.maxPercentBp, policy.maxPerDay.has_value(), policy.maxPerDay.value_or(0));
}

QString discountDenialReason(DiscountDenial denial)
{
    switch (denial) {
    case DiscountDenial::notAllowed:
        return QStringLiteral("not_allowed");
    case DiscountDenial::tooHigh:
        return QStringLiteral("too_high");
    case DiscountDenial::tooOften:
        return QStringLiteral("too_often");
    }
    return {};
}

QString toString(DiscountDenial denial)
{
    switch (denial) {
    case DiscountDenial::notAllowed:
        return QStringLiteral("DiscountDenial.notAllowed");
    case DiscountDenial::tooHigh:
        return QStringLiteral("DiscountDenial.tooHigh");
    case DiscountDenial::tooOften:
        return QStringLiteral("DiscountDenial.tooOften");
    }
    return {};
}

nlohmann::ordered_json DiscountVerdict::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["ok"] = ok();
    json["reason"] = denial ? nlohmann::ordered_json(discountDenialReason(*denial).toStdString())
                            : nlohmann::ordered_json(nullptr);
    json["percentBp"] = percentBp;
    json["maxDiscountMinor"] = maxDiscountMinor;
    json["usedToday"] = usedToday;
    // Use beyond the limit shows as 0 left: limit 2 with 3 used gives 0, not -1. Null stands for
    // no limit.
    json["remainingToday"] = policy.maxPerDay
        ? nlohmann::ordered_json(std::max<int64_t>(0, *policy.maxPerDay - usedToday))
        : nlohmann::ordered_json(nullptr);
    return json;
}

DiscountPolicy normalizeDiscountPolicy(const DiscountPolicy& policy)
{
    DiscountPolicy normal = policy;
    normal.maxPercentBp = std::clamp<int64_t>(policy.maxPercentBp, 0, 10000);
    // A limit of 0 stays a limit and is not turned into none.
    if (normal.maxPerDay) {
        normal.maxPerDay = std::max<int64_t>(*normal.maxPerDay, 0);
    }
    return normal;
}

DiscountPolicy effectiveDiscountPolicy(const QString& roleKey, const std::optional<DiscountPolicy>& own)
{
    // An own policy replaces the role's default as a whole, even for an owner; the two are not
    // merged.
    if (own) {
        return normalizeDiscountPolicy(*own);
    }
    if (roleKey == QLatin1String("OWNER") || roleKey == QLatin1String("MANAGER")) {
        return DiscountPolicy { true, 10000, std::nullopt };
    }
    if (roleKey == QLatin1String("CASHIER")) {
        return DiscountPolicy { true, 1000, 2 };
    }
    // Any other role key, including one in different letter case, gets no discount right.
    return DiscountPolicy { false, 0, 0 };
}

int64_t maxDiscountMinor(int64_t percentBp, int64_t amountMinor)
{
    if (amountMinor <= 0) {
        return 0;
    }
    // Multiplying before dividing leaves a single rounding: 1500 bp of 999 is 1498500 / 10000 =
    // 149.85, so 150.
    return jsRound(static_cast<double>(checkedMul(percentBp, amountMinor)) / 10000.0);
}

int64_t discountPercentBp(int64_t discountMinor, int64_t amountMinor)
{
    // Tested before the amount, so no discount on an amount of 0 is 0 bp and not 10000.
    if (discountMinor < 1) {
        return 0;
    }
    // Also keeps the division below from a zero divisor.
    if (amountMinor <= 0) {
        return 10000;
    }
    return jsRound(static_cast<double>(checkedMul(discountMinor, 10000)) / static_cast<double>(amountMinor));
}

DiscountVerdict checkDiscount(
    int64_t discountMinor, const DiscountPolicy& policy, int64_t amountMinor, int64_t usedToday)
{
    DiscountVerdict verdict;
    verdict.policy = normalizeDiscountPolicy(policy);
    verdict.percentBp = discountPercentBp(discountMinor, amountMinor);
    verdict.maxDiscountMinor = maxDiscountMinor(verdict.policy.maxPercentBp, amountMinor);
    verdict.usedToday = std::max<int64_t>(usedToday, 0);
    // Giving no discount is fine under every policy, even one without the right; the figures are
    // already filled in for the caller.
    if (discountMinor < 1) {
        return verdict;
    }
    // The first failing test names the denial. The cap is compared in money because percentBp is
    // rounded: at 1500 bp, 150 off 999 is within the maximum of 150, yet its percentBp comes out
    // as 1502. A cap of 10000 skips this test.
    if (!verdict.policy.allowed) {
        verdict.denial = DiscountDenial::notAllowed;
    } else if (verdict.maxDiscountMinor < discountMinor && verdict.policy.maxPercentBp < 10000) {
        verdict.denial = DiscountDenial::tooHigh;
    } else if (verdict.policy.maxPerDay && verdict.usedToday >= *verdict.policy.maxPerDay) {
        // usedToday leaves out the sale being checked: with a limit of 2, the second discount
        // passes at a count of 1 and the third is denied at 2.
        verdict.denial = DiscountDenial::tooOften;
    }
    return verdict;
}

bool canSetDiscountPolicy(const QString& roleKey)
{
    return roleKey == QLatin1String("OWNER");
}

DiscountPolicy discountPrefillOnEnable(const std::optional<DiscountPolicy>& current)
{
    if (current) {
        const DiscountPolicy normal = normalizeDiscountPolicy(*current);
        // The current policy is kept only if it would let some discount through; switching on a
        // cap or a daily limit of 0 would still deny everything. No limit passes this test.
        if (normal.maxPercentBp > 0 && normal.maxPerDay != std::optional<int64_t>(0)) {
            return normal.copyWith(true);
        }
    }
    // Allows three discounts a day, one more than the cashier default, at the same cap of 1000 bp.
    return DiscountPolicy { true, 1000, 3 };
}

} // namespace tarlex
