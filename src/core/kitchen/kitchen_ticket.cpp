/*
 * Builds the items of a kitchen ticket from the till's lines and writes one item as JSON.
 * kitchenTicket() takes over just name and quantity, so toJson() gives its items an empty
 * "modifiers" array and a null "note".
 */
#include "core/kitchen/kitchen_ticket.h"

#include <nlohmann/json.hpp>

namespace tarlex {

nlohmann::ordered_json KitchenLine::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["nameI18n"] = localizedTextToJson(nameI18n);
    json["quantity"] = quantity;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const KitchenModifier& modifier : modifiers)
        list.push_back(nlohmann::ordered_json { { "nameI18n", localizedTextToJson(modifier.nameI18n) } });
    json["modifiers"] = std::move(list);
    // The key is written even without a note, so an item has the same four keys either way.
    json["note"] = note ? nlohmann::ordered_json(note->toStdString()) : nlohmann::ordered_json(nullptr);
    return json;
}

std::vector<KitchenLine> kitchenTicket(const std::vector<TicketSourceLine>& lines)
{
    std::vector<KitchenLine> out;
    out.reserve(lines.size());
    for (const TicketSourceLine& line : lines)
        out.push_back(KitchenLine { line.nameI18n, line.quantity, {}, std::nullopt });
    return out;
}

} // namespace tarlex
