/*
 * Checks the way from a language tag to loaded texts: parsing the tag, matching it to a supported
 * locale, then asking the delegates for its resources. Letter case is treated differently along
 * the way: tag() keeps it, the locale rules ignore it, and the delegates compare exactly, so a
 * locale should pass through the rules first. The formatting locale is shared state that
 * configureTarlexIntl() and load() overwrite, so tests set it before they read it.
 */
#include "l10n/delegates.h"
#include "l10n/intl_defaults.h"
#include "l10n/locale_rules.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

namespace tarlex {
namespace locale_rules_test {
namespace {

AppLocale tag(const char* t)
{
    return AppLocale::fromTag(QString::fromLatin1(t));
}

// Keeps the order given: as preferences, the first entry that matches wins; as supported locales,
// the first one can become the fallback.
QList<AppLocale> tags(std::initializer_list<const char*> list)
{
    QList<AppLocale> out;
    for (const char* t : list)
        out << tag(t);
    return out;
}

TEST(AppLocaleTest, ReadsTagsAndReplacesDeprecatedCodes)
{
    const AppLocale sr = tag("sr-Latn-RS");
    EXPECT_EQ(sr.languageCode(), u"sr");
    EXPECT_EQ(sr.scriptCode(), u"Latn");
    EXPECT_EQ(sr.countryCode(), u"RS");
    EXPECT_EQ(sr.toString(), u"sr_Latn_RS");
    EXPECT_EQ(tag("fr_CA").toLanguageTag(), u"fr-CA");
    EXPECT_EQ(tag("es-419").countryCode(), u"419");
    EXPECT_EQ(tag("iw_IL").languageCode(), u"he");
    EXPECT_EQ(tag("ckb").toString(), u"ckb");
}

TEST(AppLocaleTest, KeepsTheScriptOfAQtLocale)
{
    // A script that is not the language's usual one decides the direction: it must survive.
    const AppLocale uzArab = AppLocale::fromQLocale(QLocale(QStringLiteral("uz_Arab_AF")));
    EXPECT_EQ(uzArab.toString(), u"uz_Arab_AF");
    EXPECT_TRUE(isRtlLocale(uzArab));
    EXPECT_EQ(AppLocale::fromQLocale(QLocale(QStringLiteral("sr_Latn_RS"))).toString(), u"sr_Latn_RS");
    // QLocale reports a script for Austrian German too (Latin), but a language's usual script is
    // left out of the result.
    EXPECT_EQ(AppLocale::fromQLocale(QLocale(QStringLiteral("de_AT"))).toString(), u"de_AT");
    EXPECT_EQ(AppLocale::fromQLocale(QLocale(QStringLiteral("ar_IQ"))).toString(), u"ar_IQ");
    EXPECT_EQ(AppLocale::fromQLocale(QLocale(QStringLiteral("ckb_IQ"))).languageCode(), u"ckb");
}

TEST(LocaleRules, ResolvesThePreferredLocales)
{
    const QList<AppLocale>& app = tarlexSupportedLocales();
    // fr matches nothing and is skipped; ku-IQ then gives ckb, so the exact match en is not
    // reached.
    EXPECT_EQ(resolveTarlexLocale(tags({ "fr", "ku-IQ", "en" }), app), AppLocale(QStringLiteral("ckb")));
    EXPECT_EQ(resolveTarlexLocale(tags({ "de-AT" }), app), AppLocale(QStringLiteral("de")));
    EXPECT_EQ(resolveTarlexLocale(tags({ "ar-IQ", "en" }), app), AppLocale(QStringLiteral("ar")));
    EXPECT_EQ(resolveTarlexLocale(tags({ "KMR" }), app), AppLocale(QStringLiteral("kmr")));
    for (const auto& preferred :
        { std::optional<QList<AppLocale>>(), std::optional(QList<AppLocale> {}), std::optional(tags({ "fr" })) }) {
        SCOPED_TRACE(!preferred ? "no list" : preferred->isEmpty() ? "empty list" : "fr");
        EXPECT_EQ(tarlexLocaleListResolution(preferred, app), AppLocale(QStringLiteral("ar")));
    }
    // Without Arabic among the supported locales: the first one; with none, plain Arabic.
    EXPECT_EQ(resolveTarlexLocale(tags({ "fr" }), tags({ "en", "de" })), AppLocale(QStringLiteral("en")));
    EXPECT_EQ(resolveTarlexLocale(tags({ "de" }), tags({ "en", "de" })), AppLocale(QStringLiteral("de")));
    EXPECT_EQ(resolveTarlexLocale(tags({ "de" }), {}), AppLocale(QStringLiteral("ar")));
    // A supported locale with a country is returned as it stands.
    EXPECT_EQ(resolveTarlexLocale(tags({ "de" }), tags({ "de-CH" })).toString(), u"de_CH");

    QStringList order;
    for (const AppLocale& l : app)
        order << l.toString();
    EXPECT_EQ(order, (QStringList { "ar", "ckb", "kmr", "en", "de" }));
}

TEST(LocaleRules, AppLanguageOf)
{
    EXPECT_EQ(appLanguageOf(tag("KMR")), u"kmr");
    EXPECT_EQ(appLanguageOf(tag("ku")), u"ckb");
    EXPECT_EQ(appLanguageOf(tag("de-AT")), u"de");
    // Unlike resolveTarlexLocale(), this has no Arabic fallback: an unknown or empty language
    // gives no value, so a caller can tell it from a match.
    EXPECT_FALSE(appLanguageOf(tag("fa")).has_value());
    EXPECT_FALSE(appLanguageOf(AppLocale()).has_value());
}

TEST(LocaleRules, RightToLeft)
{
    // A given script outweighs the language: en-Arab is right to left, ar-Latn below is not.
    // Without a script the language decides.
    for (const char* t : { "ar", "ckb", "kmr", "fa", "ur", "iw", "HE", "en-Arab", "ku-Arab", "ar-IQ" }) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(isRtlLocale(tag(t)));
    }
    // Plain ku reads left to right, although resolving it gives ckb, which reads right to left.
    // The answer therefore depends on whether the locale was resolved before asking.
    for (const char* t : { "en", "de", "ar-Latn", "ku", "ckb-Latn", "fr-CA" }) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(isRtlLocale(tag(t)));
    }
}

TEST(LocaleRules, NativeNamesAndFormattingLocale)
{
    EXPECT_EQ(localeNativeName(tag("ckb")), u"کوردی (سۆرانی)");
    EXPECT_EQ(localeNativeName(tag("kmr")), u"کوردی (بادینی)");
    EXPECT_EQ(localeNativeName(tag("AR")), u"العربية");
    EXPECT_EQ(localeNativeName(tag("de-AT")), u"Deutsch");
    EXPECT_EQ(localeNativeName(tag("fr_CA")), u"fr-CA");

    // Formatting borrows Arabic for both Kurdish languages, and also for a language outside the
    // supported ones, such as fr.
    EXPECT_EQ(intlLocaleFor(tag("ckb")), u"ar");
    EXPECT_EQ(intlLocaleFor(tag("kmr")), u"ar");
    EXPECT_EQ(intlLocaleFor(tag("EN")), u"en");
    EXPECT_EQ(intlLocaleFor(tag("de-AT")), u"de");
    EXPECT_EQ(intlLocaleFor(tag("fr")), u"ar");

    // The returned code and the stored default must agree. Setting en first makes the later change
    // to ar visible, even if ar was the default before the test.
    EXPECT_EQ(configureTarlexIntl(tag("en-GB")), u"en");
    EXPECT_EQ(intlDefaultLocale(), u"en");
    EXPECT_EQ(configureTarlexIntl(tag("ckb")), u"ar");
    EXPECT_EQ(intlDefaultLocale(), u"ar");
    for (const char* code : { "ar", "en", "de" }) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(intlUsesNativeDigits(QString::fromLatin1(code)));
    }
}

TEST(LocaleDelegates, CatalogueDelegate)
{
    const AppLocalizationsDelegate& d = AppLocalizations::delegate();
    EXPECT_EQ(&d, &appLocalizationsDelegate());
    for (const char* t : { "ar", "ckb", "de-DE", "en", "kmr" }) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(d.isSupported(tag(t)));
    }
    // ku and EN are refused here, although the locale rules accept them as ckb and en: the
    // delegate wants the exact language code.
    for (const char* t : { "ku", "fa", "", "EN" }) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(d.isSupported(tag(t)));
    }
    EXPECT_EQ(d.load(tag("de-DE")).localeName(), u"de");
    EXPECT_FALSE(d.shouldReload(AppLocalizationsDelegate()));
    EXPECT_FALSE(TarlexIntlDelegate().shouldReload(TarlexIntlDelegate()));
    EXPECT_TRUE(TarlexIntlDelegate().isSupported(tag("fr")));
}

TEST(LocaleDelegates, ArabicFallbackServesOnlyTheKurdishLanguages)
{
    const TarlexLocalizationDelegates delegates;
    const auto& fallback = delegates.standardTextsFallback();
    EXPECT_TRUE(fallback.isSupported(tag("ckb")));
    EXPECT_TRUE(fallback.isSupported(tag("kmr-IQ")));
    // Even ar is refused, though Arabic texts are what the fallback hands out: it only stands in
    // for ckb and kmr, in lower case.
    for (const char* t : { "ar", "en", "de", "ku", "CKB" }) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(fallback.isSupported(tag(t)));
    }
    EXPECT_FALSE(fallback.shouldReload(fallback));
    EXPECT_EQ(fallback.toString(), u"ArabicFallbackDelegate<QtStandardTexts>");
}

TEST(LocaleDelegates, LoadingNorthernKurdish)
{
    if (!QFileInfo::exists(qtTranslationsDir() + QStringLiteral("/qtbase_ar.qm")))
        GTEST_SKIP() << "Qt's Arabic translations (qt6-translations-l10n) are not installed";
    const TarlexLocalizationDelegates delegates;
    // Qt has no texts of its own for the Kurdish languages: the fallback takes over.
    EXPECT_FALSE(delegates.standardTexts().isSupported(tag("kmr")));
    EXPECT_FALSE(delegates.standardTexts().isSupported(tag("ckb")));

    // Starts from en, so that the ar read after load() must come from load() itself.
    configureTarlexIntl(tag("en"));
    const LocaleResources kmr = delegates.load(tag("kmr"));
    // ASSERT rather than EXPECT, because the next line dereferences the optional. The parts differ
    // in language: the catalogue is kmr, while formatting and standard texts are Arabic.
    ASSERT_TRUE(kmr.catalogue.has_value());
    EXPECT_EQ(kmr.catalogue->localeName(), u"kmr");
    EXPECT_TRUE(kmr.intl.has_value());
    EXPECT_EQ(intlDefaultLocale(), u"ar");
    EXPECT_FALSE(intlUsesNativeDigits(QStringLiteral("ar")));
    ASSERT_NE(kmr.standardTexts, nullptr);
    EXPECT_TRUE(kmr.standardTexts->filePath().endsWith(u"qtbase_ar.qm"));
    EXPECT_EQ(kmr.standardTexts->language(), u"ar");

    const LocaleResources de = delegates.load(tag("de-AT"));
    ASSERT_NE(de.standardTexts, nullptr);
    EXPECT_TRUE(de.standardTexts->filePath().endsWith(u"qtbase_de.qm"));
    EXPECT_EQ(intlDefaultLocale(), u"de");

    // A language the catalogue lacks still configures formatting.
    const LocaleResources ku = delegates.load(tag("ku"));
    EXPECT_FALSE(ku.catalogue.has_value());
    EXPECT_TRUE(ku.intl.has_value());
    // load() does not turn ku into ckb, so the Arabic fallback does not take it and the pointer
    // stays null; callers must check it before use.
    EXPECT_EQ(ku.standardTexts, nullptr);

    QTranslator translator;
    EXPECT_TRUE(loadQtStandardTexts(translator, QStringLiteral("ckb")));
    EXPECT_TRUE(translator.filePath().endsWith(u"qtbase_ar.qm"));
    // A code holding a path is refused, as is one without translations; the caller learns of both
    // from the return value.
    EXPECT_FALSE(loadQtStandardTexts(translator, QStringLiteral("../qtbase_ar")));
    EXPECT_FALSE(loadQtStandardTexts(translator, QStringLiteral("xx")));
}

} // namespace
} // namespace locale_rules_test
} // namespace tarlex
