/*
 * Checks the pharmacy fields kept inside a product's JSON attributes, and the search for
 * substitutes built on them. Reading turns any JSON into clean, limited fields; writing cleans the
 * changes in the same way and merges them into the existing map. The substitute search compares
 * the ingredient and strength of one product with a list of candidates, then filters, sorts and
 * cuts that list. The helpers build candidates and reduce results to their ids, so that order can
 * be compared directly.
 */
#include "core/catalog/pharmacy.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tarlex {
namespace pharmacy_test {
namespace {

using json = nlohmann::ordered_json;

// JSON strings hold UTF-8, so Qt text is converted here before it goes into a json value.
std::string u8(const QString& s)
{
    return s.toStdString();
}

TEST(Pharmacy, ReadCleansAndLimits)
{
    EXPECT_EQ(readPharmacyAttrs(json::array()), PharmacyAttrs::empty());
    EXPECT_EQ(readPharmacyAttrs("text"), PharmacyAttrs::empty());
    EXPECT_EQ(readPharmacyAttrs(nullptr), PharmacyAttrs::empty());

    // 130 code points, half of them outside the BMP: the cut counts a pair as one.
    QString longName;
    for (int i = 0; i < 65; ++i)
        longName += QStringLiteral("a\U0001D400");
    // Each entry tests one cleaning rule. Strength holds nothing but spaces and direction marks
    // and becomes absent; "Tablet" fails because form names are case-sensitive; "true" is text,
    // not a boolean; the mark before A-3 is removed along with the trailing space.
    const json attrs = {
        { "activeIngredient", u8(QStringLiteral("  ") + longName) },
        { "strength", u8(QStringLiteral(" \u200F \u2067 ")) },
        { "dosageForm", "Tablet" },
        { "prescription", "true" },
        { "fridge", true },
        { "location", u8(QStringLiteral("\u200EA-3 ")) },
    };
    const PharmacyAttrs read = readPharmacyAttrs(attrs);
    ASSERT_TRUE(read.activeIngredient);
    // Counted in code points; the same text is 180 UTF-16 units long, since 60 of its 120
    // characters take two.
    EXPECT_EQ(read.activeIngredient->toUcs4().size(), 120);
    EXPECT_FALSE(read.strength);
    EXPECT_FALSE(read.dosageForm);
    EXPECT_FALSE(read.prescription);
    EXPECT_TRUE(read.fridge);
    EXPECT_EQ(read.location, QStringLiteral("A-3"));

    // A wrongly typed field is dropped by itself and leaves its neighbours intact.
    EXPECT_EQ(readPharmacyAttrs(json { { "dosageForm", "syrup" }, { "prescription", 1 } }).dosageForm,
        QStringLiteral("syrup"));
    EXPECT_FALSE(readPharmacyAttrs(json { { "dosageForm", "pill" } }).dosageForm);
    // A cut that ends in a space is trimmed again.
    EXPECT_EQ(readPharmacyAttrs(json { { "location", "abcdefghijklmnopqrs tuv" } }).location,
        QStringLiteral("abcdefghijklmnopqrs"));
}

TEST(Pharmacy, JsonHoldsAllSixKeys)
{
    EXPECT_EQ(PharmacyAttrs::empty().toJson().dump(),
        R"({"activeIngredient":null,"strength":null,"dosageForm":null,"prescription":false,"fridge":false,"location":null})");
}

TEST(Pharmacy, WriteMergesIntoTheAttributeMap)
{
    const json existing = { { "color", "red" }, { "activeIngredient", "Paracetamol" }, { "prescription", true } };
    const json changes = {
        { "activeIngredient", "   " },
        { "fridge", true },
        { "location", "0123456789012345678901234" },
        { "prescription", false },
        { "unknown", "x" },
    };
    // Fields that end up blank or false are removed from the map, not stored as null or false, and
    // unknown keys in the changes are ignored. Keys outside the pharmacy fields, like color, stay,
    // and location is cut to 20 characters.
    const json out = writePharmacyAttrs(existing, changes);
    EXPECT_EQ(out.dump(), R"({"color":"red","fridge":true,"location":"01234567890123456789"})");
    EXPECT_EQ(existing.size(), 3u); // unchanged
    EXPECT_EQ(writePharmacyAttrs("junk", json { { "dosageForm", "cream" } }).dump(), R"({"dosageForm":"cream"})");
    // An invalid new value clears the stored one; it does not leave the old cream in place.
    EXPECT_EQ(writePharmacyAttrs(json { { "dosageForm", "cream" } }, json { { "dosageForm", "CREAM" } }).dump(), "{}");
}

TEST(Pharmacy, FieldsShownForPharmaciesOnly)
{
    EXPECT_TRUE(pharmacyFieldsOn(QStringLiteral("PHARMACY"), false));
    // The second argument cannot switch the fields on for another kind of shop.
    EXPECT_FALSE(pharmacyFieldsOn(QStringLiteral("SUPERMARKET"), true));
    EXPECT_FALSE(pharmacyFieldsOffered(QStringLiteral("SUPERMARKET")));
}

// Builds a candidate that is untracked unless told otherwise. Tests that need a deleted or
// inactive one set that flag afterwards.
SubstituteCandidate product(
    const char* id, const char* name, json attrs, int64_t price, bool tracked = false, int64_t stock = 0)
{
    SubstituteCandidate c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    c.attributes = std::move(attrs);
    c.priceMinor = price;
    c.tracked = tracked;
    c.stockMilli = stock;
    return c;
}

QStringList ids(const std::vector<SubstituteCandidate>& list)
{
    QStringList out;
    for (const auto& c : list)
        out << c.id;
    return out;
}

TEST(Pharmacy, SubstitutesMatchIngredientAndStrength)
{
    const json para500 = { { "activeIngredient", "Paracetamol" }, { "strength", "500 mg" } };
    const SubstituteCandidate sought = product("s", "", para500, 0);
    SubstituteCandidate deleted = product("del", "D", para500, 1);
    deleted.deleted = true;
    SubstituteCandidate inactive = product("off", "I", para500, 1);
    inactive.active = false;
    const std::vector<SubstituteCandidate> candidates {
        product("s", "Self", para500, 1),
        deleted,
        inactive,
        product("nospace", "B", { { "activeIngredient", "PARACETAMOL" }, { "strength", "500MG" } }, 300),
        product("nostrength", "A", { { "activeIngredient", "paracetamol" } }, 300),
        product("250", "C", { { "activeIngredient", "Paracetamol" }, { "strength", "250 mg" } }, 100),
        product("other", "E", { { "activeIngredient", "Ibuprofen" } }, 100),
        product("empty", "F", { { "activeIngredient", "Paracetamol" } }, 50, true, 0),
        product("order", "G", { { "activeIngredient", "Mol Paraceta" } }, 10),
    };
    // The product itself, deleted and inactive ones, another strength and other ingredients drop
    // out. A candidate without a strength stays, and "500MG" equals "500 mg". Tracked products
    // with no stock go last, so "empty" trails despite its price of 50. Then the lower price
    // leads, and at 300 each the names decide, A before B.
    EXPECT_EQ(ids(substitutesFor(sought, candidates)), (QStringList { "nostrength", "nospace", "empty" }));

    const SubstituteCandidate anyStrength = product("s", "", { { "activeIngredient", "paracetamol" } }, 0);
    // With no strength sought, each strength matches, so the 250 mg product joins and its price of
    // 100 puts it first.
    EXPECT_EQ(ids(substitutesFor(anyStrength, candidates)), (QStringList { "250", "nostrength", "nospace", "empty" }));
    EXPECT_TRUE(substitutesFor(product("s", "", json::object(), 0), candidates).empty());
}

TEST(Pharmacy, SubstitutesIgnoreArabicVariantsAndKeepTwenty)
{
    const SubstituteCandidate sought
        = product("s", "", { { "activeIngredient", u8(QStringLiteral("أموكسيسيلين")) } }, 0);
    std::vector<SubstituteCandidate> candidates;
    // Prices fall from 25 to 1 while ids rise from 100 to 124, so the cheapest is pushed last.
    // Finding 124 in front proves that sorting comes before the cut to 20. The temporary byte
    // array lives until the statement ends, and product copies the id before that.
    for (int i = 0; i < 25; ++i)
        candidates.push_back(product(QByteArray::number(100 + i).constData(), "n",
            { { "activeIngredient", u8(QStringLiteral("\u200Fاموكسيسيلين")) } }, 25 - i));
    const auto result = substitutesFor(sought, candidates);
    ASSERT_EQ(result.size(), 20u);
    EXPECT_EQ(result.front().id, QStringLiteral("124"));

    // Diacritics and letter case do not separate an ingredient; word order does.
    const SubstituteCandidate withMarks
        = product("m", "m", { { "activeIngredient", u8(QStringLiteral("أموكسيسِيلين")) } }, 1);
    const SubstituteCandidate latin = product("l", "", { { "activeIngredient", "Amoxicillin Sodium" } }, 0);
    const std::vector<SubstituteCandidate> more {
        withMarks,
        product("case", "c", { { "activeIngredient", "AMOXICILLIN  SODIUM" } }, 1),
        product("swapped", "s", { { "activeIngredient", "Sodium Amoxicillin" } }, 1),
    };
    EXPECT_EQ(ids(substitutesFor(sought, more)), QStringList { "m" });
    // Case and the doubled space are ignored, but the same two words swapped are another
    // ingredient.
    EXPECT_EQ(ids(substitutesFor(latin, more)), QStringList { "case" });
}

} // namespace
} // namespace pharmacy_test
} // namespace tarlex
