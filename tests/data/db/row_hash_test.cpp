// Row hashes agree with row equality, also for the JSON map fields.
#include "data/db/generated/schema_catalog.g.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace row_hash_test {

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
    // The string "1" is another JSON type than the number 1, so equality keeps the two rows apart
    // and the hash is expected to do the same.
    d.attributes = ordered_json::parse(R"({"strength":"1","list":[2,{"x":3}]})");
    EXPECT_NE(a, d);
    EXPECT_NE(a.hash(), d.hash());
}

} // namespace

// Every pair of JSON numbers the library calls equal, across the three number kinds, hashes
// alike in a row: among them -1 and 18446744073709551615, which it compares as signed.
TEST(RowHash, EveryPairOfEqualJsonNumbersHashesAlike)
{
    // From 2^53 upwards a double can no longer hold each integer: 2^53 + 1 converts to 2^53. Both
    // integers equal the double 9007199254740992.0 but not each other, so all three need one
    // common hash.
    constexpr int64_t two53 = int64_t { 1 } << 53;
    // Several values sit where rounding to double changes direction: INT64_MAX - 511 rounds up to
    // 2^63, INT64_MAX - 512 down to 2^63 - 1024.
    std::vector<int64_t> integers = { 0, 1, -1, 2, -2, 1023, -1024, -1025, 2048, -2049, two53 - 1, two53, two53 + 1,
        -two53 + 1, -two53, -two53 - 1, -two53 - 2, INT64_MAX, INT64_MAX - 511, INT64_MAX - 512, INT64_MAX - 1024,
        INT64_MIN, INT64_MIN + 1, INT64_MIN + 1024, INT64_MIN + 1025, -(int64_t { 1 } << 62) - 1 };
    std::vector<ordered_json> numbers;
    for (const int64_t i : integers) {
        numbers.emplace_back(i);
        numbers.emplace_back(static_cast<uint64_t>(i)); // its unsigned twin
        numbers.emplace_back(static_cast<double>(i));
        // For -1 the unsigned twin is 2^64 - 1, which as a double rounds to 2^64, a value far from
        // the -1.0 added before it.
        numbers.emplace_back(static_cast<double>(static_cast<uint64_t>(i)));
    }
    for (const double f : { -0.0, 0.5, -0.5, 18446744073709551616.0, 18437736874454810624.0, -9223372036854775808.0,
             9223372036854775808.0, 1e300, -1e300 })
        numbers.emplace_back(f);

    const auto rowHash = [](const ordered_json& n) {
        ProductRow row;
        row.attributes = ordered_json { { "a", n } };
        return row.hash();
    };
    int equalPairs = 0;
    for (const ordered_json& a : numbers) {
        for (const ordered_json& b : numbers) {
            // Unequal pairs are skipped, not expected to differ, because two of them may have to
            // share a hash through a third number that equals both.
            if (!(a == b))
                continue;
            ++equalPairs;
            SCOPED_TRACE(a.dump() + " (" + a.type_name() + ") == " + b.dump() + " (" + b.type_name() + ")");
            EXPECT_EQ(rowHash(a), rowHash(b));
        }
    }
    // Each number equals itself, which alone gives numbers.size() pairs. A higher count shows that
    // different entries were compared too.
    EXPECT_GT(equalPairs, static_cast<int>(numbers.size()));

    struct Case {
        const char* name;
        ordered_json a;
        ordered_json b;
    };
    const Case named[] = {
        { "-1 and the largest unsigned", -1, std::numeric_limits<uint64_t>::max() },
        { "the largest unsigned and 2^64", std::numeric_limits<uint64_t>::max(), 18446744073709551616.0 },
        { "the largest signed and 2^63", INT64_MAX, 9223372036854775808.0 },
        { "the smallest signed and 2^63 unsigned", INT64_MIN, uint64_t { 1 } << 63 },
        { "0 and -0.0", 0, -0.0 },
        { "2^53 + 1 and 2^53", two53 + 1, 9007199254740992.0 },
    };
    // The loop above would silently skip a pair that stopped comparing equal; here the equality
    // itself is asserted.
    for (const Case& c : named) {
        SCOPED_TRACE(c.name);
        ProductRow a;
        a.attributes = ordered_json { { "a", c.a } };
        ProductRow b = a;
        b.attributes = ordered_json { { "a", c.b } };
        ASSERT_EQ(a, b);
        EXPECT_EQ(a.hash(), b.hash());
    }

    // Numbers that differ still hash apart where the equality leaves them apart.
    EXPECT_NE(rowHash(1), rowHash(2));
    // -2 could not stand in for -5000: its unsigned twin also rounds to 2^64, which links it to
    // -1. The twin of -5000 rounds to 2^64 - 4096.
    EXPECT_NE(rowHash(-1), rowHash(-5000));
    EXPECT_NE(rowHash(0.5), rowHash(1.5));
}

} // namespace row_hash_test
