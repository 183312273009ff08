/*
 * Holds the conversions that table rows share. The map functions turn stored SQL values into
 * program values and accept related storage kinds, while the read functions take row JSON and
 * insist on the exact kind. Both come in an optional form, where null means none, and a required
 * form, where null is an error. The describe and hashInto overloads give values a text and a hash,
 * and several hashes are built on that text.
 */
#include "data/db/table_support.h"

#include "data/db/db_errors.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace tarlex::table_support {

namespace {

// Never returns, which lets mapDiscountPolicy and mapFulfillment dereference their optional right
// after the null check.
[[noreturn]] void nullInNonNull(const char* column)
{
    throw RowMappingError(
        QStringLiteral("NULL in der Spalte %1, die keinen NULL-Wert zulässt").arg(QLatin1String(column)));
}

// Never returns either, so readers can end on it without a return value. The message names the
// JSON key and the kind expected there.
[[noreturn]] void badJson(const char* key, const char* expected)
{
    throw RowJsonError(QStringLiteral("JSON-Feld %1: %2 erwartet").arg(QLatin1String(key), QLatin1String(expected)));
}

// With 17 significant digits a double reads back as the same double. Null would give an empty text
// here, so mapText rejects it beforehand.
QString textForm(const SqlValue& value)
{
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    if (const auto* i = std::get_if<int64_t>(&value))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&value))
        return QString::number(*d, 'g', 17);
    return {};
}

// Accepts integers, doubles and numeric text. Fractions are cut toward zero: 12.9 gives 12 and
// -12.9 gives -12. The value must not be null, which the callers check.
int64_t integerForm(const SqlValue& value, const char* column)
{
    if (const auto* i = std::get_if<int64_t>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value)) {
        // The limit lies a little inside the int64 range, because converting a double beyond that
        // range is undefined. NaN and infinity are refused for the same reason.
        if (!std::isfinite(*d) || *d >= 9.2e18 || *d <= -9.2e18)
            throw RowMappingError(QStringLiteral("Zahl außerhalb des Bereichs in %1").arg(QLatin1String(column)));
        return static_cast<int64_t>(std::trunc(*d));
    }
    const QString text = std::get<QString>(value).trimmed();
    bool ok = false;
    // Whole numbers are tried first, since a double cannot hold all of them above 2^53:
    // 9007199254740993 would turn into 9007199254740992.
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    // Text such as "1e3" or "12.9" takes the double path above with its range check. The recursion
    // ends there, as the value is now a double.
    if (ok)
        return integerForm(SqlValue { d }, column);
    throw RowMappingError(QStringLiteral("Keine Zahl in der Spalte %1: %2").arg(QLatin1String(column), text));
}

// An absent key, a null and a parent that is no object all give nullptr, so the optional readers
// treat them alike as no value. The pointer leads into the given JSON and is valid only as long as
// that is unchanged.
const ordered_json* member(const ordered_json& json, const char* key)
{
    if (!json.is_object())
        return nullptr;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace

// ---- stored value -> program value

QString mapText(const SqlValue& value, const char* column)
{
    // Null is the only refusal; a number in a text column reads as its digits, so 42 becomes "42".
    if (isNull(value))
        nullInNonNull(column);
    return textForm(value);
}

int64_t mapInteger(const SqlValue& value, const char* column)
{
    if (isNull(value))
        nullInNonNull(column);
    return integerForm(value, column);
}

bool mapBoolean(const SqlValue& value, const char* column)
{
    // Any non-zero value reads as true, as SQLite's own truth test does: a stored 0.5 is
    // not zero, although it would truncate to the integer 0.
    if (const auto* d = std::get_if<double>(&value))
        return *d != 0.0;
    // Numeric text follows the same rule: "0.0" is false and "0.5" is true. Other text and null
    // fall through to mapInteger, which throws.
    if (const auto* s = std::get_if<QString>(&value)) {
        bool ok = false;
        const double n = s->trimmed().toDouble(&ok);
        if (ok)
            return n != 0.0;
    }
    return mapInteger(value, column) != 0;
}

// Goes through mapInteger, so null and values out of range are refused before the conversion, and
// a time stored as numeric text still reads.
QDateTime mapTime(const SqlValue& value, const char* column)
{
    return UtcMillisConverter::fromSql(mapInteger(value, column));
}

JsonMap mapJsonMap(const SqlValue& value, const char* column)
{
    // mapText refuses null first, so the converter is only given text.
    return JsonMapConverter::fromSql(mapText(value, column));
}

I18nMap mapI18n(const SqlValue& value, const char* column)
{
    return I18nConverter::fromSql(mapText(value, column));
}

PrintStations mapPrintStations(const SqlValue& value, const char* column)
{
    return PrintStationsConverter::fromSql(mapText(value, column));
}

// Built on the optional form, the reverse of the kinds generated by the macro below, where the
// optional form calls the required one.
DiscountPolicy mapDiscountPolicy(const SqlValue& value, const char* column)
{
    auto p = mapOptionalDiscountPolicy(value, column);
    if (!p)
        nullInNonNull(column);
    return *p;
}

Fulfillment mapFulfillment(const SqlValue& value, const char* column)
{
    auto f = mapOptionalFulfillment(value, column);
    if (!f)
        nullInNonNull(column);
    return *f;
}

// Generates an optional mapper that answers null itself and leaves everything else to the required
// mapper of the same kind. Kind is pasted into both names, so a new kind needs its required mapper
// declared before it is listed.
#define TARLEX_OPTIONAL_MAP(Kind, Type)                                                                                \
    std::optional<Type> mapOptional##Kind(const SqlValue& value, const char* column)                                   \
    {                                                                                                                  \
        if (isNull(value))                                                                                             \
            return std::nullopt;                                                                                       \
        return map##Kind(value, column);                                                                               \
    }
TARLEX_OPTIONAL_MAP(Text, QString)
TARLEX_OPTIONAL_MAP(Integer, int64_t)
TARLEX_OPTIONAL_MAP(Boolean, bool)
TARLEX_OPTIONAL_MAP(Time, QDateTime)
TARLEX_OPTIONAL_MAP(JsonMap, JsonMap)
TARLEX_OPTIONAL_MAP(I18n, I18nMap)
TARLEX_OPTIONAL_MAP(PrintStations, PrintStations)
#undef TARLEX_OPTIONAL_MAP

std::optional<DiscountPolicy> mapOptionalDiscountPolicy(const SqlValue& value, const char* column)
{
    if (isNull(value))
        return std::nullopt;
    return DiscountPolicyConverter::fromSql(mapText(value, column));
}

std::optional<Fulfillment> mapOptionalFulfillment(const SqlValue& value, const char* column)
{
    if (isNull(value))
        return std::nullopt;
    return FulfillmentConverter::fromSql(mapText(value, column));
}

// ---- row JSON -> program value

std::optional<QString> readOptionalText(const ordered_json& json, const char* key)
{
    // None stands only for a missing value. A value of the wrong kind throws, so damaged JSON is
    // not mistaken for an empty field.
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
    // The JSON library also counts unsigned numbers as integers, and fetching one above INT64_MAX
    // as int64 would wrap to a negative number. This test must therefore come before the fetch.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        badJson(key, "Ganzzahl");
    // A number written with a fraction, even 1.0, is a float to the library and is refused.
    if (!v->is_number_integer())
        badJson(key, "Ganzzahl");
    return v->get<int64_t>();
}

// Only JSON true and false count; 0 and 1 are refused here, although mapBoolean accepts them from
// a column.
std::optional<bool> readOptionalBoolean(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        badJson(key, "true oder false");
    return v->get<bool>();
}

std::optional<QDateTime> readOptionalTime(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    // Two forms are read: an integer as the stored column value, and ISO text.
    if (v->is_number_integer())
        return UtcMillisConverter::fromSql(v->get<int64_t>());
    if (v->is_string()) {
        // Qt takes text without a zone as local time, so toUTC shifts it; text with a zone or Z
        // keeps its instant.
        const QDateTime t = QDateTime::fromString(fromJsonString(v->get<std::string>()), Qt::ISODateWithMs);
        if (t.isValid())
            return t.toUTC();
    }
    // Reached by other JSON kinds and by text that is no valid time.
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

// One value that is not text, a null included, refuses the whole map. An empty object gives an
// empty map, which differs from none.
std::optional<I18nMap> readOptionalI18n(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        badJson(key, "Objekt");
    I18nMap out;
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
        // An entry that is no object has no members, so it fails the id and name test below. An id
        // of the wrong kind is reported under "id" instead of the list's key.
        const auto id = readOptionalText(s, "id");
        const auto name = readOptionalText(s, "name");
        if (!id || !name)
            badJson(key, "Stationen");
        // A station without the autoPrint key, or with null there, prints automatically.
        out.push_back({ *id, *name, readOptionalBoolean(s, "autoPrint").value_or(true) });
    }
    return out;
}

// A present value that cannot be parsed throws, so an empty result still means absent or null.
std::optional<DiscountPolicy> readOptionalDiscountPolicy(const ordered_json& json, const char* key)
{
    const auto* v = member(json, key);
    if (!v)
        return std::nullopt;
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

// Generates the required reader from the optional one, turning none into an error. An absent key
// and an explicit null therefore give the same message.
#define TARLEX_REQUIRED_READ(Kind, Type)                                                                               \
    Type read##Kind(const ordered_json& json, const char* key)                                                         \
    {                                                                                                                  \
        auto v = readOptional##Kind(json, key);                                                                        \
        if (!v)                                                                                                        \
            badJson(key, "Wert");                                                                                      \
        return std::move(*v);                                                                                          \
    }
TARLEX_REQUIRED_READ(Text, QString)
TARLEX_REQUIRED_READ(Integer, int64_t)
TARLEX_REQUIRED_READ(Boolean, bool)
TARLEX_REQUIRED_READ(Time, QDateTime)
TARLEX_REQUIRED_READ(JsonMap, JsonMap)
TARLEX_REQUIRED_READ(I18n, I18nMap)
TARLEX_REQUIRED_READ(PrintStations, PrintStations)
TARLEX_REQUIRED_READ(DiscountPolicy, DiscountPolicy)
TARLEX_REQUIRED_READ(Fulfillment, Fulfillment)
#undef TARLEX_REQUIRED_READ

// ---- text forms

QString describe(const QString& v)
{
    return v;
}
QString describe(int64_t v)
{
    return QString::number(v);
}
QString describe(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
// "2024-03-01 09:30:00.000Z": the UTC date, a blank, the time with milliseconds.
QString describe(const QDateTime& v)
{
    return v.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
}
QString describe(const JsonMap& v)
{
    return converters::encode(v);
}
QString describe(const I18nMap& v)
{
    // Converted to JSON first, so names are written by the same encoder as other JSON values.
    return converters::encode(localizedTextToJson(v));
}
QString describe(const PrintStations& v)
{
    return converters::encode(PrintStationsConverter::toJson(v));
}
QString describe(const DiscountPolicy& v)
{
    return converters::encode(v.toJson());
}
QString describe(const Fulfillment& v)
{
    return converters::encode(v.toJson());
}

// Fields and values are walked side by side, and the value iterator moves on unchecked, so there
// must be at least as many values as fields. Type Row with fields id and name and values 1 and A
// gives "Row(id: 1, name: A)".
QString describeFields(
    const QString& type, std::initializer_list<QString> fields, std::initializer_list<QString> values)
{
    QString out = type + QLatin1Char('(');
    auto value = values.begin();
    bool first = true;
    for (const auto& field : fields) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += field + QStringLiteral(": ") + *value++;
    }
    return out + QLatin1Char(')');
}

// ---- hashes

namespace {
// Mixes one hash into the running seed. The seed itself is shifted in, so the order of calls
// matters, and equal rows must feed their fields in the same order.
void combine(std::size_t& seed, std::size_t h)
{
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Agrees with the JSON equality, which compares numbers by value across their kinds (1 equals
// 1.0): numbers hash as doubles, so two equal values never hash apart, whatever their text.
void hashJson(std::size_t& seed, const ordered_json& v)
{
    // The kind goes in first, which keeps an empty array apart from an empty object. The three
    // number kinds share one tag, so that 1 and 1.0 start alike.
    combine(seed,
        static_cast<std::size_t>(
            v.type() == ordered_json::value_t::number_unsigned || v.type() == ordered_json::value_t::number_float
                ? ordered_json::value_t::number_integer
                : v.type()));
    switch (v.type()) {
    case ordered_json::value_t::object:
        // Keys are hashed in stored order. This fits the equality of ordered_json, which also
        // treats objects with differently ordered keys as different.
        for (const auto& [key, item] : v.items()) {
            combine(seed, std::hash<std::string> {}(key));
            hashJson(seed, item);
        }
        break;
    case ordered_json::value_t::array:
        for (const auto& item : v)
            hashJson(seed, item);
        break;
    case ordered_json::value_t::string:
        combine(seed, std::hash<std::string> {}(v.get_ref<const std::string&>()));
        break;
    case ordered_json::value_t::boolean:
        combine(seed, v.get<bool>() ? 1U : 2U);
        break;
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
    case ordered_json::value_t::number_float:
        combine(seed, std::hash<double> {}(v.get<double>()));
        break;
    // Null, for instance, adds nothing beyond its kind.
    default:
        break;
    }
}
} // namespace

void hashInto(std::size_t& seed, const QString& v)
{
    combine(seed, qHash(v));
}
void hashInto(std::size_t& seed, int64_t v)
{
    combine(seed, std::hash<int64_t> {}(v));
}
void hashInto(std::size_t& seed, bool v)
{
    combine(seed, v ? 1U : 2U);
}
void hashInto(std::size_t& seed, const QDateTime& v)
{
    // Hashes the instant, so one moment expressed in two time zones gives one hash, in line with
    // QDateTime's equality.
    combine(seed, std::hash<int64_t> {}(v.toMSecsSinceEpoch()));
}
void hashInto(std::size_t& seed, const JsonMap& v)
{
    // Walks the values instead of hashing the encoded text, which would set 1 and 1.0 apart
    // although they compare equal.
    hashJson(seed, v);
}
void hashInto(std::size_t& seed, const I18nMap& v)
{
    // Hashed through the text form, so maps with the same encoding get the same hash. A change to
    // describe changes these hashes too.
    hashInto(seed, describe(v));
}
void hashInto(std::size_t& seed, const PrintStations& v)
{
    hashInto(seed, describe(v));
}
void hashInto(std::size_t& seed, const DiscountPolicy& v)
{
    // Whatever toJson leaves out has no part in the hash.
    hashInto(seed, describe(v));
}
void hashInto(std::size_t& seed, const Fulfillment& v)
{
    hashInto(seed, describe(v));
}

} // namespace tarlex::table_support
