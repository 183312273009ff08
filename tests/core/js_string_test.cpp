/*
 * Pins down text and id helpers whose output has to follow ECMAScript rules or a fixed layout:
 * trimming, number text, upper case, the choice of a language, time-ordered ids and the display
 * form of a hardware id. Most of the larger tests walk a table of inputs and expected outputs,
 * with SCOPED_TRACE naming the failing row. The tests share no state. The id tests pass the time
 * in as a number or through a clock object, which is why exact prefixes can be expected.
 */
#include "core/device/hwid.h"
#include "core/i18n_field.h"
#include "core/ids.h"
#include "core/js_string.h"
#include "core/sale/merged_void.h"
#include "support/fake_clock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <set>

namespace js_string_test {

using namespace tarlex;

namespace {

TEST(JsTrim, UsesTheEcmaScriptWhiteSpaceSet)
{
    // U+FEFF and U+3000 both count as white space in ECMAScript, so one is taken off each end.
    EXPECT_EQ(jsTrim(QStringLiteral(u"\uFEFFabc\u3000")), QStringLiteral("abc"));
    EXPECT_EQ(jsTrim(QStringLiteral(u"\u0085abc")), QStringLiteral(u"\u0085abc")); // QString::trimmed() drops it
    // U+180E is a format character in current Unicode data and not a space separator, so it has to
    // stay.
    EXPECT_EQ(jsTrim(QStringLiteral(u"\u180Eabc")), QStringLiteral(u"\u180Eabc"));
    EXPECT_EQ(jsTrim(QStringLiteral(u" \t\n\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F ")), QString());
    EXPECT_EQ(jsTrim(QStringLiteral(u" a b ")), QStringLiteral("a b"));

    const QString untouched = QString::fromLatin1("kept");
    // Compares the data pointers, not the characters: text with nothing to trim must come back
    // sharing its buffer, and an implementation that copies each time would fail here.
    EXPECT_EQ(jsTrim(untouched).constData(), untouched.constData());

    // trimSpace() works with a wider set than jsTrim(): it drops U+0085 as well as U+FEFF.
    // removeJsWhiteSpace() keeps to the ECMAScript set but also removes white space between
    // characters, so U+0085 survives it.
    EXPECT_EQ(trimSpace(QStringLiteral(u"\u0085 x\uFEFF")), QStringLiteral("x"));
    EXPECT_EQ(removeJsWhiteSpace(QStringLiteral(u"1 2\u00A03\u0085")), QStringLiteral(u"123\u0085"));
}

TEST(JsNumberText, WritesNumbersAsEcmaScript)
{
    struct Case {
        double x;
        const char* text;
    };
    // The rows sit on the points where the notation changes: 0.000001 is still written plainly but
    // 1e-7 takes an exponent, and 123456789012345680000 is plain while 1e21 becomes "1e+21".
    // Negative zero loses its sign. 0.1 + 0.2 needs all 17 digits, because fewer would read back
    // as another double.
    const Case cases[] = {
        { 1.0, "1" },
        { 3.0, "3" },
        { -12.0, "-12" },
        { -0.0, "0" },
        { 0.5, "0.5" },
        { 1.25, "1.25" },
        { 2.5, "2.5" },
        { 0.1, "0.1" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 999999999999999.0, "999999999999999" },
        { 1e15, "1000000000000000" },
        { 123456789012345680000.0, "123456789012345680000" },
        { 1e21, "1e+21" },
        { 1.5e21, "1.5e+21" },
        { 1e-7, "1e-7" },
        { 1.5e-7, "1.5e-7" },
        { 0.000001, "0.000001" },
        { -0.0000015, "-0.0000015" },
        { 5e-324, "5e-324" },
        { 1.7976931348623157e308, "1.7976931348623157e+308" },
        { std::nan(""), "NaN" },
        { HUGE_VAL, "Infinity" },
        { -HUGE_VAL, "-Infinity" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jsNumberText(c.x), QString::fromLatin1(c.text));
    }
}

TEST(UpperCaseLikeJs, SimpleMappingWithTheUnconditionalExpansions)
{
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // One character may become two or three, so the result can be longer than the input: ß gives
    // SS and the single character ﬃ gives FFI. U+10428 is the surrogate pair D801 DC28 and has to
    // be mapped as one code point to D801 DC00; mapping each half by itself would leave it
    // unchanged.
    const Case cases[] = {
        { u"straße", u"STRASSE" },
        { u"ﬁx", u"FIX" },
        { u"abc", u"ABC" },
        { u"ǰ", u"J\u030C" },
        { u"ŉ", u"\u02BCN" },
        { u"ﬃ ﬆ", u"FFI ST" },
        { u"ä😀z", u"Ä😀Z" },
        { u"\U00010428", u"\U00010400" }, // Deseret small letter long i, outside the basic plane
        { u"i", u"I" }, // no Turkish dotted capital
        { u"ﾞ", u"ﾞ" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.in).toStdString());
        EXPECT_EQ(upperCaseLikeJs(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
    }
    // A lone surrogate is copied as it is.
    const QString lone(QChar(0xD83D));
    EXPECT_EQ(upperCaseLikeJs(lone), lone);
}

// Keeps the entries in the order written, which matters because pickI18n() takes the first
// non-blank text among languages outside its chain.
LocalizedText field(std::initializer_list<std::pair<const char16_t*, const char16_t*>> entries)
{
    LocalizedText out;
    for (const auto& [k, v] : entries)
        out.emplace_back(QString::fromUtf16(k), QString::fromUtf16(v));
    return out;
}

TEST(PickI18n, FallbackChain)
{
    struct Case {
        const char* name;
        LocalizedText field;
        const char* locale;
        const char16_t* expected;
    };
    // The wanted language wins if its text is not blank, and German comes last unless it was asked
    // for. Blank counts as missing: with en "Tea" and ar "  ", asking for ar gives "Tea". With fr
    // " " and it "Tè ", asking for en passes over the blank French text and gives "Tè", trimmed.
    const Case cases[] = {
        { "blank wanted language falls to English", field({ { u"en", u"Tea" }, { u"ar", u"  " } }), "ar", u"Tea" },
        { "German only as the last resort", field({ { u"de", u"Tee" } }), "en", u"Tee" },
        { "any other language before German", field({ { u"de", u"Tee" }, { u"kmr", u"Çay" } }), "en", u"Çay" },
        { "a language outside the chain, asked in Arabic", field({ { u"fr", u"Thé" } }), "ar", u"Thé" },
        { "a language outside the chain, asked in German", field({ { u"fr", u"Thé" } }), "de", u"Thé" },
        { "Northern Kurdish falls to Central Kurdish", field({ { u"ckb", u"چا" }, { u"ar", u"شاي" } }), "kmr", u"چا" },
        { "wanted language present", field({ { u"ckb", u"چا" }, { u"ar", u"شاي" } }), "ar", u"شاي" },
        { "wanted language wins over English", field({ { u"en", u" Tea\uFEFF" }, { u"de", u"Tee" } }), "de", u"Tee" },
        { "unknown locale: English, trimmed", field({ { u"en", u" Tea\uFEFF" } }), "xx", u"Tea" },
        { "only a blank German text", field({ { u"de", u"  " } }), "en", u"" },
        { "first non-blank other text, trimmed", field({ { u"fr", u" " }, { u"it", u"Tè " } }), "en", u"Tè" },
        { "empty field", {}, "ar", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pickI18n(c.field, QString::fromLatin1(c.locale)), QString::fromUtf16(c.expected));
    }
    EXPECT_EQ(pickI18n(std::optional<LocalizedText>(), QStringLiteral("ar")), QString());
}

TEST(PickI18n, JsonFieldsKeepStoredOrderAndSkipNonText)
{
    // ordered_json is needed here. The plain json type sorts its keys, so fr would come before it
    // and the pick would be "Thé" instead of "Tè". The number under zz comes first but is no text
    // and is passed over.
    const auto json = nlohmann::ordered_json::parse(R"({"zz": 5, "it": "Tè", "fr": "Thé", "de": "Tee"})");
    EXPECT_EQ(pickI18n(json, QStringLiteral("en")), QStringLiteral(u"Tè"));
    EXPECT_EQ(pickI18n(nlohmann::ordered_json(), QStringLiteral("en")), QString());
    EXPECT_EQ(localizedTextToJson(localizedTextFromJson(json)).dump(), R"({"it":"Tè","fr":"Thé","de":"Tee"})");
}

TEST(Ids, UuidV7Layout)
{
    // The ten bytes fill what the 48 bits of time leave over, and the fixed bits overwrite part of
    // them: the first 0xFF under version 7 becomes 7f, and the second 0xFF under the variant bits
    // 10 becomes bf.
    const std::array<uint8_t, 10> random = { 0xFF, 0x12, 0xFF, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0 };
    // 2025-03-07 00:00:00 UTC = 1741305600000 ms = 0x0195_6DE6_D800
    EXPECT_EQ(uuidV7Text(1741305600000, random), QStringLiteral("01956de6-d800-7f12-bf34-56789abcdef0"));
    // With time and random bits at zero, what remains is the version digit 7 and the variant digit
    // 8.
    EXPECT_EQ(uuidV7Text(0, {}), QStringLiteral("00000000-0000-7000-8000-000000000000"));
}

TEST(Ids, NewIdTakesTheInjectedClockAndRandomBits)
{
    FakeClock clock(1741305600000);
    // The first twelve hex digits are the clock's milliseconds. The fourth group starts with 8, 9,
    // a or b because its top two bits are fixed at 10.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("01956de6-d800-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    std::set<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = newId(clock);
        EXPECT_EQ(id.size(), 36);
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // The fake clock stands still during the loop, so the 50 ids can differ only in the bits
    // outside the time.
    EXPECT_EQ(seen.size(), 50u);

    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(newId(clock).startsWith(QStringLiteral("01956de6-d801-")));
    // The prefix covers the 256 milliseconds from d800 to d8ff after the fake time, so an id from
    // the real clock cannot carry it.
    EXPECT_FALSE(newId(systemClock()).startsWith(QStringLiteral("01956de6-d8")));
}

// Two devices deriving the id of the same record write the same id; another name, another id.
TEST(Ids, DerivedIdsFollowFromTheNameAndKeepTheGivenTime)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("01956de6-d800-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    const QString id = derivedId(1741305600000, QStringLiteral("void-return/o1/l1"));
    EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(derivedId(1741305600000, QStringLiteral("void-return/o1/l1")), id);
    std::set<QString> others;
    for (const char* name : { "void-return/o1/l2", "void-return/o2/l1", "void-reversal/o1/l1", "" })
        others.insert(derivedId(1741305600000, QString::fromLatin1(name)));
    // Four names give four ids, the empty name included, and none equals the id derived above. A
    // change in one part of the name is enough.
    EXPECT_EQ(others.size(), 4u);
    EXPECT_FALSE(others.count(id));
}

TEST(Keys, MergedVoid)
{
    // Both conditions must hold: the reason "merged" with an amount of 1500 is not a merged void,
    // and neither is a zero amount with another reason or none.
    EXPECT_TRUE(isMergedVoid(QStringLiteral("merged"), 0));
    EXPECT_FALSE(isMergedVoid(QStringLiteral("merged"), 1500));
    EXPECT_FALSE(isMergedVoid(QStringLiteral("customer"), 0));
    EXPECT_FALSE(isMergedVoid(std::nullopt, 0));
}

TEST(Hwid, DisplayForm)
{
    // Sixteen hex digits are written in upper case, in groups of four after the prefix. Colons
    // between the digits make no difference.
    EXPECT_EQ(formatHwid(QStringLiteral("0a1b2c3d4e5f6071")), QStringLiteral("TRX-0A1B-2C3D-4E5F-6071"));
    EXPECT_EQ(formatHwid(QStringLiteral("0A:1B:2C:3D:4E:5F:60:71")), QStringLiteral("TRX-0A1B-2C3D-4E5F-6071"));
    // Twelve digits are too few for the four groups, so the text comes back as given, still in
    // lower case. Twenty digits are cut to the first sixteen.
    EXPECT_EQ(formatHwid(QStringLiteral("0a1b2c3d4e5f")), QStringLiteral("0a1b2c3d4e5f"));
    EXPECT_EQ(formatHwid(QStringLiteral("0a1b2c3d4e5f60718293")), QStringLiteral("TRX-0A1B-2C3D-4E5F-6071"));
    // Anything that is not a hex digit is dropped, letters such as z as well as the dashes.
    EXPECT_EQ(normalizeHwid(QStringLiteral("zz-ab-cd")), QStringLiteral("ABCD"));
}

} // namespace

} // namespace js_string_test
