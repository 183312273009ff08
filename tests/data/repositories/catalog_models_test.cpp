/*
 * Checks that the pack fields of a product row become levels while the quantity is in range, and
 * that an offer failure yields a code when it is a promotion exception.
 */
#include "data/repositories/catalog_models.h"

#include "data/repositories/promotion_repository.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace catalog_models_test {
namespace {

TEST(CatalogDisplay, LevelsOfAProductRow)
{
    ProductRow row;
    EXPECT_EQ(packOfProduct(row), std::nullopt);
    row.packQty = 24;
    row.packNameKey = QStringLiteral("box");
    row.midQty = 6;
    row.midNameKey = QStringLiteral("strip");
    const Levels levels = levelsOfProduct(row);
    ASSERT_TRUE(levels.pack && levels.mid);
    EXPECT_EQ(levels.pack->qty, 24);
    EXPECT_EQ(levels.pack->nameKey, QStringLiteral("box"));
    EXPECT_EQ(levels.mid->qty, 6);
    // The quantity alone causes the refusal: 24 passed above, and the name key is still set when 1
    // and 10001 are tried.
    for (int64_t invalid : { int64_t(1), int64_t(10001) }) {
        row.packQty = invalid;
        EXPECT_EQ(packOfProduct(row), std::nullopt);
    }
}

TEST(CatalogDisplay, OfferFailureCodes)
{
    EXPECT_EQ(offerFailureCode(std::make_exception_ptr(PromotionException(QStringLiteral("promoUsed")))),
        std::optional<QString>(QStringLiteral("promoUsed")));
    // Another exception type and a null pointer both give no code, and neither makes the call
    // throw.
    EXPECT_EQ(offerFailureCode(std::make_exception_ptr(std::runtime_error("disk"))), std::nullopt);
    EXPECT_EQ(offerFailureCode(nullptr), std::nullopt);
}

} // namespace
} // namespace catalog_models_test
} // namespace tarlex
