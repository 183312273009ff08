#pragma once

// The program values that converted columns hold. The print station, fulfilment and
// discount policy shapes are the ones the kitchen, order and discount rules use; the
// converters only need their JSON forms and the lenient readers in column_parsers.h.

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// A free JSON object (settings, attributes, payloads); always an object.
using JsonMap = nlohmann::ordered_json;

// A localized text: locale code to text, in stored order.
using I18nMap = std::vector<std::pair<QString, QString>>;

struct PrintStation {
    QString id;
    QString name;
    bool autoPrint = true;
    bool operator==(const PrintStation&) const = default;
};

using PrintStations = std::vector<PrintStation>;

struct DiscountPolicy {
    bool allowed = true;
    int64_t maxPercentBp = 10000;
    std::optional<int64_t> maxPerDay;

    nlohmann::ordered_json toJson() const;
    bool operator==(const DiscountPolicy&) const = default;
};

struct Fulfillment {
    enum class Type { pickup, delivery };
    Type type = Type::pickup;
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> address;

    nlohmann::ordered_json toJson() const;
    bool operator==(const Fulfillment&) const = default;
};

// UTF-8 edge between QString and nlohmann strings.
inline std::string toJsonString(const QString& text)
{
    return text.toStdString();
}

inline QString fromJsonString(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace tarlex
