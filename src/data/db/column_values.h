#pragma once

// The program values that converted columns hold.

#include "core/i18n_field.h"
#include "core/kitchen/print_stations.h"
#include "core/pos/fulfillment.h"
#include "core/sale/discount_policy.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// A free JSON object (settings, attributes, payloads); always an object.
using JsonMap = nlohmann::ordered_json;

// A localized text: locale code to text, in stored order.
using I18nMap = LocalizedText;

using PrintStations = std::vector<PrintStation>;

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
