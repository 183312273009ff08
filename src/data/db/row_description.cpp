/*
 * Gives each column type a text form, with structured values first turned into JSON and then
 * encoded. The row hash of name maps, print stations, discount policies and fulfillments is taken
 * from these texts, so equal values must keep giving equal text.
 */
#include "data/db/row_description.h"

#include "data/db/converters.h"

namespace tarlex::db {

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

// Fields and values are paired by position, so there must be at least as many values as fields.
// Type T with fields a, b and values 1, null gives "T(a: 1, b: null)".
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

} // namespace tarlex::db
