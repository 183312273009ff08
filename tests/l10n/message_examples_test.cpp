// Finished English texts of the real catalogue for messages whose values are easy to put in
// the wrong place: reordered values, plurals embedded between fixed pieces, repeated values.
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace tarlex {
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

TEST(MessageExamples, ValuesInTheirPlaces)
{
    const AppLocalizations& l = en();
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        { l.catalogItemCartonSummary(s("Carton"), s("24"), s("—")), "1 Carton = — · 24" },
        { l.catalogPackCalcEmpty(s("60"), s("5"), s("12")), "Empty = 12 × 5 = 60" },
        { l.catalogPackSummary(s("Carton"), s("Piece")), "Called Carton · first Piece" },
        { l.posDiscountTooOften(3, 2), "Daily limit reached: 2 of 3 discounted sales today." },
        { l.tablesOccupancy(3, 2), "2 occupied · 3 free" },
        { l.tablesSummaryOpen(s("Terrace"), 1, 4, s("19:05")), "Terrace · 4 seats · open since 19:05 (1 min)" },
        { l.tablesSummaryOpen(s("Terrace"), 0, 1, s("19:05")), "Terrace · 1 seat · open since 19:05 (0 min)" },
        { l.tablesFreeSeats(s("Terrace"), 1), "Terrace · 1 seat · free" },
        { l.tablesFreeSeats(s("Terrace"), 2), "Terrace · 2 seats · free" },
        { l.tablesSyncSplit(1, s("5")), "1 item for table 5 arrived after payment — it is on a new bill." },
        { l.tablesSyncSplit(3, s("5")), "3 items for table 5 arrived after payment — they are on a new bill." },
        { l.tablesReservedWarning(s("Ali"), s("19:30")), "This table is reserved at 19:30 for Ali." },
        { l.labelsSizeMm(s("40"), s("30")), "30 × 40 mm" },
        { l.labelsPreviewHint(s("40"), s("30")), "True proportions · 30 × 40 mm" },
        { l.customersReminderText(s("5,000 IQD"), s("Ali")),
            "Hello Ali\nYour current balance: 5,000 IQD\nThank you for your business." },
        { l.shiftsOtherUser(s("—")), "—'s shift is still open on this till. — or a manager has to close it first." },
        { l.onboardingRateLabel(s("IQD"), s("USD")), "How many IQD does one USD cost?" },
        { l.expiryEntryUntil(s("5 pcs"), s("01/05/2026")), "5 pcs until 01/05/2026" },
        { l.couponsSummary(s("1"), s("0")), "1 codes · 0 uses" },
        { l.uiPagerPageOf(3, 10), "Page 3 of 10" },
        { l.expiryLeft(1), "one day left" },
        { l.expiryLeft(5), "5 days left" },
        { l.catalogFormFieldsToCheck(3), "Check 3 fields" },
        { l.accountDeleteRateWait(1), "Too many attempts. Please wait 1 minute and try again." },
        { l.accountDeleteRateWait(2), "Too many attempts. Please wait 2 minutes and try again." },
        { l.unitSettingsOffText(1), "It stays on 1 product, but is no longer offered for new products." },
        { l.unitSettingsOffText(2), "It stays on 2 products, but is no longer offered for new products." },
        { l.packWithQty(QString(), s("12")), " (12)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, s(c.expected));
}

// Every language keeps the value order that the callers rely on.
TEST(MessageExamples, ReorderedValuesInEveryLanguage)
{
    for (const AppLocale& locale : AppLocalizations::supportedLocales()) {
        const AppLocalizations l = lookupAppLocalizations(locale);
        const std::string lang = locale.toString().toStdString();
        const QString tooOften = l.posDiscountTooOften(7, 4);
        EXPECT_LT(tooOften.indexOf(u'4'), tooOften.indexOf(u'7')) << lang;
        const QString size = l.labelsSizeMm(s("40"), s("30"));
        EXPECT_LT(size.indexOf(u"30"), size.indexOf(u"40")) << lang;
        const QString reminder = l.customersReminderText(s("<balance>"), s("<name>"));
        EXPECT_LT(reminder.indexOf(u"<name>"), reminder.indexOf(u"<balance>")) << lang;
        EXPECT_EQ(reminder.count(u'\n'), 2) << lang;
        EXPECT_FALSE(reminder.endsWith(u'\n')) << lang;
        EXPECT_EQ(l.shiftsOtherUser(s("<name>")).count(u"<name>"), 2) << lang;
        EXPECT_EQ(l.packWithQty(s("P"), s("12")), u"P (12)") << lang;
    }
}

} // namespace
} // namespace tarlex
