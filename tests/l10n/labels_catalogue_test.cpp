// The labels against the real catalogue and the real unit rules: every label member the
// labels read must exist in the generated catalogue, in every language.
#include "core/domain/units.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "l10n/month_names.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace {

TEST(LabelsWithTheCatalogue, EveryLabelResolvesInEveryLanguage)
{
    const std::vector<StoreUnitRef> units = {
        StoreUnitRef{QStringLiteral("u-1"), std::nullopt, QStringLiteral(" Sack "), false, true, std::nullopt}};
    for (const QString& code : {QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"), QStringLiteral("en"),
                                QStringLiteral("de")}) {
        const AppLocalizations l = lookupAppLocalizations(AppLocale(code));
        for (const QString& key : builtinUnitKeys()) {
            EXPECT_FALSE(unitLabel(l, key).isEmpty()) << code.toStdString() << " " << key.toStdString();
            EXPECT_FALSE(unitShortLabel(l, key).isEmpty()) << code.toStdString() << " " << key.toStdString();
            EXPECT_EQ(unitText(l, key, units), unitLabel(l, key));
        }
        EXPECT_EQ(unitText(l, QStringLiteral("u-1"), units), QStringLiteral("Sack"));
        EXPECT_EQ(unitText(l, QStringLiteral("missing"), units), l.commonUnitPiece());
        EXPECT_FALSE(packName(l, QStringLiteral("carton"), std::nullopt).isEmpty());
        EXPECT_FALSE(stockMovementLabel(l, QStringLiteral("PURCHASE")).isEmpty());
        EXPECT_FALSE(paymentMethodLabel(l, QStringLiteral("cash")).isEmpty());
        EXPECT_FALSE(paymentStatusLabel(l, QStringLiteral("partial")).isEmpty());
        EXPECT_FALSE(ledgerEntryLabel(l, QStringLiteral("SALE")).isEmpty());
        EXPECT_FALSE(businessTypeLabel(l, QStringLiteral("PHARMACY")).isEmpty());
        EXPECT_FALSE(storeRoleLabel(l, QStringLiteral("OWNER")).isEmpty());
        EXPECT_FALSE(expenseCategoryLabel(l, QStringLiteral("rent")).isEmpty());
        EXPECT_FALSE(payrollTypeLabel(l, QStringLiteral("ADVANCE")).isEmpty());
        EXPECT_FALSE(payrollSalaryLabel(l, QStringLiteral("MONTHLY")).isEmpty());
        for (int month = 1; month <= 12; ++month) {
            EXPECT_FALSE(monthName(l, month).isEmpty());
        }
    }
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(unitLabel(en, QStringLiteral("box")), QStringLiteral("Carton"));
    EXPECT_EQ(monthName(en, 1), QStringLiteral("January"));
}

} // namespace
} // namespace tarlex
