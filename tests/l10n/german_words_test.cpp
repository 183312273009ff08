// German names the sales slip "Bon" in the menu; the screens, the reports and the shift
// figures use the same word, and a void line names who voided, not where the date comes from.
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace german_words_test {
namespace {

TEST(GermanWords, TheReceiptHasOneNameAcrossMenuScreensAndReports)
{
    const AppLocalizations de = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
    const QString menu = de.shellNavOrders();
    EXPECT_EQ(menu, QStringLiteral("Bons"));
    for (const QString& text : { de.ordersTitle(), de.uiSgNavOrders(), de.reportsReceipts(), de.shiftsReceipts() })
        EXPECT_EQ(text, menu);
    EXPECT_EQ(de.ordersCount(2), QStringLiteral("2 Bons"));
    EXPECT_EQ(de.shiftsVoidedCount(), de.printingShiftVoided());
    for (const QString& text : { de.ordersReceipt(), de.ordersVoid(), de.ordersVoidedTitle(), de.posPrintReceipt(),
             de.printingUseForReceipts(), de.ordersBackToList() })
        EXPECT_FALSE(text.contains(QStringLiteral("Beleg"))) << text.toStdString();
}

TEST(GermanWords, TheVoidLineSaysWhoVoided)
{
    const AppLocalizations de = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
    const QString line = de.ordersVoidedBy(QStringLiteral("Sam"), QStringLiteral("29.12.2026, 10:15"));
    EXPECT_EQ(line, QStringLiteral("29.12.2026, 10:15 · storniert von Sam"));
}

} // namespace
} // namespace german_words_test
} // namespace tarlex
