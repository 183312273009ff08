#pragma once

// Text forms of rows and companions for toString(): each field's value as text, "null" for
// none and "Value.absent()" for an absent companion slot.

#include "data/db/column_values.h"
#include "data/db/value.h"

#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <optional>

namespace tarlex::db {

QString describe(const QString& v);
QString describe(int64_t v);
QString describe(bool v);
QString describe(const QDateTime& v);
QString describe(const JsonMap& v);
QString describe(const I18nMap& v);
QString describe(const PrintStations& v);
QString describe(const DiscountPolicy& v);
QString describe(const Fulfillment& v);
template <class T> QString describe(const std::optional<T>& v)
{
    return v ? describe(*v) : QStringLiteral("null");
}
template <class T> QString describe(const Value<T>& v)
{
    return v.present() ? QStringLiteral("Value(") + describe(v.value()) + QLatin1Char(')')
                       : QStringLiteral("Value.absent()");
}

// "Type(field: value, ...)".
QString describeFields(
    const QString& type, std::initializer_list<QString> fields, std::initializer_list<QString> values);

} // namespace tarlex::db
