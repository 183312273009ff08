// Row hashes agree with row equality, also for the JSON map fields.
#include "data/db/generated/schema_catalog.g.h"

#include <gtest/gtest.h>

using namespace tarlex;
using nlohmann::ordered_json;

namespace {

TEST(RowHash, EqualRowsHashAlikeEvenWhenTheirJsonNumbersAreWrittenDifferently)
{
    ProductRow a;
    a.id = QStringLiteral("p");
    a.attributes = ordered_json::parse(R"({"strength":1,"list":[2,{"x":3}]})");
    ProductRow b = a;
    b.attributes = ordered_json::parse(R"({"strength":1.0,"list":[2.0,{"x":3}]})");
    ASSERT_EQ(a, b); // JSON equality compares numbers by value
    EXPECT_EQ(a.hash(), b.hash());

    ProductRow c = a;
    c.attributes = ordered_json::parse(R"({"strength":2,"list":[2,{"x":3}]})");
    EXPECT_NE(a, c);
    EXPECT_NE(a.hash(), c.hash());
    ProductRow d = a;
    d.attributes = ordered_json::parse(R"({"strength":"1","list":[2,{"x":3}]})");
    EXPECT_NE(a, d);
    EXPECT_NE(a.hash(), d.hash());
}

} // namespace
