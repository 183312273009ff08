/*
 * Folds field after field into one running seed; the result depends on the order of the calls, so
 * rows to be compared must feed their fields in the same order.
 */
#pragma once

// Hash combination for a row's hash(): two rows that compare equal hash alike.

#include "data/db/column_values.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

namespace tarlex::db {

void hashInto(std::size_t& seed, const QString& v);
void hashInto(std::size_t& seed, int64_t v);
void hashInto(std::size_t& seed, bool v);
void hashInto(std::size_t& seed, const QDateTime& v);
void hashInto(std::size_t& seed, const JsonMap& v);
void hashInto(std::size_t& seed, const I18nMap& v);
void hashInto(std::size_t& seed, const PrintStations& v);
void hashInto(std::size_t& seed, const DiscountPolicy& v);
void hashInto(std::size_t& seed, const Fulfillment& v);
template <class T> void hashInto(std::size_t& seed, const std::optional<T>& v)
{
    // The presence flag goes in first: without it, the pairs (none, 5) and (5, none) would hash
    // alike.
    hashInto(seed, v.has_value());
    if (v)
        hashInto(seed, *v);
}

} // namespace tarlex::db
