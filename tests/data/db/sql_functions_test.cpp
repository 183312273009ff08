/*
 * Compares the SQL functions tarlex_shown_key and tarlex_sum, run in in-memory databases, with
 * answers obtained another way. The key tests hold the SQL function against the C++ shownSortKey,
 * and one of them also against an expression made of SQLite's own functions and then folded by
 * foldShownName. The sum test uses answers written out by hand. Each test opens its own database
 * and walks a table of cases, and SCOPED_TRACE puts the case at hand into a failure message.
 */
#include "data/db/sql_functions.h"

#include "core/catalog/shown_name_fold.h"
#include "data/db/database.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarlex {
namespace sql_functions_test {
namespace {

// The shown-name key of the function equals the key written with SQLite's own functions
// (folded afterwards, as 46 nested REPLACEs do not parse), for names of every shape.
TEST(SqlFunctions, TheShownKeyIsTheKeyOfSqlitesOwnFunctions)
{
    std::unique_ptr<Database> db = Database::open(QStringLiteral(":memory:"));
    // json_extract raises an error on malformed text, so such text is replaced by '{}', which has
    // no names and lets the search text win. A NULL ?1 goes the same way: json_valid(NULL) is
    // NULL, and CASE then takes its ELSE.
    const QString names = QStringLiteral("CASE WHEN json_valid(?1) THEN ?1 ELSE '{}' END");
    // TRIM without a second argument strips spaces only, so the tab in the "\t tab" case stays.
    // NULLIF turns a blank name into NULL, and COALESCE moves on to the next language: with ar "
    // " and en " RICE " the result is RICE, and rice after LOWER.
    const auto term = [&](const char* language) {
        return QStringLiteral("NULLIF(TRIM(json_extract(") + names + QStringLiteral(", '$.") + QLatin1String(language)
            + QStringLiteral("')), '')");
    };
    // Both readings stand in one SELECT, so they see the same bound values. LOWER wraps the whole
    // COALESCE, and the search text is lowered too when it is the one taken.
    const QString builtIn = QStringLiteral("SELECT LOWER(COALESCE(") + term("ar") + QStringLiteral(", ") + term("en")
        + QStringLiteral(", ?2)), tarlex_shown_key(?1, ?2, 'ar', 'en')");
    // First the names, then the search text; std::nullopt binds NULL. Values that are no strings
    // become text: 12 gives 12, true gives 1, and the object under en its own JSON text. ["ar"] is
    // valid JSON, but the path $.ar finds nothing in an array, so the search text is the key.
    const std::optional<QString> cases[][2] = {
        { QStringLiteral(R"({"ar":"  أرز  ","en":"Rice"})"), QStringLiteral("x") },
        { QStringLiteral(R"({"ar":"   ","en":" RICE "})"), QStringLiteral("x") },
        { QStringLiteral(R"({"ar":"\t tab","en":"b"})"), QStringLiteral("x") },
        { QStringLiteral(R"({"ar":12,"en":"b"})"), QStringLiteral("x") },
        { QStringLiteral(R"({"ar":1.5,"en":"b"})"), QStringLiteral("x") },
        { QStringLiteral(R"({"ar":true})"), QStringLiteral("x") },
        { QStringLiteral(R"({"ar":null,"en":{"k":[1,2]}})"), QStringLiteral("x") },
        { QStringLiteral(R"({"de":"Reis"})"), QStringLiteral("REIS search") },
        { QStringLiteral(R"(["ar"])"), QStringLiteral("arr") },
        { QStringLiteral(R"({not json)"), QStringLiteral("Broken") },
        { QStringLiteral(R"({"ar":"\u0661\u0662 علبة"})"), QStringLiteral("x") },
        { QStringLiteral(R"({"en":"ÄBC abc"})"), QStringLiteral("x") },
        { std::nullopt, QStringLiteral("only search") },
        { QStringLiteral("{}"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0].value_or(QStringLiteral("NULL")).toStdString());
        Statement s = db->prepare(builtIn);
        s.bindAll({ c[0] ? SqlValue(*c[0]) : SqlValue(), c[1] ? SqlValue(*c[1]) : SqlValue() });
        ASSERT_TRUE(s.step());
        // NULL stays apart from empty text here: the last case has neither a name nor a search
        // text, and its key must be NULL, not a folded empty string.
        const std::optional<QString> expected = s.isNull(0) ? std::nullopt : std::optional(foldShownName(s.text(0)));
        const std::optional<QString> actual = s.isNull(1) ? std::nullopt : std::optional(s.text(1));
        EXPECT_EQ(actual, expected);
        // The C++ function must meet the same expectation, which ties all three readings together.
        EXPECT_EQ(shownSortKey(c[0], c[1], { QStringLiteral("ar"), QStringLiteral("en") }), expected);
    }
}

// tarlex_sum is SUM wherever SUM answers, exact over 64 bits however its rows run, and where SUM
// fails with "integer overflow" the end of the range on the sum's side.
TEST(SqlFunctions, TheStoredSumIsSumsAnswerAndSaturatesWhereSumOverflows)
{
    std::unique_ptr<Database> db = Database::open(QStringLiteral(":memory:"));
    // v has no declared type, so SQLite stores integers and reals as they are bound; 0.5 stays a
    // real and the 64-bit ends stay exact integers.
    db->execute(QStringLiteral("CREATE TABLE t (g INTEGER, v)"));
    const int64_t highest = std::numeric_limits<int64_t>::max();
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* name;
        std::vector<SqlValue> values;
        SqlValue expected;
    };
    // NULLs are skipped: 500 - 200 + 7 = 307. In "beyond and back" the running total leaves the
    // 64-bit range after the second row, yet the true sum, twice highest less highest, fits and
    // must come out exactly. "below and back" is -2^64 + (2^64 - 2) + 2 = 0. Only a final sum out
    // of range is replaced by the end of the range.
    const Case cases[] = {
        { "no rows", {}, SqlValue() },
        { "only NULL", { SqlValue() }, SqlValue() },
        { "integers", { int64_t(500), int64_t(-200), SqlValue(), int64_t(7) }, int64_t(307) },
        { "at the top", { highest, int64_t(0) }, highest },
        { "beyond the top", { highest, highest }, highest },
        { "beyond the bottom", { lowest, int64_t(-1) }, lowest },
        { "beyond and back", { highest, highest, -highest }, highest },
        { "below and back", { lowest, lowest, highest, highest, int64_t(2) }, int64_t(0) },
        { "a real among them", { int64_t(1), 0.5 }, 1.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->execute(QStringLiteral("DELETE FROM t"));
        for (const SqlValue& value : c.values)
            db->execute(QStringLiteral("INSERT INTO t VALUES (1, ?)"), { value });
        const std::vector<ResultRow> rows = db->select(QStringLiteral("SELECT tarlex_sum(v) FROM t"));
        // An aggregate without GROUP BY gives one row even on an empty table, so "no rows" reaches
        // the comparison below with NULL.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().values().at(0), c.expected);
    }
    // Grouped, and in a HAVING clause, as the ledger's reads use it.
    db->execute(QStringLiteral("DELETE FROM t"));
    // Group 1 goes past the top and must stay at highest; group 2 adds up to 5 - 5 = 0 and is left
    // out by the HAVING clause.
    const std::pair<int64_t, int64_t> grouped[] = { { 1, highest }, { 1, highest }, { 2, 5 }, { 2, -5 } };
    for (const auto& [group, value] : grouped)
        db->execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), { group, value });
    // With SUM in its place this query would end in an overflow error because of group 1.
    const std::vector<ResultRow> owing
        = db->select(QStringLiteral("SELECT g, tarlex_sum(v) FROM t GROUP BY g HAVING tarlex_sum(v) <> 0"));
    ASSERT_EQ(owing.size(), 1u);
    EXPECT_EQ(owing.front().values().at(1), SqlValue(highest));
}

// The function reads the usual names straight from their bytes; whatever shape it reads so,
// the key is that of the full reading (shownSortKey), duplicates and odd members included.
TEST(SqlFunctions, TheQuickReadingGivesTheFullReadingsKey)
{
    std::unique_ptr<Database> db = Database::open(QStringLiteral(":memory:"));
    struct Case {
        const char* namesSql; // an SQL expression for name_i18n
        // nullptr binds NULL, which differs from an empty search text.
        const char* search;
    };
    // The names are SQL source rather than bound strings, because CAST(x'...' AS TEXT) can carry
    // bytes that a QString could not bring to SQLite unchanged. The integer 12 and NULL also reach
    // the function in their own types.
    const Case cases[] = {
        { R"('{"ar":"x","ar":"y"}')", "s" },
        { R"('{"ar":"x","ar":null}')", "s" },
        { R"('{"ar":null,"ar":"z"}')", "s" },
        { R"('{"ar":"   ","en":"  Milk  "}')", "s" },
        { R"('{"fr":{"ar":"deep"},"en":"top"}')", "s" },
        { R"('{"fr":[{"ar":1}],"ar":"after"}')", "s" },
        { R"('{"en":[1],"ar":"a"}')", "s" },
        { R"('{"en":7}')", "s" },
        { R"('{"ar":"\u0623\u0631\u0632 \"q\""}')", "s" },
        { R"('["ar","x"]')", "ARR" },
        { R"('"ar"')", "Scalar" },
        { R"('12')", "Num" },
        { R"('{"ar":"x"} trailing')", "Trail" },
        { R"('{"ar":"x"')", "Cut" },
        { R"(CAST(x'efbbbf7b226172223a2278227d' AS TEXT))", "bom" },
        { R"(CAST(x'7b226172223a22ff227d' AS TEXT))", "Bad UTF-8" },
        { R"(CAST(x'7b226172223a2200227d' AS TEXT))", "nul" },
        { R"(12)", "integer" },
        { R"(NULL)", "null" },
        { R"('{}')", nullptr },
        { R"('')", "empty" },
        // The plain shape read straight from its bytes: spacing between members, folded
        // letters, digits, marks and joiners, upper-case Latin, blanks and nulls passed over.
        { R"(' { "ar" : "Nido  أرز ٤٠٠ مُكتبة‌ ى" ,' || char(9, 10, 13) || '"en":"X"}  ')", "s" },
        { R"('{"ckb":"کتاب","ar":"  ","en":"  Rice  "}')", "s" },
        { R"('{"ar":null,"en":"ZZ top"}')", "s" },
        { R"('{"ar":"ﺃ","en":"y"}')", "s" }, // a presentation form: not folded
        { R"('{"en":"a","fr":"b","en":"c"}')", "s" },
        { R"('{"ar":"' || char(8207) || 'ب' || char(8205) || '"}')", "s" },
        { R"('{"ar":"😀 emoji"}')", "s" },
        // Shapes it leaves to the quick or full reading.
        { R"('{"ar":"' || char(1) || '"}')", "Control" },
        { R"(CAST(x'7b226172223a2278222c22656e223a22c0af227d' AS TEXT))", "Overlong elsewhere" },
        { R"(CAST(x'7b226172223a22eda080227d' AS TEXT))", "Surrogate" },
        { R"(CAST(x'7b226172223a22f4908080227d' AS TEXT))", "Past the last code point" },
        { R"(CAST(x'7b226172223a22d8' AS TEXT))", "Cut in a character" },
        { R"('{"a\u0072":"escaped name"}')", "s" },
        { R"('{"ar":"x","n":1}')", "s" },
        { R"('{"ar":"x",}')", "Trailing comma" },
        { R"('{"ar":"x" "en":"y"}')", "No comma" },
        { R"('{"ar":nul}')", "Cut null" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.namesSql);
        // The inner SELECT names the expression n, so all four columns read one value. Column 0 is
        // its text for the C++ reading, and column 1 tells a NULL from an empty text.
        Statement s
            = db->prepare(QStringLiteral("SELECT CAST(n AS TEXT), n IS NULL, tarlex_shown_key(n, ?1, 'ar', 'en'), "
                                         "tarlex_shown_key(n, ?1, 'en', 'ar') FROM (SELECT ")
                + QLatin1String(c.namesSql) + QStringLiteral(" AS n)"));
        s.bindAll({ c.search ? SqlValue(QString::fromUtf8(c.search)) : SqlValue() });
        ASSERT_TRUE(s.step());
        const std::optional<QString> names = s.integer(1) ? std::nullopt : std::optional(s.text(0));
        const std::optional<QString> search = c.search ? std::optional(QString::fromUtf8(c.search)) : std::nullopt;
        const auto key = [&](int column) { return s.isNull(column) ? std::nullopt : std::optional(s.text(column)); };
        EXPECT_EQ(key(2), shownSortKey(names, search, { QStringLiteral("ar"), QStringLiteral("en") }));
        // The reversed language order makes the function choose again from the same bytes: where
        // ar holds a presentation form and en holds "y", column 2 takes the first and column 3 the
        // second.
        EXPECT_EQ(key(3), shownSortKey(names, search, { QStringLiteral("en"), QStringLiteral("ar") }));
    }
}

} // namespace
} // namespace sql_functions_test
} // namespace tarlex
