#include "data/db/row_hash.h"

#include "data/db/row_description.h"

#include <QHash>

#include <functional>

namespace tarlex::db {

namespace {

using nlohmann::ordered_json;

void combine(std::size_t& seed, std::size_t h)
{
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// The number every JSON number hashes as. The JSON equality compares an integer with a real
// as doubles and an unsigned with a signed integer by the signed 64-bit pattern (-1 equals
// 18446744073709551615), so it is not transitive, and the hash must agree with the chains it
// forms: a negative integer hashes like its unsigned twin, reals hash as themselves, and the
// two ranges where the chains run together (below -2^53, and from the double 2^63 up to
// 2^64 - 2^53, where rounding to double links neighbouring buckets) each hash as one value.
// The two ranges meet at 2^64 - 2^53, which is what they hash as.
double numberKey(const ordered_json& v)
{
    constexpr double kTwo53 = 9007199254740992.0;
    constexpr double kTwo63 = 9223372036854775808.0;
    constexpr double kTwo64 = 18446744073709551616.0;
    constexpr double kMerged = kTwo64 - kTwo53;
    constexpr int64_t kExact = int64_t { 1 } << 53;
    switch (v.type()) {
    case ordered_json::value_t::number_integer: {
        const int64_t i = v.get<int64_t>();
        if (i <= -kExact)
            return kMerged;
        if (i < 0)
            return static_cast<double>(static_cast<uint64_t>(i));
        const auto d = static_cast<double>(i);
        return d >= kTwo63 ? kMerged : d;
    }
    case ordered_json::value_t::number_unsigned: {
        const uint64_t u = v.get<uint64_t>();
        const auto d = static_cast<double>(u);
        return d >= kTwo63 && d <= kMerged ? kMerged : d;
    }
    default: {
        const double f = v.get<double>() + 0.0; // -0.0 equals 0.0
        if ((f >= kTwo63 && f <= kMerged) || (f >= -kTwo63 && f <= -kTwo53))
            return kMerged;
        if (f < 0 && f > -kTwo53 && f == static_cast<double>(static_cast<int64_t>(f)))
            return static_cast<double>(static_cast<uint64_t>(static_cast<int64_t>(f)));
        return f;
    }
    }
}

// Agrees with the JSON equality, which compares numbers by value across their kinds (1 equals
// 1.0), so two equal values never hash apart, whatever their text.
void hashJson(std::size_t& seed, const ordered_json& v)
{
    combine(seed,
        static_cast<std::size_t>(
            v.type() == ordered_json::value_t::number_unsigned || v.type() == ordered_json::value_t::number_float
                ? ordered_json::value_t::number_integer
                : v.type()));
    switch (v.type()) {
    case ordered_json::value_t::object:
        for (const auto& [key, item] : v.items()) {
            combine(seed, std::hash<std::string> {}(key));
            hashJson(seed, item);
        }
        break;
    case ordered_json::value_t::array:
        for (const auto& item : v)
            hashJson(seed, item);
        break;
    case ordered_json::value_t::string:
        combine(seed, std::hash<std::string> {}(v.get_ref<const std::string&>()));
        break;
    case ordered_json::value_t::boolean:
        combine(seed, v.get<bool>() ? 1U : 2U);
        break;
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
    case ordered_json::value_t::number_float:
        combine(seed, std::hash<double> {}(numberKey(v)));
        break;
    default:
        break;
    }
}

} // namespace

void hashInto(std::size_t& seed, const QString& v)
{
    combine(seed, qHash(v));
}
void hashInto(std::size_t& seed, int64_t v)
{
    combine(seed, std::hash<int64_t> {}(v));
}
void hashInto(std::size_t& seed, bool v)
{
    combine(seed, v ? 1U : 2U);
}
void hashInto(std::size_t& seed, const QDateTime& v)
{
    combine(seed, std::hash<int64_t> {}(v.toMSecsSinceEpoch()));
}
void hashInto(std::size_t& seed, const JsonMap& v)
{
    hashJson(seed, v);
}
void hashInto(std::size_t& seed, const I18nMap& v)
{
    hashInto(seed, describe(v));
}
void hashInto(std::size_t& seed, const PrintStations& v)
{
    hashInto(seed, describe(v));
}
void hashInto(std::size_t& seed, const DiscountPolicy& v)
{
    hashInto(seed, describe(v));
}
void hashInto(std::size_t& seed, const Fulfillment& v)
{
    hashInto(seed, describe(v));
}

} // namespace tarlex::db
