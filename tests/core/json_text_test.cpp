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
        EXPECT_EQ(readJsonText(std::string_view(c.text)).has_value(), c.reads);
        EXPECT_EQ(readJsonText(QString::fromStdString(c.text)).has_value(), c.reads);
    }
    EXPECT_EQ(
        readJsonText(QStringLiteral(R"({"a":[1,2.5,"ü"]})")), nlohmann::ordered_json({ { "a", { 1, 2.5, "ü" } } }));
}

TEST(JsonText, SupportContactNestedTooDeepFallsBackLikeMalformedText)
{
    const std::string deep = R"({"phoneE164":"+9647501234567","extra":)" + nested(60'000) + "}";
    EXPECT_FALSE(SupportContact::decode(QString::fromStdString(deep)));
    const std::string shallow = R"({"phoneE164":"+9647501234567","extra":)" + nested(10) + "}";
    EXPECT_TRUE(SupportContact::decode(QString::fromStdString(shallow)));
}

} // namespace
} // namespace json_text_test
} // namespace tarlex
