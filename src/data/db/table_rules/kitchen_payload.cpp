/*
 * Converts the lines of a table round to their stored JSON and back. Quantities travel as fixed
 * three-decimal text, written and parsed with integer arithmetic only, so no rounding occurs.
 * Writing is exact, whereas reading skips entries it cannot use and keeps the rest.
 */
#include "data/db/table_rules/kitchen_payload.h"

#include "core/money/checked_math.h"
#include "data/db/converters.h"

#include <nlohmann/json.hpp>

namespace tarlex {

namespace {
constexpr const char* kLines = "zeilen";
constexpr const char* kName = "nameI18n";
constexpr const char* kQuantity = "quantity";
} // namespace

QString kitchenQuantityText(int64_t quantityMilli)
{
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const uint64_t magnitude
        = quantityMilli < 0 ? 0 - static_cast<uint64_t>(quantityMilli) : static_cast<uint64_t>(quantityMilli);
    // The decimals are padded with zeros to three places: 1005 gives "1.005". Without the padding
    // it would be "1.5", which parseKitchenQuantity refuses.
    QString text = QString::number(magnitude / 1000) + QLatin1Char('.')
        + QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    return quantityMilli < 0 ? QLatin1Char('-') + text : text;
}

std::optional<int64_t> parseKitchenQuantity(const QString& text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView body = QStringView(text).mid(negative ? 1 : 0);
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    // A missing dot gives -1 and a leading one 0, so both fail the first test. "1.5" fails the
    // second.
    if (dot < 1 || body.size() - dot - 1 != 3)
        return std::nullopt;
    Int128 magnitude = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (i == dot)
            continue;
        const QChar c = body[i];
        // Compared with the ASCII digits, as QChar::isDigit would also accept digits of other
        // scripts. A second dot or minus sign ends here too.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        magnitude = magnitude * 10 + static_cast<unsigned>(c.unicode() - u'0');
        // Checked after each digit, so a very long text stops before 128 bits could overflow. The
        // limit is one above INT64_MAX because the smallest int64 has that magnitude.
        if (magnitude > static_cast<Int128>(INT64_MAX) + 1)
            return std::nullopt;
    }
    // That one extra magnitude is valid only with a minus sign.
    if (!negative && magnitude > static_cast<Int128>(INT64_MAX))
        return std::nullopt;
    const Int128 value = negative ? -magnitude : magnitude;
    return static_cast<int64_t>(value);
}

JsonMap kitchenPayload(const std::vector<KitchenPayloadLine>& lines)
{
    // The ordered JSON type keeps keys as inserted, so the name precedes the quantity in the
    // stored text.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const KitchenPayloadLine& line : lines) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry[kName] = localizedTextToJson(line.nameI18n);
        entry[kQuantity] = toJsonString(kitchenQuantityText(line.quantityMilli));
        entries.push_back(std::move(entry));
    }
    JsonMap payload = JsonMap::object();
    payload[kLines] = std::move(entries);
    return payload;
}

std::vector<KitchenPayloadLine> readKitchenPayload(const JsonMap& payload)
{
    std::vector<KitchenPayloadLine> lines;
    if (!payload.is_object())
        return lines;
    const auto entries = payload.find(kLines);
    if (entries == payload.end() || !entries->is_array())
        return lines;
    for (const auto& entry : *entries) {
        if (!entry.is_object())
            continue;
        const auto quantity = entry.find(kQuantity);
        if (quantity == entry.end() || !quantity->is_string())
            continue;
        const auto milli = parseKitchenQuantity(fromJsonString(quantity->get<std::string>()));
        if (!milli)
            continue;
        const auto name = entry.find(kName);
        // A line without a name is kept with an empty map; only the quantity decides whether an
        // entry counts.
        lines.push_back({ name == entry.end() ? I18nMap() : i18nFromJson(*name), *milli });
    }
    return lines;
}

} // namespace tarlex
