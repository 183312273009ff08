#pragma once

// JSON of column values: a program value as it appears in a row's JSON, and the reading of
// a row JSON member back into the program value. The generated toJson and fromJson call
// these by the kind of each column.

#include "data/db/column_values.h"
#include "data/db/converters.h"
#include "data/db/db_errors.h"
#include "data/db/row_error.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex::table_support {

using nlohmann::ordered_json;

// Program value -> row JSON.
inline ordered_json jsonText(const QString& v)
{
    return toJsonString(v);
}
inline ordered_json jsonInteger(int64_t v)
{
    return v;
}
inline ordered_json jsonBoolean(bool v)
{
    return v;
}
inline ordered_json jsonTime(const QDateTime& v)
{
    return UtcMillisConverter::toSql(v);
}
inline ordered_json jsonJsonMap(const JsonMap& v)
{
    return v;
}
inline ordered_json jsonI18n(const I18nMap& v)
{
    return localizedTextToJson(v);
}
inline ordered_json jsonPrintStations(const PrintStations& v)
{
    return PrintStationsConverter::toJson(v);
}
inline ordered_json jsonDiscountPolicy(const DiscountPolicy& v)
{
    return v.toJson();
}
inline ordered_json jsonFulfillment(const Fulfillment& v)
{
    return v.toJson();
}

// Row JSON member -> program value. A missing or null member gives none in the optional
// forms and throws RowJsonError in the plain ones; a member of the wrong shape throws.
std::optional<QString> readOptionalText(const ordered_json& json, const char* key);
std::optional<int64_t> readOptionalInteger(const ordered_json& json, const char* key);
std::optional<bool> readOptionalBoolean(const ordered_json& json, const char* key);
std::optional<QDateTime> readOptionalTime(const ordered_json& json, const char* key);
std::optional<JsonMap> readOptionalJsonMap(const ordered_json& json, const char* key);
std::optional<I18nMap> readOptionalI18n(const ordered_json& json, const char* key);
std::optional<PrintStations> readOptionalPrintStations(const ordered_json& json, const char* key);
std::optional<DiscountPolicy> readOptionalDiscountPolicy(const ordered_json& json, const char* key);
std::optional<Fulfillment> readOptionalFulfillment(const ordered_json& json, const char* key);

QString readText(const ordered_json& json, const char* key);
int64_t readInteger(const ordered_json& json, const char* key);
bool readBoolean(const ordered_json& json, const char* key);
QDateTime readTime(const ordered_json& json, const char* key);
JsonMap readJsonMap(const ordered_json& json, const char* key);
I18nMap readI18n(const ordered_json& json, const char* key);
PrintStations readPrintStations(const ordered_json& json, const char* key);
DiscountPolicy readDiscountPolicy(const ordered_json& json, const char* key);
Fulfillment readFulfillment(const ordered_json& json, const char* key);

} // namespace tarlex::table_support
