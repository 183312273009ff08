/*
 * Says the same messages in two languages and checks that MessageRetext turns the first wording
 * into exactly what the second catalogue says. A case holds a callable instead of a finished text,
 * so it can be run against both catalogues of a pair. The second test covers texts that get no
 * translation, texts joined from parts and a language code that has no table.
 */
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/message_retext.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarlex {
namespace message_retext_test {
namespace {

AppLocalizations catalogue(const char* code)
{
    return lookupAppLocalizations(AppLocale(QString::fromLatin1(code)));
}

// Used for both sides of a pair, so 5 × 5 = 25 pairs are run, among them each language with
// itself.
const char* const kLanguages[] = { "ar", "ckb", "kmr", "en", "de" };

struct Case {
    const char* name;
    std::function<QString(const AppLocalizations&)> say;
};

// Every pair of languages: a text a widget was given in one language reads as the same
// message, with the same values, in the other.
TEST(MessageRetext, SaysEachMessageAgainWithItsValuesInEveryOtherLanguage)
{
    // The counts reach each Arabic plural form: 0, 1 and 2 have their own, 3 stands for 3–10, 11
    // for 11–99, and 100 falls to the general form.
    const Case cases[] = {
        { "fixed", [](const AppLocalizations& l) { return l.accountTitle(); } },
        { "a Latin value", [](const AppLocalizations& l) { return l.accountPendingText(QStringLiteral("a@b.de")); } },
        { "an Arabic value",
            [](const AppLocalizations& l) { return l.accountPendingText(QStringLiteral("مكتب أحمد")); } },
        { "no count shown (zero)", [](const AppLocalizations& l) { return l.customersDebtsAtCount(0); } },
        { "count 1", [](const AppLocalizations& l) { return l.tablesCalCount(1); } },
        { "count 2", [](const AppLocalizations& l) { return l.tablesCalCount(2); } },
        { "count 3", [](const AppLocalizations& l) { return l.tablesCalCount(3); } },
        { "count 11", [](const AppLocalizations& l) { return l.tablesCalCount(11); } },
        { "count 100", [](const AppLocalizations& l) { return l.tablesCalCount(100); } },
        { "two counts", [](const AppLocalizations& l) { return l.couponsSummary(1, 7); } },
        { "a plural inside a sentence", [](const AppLocalizations& l) { return l.scannerDiscardBody(12); } },
    };
    for (const char* from : kLanguages) {
        for (const char* to : kLanguages) {
            const MessageRetext* retext = MessageRetext::between(QString::fromLatin1(from), QString::fromLatin1(to));
            // Stops the test before the pointer is used below. It holds for equal codes too: "de"
            // to "de" must give a table, not null.
            ASSERT_NE(retext, nullptr);
            for (const Case& c : cases) {
                const QString before = c.say(catalogue(from));
                const QString expected = c.say(catalogue(to));
                // An empty result means the text stays as it is, so pairs whose wording does not
                // change compare equal as well.
                const QString said = retext->translate(before).value_or(before);
                EXPECT_EQ(said, expected)
                    << from << " → " << to << ": " << c.name << " «" << before.toStdString() << "»";
            }
        }
    }
}

TEST(MessageRetext, LeavesWhatIsNoMessageAndSaysJoinedPartsOneByOne)
{
    const MessageRetext& arToEn = *MessageRetext::between(QStringLiteral("ar"), QStringLiteral("en"));
    const AppLocalizations ar = catalogue("ar");
    const AppLocalizations en = catalogue("en");
    // A name, an amount and an empty text are the user's or the shop's, not the catalogue's.
    for (const QString& own : { QStringLiteral("أحمد كريم"), QStringLiteral("1,250"), QString(), QStringLiteral(" ") })
        EXPECT_FALSE(arToEn.translate(own).has_value()) << own.toStdString();
    // A text already in the new language stays.
    EXPECT_FALSE(arToEn.translate(en.accountTitle()).has_value());
    // Lines and " · " parts a screen joined.
    EXPECT_EQ(arToEn.translate(ar.accountTitle() + QStringLiteral(" · ") + QStringLiteral("أحمد")),
        en.accountTitle() + QStringLiteral(" · ") + QStringLiteral("أحمد"));
    EXPECT_EQ(arToEn.translate(ar.accountTitle() + QStringLiteral("\n") + ar.tablesCalCount(5)),
        en.accountTitle() + QStringLiteral("\n") + en.tablesCalCount(5));
    // An unlisted code gives null; there is no fallback to Arabic as the print language has.
    EXPECT_EQ(MessageRetext::between(QStringLiteral("ar"), QStringLiteral("xx")), nullptr);
}

} // namespace
} // namespace message_retext_test
} // namespace tarlex
