/*
 * Holds readJsonText() against nlohmann's own parser: the same values, the same member order and
 * the same refusals, with one addition, that text nested deeper than kMaxJsonDepth is refused.
 * nested(), nestedObjects() and manyKeys() build texts too large to write out. The last test goes
 * through SupportContact::decode() to show that the depth refusal reaches a caller as an ordinary
 * failed read.
 */
#include "core/json_text.h"

#include "core/support/support_contact.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace tarlex {
namespace json_text_test {
namespace {

std::string nested(std::size_t levels, const std::string& inner = {})
{
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

// {"a":{"a":...1...}} with `levels` objects.
std::string nestedObjects(std::size_t levels)
{
    std::string text;
    for (std::size_t i = 0; i < levels; ++i)
        text += R"({"a":)";
    return text + "1" + std::string(levels, '}');
}

TEST(JsonText, NestingIsRefusedBeyondTheLimitBeforeParsing)
{
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    };
    // Brackets count only outside texts, so the rows probe where a text ends. In the escaped
    // backslash row the text is a single backslash and closes at the next quote; the outer bracket
    // then makes kMaxJsonDepth + 1 levels. A scan that took that quote as escaped would think
    // itself still inside the text and miss them.
    const Case cases[] = {
        { "at the limit", nested(kMaxJsonDepth), true },
        { "one level more", nested(kMaxJsonDepth + 1), false },
        { "objects count as levels", nestedObjects(kMaxJsonDepth + 1), false },
        { "objects at the limit", nestedObjects(kMaxJsonDepth), true },
        { "tens of thousands deep", R"({"lines":)" + nested(60'000) + R"(,"note":"x"})", false },
        { "brackets inside a text do not count", "[\"" + std::string(10'000, '[') + "\"]", true },
        { "an escaped quote does not end the text", R"(["\")" + std::string(10'000, '{') + R"("])", true },
        { "an escaped backslash ends before the quote", R"(["\\",)" + nested(kMaxJsonDepth) + "]", false },
        { "unbalanced closing brackets are malformed", "]]]" + nested(3), false },
        { "malformed", "{\"a\":", false },
        { "empty", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The UTF-8 and the QString overload must agree on each row.
        EXPECT_EQ(readJsonText(std::string_view(c.text)).has_value(), c.reads);
        EXPECT_EQ(readJsonText(QString::fromStdString(c.text)).has_value(), c.reads);
    }
    // The inner pair starts with a string, so nlohmann reads this initializer as an object and not
    // as an array of arrays.
    EXPECT_EQ(
        readJsonText(QStringLiteral(R"({"a":[1,2.5,"ü"]})")), nlohmann::ordered_json({ { "a", { 1, 2.5, "ü" } } }));
}

// {"k0":0,"k1":1,...} with `keys` members, then `tail` as written.
std::string manyKeys(int keys, const std::string& tail = {})
{
    // The tail must bring its own leading comma. Two keys with the tail ,"k0":9 give
    // {"k0":0,"k1":1,"k0":9}, which is how the tests below get a key written twice.
    std::string text = "{";
    for (int i = 0; i < keys; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + tail + "}";
}

// The reader gives the value nlohmann's own parse gives, member for member and in the same order
// (a dump shows the order): a key written twice keeps its first place and its last value, in a
// small object and in one past the size at which the reader indexes its keys.
TEST(JsonText, ReadsAsNlohmannsOwnParseDoes)
{
    const std::string cases[] = {
        R"({"a":1,"b":2,"a":3})",
        R"({"a":{"x":1},"b":2,"a":[1,{"y":2,"y":3}],"c":{"a":1,"a":{}}})",
        R"({"a":[1,2],"a":"text","a":null})",
        R"([{"k":1,"k":2},{"k":3},[],{},[[]],{"":0,"":1}])",
        R"({"n":-0,"i":-9223372036854775808,"u":18446744073709551615,"f":2.50,"e":1e-7,"t":true,"z":false})",
        R"({"ü":"ä","\u00fc":"zwei","\ud83d\ude00":"😀"})",
        R"("a lone text")",
        "42",
        "null",
        manyKeys(40, R"(,"k3":"again","k39":{"deep":[1]},"new":1,"k0":[])"),
        manyKeys(16, R"(,"k0":"at the index's edge","k15":2)"),
        manyKeys(15, R"(,"k14":"just below it","k15":1,"k0":2)"),
        "[" + manyKeys(20, R"(,"k1":"x")") + "," + manyKeys(3) + "," + manyKeys(20, R"(,"k19":"y")") + "]",
        manyKeys(5'000, R"(,"k1234":"late","k0":"first")"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 120));
        const std::optional<nlohmann::ordered_json> read = readJsonText(std::string_view(text));
        // ASSERT and not EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(read);
        const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(*read, expected);
        // The dump also tells an integer from a float of the same value, which the comparison
        // above treats as equal.
        EXPECT_EQ(read->dump(), expected.dump());
    }
}

TEST(JsonText, RefusesWhatNlohmannsOwnParseRefuses)
{
    // Some rows are refused for their content and not for their brackets: 1e400 does not fit a
    // double, and the byte 0xFF cannot occur in UTF-8.
    const std::string cases[] = {
        R"({"a":1,"a":})",
        R"({"a":1}{"b":2})",
        R"({"a":1e400})",
        R"({"a":1,})",
        R"([1,2)",
        manyKeys(30, R"(,"k3":)"),
        "{\"a\":\"\xff\"}",
        "{\"a\":1} // comment",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // The false turns exceptions off, so a failed parse comes back as a discarded value. This
        // first confirms that nlohmann itself refuses the row.
        EXPECT_TRUE(nlohmann::ordered_json::parse(text, nullptr, false).is_discarded());
        EXPECT_FALSE(readJsonText(std::string_view(text)));
    }
}

TEST(JsonText, SupportContactNestedTooDeepFallsBackLikeMalformedText)
{
    // Both texts carry the same phone number and differ in the depth of "extra" alone, so depth is
    // what decides the result.
    const std::string deep = R"({"phoneE164":"+9647501234567","extra":)" + nested(60'000) + "}";
    EXPECT_FALSE(SupportContact::decode(QString::fromStdString(deep)));
    const std::string shallow = R"({"phoneE164":"+9647501234567","extra":)" + nested(10) + "}";
    EXPECT_TRUE(SupportContact::decode(QString::fromStdString(shallow)));
}

} // namespace
} // namespace json_text_test
} // namespace tarlex
