// Messages of the real catalogue whose values are easy to put in the wrong place: reordered
// values, plurals embedded between fixed pieces, repeated values. The values are markers, so
// the checks read where each value lands and which plural form was taken, not the wording.
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "support/plain_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tarlex {
namespace message_examples_test {
namespace {

const AppLocalizations& en()
{
    static const AppLocalizations l = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    return l;
}

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(MessageExamples, ValuesLandInTheirPlaces)
{
    const AppLocalizations& l = en();
    // Integer values are two-digit numbers that no fixed text of these messages contains.
    const struct {
        const char* name;
        QString text;
        std::vector<const char*> order; // the values as the English text shows them, left to right
    } cases[] = {
        { "catalogItemCartonSummary", l.catalogItemCartonSummary(s("<pack>"), s("<count>"), s("<price>")),
            { "<pack>", "<price>", "<count>" } },
        { "catalogPackCalcEmpty", l.catalogPackCalcEmpty(s("<total>"), s("<price>"), s("<count>")),
            { "<count>", "<price>", "<total>" } },
        { "catalogPackSummary", l.catalogPackSummary(s("<pack>"), s("<unit>")), { "<pack>", "<unit>" } },
        { "posDiscountTooOften", l.posDiscountTooOften(73, 42), { "42", "73" } },
        { "tablesOccupancy", l.tablesOccupancy(73, 42), { "42", "73" } },
        { "tablesSummaryOpen", l.tablesSummaryOpen(s("<area>"), 58, 91, s("<time>")),
            { "<area>", "91", "<time>", "58" } },
        { "tablesFreeSeats", l.tablesFreeSeats(s("<area>"), 91), { "<area>", "91" } },
        { "tablesSyncSplit", l.tablesSyncSplit(73, s("<table>")), { "73", "<table>" } },
        { "tablesReservedWarning", l.tablesReservedWarning(s("<guest>"), s("<time>")), { "<time>", "<guest>" } },
        { "labelsSizeMm", l.labelsSizeMm(s("<width>"), s("<height>")), { "<width>", "<height>" } },
        { "labelsPreviewHint", l.labelsPreviewHint(s("<width>"), s("<height>")), { "<width>", "<height>" } },
        { "customersReminderText", l.customersReminderText(s("<balance>"), s("<name>")), { "<name>", "<balance>" } },
        { "shiftsOtherUser", l.shiftsOtherUser(s("<name>")), { "<name>", "<name>" } },
        { "onboardingRateLabel", l.onboardingRateLabel(s("<primary>"), s("<secondary>")),
            { "<primary>", "<secondary>" } },
        { "expiryEntryUntil", l.expiryEntryUntil(s("<quantity>"), s("<date>")), { "<quantity>", "<date>" } },
        { "couponsSummary", l.couponsSummary(73, 42), { "73", "42" } },
        { "uiPagerPageOf", l.uiPagerPageOf(42, 73), { "42", "73" } },
        { "packWithQty", l.packWithQty(s("<pack>"), s("<quantity>")), { "<pack>", "<quantity>" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text.toStdString());
        EXPECT_FALSE(c.text.contains(u'{'));
        qsizetype from = 0;
        for (const char* value : c.order) {
            const qsizetype at = c.text.indexOf(s(value), from);
            ASSERT_GE(at, 0) << value << " missing or out of order";
            from = at + qsizetype(std::strlen(value));
        }
        for (const char* value : c.order)
            EXPECT_EQ(c.text.count(s(value)), std::count(c.order.begin(), c.order.end(), std::string(value)))
                << value << " shown a wrong number of times";
    }
}

// A count of 1 and a count of 2 take different branches in English; 2 and 7 take the same one.
TEST(MessageExamples, PluralFormsPickTheirBranch)
{
    const AppLocalizations& l = en();
    const struct {
        const char* name;
        std::function<QString(int64_t)> text;
    } cases[] = {
        { "tablesSummaryOpen seats", [&](int64_t n) { return l.tablesSummaryOpen(s("<area>"), 58, n, s("<time>")); } },
        { "tablesFreeSeats", [&](int64_t n) { return l.tablesFreeSeats(s("<area>"), n); } },
        { "tablesSyncSplit", [&](int64_t n) { return l.tablesSyncSplit(n, s("<table>")); } },
        { "expiryLeft", [&](int64_t n) { return l.expiryLeft(n); } },
        { "catalogFormFieldsToCheck", [&](int64_t n) { return l.catalogFormFieldsToCheck(n); } },
        { "accountDeleteRateWait", [&](int64_t n) { return l.accountDeleteRateWait(n); } },
        { "unitSettingsOffText", [&](int64_t n) { return l.unitSettingsOffText(n); } },
    };
    // The text with the count taken out, so that texts of one branch compare equal.
    const auto shape = [](QString text, int64_t n) { return text.replace(QString::number(n), QStringLiteral("#")); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString one = c.text(1);
        const QString two = c.text(2);
        const QString seven = c.text(7);
        EXPECT_TRUE(seven.contains(u'7')) << seven.toStdString();
        EXPECT_EQ(shape(two, 2), shape(seven, 7));
        EXPECT_NE(shape(one, 1), shape(two, 2)) << one.toStdString();
    }
}

// A few finished texts, for messages where a value sits inside a plural form, comes twice, is
// empty or is split over lines.
TEST(MessageExamples, RepresentativeFinishedTexts)
{
    const AppLocalizations& l = en();
    EXPECT_EQ(l.catalogPackCalcEmpty(s("60"), s("5"), s("12")), u"Empty = 12 × 5 = 60");
    EXPECT_EQ(l.tablesSummaryOpen(s("Terrace"), 1, 4, s("19:05")), s("Terrace · 4 seats · open since 19:05 (1 min)"));
    EXPECT_EQ(l.tablesSyncSplit(1, s("5")), s("1 item for table 5 arrived after payment — it is on a new bill."));
    EXPECT_EQ(l.tablesSyncSplit(3, s("5")), s("3 items for table 5 arrived after payment — they are on a new bill."));
    EXPECT_EQ(
        l.shiftsOtherUser(s("—")), s("—'s shift is still open on this till. — or a manager has to close it first."));
    EXPECT_EQ(l.customersReminderText(s("5,000 IQD"), s("Ali")),
        s("Hello Ali\nYour current balance: 5,000 IQD\nThank you for your business."));
    EXPECT_EQ(l.packWithQty(QString(), s("12")), u" (12)");
}

// Every language keeps the value order that the callers rely on.
TEST(MessageExamples, ReorderedValuesInEveryLanguage)
{
    for (const AppLocale& locale : AppLocalizations::supportedLocales()) {
        SCOPED_TRACE(locale.toString().toStdString());
        const AppLocalizations l = lookupAppLocalizations(locale);
        const QString tooOften = l.posDiscountTooOften(7, 4);
        EXPECT_LT(tooOften.indexOf(u'4'), tooOften.indexOf(u'7'));
        // Width before height, as the printer's job and the size fields have them.
        for (const QString& size : { l.labelsSizeMm(s("40"), s("30")), l.labelsPreviewHint(s("40"), s("30")) })
            EXPECT_LT(size.indexOf(u"40"), size.indexOf(u"30")) << size.toStdString();
        const QString reminder = l.customersReminderText(s("<balance>"), s("<name>"));
        EXPECT_LT(reminder.indexOf(u"<name>"), reminder.indexOf(u"<balance>"));
        EXPECT_EQ(reminder.count(u'\n'), 2);
        EXPECT_FALSE(reminder.endsWith(u'\n'));
        EXPECT_EQ(l.shiftsOtherUser(s("<name>")).count(u"<name>"), 2);
        EXPECT_EQ(test::withoutIsolates(l.packWithQty(s("P"), s("12"))), u"P (12)");
    }
}

} // namespace
} // namespace message_examples_test
} // namespace tarlex
