#pragma once

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace tarlex {

// One value bound to or read from SQLite: NULL, an integer, a real or a text.
using SqlValue = std::variant<std::monostate, int64_t, double, QString>;

inline bool isNull(const SqlValue& value)
{
    return std::holds_alternative<std::monostate>(value);
}

// A column name with the value written to it, as a write helper binds them.
struct SqlColumn {
    QString name;
    SqlValue value;
    bool operator==(const SqlColumn&) const = default;
};

using SqlColumns = std::vector<SqlColumn>;

} // namespace tarlex
