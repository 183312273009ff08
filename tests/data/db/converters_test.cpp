/*
 * Passes stored column values through the converters' fromSql and toSql and compares the results
 * with exact values. The JSON converters answer text they can't use with an empty container or
 * nullopt, so a caller can't tell damaged text from absent data; only the time converter throws.
 * They also differ in how far one bad part reaches: some replace or drop just that part, others
 * give up the whole value. The tests share no state and can run in any order.
 */
#include "data/db/converters.h"

#include "data/db/db_errors.h"

#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace converters_test {

using namespace tarlex;
using nlohmann::ordered_json;

namespace {

TEST(Converters, JsonMapReadsAnythingButAnObjectAsEmpty)
{
    // Several of these texts are valid JSON, such as 5 and [], so a successful parse is not
    // enough: the top level must be an object. The expected value is an empty object, which does
    // not compare equal to a JSON null.
    for (const char* stored : { "", "not json", "[]", "null", "5", "\"text\"", "{\"a\":" })
        EXPECT_EQ(JsonMapConverter::fromSql(QString::fromUtf8(stored)), ordered_json::object()) << stored;
    // b stands before a because a map that sorts its keys would write a first. The null member
    // survives here, whereas the I18n reader drops it.
    const JsonMap map = JsonMapConverter::fromSql(QStringLiteral("{\"b\":[1,2],\"a\":null}"));
    EXPECT_EQ(map.dump(), "{\"b\":[1,2],\"a\":null}"); // order kept
    EXPECT_EQ(JsonMapConverter::toSql(map), QStringLiteral("{\"b\":[1,2],\"a\":null}"));
}

TEST(Converters, I18nKeepsTextsTurnsOtherValuesIntoTextAndDropsNulls)
{
    EXPECT_EQ(I18nConverter::fromSql(QStringLiteral("{\"ar\":\"A\",\"en\":null,\"de\":5,\"ku\":true}")),
        (I18nMap { { QStringLiteral("ar"), QStringLiteral("A") }, { QStringLiteral("de"), QStringLiteral("5") },
            { QStringLiteral("ku"), QStringLiteral("true") } }));
    for (const char* stored : { "", "{", "[\"a\"]", "{}" })
        EXPECT_TRUE(I18nConverter::fromSql(QString::fromUtf8(stored)).empty()) << stored;
    // en comes out before ar, so the map keeps insertion order; sorted keys would reverse the two.
    EXPECT_EQ(I18nConverter::toSql(
                  { { QStringLiteral("en"), QStringLiteral("Tea") }, { QStringLiteral("ar"), QStringLiteral("شاي") } }),
        QStringLiteral("{\"en\":\"Tea\",\"ar\":\"شاي\"}"));
}

TEST(Converters, PrintStationsGiveAllOrNothing)
{
    EXPECT_TRUE(PrintStationsConverter::fromSql(QStringLiteral("[]")).empty());
    EXPECT_TRUE(PrintStationsConverter::fromSql(QString()).empty());
    // A missing autoPrint reads as true. Names are trimmed and inner runs of spaces shrink to one.
    const PrintStations read = PrintStationsConverter::fromSql(QStringLiteral(
        "[{\"id\":\"grill\",\"name\":\"  Grill   Station \"},{\"id\":\"bar\",\"name\":\"Bar\",\"autoPrint\":false}]"));
    EXPECT_EQ(read,
        (PrintStations { { QStringLiteral("grill"), QStringLiteral("Grill Station"), true },
            { QStringLiteral("bar"), QStringLiteral("Bar"), false } }));
    // The default is written out, so the grill entry gains an autoPrint key that its stored text
    // did not have.
    EXPECT_EQ(PrintStationsConverter::toSql(read),
        QStringLiteral("[{\"id\":\"grill\",\"name\":\"Grill Station\",\"autoPrint\":true},"
                       "{\"id\":\"bar\",\"name\":\"Bar\",\"autoPrint\":false}]"));
    // One bad entry spoils the list.
    for (const char* stored : {
             "[{\"id\":\"a\",\"name\":\"A\"},{\"id\":\"a\",\"name\":\"B\"}]", // repeated id
             "[{\"id\":\"none\",\"name\":\"A\"}]", // reserved id
             "[{\"id\":\"a b\",\"name\":\"A\"}]", // bad id
             "[{\"id\":\"a\",\"name\":\"   \"}]", // blank name
             "[{\"id\":\"a\",\"name\":\"A\",\"autoPrint\":1}]", // not a boolean
             "[{\"id\":\"a\",\"name\":\"A\"},5]", // not an object
             "{\"id\":\"a\",\"name\":\"A\"}", // not a list
             "[{\"id\":\"1\",\"name\":\"A\"},{\"id\":\"2\",\"name\":\"A\"},{\"id\":\"3\",\"name\":\"A\"},"
             "{\"id\":\"4\",\"name\":\"A\"},{\"id\":\"5\",\"name\":\"A\"},{\"id\":\"6\",\"name\":\"A\"},"
             "{\"id\":\"7\",\"name\":\"A\"},{\"id\":\"8\",\"name\":\"A\"},{\"id\":\"9\",\"name\":\"A\"}]", // nine
         })
        EXPECT_TRUE(PrintStationsConverter::fromSql(QString::fromUtf8(stored)).empty()) << stored;
    // 40 code points pass even when some are surrogate pairs; 41 do not.
    const QString forty = QString(39, QLatin1Char('x')) + QString::fromUtf8("😀");
    // 39 letters and one emoji are 40 code points but 41 UTF-16 units, so a limit checked with
    // QString::size() would wrongly refuse this name.
    EXPECT_EQ(
        PrintStationsConverter::fromSql(QStringLiteral("[{\"id\":\"a\",\"name\":\"%1\"}]").arg(forty)).size(), 1u);
    EXPECT_TRUE(
        PrintStationsConverter::fromSql(QStringLiteral("[{\"id\":\"a\",\"name\":\"%1x\"}]").arg(forty)).empty());
}

TEST(Converters, DiscountPolicyReadsLeniently)
{
    EXPECT_EQ(DiscountPolicyConverter::fromSql(std::nullopt), std::nullopt);
    EXPECT_EQ(DiscountPolicyConverter::fromSql(QString()), std::nullopt);
    EXPECT_EQ(DiscountPolicyConverter::fromSql(QStringLiteral("[1]")), std::nullopt);
    // An empty object is still a policy, filled with defaults, unlike the empty text and the array
    // above, which give none.
    EXPECT_EQ(DiscountPolicyConverter::fromSql(QStringLiteral("{}")), (DiscountPolicy { true, 10000, std::nullopt }));
    // Each bad member is mended alone: "no" is not a boolean and falls back to true, 12000.7 is
    // lowered to 10000, and -3.5 is raised to 0, which is not the same as nullopt.
    EXPECT_EQ(DiscountPolicyConverter::fromSql(
                  QStringLiteral("{\"allowed\":\"no\",\"maxPercentBp\":12000.7,\"maxPerDay\":-3.5}")),
        (DiscountPolicy { true, 10000, 0 }));
    // Fractions are cut, not rounded: 1500.9 gives 1500.
    EXPECT_EQ(
        DiscountPolicyConverter::fromSql(QStringLiteral("{\"allowed\":false,\"maxPercentBp\":1500.9,\"maxPerDay\":2}")),
        (DiscountPolicy { false, 1500, 2 }));
    // An absent maxPerDay is written as an explicit null, while the fulfillment writer leaves
    // absent parts out.
    EXPECT_EQ(DiscountPolicyConverter::toSql(DiscountPolicy { true, 500, std::nullopt }),
        QStringLiteral("{\"allowed\":true,\"maxPercentBp\":500,\"maxPerDay\":null}"));
    EXPECT_EQ(DiscountPolicyConverter::toSql(std::nullopt), std::nullopt);
}

TEST(Converters, FulfillmentReadsLeniently)
{
    EXPECT_EQ(FulfillmentConverter::fromSql(std::nullopt), std::nullopt);
    // A name of the wrong type spoils the whole value, where the discount policy would put in a
    // default.
    for (const char* stored : { "", "x", "{\"type\":\"ship\"}", "{\"type\":\"pickup\",\"name\":5}", "[]" })
        EXPECT_EQ(FulfillmentConverter::fromSql(QString::fromUtf8(stored)), std::nullopt) << stored;
    // The address keeps its line breaks: \r\n becomes \n, the blank line goes, and each remaining
    // line is tidied like a name. A phone of spaces alone counts as absent.
    const auto delivery
        = FulfillmentConverter::fromSql(QStringLiteral("{\"type\":\"delivery\",\"name\":\"  Ali   K \",\"phone\":\"  "
                                                       "\",\"address\":\"Street 1\\r\\n\\r\\n  Floor   2 \"}"));
    // Must stop the test here, since the lines below dereference the optional.
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->name, QStringLiteral("Ali K"));
    EXPECT_EQ(delivery->phone, std::nullopt);
    EXPECT_EQ(delivery->address, QStringLiteral("Street 1\nFloor 2"));
    EXPECT_EQ(FulfillmentConverter::toSql(delivery),
        QStringLiteral("{\"type\":\"delivery\",\"name\":\"Ali K\",\"address\":\"Street 1\\nFloor 2\"}"));
    // A pickup ignores the address; a part over its limit spoils the value.
    EXPECT_EQ(FulfillmentConverter::fromSql(QStringLiteral("{\"type\":\"pickup\",\"address\":\"x\"}"))->address,
        std::nullopt);
    // A name of 61 characters is not shortened; the result is nullopt.
    EXPECT_EQ(FulfillmentConverter::fromSql(
                  QStringLiteral("{\"type\":\"pickup\",\"name\":\"%1\"}").arg(QString(61, QLatin1Char('n')))),
        std::nullopt);
}

TEST(Converters, UtcMillisRoundTripsInUtcAndRefusesOutOfRange)
{
    // Noon at three hours east of UTC is 09:00 UTC; the stored number is that instant, not the
    // wall clock time.
    const QDateTime local(QDate(2024, 3, 1), QTime(12, 0), QTimeZone(3 * 3600));
    EXPECT_EQ(UtcMillisConverter::toSql(local), local.toMSecsSinceEpoch());
    const QDateTime back = UtcMillisConverter::fromSql(1);
    // Checked separately because QDateTime compares instants, so equality would not reveal a local
    // time.
    EXPECT_EQ(back.timeSpec(), Qt::UTC);
    EXPECT_EQ(back.toMSecsSinceEpoch(), 1);
    // Negative values are ordinary times before 1970, so -1 can't serve as a marker for "no time".
    EXPECT_EQ(UtcMillisConverter::toSql(UtcMillisConverter::fromSql(-1)), -1);
    // The upper bound itself is accepted; one millisecond more throws, as does the same distance
    // below zero.
    EXPECT_NO_THROW(UtcMillisConverter::fromSql(8'640'000'000'000'000));
    EXPECT_THROW(UtcMillisConverter::fromSql(8'640'000'000'000'001), RangeError);
    EXPECT_THROW(UtcMillisConverter::fromSql(-8'640'000'000'000'001), RangeError);
    EXPECT_EQ(msOf(local), local.toMSecsSinceEpoch());
}

} // namespace

} // namespace converters_test
