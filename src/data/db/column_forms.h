#pragma once

// A column value in its two outer forms: the value bound for its column in SQL and the member
// of a row's JSON, and the reading of each back into the program value. The generated rows,
// companions and table maps call these by the type of each column.

#include "data/db/column_values.h"
#include "data/db/converters.h"
#include "data/db/db_errors.h"
#include "data/db/row_error.h"
#include "data/db/sql_value.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex::db {

using nlohmann::ordered_json;

// Picks the reading of a column type.
template <class T> struct As {
};

// Per column type: the program value -> the value bound in SQL and the member of a row's JSON;
// a stored value -> the program value, none for NULL (a value that cannot be read throws
// RowMappingError; the converters that carry "none" themselves give none for it); a row's JSON
// member -> the program value, none for a missing or null member (a member of the wrong shape
// throws RowJsonError).

// Text.
SqlValue sqlOf(const QString& v);
ordered_json rowJsonOf(const QString& v);
std::optional<QString> fromSql(const SqlValue& value, const char* column, As<QString>);
std::optional<QString> fromRowJson(const ordered_json& json, const char* key, As<QString>);

// Integer.
SqlValue sqlOf(int64_t v);
ordered_json rowJsonOf(int64_t v);
std::optional<int64_t> fromSql(const SqlValue& value, const char* column, As<int64_t>);
std::optional<int64_t> fromRowJson(const ordered_json& json, const char* key, As<int64_t>);

// Boolean (0 or 1 in SQL).
SqlValue sqlOf(bool v);
ordered_json rowJsonOf(bool v);
std::optional<bool> fromSql(const SqlValue& value, const char* column, As<bool>);
std::optional<bool> fromRowJson(const ordered_json& json, const char* key, As<bool>);

// Time (epoch milliseconds).
SqlValue sqlOf(const QDateTime& v);
ordered_json rowJsonOf(const QDateTime& v);
std::optional<QDateTime> fromSql(const SqlValue& value, const char* column, As<QDateTime>);
std::optional<QDateTime> fromRowJson(const ordered_json& json, const char* key, As<QDateTime>);

// JSON object.
SqlValue sqlOf(const JsonMap& v);
ordered_json rowJsonOf(const JsonMap& v);
std::optional<JsonMap> fromSql(const SqlValue& value, const char* column, As<JsonMap>);
std::optional<JsonMap> fromRowJson(const ordered_json& json, const char* key, As<JsonMap>);

// Localized text.
SqlValue sqlOf(const I18nMap& v);
ordered_json rowJsonOf(const I18nMap& v);
std::optional<I18nMap> fromSql(const SqlValue& value, const char* column, As<I18nMap>);
std::optional<I18nMap> fromRowJson(const ordered_json& json, const char* key, As<I18nMap>);

// Print stations.
SqlValue sqlOf(const PrintStations& v);
ordered_json rowJsonOf(const PrintStations& v);
std::optional<PrintStations> fromSql(const SqlValue& value, const char* column, As<PrintStations>);
std::optional<PrintStations> fromRowJson(const ordered_json& json, const char* key, As<PrintStations>);

// Discount policy.
SqlValue sqlOf(const DiscountPolicy& v);
ordered_json rowJsonOf(const DiscountPolicy& v);
std::optional<DiscountPolicy> fromSql(const SqlValue& value, const char* column, As<DiscountPolicy>);
std::optional<DiscountPolicy> fromRowJson(const ordered_json& json, const char* key, As<DiscountPolicy>);

// Fulfilment.
SqlValue sqlOf(const Fulfillment& v);
ordered_json rowJsonOf(const Fulfillment& v);
std::optional<Fulfillment> fromSql(const SqlValue& value, const char* column, As<Fulfillment>);
std::optional<Fulfillment> fromRowJson(const ordered_json& json, const char* key, As<Fulfillment>);

[[noreturn]] void throwNullInColumn(const char* column);
[[noreturn]] void throwMissingMember(const char* key);

// The readings by type: the optional forms give none where the plain ones throw (NULL in a
// column, a member that is missing or null).
template <class T> std::optional<T> mapOptionalColumn(const SqlValue& value, const char* column)
{
    return fromSql(value, column, As<T> {});
}

template <class T> T mapColumn(const SqlValue& value, const char* column)
{
    return required<mapOptionalColumn<T>, throwNullInColumn>(value, column);
}

template <class T> std::optional<T> readOptionalColumn(const ordered_json& json, const char* key)
{
    return fromRowJson(json, key, As<T> {});
}

template <class T> T readColumn(const ordered_json& json, const char* key)
{
    return required<readOptionalColumn<T>, throwMissingMember>(json, key);
}

} // namespace tarlex::db
