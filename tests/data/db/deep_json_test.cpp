// Stored JSON nested far deeper than any record of ours reads like malformed JSON: the
// copying, comparing, writing and hashing that follow a parse recurse once per level, so
// such a text must be refused before it becomes a value.
#include "../table_fixture.h"

#include "data/db/converters.h"
#include "data/db/table_rules/held_cart_payload.h"
#include "data/db/table_rules/kitchen_payload.h"
#include "data/db/table_rules/order_item_snapshot.h"

#include <functional>

namespace deep_json_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

constexpr int kDeep = 60'000; // about 120 KB: enough to exhaust the stack of a copy

// `before` + kDeep opening and closing brackets + `after`.
QString nested(const char* before, const char* after, int levels = kDeep)
{
    return QString::fromLatin1(before) + QString(levels, QLatin1Char('[')) + QString(levels, QLatin1Char(']'))
        + QString::fromLatin1(after);
}

const QString kDeepCart = nested(R"({"lines":)", R"(,"note":"x"})");

class DeepJson : public TableTest { };

TEST_F(DeepJson, HeldCartNestedTooDeepIsDamagedAndKept)
{
    ASSERT_GT(kDeepCart.size(), 120'000);
    parkHeldCart(
        db(), QStringLiteral("h1"), std::nullopt, std::nullopt, JsonMap { { "lines", JsonMap::array() } }, at());
    db().execute(QStringLiteral("UPDATE held_carts SET payload = ? WHERE id = 'h1'"), { kDeepCart });

    const auto read = readHeldCart(db(), QStringLiteral("h1"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->damage, QStringLiteral("Inhalt ist kein gültiges JSON"));
    EXPECT_EQ(read->row.payload, JsonMap::object());
    const std::vector<HeldCart> all = listHeldCarts(db());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.at(0).row.hash(), read->row.hash());

    const HeldCartTake take = takeHeldCart(db(), QStringLiteral("h1"), [](const JsonMap&) {});
    EXPECT_EQ(take.status, HeldCartTakeStatus::damaged);
    EXPECT_EQ(heldCartCount(db()), 1);
}

// JSON columns read through the generated row mappings: the order-line snapshot holds no
// line, a name map is empty, the kitchen payload has no lines, as for malformed text.
TEST_F(DeepJson, GeneratedRowMappingsReadTooDeepColumnsAsMalformed)
{
    insert(db(), app().serviceAreas(), ServiceAreasCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"), at()));
    insert(db(), app().orders(),
        OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"), QStringLiteral("I1"), QStringLiteral("m1"),
            QStringLiteral("IQD"), at(), at()));
    insert(db(), app().tableLineChanges(),
        TableLineChangesCompanion::insert(QStringLiteral("c1"), QStringLiteral("t1"), QStringLiteral("o1"),
            QStringLiteral("i1"), 2000, 1000, QStringLiteral("m1"), at()));
    insert(db(), app().tableRounds(), TableRoundsCompanion::insert(QStringLiteral("rd1"), QStringLiteral("o1"), at()));
    const QString deepObject = nested(R"({"de":"Saal","x":)", "}");
    db().execute(QStringLiteral("UPDATE service_areas SET name_i18n = ?"), { deepObject });
    db().execute(
        QStringLiteral("UPDATE table_line_changes SET item_snapshot = ?, name_i18n = ?"), { deepObject, deepObject });
    db().execute(QStringLiteral("UPDATE table_rounds SET payload = ?"), { nested(R"({"zeilen":)", "}") });

    const ServiceAreaRow area = selectRows(db(), app().serviceAreas()).at(0);
    EXPECT_TRUE(area.nameI18n.empty());
    const TableLineChangeRow change = selectRows(db(), app().tableLineChanges()).at(0);
    EXPECT_EQ(change.itemSnapshot, JsonMap::object());
    EXPECT_EQ(change.nameI18n, JsonMap::object());
    EXPECT_FALSE(readOrderItemSnapshot(change.itemSnapshot));
    EXPECT_EQ(change.hash(), TableLineChangeRow(change).hash());
    const TableRoundRow round = selectRows(db(), app().tableRounds()).at(0);
    EXPECT_TRUE(readKitchenPayload(round.payload).empty());
}

TEST(DeepJsonText, EveryColumnConverterRefusesTooDeepText)
{
    const QString deepArray = nested("", "");
    const QString deepMember = nested(R"({"de":"Tee","en":)", "}");
    struct Case {
        const char* name;
        std::function<bool()> readsAsMalformed;
    };
    const Case cases[] = {
        { "decode", [&] { return !converters::decode(deepArray) && !converters::decode(deepMember); } },
        { "JSON map converter", [&] { return JsonMapConverter::fromSql(deepMember) == JsonMap::object(); } },
        { "i18n converter", [&] { return I18nConverter::fromSql(deepMember).empty(); } },
        { "i18nFromJson of the decoded text",
            [&] { return i18nFromJson(converters::decode(deepMember).value_or(nlohmann::ordered_json())).empty(); } },
        { "order-item snapshot", [&] { return !readOrderItemSnapshot(JsonMapConverter::fromSql(deepMember)); } },
        { "print stations", [&] { return PrintStationsConverter::fromSql(deepArray).empty(); } },
        { "discount policy", [&] { return !DiscountPolicyConverter::fromSql(deepMember); } },
        { "fulfillment", [&] { return !FulfillmentConverter::fromSql(deepMember); } },
        { "held cart payload", [&] { return heldCartPayloadDamage(SqlValue(kDeepCart)).has_value(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.readsAsMalformed());
    }

    // A record nested as deep as ours ever are still reads.
    EXPECT_EQ(JsonMapConverter::fromSql(nested(R"({"a":)", "}", 200)).at("a").size(), 1u);
}

} // namespace

} // namespace deep_json_test
