/*
 * Pins down the conversions between sync JSON and the app's values: quantities in thousandths, UTC
 * times in milliseconds, integers, flags, strings and nested records. Several tests walk tables of
 * cases. Where a reader must refuse its input, failureOf runs it and the exact message is
 * compared, so the wording and the quoted value are part of what is fixed here. Written quantities
 * and times are also fed back through their readers to show that the round trip keeps the value.
 */
#include "core/errors.h"
#include "data/sync/codec.h"
#include "support/format_failure.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace sync_codec_test {

using namespace tarlex;
using namespace tarlex::codec;

namespace {

// Makes a JSON string and parses nothing: text("365") is a string while Json(365) is a number, and
// the readers have to accept both forms.
Json text(const char* s)
{
    return Json(std::string(s));
}

QString failureOf(const std::function<void()>& read)
{
    return tarlex::test::formatFailureOf(read);
}

QDateTime utc(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

// A fixed offset of 10800 seconds without daylight saving, so zoneless times have the same
// expected result on every machine.
const QTimeZone kPlusThree(3 * 3600);

// A row sets either expected or failure. Without a failure text the test dereferences expected, so
// such a row must give a value.
struct MilliCase {
    const char* name;
    Json value;
    std::optional<int64_t> fallback;
    std::optional<int64_t> expected;
    const char* failure;
};

TEST(SyncCodec, QuantityReaderRoundsAndFailsAsTheRecordsNeed)
{
    // 0.0625 is 62.5 thousandths and exact in binary, so it is a true tie and goes to 63, or to
    // -63 when negative. Text is rounded by its fourth decimal alone: 2.4675 gives 2468, but
    // 2.46749 gives 2467 because that digit is 4. The integer 9223372036854776 fails because a
    // thousand times it is 193 above the largest int64_t.
    const MilliCase cases[] = {
        { "integer counts whole units", Json(2), {}, 2000, nullptr },
        { "negative integer", Json(-3), {}, -3000, nullptr },
        { "real rounds half away from zero", Json(0.0625), {}, 63, nullptr },
        { "negative real rounds away from zero", Json(-0.0625), {}, -63, nullptr },
        { "text with one decimal", text("1.5"), {}, 1500, nullptr },
        { "text without integer digits", text("-.25"), {}, -250, nullptr },
        { "text with a plus and a bare point", text("+3."), {}, 3000, nullptr },
        { "blanks around the text", text("  2.5 "), {}, 2500, nullptr },
        { "fourth digit 5 rounds up", text("2.4675"), {}, 2468, nullptr },
        { "only the fourth digit counts", text("2.46749"), {}, 2467, nullptr },
        { "half a thousandth", text("0.0005"), {}, 1, nullptr },
        { "negative rounds away from zero", text("-0.0005"), {}, -1, nullptr },
        { "null with fallback", Json(), 1000, 1000, nullptr },
        { "null without fallback", Json(), {}, {}, "Menge fehlt" },
        { "lone point", text("."), {}, {}, "Keine Menge: ." },
        { "decimal comma", text("1,5"), {}, {}, "Keine Menge: 1,5" },
        { "exponent", text("1e3"), {}, {}, "Keine Menge: 1e3" },
        { "empty text", text(""), {}, {}, "Keine Menge: " },
        { "Arabic-Indic digits", text("\xd9\xa1"), {}, {}, "Keine Menge: \xd9\xa1" },
        { "boolean", Json(true), {}, {}, "Keine Menge: true" },
        { "integer too large for thousandths", Json(int64_t(9223372036854776)), {}, {},
            "Keine Menge: 9223372036854776" },
        { "text too large", text("99999999999999999999"), {}, {}, "Keine Menge: 99999999999999999999" },
    };
    for (const MilliCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure) {
            EXPECT_EQ(failureOf([&] { milliFromJson(c.value, c.fallback); }), QString::fromUtf8(c.failure));
        } else {
            EXPECT_EQ(milliFromJson(c.value, c.fallback), *c.expected);
        }
    }
}

TEST(SyncCodec, QuantitiesAreWrittenWithThreeDecimals)
{
    // -250 has a whole part of 0, so the minus sign must be written separately or it would be
    // lost. The smallest int64_t has no positive counterpart, so simply negating it before
    // splitting off the digits would overflow.
    const std::pair<int64_t, const char*> cases[] = {
        { 1500, "1.500" },
        { 5, "0.005" },
        { -250, "-0.250" },
        { 0, "0.000" },
        { -1, "-0.001" },
        { 1000, "1.000" },
        { std::numeric_limits<int64_t>::min(), "-9223372036854775.808" },
    };
    for (const auto& [milli, written] : cases) {
        SCOPED_TRACE(written);
        EXPECT_EQ(milliToJson(milli), QLatin1String(written));
        // The smallest value is held to its written form only; the others must also read back
        // unchanged.
        if (milli != std::numeric_limits<int64_t>::min()) {
            EXPECT_EQ(milliFromJson(jsonOf(milliToJson(milli))), milli);
        }
    }
}

// Unlike in MilliCase, a row may leave both expectedMs and failure unset: null and blank text read
// as no time, which is not an error.
struct TimeCase {
    const char* name;
    Json value;
    std::optional<int64_t> expectedMs; // none: null
    const char* failure;
};

TEST(SyncCodec, TimeReaderTakesIsoTextsAndZonelessTimesAsLocal)
{
    // 2024-03-05T14:07:09.250Z
    const int64_t instant = 1709647629250;
    // Midnight at +03:00 is 21:00Z of the day before, 10800000 ms less than the UTC midnight used
    // in the next test.
    const int64_t dayStartLocal = 1709586000000; // 2024-03-05T00:00 at +03:00
    // 17:07 at +03:00, 09:07 at -0500 and zoneless 17:07 read in kPlusThree are all 14:07Z. The
    // fraction .250999 is cut to 250 and not rounded to 251. A JSON number is refused even when it
    // holds the right count of milliseconds.
    const TimeCase cases[] = {
        { "written form", text("2024-03-05T14:07:09.250Z"), instant, nullptr },
        { "numeric offset", text("2024-03-05T17:07:09.250+03:00"), instant, nullptr },
        { "offset without colon", text("2024-03-05T09:07:09.250-0500"), instant, nullptr },
        { "space instead of T", text("2024-03-05 14:07:09.250Z"), instant, nullptr },
        { "longer fraction is cut", text("2024-03-05T14:07:09.250999Z"), instant, nullptr },
        { "no fraction", text("2024-03-05T14:07:09Z"), instant - 250, nullptr },
        { "zoneless is local", text("2024-03-05T17:07:09.250"), instant, nullptr },
        { "date alone is local midnight", text("2024-03-05"), dayStartLocal, nullptr },
        { "blanks around", text(" 2024-03-05T14:07:09.250Z "), instant, nullptr },
        { "before 1970", text("1969-12-31T23:59:59.999Z"), -1, nullptr },
        { "null", Json(), {}, nullptr },
        { "blank text", text("   "), {}, nullptr },
        { "epoch milliseconds fail", Json(instant), {}, "Ungültiger Zeitpunkt: 1709647629250" },
        { "not a date", text("gestern"), {}, "Ungültiger Zeitpunkt: gestern" },
        { "month 13", text("2024-13-05"), {}, "Ungültiger Zeitpunkt: 2024-13-05" },
        { "30 February", text("2024-02-30T00:00:00Z"), {}, "Ungültiger Zeitpunkt: 2024-02-30T00:00:00Z" },
        { "trailing text", text("2024-03-05T14:07:09Zx"), {}, "Ungültiger Zeitpunkt: 2024-03-05T14:07:09Zx" },
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure) {
            EXPECT_EQ(failureOf([&] { dateOrNullFromJson(c.value, kPlusThree); }), QString::fromUtf8(c.failure));
            continue;
        }
        const std::optional<QDateTime> read = dateOrNullFromJson(c.value, kPlusThree);
        // Stops the test on a mismatch, because the next lines dereference expectedMs whenever a
        // time was read.
        ASSERT_EQ(read.has_value(), c.expectedMs.has_value());
        if (read) {
            EXPECT_EQ(read->toMSecsSinceEpoch(), *c.expectedMs);
            // Equal milliseconds would not reveal a result still carrying the +03:00 offset, so
            // the offset is checked separately.
            EXPECT_EQ(read->offsetFromUtc(), 0);
        }
    }
    // dateFromJson requires a time: null and blank text, which dateOrNullFromJson reads as none,
    // fail here with their own message. The second text ends in two spaces, one from the message
    // and one from the quoted value.
    EXPECT_EQ(failureOf([] { dateFromJson(Json(), kPlusThree); }), QStringLiteral("Zeitpunkt fehlt: null"));
    EXPECT_EQ(failureOf([] { dateFromJson(text(" "), kPlusThree); }), QStringLiteral("Zeitpunkt fehlt:  "));
}

TEST(SyncCodec, ZonelessTimesReadAsUtcWithoutAUsableZone)
{
    // A machine without a zone database has an invalid system zone; a pulled date is then a
    // UTC date, never a refused record. Run with TZ naming no zone, the default path is the
    // machine's own (see the no_zone_database ctest entries).
    const int64_t dayStartUtc = 1709596800000; // 2024-03-05T00:00Z
    EXPECT_EQ(dateFromJson(text("2024-03-05"), QTimeZone("Nowhere/Missing")).toMSecsSinceEpoch(), dayStartUtc);
    EXPECT_TRUE(machineTimeZone().isValid());
    // Skipped where the system zone is usable, since local midnight then depends on the machine's
    // setting.
    if (!QTimeZone::systemTimeZone().isValid()) {
        EXPECT_EQ(machineTimeZone(), QTimeZone::utc());
        EXPECT_EQ(dateFromJson(text("2024-03-05")).toMSecsSinceEpoch(), dayStartUtc);
    }
}

TEST(SyncCodec, TimesAreWrittenInUtcWithMillisecondsAlsoBefore1970)
{
    const QDateTime local(QDate(2024, 3, 5), QTime(17, 7, 9, 250), kPlusThree);
    EXPECT_EQ(iso(local), QStringLiteral("2024-03-05T14:07:09.250Z"));
    // One millisecond before the epoch belongs to the previous day. Division that truncates toward
    // zero would give second 0 with a remainder of -1 instead of 59.999.
    EXPECT_EQ(iso(utc(-1)), QStringLiteral("1969-12-31T23:59:59.999Z"));
    EXPECT_EQ(iso(utc(-86400000)), QStringLiteral("1969-12-31T00:00:00.000Z"));
    EXPECT_EQ(iso(utc(0)), QStringLiteral("1970-01-01T00:00:00.000Z"));
    // Qt counts no year 0: its year -1 is the ISO year 0000, its year -2 the ISO year -0001.
    EXPECT_EQ(
        iso(QDateTime(QDate(-1, 1, 1), QTime(0, 0), QTimeZone::utc())), QStringLiteral("0000-01-01T00:00:00.000Z"));
    EXPECT_EQ(
        iso(QDateTime(QDate(-2, 1, 1), QTime(0, 0), QTimeZone::utc())), QStringLiteral("-000001-01-01T00:00:00.000Z"));
    // Years outside 0000 to 9999 are written with a sign and six digits, the plus included.
    EXPECT_EQ(iso(QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc())),
        QStringLiteral("+010000-01-01T00:00:00.000Z"));
    EXPECT_EQ(isoOrNull(std::nullopt), Json());
    // The first value is one millisecond before year 1 and so falls in ISO year 0000, which the
    // reader must map back to Qt's year -1. 951782400000 is 29 February 2000.
    for (int64_t ms : { int64_t(-62135596800001), int64_t(-1), int64_t(951782400000), int64_t(1709647629250) }) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(dateFromJson(jsonOf(iso(utc(ms)))).toMSecsSinceEpoch(), ms);
    }
}

TEST(SyncCodec, IntegerReadersDifferOnlyInHowTheyFail)
{
    EXPECT_EQ(bigFromJson(text("365")), 365);
    EXPECT_EQ(bigFromJson(Json(365)), 365);
    // bigFromJson cuts a fraction toward zero, so 365.9 gives 365 and -365.9 gives -365; intOrNull
    // below rounds instead.
    EXPECT_EQ(bigFromJson(Json(365.9)), 365);
    EXPECT_EQ(bigFromJson(Json(-365.9)), -365);
    // Blanks are trimmed and hexadecimal is accepted with a sign: 0x1F is 16 + 15, hence -31.
    EXPECT_EQ(bigFromJson(text(" -0x1F ")), -31);
    EXPECT_EQ(bigFromJson(text("9223372036854775807")), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(bigFromJson(text("")), std::nullopt);
    EXPECT_EQ(bigFromJson(Json()), std::nullopt);
    EXPECT_EQ(failureOf([] { bigFromJson(text("12a")); }), QStringLiteral("Keine ganze Zahl: 12a"));
    EXPECT_EQ(failureOf([] { bigFromJson(text("9223372036854775808")); }),
        QStringLiteral("Keine ganze Zahl: 9223372036854775808"));
    // Converting a double beyond the range of int64_t is undefined in C++, so such a value has to
    // be refused before the conversion.
    EXPECT_EQ(failureOf([] { bigFromJson(Json(1e300)); }), QStringLiteral("Keine ganze Zahl: 1e+300"));
    // A missing sequence number counts as 0, where bigFromJson returns none.
    EXPECT_EQ(seqFromJson(Json()), 0);
    EXPECT_EQ(seqFromJson(text("87")), 87);
    // Written as a JSON string, so large values keep their digits even in a reader that holds
    // numbers as doubles.
    EXPECT_EQ(bigToJson(365), text("365"));
    EXPECT_EQ(bigToJson(std::nullopt), Json());

    // The same text makes bigFromJson throw; intOrNull answers with none.
    EXPECT_EQ(intOrNull(text("12a")), std::nullopt);
    EXPECT_EQ(intOrNull(Json(2.5)), 3);
    EXPECT_EQ(intOrNull(Json(-2.5)), -3);
    EXPECT_EQ(intOrNull(Json(1e300)), std::nullopt);
    EXPECT_EQ(intOf(text("7 ")), 7);
    // The second argument stands in for null. Without one the result is 0, as it also is for text
    // that is no number.
    EXPECT_EQ(intOf(Json(), 100), 100);
    EXPECT_EQ(intOf(text("x")), 0);
}

TEST(SyncCodec, PlainValueReaders)
{
    EXPECT_TRUE(boolOf(text("1"), false));
    EXPECT_TRUE(boolOf(text("true"), false));
    // The fallback does not cover unrecognised text: yes and TRUE read as false although the
    // fallback is true. The match with true is case-sensitive.
    EXPECT_FALSE(boolOf(text("yes"), true));
    EXPECT_FALSE(boolOf(text("TRUE"), true));
    EXPECT_FALSE(boolOf(Json(0.0), true));
    EXPECT_TRUE(boolOf(Json(2), false));
    // The array and the null below both come out as the fallback they were given.
    EXPECT_TRUE(boolOf(Json::array(), true));
    EXPECT_FALSE(boolOf(Json(), false));

    EXPECT_EQ(strOr(Json(), QStringLiteral("grey")), QStringLiteral("grey"));
    EXPECT_EQ(strOr(Json(2.5), QString()), QStringLiteral("2.5"));
    // A real keeps its decimal point, so 3.0 becomes a different string from the integer 3.
    EXPECT_EQ(strOr(Json(3.0), QString()), QStringLiteral("3.0"));
    EXPECT_EQ(strOrNull(Json(false)), QStringLiteral("false"));
    EXPECT_EQ(strOrNull(Json()), std::nullopt);

    // id is a number, which reqStr turns into text. gone is present but null, which fails just
    // like an absent key.
    const Json record = { { "id", 42 }, { "gone", nullptr } };
    EXPECT_EQ(reqStr(record, "id"), QStringLiteral("42"));
    EXPECT_EQ(failureOf([&] { reqStr(record, "gone"); }), QStringLiteral("Feld gone fehlt"));
    EXPECT_EQ(failureOf([] { reqStr(Json::object(), "id"); }), QStringLiteral("Feld id fehlt"));

    EXPECT_TRUE(listOfMaps(Json::object({ { "a", 1 } })).empty());
    const Json mixed = Json::array({ Json::object({ { "a", 1 } }), 3, nullptr, Json::object({ { "b", 2 } }) });
    // The 3 and the null are skipped and leave no empty records behind, so index 1 is the object
    // with b.
    const std::vector<Json> maps = listOfMaps(mixed);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1].at("b"), 2);
    // A value that is no object becomes an empty object instead of a failure.
    EXPECT_EQ(mapOf(Json::array()), Json::object());
    EXPECT_EQ(mapOf(record), record);
}

} // namespace

} // namespace sync_codec_test
