// A table round's kitchen lines as stored in `payload`, and their quantity texts.
// Input: the stored payload text.

#include "fuzz_target.h"

#include "data/db/converters.h"
#include "data/db/table_rules/kitchen_payload.h"

#include <nlohmann/json.hpp>

using namespace tarlex;

TARLEX_FUZZ_TARGET(kitchen_payload)
{
    fuzz::Input in(data, size);
    const QString stored = fuzz::text(in.rest());
    if (const auto milli = parseKitchenQuantity(stored)) {
        if (kitchenQuantityText(*milli) != stored && parseKitchenQuantity(kitchenQuantityText(*milli)) != milli)
            fuzz::fail("kitchen_payload", QStringLiteral("quantity %1 does not survive its text").arg(stored));
    }
    const auto lines = readKitchenPayload(JsonMapConverter::fromSql(stored));
    if (readKitchenPayload(kitchenPayload(lines)) != lines)
        fuzz::fail("kitchen_payload", QStringLiteral("the lines do not survive their own payload"));
}
