/*
 * Reads stored SQL values back into program values, tolerating numbers kept as text and the
 * reverse. The plain scalar readers refuse NULL and then convert through textForm() or
 * integerForm(), while the JSON columns go through mapText() to their converter. Most optional
 * readers test for NULL and then call the plain one. Discount policy and fulfilment run the other
 * way round: the plain reader is built on the optional one, because their converters can give none
 * themselves.
 */
#include "data/db/column_sql.h"

#include "data/db/db_errors.h"

#include <cmath>

namespace tarlex::table_support {

namespace {

[[noreturn]] void nullInNonNull(const char* column)
{
    throw RowMappingError(
        QStringLiteral("NULL in der Spalte %1, die keinen NULL-Wert zulässt").arg(QLatin1String(column)));
}

QString textForm(const SqlValue& value)
{
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    if (const auto* i = std::get_if<int64_t>(&value))
        return QString::number(*i);
    // Seventeen significant digits are enough to get the same double back, at the price of forms
    // such as 0.10000000000000001 for 0.1.
    if (const auto* d = std::get_if<double>(&value))
        return QString::number(*d, 'g', 17);
    return {};
}

// Callers must rule out NULL first: the std::get below would otherwise throw
// std::bad_variant_access, not a RowMappingError naming the column.
int64_t integerForm(const SqlValue& value, const char* column)
{
    if (const auto* i = std::get_if<int64_t>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value)) {
        // Casting a double that does not fit int64_t is undefined behaviour. The bounds lie just
        // inside 2^63, about 9.223e18, and NaN needs the isfinite test because it passes both
        // comparisons.
        if (!std::isfinite(*d) || *d >= 9.2e18 || *d <= -9.2e18)
            throw RowMappingError(QStringLiteral("Zahl außerhalb des Bereichs in %1").arg(QLatin1String(column)));
        return static_cast<int64_t>(std::trunc(*d));
    }
    const QString text = std::get<QString>(value).trimmed();
    bool ok = false;
    // The integer reading comes first because it is exact: 9007199254740993 would lose its last
    // digit as a double.
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    // Texts such as "12.5" or "1e3" arrive here and give 12 and 1000. The recursion ends after one
    // step, since the value is now a double and takes the range check above.
    if (ok)
        return integerForm(SqlValue { d }, column);
    throw RowMappingError(QStringLiteral("Keine Zahl in der Spalte %1: %2").arg(QLatin1String(column), text));
}

// None for NULL, else what the plain form `map` reads.
template <auto map> auto optionalOf(const SqlValue& value, const char* column)
{
    using Mapped = decltype(map(value, column));
    // The reader runs only for a non-NULL value, so its throw on NULL is never reached, but its
    // other exceptions still pass through.
    return isNull(value) ? std::optional<Mapped>() : std::optional<Mapped>(map(value, column));
}

// A column whose converter reads the stored text.
template <class Converter> auto fromStoredText(const SqlValue& value, const char* column)
{
    return Converter::fromSql(mapText(value, column));
}

// The converters that carry "none" themselves: NULL is none, and so is a text they cannot read.
template <class Converter>
auto noneOrFromStoredText(const SqlValue& value, const char* column) -> decltype(Converter::fromSql(QString()))
{
    if (isNull(value))
        return std::nullopt;
    return Converter::fromSql(mapText(value, column));
}

} // namespace

QString mapText(const SqlValue& value, const char* column)
{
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
    // Text is judged as a number before any truncation, so "0.5" is true and "0.0" false.
    if (const auto* s = std::get_if<QString>(&value)) {
        bool ok = false;
        const double n = s->trimmed().toDouble(&ok);
        if (ok)
            return n != 0.0;
    }
    // Integers end here, and so do NULL and text that is no number, such as "abc" or an empty one;
    // for these mapInteger throws.
    return mapInteger(value, column) != 0;
}

QDateTime mapTime(const SqlValue& value, const char* column)
{
    const int64_t ms = mapInteger(value, column);
    // Checked ahead of the converter, whose own RangeError would not name the column.
    if (ms < -UtcMillisConverter::kLimitMs || ms > UtcMillisConverter::kLimitMs)
        throw RowMappingError(QStringLiteral("Zeitwert außerhalb des Bereichs in %1: %2")
                                  .arg(QLatin1String(column), QString::number(ms)));
    return UtcMillisConverter::fromSql(ms);
}

JsonMap mapJsonMap(const SqlValue& value, const char* column)
{
    return fromStoredText<JsonMapConverter>(value, column);
}

I18nMap mapI18n(const SqlValue& value, const char* column)
{
    return fromStoredText<I18nConverter>(value, column);
}

PrintStations mapPrintStations(const SqlValue& value, const char* column)
{
    return fromStoredText<PrintStationsConverter>(value, column);
}

DiscountPolicy mapDiscountPolicy(const SqlValue& value, const char* column)
{
    // The optional reader gives none for NULL and for unreadable text alike, so both end in the
    // same exception here.
    return required<mapOptionalDiscountPolicy, nullInNonNull>(value, column);
}

Fulfillment mapFulfillment(const SqlValue& value, const char* column)
{
    return required<mapOptionalFulfillment, nullInNonNull>(value, column);
}

std::optional<QString> mapOptionalText(const SqlValue& value, const char* column)
{
    return optionalOf<mapText>(value, column);
}

// None stands for NULL alone: a stored "abc" still throws.
std::optional<int64_t> mapOptionalInteger(const SqlValue& value, const char* column)
{
    return optionalOf<mapInteger>(value, column);
}

std::optional<bool> mapOptionalBoolean(const SqlValue& value, const char* column)
{
    return optionalOf<mapBoolean>(value, column);
}

std::optional<QDateTime> mapOptionalTime(const SqlValue& value, const char* column)
{
    return optionalOf<mapTime>(value, column);
}

std::optional<JsonMap> mapOptionalJsonMap(const SqlValue& value, const char* column)
{
    return optionalOf<mapJsonMap>(value, column);
}

std::optional<I18nMap> mapOptionalI18n(const SqlValue& value, const char* column)
{
    return optionalOf<mapI18n>(value, column);
}

std::optional<PrintStations> mapOptionalPrintStations(const SqlValue& value, const char* column)
{
    return optionalOf<mapPrintStations>(value, column);
}

// Unlike the optional readers above, this one also gives none for a text its converter refuses, so
// a caller cannot tell that from NULL.
std::optional<DiscountPolicy> mapOptionalDiscountPolicy(const SqlValue& value, const char* column)
{
    return noneOrFromStoredText<DiscountPolicyConverter>(value, column);
}

std::optional<Fulfillment> mapOptionalFulfillment(const SqlValue& value, const char* column)
{
    return noneOrFromStoredText<FulfillmentConverter>(value, column);
}

} // namespace tarlex::table_support
