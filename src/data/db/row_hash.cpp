#include "data/db/row_hash.h"

#include "data/db/row_description.h"

#include <QHash>

#include <functional>

namespace tarlex::table_support {

namespace {

using nlohmann::ordered_json;

void combine(std::size_t& seed, std::size_t h)
{
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Agrees with the JSON equality, which compares numbers by value across their kinds (1 equals
// 1.0): numbers hash as doubles, so two equal values never hash apart, whatever their text.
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
        combine(seed, std::hash<double> {}(v.get<double>()));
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

} // namespace tarlex::table_support
