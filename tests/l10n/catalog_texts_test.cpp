// The catalog's rule texts against the real catalogue: every input error, stock level and
// offer failure code has its message in every language, and stock amounts read with the
// catalogue's unit and pack names.
#include "l10n/app_locale.h"
#include "l10n/catalog_texts.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace catalog_texts_test {
namespace {

// U+2066 and U+2069, the left-to-right isolate and its closing mark. The stock phrases below
// expect the pair around the number alone, with the unit or pack name outside it.
const QString LRI = QString(QChar(0x2066));
const QString PDI = QString(QChar(0x2069));

// English is held to exact wording for a few codes; the loop then checks every listed language by
// comparison alone, so a reworded translation does not break it.
TEST(CatalogTexts, EveryCodeHasItsMessage)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    // No error gives no text at all, unlike a missing offer failure code, which still gives the
    // generic message.
    EXPECT_EQ(inputErrorText(en, std::nullopt), std::nullopt);
    EXPECT_EQ(inputErrorText(en, InputError::required), QStringLiteral("This field is required."));
    EXPECT_EQ(inputErrorText(en, InputError::notWhole), QStringLiteral("Enter a whole number."));
    EXPECT_EQ(inputErrorText(en, InputError::duplicate), QStringLiteral("This barcode appears twice in the form."));
    EXPECT_EQ(stockLevelLabel(en, StockLevel::inactive), QStringLiteral("Hidden"));
    EXPECT_EQ(stockLevelLabel(en, StockLevel::untracked), QStringLiteral("Not counted"));
    EXPECT_EQ(offerErrorText(en, QStringLiteral("promoUsed")),
        QStringLiteral("Sales used this offer — it can only be stopped."));
    // A code without a message of its own falls back to the generic one, which is what lets the
    // loop below detect an untranslated code.
    EXPECT_EQ(offerErrorText(en, QStringLiteral("promoInvalid")), en.commonErrorGeneric());
    EXPECT_EQ(offerErrorText(en, std::nullopt), en.commonErrorGeneric());

    for (const QString& code : { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
             QStringLiteral("en"), QStringLiteral("de") }) {
        SCOPED_TRACE(code.toStdString());
        const AppLocalizations l = lookupAppLocalizations(AppLocale(code));
        // A set drops repeats, so eight entries for eight errors means no two share a message.
        QSet<QString> texts;
        for (InputError error :
            { InputError::required, InputError::invalidNumber, InputError::invalidAmount, InputError::notPositive,
                InputError::notWhole, InputError::negative, InputError::percentRange, InputError::duplicate })
            texts.insert(inputErrorText(l, error).value_or(QString()));
        EXPECT_EQ(texts.size(), 8);
        // The size alone would miss a single absent message, since value_or turns it into one
        // empty string that counts as an entry.
        EXPECT_FALSE(texts.contains(QString()));
        for (const char* failure : { "forbidden", "promoPercentInvalid", "amountPositive", "promoCurrencyMixed",
                 "promoEndBeforeStart", "promoNoProducts", "promoMissing", "promoUsed", "couponNotCoupon",
                 "couponCodeInvalid", "couponCodeTaken", "couponCountInvalid", "couponLimitInvalid" })
            EXPECT_NE(offerErrorText(l, QString::fromLatin1(failure)), l.commonErrorGeneric()) << failure;
        EXPECT_FALSE(l.promotionsStatusActive().isEmpty());
        EXPECT_FALSE(l.promotionsStatusEnded().isEmpty());
    }
}

TEST(CatalogTexts, StockWithUnitAndPackNames)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    const QString custom = QStringLiteral("0190a1b2-0000-7000-8000-000000000001");
    // One name is padded with spaces and one is only spaces: the first must come out trimmed, the
    // second must give way to the catalogue's word for a piece.
    const UnitText units({ StoreUnitRef { custom, std::nullopt, QStringLiteral(" Bunch "), true, true, 1 },
        StoreUnitRef { QStringLiteral("blank"), std::nullopt, QStringLiteral("  "), false, true, 2 } });
    EXPECT_EQ(units.shortName(en, custom), QStringLiteral("Bunch"));
    EXPECT_EQ(units.label(en, QStringLiteral("blank")), en.commonUnitPiece());
    // With no store units loaded, an unknown id reads as a piece too.
    EXPECT_EQ(UnitText().shortName(en, custom), en.commonUnitPieceShort());

    // Amounts are in thousandths of a unit: 2500 reads 2.5, and -3000 reads -3 with its minus
    // inside the isolate.
    EXPECT_EQ(stockPhrase(en, QStringLiteral("en"), units, custom, 2500), LRI + "2.5" + PDI + " Bunch");
    EXPECT_EQ(stockPhrase(en, QStringLiteral("en"), units, QStringLiteral("piece"), -3000),
        LRI + "-3" + PDI + " " + en.commonUnitPieceShort());

    Levels levels;
    // 30000 is 30 pieces; with 12 to a crate that makes 2 crates and 6 pieces over.
    levels.pack = Pack { 12, QStringLiteral("custom"), QStringLiteral("Crate") };
    EXPECT_EQ(levelStockText(en, QStringLiteral("en"), levels, 30000, QStringLiteral("piece"), units),
        LRI + "2" + PDI + " Crate + " + LRI + "6" + PDI + " " + en.commonUnitPieceShort());
    // 12000 is exactly one carton, so no loose pieces are named. Without a custom name the pack
    // takes the catalogue's.
    levels.pack = Pack { 12, QStringLiteral("carton"), std::nullopt };
    EXPECT_EQ(levelStockText(en, QStringLiteral("en"), levels, 12000, QStringLiteral("piece"), units),
        LRI + "1" + PDI + " " + en.packNameCarton());
    // Without a pack there is no pack text, not a plain count of pieces.
    EXPECT_EQ(levelStockText(en, QStringLiteral("en"), Levels {}, 12000, QStringLiteral("piece"), units), std::nullopt);
}

TEST(CatalogTexts, OfferTitlesDiscountsAndRanges)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    const QString percent = QStringLiteral("percent");
    EXPECT_EQ(offerTitle(en, QStringLiteral("  Eid  "), percent, 1500, QString()), QStringLiteral("Eid"));
    // A blank name gives way to the discount itself. Percentages are in hundredths of a percent,
    // so 1500 reads 15%.
    EXPECT_EQ(offerTitle(en, QStringLiteral("   "), percent, 1500, QString()), QStringLiteral("15% off"));
    EXPECT_EQ(offerTitle(en, std::nullopt, QStringLiteral("amount"), std::nullopt, QStringLiteral("IQD 500")),
        QStringLiteral("IQD 500 off"));
    EXPECT_EQ(offerDiscountText(en, percent, 1000, QString()), QString::fromUtf8("−10%"));

    PromotionRule rule;
    rule.startsAt = 1'709'285'400'000; // 2024-03-01 09:30 UTC
    // The zone is passed in, so the expected times hold whatever zone the test machine is set to.
    const ZoneSetting utc = QStringLiteral("UTC");
    EXPECT_EQ(offerRangeText(en, rule, QStringLiteral("en"), utc), QString::fromUtf8("From 01.03.2024 09:30 · no end"));
    // The planned end is 03.03.2024 09:30, well apart from the stop at 10:30 on the first day, so
    // the expected text shows which of the two was used.
    rule.endsAt = rule.startsAt + 2 * 86'400'000;
    rule.endedAt = rule.startsAt + 3'600'000; // stopped an hour in: the stop is the end
    EXPECT_EQ(
        offerRangeText(en, rule, QStringLiteral("en"), utc), QStringLiteral("01.03.2024 09:30 to 01.03.2024 10:30"));
}

} // namespace
} // namespace catalog_texts_test
} // namespace tarlex
