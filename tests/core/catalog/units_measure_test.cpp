#include "core/catalog/measure.h"
#include "core/catalog/units.h"
#include "core/errors.h"
#include "core/search_text.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tarlex {
namespace units_measure_test {
namespace {

// Row of a unit with a name of its own: it has no built-in key but a name and a creation time, the
// reverse of what builtinSwitch fills in.
StoreUnitRef custom(const QString& id, const QString& name, int64_t created, bool active = true)
{
    return StoreUnitRef { id, std::nullopt, name, false, active, created };
}

// Row that turns a built-in unit on or off. Its id has the form builtinUnitRowId gives for store
// s1, such as s1-unit-kg, while the unit itself is known by the bare key.
StoreUnitRef builtinSwitch(const QString& key, bool active)
{
    return StoreUnitRef { QStringLiteral("s1-unit-") + key, key, std::nullopt, false, active, std::nullopt };
}

TEST(SearchText, NormalizeFoldsArabicVariantsDigitsAndSpace)
{
    struct Case {
        QString in;
        QString out;
    };
    // In the first case a no-break space and a plain space become one space. The Arabic cases fold
    // alef with hamza to bare alef, teh marbuta to heh and alef maksura to yeh, so that spelling
    // variants meet; tatweel, vowel marks and direction marks vanish. Arabic-Indic and Persian
    // digits may be mixed, and the Arabic decimal sign becomes a point, which gives 123.5.
    const Case cases[] = {
        { QStringLiteral("  Tea\u00A0 Cup \t"), QStringLiteral("tea cup") },
        { QStringLiteral("\u0623\u062D\u0645\u062F"), QStringLiteral("\u0627\u062D\u0645\u062F") },
        { QStringLiteral("\u0645\u062F\u0631\u0633\u0629"), QStringLiteral("\u0645\u062F\u0631\u0633\u0647") },
        { QStringLiteral("\u0639\u0644\u0649"), QStringLiteral("\u0639\u0644\u064A") },
        { QStringLiteral("\u0661\u0662\u06F3\u066B\u0665"), QStringLiteral("123.5") },
        { QStringLiteral("\u0643\u0640\u0640\u062A\u064E\u0627\u0628\u200F"),
            QStringLiteral("\u0643\u062A\u0627\u0628") },
        { QStringLiteral("\u06A9\u06BE"), QStringLiteral("\u0643\u0647") },
        { QStringLiteral("\U0001F600 A"), QStringLiteral("\U0001F600 a") },
        // Trailing white space outside the folded set is trimmed too; at the start it stays.
        { QStringLiteral("Tea \u2003"), QStringLiteral("tea") },
        { QStringLiteral("Tea\u3000\u200F"), QStringLiteral("tea") },
        { QStringLiteral("\u2003Tea"), QStringLiteral("\u2003tea") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(normalizeSearch(c.in), c.out);
    }
    // A lone surrogate is kept, not replaced.
    const QString lone = QString(QChar(0xD83D));
    // The surrogate stands between two letters that change, so folding has to go on past it.
    EXPECT_EQ(normalizeSearch(QStringLiteral("A") + lone + QStringLiteral("\u0623")),
        QStringLiteral("a") + lone + QStringLiteral("\u0627"));
    EXPECT_EQ(cleanUnitName(lone + QStringLiteral("\u200FSack")), lone + QStringLiteral("Sack"));
    // Names come first, then the other texts, joined by one space. The blank second argument adds
    // nothing, not even an extra space between tea and 123.
    EXPECT_EQ(buildProductSearch(
                  { { QStringLiteral("ar"), QStringLiteral("شاي") }, { QStringLiteral("en"), QStringLiteral("Tea") } },
                  QStringLiteral("  "), QStringLiteral("123"), QStringLiteral("SKU-1")),
        QStringLiteral("شاي tea 123 sku-1"));
    // Without names the text must not start with a separator.
    EXPECT_EQ(buildProductSearch({}, QStringLiteral("Paracetamol"), std::nullopt), QStringLiteral("paracetamol"));
}

TEST(Units, Definitions)
{
    EXPECT_EQ(builtinUnitKeys().size(), 39U);
    EXPECT_EQ(builtinUnitKeys().back(), QStringLiteral("sheet"));
    // The unit ids follow the keys' order; keys compare exactly; only five units are measured.
    QStringList measured;
    for (size_t i = 0; i < builtinUnitKeys().size(); ++i) {
        const QString& key = builtinUnitKeys()[i];
        // The index is cast straight to the enum, so a key inserted in the list without an
        // enumerator at the same place shifts the ids behind it and fails here.
        EXPECT_EQ(builtinUnitId(key), static_cast<BuiltinUnitId>(i)) << key.toStdString();
        if (unitDef(key, {}).measured)
            measured << key;
    }
    EXPECT_EQ(measured, QStringList({ "kg", "g", "liter", "ml", "meter" }));
    EXPECT_EQ(builtinUnitId(QStringLiteral("Piece")), std::nullopt);
    EXPECT_EQ(builtinUnitId(QStringLiteral("u-7")), std::nullopt);
    EXPECT_EQ(unitDef(QStringLiteral("kg"), {}),
        (UnitDef { QStringLiteral("kg"), UnitKind::builtin, true, QStringLiteral("kg"), std::nullopt }));
    EXPECT_EQ(unitDef(QStringLiteral("box"), {}),
        (UnitDef { QStringLiteral("box"), UnitKind::builtin, false, std::nullopt, std::nullopt }));
    const QString id = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b");
    // The row is inactive, yet the definition still carries its kind and name, so a product that
    // uses a retired unit can still show it.
    const UnitDef sack = unitDef(id, { custom(id, QStringLiteral("Sack"), 1, false) });
    EXPECT_EQ(sack.kind, UnitKind::custom);
    EXPECT_EQ(sack.name, QStringLiteral("Sack"));
    // The id of a switch row is not a unit key. Even with that row in the list, looking it up
    // gives unknown instead of tablet.
    EXPECT_EQ(unitDef(QStringLiteral("s1-unit-tablet"), { builtinSwitch(QStringLiteral("tablet"), true) }).kind,
        UnitKind::unknown);
    // The default object type of nlohmann::json sorts its keys, which would put decimal first. The
    // text expected here starts with key, so toJson has to keep the order of insertion, and an
    // absent measured unit is written as null rather than left out.
    EXPECT_EQ(sack.toJson().dump(),
        R"({"key":")" + id.toStdString() + R"(","kind":"custom","decimal":false,"measured":null,"name":"Sack"})");

    EXPECT_EQ(legacyUnitKey(QStringLiteral("tablet")), QStringLiteral("piece"));
    EXPECT_EQ(legacyUnitKey(QStringLiteral("meter")), QStringLiteral("meter"));
    // Hex digits may be upper case, but g is no hex digit. The newline case matters because a
    // regular expression ending in $ can also match before a final line break, so the check must
    // cover the whole string.
    EXPECT_TRUE(isCustomUnitIdShape(QStringLiteral("0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B")));
    EXPECT_FALSE(isCustomUnitIdShape(QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5g")));
    EXPECT_FALSE(isCustomUnitIdShape(id + QStringLiteral("\n")));
    EXPECT_EQ(builtinUnitRowId(QStringLiteral("s1"), QStringLiteral("kg")), QStringLiteral("s1-unit-kg"));
}

TEST(Units, NamesAndCollisions)
{
    // Unlike normalizeSearch, cleaning keeps the letter case. The direction mark goes, the run of
    // spaces becomes one, and the wide space at the end is trimmed.
    EXPECT_EQ(cleanUnitName(QStringLiteral("  Big\u200F  Sack \u3000")), QStringLiteral("Big Sack"));
    // Length counts code points: the first character takes two UTF-16 units, so QString::size()
    // would say 4.
    EXPECT_EQ(unitNameLength(QString::fromUcs4(U"\U0001F4E6ab")), 3);

    const std::vector<StoreUnitRef> refs
        = { custom(QStringLiteral("u1"), QStringLiteral("Sack"), 1), builtinSwitch(QStringLiteral("kg"), false) };
    // Names are compared in normalized form, so case and a trailing space do not make a new name.
    // Passing the id of the unit being edited leaves its own row out, which lets u1 keep the name
    // Sack.
    EXPECT_TRUE(unitNameTaken(QStringLiteral("sack "), refs, {}, std::nullopt));
    EXPECT_FALSE(unitNameTaken(QStringLiteral("Sack"), refs, {}, QStringLiteral("u1")));
    // A blank name is not reported as taken, even though the label list holds an empty text that
    // would equal it.
    EXPECT_FALSE(unitNameTaken(QStringLiteral("  "), refs, { QStringLiteral("") }, std::nullopt));
    EXPECT_TRUE(unitNameTaken(QStringLiteral("Piece"), refs, { QStringLiteral("piece") }, std::nullopt));
}

TEST(Units, OfferedUnits)
{
    // kg is a default but switched off, box is no default but switched on, u0 is inactive, and u9
    // has neither a built-in key nor a name to show. u2 and u1 share the creation time 20 and come
    // out in reverse, so ties do not keep the row order.
    const std::vector<StoreUnitRef> refs = {
        builtinSwitch(QStringLiteral("kg"), false),
        builtinSwitch(QStringLiteral("box"), true),
        custom(QStringLiteral("u2"), QStringLiteral("Sack"), 20),
        custom(QStringLiteral("u1"), QStringLiteral("Crate"), 20),
        custom(QStringLiteral("u0"), QStringLiteral("Old"), 5, false),
        StoreUnitRef { QStringLiteral("u9"), std::nullopt, std::nullopt, false, true, std::nullopt },
    };
    // Built-in units come before custom ones. tablet gets in through the third argument, with no
    // row and no place among the defaults.
    const std::vector<QString> expected = { QStringLiteral("piece"), QStringLiteral("box"), QStringLiteral("tablet"),
        QStringLiteral("u1"), QStringLiteral("u2") };
    EXPECT_EQ(
        activeUnits({ QStringLiteral("piece"), QStringLiteral("kg") }, refs, { QStringLiteral("tablet") }), expected);
    EXPECT_EQ(offeredUnits({}, {}, {}, std::nullopt), std::vector<QString> { QStringLiteral("piece") });
    // hour is in neither the defaults nor the rows; as the last argument it is appended, so that a
    // selection already made stays in the list.
    EXPECT_EQ(offeredUnits({ QStringLiteral("piece") }, {}, {}, QStringLiteral("hour")),
        (std::vector<QString> { QStringLiteral("piece"), QStringLiteral("hour") }));

    // piece is not among the offered units, so the first offered one is taken.
    EXPECT_EQ(startUnitFor({ QStringLiteral("kg"), QStringLiteral("g") }, QStringLiteral("piece"), std::nullopt),
        QStringLiteral("kg"));
    // With nothing offered there is no list to check against: the second argument is returned and
    // the third is ignored.
    EXPECT_EQ(startUnitFor({}, QStringLiteral("piece"), QStringLiteral("kg")), QStringLiteral("piece"));
    EXPECT_EQ(startUnitFor({ QStringLiteral("kg"), QStringLiteral("g") }, QStringLiteral("piece"), QStringLiteral("g")),
        QStringLiteral("g"));
}

// The flag decides the last resort when neither text yields a unit: false keeps the existing unit,
// true gives piece. The same unusable key and blank text therefore end as kg in one call and as
// piece in the other.
TEST(Units, ResolveImportedUnit)
{
    const QSet<QString> known = { QStringLiteral("u1") };
    EXPECT_EQ(resolveProductUnit(known, false, std::nullopt, QStringLiteral("box"), QStringLiteral("box")),
        QStringLiteral("box"));
    EXPECT_EQ(resolveProductUnit(known, false, QStringLiteral("nonsense"), QStringLiteral(""), QStringLiteral("kg")),
        QStringLiteral("kg"));
    EXPECT_EQ(resolveProductUnit(known, true, QStringLiteral("nonsense"), QStringLiteral(""), QStringLiteral("kg")),
        QStringLiteral("piece"));
    // Spaces around an id are removed before the lookup; u1 is accepted because the known set
    // holds it.
    EXPECT_EQ(resolveProductUnit(known, true, QStringLiteral(" u1 "), QStringLiteral(""), std::nullopt),
        QStringLiteral("u1"));
    // A legacy record writes "piece" for a tablet product: the existing unit stays.
    EXPECT_EQ(resolveProductUnit(known, false, std::nullopt, QStringLiteral("piece"), QStringLiteral("tablet")),
        QStringLiteral("tablet"));
    EXPECT_EQ(
        resolveProductUnit(known, true, std::nullopt, QStringLiteral(" "), std::nullopt), QStringLiteral("piece"));
    // crate is neither built-in nor known, so the text is dropped rather than kept as a unit that
    // could not be resolved.
    EXPECT_EQ(
        resolveProductUnit(known, true, std::nullopt, QStringLiteral("crate"), std::nullopt), QStringLiteral("piece"));
}

TEST(Measure, InputRules)
{
    EXPECT_TRUE(isMeasured(QStringLiteral("meter")));
    EXPECT_FALSE(isMeasured(QStringLiteral("piece")));
    EXPECT_EQ(inputUnit(QStringLiteral("kg")), QStringLiteral("g"));
    EXPECT_EQ(stepSize(QStringLiteral("liter")), 100);
    EXPECT_EQ(stepButtons(QStringLiteral("meter")), (std::vector<double> { 0.5, 1, 5, 10 }));
    EXPECT_TRUE(inputAllowsDecimal(QStringLiteral("meter")));

    // EXPECT_EQ compares doubles exactly, without tolerance, so conversions must land on the same
    // double as the literal: 1.23456 is rounded to three places and has to equal 1.235.
    EXPECT_EQ(inputFromQuantity(QStringLiteral("kg"), 0.75), 750);
    EXPECT_EQ(inputFromQuantity(QStringLiteral("kg"), 1.25), 1250);
    EXPECT_EQ(inputFromQuantity(QStringLiteral("meter"), 2.0), 2);
    EXPECT_EQ(inputFromQuantity(QStringLiteral("meter"), 1.23456), 1.235);
    // NaN is neither below nor above zero, so a plain range check would let it through; it has to
    // end as 0.
    EXPECT_EQ(inputFromQuantity(QStringLiteral("g"), std::nan("")), 0);
    EXPECT_EQ(quantityFromInput(QStringLiteral("kg"), 250), 0.25);
    EXPECT_EQ(quantityFromInput(QStringLiteral("g"), -5), 0);
    // The number on a label counts the small unit: 150 centimetres are 1.5 m and 1234 grams are
    // 1.234 kg. For meter this differs from typed input, which is already in metres.
    EXPECT_EQ(quantityFromLabel(QStringLiteral("meter"), 150), 1.5);
    EXPECT_EQ(quantityFromLabel(QStringLiteral("kg"), 1234), 1.234);
    EXPECT_EQ(quantityFromLabel(QStringLiteral("kg"), 0), 0);
    // 1.2345 is 1234.5 thousandths, and the half is rounded up.
    EXPECT_EQ(quantityToMilli(1.2345), 1235);

    try {
        // EXPECT_THROW would check the type alone; the catch block also reads the argument name
        // and the German message. FAIL is reached when the call returns normally.
        stepSize(QStringLiteral("piece"));
        FAIL() << "expected an ArgumentError";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("unit"));
        EXPECT_EQ(e.message(), QStringLiteral("Keine gemessene Einheit"));
    }
}

TEST(Measure, Formatting)
{
    // kg is padded to three decimals. In German the comma is the decimal mark, so 1,500 still
    // means one and a half kilograms.
    EXPECT_EQ(formatQuantity(QStringLiteral("kg"), QStringLiteral("en"), 1.5), QStringLiteral("1.500"));
    EXPECT_EQ(formatQuantity(QStringLiteral("piece"), QStringLiteral("en"), 2), QStringLiteral("2"));
    EXPECT_EQ(formatQuantity(QStringLiteral("kg"), QStringLiteral("de"), 1.5), QStringLiteral("1,500"));
    const UnitDef decimalCustom { QStringLiteral("u1"), UnitKind::custom, true, std::nullopt, QStringLiteral("Sack") };
    // A decimal unit that is not measured shows the digits it has, without padding to three
    // places, whereas box allows no decimals and shows 2.25 as 2.
    EXPECT_EQ(formatQuantityFor(decimalCustom, QStringLiteral("en"), 2.25), QStringLiteral("2.25"));
    EXPECT_EQ(formatQuantityFor(unitDef(QStringLiteral("box"), {}), QStringLiteral("en"), 2.25), QStringLiteral("2"));
}

} // namespace
} // namespace units_measure_test
} // namespace tarlex
