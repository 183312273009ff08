// Printed captions follow the print language, not the screen, and never fail over an odd
// code; the till's counted messages pick the plural form of their language.
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/print_localizations.h"
#include "support/plain_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarlex {
namespace print_localizations_test {
namespace {

using test::withoutIsolates;

// Decodes UTF-8, which the Arabic and Kurdish literals need; fromLatin1 would turn each of their
// bytes into a character of its own. The language codes are plain ASCII, so fromLatin1 serves for
// them.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Takes the catalogue straight from the code, without the printer, store and Arabic fallbacks of
// printLocalizations, so it stands for the language of the screen.
AppLocalizations screen(const char* code)
{
    return lookupAppLocalizations(AppLocale(QString::fromLatin1(code)));
}

TEST(PrintLocalizations, PrinterLanguageThenStoreLanguageElseArabic)
{
    // The first code that is not empty decides alone. With printer "fr" and store "de" the printer
    // code is chosen, is not a print language and gives Arabic; the store's German is not tried.
    // Codes must match exactly: "DE" and "de_AT" both end at Arabic, although "de" is known.
    const struct {
        const char* name;
        const char* printer;
        const char* store;
        const char* locale;
        const char* copyHeading;
    } cases[] = {
        { "printer language wins", "de", "ar", "de", "KOPIE" },
        { "store language without printer language", "", "en", "en", "COPY" },
        { "Central Kurdish", "ckb", "", "ckb", "کۆپی" },
        { "Northern Kurdish store", "", "kmr", "kmr", "کۆپی" },
        { "neither", "", "", "ar", "نسخة" },
        { "unknown printer code prints Arabic, not the store's", "fr", "de", "ar", "نسخة" },
        { "unknown store code", "", "fr", "ar", "نسخة" },
        { "deprecated code is not mapped", "iw", "", "ar", "نسخة" },
        { "country tag is not a print language", "de_AT", "", "ar", "نسخة" },
        { "upper case is not a print language", "DE", "", "ar", "نسخة" },
        { "ku is not one of the five", "ku", "", "ar", "نسخة" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AppLocalizations l = printLocalizations(QString::fromLatin1(c.printer), QString::fromLatin1(c.store));
        // The caption alone could not tell all languages apart: ckb and kmr both print "کۆپی". The
        // locale name shows which catalogue was really chosen.
        EXPECT_EQ(l.localeName(), QString::fromLatin1(c.locale));
        EXPECT_EQ(l.printingReceiptCopy(), s(c.copyHeading));
    }
}

// The print calls here pass one code and no store, so an empty or unknown code has only Arabic
// left to fall to.
TEST(PrintLocalizations, CaptionsDoNotFollowTheScreen)
{
    // The screen may be Arabic while a German store prints; a label's language stands alone.
    EXPECT_EQ(screen("ar").printingReceiptVoided(), s("ملغاة"));
    // The same caption as the screen's line above, read in German in the same process: choosing a
    // print language leaves no setting behind that the other lookup would pick up.
    EXPECT_EQ(printLocalizations(u"de").printingReceiptVoided(), u"STORNIERT");
    // Compared without withoutIsolates, so the German text must hold the bare "USD" with no
    // invisible marks around it. The Arabic and Kurdish lines below strip the marks first.
    EXPECT_EQ(printLocalizations(u"de").printingReceiptTotalIn(QStringLiteral("USD")), u"Summe in USD");
    EXPECT_EQ(
        withoutIsolates(printLocalizations(u"ar").printingReceiptTotalIn(QStringLiteral("USD"))), s("المجموع بـUSD"));
    // "xx" is no print language, so the Arabic caption is expected, with the currency still filled
    // in.
    EXPECT_EQ(withoutIsolates(printLocalizations(u"xx").printingShiftOpening(QStringLiteral("IQD"))),
        s("رصيد البداية (IQD)"));
    // An empty code prints Arabic, and an empty date leaves the caption with its trailing space.
    // No marks are stripped here, so an empty value must not bring any into the text.
    EXPECT_EQ(printLocalizations(u"").labelsExpiryText(QString()), s("ينتهي "));
    EXPECT_EQ(
        withoutIsolates(printLocalizations(u"kmr").labelsExpiryText(QStringLiteral("1/5"))), s("دویماهی دهێت 1/5"));
}

// Each lambda gives one message the same shape, a catalogue and a count, so that a single table
// can mix messages with different parameters. The parameters that are not counts are fixed in the
// lambda.
TEST(TillPlurals, EachCountTakesItsLanguagesForm)
{
    using Text = std::function<QString(const AppLocalizations&, int64_t)>;
    const Text results = [](const AppLocalizations& l, int64_t n) { return l.posHideItemsResults(n); };
    const Text held = [](const AppLocalizations& l, int64_t n) { return l.posHeldCount(n); };
    const Text clear = [](const AppLocalizations& l, int64_t n) { return l.posClearCartBody(n); };
    const Text digits = [](const AppLocalizations& l, int64_t n) { return l.posNotFoundDigits(n); };
    const Text chars = [](const AppLocalizations& l, int64_t n) { return l.posNotFoundChars(n); };
    const Text expiry = [](const AppLocalizations& l, int64_t n) { return l.posExpiryDays(n); };
    // The table name is always "T4". It stands inside the expected sentences, so changing it here
    // means changing the carry rows too; the next lambda does the same for the unsent rows.
    const Text carry = [](const AppLocalizations& l, int64_t n) { return l.posTablesCarryTitle(n, s("T4")); };
    const Text unsent = [](const AppLocalizations& l, int64_t n) { return l.posTablesUnsentTitle(n, s("T4")); };
    const Text addCount = [](const AppLocalizations& l, int64_t n) { return l.scannerAddCount(n); };
    const Text discard = [](const AppLocalizations& l, int64_t n) { return l.scannerDiscardBody(n); };
    // The month is passed as ready text and is the same in all languages; only the words around it
    // and the form for the staff count change.
    const Text staff = [](const AppLocalizations& l, int64_t n) { return l.payrollSubtitle(n, s("March 2026")); };
    const Text offerItems = [](const AppLocalizations& l, int64_t n) { return l.promotionsItemCount(n); };
    const Text uses = [](const AppLocalizations& l, int64_t n) { return l.couponsUses(n); };
    // One count fills both places, so a row checks two plurals at once: 2 in German must give "2
    // Codes" and also "2 Nutzungen".
    const Text codes = [](const AppLocalizations& l, int64_t n) { return l.couponsSummary(n, n); };
    // Arabic has its own forms for 0, 1 and 2; beyond them the last two digits decide. 103 ends in
    // 03 and takes the form of 3–10, 111 ends in 11 and takes that of 11–99, while 100 and 102
    // take the general form. So 102 does not become a dual although it ends in 2. English uses the
    // singular for 1 alone, hence "0 results". A message may still word a count freely:
    // posExpiryDays has a text without a number for 0 in all five languages.
    const struct {
        // Only labels the failure trace; the call is made through text. A new row must name the
        // same message in both.
        const char* message;
        Text text;
        const char* lang;
        int64_t count;
        const char* expected;
    } cases[] = {
        { "posHideItemsResults", results, "ar", 0, "لا نتائج" },
        { "posHideItemsResults", results, "ar", 1, "نتيجة واحدة" },
        { "posHideItemsResults", results, "ar", 2, "نتيجتان" },
        { "posHideItemsResults", results, "ar", 3, "3 نتائج" },
        { "posHideItemsResults", results, "ar", 10, "10 نتائج" },
        { "posHideItemsResults", results, "ar", 11, "11 نتيجة" },
        { "posHideItemsResults", results, "ar", 99, "99 نتيجة" },
        { "posHideItemsResults", results, "ar", 100, "100 نتيجة" },
        { "posHideItemsResults", results, "ar", 102, "102 نتيجة" },
        { "posHideItemsResults", results, "ar", 103, "103 نتائج" },
        { "posHideItemsResults", results, "ar", 111, "111 نتيجة" },
        { "posHideItemsResults", results, "en", 1, "1 result" },
        { "posHideItemsResults", results, "en", 0, "0 results" },
        { "posHideItemsResults", results, "de", 1, "1 Treffer" },
        { "posHideItemsResults", results, "de", 7, "7 Treffer" },
        { "posHeldCount", held, "ar", 0, "لا شيء معلّق" },
        { "posHeldCount", held, "en", 0, "0 parked" },
        { "posHeldCount", held, "de", 0, "0 geparkt" },
        { "posHeldCount", held, "ckb", 0, "0 هەڵگیراو" },
        { "posHeldCount", held, "kmr", 0, "0 هەلگرتی" },
        { "posHeldCount", held, "kmr", 1, "ئێک هەلگرتی" },
        { "posClearCartBody", clear, "ar", 2, "سيُحذف بندان." },
        { "posClearCartBody", clear, "ckb", 2, "2 دێڕ لادەبرێن." },
        { "posClearCartBody", clear, "en", 1, "1 line will be removed." },
        { "posNotFoundDigits", digits, "ar", 8, "8 أرقام" },
        { "posNotFoundDigits", digits, "ar", 13, "13 رقماً" },
        { "posNotFoundDigits", digits, "en", 13, "13 digits" },
        { "posNotFoundChars", chars, "de", 1, "1 Zeichen" },
        { "posNotFoundChars", chars, "ckb", 5, "5 پیت و ژمارە" },
        { "posExpiryDays", expiry, "ar", 0, "آخر يوم" },
        { "posExpiryDays", expiry, "en", 0, "Last day" },
        { "posExpiryDays", expiry, "de", 0, "letzter Tag" },
        { "posExpiryDays", expiry, "ckb", 0, "دوایین ڕۆژ" },
        { "posExpiryDays", expiry, "kmr", 0, "رۆژا دویماهیێ" },
        { "posExpiryDays", expiry, "de", 3, "noch 3 Tage" },
        { "posTablesCarryTitle", carry, "en", 1, "Move this item to T4?" },
        { "posTablesCarryTitle", carry, "ar", 2, "تنقل هالمادتين لـT4؟" },
        { "posTablesCarryTitle", carry, "de", 2, "Diese 2 Artikel an T4 mitnehmen?" },
        { "posTablesUnsentTitle", unsent, "ar", 0, "تضيف المواد لـT4 أول؟" },
        { "posTablesUnsentTitle", unsent, "en", 0, "Add these 0 items to T4 first?" },
        { "posTablesUnsentTitle", unsent, "ar", 11, "تضيف هذي 11 مادة لـT4 أول؟" },
        { "scannerAddCount", addCount, "ar", 0, "تم" },
        { "scannerAddCount", addCount, "ar", 101, "تم · أضف 101 مادة" },
        { "scannerAddCount", addCount, "ar", 103, "تم · أضف 103 مواد" },
        { "scannerAddCount", addCount, "de", 1, "OK · 1 Artikel hinzufügen" },
        { "scannerDiscardBody", discard, "ar", 2, "مادتان لم تُضافا إلى السلة بعد." },
        { "scannerDiscardBody", discard, "ckb", 0, "0 کاڵا هێشتا نەچوونەتە ناو سەبەتەکەوە." },
        { "scannerDiscardBody", discard, "en", 1000, "1000 items are not in the cart yet." },
        { "payrollSubtitle", staff, "en", 1, "Wages for March 2026 · 1 employee" },
        { "payrollSubtitle", staff, "en", 4, "Wages for March 2026 · 4 employees" },
        { "payrollSubtitle", staff, "ar", 2, "رواتب \u2068March 2026\u2069 · موظفان" },
        { "promotionsItemCount", offerItems, "en", 1, "1 item in this offer" },
        { "promotionsItemCount", offerItems, "en", 3, "3 items in this offer" },
        { "promotionsItemCount", offerItems, "ar", 1, "مادة واحدة في هذا العرض" },
        { "promotionsItemCount", offerItems, "ar", 5, "5 مواد في هذا العرض" },
        { "couponsUses", uses, "en", 1, "1 use" },
        { "couponsUses", uses, "en", 0, "0 uses" },
        { "couponsUses", uses, "ar", 2, "استخدامان" },
        { "couponsSummary", codes, "en", 1, "1 code · 1 use" },
        { "couponsSummary", codes, "de", 1, "1 Code · 1 Nutzung" },
        { "couponsSummary", codes, "de", 2, "2 Codes · 2 Nutzungen" },
    };
    for (const auto& c : cases) {
        // Rows share one assertion, so the trace names the message, language and count of the row
        // that failed, such as "posHeldCount kmr 1".
        SCOPED_TRACE(std::string(c.message) + " " + c.lang + " " + std::to_string(c.count));
        // Both sides are stripped because an expected text may carry the marks itself, as the
        // Arabic payrollSubtitle row does around "March 2026". The comparison is therefore about
        // words and digits, not about where isolates stand.
        EXPECT_EQ(withoutIsolates(c.text(screen(c.lang), c.count)), withoutIsolates(s(c.expected)));
    }
}

TEST(TillPlurals, CountsWithoutPluralKeepOneText)
{
    // These counts go into one text for every value, 0 and 1 included.
    EXPECT_EQ(screen("en").posDiscountRuleToday(1, QStringLiteral("10%")),
        u"You may give up to 10% discount — 1 left today.");
    // The zero is written as a digit after a colon. A message with plural forms could replace it
    // by words, as posHideItemsResults does with "لا نتائج".
    EXPECT_EQ(withoutIsolates(screen("ar").posDiscountRuleToday(0, QStringLiteral("10%"))),
        s("مسموح لك خصم حتى 10% — المتبقي اليوم: 0."));
    // The credit limit comes first, the debt after the sale is shown first.
    EXPECT_EQ(screen("en").posOverCreditLimit(QStringLiteral("<limit>"), QStringLiteral("<debt>")),
        u"Over the credit limit after this: <debt> of <limit>. You can still sell — your call.");
}

} // namespace
} // namespace print_localizations_test
} // namespace tarlex
