// The labels against the real catalogue and the real unit rules: every label member the
// labels read must exist in the generated catalogue, and each key must show its own message
// in every language.
#include "core/catalog/units.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "l10n/month_names.h"
#include "support/plain_text.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <string>

namespace tarlex {
namespace labels_catalogue_test {
namespace {

// One sample key per label is enough here, except for units and months, which run through all
// their keys. The checks mostly ask for a text that is not empty; which message belongs to which
// key is pinned by the table tests further down.
TEST(LabelsWithTheCatalogue, EveryLabelResolvesInEveryLanguage)
{
    // The unit has an id and no built-in key, so it is the store's own. Its name is padded with
    // spaces on purpose: the lookup below expects "Sack" and so proves the trimming.
    const std::vector<StoreUnitRef> units
        = { StoreUnitRef { QStringLiteral("u-1"), std::nullopt, QStringLiteral(" Sack "), false, true, std::nullopt } };
    // The codes are written out, while allLanguages() takes its list from supportedLocales(). A
    // language added to the catalogue does not enter this loop by itself.
    for (const QString& code : { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
             QStringLiteral("en"), QStringLiteral("de") }) {
        // EXPECT checks carry on after a failure, so the trace is what tells which language and,
        // with the inner one, which unit a failure belongs to.
        SCOPED_TRACE(code.toStdString());
        const AppLocalizations l = lookupAppLocalizations(AppLocale(code));
        for (const QString& key : builtinUnitKeys()) {
            SCOPED_TRACE(key.toStdString());
            EXPECT_FALSE(unitLabel(l, key).isEmpty());
            EXPECT_FALSE(unitShortLabel(l, key).isEmpty());
            // Without the last argument unitText() gives the full form. A built-in key gets its
            // catalogue name even though a list of store units is passed along.
            EXPECT_EQ(unitText(l, key, units), unitLabel(l, key));
        }
        // A store's own name is shown as typed, apart from the outer spaces, so the expected text
        // is the same in each language.
        EXPECT_EQ(unitText(l, QStringLiteral("u-1"), units), QStringLiteral("Sack"));
        // A key that is neither built in nor an id in the list falls back to the piece; it is not
        // shown raw and does not give an empty text.
        EXPECT_EQ(unitText(l, QStringLiteral("missing"), units), l.commonUnitPiece());
        EXPECT_FALSE(packName(l, QStringLiteral("carton"), std::nullopt).isEmpty());
        EXPECT_FALSE(stockMovementLabel(l, QStringLiteral("PURCHASE")).isEmpty());
        EXPECT_FALSE(paymentMethodLabel(l, QStringLiteral("cash")).isEmpty());
        EXPECT_FALSE(paymentStatusLabel(l, QStringLiteral("partial")).isEmpty());
        EXPECT_FALSE(ledgerEntryLabel(l, QStringLiteral("SALE")).isEmpty());
        EXPECT_FALSE(businessTypeLabel(l, QStringLiteral("PHARMACY")).isEmpty());
        EXPECT_FALSE(storeRoleLabel(l, QStringLiteral("OWNER")).isEmpty());
        EXPECT_FALSE(expenseCategoryLabel(l, QStringLiteral("rent")).isEmpty());
        EXPECT_FALSE(payrollTypeLabel(l, QStringLiteral("ADVANCE")).isEmpty());
        EXPECT_FALSE(payrollSalaryLabel(l, QStringLiteral("MONTHLY")).isEmpty());
        // Months count from 1, so the loop runs from 1 to 12 inclusive.
        for (int month = 1; month <= 12; ++month) {
            SCOPED_TRACE(month);
            EXPECT_FALSE(monthName(l, month).isEmpty());
        }
    }
}

using Message = QString (AppLocalizations::*)() const;

// A stored key and the catalogue message it shows.
struct KeyMessage {
    // A plain pointer to a u"" literal keeps the tables simple. It must end in a zero character,
    // because QString::fromUtf16() is called without a length.
    const char16_t* key;
    // A member pointer, not a text, so that one row can be asked of every language's object. Only
    // messages without arguments fit the type, which is why packWithQty() and
    // payrollErrPayoutExists() are checked outside the tables.
    Message message;
};

// A unit needs two messages per key, so KeyMessage does not fit. Swapping the two columns
// compiles, as both have the same type, and shows up only where the two texts differ.
struct UnitRow {
    const char16_t* key;
    Message full;
    Message shortForm;
};

// Hands out a reference to a list that lives until the program ends, so callers may keep
// references to its elements across a loop.
const QList<AppLocalizations>& allLanguages()
{
    // Built on the first call and reused by all tests after that. The lambda is called on the
    // spot, which lets the list be filled step by step and still be const.
    static const QList<AppLocalizations> all = [] {
        QList<AppLocalizations> out;
        for (const AppLocale& locale : AppLocalizations::supportedLocales())
            out << lookupAppLocalizations(locale);
        return out;
    }();
    return all;
}

// For checks of fallbacks, where one language is enough to show the rule.
const AppLocalizations& english()
{
    static const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    return en;
}

// Each known key of a label shows its own message in every language: not empty, not the key.
void expectLabel(const char* name, const std::function<QString(const AppLocalizations&, const QString&)>& label,
    std::initializer_list<KeyMessage> rows)
{
    // Each row is checked once per language, so a table of eight rows gives eight rounds for every
    // supported language.
    for (const AppLocalizations& l : allLanguages()) {
        for (const KeyMessage& row : rows) {
            const QString key = QString::fromUtf16(row.key);
            // The label's name comes from the caller because the function object cannot tell which
            // label it wraps. A failure then reads like "paymentMethodLabel fib in de".
            SCOPED_TRACE(std::string(name) + " " + key.toStdString() + " in " + l.localeName().toStdString());
            const QString text = label(l, key);
            // The expected text is read from the catalogue itself. This pins which message a key
            // leads to, not the wording, so a translation can change without touching the tables.
            EXPECT_EQ(text, (l.*row.message)());
            // Needed besides the comparison above: if a translation were empty, both sides would
            // be empty and equal.
            EXPECT_FALSE(text.isEmpty());
            // Several labels give an unknown key back unchanged, as "KIOSK" shows further down, so
            // a text equal to the key would look like a missing case. The comparison minds upper
            // and lower case: "FIB" for the key "fib" passes.
            EXPECT_NE(text, key);
        }
    }
}

// Ties each built-in key to its full and short message, then checks the fallbacks and that no two
// units share a full name.
TEST(LabelsWithTheCatalogue, BuiltinUnits)
{
    using L = AppLocalizations;
    // A new built-in unit needs a row here, or the size check below stops the test. The order of
    // the rows does not matter, since they are looked up by key and not by position.
    const UnitRow rows[] = {
        { u"piece", &L::commonUnitPiece, &L::commonUnitPieceShort },
        { u"kg", &L::commonUnitKg, &L::commonUnitKgShort },
        { u"g", &L::commonUnitG, &L::commonUnitGShort },
        { u"liter", &L::commonUnitLiter, &L::commonUnitLiterShort },
        { u"ml", &L::commonUnitMl, &L::commonUnitMlShort },
        { u"box", &L::commonUnitBox, &L::commonUnitBoxShort },
        { u"pack", &L::commonUnitPack, &L::commonUnitPackShort },
        { u"meter", &L::commonUnitMeter, &L::commonUnitMeterShort },
        { u"tablet", &L::unitsTablet, &L::unitsTabletShort },
        { u"capsule", &L::unitsCapsule, &L::unitsCapsuleShort },
        { u"strip", &L::unitsStrip, &L::unitsStripShort },
        { u"smallbox", &L::unitsSmallbox, &L::unitsSmallboxShort },
        { u"bottle", &L::unitsBottle, &L::unitsBottleShort },
        { u"tube", &L::unitsTube, &L::unitsTubeShort },
        { u"ampoule", &L::unitsAmpoule, &L::unitsAmpouleShort },
        { u"vial", &L::unitsVial, &L::unitsVialShort },
        { u"sachet", &L::unitsSachet, &L::unitsSachetShort },
        { u"suppository", &L::unitsSuppository, &L::unitsSuppositoryShort },
        { u"syringe", &L::unitsSyringe, &L::unitsSyringeShort },
        { u"spray", &L::unitsSpray, &L::unitsSprayShort },
        { u"pen", &L::unitsPen, &L::unitsPenShort },
        { u"patch", &L::unitsPatch, &L::unitsPatchShort },
        { u"dozen", &L::unitsDozen, &L::unitsDozenShort },
        { u"pair", &L::unitsPair, &L::unitsPairShort },
        { u"set", &L::unitsSet, &L::unitsSetShort },
        { u"bag", &L::unitsBag, &L::unitsBagShort },
        { u"tray", &L::unitsTray, &L::unitsTrayShort },
        { u"bundle", &L::unitsBundle, &L::unitsBundleShort },
        { u"roll", &L::unitsRoll, &L::unitsRollShort },
        { u"portion", &L::unitsPortion, &L::unitsPortionShort },
        { u"plate", &L::unitsPlate, &L::unitsPlateShort },
        { u"meal", &L::unitsMeal, &L::unitsMealShort },
        { u"skewer", &L::unitsSkewer, &L::unitsSkewerShort },
        { u"cup", &L::unitsCup, &L::unitsCupShort },
        { u"glass", &L::unitsGlass, &L::unitsGlassShort },
        { u"pot", &L::unitsPot, &L::unitsPotShort },
        { u"hookah", &L::unitsHookah, &L::unitsHookahShort },
        { u"hour", &L::unitsHour, &L::unitsHourShort },
        { u"sheet", &L::unitsSheet, &L::unitsSheetShort },
    };
    // Every built-in unit has a row, and every row is a built-in unit.
    ASSERT_EQ(std::size(rows), builtinUnitKeys().size());
    for (const AppLocalizations& l : allLanguages()) {
        // The size check compares only the numbers of keys. Together with isBuiltinUnit() on each
        // row, and rows whose keys all differ, it shows that the table and the built-in keys are
        // the same set.
        for (const UnitRow& row : rows) {
            const QString key = QString::fromUtf16(row.key);
            SCOPED_TRACE(key.toStdString() + " in " + l.localeName().toStdString());
            EXPECT_TRUE(isBuiltinUnit(key));
            EXPECT_EQ(unitLabel(l, key), (l.*row.full)());
            EXPECT_EQ(unitShortLabel(l, key), (l.*row.shortForm)());
            // The true asks for the short form. The empty list shows that a built-in key needs no
            // store units to be resolved.
            EXPECT_EQ(unitText(l, key, std::vector<StoreUnitRef> {}, true), (l.*row.shortForm)());
            // A receipt names no unit for the piece, so receiptUnitLabel() returns an empty
            // optional there and cannot equal the full name. That case has its own check after the
            // loop.
            if (key != u"piece") {
                EXPECT_EQ(receiptUnitLabel(l, key, std::nullopt), (l.*row.full)());
            }
        }
    }
    // Keys are compared exactly; anything else is the piece.
    EXPECT_EQ(unitLabel(english(), QStringLiteral("Piece")), english().commonUnitPiece());
    // An id that is not built in gets the piece's label here, while receiptUnitLabel() gives no
    // label for the same id two checks below. The two fallbacks differ and must not be merged.
    EXPECT_EQ(unitShortLabel(english(), QStringLiteral("u-7")), english().commonUnitPieceShort());
    // For the piece the result stays empty even when a name is passed in.
    EXPECT_EQ(receiptUnitLabel(english(), QStringLiteral("piece"), QStringLiteral("Stück")), std::nullopt);
    // Without a name there is nothing to show for an unknown id, so the result is empty and not
    // the piece.
    EXPECT_EQ(receiptUnitLabel(english(), QStringLiteral("u-7"), std::nullopt), std::nullopt);
    // Every built-in unit has a full name of its own in every language.
    for (const AppLocalizations& l : allLanguages()) {
        SCOPED_TRACE(l.localeName().toStdString());
        // The set drops equal texts. If two units had the same full name in a language, it would
        // end up smaller than the number of keys.
        QSet<QString> names;
        for (const QString& key : builtinUnitKeys())
            names.insert(unitLabel(l, key));
        // Only full names have to differ; short forms are not held to this. The cast brings the
        // count of keys to the signed type that QSet::size() returns.
        EXPECT_EQ(names.size(), qsizetype(builtinUnitKeys().size()));
    }
}

// Every built-in unit has its forms after a count in every language: the one form is the short
// label itself, and the forms of Arabic's categories are words of their own, never empty.
TEST(LabelsWithTheCatalogue, EveryBuiltinUnitHasItsFormsAfterACount)
{
    for (const QString& code : { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
             QStringLiteral("en"), QStringLiteral("de") }) {
        // Built anew for each code, as this test too names its languages itself and does not go
        // through allLanguages().
        const AppLocalizations l = lookupAppLocalizations(AppLocale(code));
        for (const QString& key : builtinUnitKeys()) {
            SCOPED_TRACE(code.toStdString() + " " + key.toStdString());
            // Both sides are optionals, so this compares presence as well as text. With a count of
            // 1 the short label is used unchanged.
            EXPECT_EQ(builtinUnitCountLabel(l, key, 1), builtinUnitLabel(l, key, true));
            // The counts are picked for Arabic's plural categories: 0, 2, 3 and 11 fall under
            // zero, two, few and many, while 100 and 102 fall under other. 102 is there because it
            // ends in 2 and still must not be treated as the dual.
            for (const int64_t count : { 0, 2, 3, 11, 100, 102 }) {
                const std::optional<QString> form = builtinUnitCountLabel(l, key, count);
                // ASSERT and not EXPECT, because the next lines reach into the optional, which
                // must not be done when it is empty. A failure ends the whole test, not just this
                // round.
                ASSERT_TRUE(form.has_value());
                // Trimmed first, so a form made of spaces alone counts as empty too.
                EXPECT_FALSE(form->trimmed().isEmpty());
                EXPECT_FALSE(form->contains(QString::number(count))) << "the count stands before the unit";
            }
        }
        // Here an unknown key gives an empty optional, not the piece as in unitLabel(), so a
        // caller can tell that the unit is not built in and use another text.
        EXPECT_FALSE(builtinUnitCountLabel(l, QStringLiteral("u-own"), 2).has_value());
    }
}

// Covers the known pack keys, the fallback to the carton and the name a store types in for a
// custom pack.
TEST(LabelsWithTheCatalogue, Packs)
{
    using L = AppLocalizations;
    // The last two rows test the fallback. "custom" without a name and "Box" with a capital both
    // end at the carton, although "box" has a message of its own.
    const KeyMessage packs[] = {
        { u"carton", &L::packNameCarton }, { u"box", &L::packNameBox }, { u"packet", &L::packNamePacket },
        { u"dozen", &L::packNameDozen }, { u"bundle", &L::packNameBundle }, { u"bag", &L::packNameBag },
        { u"strip", &L::unitsPackNameStrip }, { u"custom", &L::packNameCarton }, // without a name of its own
        { u"Box", &L::packNameCarton }, // keys are compared exactly
    };
    for (const AppLocalizations& l : allLanguages()) {
        SCOPED_TRACE(l.localeName().toStdString());
        // These rows do not go through expectLabel(): packName() takes the custom name as a third
        // argument, and nothing here demands that the text differs from the key.
        for (const KeyMessage& p : packs) {
            SCOPED_TRACE(QString::fromUtf16(p.key).toStdString());
            const QString name = packName(l, QString::fromUtf16(p.key), std::nullopt);
            EXPECT_EQ(name, (l.*p.message)());
            EXPECT_FALSE(name.isEmpty());
        }
        // For the key "custom" the typed name wins, with its outer spaces removed: "  Crate "
        // becomes "Crate".
        EXPECT_EQ(packName(l, QStringLiteral("custom"), QStringLiteral("  Crate ")), u"Crate");
        // A name of spaces alone is empty after trimming and counts as no name, so the carton
        // appears again.
        EXPECT_EQ(packName(l, QStringLiteral("custom"), QStringLiteral("  ")), l.packNameCarton());
        // The quantity reaches the message as the plain text "12". Both sides come from the same
        // catalogue message, so any invisible characters it adds are equal on both and need no
        // stripping.
        EXPECT_EQ(packWithQtyLabel(l, 12, QStringLiteral("carton"), std::nullopt),
            l.packWithQty(l.packNameCarton(), QStringLiteral("12")));
        // Here the expected text is a literal, so the direction marks that a message may put
        // around its inserted values have to go first. Name and number then read the same in each
        // language, because "Crate" is the store's own word.
        EXPECT_EQ(test::withoutIsolates(packWithQtyLabel(l, 12, QStringLiteral("custom"), QStringLiteral("Crate"))),
            u"Crate (12)");
    }
}

// Ties the keys of each enumeration to their messages, label by label. The rules for unknown and
// absent keys follow at the end.
TEST(LabelsWithTheCatalogue, Enumerations)
{
    using L = AppLocalizations;
    // The lambda gives every label the one signature expectLabel() takes. dosageFormLabel() itself
    // accepts more, namely an absent key, which is checked after the tables.
    expectLabel("dosageFormLabel", [](const L& l, const QString& k) { return dosageFormLabel(l, k); },
        {
            { u"tablet", &L::dosageFormTablet },
            { u"capsule", &L::dosageFormCapsule },
            { u"syrup", &L::dosageFormSyrup },
            { u"drops", &L::dosageFormDrops },
            { u"cream", &L::dosageFormCream },
            { u"injection", &L::dosageFormInjection },
            { u"suppository", &L::dosageFormSuppository },
            { u"spray", &L::dosageFormSpray },
            { u"sachet", &L::dosageFormSachet },
            { u"other", &L::dosageFormOther },
        });
    // These keys are in capitals, unlike the payment keys below. Case is part of the key, so the
    // spelling in the table has to match the label's exactly.
    expectLabel("stockMovementLabel", [](const L& l, const QString& k) { return stockMovementLabel(l, k); },
        {
            { u"PURCHASE", &L::commonMovementPurchase },
            { u"SALE", &L::commonMovementSale },
            { u"RETURN", &L::commonMovementReturn },
            { u"ADJUSTMENT", &L::commonMovementAdjustment },
            { u"COUNT", &L::commonMovementCount },
            { u"TRANSFER", &L::commonMovementTransfer },
            { u"WASTE", &L::commonMovementWaste },
            { u"EXPIRED", &L::commonMovementExpired },
        });
    expectLabel("paymentMethodLabel", [](const L& l, const QString& k) { return paymentMethodLabel(l, k); },
        {
            { u"cash", &L::commonPaymentCash },
            { u"debt", &L::commonPaymentDebt },
            { u"fib", &L::commonPaymentFib },
            { u"zaincash", &L::commonPaymentZaincash },
            { u"qi", &L::commonPaymentQi },
            { u"card", &L::commonPaymentCard },
            { u"bank", &L::commonPaymentBank },
            { u"transfer", &L::commonPaymentTransfer },
        });
    // "debt" is also a payment method in the table above, with a different message. The key alone
    // does not decide the text; the label it is passed to does.
    expectLabel("paymentStatusLabel", [](const L& l, const QString& k) { return paymentStatusLabel(l, k); },
        {
            { u"open", &L::commonPaymentStatusOpen },
            { u"paid", &L::commonPaymentStatusPaid },
            { u"partial", &L::commonPaymentStatusPartial },
            { u"debt", &L::commonPaymentStatusDebt },
            { u"refunded", &L::commonPaymentStatusRefunded },
            { u"void", &L::commonPaymentStatusVoid },
        });
    // "ADJUSTMENT" is a stock movement as well, but a ledger entry has its own message for it.
    expectLabel("ledgerEntryLabel", [](const L& l, const QString& k) { return ledgerEntryLabel(l, k); },
        {
            { u"OPENING", &L::commonLedgerOpening },
            { u"CHARGE", &L::commonLedgerCharge },
            { u"PAYMENT", &L::commonLedgerPayment },
            { u"ADJUSTMENT", &L::commonLedgerAdjustment },
            { u"WRITE_OFF", &L::commonLedgerWriteOff },
            { u"MANUAL_CHARGE", &L::commonLedgerManualCharge },
            { u"CASH_OUT", &L::commonLedgerCashOut },
        });
    expectLabel("storeRoleLabel", [](const L& l, const QString& k) { return storeRoleLabel(l, k); },
        {
            { u"OWNER", &L::commonRoleOwner },
            { u"MANAGER", &L::commonRoleManager },
            { u"CASHIER", &L::commonRoleCashier },
        });
    // "other" is a known key with its own message here, not the fallback for unknown ones. The
    // dosage forms and the void reasons each have a separate "other" too.
    expectLabel("expenseCategoryLabel", [](const L& l, const QString& k) { return expenseCategoryLabel(l, k); },
        {
            { u"rent", &L::commonExpenseCategoryRent },
            { u"power", &L::commonExpenseCategoryPower },
            { u"water", &L::commonExpenseCategoryWater },
            { u"internet", &L::commonExpenseCategoryInternet },
            { u"transport", &L::commonExpenseCategoryTransport },
            { u"repair", &L::commonExpenseCategoryRepair },
            { u"hospitality", &L::commonExpenseCategoryHospitality },
            { u"other", &L::commonExpenseCategoryOther },
        });
    expectLabel("expenseVoidReasonLabel", [](const L& l, const QString& k) { return expenseVoidReasonLabel(l, k); },
        {
            { u"wrong_amount", &L::commonExpenseVoidWrongAmount },
            { u"duplicate", &L::commonExpenseVoidDuplicate },
            { u"other", &L::commonExpenseVoidOther },
        });
    expectLabel("payrollTypeLabel", [](const L& l, const QString& k) { return payrollTypeLabel(l, k); },
        {
            { u"advance", &L::payrollTypeAdvance },
            { u"bonus", &L::payrollTypeBonus },
            { u"penalty", &L::payrollTypePenalty },
        });
    expectLabel("payrollSalaryLabel", [](const L& l, const QString& k) { return payrollSalaryLabel(l, k); },
        {
            { u"monthly", &L::payrollSalaryMonthly },
            { u"daily", &L::payrollSalaryDaily },
            { u"hourly", &L::payrollSalaryHourly },
        });
    // "cashier" and "manager" in small letters are jobs on the payroll. The store roles "CASHIER"
    // and "MANAGER" go through another label to other messages.
    expectLabel("payrollJobLabel", [](const L& l, const QString& k) { return payrollJobLabel(l, k); },
        {
            { u"cashier", &L::payrollJobCashier },
            { u"manager", &L::payrollJobManager },
            { u"stock_keeper", &L::payrollJobStockKeeper },
            { u"cleaner", &L::payrollJobCleaner },
        });
    // These rows are not compared with a list of all types, as the units are. A new type has to be
    // added by hand, here and in the table of hints below.
    expectLabel("businessTypeLabel", [](const L& l, const QString& k) { return businessTypeLabel(l, k); },
        {
            { u"SUPERMARKET", &L::commonBusinessSupermarket },
            { u"PHARMACY", &L::commonBusinessPharmacy },
            { u"RETAIL", &L::commonBusinessRetail },
            { u"RESTAURANT", &L::commonBusinessRestaurant },
            { u"CAFE", &L::commonBusinessCafe },
            { u"BAKERY", &L::commonBusinessBakery },
            { u"ELECTRONICS", &L::commonBusinessElectronics },
            { u"SERVICE", &L::commonBusinessService },
            { u"PRINTING", &L::commonBusinessPrinting },
            { u"BUTCHER", &L::commonBusinessButcher },
            { u"HARDWARE", &L::commonBusinessHardware },
            { u"FABRIC", &L::commonBusinessFabric },
            { u"PERFUME", &L::commonBusinessPerfume },
            { u"STATIONERY", &L::commonBusinessStationery },
            { u"MOBILE", &L::commonBusinessMobile },
        });
    expectLabel("businessTypeHint", [](const L& l, const QString& k) { return businessTypeHint(l, k); },
        {
            { u"SUPERMARKET", &L::commonBusinessSupermarketHint },
            { u"PHARMACY", &L::commonBusinessPharmacyHint },
            { u"RETAIL", &L::commonBusinessRetailHint },
            { u"RESTAURANT", &L::commonBusinessRestaurantHint },
            { u"CAFE", &L::commonBusinessCafeHint },
            { u"BAKERY", &L::commonBusinessBakeryHint },
            { u"ELECTRONICS", &L::commonBusinessElectronicsHint },
            { u"SERVICE", &L::commonBusinessServiceHint },
            { u"PRINTING", &L::commonBusinessPrintingHint },
            { u"BUTCHER", &L::commonBusinessButcherHint },
            { u"HARDWARE", &L::commonBusinessHardwareHint },
            { u"FABRIC", &L::commonBusinessFabricHint },
            { u"PERFUME", &L::commonBusinessPerfumeHint },
            { u"STATIONERY", &L::commonBusinessStationeryHint },
            { u"MOBILE", &L::commonBusinessMobileHint },
        });

    // An absent dosage form shows as empty text. QString() is a null string, but Qt treats null
    // and empty strings as equal in comparisons.
    EXPECT_EQ(dosageFormLabel(english(), std::nullopt), QString());
    // The same unknown type gives two different results: its hint is empty, while its name on the
    // next line is the key itself, so the reader still sees something.
    EXPECT_EQ(businessTypeHint(english(), QStringLiteral("KIOSK")), QString());
    EXPECT_EQ(businessTypeLabel(english(), QStringLiteral("KIOSK")), u"KIOSK");
    // The brand is never translated.
    for (const AppLocalizations& l : allLanguages()) {
        SCOPED_TRACE(l.localeName().toStdString());
        // Here the wording is pinned as a literal, because the table above would accept a
        // translated brand as long as the label and the catalogue agreed.
        EXPECT_EQ(paymentMethodLabel(l, QStringLiteral("fib")), u"FIB");
    }
}

TEST(LabelsWithTheCatalogue, LanguageNamesAndPayrollErrors)
{
    using L = AppLocalizations;
    // "ku" leads to the same message as "ckb", and "KMR" in capitals is still recognised. Language
    // codes are thus normalised, unlike the label keys, which are compared exactly.
    const KeyMessage languages[] = {
        { u"ar", &L::commonLanguageAr },
        { u"ckb", &L::commonLanguageCkb },
        { u"ku", &L::commonLanguageCkb },
        { u"KMR", &L::commonLanguageKmr },
        { u"en", &L::commonLanguageEn },
        { u"de", &L::commonLanguageDe },
    };
    for (const AppLocalizations& l : allLanguages()) {
        for (const KeyMessage& row : languages) {
            // languageName() takes a locale and not a string key, so expectLabel() does not fit
            // and the loop is written out.
            const AppLocale locale(QString::fromUtf16(row.key));
            SCOPED_TRACE(locale.toString().toStdString() + " in " + l.localeName().toStdString());
            EXPECT_EQ(languageName(l, locale), (l.*row.message)());
            EXPECT_FALSE(languageName(l, locale).isEmpty());
        }
    }
    // A language without a message is shown by its tag, region included, and not by an empty text.
    EXPECT_EQ(languageName(english(), AppLocale::fromTag(u"fr-FR")), u"fr-FR");

    // The last row is no known error and shows the general message. "payoutExists" is left out
    // because its message takes the month as an argument; it is checked below.
    const KeyMessage errors[] = {
        { u"employeeMissing", &L::payrollErrEmployeeMissing },
        { u"employeeNameRequired", &L::payrollErrNameRequired },
        { u"amountPositive", &L::payrollErrAmountPositive },
        { u"amountInvalid", &L::payrollErrAmountInvalid },
        { u"jobTitleUnknown", &L::payrollErrJobTitleUnknown },
        { u"salaryTypeUnknown", &L::payrollErrSalaryTypeUnknown },
        { u"currencyUnknown", &L::payrollErrCurrencyUnknown },
        { u"advanceTypeUnknown", &L::payrollErrAdvanceTypeUnknown },
        { u"monthInvalid", &L::payrollErrMonthInvalid },
        { u"somethingElse", &L::commonErrorGeneric },
    };
    // A marker that stands out from real text, so that it can be counted in the finished message
    // and cut out again.
    const QString month = QStringLiteral("<month>");
    for (const AppLocalizations& l : allLanguages()) {
        SCOPED_TRACE(l.localeName().toStdString());
        for (const KeyMessage& row : errors) {
            SCOPED_TRACE(QString::fromUtf16(row.key).toStdString());
            // The month is passed for these errors too. As the result must equal the bare message,
            // this also shows that it is ignored for them.
            const QString text = payrollErrorText(l, QString::fromUtf16(row.key), month);
            EXPECT_EQ(text, (l.*row.message)());
            EXPECT_FALSE(text.isEmpty());
        }
        // The month of a payout that exists already is filled in once; without one nothing is left over.
        const QString exists = payrollErrorText(l, QStringLiteral("payoutExists"), month);
        EXPECT_EQ(exists, l.payrollErrPayoutExists(month));
        // A translation that leaves out the month would give 0 here, and one that inserts it twice
        // would give 2. The comparison above would notice neither, since both sides come from the
        // same message.
        EXPECT_EQ(exists.count(month), 1);
        const QString withoutMonth = payrollErrorText(l, QStringLiteral("payoutExists"), QString());
        EXPECT_EQ(withoutMonth, l.payrollErrPayoutExists(QString()));
        // Cutting the marker out of the full text must leave exactly the text made with an empty
        // month. The copy is needed because remove() changes the string in place and exists is
        // const. Only the right side is stripped of direction marks, so an empty month must not
        // bring any in.
        EXPECT_EQ(withoutMonth, test::withoutIsolates(QString(exists).remove(month)));
        // An opening brace would mean that a placeholder was left unfilled.
        EXPECT_FALSE(withoutMonth.contains(u'{'));
    }
}

// Checks month numbers against the catalogue's twelve messages and the titles made from a year and
// month text.
TEST(LabelsWithTheCatalogue, Months)
{
    for (const AppLocalizations& l : allLanguages()) {
        SCOPED_TRACE(l.localeName().toStdString());
        // The texts themselves rather than an array of member pointers: GCC's bounds
        // sanitizer misreads a call through such an array as an index out of range.
        const QString names[] = { l.expensesMonth01(), l.expensesMonth02(), l.expensesMonth03(), l.expensesMonth04(),
            l.expensesMonth05(), l.expensesMonth06(), l.expensesMonth07(), l.expensesMonth08(), l.expensesMonth09(),
            l.expensesMonth10(), l.expensesMonth11(), l.expensesMonth12() };
        // Catches a month name entered twice in the catalogue. The comparison with names[] would
        // pass, as both sides would repeat it, but the set would then hold 11 texts and not 12.
        QSet<QString> distinct;
        for (int month = 1; month <= 12; ++month) {
            SCOPED_TRACE(month);
            // The array starts at 0 and the months at 1, so March, month 3, is names[2].
            EXPECT_EQ(monthName(l, month), names[month - 1]);
            distinct.insert(monthName(l, month));
        }
        EXPECT_EQ(distinct.size(), 12);
        // A number outside the year gives December, not an empty text.
        EXPECT_EQ(monthName(l, 0), l.expensesMonth12());
        // The title is the month's name, a space and the year, in this order in every language:
        // "2024-03" becomes the name of month 3 followed by " 2024".
        EXPECT_EQ(monthTitle(l, QStringLiteral("2024-03")), l.expensesMonth03() + QStringLiteral(" 2024"));
        EXPECT_EQ(monthTitle(l, QStringLiteral("2024-12")), monthName(l, 12) + QStringLiteral(" 2024"));
    }
}

} // namespace
} // namespace labels_catalogue_test
} // namespace tarlex
