#include "data/db/sql_functions.h"

#include "core/catalog/shown_name_fold.h"
#include "data/db/database.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace sql_functions_test {
namespace {

// The shown-name key of the function equals the key written with SQLite's own functions
// (folded afterwards, as 46 nested REPLACEs do not parse), for names of every shape.
TEST(SqlFunctions, TheShownKeyIsTheKeyOfSqlitesOwnFunctions)
{
    std::unique_ptr<Database> db = Database::open(QStringLiteral(":memory:"));
    const QString names = QStringLiteral("CASE WHEN json_valid(?1) THEN ?1 ELSE '{}' END");
    const auto term = [&](const char* language) {
        return QStringLiteral("NULLIF(TRIM(json_extract(") + names + QStringLiteral(", '$.") + QLatin1String(language)
            + QStringLiteral("')), '')");
    };
    const QString builtIn = QStringLiteral("SELECT LOWER(COALESCE(") + term("ar") + QStringLiteral(", ") + term("en")
        + QStringLiteral(", ?2)), tarlex_shown_key(?1, ?2, 'ar', 'en')");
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
        const std::optional<QString> expected = s.isNull(0) ? std::nullopt : std::optional(foldShownName(s.text(0)));
        const std::optional<QString> actual = s.isNull(1) ? std::nullopt : std::optional(s.text(1));
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(shownSortKey(c[0], c[1], { QStringLiteral("ar"), QStringLiteral("en") }), expected);
    }
}

} // namespace
} // namespace sql_functions_test
} // namespace tarlex
