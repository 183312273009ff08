/*
 * Fixes the rules for exchange rates and their neighbours as tables of inputs and expected
 * results, without opening a store. Rates are whole numbers of millionths, so 1310 is held as
 * 1,310,000,000; the tests follow them from typed text to that form, back to input text, and on to
 * display text. Further tests cover keypad input, jumps and age of a rate, the currency catalogue,
 * and the labels for choosing a print station.
 */
#include "features/settings/face/station_picker.h"
#include "features/settings/state/currency/currency_catalog.h"
#include "features/settings/state/currency/rate_logic.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace rate_rules_test {
namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(RateRules, StrictReader)
{
    // The limits are nine digits before the separator and six after it: 999999999.999999 is the
    // largest value read, while ten whole digits or seven decimals give nothing. A single comma
    // counts as the decimal separator, so "0,5" is 500,000, and "1,310.5" is refused for having
    // two separators. Zero in any spelling listed is not a rate.
    const std::pair<const char16_t*, std::optional<int64_t>> cases[] = {
        { u"1310", 1'310'000'000 },
        { u" ١٣١٠ ", 1'310'000'000 },
        { u"0,5", 500'000 },
        { u"12.", 12'000'000 },
        { u"0.000001", 1 },
        { u"999999999.999999", 999'999'999'999'999 },
        { u"0", std::nullopt },
        { u"0.0", std::nullopt },
        { u"00", std::nullopt },
        { u"", std::nullopt },
        { u".5", std::nullopt },
        { u"1,310.5", std::nullopt },
        { u"1.5.2", std::nullopt },
        { u"1234567890", std::nullopt },
        { u"1.1234567", std::nullopt },
        { u"-5", std::nullopt },
        { u"1e3", std::nullopt },
    };
    for (const auto& [text, micros] : cases)
        EXPECT_EQ(parseRateMicros(s(text)), micros) << s(text).toStdString();
    // Writing a rate out and reading it back must give the same number, from the smallest value,
    // 1, to the largest.
    for (const int64_t micros :
        { int64_t(1), int64_t(999'999'999'999'999), int64_t(1'310'000'000), int64_t(1'234'567), int64_t(1'500'000) })
        EXPECT_EQ(parseRateMicros(rateToInput(micros)), micros) << micros;
    EXPECT_EQ(rateToInput(1'310'000'000), u"1310");
    // Trailing zeros are dropped: 1,500,000 millionths become "1.5", not "1.500000".
    EXPECT_EQ(rateToInput(1'500'000), u"1.5");
    EXPECT_EQ(rateToInput(1), u"0.000001");
}

TEST(RateRules, DisplayText)
{
    EXPECT_EQ(formatRate(1'310'000'000, QStringLiteral("en")), u"1,310");
    EXPECT_EQ(formatRate(1'310'000'000, QStringLiteral("ar")), u"1,310");
    EXPECT_EQ(formatRate(1'310'000'000, QStringLiteral("de")), u"1.310");
    // Display text rounds to four decimals, 1.234567 to 1.2346, so unlike rateToInput it cannot be
    // read back without loss.
    EXPECT_EQ(formatRate(1'234'567, QStringLiteral("en")), u"1.2346");
}

TEST(RateRules, KeypadKeys)
{
    // Both texts sit exactly at a limit: nine whole digits, and six decimals. A further digit is
    // refused on either, while a point may still follow the nine digits.
    const QString nine = QStringLiteral("123456789");
    const QString six = QStringLiteral("1.123456");
    // Each row is the text, the key and the new text, with nullopt for a refused key. A leading
    // zero is replaced by the next digit, so "0" and "7" give "7", and a point on empty text gives
    // "0.".
    const std::tuple<QString, QString, std::optional<QString>> cases[] = {
        { QString(), QStringLiteral("."), QStringLiteral("0.") },
        { QString(), QStringLiteral("0"), QStringLiteral("0") },
        { QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("7") },
        { QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") },
        { QStringLiteral("0"), QStringLiteral("."), QStringLiteral("0.") },
        { QStringLiteral("12.5"), QStringLiteral("."), std::nullopt },
        { nine, QStringLiteral("0"), std::nullopt },
        { nine, QStringLiteral("."), nine + QLatin1Char('.') },
        { six, QStringLiteral("1"), std::nullopt },
        { QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("123") },
        { QStringLiteral("1"), s(u"٣"), std::nullopt },
    };
    for (const auto& [text, key, next] : cases)
        EXPECT_EQ(appendRateKey(text, key), next) << text.toStdString() << " + " << key.toStdString();
}

TEST(RateRules, JumpAndAge)
{
    // Without an earlier rate, or with an earlier rate of 0, there is nothing to compare with and
    // so no jump.
    EXPECT_FALSE(isRateJump(std::nullopt, 5));
    EXPECT_FALSE(isRateJump(0, 5));
    // The limit is 20 percent either way and belongs to the allowed side: 1,000,000 to 1,200,000
    // passes, one millionth more is a jump.
    EXPECT_FALSE(isRateJump(1'000'000, 1'200'000));
    EXPECT_FALSE(isRateJump(1'000'000, 800'000));
    EXPECT_TRUE(isRateJump(1'000'000, 1'200'001));
    EXPECT_TRUE(isRateJump(1'000'000, 799'999));
    // 1310 to 1600 is about 22 percent and counts as a jump; 1310 to 1500 is about 14.5 percent
    // and does not.
    EXPECT_TRUE(isRateJump(1'310'000'000, 1'600'000'000));
    EXPECT_FALSE(isRateJump(1'310'000'000, 1'500'000'000));

    const QDateTime at(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Both limits are inclusive: exactly 24 hours is still fresh and exactly 72 hours still stale,
    // with one millisecond more tipping each over. A rate dated an hour in the future counts as
    // fresh.
    const std::pair<qint64, RateFreshness> ages[] = {
        { 24 * 3600 * 1000LL, RateFreshness::fresh },
        { 24 * 3600 * 1000LL + 1, RateFreshness::stale },
        { 72 * 3600 * 1000LL, RateFreshness::stale },
        { 72 * 3600 * 1000LL + 1, RateFreshness::old },
        { -3600 * 1000LL, RateFreshness::fresh },
    };
    for (const auto& [ms, freshness] : ages)
        EXPECT_EQ(rateFreshness(at, at.addMSecs(ms)), freshness) << ms;
    // Ages are in whole days and not rounded up: 71 hours 59 minutes is 2 days, 96 hours is 4, and
    // a time before the rate gives 0.
    EXPECT_EQ(rateAgeDays(at, at.addSecs(-3600)), 0);
    EXPECT_EQ(rateAgeDays(at, at.addSecs((71 * 60 + 59) * 60)), 2);
    EXPECT_EQ(rateAgeDays(at, at.addSecs(96 * 3600)), 4);
}

QStringList codesOf(const std::vector<Currency>& currencies)
{
    QStringList codes;
    for (const Currency& c : currencies)
        codes << c.code;
    return codes;
}

TEST(RateRules, CurrencyCatalog)
{
    // IQD and USD are already in use and drop out of the lists; the unknown code XYZ has no
    // effect.
    const AddableCurrencies forIraq
        = addableCurrencies({ QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("XYZ") });
    EXPECT_EQ(codesOf(forIraq.common).join(u','), u"EUR,TRY,IRR,SAR,AED,JOD,KWD");
    EXPECT_EQ(codesOf(forIraq.more).join(u','), u"EGP,GBP,QAR,BHD,OMR,SYP,LBP");
    // With nothing in use all 16 currencies are offered, the 14 above plus IQD and USD. Passing
    // all of them back leaves both lists empty.
    QStringList all = codesOf(addableCurrencies({}).common) + codesOf(addableCurrencies({}).more);
    EXPECT_EQ(all.size(), 16);
    const AddableCurrencies none = addableCurrencies(all);
    EXPECT_TRUE(none.common.empty() && none.more.empty());

    // An unknown code is shown as itself, while the row lookup below gives nothing for it.
    EXPECT_EQ(catalogCurrencyName(QStringLiteral("XYZ"), QStringLiteral("en")), u"XYZ");
    EXPECT_EQ(catalogCurrencyName(QStringLiteral("IQD"), QStringLiteral("de")), u"Irakischer Dinar");
    EXPECT_EQ(catalogCurrencyRow(QStringLiteral("XYZ")), std::nullopt);
    const std::optional<Currency> iqd = catalogCurrency(QStringLiteral("IQD"));
    ASSERT_TRUE(iqd);
    EXPECT_EQ(iqd->minorUnits, 0);
    // The step is in minor units. IQD has no decimals, so 250 means 250 dinars; KWD has three, so
    // its step of 1 is 0.001 dinar.
    EXPECT_EQ(iqd->roundingStepMinor, 250);
    const std::optional<Currency> kwd = catalogCurrency(QStringLiteral("KWD"));
    ASSERT_TRUE(kwd);
    EXPECT_EQ(kwd->minorUnits, 3);
    EXPECT_EQ(kwd->roundingStepMinor, 1);
    const std::optional<CurrenciesCompanion> row = catalogCurrencyRow(QStringLiteral("GBP"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->symbol.value(), u"£");
    EXPECT_EQ(row->nameI18n.value().size(), 5u);
}

TEST(RateRules, StationChoiceLabels)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    // Two stations share the name "Bar" and differ in id and flag, so a lookup by "b2" has to work
    // by id.
    const std::vector<PrintStation> stations { { QStringLiteral("k"), QStringLiteral("Kitchen"), true },
        { QStringLiteral("b"), QStringLiteral("Bar"), true }, { QStringLiteral("b2"), QStringLiteral("Bar"), false } };
    const auto category = StationPickKind::category;
    const auto product = StationPickKind::product;
    // With no choice made, a category shows the default with the first station's name, Kitchen,
    // whereas a product follows its category.
    EXPECT_EQ(
        stationChoiceLabel(en, category, stations, std::nullopt), en.kitchenAssignDefault(QStringLiteral("Kitchen")));
    EXPECT_EQ(stationChoiceLabel(en, product, stations, std::nullopt), en.kitchenAssignLikeCategory());
    // An id that matches no station is labelled as if no choice had been made.
    EXPECT_EQ(stationChoiceLabel(en, category, stations, QStringLiteral("gone")),
        en.kitchenAssignDefault(QStringLiteral("Kitchen")));
    EXPECT_EQ(stationChoiceLabel(en, product, stations, QStringLiteral("gone")), en.kitchenAssignLikeCategory());
    EXPECT_EQ(stationChoiceLabel(en, product, stations, kNoStation), en.kitchenAssignNone());
    EXPECT_EQ(stationChoiceLabel(en, product, stations, QStringLiteral("b2")), u"Bar");
    // Without stations the default label is still built, with an empty name in it.
    EXPECT_EQ(stationChoiceLabel(en, category, {}, std::nullopt), en.kitchenAssignDefault(QString()));
    // kNoStation is a deliberate choice and counts as known although no station in the list has
    // it; an unknown id and a missing choice do not.
    EXPECT_TRUE(isKnownStationChoice(stations, kNoStation));
    EXPECT_FALSE(isKnownStationChoice(stations, QStringLiteral("gone")));
    EXPECT_FALSE(isKnownStationChoice(stations, std::nullopt));
}

} // namespace
} // namespace rate_rules_test
} // namespace tarlex::store_settings
