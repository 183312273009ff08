/*
 * Converts each column type to and from two stored forms: an SQL value and a member of a row's
 * JSON object. sqlOf and rowJsonOf write, fromSql and fromRowJson read, and the As<T> tag selects
 * the type to read. The readers return nullopt for NULL or an absent member, and the two public
 * throw functions report a required value that is missing. Reading from SQL tolerates other
 * storage classes, since SQLite lets a column hold them, while reading from JSON throws on a type
 * it does not accept.
 */
#include "data/db/column_forms.h"

#include <cmath>

namespace tarlex::db {

namespace {

// Being noreturn, it lets a reader end with this call instead of a return statement, as the time
// reader does.
[[noreturn]] void badJson(const char* key, const char* expected)
{
    throw RowJsonError(QStringLiteral("JSON-Feld %1: %2 erwartet").arg(QLatin1String(key), QLatin1String(expected)));
}

// A value that is not an object, a missing key and a JSON null all give nullptr, so the readers
// treat them alike. The pointer refers into json and is valid only as long as json lives
// unchanged.
const ordered_json* member(const ordered_json& json, const char* key)
{
    if (!json.is_object())
        return nullptr;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString textForm(const SqlValue& value)
{
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    if (const auto* i = std::get_if<int64_t>(&value))
        return QString::number(*i);
    // 17 significant digits are enough to get the same double back from the text; 0.1 becomes
    // 0.10000000000000001.
    if (const auto* d = std::get_if<double>(&value))
        return QString::number(*d, 'g', 17);
    return {};
}

int64_t integerForm(const SqlValue& value, const char* column)
{
    if (const auto* i = std::get_if<int64_t>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value)) {
        // Casting a double outside the int64_t range is undefined behaviour. The bound lies a
        // little below 2^63, about 9.223e18, and isfinite also stops NaN, which would pass both
        // comparisons. What remains is cut towards zero: -2.7 gives -2.
        if (!std::isfinite(*d) || *d >= 9.2e18 || *d <= -9.2e18)
            throw RowMappingError(QStringLiteral("Zahl außerhalb des Bereichs in %1").arg(QLatin1String(column)));
        return static_cast<int64_t>(std::trunc(*d));
    }
    // Only text may be left at this point. std::get throws on any other alternative, so callers
    // must rule out NULL first.
    const QString text = std::get<QString>(value).trimmed();
    bool ok = false;
    // The integer parse comes first because a double would lose digits: 9007199254740993 would
    // turn into 9007199254740992. Text such as "12.7" fails here and goes through the double
    // branch to 12, while "9223372036854775808" fails here and is then rejected there as out of
    // range.
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    if (ok)
        return integerForm(SqlValue { d }, column);
    throw RowMappingError(QStringLiteral("Keine Zahl in der Spalte %1: %2").arg(QLatin1String(column), text));
}

// A column whose converter reads the stored text; the converters that carry "none"
// themselves also give none for a text they cannot read.
template <class T, class Converter> std::optional<T> fromStoredText(const SqlValue& value)
{
    if (isNull(value))
        return std::nullopt;
    // The return type takes both a plain value and an optional from the converter. A number stored
    // in the column reaches the converter as its text.
    return Converter::fromSql(textForm(value));
}

} // namespace

void throwNullInColumn(const char* column)
{
    throw RowMappingError(
        QStringLiteral("NULL in der Spalte %1, die keinen NULL-Wert zulässt").arg(QLatin1String(column)));
}

void throwMissingMember(const char* key)
{
    badJson(key, "Wert");
}

// ---- text

SqlValue sqlOf(const QString& v)
{
    return v;
}

ordered_json rowJsonOf(const QString& v)
{
    return toJsonString(v);
}

std::optional<QString> fromSql(const SqlValue& value, const char*, As<QString>)
{
    // A number in a text column is read as its digits instead of being rejected.
    return isNull(value) ? std::nullopt : std::optional<QString>(textForm(value));
}

std::optional<QString> fromRowJson(const ordered_json& json, const char* key, As<QString>)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        badJson(key, "Text");
    return fromJsonString(v->get<std::string>());
}

// ---- integer

SqlValue sqlOf(int64_t v)
{
    return v;
}

ordered_json rowJsonOf(int64_t v)
{
    return v;
}

std::optional<int64_t> fromSql(const SqlValue& value, const char* column, As<int64_t>)
{
    return isNull(value) ? std::nullopt : std::optional<int64_t>(integerForm(value, column));
}

std::optional<int64_t> fromRowJson(const ordered_json& json, const char* key, As<int64_t>)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    // Must come before the conversion: the library also counts unsigned values as integers, and
    // get<int64_t> would wrap 9223372036854775808 to a negative number.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        badJson(key, "Ganzzahl");
    // A JSON 5.0 is a floating-point value and is rejected, although the same number read from SQL
    // gives 5.
    if (!v->is_number_integer())
        badJson(key, "Ganzzahl");
    return v->get<int64_t>();
}

// ---- boolean

SqlValue sqlOf(bool v)
{
    // SQLite has no boolean storage class, so the value is stored as the integer 1 or 0.
    return int64_t { v ? 1 : 0 };
}

ordered_json rowJsonOf(bool v)
{
    return v;
}

std::optional<bool> fromSql(const SqlValue& value, const char* column, As<bool>)
{
    if (isNull(value))
        return std::nullopt;
    // Any non-zero value reads as true, as SQLite's own truth test does: a stored 0.5 is
    // not zero, although it would truncate to the integer 0.
    if (const auto* d = std::get_if<double>(&value))
        return *d != 0.0;
    // Text follows the same rule: "0.5" is true and "0.0" is false. Text that is not a number goes
    // on to integerForm, which throws.
    if (const auto* s = std::get_if<QString>(&value)) {
        bool ok = false;
        const double n = s->trimmed().toDouble(&ok);
        if (ok)
            return n != 0.0;
    }
    return integerForm(value, column) != 0;
}

std::optional<bool> fromRowJson(const ordered_json& json, const char* key, As<bool>)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        badJson(key, "true oder false");
    return v->get<bool>();
}

// ---- time

SqlValue sqlOf(const QDateTime& v)
{
    return UtcMillisConverter::toSql(v);
}

ordered_json rowJsonOf(const QDateTime& v)
{
    return UtcMillisConverter::toSql(v);
}

std::optional<QDateTime> fromSql(const SqlValue& value, const char* column, As<QDateTime>)
{
    if (isNull(value))
        return std::nullopt;
    const int64_t ms = integerForm(value, column);
    // Both limits themselves are allowed. The test runs before the conversion, so fromSql only
    // receives milliseconds within them.
    if (ms < -UtcMillisConverter::kLimitMs || ms > UtcMillisConverter::kLimitMs)
        throw RowMappingError(QStringLiteral("Zeitwert außerhalb des Bereichs in %1: %2")
                                  .arg(QLatin1String(column), QString::number(ms)));
    return UtcMillisConverter::fromSql(ms);
}

std::optional<QDateTime> fromRowJson(const ordered_json& json, const char* key, As<QDateTime>)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    const auto inRange
        = [](int64_t ms) { return ms >= -UtcMillisConverter::kLimitMs && ms <= UtcMillisConverter::kLimitMs; };
    // A time may come as epoch milliseconds, the form rowJsonOf writes, or as ISO 8601 text.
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
        // Text with an offset is shifted to UTC, so 12:00 at +02:00 becomes 10:00. Text without
        // one is taken by Qt as local time before the shift. Unreadable text and times outside the
        // limits both fall through to the error at the end.
        const QDateTime t = QDateTime::fromString(fromJsonString(v->get<std::string>()), Qt::ISODateWithMs);
        if (t.isValid() && inRange(t.toMSecsSinceEpoch()))
            return t.toUTC();
    }
    badJson(key, "Zeit");
}

// ---- JSON map

SqlValue sqlOf(const JsonMap& v)
{
    return JsonMapConverter::toSql(v);
}

ordered_json rowJsonOf(const JsonMap& v)
{
    return v;
}

std::optional<JsonMap> fromSql(const SqlValue& value, const char*, As<JsonMap>)
{
    return fromStoredText<JsonMap, JsonMapConverter>(value);
}

std::optional<JsonMap> fromRowJson(const ordered_json& json, const char* key, As<JsonMap>)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        badJson(key, "Objekt");
    // Returns a copy, so the result does not depend on the lifetime of the row's JSON.
    return *v;
}

// ---- localized text

SqlValue sqlOf(const I18nMap& v)
{
    return I18nConverter::toSql(v);
}

ordered_json rowJsonOf(const I18nMap& v)
{
    return localizedTextToJson(v);
}

std::optional<I18nMap> fromSql(const SqlValue& value, const char*, As<I18nMap>)
{
    return fromStoredText<I18nMap, I18nConverter>(value);
}

std::optional<I18nMap> fromRowJson(const ordered_json& json, const char* key, As<I18nMap>)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        badJson(key, "Objekt");
    I18nMap out;
    // ordered_json iterates in insertion order, so the entries keep the order of the JSON. One
    // value that is not text rejects the whole member, while an empty object gives an empty map,
    // not nullopt.
    for (const auto& [k, text] : v->items()) {
        if (!text.is_string())
            badJson(key, "Texte");
        out.emplace_back(fromJsonString(k), fromJsonString(text.get<std::string>()));
    }
    return out;
}

// ---- print stations

SqlValue sqlOf(const PrintStations& v)
{
    return PrintStationsConverter::toSql(v);
}

ordered_json rowJsonOf(const PrintStations& v)
{
    return PrintStationsConverter::toJson(v);
}

std::optional<PrintStations> fromSql(const SqlValue& value, const char*, As<PrintStations>)
{
    return fromStoredText<PrintStations, PrintStationsConverter>(value);
}

std::optional<PrintStations> fromRowJson(const ordered_json& json, const char* key, As<PrintStations>)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        badJson(key, "Liste");
    PrintStations out;
    for (const auto& s : *v) {
        const auto id = readOptionalColumn<QString>(s, "id");
        const auto name = readOptionalColumn<QString>(s, "name");
        // One station without an id or a name rejects the whole list. A missing autoPrint is no
        // error and counts as true.
        if (!id || !name)
            badJson(key, "Stationen");
        out.push_back({ *id, *name, readOptionalColumn<bool>(s, "autoPrint").value_or(true) });
    }
    return out;
}

// ---- discount policy and fulfilment: their converters carry "none" themselves

SqlValue sqlOf(const DiscountPolicy& v)
{
    // The converter works with optionals. The dereference relies on it returning a value for a
    // policy that is present.
    return *DiscountPolicyConverter::toSql(v);
}

ordered_json rowJsonOf(const DiscountPolicy& v)
{
    return v.toJson();
}

std::optional<DiscountPolicy> fromSql(const SqlValue& value, const char*, As<DiscountPolicy>)
{
    return fromStoredText<DiscountPolicy, DiscountPolicyConverter>(value);
}

std::optional<DiscountPolicy> fromRowJson(const ordered_json& json, const char* key, As<DiscountPolicy>)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    // An absent member or a JSON null has already returned nullopt, so a failure here means that a
    // value is present but unreadable. That throws, whereas unreadable text from SQL reads as
    // none.
    auto p = DiscountPolicy::fromJson(*v);
    if (!p)
        badJson(key, "Objekt");
    return p;
}

SqlValue sqlOf(const Fulfillment& v)
{
    // As with the discount policy, this relies on the converter returning a value for a fulfilment
    // that is present.
    return *FulfillmentConverter::toSql(v);
}

ordered_json rowJsonOf(const Fulfillment& v)
{
    return v.toJson();
}

std::optional<Fulfillment> fromSql(const SqlValue& value, const char*, As<Fulfillment>)
{
    return fromStoredText<Fulfillment, FulfillmentConverter>(value);
}

std::optional<Fulfillment> fromRowJson(const ordered_json& json, const char* key, As<Fulfillment>)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    // The same split applies here: nullopt stands for no fulfilment, and a value that
    // parseFulfillment cannot read throws.
    auto f = parseFulfillment(*v);
    if (!f)
        badJson(key, "Abholung oder Lieferung");
    return f;
}

} // namespace tarlex::db
