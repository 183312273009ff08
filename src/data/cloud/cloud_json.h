#pragma once

// Reading the fields of the cloud service's JSON answers: each reader gives none for a field
// that is absent or of another type, so that a damaged answer reads as missing data, never
// as an exception.

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tarlex {

// The member when it is a JSON string.
std::optional<QString> jsonText(const nlohmann::ordered_json& object, const char* key);
// The member when it is a JSON string that is not blank after trimming, as sent (untrimmed).
std::optional<QString> jsonFilledText(const nlohmann::ordered_json& object, const char* key);
// The member is the boolean true.
bool jsonIsTrue(const nlohmann::ordered_json& object, const char* key);
// The member when it is a JSON boolean.
std::optional<bool> jsonBool(const nlohmann::ordered_json& object, const char* key);
// The member as an integer: an integer as it is, a finite real rounded to the nearest
// integer (halves away from zero); anything else none.
std::optional<int64_t> jsonRoundedInteger(const nlohmann::ordered_json& object, const char* key);
// The member when it is a JSON string that reads as an ISO 8601 date-time, in UTC.
std::optional<QDateTime> jsonTime(const nlohmann::ordered_json& object, const char* key);
// The member when it is a JSON object, else an empty object.
const nlohmann::ordered_json& jsonObjectOf(const nlohmann::ordered_json& object, const char* key);

// A text for a request body.
inline std::string jsonString(const QString& text)
{
    return text.toStdString();
}

} // namespace tarlex
