/*
 * Follows a kitchen order from the stored list of print stations to the ticket: cleaning the JSON
 * list, choosing a station for a line, working out which quantities still have to go out, and
 * writing ticket lines as JSON. In the send test the steps build on each other: kitchenSendPlan()
 * compares the lines with the counts already sent, markSent() folds a plan into those counts, and
 * the next plan starts from the result. Changing the order of those calls changes the expected
 * numbers.
 */
#include "core/kitchen/kitchen_ticket.h"
#include "core/kitchen/print_stations.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tarlex {
namespace print_stations_test {
namespace {

using json = nlohmann::ordered_json;

// Decodes UTF-8, which the umlauts and Arabic texts in the expected values need.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

json station(const std::string& id, const std::string& name)
{
    return json { { "id", id }, { "name", name } };
}

// The name limit counts code points: 40 of these are 80 UTF-16 units and 160 bytes and still pass,
// while 41 are refused. A limit on QString::size() would refuse the 40 as well.
std::string emoji(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "\xF0\x9F\x8D\x95"; // U+1F355, a surrogate pair in UTF-16
    return out;
}

TEST(PrintStations, Validation)
{
    struct Case {
        json value;
        const char* error; // nullptr: valid
    };
    // The ids differ and each station is valid by itself, so the number of stations is the one
    // thing that can be refused.
    json nine = json::array();
    for (int i = 0; i < 9; ++i)
        nine.push_back(station("s" + std::to_string(i), "Grill"));
    // Messages number the stations from 1. The id "none" is refused because stationForLine() reads
    // that word as a choice of no station. A missing autoPrint is accepted, but an explicit null
    // is not. A name that is missing and a name of white space alone get different messages.
    const Case cases[] = {
        { json::array(), nullptr },
        { json::object(), "Liste erwartet" },
        { json("x"), "Liste erwartet" },
        { nine, "Höchstens 8 Stationen" },
        { json::array({ 1 }), "Station 1: Objekt erwartet" },
        { json::array({ station(std::string(65, 'a'), "A") }), "Station 1: ungültige Kennung" },
        { json::array({ station("a b", "A") }), "Station 1: ungültige Kennung" },
        { json::array({ station("a.b", "A") }), "Station 1: ungültige Kennung" },
        { json::array({ station("none", "A") }), "Station 1: ungültige Kennung" },
        // A final line feed is not part of a valid key.
        { json::array({ station("grill\n", "A") }), "Station 1: ungültige Kennung" },
        { json::array({ json { { "id", 5 }, { "name", "A" } } }), "Station 1: ungültige Kennung" },
        { json::array({ station("grill", "A"), station("bar", "B"), station("grill", "C") }),
            "Station 3: Kennung doppelt" },
        { json::array({ json { { "id", "a" } } }), "Station 1: Name erwartet" },
        { json::array({ station("a", " \t \u3000") }), "Station 1: Name erforderlich" },
        { json::array({ station("a", emoji(40)) }), nullptr },
        { json::array({ station("a", emoji(41)) }), "Station 1: höchstens 40 Zeichen" },
        { json::array({ json { { "id", "a" }, { "name", "A" }, { "autoPrint", nullptr } } }),
            "Station 1: autoPrint true oder false" },
        { json::array({ json { { "id", "a" }, { "name", "A" }, { "autoPrint", "yes" } } }),
            "Station 1: autoPrint true oder false" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const PrintStationsResult result = cleanPrintStations(c.value);
        // One bad station empties the whole list; the good ones beside it are not kept.
        // parsePrintStations() gives the same empty list but no message, so a caller that has to
        // show the reason needs cleanPrintStations().
        if (c.error) {
            EXPECT_EQ(result.error, s(c.error));
            EXPECT_TRUE(result.stations.empty());
            EXPECT_TRUE(parsePrintStations(c.value).empty());
        } else {
            // The text after << is evaluated only when the check fails, so the empty optional is
            // not dereferenced on success.
            EXPECT_FALSE(result.error) << result.error->toStdString();
        }
    }
    // A JSON null counts as no stations and is no error, unlike an empty object, which is refused
    // above.
    EXPECT_FALSE(cleanPrintStations(json()).error);
    EXPECT_TRUE(cleanPrintStations(json()).stations.empty());
}

TEST(PrintStations, CleanedValuesAndJson)
{
    // The first station has no autoPrint and gets true. Its unknown member "extra" is dropped, and
    // the space, tab and spaces inside its name become one space.
    const json value = json::array({ json { { "id", "grill" }, { "name", "  Hot \t  grill " }, { "extra", 1 } },
        json { { "id", "bar" }, { "name", "Bar" }, { "autoPrint", false } } });
    const std::vector<PrintStation> stations = parsePrintStations(value);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0], (PrintStation { s("grill"), s("Hot grill"), true }));
    EXPECT_EQ(stations[1], (PrintStation { s("bar"), s("Bar"), false }));
    EXPECT_EQ(toString(stations[1]), s("PrintStation(bar, Bar, auto: false)"));
    // autoPrint is written out even where it came from the default, so reading the text back does
    // not depend on that default.
    EXPECT_EQ(printStationsToJson(stations).dump(),
        R"([{"id":"grill","name":"Hot grill","autoPrint":true},{"id":"bar","name":"Bar","autoPrint":false}])");
    EXPECT_EQ(parsePrintStations(printStationsToJson(stations)), stations);
}

TEST(PrintStations, CollapseWhitespace)
{
    // A run of mixed white space becomes one plain space, here a space, U+00A0, U+2028 and another
    // space, and runs at either end vanish.
    EXPECT_EQ(collapseJsWhitespace(s("\uFEFF a \u00A0\u2028 b\t")), s("a b"));
    EXPECT_EQ(collapseJsWhitespace(s("a\u0085b")), s("a\u0085b")); // NEXT LINE is not in the set
    EXPECT_EQ(collapseJsWhitespace(s("   ")), s(""));
}

TEST(PrintStations, StationForLine)
{
    const std::vector<PrintStation> list = { { s("grill"), s("Grill"), true }, { s("bar"), s("Bar"), false } };
    using O = std::optional<QString>;
    struct Case {
        const char* name;
        O category;
        bool custom;
        bool enabled;
        O line;
        O expected;
    };
    // A custom line takes the first station whatever its category says. Otherwise the line's own
    // choice comes first, then the category's, then the first station. A deleted station passes
    // the search on, but "none" ends it: line "deleted" with category "bar" gives bar, while line
    // "deleted" with category "none" gives no station and does not go on to grill.
    const Case cases[] = {
        { "custom line: the first station", s("bar"), true, true, std::nullopt, s("grill") },
        { "custom line, kitchen printing off", s("bar"), true, false, std::nullopt, std::nullopt },
        { "line says none", s("bar"), false, true, s("none"), std::nullopt },
        { "line's own station", std::nullopt, false, true, s("bar"), s("bar") },
        { "line's station deleted: the category's", s("bar"), false, true, s("deleted"), s("bar") },
        { "line's station deleted, category says none", s("none"), false, true, s("deleted"), std::nullopt },
        { "no station anywhere: the first", std::nullopt, false, true, std::nullopt, s("grill") },
        { "category's station deleted: the first", s("deleted"), false, true, std::nullopt, s("grill") },
        { "category's station", s("bar"), false, true, std::nullopt, s("bar") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stationForLine(c.category, c.custom, c.enabled, c.line, list), c.expected);
    }
    // With an empty list there is no first station to fall back on, so even a custom line gets
    // none.
    EXPECT_EQ(stationForLine(std::nullopt, true, true, std::nullopt, {}), std::nullopt);
}

TEST(KitchenSend, PlanMarkAndPrune)
{
    const std::vector<PrintStation> list = { { s("grill"), s("Grill"), true }, { s("bar"), s("Bar"), false } };
    // Quantities are whole thousandths, so 3500 stands for 3.5. The line l3 has no station and so
    // appears in no plan and in no unsent count.
    std::vector<KitchenPlanLine> lines = { { s("l1"), 3500, s("grill") }, { s("l2"), 1000, s("bar") },
        { s("l3"), 1000, std::nullopt }, { s("l4"), 2000, s("grill") } };
    KitchenSentCounts sent = { { s("l1"), 2000 } };

    const auto plans = kitchenSendPlan(lines, false, sent, list);
    ASSERT_EQ(plans.size(), 2u);
    // Each planned line holds the quantity to print now and the total reached with it. For l1 that
    // is 3500 - 2000 = 1500, total 3500; l4 was not sent before, so both numbers are 2000.
    EXPECT_EQ(plans[0], (KitchenTicketPlan { s("grill"), { { s("l1"), 1500, 3500 }, { s("l4"), 2000, 2000 } } }));
    EXPECT_EQ(plans[1], (KitchenTicketPlan { s("bar"), { { s("l2"), 1000, 1000 } } }));
    // Counts lines and not quantities: l1, l2 and l4.
    EXPECT_EQ(unsentLineCount(lines, sent, list), 3);

    // Only auto-print stations: the bar line stays unsent and keeps counting.
    const auto autoPlans = kitchenSendPlan(lines, true, sent, list);
    ASSERT_EQ(autoPlans.size(), 1u);
    // markSent() stores the plan's total and does not add to the old count: l1 goes from 2000 to
    // 3500. It returns new counts, so the result has to be assigned or the next plan would send
    // the same lines again.
    sent = markSent(sent, autoPlans[0]);
    EXPECT_EQ(sent, (KitchenSentCounts { { s("l1"), 3500 }, { s("l4"), 2000 } }));
    EXPECT_TRUE(kitchenSendPlan(lines, true, sent, list).empty());
    EXPECT_EQ(unsentLineCount(lines, sent, list), 1);

    lines[0].quantityMilli = 1000; // lowered: nothing to send, the count is kept
    EXPECT_TRUE(kitchenSendPlan(lines, true, sent, list).empty());
    // Marking a total of 1000 over a count of 3500 leaves 3500. If the count followed the quantity
    // down, raising the line again would print what the kitchen already has.
    EXPECT_EQ(markSent(sent, KitchenTicketPlan { s("grill"), { { s("l1"), 0, 1000 } } }), sent);

    sent.emplace_back(s("l9"), 0);
    // l1 goes because it is not among the ids to keep. l9 is among them but has a count of zero,
    // so it goes too.
    EXPECT_EQ(pruneSent(sent, { s("l4"), s("l9") }), (KitchenSentCounts { { s("l4"), 2000 } }));
}

TEST(KitchenTicket, Lines)
{
    // The JSON below lists en before ar because the text keeps its stored order.
    const LocalizedText name = { { s("en"), s("Kebab") }, { s("ar"), s("كباب") } };
    const auto lines
        = kitchenTicket({ { name, 2.5, { KitchenModifier { { { s("en"), s("Spicy") } } } } }, { name, 1, {} } });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].modifiers.empty());
    EXPECT_EQ(lines[0].toJson().dump(),
        "{\"nameI18n\":{\"en\":\"Kebab\",\"ar\":\"كباب\"},\"quantity\":2.5,\"modifiers\":[],\"note\":null}");
    KitchenLine withNote = lines[1];
    withNote.modifiers.push_back(KitchenModifier { { { s("en"), s("Spicy") } } });
    withNote.note = s("no onions");
    // The quantity is a double, so a whole 1 is written as 1.0. A note that is set appears as
    // text, where the line above without one gives null.
    EXPECT_EQ(withNote.toJson().dump(),
        "{\"nameI18n\":{\"en\":\"Kebab\",\"ar\":\"كباب\"},\"quantity\":1.0,"
        "\"modifiers\":[{\"nameI18n\":{\"en\":\"Spicy\"}}],\"note\":\"no onions\"}");
}

} // namespace
} // namespace print_stations_test
} // namespace tarlex
