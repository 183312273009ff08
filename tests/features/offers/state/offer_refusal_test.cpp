#include "features/offers/state/offer_refusal.h"

#include "data/repositories/promotion_repository.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarlex::offers::offer_refusal_test {
namespace {

// The offer notices word a repository's refusal by its code, a refusal of any repository
// class; every other failure, and none at all, has no code and gets the general text.
TEST(OfferRefusalCode, IsTheRepositorysCodeAndNoneForAnyOtherFailure)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::optional<QString> code;
    };
    const std::vector<Case> cases {
        { "an offer's refusal", std::make_exception_ptr(PromotionException(QStringLiteral("codeTaken"))),
            QStringLiteral("codeTaken") },
        { "any repository's refusal",
            std::make_exception_ptr(RepositoryException(QStringLiteral("CouponException"), kForbidden)), kForbidden },
        { "another failure", std::make_exception_ptr(std::runtime_error("disk full")), std::nullopt },
        { "no failure", nullptr, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offerRefusalCode(c.error), c.code);
    }
}

} // namespace
} // namespace tarlex::offers::offer_refusal_test
