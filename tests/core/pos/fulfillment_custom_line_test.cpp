/*
 * Checks three small parsers used at the till: the pickup or delivery details of an order, the
 * name and amount of a custom line, and barcodes that carry a weight. They share the habit of
 * trimming and collapsing blanks in typed text and counting its length in characters, not UTF-16
 * units; barcodes are taken strictly as they come. cleanFulfillment reports why input was refused,
 * while parseFulfillment gives just a value or nothing.
 */
#include "core/pos/custom_line.h"
#include "core/pos/fulfillment.h"
#include "core/pos/weight_barcode.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tarlex {
namespace fulfillment_custom_line_test {
namespace {

using json = nlohmann::ordered_json;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(Fulfillment, CleanErrors)
{
    struct Case {
        json value;
        const char* error;
    };
    // nlohmann turns a brace list into an object when its elements are all pairs that start with a
    // string. The messages are compared word for word, so changing their German text breaks this
    // test. The length cases are one character over their limits of 60, 40 and 200.
    const Case cases[] = {
        { json::array(), "Objekt erwartet" },
        { json("pickup"), "Objekt erwartet" },
        { json { { "type", "Pickup" } }, "type: pickup oder delivery" },
        { json::object(), "type: pickup oder delivery" },
        { json { { "type", 1 } }, "type: pickup oder delivery" },
        { json { { "type", "delivery" }, { "phone", 7701234567 } }, "phone: Text erwartet" },
        { json { { "type", "pickup" }, { "name", std::string(61, 'a') } }, "name: höchstens 60 Zeichen" },
        { json { { "type", "delivery" }, { "phone", std::string(41, '1') } }, "phone: höchstens 40 Zeichen" },
        { json { { "type", "delivery" }, { "address", std::string(201, 'x') } }, "address: höchstens 200 Zeichen" },
        { json { { "type", "delivery" }, { "address", false } }, "address: Text erwartet" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const FulfillmentResult result = cleanFulfillment(c.value);
        EXPECT_EQ(result.error, s(c.error));
        // A result carries either an error or a fulfillment here, not both.
        EXPECT_FALSE(result.fulfillment);
        EXPECT_FALSE(parseFulfillment(c.value));
    }
    // JSON null is a third outcome, with neither error nor fulfillment: nothing was given, which
    // isn't a mistake.
    const FulfillmentResult none = cleanFulfillment(json());
    EXPECT_FALSE(none.error);
    EXPECT_FALSE(none.fulfillment);
}

TEST(Fulfillment, CleaningAndRoundTrip)
{
    // A pickup keeps no address, whatever it holds.
    for (const json& address : { json(std::string(500, 'x')), json(42), json("Street 1") }) {
        // A delivery would be refused for 500 characters or a non-text address. For a pickup the
        // address must therefore be ignored before it is validated, not after.
        SCOPED_TRACE(address.dump());
        const auto pickup = parseFulfillment(json { { "type", "pickup" }, { "address", address } });
        ASSERT_TRUE(pickup);
        EXPECT_FALSE(pickup->address);
    }
    // Runs of blanks, the no-break space included, shrink to one space, and a name of blanks alone
    // counts as absent. The address keeps its line structure: \r\n, \r and \n all become \n, and
    // empty lines disappear.
    const auto delivery
        = parseFulfillment(json { { "type", "delivery" }, { "name", "  \t " }, { "phone", " 0770  123\u00A04567 " },
            { "address", "  Street 1 \r\n\r\n Block  7\r  Erbil  \n" }, { "other", 1 } });
    ASSERT_TRUE(delivery);
    EXPECT_FALSE(delivery->name);
    EXPECT_EQ(delivery->phone, s("0770 123 4567"));
    EXPECT_EQ(delivery->address, s("Street 1\nBlock 7\nErbil"));
    // An absent field is left out of the JSON instead of being written as null.
    EXPECT_EQ(delivery->toJson().dump(),
        R"({"type":"delivery","phone":"0770 123 4567","address":"Street 1\nBlock 7\nErbil"})");
    // Cleaning text that is already clean changes nothing, so a stored value survives repeated
    // reading. Equal values must also hash alike to work as keys in a QHash.
    EXPECT_EQ(parseFulfillment(delivery->toJson()), delivery);
    EXPECT_EQ(qHash(*delivery), qHash(*parseFulfillment(delivery->toJson())));

    const Fulfillment bare { FulfillmentType::pickup, std::nullopt, std::nullopt, std::nullopt };
    EXPECT_EQ(bare.toJson().dump(), R"({"type":"pickup"})");
    EXPECT_EQ(toString(bare), s("Fulfillment(pickup, null, null, null)"));
    // 60 emoji are 120 code units but 60 characters.
    QString sixty;
    for (int i = 0; i < 60; ++i)
        sixty += QString::fromUcs4(U"\U0001F600", 1);
    EXPECT_TRUE(parseFulfillment(json { { "type", "pickup" }, { "name", sixty.toStdString() } }));
}

TEST(Fulfillment, OfferedKinds)
{
    using V = std::vector<FulfillmentType>;
    // The first argument stands for delivery and the second for pickup, though pickup comes first
    // in the result.
    EXPECT_EQ(offeredFulfillments(true, true), (V { FulfillmentType::pickup, FulfillmentType::delivery }));
    EXPECT_EQ(offeredFulfillments(true, false), (V { FulfillmentType::delivery }));
    EXPECT_EQ(offeredFulfillments(false, true), (V { FulfillmentType::pickup }));
    EXPECT_TRUE(offeredFulfillments(false, false).empty());
}

TEST(CustomLine, Names)
{
    EXPECT_EQ(cleanCustomName(s("  Gift \t  wrap ")), s("Gift wrap"));
    EXPECT_EQ(cleanCustomName(s(" \t  ")), s(""));
    // The cut at 60 leaves 59 letters and a space. The name has to be trimmed again after cutting,
    // which gives 59.
    const QString wordAfterCut = QString(59, QLatin1Char('a')) + s(" bcdefghij");
    EXPECT_EQ(wordAfterCut.size(), 69);
    EXPECT_EQ(cleanCustomName(wordAfterCut), QString(59, QLatin1Char('a')));
    EXPECT_EQ(cleanCustomName(QString(70, QLatin1Char('x'))), QString(60, QLatin1Char('x')));

    QString emoji;
    for (int i = 0; i < 61; ++i)
        emoji += QString::fromUcs4(U"\U0001F600", 1);
    const QString cut = cleanCustomName(emoji);
    // 61 emoji are cut to 60 characters of two units each. Ending in a low surrogate shows that
    // the last pair is whole.
    EXPECT_EQ(cut.size(), 120);
    EXPECT_TRUE(cut.back().isLowSurrogate());

    const LocalizedText defaults = { { s("ar"), s("مبلغ") }, { s("en"), s("Amount") } };
    // A blank name yields the defaults in all their languages. A typed one replaces them and is
    // stored under the current language alone.
    EXPECT_EQ(customLineNames(s(" \t"), s("en"), defaults), defaults);
    EXPECT_EQ(customLineNames(s(" Tip "), s("de"), defaults), (LocalizedText { { s("de"), s("Tip") } }));
}

TEST(CustomLine, GroupAmountText)
{
    // Works on the text, without converting it to a number. Just the digits before the first dot
    // are grouped and the rest is copied as it is, so trailing zeros and even a second dot
    // survive. An empty whole part becomes 0.
    const std::pair<const char*, const char*> cases[] = {
        { "9876543", "9,876,543" },
        { "9876.50", "9,876.50" },
        { ".5", "0.5" },
        { "", "0" },
        { "999", "999" },
        { "1000", "1,000" },
        { "12.3456", "12.3456" },
        { "1234.5678.9", "1,234.5678.9" },
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(groupAmountText(s(in)), s(out));
    }
}

TEST(WeightBarcode, Parse)
{
    // After the leading 2 come five digits of code and five of weight: 2 98765 00321 4 7 gives
    // 98765 and 321. The last two digits don't show in the result.
    EXPECT_EQ(parseWeightBarcode(s("2987650032147")), (WeightBarcode { s("98765"), 321 }));
    // The code is text and keeps its leading zeros, while the weight is a number and loses them. A
    // weight of 0 is still a valid parse.
    EXPECT_EQ(parseWeightBarcode(s("2000120000005")), (WeightBarcode { s("00012"), 0 }));
    EXPECT_EQ(parseWeightBarcode(s("2987650032140")), (WeightBarcode { s("98765"), 321 })); // check digit not read
    EXPECT_EQ(parseWeightBarcode(s("2999999999999")), (WeightBarcode { s("99999"), 99999 }));
    for (const char* bad : { "1987650032147", "298765003214", "29876500321a7", "29876500321470", "", "２987650032147",
             " 2987650032147" }) {
        SCOPED_TRACE(std::string("\"") + bad + "\"");
        EXPECT_FALSE(parseWeightBarcode(s(bad)));
    }
    EXPECT_EQ(toString(WeightBarcode { s("00012"), 7 }), s("WeightBarcode(00012, 7)"));
}

} // namespace
} // namespace fulfillment_custom_line_test
} // namespace tarlex
