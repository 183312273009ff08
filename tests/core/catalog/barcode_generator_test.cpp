#include "core/catalog/barcode_generator.h"

#include "core/errors.h"
#include "core/pos/barcode_digits.h"
#include "core/sale/coupon.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace tarlex {
namespace barcode_generator_test {
namespace {

using barcode_generator::generateBarcodeBatch;
using barcode_generator::generateInternalBarcode;
using barcode_generator::generateUniqueBarcode;
using barcode_generator::isValidEan13;

// Hands out the given bytes, then a fixed sequence of others below 250 (not a multiple of
// ten long, so codes made from it differ), so a test never runs dry.
class ReplayedBytes final : public RandomByteSource {
public:
    explicit ReplayedBytes(std::deque<uint8_t> bytes = {})
        : m_bytes(std::move(bytes))
    {
    }
    uint8_t nextByte() override
    {
        ++drawn;
        if (!m_bytes.empty()) {
            const uint8_t b = m_bytes.front();
            m_bytes.pop_front();
            return b;
        }
        m_next = (m_next * 37 + 11) % 251;
        return uint8_t(m_next % 250);
    }
    int drawn = 0;

private:
    std::deque<uint8_t> m_bytes;
    int m_next = 0;
};

TEST(InternalBarcodes, CheckDigitOfTheStandard)
{
    struct Case {
        QString first12;
        int check;
    };
    // Published GTIN-13 codes and their check digits.
    const Case cases[] = {
        { QStringLiteral("400638133393"), 1 },
        { QStringLiteral("590123412345"), 7 },
        { QStringLiteral("978030640615"), 7 },
        { QStringLiteral("000000000000"), 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(barcode_generator::ean13CheckDigit(c.first12), c.check);
        // The coupon codes' lenient digit and the scale labels' completion agree with it.
        EXPECT_EQ(tarlex::ean13CheckDigit(c.first12), c.check);
        EXPECT_EQ(withCheckDigit(c.first12), c.first12 + QString::number(c.check));
        for (int last = 0; last <= 9; ++last)
            EXPECT_EQ(isValidEan13(c.first12 + QString::number(last)), last == c.check);
    }
    for (const QString& bad :
        { QStringLiteral("40063813339"), QStringLiteral("4006381333931"), QStringLiteral("40063813339a"),
            QString::fromUtf16(u"\u0664\u0660\u0660\u0666\u0663\u0668\u0661\u0663\u0663\u0663\u0669\u0663") }) {
        try {
            barcode_generator::ean13CheckDigit(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.name(), QStringLiteral("first12"));
            EXPECT_EQ(e.message(), QStringLiteral("genau 12 Ziffern"));
        }
    }
    EXPECT_FALSE(isValidEan13(QStringLiteral("400638133393")));
    EXPECT_FALSE(isValidEan13(QStringLiteral("400638133393 1")));
    EXPECT_FALSE(isValidEan13(QStringLiteral("4006381333931 ")));
    EXPECT_FALSE(isValidEan13(QStringLiteral("40063813339a1")));
    EXPECT_FALSE(isValidEan13(
        QString::fromUtf16(u"\u0664\u0660\u0660\u0666\u0663\u0668\u0661\u0663\u0663\u0663\u0669\u0663\u0661")));
}

TEST(InternalBarcodes, DigitsAreDrawnWithoutBias)
{
    // 250 … 255 are drawn again; 249 gives 9, 10 gives 0.
    ReplayedBytes bytes({ 250, 255, 249, 10, 1, 2, 3, 4, 5, 6, 7, 8 });
    const QString code = generateInternalBarcode(bytes);
    EXPECT_EQ(code.left(12), QStringLiteral("999012345678"));
    EXPECT_EQ(bytes.drawn, 12);
    EXPECT_TRUE(isValidEan13(code));

    SecureRandomBytes secure;
    for (int i = 0; i < 50; ++i) {
        const QString made = generateInternalBarcode(secure);
        EXPECT_TRUE(made.startsWith(QStringLiteral("99")));
        EXPECT_EQ(made.size(), 13);
        EXPECT_TRUE(isValidEan13(made)) << made.toStdString();
    }
}

TEST(InternalBarcodes, UniqueCodesAndBatches)
{
    ReplayedBytes bytes;
    int asked = 0;
    try {
        generateUniqueBarcode(bytes, [&](const QString&) {
            ++asked;
            return true;
        });
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein freier Barcode nach 20 Versuchen"));
    }
    EXPECT_EQ(asked, 20);

    const std::vector<QString> batch = generateBarcodeBatch(3, bytes, [](const QString&) { return false; });
    EXPECT_EQ(batch.size(), 3u);
    EXPECT_EQ(std::set<QString>(batch.begin(), batch.end()).size(), 3u);
    EXPECT_TRUE(generateBarcodeBatch(0, bytes, [](const QString&) { return true; }).empty());

    // A code handed out earlier in the batch counts as taken: replaying the same digits
    // twice makes the second code come from the next draw.
    ReplayedBytes twice({ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 });
    const std::vector<QString> distinct = generateBarcodeBatch(2, twice, [](const QString&) { return false; });
    EXPECT_NE(distinct[0], distinct[1]);

    // A failing test fails the whole batch.
    EXPECT_THROW(generateBarcodeBatch(2, bytes, [](const QString&) -> bool { throw StateError(QStringLiteral("db")); }),
        StateError);
}

} // namespace
} // namespace barcode_generator_test
} // namespace tarlex
