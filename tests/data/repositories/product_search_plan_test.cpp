#include "data/repositories/product_search_plan.h"

#include <gtest/gtest.h>

namespace product_search_plan_test {

using namespace tarlex;

namespace {

TEST(ProductSearchTrigrams, AsksForTheFirstTrigramOfEveryWordAndTheLastOfLongerOnes)
{
    struct Case {
        const char* name;
        std::vector<QString> tokens;
        std::optional<QString> match;
    };
    const std::vector<Case> cases {
        { "no tokens", {}, std::nullopt },
        { "only short words", { QStringLiteral("ab"), QStringLiteral("x") }, std::nullopt },
        { "short words left to LIKE", { QStringLiteral("ab"), QStringLiteral("milk") }, QStringLiteral("\"mil\"") },
        { "last trigram from five on", { QStringLiteral("حليب"), QStringLiteral("المراعي") },
            QStringLiteral("\"حلي\" AND \"الم\" AND \"اعي\"") },
        { "a repeated trigram once", { QStringLiteral("milk"), QStringLiteral("milky"), QStringLiteral("milk") },
            QStringLiteral("\"mil\" AND \"lky\"") },
        { "a quote doubled", { QStringLiteral("a\"bcde") }, QStringLiteral("\"a\"\"b\" AND \"cde\"") },
        { "wildcards as text", { QStringLiteral("50%"), QStringLiteral("a_b") },
            QStringLiteral("\"50%\" AND \"a_b\"") },
        { "surrogates left to LIKE", { QStringLiteral("🍎🍎"), QStringLiteral("x🍎yz") }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(productSearchTrigrams(c.tokens), c.match);
    }
}

TEST(ProductSearchCandidateLimit, GrowsWithThePageAndTheCatalogue)
{
    EXPECT_EQ(productSearchCandidateLimit(120, 0), 500);
    EXPECT_LT(productSearchCandidateLimit(120, 10000), productSearchCandidateLimit(120, 1000000));
    EXPECT_LT(productSearchCandidateLimit(120, 1000000), productSearchCandidateLimit(360, 1000000));
    EXPECT_GT(productSearchCandidateLimit(INT64_MAX, INT64_MAX), 0);
}

} // namespace

} // namespace product_search_plan_test
