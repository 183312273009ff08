#pragma once

// The types of stock movement, one record each: which way it moves the stock, its icon and the
// catalogue message of its name. The stock sheet, the product's history and the labels read
// this one table.

#include "core/kind_icon.h"

#include <QStringView>

#include <cstdint>
#include <span>

namespace tarlex {

enum class MovementSign : std::uint8_t {
    plus, // goods come in
    minus, // goods go out
    either, // a correction or a count: the booking says which way
};

struct MovementType {
    const char16_t* key; // the movement's type key as stored
    MovementSign sign;
    KindIcon icon;
    const char16_t* labelKey; // the catalogue message of its name on screens
};

std::span<const MovementType> movementTypes();

// The record of a stored type key (compared exactly), or null for a key the table does not
// hold.
const MovementType* movementTypeOf(QStringView key);

} // namespace tarlex
