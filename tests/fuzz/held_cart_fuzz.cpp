// A parked cart's stored payload, as the held-cart reads see it. Input: the stored text.

#include "fuzz_target.h"

#include "data/db/converters.h"
#include "data/db/db_errors.h"
#include "data/db/table_rules/held_cart_payload.h"

using namespace tarlex;

TARLEX_FUZZ_TARGET(held_cart)
{
    fuzz::Input in(data, size);
    const QString stored = fuzz::text(in.rest());
    const auto damage = heldCartPayloadDamage(SqlValue(stored));

    const HeldCartsTable table;
    const ResultRow values({ QStringLiteral("id"), QStringLiteral("label"), QStringLiteral("user_id"),
                               QStringLiteral("payload"), QStringLiteral("created_at"), QStringLiteral("updated_at") },
        { QStringLiteral("cart-1"), std::monostate {}, std::monostate {}, stored, int64_t { 1'700'000'000'000 },
            int64_t { 1'700'000'000'000 } });
    HeldCartRow row;
    try {
        row = table.map(values);
    } catch (const RowMappingError&) {
        return;
    }
    if (!row.payload.is_object())
        fuzz::fail("held_cart", QStringLiteral("the row holds a payload that is no object"));
    // An intact payload is the cart itself, not the empty stand-in of a damaged one.
    if (!damage && converters::decode(stored) != row.payload)
        fuzz::fail("held_cart", QStringLiteral("an intact payload reads as another value"));
    if (HeldCartRow::fromJson(row.toJson()) != row)
        fuzz::fail("held_cart", QStringLiteral("the row does not survive its JSON form"));
}
