#pragma once

// The column converters between stored values and program values. Reading is
// lenient: stored JSON that is empty, malformed or of the wrong shape gives an empty or
// missing value, never an error. Writing always gives compact JSON.

#include "data/db/column_values.h"

#include <QDateTime>

#include <optional>

namespace tarlex {

namespace converters {
// None for an empty text, for text that is not valid JSON and for text nested deeper than
// kMaxJsonDepth (core/json_text.h).
std::optional<nlohmann::ordered_json> decode(const QString& text);
// Compact JSON; invalid UTF-16 inside texts is replaced rather than failing the write.
QString encode(const nlohmann::ordered_json& value);
} // namespace converters

// A locale map from any decoded JSON value: anything but an object gives an empty map;
// null entries are skipped, non-text values become their JSON text ("5", "true").
I18nMap i18nFromJson(const nlohmann::ordered_json& value);

struct UtcMillisConverter {
    static constexpr int64_t kLimitMs = 8'640'000'000'000'000;
    static int64_t toSql(const QDateTime& time);
    // Throws RangeError outside +-kLimitMs.
    static QDateTime fromSql(int64_t ms);
};

struct JsonMapConverter {
    static QString toSql(const JsonMap& map);
    static JsonMap fromSql(const QString& text);
};

struct I18nConverter {
    static QString toSql(const I18nMap& map);
    static I18nMap fromSql(const QString& text);
};

struct PrintStationsConverter {
    static nlohmann::ordered_json toJson(const PrintStations& stations);
    static QString toSql(const PrintStations& stations);
    static PrintStations fromSql(const QString& text);
};

struct DiscountPolicyConverter {
    static std::optional<QString> toSql(const std::optional<DiscountPolicy>& policy);
    static std::optional<DiscountPolicy> fromSql(const std::optional<QString>& text);
};

struct FulfillmentConverter {
    static std::optional<QString> toSql(const std::optional<Fulfillment>& fulfillment);
    static std::optional<Fulfillment> fromSql(const std::optional<QString>& text);
};

// Epoch milliseconds of a time, rounded down like UtcMillisConverter.
int64_t msOf(const QDateTime& time);

} // namespace tarlex
