/*
 * Checks two helpers of the product search against tables of known results: the split of search
 * words into quoted trigrams, and the row limit worked out from a page and a catalogue size.
 * Neither test opens a database.
 */
#include "data/repositories/product_search_plan.h"

#include <gtest/gtest.h>

namespace product_search_plan_test {

using namespace tarlex;

namespace {

TEST(ProductSearchTokenTrigrams, OffersTheTrigramsOfEveryWordTheIndexCanAnswer)
{
    using Lists = std::vector<std::vector<QString>>;
    struct Case {
        const char* name;
        std::vector<QString> tokens;
        Lists trigrams;
    };
    // A word too short for a trigram gives no list at all, not an empty one. The thirteen-digit
    // number has eleven trigram positions; taking 0, 2, 4, 6, 8 and 10 gives 620, 000, 000, 001,
    // 123 and 345, and the repeat falls away, which leaves five.
    const std::vector<Case> cases {
        { "no tokens", {}, {} },
        { "short words left to LIKE", { QStringLiteral("ab"), QStringLiteral("milk") },
            { { QStringLiteral("\"mil\""), QStringLiteral("\"ilk\"") } } },
        { "Arabic", { QStringLiteral("حليب") }, { { QStringLiteral("\"حلي\""), QStringLiteral("\"ليب\"") } } },
        { "a repeated word and trigram once", { QStringLiteral("aaaa"), QStringLiteral("aaaa") },
            { { QStringLiteral("\"aaa\"") } } },
        { "at most six, the ends among them", { QStringLiteral("6200000012345") },
            { { QStringLiteral("\"620\""), QStringLiteral("\"000\""), QStringLiteral("\"001\""),
                QStringLiteral("\"123\""), QStringLiteral("\"345\"") } } },
        { "a quote doubled", { QStringLiteral("a\"b") }, { { QStringLiteral("\"a\"\"b\"") } } },
        { "wildcards as text", { QStringLiteral("50%") }, { { QStringLiteral("\"50%\"") } } },
        { "surrogates left to LIKE", { QStringLiteral("🍎🍎"), QStringLiteral("x🍎yz") }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(productSearchTokenTrigrams(c.tokens), c.trigrams);
    }
}

TEST(ProductSearchCandidateLimit, GrowsWithThePageAndTheCatalogue)
{
    EXPECT_EQ(productSearchCandidateLimit(120, 0), 500);
    EXPECT_LT(productSearchCandidateLimit(120, 10000), productSearchCandidateLimit(120, 1000000));
    EXPECT_LT(productSearchCandidateLimit(120, 1000000), productSearchCandidateLimit(360, 1000000));
    // Scaling the largest inputs must not overflow into a negative limit.
    EXPECT_GT(productSearchCandidateLimit(INT64_MAX, INT64_MAX), 0);
}

} // namespace

} // namespace product_search_plan_test
