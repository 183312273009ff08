/*
 * Checks how category colour codes are read, which palette colour a new category gets, and which
 * choices are offered when one is already set. Codes are compared without regard to case.
 */
#include "core/catalog/category_color.h"

#include <gtest/gtest.h>

namespace category_color_test {

namespace {

using namespace tarlex;

TEST(CategoryColor, CodesReadAsSixHexDigitsAfterTheirHash)
{
    // The hash is optional, but exactly six hex digits must follow. "-12345" and "0x1234" are six
    // characters long, so a length check alone would let them through to a number parser that may
    // accept a sign or prefix.
    const struct {
        const char* code;
        std::optional<uint32_t> value;
    } cases[] = {
        { "#10B981", 0x10B981 },
        { "#10b981", 0x10B981 },
        { "3B82F6", 0x3B82F6 },
        { "#000000", 0x000000 },
        { "", std::nullopt },
        { "#FFF", std::nullopt },
        { "#12345", std::nullopt },
        { "#GG0000", std::nullopt },
        { "#-12345", std::nullopt },
        { "#0x1234", std::nullopt },
        { "##123456", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(readHexColor(QString::fromLatin1(c.code)), c.value) << c.code;
}

TEST(CategoryColor, ANewCategoryTakesTheFirstFreePaletteColour)
{
    EXPECT_EQ(freeCategoryColor({}), QStringLiteral("#3B82F6"));
    EXPECT_EQ(freeCategoryColor({ QStringLiteral("#3B82F6"), QStringLiteral("#f59e0b") }), QStringLiteral("#10B981"));
    QStringList all;
    for (const QString& code : kCategoryPalette)
        all.push_back(code.toLower());
    // With the whole palette in use, even in small letters, the choice falls back to the first
    // colour instead of coming back empty.
    EXPECT_EQ(freeCategoryColor(all), QStringLiteral("#3B82F6"));
}

TEST(CategoryColor, AChoiceOutsideThePaletteComesFirst)
{
    const QStringList palette = categoryColorChoices(QStringLiteral("#10b981"));
    ASSERT_EQ(palette.size(), 12) << "a palette code in small letters adds no choice";
    EXPECT_EQ(palette.front(), QStringLiteral("#3B82F6"));
    const QStringList foreign = categoryColorChoices(QStringLiteral("#123456"));
    ASSERT_EQ(foreign.size(), 13);
    EXPECT_EQ(foreign.front(), QStringLiteral("#123456"));
    EXPECT_EQ(foreign.at(1), QStringLiteral("#3B82F6"));
}

} // namespace

} // namespace category_color_test
