/*
 * Runs the label and month functions against a small fixture catalogue and compares the results
 * with literal texts, so both the chosen message and the fallback rules are pinned. Each test gets
 * its catalogue from fx(), English unless a code is given, and passes it with a key to the
 * function under test. For store units the tests bring their own types: unitText() receives a list
 * of FakeStoreUnit and resolves keys through the unitDef() defined beside that type. No state
 * passes from one test to another.
 */
#include "l10n/app_locale.h"
#include "l10n/labels.h"
#include "l10n/month_names.h"
#include "l10n_fixture/fixture_localizations.h"
#include "support/plain_text.h"

#include <gtest/gtest.h>

#include <QList>

namespace tarlex::testing {
namespace labels_test {
namespace {

// A stand-in for the domain rules' unit definitions: only what the labels read.
enum class FakeUnitKind { builtin, custom, unknown };
// The name is filled only for a custom unit. For the other two kinds the text comes from the
// catalogue.
struct FakeUnitDef {
    FakeUnitKind kind;
    std::optional<QString> name;
};
// A unit with builtinKey set only stands for a built-in one, so unitDef() does not treat it as
// custom.
struct FakeStoreUnit {
    QString id;
    std::optional<QString> builtinKey;
    QString name;
};

// No test calls this by name. unitText() finds it through the namespace of the list's element
// type, so its name, its parameters and its place beside FakeStoreUnit have to stay as they are.
FakeUnitDef unitDef(const QString& key, const QList<FakeStoreUnit>& units)
{
    // Three keys are enough for the unitText() checks. unitLabel() does not take this list, so
    // "smallbox" or "glass" can be tested without being in it.
    static const QStringList builtins { QStringLiteral("piece"), QStringLiteral("kg"), QStringLiteral("box") };
    // Built-in keys are looked up first, so a store unit whose id happened to be "kg" could not
    // replace the real one.
    if (builtins.contains(key))
        return { FakeUnitKind::builtin, std::nullopt };
    // The first match wins. The name is handed over untrimmed, since tidying it is the label's
    // work that the tests want to see.
    for (const FakeStoreUnit& u : units)
        if (!u.builtinKey && u.id == key)
            return { FakeUnitKind::custom, u.name };
    // Also reached for "u-3" below: its id matches, but its builtinKey is set, so the search
    // passes over it.
    return { FakeUnitKind::unknown, std::nullopt };
}

// Returns a fresh catalogue by value. The codes are plain ASCII, so reading them as Latin-1 is
// enough.
FixtureLocalizations fx(const char* code = "en")
{
    return lookupFixtureLocalizations(AppLocale(QString::fromLatin1(code)));
}

TEST(DomainLabels, Units)
{
    const auto en = fx();
    // The key and the word do not match in English: "box" is shown as "Carton" and "smallbox" as
    // "Box". Only the full names tell them apart, as both have the short form "box".
    EXPECT_EQ(unitLabel(en, QStringLiteral("box")), u"Carton");
    EXPECT_EQ(unitLabel(en, QStringLiteral("smallbox")), u"Box");
    EXPECT_EQ(unitShortLabel(en, QStringLiteral("box")), u"box");
    EXPECT_EQ(unitShortLabel(en, QStringLiteral("smallbox")), u"box");
    EXPECT_EQ(unitLabel(en, QStringLiteral("glass")), u"Glass (tea)");
    EXPECT_EQ(unitShortLabel(en, QStringLiteral("hour")), u"h");
    EXPECT_EQ(unitLabel(en, QStringLiteral("sheet")), u"Sheet");
    // A wrong capital, a store unit's id and an empty key all count as unknown and give the piece,
    // in full and in short.
    for (const char* other : { "Piece", "u-123", "" }) {
        // The quotes keep the empty key visible in a failure message.
        SCOPED_TRACE(std::string("\"") + other + "\"");
        EXPECT_EQ(unitLabel(en, QString::fromLatin1(other)), u"Piece");
        EXPECT_EQ(unitShortLabel(en, QString::fromLatin1(other)), u"pcs");
    }
    EXPECT_EQ(unitLabel(fx("de"), QStringLiteral("kg")), u"Kilogramm");
}

TEST(DomainLabels, UnitTextWithStoreUnits)
{
    const auto en = fx();
    // One unit per case: a padded name, a name of spaces alone, and a unit that stands for a
    // built-in key.
    const QList<FakeStoreUnit> units { { QStringLiteral("u-1"), std::nullopt, QStringLiteral("  Sack ") },
        { QStringLiteral("u-2"), std::nullopt, QStringLiteral("  ") },
        { QStringLiteral("u-3"), QStringLiteral("kg"), QStringLiteral("Kilo") } };
    EXPECT_EQ(unitText(en, QStringLiteral("kg"), units, true), u"kg");
    EXPECT_EQ(unitText(en, QStringLiteral("kg"), units), u"Kilogram");
    EXPECT_EQ(unitText(en, QStringLiteral("u-1"), units), u"Sack");
    // A custom unit has just one name, so asking for the short form changes nothing.
    EXPECT_EQ(unitText(en, QStringLiteral("u-1"), units, true), u"Sack");
    // The unit is found, but its name is empty after trimming, so the piece is shown.
    EXPECT_EQ(unitText(en, QStringLiteral("u-2"), units), u"Piece");
    EXPECT_EQ(unitText(en, QStringLiteral("u-3"), units, true), u"pcs"); // stands for a built-in: not custom
    EXPECT_EQ(unitText(en, QStringLiteral("nope"), units, true), u"pcs");
}

TEST(DomainLabels, ReceiptUnits)
{
    const auto en = fx();
    const auto none = std::optional<QString>();
    EXPECT_EQ(receiptUnitLabel(en, QStringLiteral("piece"), QStringLiteral("Stück")), none);
    EXPECT_EQ(receiptUnitLabel(en, QStringLiteral("kg"), none), u"Kilogram");
    // A name passed in wins over the catalogue's and is trimmed; the blank one on the next line
    // counts as no name.
    EXPECT_EQ(receiptUnitLabel(en, QStringLiteral("kg"), QStringLiteral(" Kilo ")), u"Kilo");
    EXPECT_EQ(receiptUnitLabel(en, QStringLiteral("kg"), QStringLiteral("   ")), u"Kilogram");
    EXPECT_EQ(receiptUnitLabel(en, QStringLiteral("u-9"), none), none);
    EXPECT_EQ(receiptUnitLabel(en, QStringLiteral("u-9"), QStringLiteral("Sack")), u"Sack");
    // Without a key there is no unit, so a name alone is not shown. An empty key and an absent one
    // are treated alike.
    EXPECT_EQ(receiptUnitLabel(en, QString(), QStringLiteral("Sack")), none);
    EXPECT_EQ(receiptUnitLabel(en, none, QStringLiteral("Sack")), none);
}

TEST(DomainLabels, Packs)
{
    const auto en = fx();
    const auto none = std::optional<QString>();
    EXPECT_EQ(packName(en, QStringLiteral("custom"), QStringLiteral(" Crate ")), u"Crate");
    EXPECT_EQ(packName(en, QStringLiteral("custom"), QString()), u"Carton");
    EXPECT_EQ(packName(en, QStringLiteral("custom"), none), u"Carton");
    // The typed name counts only for the key "custom". A known pack keeps its catalogue name and
    // "Crate" is ignored.
    EXPECT_EQ(packName(en, QStringLiteral("box"), QStringLiteral("Crate")), u"Box");
    EXPECT_EQ(packName(en, QStringLiteral("Box"), none), u"Carton");
    EXPECT_EQ(packName(en, QStringLiteral("strip"), none), u"Strip");
    EXPECT_EQ(packName(en, QStringLiteral("packet"), none), u"Packet");
    EXPECT_EQ(packWithQtyLabel(en, 12, QStringLiteral("carton"), none), u"Carton (12)");
    // The Arabic text is compared after direction marks are removed. The English one above is
    // compared as it is, so it must not contain any.
    EXPECT_EQ(test::withoutIsolates(packWithQtyLabel(fx("ar"), 12, QStringLiteral("carton"), none)), u"كرتونة (12)");
}

TEST(DomainLabels, UnknownKeys)
{
    const auto en = fx();
    const QString unknown = QStringLiteral("mystery");
    // Dosage forms and business hints answer an unknown key with empty text. The other labels in
    // this test give the key back, so the reader still sees what was stored.
    EXPECT_EQ(dosageFormLabel(en, unknown), QString());
    EXPECT_EQ(dosageFormLabel(en, std::nullopt), QString());
    EXPECT_EQ(dosageFormLabel(en, QStringLiteral("cream")), u"Cream or ointment");
    EXPECT_EQ(businessTypeHint(en, unknown), QString());
    EXPECT_EQ(stockMovementLabel(en, unknown), unknown);
    EXPECT_EQ(paymentMethodLabel(en, unknown), unknown);
    EXPECT_EQ(paymentStatusLabel(en, unknown), unknown);
    EXPECT_EQ(ledgerEntryLabel(en, unknown), unknown);
    EXPECT_EQ(storeRoleLabel(en, unknown), unknown);
    EXPECT_EQ(businessTypeLabel(en, unknown), unknown);
    EXPECT_EQ(expenseCategoryLabel(en, unknown), unknown);
    EXPECT_EQ(expenseVoidReasonLabel(en, unknown), unknown);
    EXPECT_EQ(payrollTypeLabel(en, unknown), unknown);
    EXPECT_EQ(payrollSalaryLabel(en, unknown), unknown);
    EXPECT_EQ(payrollJobLabel(en, unknown), unknown);
    // Keys are case-sensitive.
    EXPECT_EQ(stockMovementLabel(en, QStringLiteral("sale")), u"sale");
    EXPECT_EQ(paymentMethodLabel(en, QStringLiteral("CASH")), u"CASH");
}

TEST(DomainLabels, KnownKeys)
{
    const auto en = fx();
    EXPECT_EQ(stockMovementLabel(en, QStringLiteral("WASTE")), u"Thrown away");
    // The wording can be far from the key: the status "debt" reads "Open", and the job "cleaner"
    // further down reads "Worker".
    EXPECT_EQ(paymentStatusLabel(en, QStringLiteral("debt")), u"Open");
    EXPECT_EQ(ledgerEntryLabel(en, QStringLiteral("CASH_OUT")), u"Cash from drawer");
    EXPECT_EQ(businessTypeLabel(en, QStringLiteral("CAFE")), u"Café");
    EXPECT_EQ(businessTypeHint(en, QStringLiteral("BUTCHER")), u"Weighed by the kilo, scale");
    EXPECT_EQ(storeRoleLabel(en, QStringLiteral("MANAGER")), u"Manager");
    EXPECT_EQ(expenseCategoryLabel(en, QStringLiteral("power")), u"Electricity & generator");
    EXPECT_EQ(expenseVoidReasonLabel(en, QStringLiteral("wrong_amount")), u"Wrong amount");
    EXPECT_EQ(payrollTypeLabel(en, QStringLiteral("penalty")), u"Deduction");
    EXPECT_EQ(payrollSalaryLabel(en, QStringLiteral("hourly")), u"Hourly");
    EXPECT_EQ(payrollJobLabel(en, QStringLiteral("cleaner")), u"Worker");
    for (const char* code : { "ar", "ckb", "kmr", "en", "de" }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(paymentMethodLabel(fx(code), QStringLiteral("fib")), u"FIB");
    }
    // Binds the catalogue, so the result needs only the key. The catalogue en lives until the end
    // of the test and thus outlasts the labeler.
    const auto label = paymentMethodLabeler(en);
    EXPECT_EQ(label(QStringLiteral("zaincash")), u"ZainCash");
}

TEST(DomainLabels, LanguageNames)
{
    const auto en = fx();
    EXPECT_EQ(languageName(en, AppLocale(QStringLiteral("ku"))), u"Kurdish (Sorani)");
    EXPECT_EQ(languageName(en, AppLocale(QStringLiteral("CKB"))), u"Kurdish (Sorani)");
    EXPECT_EQ(languageName(en, AppLocale(QStringLiteral("kmr"))), u"Kurdish (Badini)");
    // The region plays no part when the language is known: "de-AT" is simply German.
    EXPECT_EQ(languageName(en, AppLocale::fromTag(u"de-AT")), u"German");
    EXPECT_EQ(languageName(fx("de"), AppLocale(QStringLiteral("ckb"))), u"Kurdisch (Sorani)");
    // An unknown language shows its tag in tidied form, with the underscore of "fr_FR" turned into
    // a hyphen.
    EXPECT_EQ(languageName(en, AppLocale::fromTag(u"fr_FR")), u"fr-FR");
}

TEST(DomainLabels, PayrollErrors)
{
    const auto en = fx();
    EXPECT_EQ(payrollErrorText(en, QStringLiteral("payoutExists"), QStringLiteral("March 2024")),
        u"March 2024 has already been paid out.");
    // An empty month leaves the space that followed it, so the text starts with a blank. The
    // caller has to pass a month to get a full sentence.
    EXPECT_EQ(payrollErrorText(en, QStringLiteral("payoutExists"), QString()), u" has already been paid out.");
    // The month passed in looks like a placeholder itself. It has to appear unchanged, which shows
    // that an inserted value is not searched for placeholders again.
    EXPECT_EQ(
        test::withoutIsolates(payrollErrorText(fx("ar"), QStringLiteral("payoutExists"), QStringLiteral("{month}"))),
        u"تم صرف رواتب {month} مسبقاً.");
    EXPECT_EQ(payrollErrorText(en, QStringLiteral("monthInvalid"), QString()), u"Invalid month.");
    EXPECT_EQ(payrollErrorText(en, QStringLiteral("whatever"), QString()), u"Something went wrong. Please try again.");
}

TEST(MonthNames, NamesAndTitles)
{
    const auto en = fx();
    EXPECT_EQ(monthName(en, 1), u"January");
    EXPECT_EQ(monthName(en, 11), u"November");
    EXPECT_EQ(monthName(en, 12), u"December");
    // Numbers below 1 and above 12 both end at December, so a caller gets no sign that the month
    // was wrong.
    EXPECT_EQ(monthName(en, 0), u"December");
    EXPECT_EQ(monthName(en, 13), u"December");
    EXPECT_EQ(monthTitle(en, QStringLiteral("2024-01")), u"January 2024");
    EXPECT_EQ(monthTitle(en, QStringLiteral("2024-03")), u"March 2024");
    EXPECT_EQ(monthTitle(en, QStringLiteral("2024-12")), u"December 2024");
    // Only four ASCII digits, a hyphen and a month from 01 to 12 make a title. Anything else comes
    // back unchanged, also a full date, a trailing line break or Arabic digits, which a looser
    // digit or end-of-text test would let through.
    for (const char* same :
        { "2024-13", "2024-00", "2024-3", "24-03", "2024-03-15", " 2024-03", "2024-03\n", "٢٠٢٤-03", "abcd-03", "" }) {
        SCOPED_TRACE(std::string("\"") + same + "\"");
        EXPECT_EQ(monthTitle(en, QString::fromUtf8(same)), QString::fromUtf8(same));
    }
    EXPECT_EQ(monthTitle(fx("ar"), QStringLiteral("2024-03")), u"آذار 2024");
    // The year is carried over as text, so "0999" keeps its leading zero; turned into a number it
    // would read 999.
    EXPECT_EQ(monthTitle(fx("de"), QStringLiteral("0999-05")), u"Mai 0999");
}

} // namespace
} // namespace labels_test
} // namespace tarlex::testing
