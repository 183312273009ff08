#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/gen/app_localizations_samples.h"
#include "l10n/unsupported_locale_error.h"
#include "l10n_fixture/fixture_localizations.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace tarlex {
namespace message_catalogue_test {
namespace {

FixtureLocalizations fixture(const char* code)
{
    return lookupFixtureLocalizations(AppLocale(QString::fromLatin1(code)));
}

TEST(MessageCatalogue, ArabicPluralTakesAllSixForms)
{
    const auto ar = fixture("ar");
    const struct {
        int64_t count;
        const char* text;
    } cases[] = {
        { 0, "zero:0" },
        { 1, "one:1" },
        { 2, "two:2" },
        { 3, "few:3" },
        { 10, "few:10" },
        { 11, "many:11" },
        { 99, "many:99" },
        { 100, "other:100" },
        { 101, "other:101" },
        { 102, "other:102" },
        { 103, "few:103" },
        { 111, "many:111" },
        { -3, "few:-3" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ar.fixtureItems(c.count), QString::fromUtf8(c.text));
    }
}

TEST(MessageCatalogue, OtherLanguagesTakeOneAndOther)
{
    for (const char* code : { "ckb", "kmr", "de" }) {
        SCOPED_TRACE(code);
        const auto l = fixture(code);
        EXPECT_EQ(l.fixtureItems(1), u"one:1");
        for (int64_t n : { 0, 2, 5, 21, 101 }) {
            SCOPED_TRACE(n);
            EXPECT_EQ(l.fixtureItems(n), QStringLiteral("other:") + QString::number(n));
        }
    }
    // English has an explicit zero form in this message.
    const auto en = fixture("en");
    EXPECT_EQ(en.fixtureItems(0), u"zero");
    EXPECT_EQ(en.fixtureItems(1), u"one:1");
    EXPECT_EQ(en.fixtureItems(2), u"other:2");
}

TEST(MessageCatalogue, MissingFormsFallBack)
{
    // Arabic without zero, two and many: two falls back to few, zero and many to other.
    const auto ar = fixture("ar");
    EXPECT_EQ(ar.fixtureNoTwo(2), u"few:2");
    EXPECT_EQ(ar.fixtureNoTwo(0), u"other:0");
    EXPECT_EQ(ar.fixtureNoTwo(11), u"other:11");
    EXPECT_EQ(ar.fixtureNoTwo(1), u"one");
    EXPECT_EQ(fixture("en").fixtureNoTwo(0), u"other:0");
}

TEST(MessageCatalogue, PluralSelectionOrder)
{
    using namespace l10n_detail;
    const unsigned all = 0x3f;
    const unsigned oneOther = (1u << unsigned(PluralCategory::one)) | (1u << unsigned(PluralCategory::other));
    // Explicit zero and two forms win before the language's own rules.
    EXPECT_EQ(selectPluralForm(PluralRules::none, 0, all), PluralCategory::zero);
    EXPECT_EQ(selectPluralForm(PluralRules::oneOther, 2, all), PluralCategory::two);
    EXPECT_EQ(selectPluralForm(PluralRules::none, 1, oneOther), PluralCategory::one);
    // A count of 1 without a one form.
    EXPECT_EQ(selectPluralForm(PluralRules::arabic, 1, 1u << unsigned(PluralCategory::other)), PluralCategory::other);
    EXPECT_EQ(selectPluralForm(PluralRules::oneOther, 3, all), PluralCategory::other);
    EXPECT_EQ(selectPluralForm(PluralRules::arabic, 1003, all), PluralCategory::few);
    // The rules read the absolute value, the lowest int64 included (...808 % 100 is 8).
    EXPECT_EQ(pluralCategory(PluralRules::arabic, INT64_MIN), PluralCategory::few);
}

TEST(MessageCatalogue, ValuesAreFilledInOnePass)
{
    const auto en = fixture("en");
    EXPECT_EQ(en.fixtureValues(QStringLiteral("Ali"), -7, QStringLiteral("cash")), u"Ali: -7 (cash)");
    EXPECT_EQ(en.fixtureValues(QStringLiteral("Ali"), 31500, QString()), u"Ali: 31500 ()");
    // A value that looks like a placeholder or a Qt argument marker stays as it is.
    EXPECT_EQ(en.fixtureValues(QStringLiteral("{note}"), 1, QStringLiteral("%1 {amount}")), u"{note}: 1 (%1 {amount})");
    // German repeats and reorders the values; Arabic leaves one out. Integers are ASCII everywhere.
    EXPECT_EQ(
        fixture("de").fixtureValues(QStringLiteral("Ali"), 31500, QStringLiteral("bar")), u"31500 für Ali, Ali (bar)");
    EXPECT_EQ(fixture("ar").fixtureValues(QStringLiteral("علي"), -7, QStringLiteral("x")), u"علي -7");
    EXPECT_EQ(en.fixtureQuote(QStringLiteral("\\n"), 5), u"Don't say \"\\n\" \\ 5%");
}

TEST(MessageCatalogue, PluralsEmbedAndNest)
{
    EXPECT_EQ(fixture("en").fixtureEmbedded(1, QStringLiteral("Ali")), u"It stays on 1 product for Ali.");
    EXPECT_EQ(fixture("en").fixtureEmbedded(4, QStringLiteral("{name}")), u"It stays on 4 products for {name}.");
    EXPECT_EQ(fixture("ar").fixtureEmbedded(2, QStringLiteral("علي")), u"يبقى على منتجين لـعلي.");
    EXPECT_EQ(fixture("ar").fixtureEmbedded(11, QStringLiteral("علي")), u"يبقى على 11 منتجاً لـعلي.");
    const auto en = fixture("en");
    EXPECT_EQ(en.fixtureNested(1, 1), u"one of one");
    EXPECT_EQ(en.fixtureNested(1, 7), u"one of 7");
    EXPECT_EQ(en.fixtureNested(3, 1), u"3 of one");
    EXPECT_EQ(en.fixtureNested(3, 9), u"3 of 9");
}

TEST(MessageCatalogue, AliasesTakeTheOtherKeysText)
{
    EXPECT_EQ(fixture("ar").fixtureAliasSame(), u"حفظ");
    EXPECT_EQ(fixture("ar").fixtureAliasOther(), u"Save");
    // An alias of an alias in another language.
    EXPECT_EQ(fixture("de").fixtureAliasOther(), u"حفظ");
    EXPECT_EQ(fixture("de").fixtureAliasSame(), u"Speichern");
}

TEST(MessageCatalogue, LookupByLanguageCode)
{
    for (const char* code : { "ar", "ckb", "de", "en", "kmr" }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(lookupAppLocalizations(AppLocale(QString::fromLatin1(code))).localeName(), QLatin1String(code));
    }
    // Script and country are ignored.
    EXPECT_EQ(lookupAppLocalizations(AppLocale::fromTag(u"de_AT")).localeName(), u"de");
    EXPECT_EQ(lookupAppLocalizations(AppLocale::fromTag(u"ar-Arab-IQ")).localeName(), u"ar");
    EXPECT_EQ(fixture("kmr").fixtureFixed(), u"تۆمارکرن");

    QStringList codes;
    for (const AppLocale& l : AppLocalizations::supportedLocales())
        codes << l.toString();
    EXPECT_EQ(codes, (QStringList { "ar", "ckb", "de", "en", "kmr" }));
}

TEST(MessageCatalogue, LookupRefusesOtherLanguages)
{
    for (const AppLocale& locale : { AppLocale(QStringLiteral("ku")), AppLocale(QStringLiteral("fa")), AppLocale(),
             AppLocale(QStringLiteral("AR")), AppLocale::fromTag(u"fr_Latn_CA") }) {
        try {
            lookupAppLocalizations(locale);
            ADD_FAILURE() << "accepted " << locale.toString().toStdString();
        } catch (const UnsupportedLocaleError& e) {
            EXPECT_EQ(e.message(),
                QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") + locale.toString()
                    + QStringLiteral("\". This is likely an issue with the localizations generation tool. "
                                     "Please file an issue on GitHub with a reproducible sample app and the "
                                     "gen_l10n configuration that was used."));
        }
    }
}

// Every message of the real catalogue, in every language, with sample values: nothing of the
// message syntax may be left in a finished text.
TEST(MessageCatalogue, EveryMessageFormatsCompletely)
{
    int visited = 0;
    for (const AppLocale& locale : AppLocalizations::supportedLocales()) {
        const AppLocalizations l10n = lookupAppLocalizations(locale);
        testing::forEachAppLocalizationsSample(l10n, [&](const char* key, const QString& text) {
            ++visited;
            SCOPED_TRACE(locale.toString().toStdString() + " " + key + ": " + text.toStdString());
            // Text values carry their own braces ("{name}%1"): take them out before looking.
            QString rest = text;
            rest.remove(QRegularExpression(QStringLiteral("\\{[A-Za-z0-9_]+\\}%[0-9]+")));
            EXPECT_FALSE(rest.contains(u'{'));
            for (QChar c : text)
                EXPECT_GE(c.unicode(), 0x05);
        });
    }
    EXPECT_GT(visited, 0);
}

// A message is found by its key exactly when it takes no values, with the text its member gives.
TEST(MessageCatalogue, FixedMessagesAreFoundByTheirKey)
{
    for (const AppLocale& locale : AppLocalizations::supportedLocales()) {
        const AppLocalizations l10n = lookupAppLocalizations(locale);
        SCOPED_TRACE(locale.toString().toStdString());
        int found = 0;
        testing::forEachAppLocalizationsSample(l10n, [&](const char* key, const QString& text) {
            SCOPED_TRACE(key);
            if (const std::optional<QString> byKey = l10n.fixedMessage(QString::fromLatin1(key))) {
                EXPECT_EQ(*byKey, text);
                ++found;
            }
        });
        EXPECT_GT(found, 1000);
        EXPECT_EQ(l10n.fixedMessage(u"commonPaymentCash"), l10n.commonPaymentCash());
        EXPECT_EQ(l10n.fixedMessage(u"printingLedgerCharge"), l10n.printingLedgerCharge()) << "an alias";
        for (const char16_t* other :
            { u"accountPendingText", u"CommonPaymentCash", u"commonPaymentCash ", u"", u"zz", u"aaa" })
            EXPECT_EQ(l10n.fixedMessage(other), std::nullopt) << QString::fromUtf16(other).toStdString();
    }
    EXPECT_EQ(fixture("en").fixedMessage(u"nope"), std::nullopt);
}

// Both Kurdish catalogues are written in the Kurdish Arabic script, as their screens read right
// to left: a message in the Latin Kurdish alphabet ("Pakêt", "Telefon") stands out on the
// screen and is laid out in the wrong direction. Latin names of things stay (PIN, USB, Code 128,
// App Store, a platform's own settings quoted in its words, the prescription mark Rx, a unit as
// mg), and so do the values filled in. A short word counts too: "ji" reads as Latin Kurdish.
TEST(MessageCatalogue, TheKurdishCataloguesAreWrittenInTheArabicScript)
{
    static const QStringList names { QStringLiteral("Tarlex"), QStringLiteral("Enter"), QStringLiteral("Tab"),
        QStringLiteral("Code"), QStringLiteral("App"), QStringLiteral("Store"), QStringLiteral("Google"),
        QStringLiteral("Play"), QStringLiteral("Rx"), QStringLiteral("mg") };
    const QRegularExpression value(QStringLiteral("\\{[A-Za-z0-9_]+\\}%[0-9]+"));
    const QRegularExpression word(QStringLiteral("[A-Za-z\\x{00C0}-\\x{024F}]{2,}"));
    const QRegularExpression kurdishLatin(QStringLiteral("[\\x{00EA}\\x{00EE}\\x{00FB}\\x{00E7}\\x{015F}"
                                                         "\\x{00CA}\\x{00CE}\\x{00DB}\\x{00C7}\\x{015E}]"));
    const QRegularExpression arabicLetter(QStringLiteral("[\\x{0620}-\\x{06FF}]"));
    int visited = 0;
    QSet<QString> reported;
    for (const char* code : { "ckb", "kmr" }) {
        const AppLocalizations l10n = lookupAppLocalizations(AppLocale(QString::fromLatin1(code)));
        testing::forEachAppLocalizationsSample(l10n, [&](const char* key, const QString& text) {
            ++visited;
            QString own = text;
            own.remove(value);
            const bool arabic = own.contains(arabicLetter);
            const QString where = QString::fromLatin1(code) + u' ' + QString::fromLatin1(key);
            for (const QRegularExpressionMatch& found : word.globalMatch(own)) {
                const QString latin = found.captured();
                // In a Kurdish sentence a Latin name is fine, a word of the Latin Kurdish alphabet
                // is not; a message of Latin words alone must be a name.
                const bool kurdish = latin.contains(kurdishLatin);
                if (!kurdish && (arabic || latin == latin.toUpper() || names.contains(latin)))
                    continue;
                if (reported.contains(where))
                    break;
                reported.insert(where);
                ADD_FAILURE() << code << " " << key << " holds the Latin word \"" << latin.toStdString()
                              << "\": " << text.toStdString();
            }
        });
    }
    EXPECT_GT(visited, 0);
}

// The order's page and the shift's card name the cashier and the till one row under the other:
// the two labels read apart in every language, or the reader cannot tell which name is the
// person and which the till.
TEST(MessageCatalogue, TheCashierAndTheTillAreNamedApart)
{
    for (const char* code : { "ar", "ckb", "kmr", "en", "de" }) {
        SCOPED_TRACE(code);
        const AppLocalizations l10n = lookupAppLocalizations(AppLocale(QString::fromLatin1(code)));
        EXPECT_NE(l10n.ordersTill(), l10n.ordersCashier()) << l10n.ordersTill().toStdString();
        EXPECT_NE(l10n.shiftsTill(), l10n.ordersCashier()) << l10n.shiftsTill().toStdString();
    }
}

} // namespace
} // namespace message_catalogue_test
} // namespace tarlex
