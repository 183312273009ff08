// The labels against the real catalogue and the real unit rules: every label member the
// labels read must exist in the generated catalogue, in every language, with the English
// text its table gives.
#include "core/catalog/units.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "l10n/month_names.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>

namespace tarlex {
namespace {

TEST(LabelsWithTheCatalogue, EveryLabelResolvesInEveryLanguage)
{
    const std::vector<StoreUnitRef> units
        = { StoreUnitRef { QStringLiteral("u-1"), std::nullopt, QStringLiteral(" Sack "), false, true, std::nullopt } };
    for (const QString& code : { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
             QStringLiteral("en"), QStringLiteral("de") }) {
        const AppLocalizations l = lookupAppLocalizations(AppLocale(code));
        for (const QString& key : builtinUnitKeys()) {
            EXPECT_FALSE(unitLabel(l, key).isEmpty()) << code.toStdString() << " " << key.toStdString();
            EXPECT_FALSE(unitShortLabel(l, key).isEmpty()) << code.toStdString() << " " << key.toStdString();
            EXPECT_EQ(unitText(l, key, units), unitLabel(l, key));
        }
        EXPECT_EQ(unitText(l, QStringLiteral("u-1"), units), QStringLiteral("Sack"));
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
        for (int month = 1; month <= 12; ++month) {
            EXPECT_FALSE(monthName(l, month).isEmpty());
        }
    }
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(unitLabel(en, QStringLiteral("box")), QStringLiteral("Carton"));
    EXPECT_EQ(monthName(en, 1), QStringLiteral("January"));
}

struct KeyText {
    const char16_t* key;
    const char16_t* text;
};

struct UnitRow {
    const char16_t* key;
    const char16_t* full;
    const char16_t* shortForm;
};

const AppLocalizations& english()
{
    static const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    return en;
}

const QList<AppLocalizations>& allLanguages()
{
    static const QList<AppLocalizations> all = [] {
        QList<AppLocalizations> out;
        for (const AppLocale& locale : AppLocalizations::supportedLocales())
            out << lookupAppLocalizations(locale);
        return out;
    }();
    return all;
}

// A label with its English texts: each known key gives its text in English and a text of its
// own (not empty, not the key) in every language.
void expectLabel(const char* name, const std::function<QString(const AppLocalizations&, const QString&)>& label,
    std::initializer_list<KeyText> rows)
{
    for (const KeyText& row : rows) {
        const QString key = QString::fromUtf16(row.key);
        EXPECT_EQ(label(english(), key), QString::fromUtf16(row.text)) << name << " " << key.toStdString();
        for (const AppLocalizations& l : allLanguages()) {
            const QString text = label(l, key);
            EXPECT_FALSE(text.isEmpty()) << name << " " << key.toStdString() << " " << l.localeName().toStdString();
            EXPECT_NE(text, key) << name << " " << key.toStdString() << " " << l.localeName().toStdString();
        }
    }
}

TEST(LabelsWithTheCatalogue, UnitsInEnglish)
{
    const UnitRow rows[] = {

        { u"piece", u"Piece", u"pcs" },
        { u"kg", u"Kilogram", u"kg" },
        { u"g", u"Gram", u"g" },
        { u"liter", u"Litre", u"l" },
        { u"ml", u"Millilitre", u"ml" },
        { u"box", u"Carton", u"box" },
        { u"pack", u"Pack", u"pack" },
        { u"meter", u"Metre", u"m" },
        { u"tablet", u"Tablet", u"tab" },
        { u"capsule", u"Capsule", u"cap" },
        { u"strip", u"Strip", u"strip" },
        { u"smallbox", u"Box", u"box" },
        { u"bottle", u"Bottle", u"bottle" },
        { u"tube", u"Tube", u"tube" },
        { u"ampoule", u"Ampoule", u"amp" },
        { u"vial", u"Vial", u"vial" },
        { u"sachet", u"Sachet", u"sachet" },
        { u"suppository", u"Suppository", u"supp" },
        { u"syringe", u"Syringe", u"syringe" },
        { u"spray", u"Spray", u"spray" },
        { u"pen", u"Pen", u"pen" },
        { u"patch", u"Patch", u"patch" },
        { u"dozen", u"Dozen", u"dz" },
        { u"pair", u"Pair", u"pair" },
        { u"set", u"Set", u"set" },
        { u"bag", u"Bag", u"bag" },
        { u"tray", u"Tray", u"tray" },
        { u"bundle", u"Bundle", u"bundle" },
        { u"roll", u"Roll", u"roll" },
        { u"portion", u"Portion", u"portion" },
        { u"plate", u"Plate", u"plate" },
        { u"meal", u"Meal", u"meal" },
        { u"skewer", u"Skewer", u"skewer" },
        { u"cup", u"Cup", u"cup" },
        { u"glass", u"Glass (tea)", u"glass" },
        { u"pot", u"Pot", u"pot" },
        { u"hookah", u"Hookah", u"hookah" },
        { u"hour", u"Hour", u"h" },
        { u"sheet", u"Sheet", u"sheet" },
    };
    ASSERT_EQ(std::size(rows), builtinUnitKeys().size());
    for (const UnitRow& row : rows) {
        const QString key = QString::fromUtf16(row.key);
        EXPECT_TRUE(isBuiltinUnit(key)) << key.toStdString();
        EXPECT_EQ(unitLabel(english(), key), QString::fromUtf16(row.full)) << key.toStdString();
        EXPECT_EQ(unitShortLabel(english(), key), QString::fromUtf16(row.shortForm)) << key.toStdString();
        EXPECT_EQ(unitText(english(), key, std::vector<StoreUnitRef> {}, true), QString::fromUtf16(row.shortForm));
        if (key != u"piece") {
            EXPECT_EQ(receiptUnitLabel(english(), key, std::nullopt), QString::fromUtf16(row.full))
                << key.toStdString();
        }
    }
    EXPECT_EQ(unitLabel(english(), QStringLiteral("Piece")), u"Piece");
    EXPECT_EQ(unitShortLabel(english(), QStringLiteral("u-7")), u"pcs");
    EXPECT_EQ(receiptUnitLabel(english(), QStringLiteral("piece"), QStringLiteral("Stück")), std::nullopt);
    EXPECT_EQ(receiptUnitLabel(english(), QStringLiteral("u-7"), std::nullopt), std::nullopt);
    // Every built-in unit has a full name of its own in every language.
    for (const AppLocalizations& l : allLanguages()) {
        QSet<QString> names;
        for (const QString& key : builtinUnitKeys())
            names.insert(unitLabel(l, key));
        EXPECT_EQ(names.size(), qsizetype(builtinUnitKeys().size())) << l.localeName().toStdString();
    }
}

TEST(LabelsWithTheCatalogue, PacksInEnglish)
{
    const AppLocalizations& en = english();
    const KeyText packs[] = {
        { u"carton", u"Carton" },
        { u"box", u"Box" },
        { u"packet", u"Packet" },
        { u"dozen", u"Dozen" },
        { u"bundle", u"Bundle" },
        { u"bag", u"Bag" },
        { u"strip", u"Strip" },
        { u"custom", u"Carton" },
        { u"Box", u"Carton" },
    };
    for (const KeyText& p : packs)
        EXPECT_EQ(packName(en, QString::fromUtf16(p.key), std::nullopt), QString::fromUtf16(p.text));
    EXPECT_EQ(packName(en, QStringLiteral("custom"), QStringLiteral("  Crate ")), u"Crate");
    EXPECT_EQ(packName(en, QStringLiteral("custom"), QStringLiteral("  ")), u"Carton");
    EXPECT_EQ(packWithQtyLabel(en, 12, QStringLiteral("carton"), std::nullopt), u"Carton (12)");
    for (const AppLocalizations& l : allLanguages()) {
        EXPECT_EQ(packWithQtyLabel(l, 12, QStringLiteral("custom"), QStringLiteral("Crate")), u"Crate (12)")
            << l.localeName().toStdString();
        for (const KeyText& p : packs)
            EXPECT_FALSE(packName(l, QString::fromUtf16(p.key), std::nullopt).isEmpty());
    }
}

TEST(LabelsWithTheCatalogue, EnumerationsInEnglish)
{
    using L = AppLocalizations;
    expectLabel("dosageFormLabel", [](const L& l, const QString& k) { return dosageFormLabel(l, k); },
        {

            { u"tablet", u"Tablets" },
            { u"capsule", u"Capsules" },
            { u"syrup", u"Syrup" },
            { u"drops", u"Drops" },
            { u"cream", u"Cream or ointment" },
            { u"injection", u"Injection" },
            { u"suppository", u"Suppositories" },
            { u"spray", u"Spray or inhaler" },
            { u"sachet", u"Sachets" },
            { u"other", u"Other" },
        });
    expectLabel("stockMovementLabel", [](const L& l, const QString& k) { return stockMovementLabel(l, k); },
        {
            { u"PURCHASE", u"Goods arrived" },
            { u"SALE", u"Sale" },
            { u"RETURN", u"Customer returned" },
            { u"ADJUSTMENT", u"Correct a mistake" },
            { u"COUNT", u"Counted" },
            { u"TRANSFER", u"Transfer" },
            { u"WASTE", u"Thrown away" },
            { u"EXPIRED", u"Expired" },
        });
    expectLabel("paymentMethodLabel", [](const L& l, const QString& k) { return paymentMethodLabel(l, k); },
        {
            { u"cash", u"Cash" },
            { u"debt", u"On credit" },
            { u"fib", u"FIB" },
            { u"zaincash", u"ZainCash" },
            { u"qi", u"Qi Card" },
            { u"card", u"Card" },
            { u"bank", u"Bank" },
            { u"transfer", u"Transfer" },
        });
    expectLabel("paymentStatusLabel", [](const L& l, const QString& k) { return paymentStatusLabel(l, k); },
        {
            { u"open", u"Open" },
            { u"paid", u"Paid" },
            { u"partial", u"Partial" },
            { u"debt", u"Open" },
            { u"refunded", u"Refunded" },
            { u"void", u"Voided" },
        });
    expectLabel("ledgerEntryLabel", [](const L& l, const QString& k) { return ledgerEntryLabel(l, k); },
        {
            { u"OPENING", u"Opening balance" },
            { u"CHARGE", u"Credit purchase" },
            { u"PAYMENT", u"Payment" },
            { u"ADJUSTMENT", u"Adjustment" },
            { u"WRITE_OFF", u"Written off" },
            { u"MANUAL_CHARGE", u"New debt" },
            { u"CASH_OUT", u"Cash from drawer" },
        });
    expectLabel("storeRoleLabel", [](const L& l, const QString& k) { return storeRoleLabel(l, k); },
        {
            { u"OWNER", u"Owner" },
            { u"MANAGER", u"Manager" },
            { u"CASHIER", u"Cashier" },
        });
    expectLabel("expenseCategoryLabel", [](const L& l, const QString& k) { return expenseCategoryLabel(l, k); },
        {
            { u"rent", u"Rent" },
            { u"power", u"Electricity & generator" },
            { u"water", u"Water" },
            { u"internet", u"Internet & phone" },
            { u"transport", u"Transport & delivery" },
            { u"repair", u"Repairs" },
            { u"hospitality", u"Hospitality & cleaning" },
            { u"other", u"Other" },
        });
    expectLabel("expenseVoidReasonLabel", [](const L& l, const QString& k) { return expenseVoidReasonLabel(l, k); },
        {
            { u"wrong_amount", u"Wrong amount" },
            { u"duplicate", u"Recorded twice" },
            { u"other", u"Other reason" },
        });
    expectLabel("payrollTypeLabel", [](const L& l, const QString& k) { return payrollTypeLabel(l, k); },
        {
            { u"advance", u"Advance" },
            { u"bonus", u"Bonus" },
            { u"penalty", u"Deduction" },
        });
    expectLabel("payrollSalaryLabel", [](const L& l, const QString& k) { return payrollSalaryLabel(l, k); },
        {
            { u"monthly", u"Monthly" },
            { u"daily", u"Daily" },
            { u"hourly", u"Hourly" },
        });
    expectLabel("payrollJobLabel", [](const L& l, const QString& k) { return payrollJobLabel(l, k); },
        {
            { u"cashier", u"Cashier" },
            { u"manager", u"Manager" },
            { u"stock_keeper", u"Stock keeper" },
            { u"cleaner", u"Worker" },
        });
    expectLabel("businessTypeLabel", [](const L& l, const QString& k) { return businessTypeLabel(l, k); },
        {
            { u"SUPERMARKET", u"Supermarket" },
            { u"PHARMACY", u"Pharmacy" },
            { u"RETAIL", u"Shop / Boutique" },
            { u"RESTAURANT", u"Restaurant" },
            { u"CAFE", u"Café" },
            { u"BAKERY", u"Bakery" },
            { u"ELECTRONICS", u"Electronics" },
            { u"SERVICE", u"Services" },
            { u"PRINTING", u"Print shop" },
            { u"BUTCHER", u"Butcher" },
            { u"HARDWARE", u"Hardware & tools" },
            { u"FABRIC", u"Fabric shop" },
            { u"PERFUME", u"Perfume & cosmetics" },
            { u"STATIONERY", u"Stationery & books" },
            { u"MOBILE", u"Mobiles & accessories" },
        });
    expectLabel("businessTypeHint", [](const L& l, const QString& k) { return businessTypeHint(l, k); },
        {
            { u"SUPERMARKET", u"Barcodes, quick grid, scale" },
            { u"PHARMACY", u"Search first, batch and expiry" },
            { u"RETAIL", u"Sizes and colours per item" },
            { u"RESTAURANT", u"Tables, open bills, kitchen ticket" },
            { u"CAFE", u"Quick grid, here or to go" },
            { u"BAKERY", u"Daily goods and weight" },
            { u"ELECTRONICS", u"Serial number and warranty" },
            { u"SERVICE", u"Jobs and repairs instead of goods" },
            { u"PRINTING", u"Printing by sheet, metre and design hour" },
            { u"BUTCHER", u"Weighed by the kilo, scale" },
            { u"HARDWARE", u"Search first, by piece, metre, kilo or box" },
            { u"FABRIC", u"Sold by the metre or roll" },
            { u"PERFUME", u"Fragrance by piece or ml" },
            { u"STATIONERY", u"Stationery and books by piece or dozen" },
            { u"MOBILE", u"Phones with serial number, plus accessories" },
        });

    EXPECT_EQ(dosageFormLabel(english(), std::nullopt), QString());
    EXPECT_EQ(businessTypeHint(english(), QStringLiteral("KIOSK")), QString());
    EXPECT_EQ(businessTypeLabel(english(), QStringLiteral("KIOSK")), u"KIOSK");
    for (const AppLocalizations& l : allLanguages())
        EXPECT_EQ(paymentMethodLabel(l, QStringLiteral("fib")), u"FIB") << l.localeName().toStdString();
}

TEST(LabelsWithTheCatalogue, LanguageNamesAndPayrollErrorsInEnglish)
{
    const AppLocalizations& en = english();
    const KeyText languages[] = {
        { u"ar", u"Arabic" },
        { u"ckb", u"Kurdish (Sorani)" },
        { u"ku", u"Kurdish (Sorani)" },
        { u"KMR", u"Kurdish (Badini)" },
        { u"en", u"English" },
        { u"de", u"German" },
    };
    for (const KeyText& row : languages) {
        const AppLocale locale(QString::fromUtf16(row.key));
        EXPECT_EQ(languageName(en, locale), QString::fromUtf16(row.text));
        for (const AppLocalizations& l : allLanguages())
            EXPECT_FALSE(languageName(l, locale).isEmpty());
    }
    EXPECT_EQ(languageName(en, AppLocale::fromTag(u"fr-FR")), u"fr-FR");

    const KeyText errors[] = {
        { u"employeeMissing", u"This employee does not exist." },
        { u"employeeNameRequired", u"Please enter a name." },
        { u"amountPositive", u"Please enter an amount greater than zero." },
        { u"amountInvalid", u"Invalid amount." },
        { u"payoutExists", u"March 2024 has already been paid out." },
        { u"jobTitleUnknown", u"Unknown role." },
        { u"salaryTypeUnknown", u"Unknown wage type." },
        { u"currencyUnknown", u"We do not know this currency." },
        { u"advanceTypeUnknown", u"Unknown type." },
        { u"monthInvalid", u"Invalid month." },
        { u"somethingElse", u"Something went wrong. Please try again." },
    };
    const QString month = QStringLiteral("March 2024");
    for (const KeyText& row : errors) {
        EXPECT_EQ(payrollErrorText(en, QString::fromUtf16(row.key), month), QString::fromUtf16(row.text));
        for (const AppLocalizations& l : allLanguages())
            EXPECT_FALSE(payrollErrorText(l, QString::fromUtf16(row.key), month).isEmpty());
    }
    EXPECT_EQ(payrollErrorText(en, QStringLiteral("payoutExists"), QString()), u" has already been paid out.");
    for (const AppLocalizations& l : allLanguages())
        EXPECT_TRUE(payrollErrorText(l, QStringLiteral("payoutExists"), month).contains(month));
}

TEST(LabelsWithTheCatalogue, MonthsInEnglish)
{
    const char16_t* const names[] = { u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August",
        u"September", u"October", u"November", u"December" };
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(monthName(english(), month), QString::fromUtf16(names[month - 1]));
    EXPECT_EQ(monthName(english(), 0), u"December");
    EXPECT_EQ(monthTitle(english(), QStringLiteral("2024-03")), u"March 2024");
    for (const AppLocalizations& l : allLanguages()) {
        QSet<QString> distinct;
        for (int month = 1; month <= 12; ++month)
            distinct.insert(monthName(l, month));
        EXPECT_EQ(distinct.size(), 12) << l.localeName().toStdString();
        EXPECT_EQ(monthTitle(l, QStringLiteral("2024-12")), monthName(l, 12) + QStringLiteral(" 2024"));
    }
}

} // namespace
} // namespace tarlex
