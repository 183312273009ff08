/*
 * Reads members of a row's JSON back into program values and refuses a wrong shape instead of
 * repairing it. An optional reader fetches its member through member(), gives none when that finds
 * nothing, then checks the shape and ends in badJson(), which throws RowJsonError, on a mismatch.
 * The plain readers add no checks of their own: they hand the optional reader and missingJson() to
 * required, so a missing member throws as well. No state is shared, and the readers can be called
 * in any order.
 */
#include "data/db/column_json.h"

#include "data/db/db_errors.h"

namespace tarlex::table_support {

namespace {

// Being noreturn, it lets callers use the value right after the check without an else branch. For
// the key "count" and "Ganzzahl" the message is "JSON-Feld count: Ganzzahl erwartet".
[[noreturn]] void badJson(const char* key, const char* expected)
{
    throw RowJsonError(QStringLiteral("JSON-Feld %1: %2 erwartet").arg(QLatin1String(key), QLatin1String(expected)));
}

// The pointer leads into the caller's document, so it holds only while that document lives
// unchanged. A document that is not an object counts as one without the member: the optional
// readers then give none and do not throw.
const ordered_json* member(const ordered_json& json, const char* key)
{
    if (!json.is_object())
        return nullptr;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void missingJson(const char* key)
{
    badJson(key, "Wert");
}

} // namespace

std::optional<QString> readOptionalText(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        badJson(key, "Text");
    return fromJsonString(v->get<std::string>());
}

std::optional<int64_t> readOptionalInteger(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    // The JSON library also counts unsigned numbers as integers, so this test has to come first:
    // 9223372036854775808, one past INT64_MAX, would pass the next check and turn negative in
    // get<int64_t>().
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        badJson(key, "Ganzzahl");
    // A number stored as floating point is refused even when it is whole, such as 3.0.
    if (!v->is_number_integer())
        badJson(key, "Ganzzahl");
    return v->get<int64_t>();
}

std::optional<bool> readOptionalBoolean(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    // The numbers 0 and 1 are refused here, although the SQL form of a boolean uses them.
    if (!v->is_boolean())
        badJson(key, "true oder false");
    return v->get<bool>();
}

std::optional<QDateTime> readOptionalTime(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    // Both limits are included. Testing before UtcMillisConverter::fromSql makes the failure a
    // RowJsonError that names the key, not that converter's RangeError.
    const auto inRange
        = [](int64_t ms) { return ms >= -UtcMillisConverter::kLimitMs && ms <= UtcMillisConverter::kLimitMs; };
    if (v->is_number_integer()) {
        // An unsigned value past int64 reads as a negative one: it is out of range either way.
        if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            badJson(key, "Zeit im Bereich");
        const auto ms = v->get<int64_t>();
        if (!inRange(ms))
            badJson(key, "Zeit im Bereich");
        return UtcMillisConverter::fromSql(ms);
    }
    if (v->is_string()) {
        // An offset in the text is honoured and the result turned to UTC: 12:00 at +02:00 becomes
        // 10:00. Qt takes a text without an offset as local time. Invalid or out-of-range texts
        // fall through to the throw at the end.
        const QDateTime t = QDateTime::fromString(fromJsonString(v->get<std::string>()), Qt::ISODateWithMs);
        if (t.isValid() && inRange(t.toMSecsSinceEpoch()))
            return t.toUTC();
    }
    badJson(key, "Zeit");
}

std::optional<JsonMap> readOptionalJsonMap(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        badJson(key, "Objekt");
    return *v;
}

std::optional<I18nMap> readOptionalI18n(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        badJson(key, "Objekt");
    I18nMap out;
    // Entries keep their order in the JSON. A null or numeric entry throws here, whereas
    // i18nFromJson skips the null and keeps the number as text.
    for (const auto& [k, text] : v->items()) {
        if (!text.is_string())
            badJson(key, "Texte");
        out.emplace_back(fromJsonString(k), fromJsonString(text.get<std::string>()));
    }
    return out;
}

std::optional<PrintStations> readOptionalPrintStations(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        badJson(key, "Liste");
    PrintStations out;
    for (const auto& s : *v) {
        // An entry that is not an object yields no id and no name, so it fails the check below; an
        // id of the wrong type throws at once, naming "id" and not the outer key.
        const auto id = readOptionalText(s, "id");
        const auto name = readOptionalText(s, "name");
        if (!id || !name)
            badJson(key, "Stationen");
        // A missing or null autoPrint means true. The id pattern, name length and list size are
        // not checked here, unlike in column_parsers.
        out.push_back({ *id, *name, readOptionalBoolean(s, "autoPrint").value_or(true) });
    }
    return out;
}

std::optional<DiscountPolicy> readOptionalDiscountPolicy(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    // The policy type itself judges the shape; its refusal becomes an exception here, so none
    // keeps meaning a missing or null member.
    auto p = DiscountPolicy::fromJson(*v);
    if (!p)
        badJson(key, "Objekt");
    return p;
}

std::optional<Fulfillment> readOptionalFulfillment(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    auto f = parseFulfillment(*v);
    if (!f)
        badJson(key, "Abholung oder Lieferung");
    return f;
}

QString readText(const ordered_json& json, const char* key)
{
    return required<readOptionalText, missingJson>(json, key);
}

int64_t readInteger(const ordered_json& json, const char* key)
{
    return required<readOptionalInteger, missingJson>(json, key);
}

bool readBoolean(const ordered_json& json, const char* key)
{
    return required<readOptionalBoolean, missingJson>(json, key);
}

QDateTime readTime(const ordered_json& json, const char* key)
{
    return required<readOptionalTime, missingJson>(json, key);
}

JsonMap readJsonMap(const ordered_json& json, const char* key)
{
    return required<readOptionalJsonMap, missingJson>(json, key);
}

I18nMap readI18n(const ordered_json& json, const char* key)
{
    return required<readOptionalI18n, missingJson>(json, key);
}

PrintStations readPrintStations(const ordered_json& json, const char* key)
{
    return required<readOptionalPrintStations, missingJson>(json, key);
}

DiscountPolicy readDiscountPolicy(const ordered_json& json, const char* key)
{
    return required<readOptionalDiscountPolicy, missingJson>(json, key);
}

Fulfillment readFulfillment(const ordered_json& json, const char* key)
{
    return required<readOptionalFulfillment, missingJson>(json, key);
}

} // namespace tarlex::table_support
