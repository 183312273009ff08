#pragma once

// The program values that converted columns hold. The print station and fulfilment shapes
// are those the kitchen and order rules use; the converters need only their JSON forms and
// the lenient readers of column_parsers.h.

#include "core/domain/discount_policy.h"
#include "core/i18n_field.h"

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
using I18nMap = LocalizedText;

struct PrintStation {
    QString id;
    QString name;
    bool autoPrint = true;
    bool operator==(const PrintStation&) const = default;
};

using PrintStations = std::vector<PrintStation>;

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
