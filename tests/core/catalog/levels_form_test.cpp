/*
 * Checks the form that describes how a product is packed: a base unit, an optional pack and an
 * optional middle level between them. Quantities are parsed from the form's texts first, and price
 * suggestions and the final levels build on them. Templates rewrite several fields at once and
 * report what they moved, so that the move can be undone. The last test decides whether a
 * product's base unit may change, which depends on its levels and on the amount given. The
 * functions take a form and return a new one, leaving the argument as it was.
 */
#include "core/catalog/levels_form.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace levels_form_test {
namespace {

// Leaves the touched flags at their defaults, so prices on such a form may still be overwritten by
// suggestions.
LevelsForm packForm(QString packQty)
{
    LevelsForm form;
    form.packOn = true;
    form.packQty = std::move(packQty);
    return form;
}

// With packQty left blank, the pack size has to come from midQty times perPack: 10 and 3 make a
// pack of 30.
LevelsForm midForm(QString midQty, QString perPack, QString packQty = {})
{
    LevelsForm form = packForm(std::move(packQty));
    form.midOn = true;
    form.midQty = std::move(midQty);
    form.midPerPack = std::move(perPack);
    return form;
}

TEST(LevelsForm, QuantitiesFromTheTexts)
{
    struct Case {
        const char* name;
        LevelsForm form;
        LevelQtys expected;
    };
    // The expected values are pack size, middle size, middles per pack and error; on an error the
    // three sizes stay empty. 10 in 30 gives 3 per pack, while 10 in 25 leaves a remainder. Sizes
    // of 1 and 10001 are refused, and so is a product that grows too large: 5000 by 3 would be
    // 15000. Arabic digits are read, a leading plus sign is not.
    const Case cases[] = {
        { "pack off", LevelsForm {}, {} },
        { "pack of 1", packForm(QStringLiteral("1")),
            { std::nullopt, std::nullopt, std::nullopt, LevelQtyError::packQty } },
        { "pack of 10001", packForm(QStringLiteral("10001")), { {}, {}, {}, LevelQtyError::packQty } },
        { "Arabic twelve", packForm(QStringLiteral("\u0661\u0662")), { 12, {}, {}, {} } },
        { "signed", packForm(QStringLiteral("+12")), { {}, {}, {}, LevelQtyError::packQty } },
        { "10 in 25", midForm(QStringLiteral("10"), {}, QStringLiteral("25")),
            { {}, {}, {}, LevelQtyError::notDivisible } },
        { "10 in 30", midForm(QStringLiteral("10"), {}, QStringLiteral("30")), { 30, 10, 3, {} } },
        { "10 by 1", midForm(QStringLiteral("10"), QStringLiteral("1")), { {}, {}, {}, LevelQtyError::midPerPack } },
        { "5000 by 3", midForm(QStringLiteral("5000"), QStringLiteral("3")),
            { {}, {}, {}, LevelQtyError::midPerPack } },
        { "mid 1", midForm(QStringLiteral("1"), QStringLiteral("3")), { {}, {}, {}, LevelQtyError::midQty } },
        { "no per pack, no pack", midForm(QStringLiteral("10"), {}), { {}, {}, {}, LevelQtyError::midPerPack } },
        { "huge per pack", midForm(QStringLiteral("10"), QStringLiteral("922337203685477580")),
            { {}, {}, {}, LevelQtyError::midPerPack } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(levelQtys(c.form), c.expected);
    }
    // A blank count is filled in from 30 / 10 = 3. A typed one stays, even the 4 below that
    // doesn't fit 30, so the user's entry is not silently replaced.
    EXPECT_EQ(
        withDerivedPerPack(midForm(QStringLiteral("10"), {}, QStringLiteral("30"))).midPerPack, QStringLiteral("3"));
    EXPECT_EQ(withDerivedPerPack(midForm(QStringLiteral("10"), QStringLiteral("4"), QStringLiteral("30"))).midPerPack,
        QStringLiteral("4"));

    LevelsForm custom = packForm(QStringLiteral("6"));
    custom.packNameKey = QStringLiteral("custom");
    // A custom name made of spaces counts as no label, so the pack never gets an invisible name.
    custom.packLabel = QStringLiteral("   ");
    const Levels levels = formLevels(custom);
    ASSERT_TRUE(levels.pack);
    EXPECT_EQ(levels.pack->label, std::nullopt);
    EXPECT_EQ(formLevels(midForm(QStringLiteral("10"), QStringLiteral("3"))).mid->qty, 10);
}

TEST(LevelsForm, SuggestedPrices)
{
    struct Case {
        QString packQty;
        QString packSell;
        int64_t step;
        QString sell;
    };
    // The unit price is the pack price divided by the pack size, rounded to the nearest step: 7600
    // / 12 is about 633, which gives 750 with steps of 250, and 1000 / 3 gives 333 with steps of
    // 1. A result below one step is raised to it, so a paid pack never suggests a free unit. A
    // zero or blank pack price suggests nothing.
    const Case cases[] = {
        { QStringLiteral("12"), QStringLiteral("6000"), 250, QStringLiteral("500") },
        { QStringLiteral("12"), QStringLiteral("7600"), 250, QStringLiteral("750") },
        { QStringLiteral("3"), QStringLiteral("1000"), 1, QStringLiteral("333") },
        { QStringLiteral("12"), QStringLiteral("10"), 250, QStringLiteral("250") }, // at least one step
        { QStringLiteral("12"), QStringLiteral("0"), 250, QStringLiteral("7") }, // unchanged
        { QStringLiteral("12"), QString(), 250, QStringLiteral("7") },
    };
    for (const Case& c : cases) {
        LevelsForm form = packForm(c.packQty);
        // A marker value: it is still there afterwards only if no suggestion was made.
        form.sell = QStringLiteral("7");
        form.packSell = c.packSell;
        EXPECT_EQ(withSuggestedPrices(form, QStringLiteral("IQD"), 0, c.step).sell, c.sell) << c.packSell.toStdString();
    }
    LevelsForm touched = midForm(QStringLiteral("10"), QStringLiteral("3"));
    touched.sell = QStringLiteral("9");
    // Marks the price as typed by hand, which protects the 9. Otherwise 30.00 / 30 would have
    // replaced it with 1.00.
    touched.sellTouched = true;
    touched.packSell = QStringLiteral("30.00");
    const LevelsForm suggested = withSuggestedPrices(touched, QStringLiteral("USD"), 2, 1);
    EXPECT_EQ(suggested.sell, QStringLiteral("9"));
    // 30.00 spread over 3 middles; the untouched middle price is filled in although the base price
    // is protected.
    EXPECT_EQ(suggested.midSell, QStringLiteral("10.00"));

    // The rounding step applies to the home currency alone; another currency uses 1. A step of 0
    // also becomes 1, which keeps it usable as a divisor.
    EXPECT_EQ(priceStep(QStringLiteral("USD"), QStringLiteral("IQD"), 250), 1);
    EXPECT_EQ(priceStep(QStringLiteral("IQD"), QStringLiteral("IQD"), 250), 250);
    EXPECT_EQ(priceStep(QStringLiteral("IQD"), QStringLiteral("IQD"), 0), 1);
    EXPECT_TRUE(isSuggested(QStringLiteral(" 5 "), false));
    EXPECT_FALSE(isSuggested(QStringLiteral("5"), true));
    EXPECT_FALSE(isSuggested(QStringLiteral("  "), false));
}

TEST(LevelsForm, Templates)
{
    LevelsForm box;
    box.unitKey = QStringLiteral("box");
    EXPECT_EQ(levelTemplate(box), LevelTemplate::boxOnly);
    box.packOn = true;
    // A box inside a pack matches no template, so the answer is empty instead of the nearest
    // match.
    EXPECT_EQ(levelTemplate(box), std::nullopt);
    LevelsForm small;
    small.unitKey = QStringLiteral("smallbox");
    EXPECT_EQ(levelTemplate(small), LevelTemplate::boxOnly);
    LevelsForm tablets = midForm(QStringLiteral("10"), QStringLiteral("3"));
    tablets.unitKey = QStringLiteral("tablet");
    tablets.packNameKey = QStringLiteral("box");
    EXPECT_EQ(levelTemplate(tablets), LevelTemplate::boxStripTablet);

    // With the flag set, the current unit limits the choice: "box" allows just the plain box,
    // while "smallbox" and "strip" can still move to a finer template. With it unset, even "kg"
    // may switch.
    EXPECT_TRUE(templateAllowed(QStringLiteral("box"), LevelTemplate::boxOnly, true));
    EXPECT_FALSE(templateAllowed(QStringLiteral("box"), LevelTemplate::boxStrip, true));
    EXPECT_FALSE(templateAllowed(QStringLiteral("box"), LevelTemplate::boxStripTablet, true));
    EXPECT_TRUE(templateAllowed(QStringLiteral("smallbox"), LevelTemplate::boxStrip, true));
    EXPECT_TRUE(templateAllowed(QStringLiteral("strip"), LevelTemplate::boxStripTablet, true));
    EXPECT_TRUE(templateAllowed(QStringLiteral("kg"), LevelTemplate::boxStrip, false));
    EXPECT_EQ(boxOnlyUnit(QStringLiteral("box"), true), QStringLiteral("box"));
    EXPECT_EQ(boxOnlyUnit(QStringLiteral("box"), false), QStringLiteral("smallbox"));

    LevelsForm form;
    form.unitKey = QStringLiteral("smallbox");
    form.barcode = QStringLiteral(" 123 ");
    form.sell = QStringLiteral("5000");
    // The pack takes over as the unit of sale, so the barcode and price entered for the former
    // unit go with it and their old fields are emptied. Otherwise a single strip would carry the
    // price of the whole box.
    const AppliedTemplate applied = applyLevelTemplate(form, LevelTemplate::boxStrip, QStringLiteral("smallbox"));
    EXPECT_EQ(applied.form.unitKey, QStringLiteral("strip"));
    EXPECT_TRUE(applied.form.packOn);
    EXPECT_EQ(applied.form.packNameKey, QStringLiteral("box"));
    EXPECT_EQ(applied.form.saleUnit, QStringLiteral("pack"));
    EXPECT_EQ(applied.form.packBarcode, QStringLiteral("123"));
    EXPECT_TRUE(applied.form.barcode.isEmpty());
    EXPECT_EQ(applied.form.packSell, QStringLiteral("5000"));
    EXPECT_TRUE(applied.form.sell.isEmpty());
    ASSERT_TRUE(applied.moved);
    EXPECT_TRUE(applied.moved->barcodeMoved);
    EXPECT_TRUE(applied.moved->priceMoved);
    const LevelsForm undone = undoMoveToPack(applied.form, *applied.moved);
    // The pack got the trimmed "123", but undo brings back the text as typed, spaces included.
    // That works because the move record keeps the original.
    EXPECT_EQ(undone.barcode, QStringLiteral(" 123 "));
    EXPECT_EQ(undone.sell, QStringLiteral("5000"));
    EXPECT_TRUE(undone.packBarcode.isEmpty());
    // Undo returns the moved barcode and price only; the template's new unit stays in place.
    EXPECT_EQ(undone.unitKey, QStringLiteral("strip"));

    // Back to a box alone: no pack, nothing moves, the middle fields are emptied.
    const AppliedTemplate back = applyLevelTemplate(tablets, LevelTemplate::boxOnly, QStringLiteral("smallbox"));
    EXPECT_FALSE(back.form.packOn);
    EXPECT_FALSE(back.form.midOn);
    EXPECT_TRUE(back.form.midQty.isEmpty());
    EXPECT_EQ(back.form.saleUnit, QStringLiteral("base"));
    EXPECT_FALSE(back.moved);
}

TEST(LevelsForm, UnitsAndUnitChanges)
{
    // The same unit gets different pack names depending on the flag. A unit such as "kg" has no
    // counterpart among the levels and gives an empty result.
    EXPECT_EQ(levelNameForUnit(QStringLiteral("pack"), true), QStringLiteral("box"));
    EXPECT_EQ(levelNameForUnit(QStringLiteral("pack"), false), QStringLiteral("packet"));
    EXPECT_EQ(levelNameForUnit(QStringLiteral("box"), false), QStringLiteral("carton"));
    EXPECT_EQ(levelNameForUnit(QStringLiteral("smallbox"), false), QStringLiteral("box"));
    EXPECT_EQ(levelNameForUnit(QStringLiteral("dozen"), false), QStringLiteral("dozen"));
    EXPECT_EQ(levelNameForUnit(QStringLiteral("kg"), false), std::nullopt);
    EXPECT_TRUE(isLevelUnit(QStringLiteral("bag")));
    EXPECT_FALSE(isLevelUnit(QStringLiteral("piece")));

    Levels boxOf30;
    boxOf30.pack = Pack { 30, QStringLiteral("box"), std::nullopt };
    // The target unit "pack" finds the level named "box", so the change is a conversion by 30 and
    // goes ahead despite the amount of 5000.
    EXPECT_EQ(unitChangeDecision(boxOf30, QStringLiteral("tablet"), QStringLiteral("pack"), false, 5000),
        (UnitChangeDecision { UnitChangeDecisionKind::convert, 30, QStringLiteral("pack") }));
    // Without a matching level there is no factor to convert by. The change is then free only if
    // the amount is 0 and the flag is unset; either one alone blocks it.
    EXPECT_EQ(unitChangeDecision({}, QStringLiteral("piece"), QStringLiteral("kg"), false, 5000).kind,
        UnitChangeDecisionKind::blocked);
    EXPECT_EQ(unitChangeDecision({}, QStringLiteral("piece"), QStringLiteral("kg"), false, 0).kind,
        UnitChangeDecisionKind::free);
    EXPECT_EQ(unitChangeDecision({}, QStringLiteral("piece"), QStringLiteral("kg"), true, 0).kind,
        UnitChangeDecisionKind::blocked);
    // An unchanged unit is recognised before the blocking conditions are looked at, so saving the
    // form again is never refused.
    EXPECT_EQ(unitChangeDecision({}, QStringLiteral("kg"), QStringLiteral("kg"), true, 10).kind,
        UnitChangeDecisionKind::same);
    Levels stripMid = boxOf30;
    stripMid.mid = Pack { 10, QStringLiteral("strip"), std::nullopt };
    // "strip" matches the middle level, so the factor is its 10 and not the pack's 30.
    EXPECT_EQ(unitChangeDecision(stripMid, QStringLiteral("tablet"), QStringLiteral("strip"), false, 1000),
        (UnitChangeDecision { UnitChangeDecisionKind::convert, 10, QStringLiteral("mid") }));
}

} // namespace
} // namespace levels_form_test
} // namespace tarlex
