/*
 * Pins the pure rules behind the store settings: reading and writing amounts and percentages, the
 * invoice prefix, rounding steps, the values saved to the store row, the summary lines and the tax
 * form. Amounts travel as integers in minor units and rates in basis points, so 15% is 1500. The
 * parsers answer unusable text with nullopt, which keeps it apart from a typed zero. The tests
 * call the functions directly on values built on the spot, so they need no database or window and
 * can run in any order.
 */
#include "core/format/number.h"
#include "features/settings/state/store/store_labels.h"
#include "features/settings/state/store/store_settings_logic.h"
#include "features/settings/state/tax/tax_rules.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace store_settings_rules_test {
namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// One typed amount, the number of decimals its currency has, and the minor units expected; nullopt
// means the text must be refused.
struct MoneyCase {
    const char16_t* text;
    int digits;
    std::optional<int64_t> minor;
};

TEST(StoreSettingsRules, MoneyInputByDigits)
{
    // A separator is judged by the currency's decimals. "1.234" is refused with two decimals,
    // while "25.000" with none is grouping and gives 25000. A short fraction is padded, so "1,5"
    // becomes 150. The two long amounts sit on the edge of int64_t: the one ending in .07 is
    // exactly its maximum, and one minor unit more must be refused, not wrapped.
    const MoneyCase cases[] = {
        { u"1,5", 2, 150 },
        { u"12.50", 2, 1250 },
        { u"1.234", 2, std::nullopt },
        { u"١٢٫٥", 2, 1250 },
        { u"   ", 2, std::nullopt },
        { u"-5", 2, std::nullopt },
        { u"7", 3, 7000 },
        { u"25.000", 0, 25000 },
        { u"25.00", 0, std::nullopt },
        { u"1 000 000", 0, 1000000 },
        { u"1\u00A0000'000", 0, 1000000 },
        { u"99999999999999999999", 0, std::nullopt },
        { u"92233720368547758.07", 2, std::numeric_limits<int64_t>::max() },
        { u"92233720368547758.08", 2, std::nullopt },
        { u"abc", 0, std::nullopt },
    };
    for (const MoneyCase& c : cases)
        EXPECT_EQ(parseMoneyInput(s(c.text), c.digits), c.minor) << s(c.text).toStdString();
}

TEST(StoreSettingsRules, MoneyForInputFields)
{
    // Fractions are padded to the currency's decimals, so 5 with two gives "0.05".
    EXPECT_EQ(formatMoneyInput(5, 2), u"0.05");
    EXPECT_EQ(formatMoneyInput(1250, 2), u"12.50");
    // The whole part of -7 is zero and carries no sign of its own, so the minus has to be written
    // separately.
    EXPECT_EQ(formatMoneyInput(-7, 2), u"-0.07");
    EXPECT_EQ(formatMoneyInput(25000, 0), u"25000");
    EXPECT_EQ(formatMoneyInput(1, 3), u"0.001");
}

// The same text goes through both percent parsers, because their upper limits differ: 10000 basis
// points for the tax, 5000 for the service fee.
struct PercentCase {
    const char16_t* text;
    std::optional<int64_t> tax;
    std::optional<int64_t> fee;
};

TEST(StoreSettingsRules, Percentages)
{
    // "50" passes both parsers and "50.5" passes the tax alone. "100.01" is above both limits,
    // "12.345" has more decimals than a basis point can hold, and empty text is refused while "0"
    // is a valid rate.
    const PercentCase cases[] = {
        { u"15", 1500, 1500 },
        { u"7,5", 750, 750 },
        { u"15.5", 1550, 1550 },
        { u"100", 10000, std::nullopt },
        { u"50", 5000, 5000 },
        { u"50.5", 5050, std::nullopt },
        { u"0", 0, 0 },
        { u"١٥", 1500, 1500 },
        { u"100.01", std::nullopt, std::nullopt },
        { u"1000", std::nullopt, std::nullopt },
        { u"12.345", std::nullopt, std::nullopt },
        { u"-5", std::nullopt, std::nullopt },
        { u"", std::nullopt, std::nullopt },
        { u"150", std::nullopt, std::nullopt },
    };
    for (const PercentCase& c : cases) {
        EXPECT_EQ(parseTaxPercent(s(c.text)), c.tax) << s(c.text).toStdString();
        EXPECT_EQ(parseServiceFeePercent(s(c.text)), c.fee) << s(c.text).toStdString();
    }
    // Trailing zeros of the fraction are dropped, but zeros before a digit stay: 1210 gives "12.1"
    // and 5 gives "0.05".
    const std::pair<int64_t, const char*> formats[]
        = { { 0, "0" }, { 1500, "15" }, { 750, "7.5" }, { 1225, "12.25" }, { 5, "0.05" }, { 1210, "12.1" } };
    for (const auto& [bp, text] : formats)
        EXPECT_EQ(formatTaxPercent(bp), QString::fromLatin1(text));
}

TEST(StoreSettingsRules, InvoicePrefixAndExample)
{
    // The prefix is trimmed and put in capitals before it is judged. Nine letters, a hyphen or an
    // empty prefix give nullopt.
    EXPECT_EQ(normalizeInvoicePrefix(QStringLiteral("  inv2 ")), QStringLiteral("INV2"));
    EXPECT_EQ(normalizeInvoicePrefix(QStringLiteral("ABCDEFGHI")), std::nullopt);
    EXPECT_EQ(normalizeInvoicePrefix(QStringLiteral("IN-V")), std::nullopt);
    EXPECT_EQ(normalizeInvoicePrefix(QString()), std::nullopt);
    // The number passed in is the last one used, so 1241 shows 1242, padded to six digits. A
    // missing device code and an empty one both drop the middle part together with its hyphen.
    EXPECT_EQ(invoiceExample(QStringLiteral("INV"), QStringLiteral("K2"), 1241), u"INV-K2-001242");
    EXPECT_EQ(invoiceExample(QStringLiteral("INV"), std::nullopt, 1241), u"INV-001242");
    EXPECT_EQ(invoiceExample(QStringLiteral("INV"), QString(), 1241), u"INV-001242");
}

TEST(StoreSettingsRules, RoundingSteps)
{
    using Steps = std::vector<int64_t>;
    // The step in use is sorted into the currency's own list, so that the current choice can be
    // shown: 300 lands between 250 and 500. A negative step adds nothing, and an unknown currency
    // still gets a list.
    EXPECT_EQ(roundingStepOptions(QStringLiteral("IQD"), 300), (Steps { 0, 50, 100, 250, 300, 500, 1000 }));
    EXPECT_EQ(roundingStepOptions(QStringLiteral("USD"), -1), (Steps { 0, 5, 10, 25, 50, 100 }));
    EXPECT_EQ(roundingStepOptions(QStringLiteral("USD"), 250), (Steps { 0, 5, 10, 25, 50, 100, 250 }));
    EXPECT_EQ(roundingStepOptions(QStringLiteral("JOD"), 5), (Steps { 0, 5, 10, 50, 100 }));
    EXPECT_EQ(roundingStepOptions(QStringLiteral("XYZ"), 250), (Steps { 0, 50, 100, 250, 500, 1000 }));
}

TEST(StoreSettingsRules, CleanTextsAndCompanion)
{
    // Texts are trimmed, and a language whose text is then blank is dropped as a whole instead of
    // being kept empty.
    const LocalizedText texts { { QStringLiteral("ar"), QStringLiteral("   ") },
        { QStringLiteral("en"), QStringLiteral("  Thank you  ") } };
    EXPECT_EQ(cleanI18n(texts), (LocalizedText { { QStringLiteral("en"), QStringLiteral("Thank you") } }));

    // Each value below needs repair, to show that toCompanion() cleans the values itself and does
    // not rely on the form having done so.
    StoreSettingsValues values;
    values.name = QStringLiteral("  Shop ");
    values.phone = QStringLiteral("0770 555 8899");
    values.address = QStringLiteral("   ");
    values.receiptWidthMm = 57;
    values.cashRoundingStep = -5;
    values.serviceFeeBp = 700000;
    values.serviceFeeFixedMinor = -1;
    values.vatNumber = QStringLiteral(" ");
    const StoresCompanion c = values.toCompanion();
    EXPECT_EQ(c.name.value(), u"Shop");
    EXPECT_EQ(c.phone.value(), std::optional<QString>(QStringLiteral("+9647705558899")));
    // Present with nullopt means the column is written as empty; a field that is not present is
    // left out of the change altogether.
    EXPECT_TRUE(c.address.present());
    EXPECT_EQ(c.address.value(), std::nullopt);
    EXPECT_EQ(c.vatNumber.value(), std::nullopt);
    // A width of 57 becomes 80, negative amounts become 0, and the fee is cut to 5000, the same
    // limit the percent parser keeps.
    EXPECT_EQ(c.receiptWidthMm.value(), 80);
    EXPECT_EQ(c.cashRoundingStep.value(), 0);
    EXPECT_EQ(c.serviceFeeBp.value(), 5000);
    EXPECT_EQ(c.serviceFeeFixedMinor.value(), 0);
    // Fields that were not set above stay out of the companion, so saving does not overwrite them.
    EXPECT_FALSE(c.serviceFeeMode.present());
    EXPECT_FALSE(c.serviceFeeEnabled.present());
    EXPECT_FALSE(c.reservationsEnabled.present());
    EXPECT_FALSE(c.printStations.present());
    EXPECT_FALSE(c.primaryCurrencyCode.present());
    EXPECT_EQ(c.cashRoundingMode.value(), u"up");
    // The mode is matched by exact case: "FIXED" is unknown and falls back to percent.
    values.serviceFeeMode = QStringLiteral("FIXED");
    EXPECT_EQ(values.toCompanion().serviceFeeMode.value(), u"percent");
    values.serviceFeeMode = QStringLiteral("fixed");
    EXPECT_EQ(values.toCompanion().serviceFeeMode.value(), u"fixed");
}

TEST(StoreSettingsRules, Summaries)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    // With the tax off, the rate and the inclusive flag passed along have no say.
    EXPECT_EQ(taxSummary(en, false, 1500, true), en.settingsStoreTaxOff());
    EXPECT_EQ(taxSummary(en, true, 1500, false), u"15% · added at the till");
    EXPECT_EQ(taxSummary(en, true, 750, true), u"7.5% · included in the price");
    EXPECT_EQ(roundingLabel(en, 0, QStringLiteral("IQD"), QStringLiteral("en")), u"No rounding");
    EXPECT_EQ(roundingLabel(en, 250, QStringLiteral("IQD"), QStringLiteral("en")),
        formatCurrencyMinor(250, QStringLiteral("IQD"), QStringLiteral("en"), 0));
    // Only the amount is looked for, so the test does not depend on how the currency is written
    // around it.
    EXPECT_TRUE(roundingLabel(en, 5, QStringLiteral("USD"), QStringLiteral("en")).contains(QStringLiteral("0.05")));
}

TEST(StoreSettingsRules, TaxExampleDirtyAndChangeSet)
{
    // The example price is 10000. Included at 15%, the tax is 10000 × 1500 / 11500 = 1304 and the
    // total stays the same; added on top, it is 1500 and the total grows to 11500.
    EXPECT_EQ(taxExample(QStringLiteral("15"), true), (TaxExample { 10000, 1304, 10000 }));
    EXPECT_EQ(taxExample(QStringLiteral("15"), false), (TaxExample { 10000, 1500, 11500 }));
    // A zero rate and unreadable text both leave nothing to show.
    EXPECT_EQ(taxExample(QStringLiteral("0"), false), std::nullopt);
    EXPECT_EQ(taxExample(QStringLiteral("x"), false), std::nullopt);

    StoreRow row;
    // With the tax off and no rate stored, the suggestion passed in decides. Once a rate is
    // stored, the suggestion of true no longer wins.
    row.taxEnabled = false;
    row.defaultTaxBp = 0;
    EXPECT_TRUE(preselectInclusive(row, true));
    row.defaultTaxBp = 1500;
    EXPECT_FALSE(preselectInclusive(row, true));

    row.taxEnabled = true;
    row.taxInclusive = false;
    row.vatNumber = QStringLiteral("DE1");
    TaxFormValues form = taxFormValuesOf(row);
    EXPECT_EQ(form.rateText, u"15");
    EXPECT_FALSE(taxFormDirty(form, row));
    // The form compares rates, not texts: "15,0" reads as 1500 like the stored rate. Text that
    // cannot be read counts as a change.
    form.rateText = QStringLiteral("15,0");
    EXPECT_FALSE(taxFormDirty(form, row));
    form.rateText = QStringLiteral("15 x");
    EXPECT_TRUE(taxFormDirty(form, row));
    form.rateText = QStringLiteral("15");
    // Spaces around the VAT number are no change either.
    form.vatText = QStringLiteral(" DE1 ");
    EXPECT_FALSE(taxFormDirty(form, row));

    form.rateText = QStringLiteral("15,5");
    form.vatText = QStringLiteral("   ");
    const std::optional<StoresCompanion> on = taxChangeSet(form);
    ASSERT_TRUE(on);
    EXPECT_EQ(on->defaultTaxBp.value(), 1550);
    EXPECT_EQ(on->vatNumber.value(), std::nullopt);
    // With the tax on, one rate above 100% refuses the whole change set.
    form.rateText = QStringLiteral("100.5");
    EXPECT_EQ(taxChangeSet(form), std::nullopt);
    // The bad rate text is still in the form, yet switching the tax off succeeds. The rate and the
    // VAT number are left out, so the stored ones remain for the next time.
    form.enabled = false;
    const std::optional<StoresCompanion> off = taxChangeSet(form);
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->taxEnabled.value());
    EXPECT_FALSE(off->defaultTaxBp.present());
    EXPECT_FALSE(off->vatNumber.present());
}

} // namespace
} // namespace store_settings_rules_test
} // namespace tarlex::store_settings
