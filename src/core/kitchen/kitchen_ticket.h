#pragma once

#include "core/i18n_field.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace tarlex {

struct KitchenModifier {
    LocalizedText nameI18n;

    bool operator==(const KitchenModifier&) const = default;
};

// A line as the till hands it to the kitchen ticket.
struct TicketSourceLine {
    LocalizedText nameI18n;
    double quantity = 0; // thousandths / 1000
    std::vector<KitchenModifier> modifiers;
};

// One item of a printed kitchen ticket.
struct KitchenLine {
    LocalizedText nameI18n;
    double quantity = 0;
    std::vector<KitchenModifier> modifiers;
    std::optional<QString> note;

    // {"nameI18n", "quantity", "modifiers": [{"nameI18n"}], "note": text or null}
    nlohmann::ordered_json toJson() const;
    bool operator==(const KitchenLine&) const = default;
};

// The items of a kitchen ticket: one per source line, in order, with no modifiers and no
// note. The ticket's header (zone, table, time, note, send number) does not change them.
std::vector<KitchenLine> kitchenTicket(const std::vector<TicketSourceLine>& lines);

} // namespace tarlex
