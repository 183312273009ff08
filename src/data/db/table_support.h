#pragma once

// What the generated table, row and companion types are built from: slots, column and
// table descriptions, converters, and the per-kind helpers the generator calls.

#include "data/db/column_values.h"
#include "data/db/converters.h"
#include "data/db/result_row.h"
#include "data/db/sql_value.h"
#include "data/db/table_info.h"
#include "data/db/value.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>

namespace tarlex::table_support {

using nlohmann::ordered_json;

// Program value -> bound SQL value.
inline SqlValue sqlText(const QString& v)
{
    return v;
}
inline SqlValue sqlInteger(int64_t v)
{
    return v;
}
inline SqlValue sqlBoolean(bool v)
{
    return int64_t { v ? 1 : 0 };
}
inline SqlValue sqlTime(const QDateTime& v)
{
    return UtcMillisConverter::toSql(v);
}
inline SqlValue sqlJsonMap(const JsonMap& v)
{
    return JsonMapConverter::toSql(v);
}
inline SqlValue sqlI18n(const I18nMap& v)
{
    return I18nConverter::toSql(v);
}
inline SqlValue sqlPrintStations(const PrintStations& v)
{
    return PrintStationsConverter::toSql(v);
}
inline SqlValue sqlDiscountPolicy(const DiscountPolicy& v)
{
    return *DiscountPolicyConverter::toSql(v);
}
inline SqlValue sqlFulfillment(const Fulfillment& v)
{
    return *FulfillmentConverter::toSql(v);
}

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

// Stored value -> program value. The non-optional forms fail on NULL.
#define TARLEX_TABLE_SUPPORT_KIND(Kind, Type)                                                                          \
    Type map##Kind(const SqlValue& value, const char* column);                                                         \
    std::optional<Type> mapOptional##Kind(const SqlValue& value, const char* column);                                  \
    Type read##Kind(const ordered_json& json, const char* key);                                                        \
    std::optional<Type> readOptional##Kind(const ordered_json& json, const char* key);

TARLEX_TABLE_SUPPORT_KIND(Text, QString)
TARLEX_TABLE_SUPPORT_KIND(Integer, int64_t)
TARLEX_TABLE_SUPPORT_KIND(Boolean, bool)
TARLEX_TABLE_SUPPORT_KIND(Time, QDateTime)
TARLEX_TABLE_SUPPORT_KIND(JsonMap, JsonMap)
TARLEX_TABLE_SUPPORT_KIND(I18n, I18nMap)
TARLEX_TABLE_SUPPORT_KIND(PrintStations, PrintStations)
TARLEX_TABLE_SUPPORT_KIND(DiscountPolicy, DiscountPolicy)
TARLEX_TABLE_SUPPORT_KIND(Fulfillment, Fulfillment)
#undef TARLEX_TABLE_SUPPORT_KIND

// Text forms for toString().
QString describe(const QString& v);
QString describe(int64_t v);
QString describe(bool v);
QString describe(const QDateTime& v);
QString describe(const JsonMap& v);
QString describe(const I18nMap& v);
QString describe(const PrintStations& v);
QString describe(const DiscountPolicy& v);
QString describe(const Fulfillment& v);
template <class T> QString describe(const std::optional<T>& v)
{
    return v ? describe(*v) : QStringLiteral("null");
}
template <class T> QString describe(const Value<T>& v)
{
    return v.present() ? QStringLiteral("Value(") + describe(v.value()) + QLatin1Char(')')
                       : QStringLiteral("Value.absent()");
}
QString describeFields(
    const QString& type, std::initializer_list<QString> fields, std::initializer_list<QString> values);

// Hash combination agreeing with value equality.
void hashInto(std::size_t& seed, const QString& v);
void hashInto(std::size_t& seed, int64_t v);
void hashInto(std::size_t& seed, bool v);
void hashInto(std::size_t& seed, const QDateTime& v);
void hashInto(std::size_t& seed, const JsonMap& v);
void hashInto(std::size_t& seed, const I18nMap& v);
void hashInto(std::size_t& seed, const PrintStations& v);
void hashInto(std::size_t& seed, const DiscountPolicy& v);
void hashInto(std::size_t& seed, const Fulfillment& v);
template <class T> void hashInto(std::size_t& seed, const std::optional<T>& v)
{
    hashInto(seed, v.has_value());
    if (v)
        hashInto(seed, *v);
}

} // namespace tarlex::table_support
