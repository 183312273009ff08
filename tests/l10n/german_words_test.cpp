// German names the sales slip "Bon" in the menu; the screens, the reports and the shift
// figures use the same word, and a void line names who voided, not where the date comes from.
// The menu's German words are the till's own ("Kasse"), not the English menu's brand name.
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

TEST(GermanWords, TheMenuNamesEachPlaceInGerman)
{
    const AppLocalizations de = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
    const std::pair<QString, const char*> entries[] = {
        { de.shellNavDashboard(), "Übersicht" },
        { de.shellNavPos(), "Kasse" },
        { de.shellNavTables(), "Tische" },
        { de.shellNavOrders(), "Bons" },
        { de.shellNavCategories(), "Kategorien" },
        { de.shellNavCustomers(), "Kunden" },
        { de.shellNavExpenses(), "Ausgaben" },
        { de.shellNavShifts(), "Schichten" },
        { de.shellNavReports(), "Berichte" },
        { de.shellNavSettings(), "Einstellungen" },
        { de.shellGroupShop(), "Laden" },
        { de.shellGroupManage(), "Verwaltung" },
    };
    for (const auto& [text, expected] : entries)
        EXPECT_EQ(text.toStdString(), expected);
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(en.shellNavPos(), QStringLiteral("Tarlex"));
}

} // namespace
} // namespace german_words_test
} // namespace tarlex
