#pragma once

// SQL mapping of column values: a program value to the value bound for its column, and a
// stored value back to the program value. The generated rows, companions and table maps
// call these by the kind of each column.

#include "data/db/column_values.h"
#include "data/db/converters.h"
#include "data/db/db_errors.h"
#include "data/db/row_error.h"
#include "data/db/sql_value.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex::table_support {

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

// Stored value -> program value. The plain forms throw RowMappingError on NULL; the
// optional forms give none for it.
QString mapText(const SqlValue& value, const char* column);
int64_t mapInteger(const SqlValue& value, const char* column);
bool mapBoolean(const SqlValue& value, const char* column);
QDateTime mapTime(const SqlValue& value, const char* column);
JsonMap mapJsonMap(const SqlValue& value, const char* column);
I18nMap mapI18n(const SqlValue& value, const char* column);
PrintStations mapPrintStations(const SqlValue& value, const char* column);
DiscountPolicy mapDiscountPolicy(const SqlValue& value, const char* column);
Fulfillment mapFulfillment(const SqlValue& value, const char* column);

std::optional<QString> mapOptionalText(const SqlValue& value, const char* column);
std::optional<int64_t> mapOptionalInteger(const SqlValue& value, const char* column);
std::optional<bool> mapOptionalBoolean(const SqlValue& value, const char* column);
std::optional<QDateTime> mapOptionalTime(const SqlValue& value, const char* column);
std::optional<JsonMap> mapOptionalJsonMap(const SqlValue& value, const char* column);
std::optional<I18nMap> mapOptionalI18n(const SqlValue& value, const char* column);
std::optional<PrintStations> mapOptionalPrintStations(const SqlValue& value, const char* column);
std::optional<DiscountPolicy> mapOptionalDiscountPolicy(const SqlValue& value, const char* column);
std::optional<Fulfillment> mapOptionalFulfillment(const SqlValue& value, const char* column);

} // namespace tarlex::table_support
