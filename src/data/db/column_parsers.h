#pragma once

// Lenient readers of the JSON stored in converted columns. They never raise: a value that
// breaks a rule gives an empty list or none. These are the seams where the kitchen and
// fulfilment rules plug in; the column converters call nothing else.

#include "data/db/column_values.h"

#include <optional>

namespace tarlex::column_parsers {

// The cleaned station list, or an empty list when the value (or any entry) breaks a rule.
PrintStations parsePrintStations(const std::optional<nlohmann::ordered_json>& value);

// The fulfilment, or none for a missing value, a non-object, a bad type or a bad part.
std::optional<Fulfillment> parseFulfillment(const std::optional<nlohmann::ordered_json>& value);

} // namespace tarlex::column_parsers
