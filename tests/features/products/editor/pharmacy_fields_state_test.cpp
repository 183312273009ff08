/*
 * Follows a medicine's facts from a product's JSON attributes into PharmacyFieldsValue and back:
 * fromAttributes reads them, input() writes them out as typed, and writePharmacyAttrs cleans them
 * and merges them into the stored attributes. Reading is lenient, since a value of the wrong type
 * leaves its field blank instead of failing. The toggle rule for dosage forms and the cleaning of
 * a prefilled ingredient text are tested as plain functions.
 */
#include "features/products/editor/state/pharmacy_fields_state.h"

#include "core/catalog/pharmacy.h"

#include <gtest/gtest.h>

namespace tarlex::product_editor {
namespace pharmacy_fields_state_test {
namespace {

using json = nlohmann::ordered_json;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(PharmacyFieldsValue, OpensWithTheStoredFactsAndOnlyKnownDosageForms)
{
    const json stored = json::parse(R"({"activeIngredient": "Paracetamol", "strength": "500 mg",
        "dosageForm": "capsule", "prescription": true, "fridge": false, "location": "A3", "colour": "red"})");
    const PharmacyFieldsValue value = PharmacyFieldsValue::fromAttributes(stored);
    EXPECT_EQ(value.ingredient, s("Paracetamol"));
    EXPECT_EQ(value.strength, s("500 mg"));
    EXPECT_EQ(value.dosageForm, s("capsule"));
    EXPECT_TRUE(value.prescription);
    EXPECT_FALSE(value.fridge);
    EXPECT_EQ(value.location, s("A3"));

    struct Case {
        const char* name;
        json attributes;
    };
    // Values of the wrong type are dropped, not converted: neither "yes" nor 1 switches a flag on,
    // and TABLET does not match the lower-case key.
    const Case empty[] = {
        { "new product", json::object() },
        { "not an object", json::array({ 1, 2 }) },
        { "null", json(nullptr) },
        { "unknown form and flags as text",
            json::parse(R"({"dosageForm": "gummy", "prescription": "yes", "fridge": 1})") },
        { "form in capitals", json::parse(R"({"dosageForm": "TABLET"})") },
    };
    for (const Case& c : empty) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PharmacyFieldsValue::fromAttributes(c.attributes), PharmacyFieldsValue {});
    }
}

TEST(PharmacyFieldsValue, InputCarriesTheSixKeysAsTypedAndTheWriteRuleCleansThem)
{
    PharmacyFieldsValue value;
    value.ingredient = s("  Ibuprofen ");
    value.strength = s("");
    value.location = s("B2");
    value.fridge = true;
    const json input = value.input();
    // Compares the dumped text, so the order of the keys counts as well; ordered_json keeps them
    // as inserted. An unset dosage form is written as null, an empty text as an empty string.
    EXPECT_EQ(input.dump(),
        R"({"activeIngredient":"  Ibuprofen ","strength":"","dosageForm":null,)"
        R"("prescription":false,"fridge":true,"location":"B2"})");

    value.dosageForm = s("syrup");
    EXPECT_EQ(value.input()["dosageForm"], "syrup");

    // Saved through the product's write rule and opened again: trimmed, empty ones dropped,
    // the product's other attributes kept.
    const json existing = json::parse(R"({"colour": "red", "strength": "250 mg"})");
    // The input's empty strength removes the stored 250 mg, so emptying a field deletes the old
    // fact. The colour is no pharmacy key and stays.
    const json written = writePharmacyAttrs(existing, value.input());
    EXPECT_EQ(written["colour"], "red");
    EXPECT_FALSE(written.contains("strength"));
    const PharmacyFieldsValue reopened = PharmacyFieldsValue::fromAttributes(written);
    EXPECT_EQ(reopened.ingredient, s("Ibuprofen"));
    EXPECT_EQ(reopened.dosageForm, s("syrup"));
    EXPECT_TRUE(reopened.fridge);
    EXPECT_EQ(reopened.location, s("B2"));

    value.clear();
    EXPECT_EQ(value, PharmacyFieldsValue {});
    EXPECT_EQ(value.input()["dosageForm"], nullptr);
}

TEST(PharmacyFieldsValue, ATapOnTheChosenFormClearsIt)
{
    // The form chosen so far comes first, the tapped one second; equal ones give nullopt.
    EXPECT_EQ(dosageFormAfterTap(std::nullopt, s("tablet")), s("tablet"));
    EXPECT_EQ(dosageFormAfterTap(s("tablet"), s("tablet")), std::nullopt);
    EXPECT_EQ(dosageFormAfterTap(s("tablet"), s("syrup")), s("syrup"));
    // Tapping twice leaves none.
    EXPECT_EQ(dosageFormAfterTap(dosageFormAfterTap(std::nullopt, s("tablet")), s("tablet")), std::nullopt);
}

TEST(PrefillIngredientText, TrimsAndCutsToOneHundredTwentyCodePoints)
{
    const QString long150 = QString(150, QLatin1Char('x'));
    // 119 letters and an emoji: 120 code points in 121 code units, kept whole.
    const QString withEmoji = QString(119, QLatin1Char('a')) + s("💊") + s("tail");
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    // Trimming has to happen after the cut too: 119 letters and two spaces cut at 120 leave one
    // space at the end, which must go. Text with nothing left gives nullopt, not an empty string.
    const Case cases[] = {
        { "plain", s("Ibuprofen"), s("Ibuprofen") },
        { "spaces around", s("  Amoxicillin \n"), s("Amoxicillin") },
        { "blank", s("   "), std::nullopt },
        { "empty", s(""), std::nullopt },
        { "none", std::nullopt, std::nullopt },
        { "150 characters", long150, QString(120, QLatin1Char('x')) },
        { "cut before a space", QString(119, QLatin1Char('y')) + s("  rest"), QString(119, QLatin1Char('y')) },
        { "astral character counts once", withEmoji, QString(119, QLatin1Char('a')) + s("💊") },
        { "Arabic", s(" باراسيتامول "), s("باراسيتامول") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prefillIngredientText(c.text), c.expected);
    }
}

} // namespace
} // namespace pharmacy_fields_state_test
} // namespace tarlex::product_editor
