/*
 * Pins down the canonical JSON text that signatures are computed over, where one differing byte
 * would matter. A table fixes the accepted output, a separate test fixes the key order, and a last
 * table fixes the values that are refused together with their messages. Inputs are ordered_json,
 * which keeps insertion order, so sorted output can come only from canonicalJson itself.
 */
#include "core/release/canonical_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tarlex {
namespace canonical_json_test {
namespace {

using json = nlohmann::ordered_json;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(CanonicalJson, WritesTheOneForm)
{
    struct Case {
        const char* name;
        json value;
        const char* text;
    };
    // Numbers collapse to one spelling: 3.0 gives 3, -0.0 gives 0 and 2e3 gives 2000. The control
    // characters need std::string with length 3, because a plain literal would end at its leading
    // zero byte.
    const std::vector<Case> cases {
        { "keys sorted, no spaces, control as \\u", json::parse(R"({"b":1,"a":[true,null,"x\u0001y"]})"),
            R"({"a":[true,null,"x\u0001y"],"b":1})" },
        { "scalars", json::parse(R"([null,false,0,-7,"",{}])"), R"([null,false,0,-7,"",{}])" },
        { "whole floats as integers", json::parse("[3.0,-0.0,2e3]"), "[3,0,2000]" },
        { "the largest safe integers", json::array({ 9007199254740991LL, -9007199254740991LL }),
            "[9007199254740991,-9007199254740991]" },
        { "short escapes", json::array({ "\"\\\b\t\n\f\r/" }), R"(["\"\\\b\t\n\f\r/"])" },
        { "other controls", json::array({ std::string("\x00\x1f\x7f", 3) }), "[\"\\u0000\\u001f\x7f\"]" },
        { "non-ASCII stays literal", json::array({ "ده‌ينار €" }), "[\"ده‌ينار €\"]" },
        { "nested objects sorted too", json::parse(R"({"z":{"y":1,"x":2},"a":0})"), R"({"a":0,"z":{"x":2,"y":1}})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canonicalJson(c.value), s(c.text));
    }
    EXPECT_EQ(canonicalJsonBytes(json::array({ "€" })), QByteArray("[\"\xe2\x82\xac\"]"));
}

TEST(CanonicalJson, SortsKeysByUtf16CodeUnits)
{
    // U+1F600 begins with the code unit D83D, below U+FF61, while its UTF-8 lead byte F0 lies
    // above EF: sorting the UTF-8 keys would put it last.
    json object = json::object();
    // Insertion runs in exactly the reverse of the expected order, so output left unsorted fails
    // as well.
    object["\xef\xbd\xa1"] = 1; // U+FF61
    object["\xf0\x9f\x98\x80"] = 2; // U+1F600
    object["a"] = 0;
    EXPECT_EQ(canonicalJson(object), s("{\"a\":0,\"\xf0\x9f\x98\x80\":2,\"\xef\xbd\xa1\":1}"));
}

TEST(CanonicalJson, RefusesWhatHasNoCanonicalForm)
{
    struct Case {
        const char* name;
        json value;
        const char* message;
    };
    // The limit is symmetric: 9007199254740991 passes above, one more is refused here. The largest
    // unsigned value would turn into -1 and slip through if it were cast to a signed type before
    // the range check. 1e300 is whole, so it gets the range message and not the fraction one.
    const std::vector<Case> cases {
        { "a fraction", json::array({ 1, json::array({ 1.5 }) }), "Kanonisches JSON erlaubt keine Fließkommazahlen" },
        { "infinity", json(std::numeric_limits<double>::infinity()),
            "Kanonisches JSON erlaubt keine Fließkommazahlen" },
        { "integer beyond 2^53", json(9007199254740992LL), "Ganze Zahl jenseits 2^53" },
        { "negative beyond 2^53", json(-9007199254740992LL), "Ganze Zahl jenseits 2^53" },
        { "unsigned beyond 2^53", json(18446744073709551615ULL), "Ganze Zahl jenseits 2^53" },
        { "whole float beyond 2^53", json(1e300), "Ganze Zahl jenseits 2^53" },
        { "binary", json::binary({ 1, 2 }), "Nicht serialisierbar: binary" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            canonicalJson(c.value);
            // Without this line a call that returns normally would let the case pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const CanonicalJsonException& error) {
            EXPECT_EQ(error.message(), s(c.message));
            EXPECT_EQ(error.toString(), s("CanonicalJsonException: ") + s(c.message));
        }
    }
    // Caught where format errors are caught.
    EXPECT_THROW(canonicalJson(json(0.25)), FormatException);
}

} // namespace
} // namespace canonical_json_test
} // namespace tarlex
