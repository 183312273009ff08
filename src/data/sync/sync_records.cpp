/*
 * Reads the server's change numbers and presence hints out of JSON or text, and gives the fixed
 * texts of the sync enums. Parsing is strict about type and range but doesn't throw for odd
 * values: a bad head becomes none, and a bad detail inside a presence falls back without losing
 * the rest. The JSON form of syncHeadOf hands strings to the text form, so both share one digit
 * rule.
 */
#include "data/sync/sync_records.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

// Gives a whole number of seconds from 1 up, or none. 30 and 30.0 both give 30; 0, -5, 2.5 and the
// text "30" give none.
std::optional<int64_t> presenceSeconds(const Json& value)
{
    if (value.is_number_integer()) {
        // The library counts unsigned numbers as integers too. They are read unsigned first,
        // because a value above the signed maximum would turn negative if read directly as
        // int64_t.
        if (value.is_number_unsigned()) {
            const uint64_t v = value.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return std::nullopt;
            return v >= 1 ? std::optional<int64_t>(static_cast<int64_t>(v)) : std::nullopt;
        }
        const int64_t v = value.get<int64_t>();
        return v >= 1 ? std::optional<int64_t>(v) : std::nullopt;
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // Only a whole, finite, positive real counts; the range check keeps the cast defined.
        if (!std::isfinite(v) || v <= 0 || v != std::floor(v) || v >= 9.0e18)
            return std::nullopt;
        const auto whole = static_cast<int64_t>(v);
        return whole >= 1 ? std::optional<int64_t>(whole) : std::nullopt;
    }
    return std::nullopt;
}

QString optionalText(const std::optional<int64_t>& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

std::optional<SyncHead> syncHeadOf(const QString& text)
{
    // Nineteen digits can't overflow: 9999999999999999999 is past the signed range but below the
    // unsigned maximum of 18446744073709551615. Leading zeros are accepted, so "007" gives 7.
    if (text.isEmpty() || text.size() > 19)
        return std::nullopt;
    for (const QChar c : text) {
        // Only ASCII digits pass, so signs, spaces and the digits of other scripts are refused,
        // and the Latin-1 conversion below loses nothing.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const QByteArray digits = text.toLatin1();
    SyncHead value = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (error != std::errc() || end != digits.constData() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<SyncHead> syncHeadOf(const Json& value)
{
    if (value.is_string())
        return syncHeadOf(QString::fromStdString(value.get<std::string>()));
    // This test has to come before the integer test, which is also true for unsigned numbers;
    // heads above the signed range would otherwise be read as negative and refused. A real such as
    // 12.0 gives none.
    if (value.is_number_unsigned())
        return value.get<uint64_t>();
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        return v >= 0 ? std::optional<SyncHead>(static_cast<SyncHead>(v)) : std::nullopt;
    }
    return std::nullopt;
}

QString syncStepText(SyncStep step)
{
    switch (step) {
    case SyncStep::push:
        return QStringLiteral("SyncStep.push");
    case SyncStep::pull:
        return QStringLiteral("SyncStep.pull");
    case SyncStep::apply:
        return QStringLiteral("SyncStep.apply");
    case SyncStep::heartbeat:
        return QStringLiteral("SyncStep.heartbeat");
    }
    // Reached only by a value outside the enum. Without a default case, compilers that warn about
    // unhandled enumerators can point out a new step.
    return {};
}

QString pullPolicyText(PullPolicy policy)
{
    return policy == PullPolicy::always ? QStringLiteral("PullPolicy.always") : QStringLiteral("PullPolicy.ifForeign");
}

QString storeTierName(StoreTier tier)
{
    switch (tier) {
    case StoreTier::unknown:
        return QStringLiteral("unknown");
    case StoreTier::solo:
        return QStringLiteral("solo");
    case StoreTier::standby:
        return QStringLiteral("standby");
    case StoreTier::busy:
        return QStringLiteral("busy");
    }
    return {};
}

QString storeTierText(StoreTier tier)
{
    return QStringLiteral("StoreTier.") + storeTierName(tier);
}

// An object whose tier is a text not listed here is still a presence, with the tier left unknown,
// and its other fields are read as usual. Only a missing or non-text tier gives none.
std::optional<Presence> Presence::tryParse(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto tier = value.find("tier");
    if (tier == value.end() || !tier->is_string())
        return std::nullopt;
    Presence presence;
    const std::string name = tier->get<std::string>();
    if (name == "solo")
        presence.tier = StoreTier::solo;
    else if (name == "standby")
        presence.tier = StoreTier::standby;
    else if (name == "busy")
        presence.tier = StoreTier::busy;
    // The peer count is held between 0 and the signed maximum: -3 gives 0, and a missing or
    // fractional count leaves the default of 0.
    if (const auto peers = value.find("peers"); peers != value.end() && peers->is_number_integer()) {
        if (peers->is_number_unsigned())
            presence.peers = static_cast<int64_t>(
                std::min<uint64_t>(peers->get<uint64_t>(), static_cast<uint64_t>(std::numeric_limits<int64_t>::max())));
        else
            presence.peers = std::max<int64_t>(0, peers->get<int64_t>());
    }
    // An unusable interval stays none, which lets the schedule rules choose their own fallback.
    if (const auto poll = value.find("pollSec"); poll != value.end())
        presence.pollSec = presenceSeconds(*poll);
    if (const auto fast = value.find("fastSec"); fast != value.end())
        presence.fastSec = presenceSeconds(*fast);
    return presence;
}

QString Presence::toString() const
{
    return QStringLiteral("Presence(") + storeTierName(tier) + QStringLiteral(", peers ") + QString::number(peers)
        + QStringLiteral(", poll ") + optionalText(pollSec) + QStringLiteral(", fast ") + optionalText(fastSec)
        + QLatin1Char(')');
}

} // namespace tarlex
