// The message the customer display reads from the till. Input: the JSON text.

#include "fuzz_target.h"

#include "core/pos/customer_display.h"

#include <nlohmann/json.hpp>

using namespace tarlex;

TARLEX_FUZZ_TARGET(customer_display)
{
    // Both parses and the logo check get this same folder, so their verdicts can be compared.
    static const QString appSupport = QStringLiteral("/home/till/.local/share/Tarlex");
    fuzz::Input in(data, size);
    // With exceptions off, malformed text comes back as a discarded value, so bad JSON ends the
    // run quietly instead of escaping as a finding.
    const auto value = nlohmann::ordered_json::parse(in.rest(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return;
    (void)DisplayLine::tryParse(value);
    (void)DisplayRow::tryParse(value);
    const auto state = DisplayState::tryParse(value, appSupport);
    if (!state)
        return;
    if (state->lines.size() > kDisplayMaxLines || state->rows.size() > kDisplayMaxRows)
        fuzz::fail("customer_display",
            QStringLiteral("%1 lines, %2 rows accepted").arg(state->lines.size()).arg(state->rows.size()));
    if (state->store.logoFile && !safeLogoFile(state->store.logoFile, appSupport))
        fuzz::fail("customer_display", QStringLiteral("unsafe logo %1 accepted").arg(*state->store.logoFile));
    // What the display accepted, the till would send unchanged.
    const auto again = DisplayState::tryParse(nlohmann::ordered_json::parse(state->toJsonText()), appSupport);
    // An empty optional differs from a filled one, so a second parse that rejects the state's own
    // text fails here, as does one that changes a field.
    if (again != state)
        fuzz::fail("customer_display", QStringLiteral("state does not survive its own JSON text"));
}
