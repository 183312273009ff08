// The receipts have one name in each language: the menu entry, the receipts page's title and
// the reports' figure say the same word. Arabic named them الوصولات in the menu and الإيصالات
// on the page and in the reports.
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace receipt_words_test {
namespace {

TEST(ReceiptWords, TheMenuThePageAndTheReportsNameTheReceiptsAlike)
{
    for (const AppLocale& locale : AppLocalizations::supportedLocales()) {
        const AppLocalizations l = lookupAppLocalizations(locale);
        const QString menu = l.shellNavOrders();
        for (const QString& text : { l.uiSgNavOrders(), l.ordersTitle(), l.reportsReceipts() })
            EXPECT_EQ(text.toStdString(), menu.toStdString()) << locale.toLanguageTag().toStdString();
    }
    EXPECT_EQ(lookupAppLocalizations(AppLocale(QStringLiteral("ar"))).ordersTitle(), QStringLiteral("الوصولات"));
    // Central Kurdish writes the word as its other texts do (the receipt printer's "پسوولە").
    EXPECT_EQ(lookupAppLocalizations(AppLocale(QStringLiteral("ckb"))).ordersTitle(), QStringLiteral("پسوولەکان"));
}

} // namespace
} // namespace receipt_words_test
} // namespace tarlex
