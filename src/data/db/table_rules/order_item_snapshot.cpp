/*
 * Writes an order line as JSON and reads it back after the table has gained columns. Reading works
 * on a copy that is first brought up to the current schema, with names made plain text and later
 * columns filled in, and then goes through the generated row reader. Problems in a default literal
 * surface as RowJsonError too.
 */
#include "data/db/table_rules/order_item_snapshot.h"

#include "data/db/converters.h"
#include "data/db/db_errors.h"

#include <charconv>

namespace tarlex {

namespace {

// The JSON value of a declared default literal: integers as integers, quoted texts as
// texts (the quotes of SQL removed, doubled quotes undone).
nlohmann::ordered_json defaultValue(const ColumnInfo& column)
{
    // The column must have a default literal; the caller skips those without one.
    const std::string literal = column.defaultLiteral;
    if (column.type != SqlType::text) {
        int64_t value = 0;
        const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
        if (ec != std::errc() || end != literal.data() + literal.size())
            throw RowJsonError(QStringLiteral("Vorgabewert der Spalte %1 ist keine Zahl").arg(column.sqlName()));
        if (column.type == SqlType::boolean)
            return value != 0;
        return value;
    }
    std::string text = literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : std::string();
    // Erases one quote of a pair and searches on behind the other, so each pair is undone once:
    // 'it''s' becomes it's, and four quotes become two.
    for (size_t at = text.find("''"); at != std::string::npos; at = text.find("''", at + 1))
        text.erase(at, 1);
    return text;
}

} // namespace

JsonMap orderItemSnapshot(const OrderItemRow& item)
{
    return item.toJson();
}

std::optional<OrderItemRow> readOrderItemSnapshot(const JsonMap& snapshot)
{
    if (!snapshot.is_object())
        throw RowJsonError(QStringLiteral("Positionsabbild ist kein Objekt"));
    if (snapshot.empty())
        return std::nullopt;

    JsonMap json = snapshot;
    // A name value of another kind is left as it is for the row reader to judge.
    if (auto names = json.find("productNameI18n"); names != json.end() && names->is_object())
        *names = localizedTextToJson(i18nFromJson(*names));

    for (const ColumnInfo& column : OrderItemsTable::schema().columns) {
        if (column.since <= 1 || !column.defaultLiteral)
            continue;
        const auto found = json.find(column.field);
        // Only an absent key is filled. An explicit null counts as present and reaches the row
        // reader.
        if (found == json.end())
            json[column.field] = defaultValue(column);
    }
    return OrderItemRow::fromJson(json);
}

} // namespace tarlex
