/*
 * Converts column values to and from their stored form: JSON text for the structured types, epoch
 * milliseconds for times. Writing builds a JSON value and passes it to encode(); reading passes
 * the text to decode() and lets the type's own reader judge the result. Unusable JSON mostly
 * becomes an empty value or none, while a time out of range throws.
 */
#include "data/db/converters.h"

#include "core/json_text.h"
#include "data/db/db_errors.h"

#include <nlohmann/json.hpp>

namespace tarlex {

using nlohmann::ordered_json;

namespace converters {

std::optional<ordered_json> decode(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return readJsonText(text);
}

QString encode(const ordered_json& value)
{
    // Compact output with non-ASCII letters kept as they are. The replace handler substitutes
    // invalid UTF-8, where the library's default would throw.
    return fromJsonString(value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace));
}

} // namespace converters

I18nMap i18nFromJson(const ordered_json& value)
{
    I18nMap out;
    if (!value.is_object())
        return out;
    for (const auto& [key, entry] : value.items()) {
        // Null entries are dropped and other non-strings kept as their JSON text:
        // {"de":5,"en":null} gives just "de" with "5".
        if (entry.is_null())
            continue;
        out.emplace_back(fromJsonString(key),
            entry.is_string() ? fromJsonString(entry.get<std::string>()) : converters::encode(entry));
    }
    return out;
}

int64_t UtcMillisConverter::toSql(const QDateTime& time)
{
    // The number names an instant, so the time zone of the given value does not change it.
    return time.toMSecsSinceEpoch();
}

QDateTime UtcMillisConverter::fromSql(int64_t ms)
{
    if (ms > kLimitMs || ms < -kLimitMs)
        throw RangeError(QStringLiteral("ms"), QString::number(ms), QStringLiteral("Zeitwert außerhalb des Bereichs"));
    // UTC is set explicitly so that the result does not depend on the machine's zone.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

int64_t msOf(const QDateTime& time)
{
    return UtcMillisConverter::toSql(time);
}

QString JsonMapConverter::toSql(const JsonMap& map)
{
    // Anything but an object is stored as {}, which keeps the rule that a JsonMap is an object;
    // fromSql holds to it when reading.
    return converters::encode(map.is_object() ? map : ordered_json::object());
}

JsonMap JsonMapConverter::fromSql(const QString& text)
{
    auto value = converters::decode(text);
    if (value && value->is_object())
        return std::move(*value);
    return ordered_json::object();
}

QString I18nConverter::toSql(const I18nMap& map)
{
    return converters::encode(localizedTextToJson(map));
}

I18nMap I18nConverter::fromSql(const QString& text)
{
    const auto value = converters::decode(text);
    return value ? i18nFromJson(*value) : I18nMap {};
}

ordered_json PrintStationsConverter::toJson(const PrintStations& stations)
{
    return printStationsToJson(stations);
}

QString PrintStationsConverter::toSql(const PrintStations& stations)
{
    return converters::encode(toJson(stations));
}

PrintStations PrintStationsConverter::fromSql(const QString& text)
{
    // Text that gives no value is passed on as JSON null, leaving the verdict to the parser.
    return parsePrintStations(converters::decode(text).value_or(ordered_json()));
}

std::optional<QString> DiscountPolicyConverter::toSql(const std::optional<DiscountPolicy>& policy)
{
    // None stays none and does not become the JSON text "null". A given policy always yields text,
    // which sqlDiscountPolicy relies on when it dereferences the result.
    if (!policy)
        return std::nullopt;
    return converters::encode(policy->toJson());
}

std::optional<DiscountPolicy> DiscountPolicyConverter::fromSql(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Empty text decodes to no value and so reads like a missing one.
    const auto value = converters::decode(*text);
    if (!value)
        return std::nullopt;
    return DiscountPolicy::fromJson(*value);
}

std::optional<QString> FulfillmentConverter::toSql(const std::optional<Fulfillment>& fulfillment)
{
    if (!fulfillment)
        return std::nullopt;
    // sqlFulfillment dereferences this result, so a given fulfilment must keep producing text.
    return converters::encode(fulfillment->toJson());
}

std::optional<Fulfillment> FulfillmentConverter::fromSql(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return parseFulfillment(converters::decode(*text).value_or(ordered_json()));
}

} // namespace tarlex
