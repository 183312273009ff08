/*
 * Checks that the texts of the product form exist in five languages by calling them through one
 * table of lambdas. The table is built once, and each language tag then gets its own
 * AppLocalizations object, which is handed to every lambda in turn. The results are judged only on
 * being non-blank, so a translation can be reworded without touching the test. A closing
 * comparison of English with Arabic covers what the loop cannot see, namely that the tag really
 * selects the language.
 */
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tarlex::product_editor {
namespace product_editor_messages_test {
namespace {

// Every text the product form shows, in each of the five languages: present and not blank.
TEST(ProductEditorMessages, EveryFormTextResolvesInEachLanguage)
{
    // One string serves as every text parameter, because the test looks at blankness and not at
    // how arguments are placed. The lambdas that use it capture it by reference, so it has to be
    // declared before the table. Locals are destroyed in reverse order, which keeps it alive for
    // as long as the table can be called.
    const QString x = QStringLiteral("x");
    // std::function gives capturing and plain lambdas one common type, so they fit in a single
    // vector. An accessor that is renamed or removed stops the test from compiling, but a newly
    // added form text is covered only once it gets an entry here. Order matters only for failure
    // messages, which print the zero-based position: catalogFormNewTitle is 0 and
    // catalogFormFieldsToCheck is 6. Appending at the end keeps the existing numbers, while
    // inserting in the middle shifts the ones after it.
    const std::vector<std::function<QString(const AppLocalizations&)>> texts {
        [](const AppLocalizations& t) { return t.catalogFormNewTitle(); },
        [&](const AppLocalizations& t) { return t.catalogFormEditTitle(x); },
        [](const AppLocalizations& t) { return t.catalogProductsCreate(); },
        [](const AppLocalizations& t) { return t.catalogEmptyCashier(); },
        [](const AppLocalizations& t) { return t.catalogFormBackToList(); },
        [](const AppLocalizations& t) { return t.catalogFormNotFound(); },
        [](const AppLocalizations& t) { return t.catalogFormFieldsToCheck(2); },
        [](const AppLocalizations& t) { return t.catalogFormDiscardTitle(); },
        [](const AppLocalizations& t) { return t.catalogFormDiscardBody(); },
        [](const AppLocalizations& t) { return t.catalogFormDiscard(); },
        [](const AppLocalizations& t) { return t.packLevelsConvertSave(); },
        [](const AppLocalizations& t) { return t.catalogFormCreateToBasket(); },
        [&](const AppLocalizations& t) { return t.packLevelsConvertLine(x, x); },
        [](const AppLocalizations& t) { return t.catalogImageNeedsInternet(); },
        [](const AppLocalizations& t) { return t.catalogImageTooBig(); },
        [](const AppLocalizations& t) { return t.catalogImageWrongType(); },
        [](const AppLocalizations& t) { return t.catalogImageFailed(); },
        [](const AppLocalizations& t) { return t.catalogCameraTitle(); },
        [](const AppLocalizations& t) { return t.catalogCameraDenied(); },
        [](const AppLocalizations& t) { return t.catalogCameraUnavailable(); },
        [&](const AppLocalizations& t) { return t.catalogFormCreatedShort(x); },
        [](const AppLocalizations& t) { return t.catalogFormView(); },
        [](const AppLocalizations& t) { return t.catalogFormImage(); },
        [](const AppLocalizations& t) { return t.catalogImageOnSave(); },
        [](const AppLocalizations& t) { return t.catalogFormImageHint(); },
        [](const AppLocalizations& t) { return t.catalogFormNameHint(); },
        [&](const AppLocalizations& t) { return t.packLevelsSellPer(x); },
        [&](const AppLocalizations& t) { return t.packLevelsCostPer(x); },
        [&](const AppLocalizations& t) { return t.catalogCurrencyInactive(x); },
        [&](const AppLocalizations& t) { return t.packLevelsSuggestedHint(x); },
        [](const AppLocalizations& t) { return t.catalogFormRateNote(); },
        [](const AppLocalizations& t) { return t.catalogFormInitialStock(); },
        [&](const AppLocalizations& t) { return t.catalogFormBarcodeTaken(x); },
        [](const AppLocalizations& t) { return t.catalogScanCamera(); },
        [](const AppLocalizations& t) { return t.catalogFormBarcodeGenerate(); },
        [](const AppLocalizations& t) { return t.productSuggestTitle(); },
        [](const AppLocalizations& t) { return t.productSuggestDismiss(); },
        [](const AppLocalizations& t) { return t.productSuggestUse(); },
        [](const AppLocalizations& t) { return t.catalogFormNoCategory(); },
        [](const AppLocalizations& t) { return t.catalogCategoryNew(); },
        [](const AppLocalizations& t) { return t.catalogFormUnitsMore(3); },
        [](const AppLocalizations& t) { return t.catalogFormUnitsLess(); },
        [&](const AppLocalizations& t) { return t.catalogFormUnitHint(x); },
        [](const AppLocalizations& t) { return t.packLevelsBlocked(); },
        [&](const AppLocalizations& t) { return t.packLevelsConvertPending(x, x, x); },
        [](const AppLocalizations& t) { return t.productUnitsManage(); },
        [](const AppLocalizations& t) { return t.productEditorNewUnit(); },
        [](const AppLocalizations& t) { return t.productEditorUnitDecimal(); },
        [](const AppLocalizations& t) { return t.catalogPackAdd(); },
        [](const AppLocalizations& t) { return t.packFormToggle(); },
        [&](const AppLocalizations& t) { return t.packQtyLabel(x); },
        [&](const AppLocalizations& t) { return t.packPriceLabel(x); },
        [](const AppLocalizations& t) { return t.packPriceInvalid(); },
        [&](const AppLocalizations& t) { return t.catalogPackCalcEmpty(x, x, x); },
        [&](const AppLocalizations& t) { return t.packPriceHint(x, x); },
        [&](const AppLocalizations& t) { return t.packBarcodeLabel(x); },
        [&](const AppLocalizations& t) { return t.packLevelsBarcodeHere(x); },
        [](const AppLocalizations& t) { return t.catalogFormBarcodeTwice(); },
        [&](const AppLocalizations& t) { return t.catalogPackSummary(x, x); },
        [](const AppLocalizations& t) { return t.catalogPackChange(); },
        [](const AppLocalizations& t) { return t.catalogPackRemove(); },
        [](const AppLocalizations& t) { return t.packQtyOther(); },
        [&](const AppLocalizations& t) { return t.packLevelsPerLevel(x, x); },
        [](const AppLocalizations& t) { return t.packQtyInvalid(); },
        [](const AppLocalizations& t) { return t.packNameLabel(); },
        [](const AppLocalizations& t) { return t.packLabelRequired(); },
        [](const AppLocalizations& t) { return t.packNameCustom(); },
        [](const AppLocalizations& t) { return t.packCustomPlaceholder(); },
        [](const AppLocalizations& t) { return t.packDefaultLabel(); },
        [](const AppLocalizations& t) { return t.catalogPackRemoveTitle(); },
        [](const AppLocalizations& t) { return t.catalogPackRemoveText(); },
        [](const AppLocalizations& t) { return t.catalogPackRemoveKeep(); },
        [](const AppLocalizations& t) { return t.catalogFormMoreSection(); },
        [](const AppLocalizations& t) { return t.catalogFormMinStock(); },
        [](const AppLocalizations& t) { return t.catalogFormMinStockHint(); },
        [](const AppLocalizations& t) { return t.catalogFormShowInPos(); },
        [](const AppLocalizations& t) { return t.catalogFormDiscountAllowed(); },
        [](const AppLocalizations& t) { return t.catalogFormSku(); },
        [](const AppLocalizations& t) { return t.catalogFormBrand(); },
        [](const AppLocalizations& t) { return t.catalogFormNoBrand(); },
        [](const AppLocalizations& t) { return t.taxFormRate(); },
        [](const AppLocalizations& t) { return t.taxFormStandardBadge(); },
        [&](const AppLocalizations& t) { return t.taxFormBackToStandard(x); },
        [](const AppLocalizations& t) { return t.catalogFormTaxExempt(); },
        [&](const AppLocalizations& t) { return t.taxFormHint(x); },
        [](const AppLocalizations& t) { return t.catalogFormTaxOffHint(); },
        [](const AppLocalizations& t) { return t.catalogFormMoreDetails(); },
        [](const AppLocalizations& t) { return t.catalogAttrWarrantyMonths(); },
        [](const AppLocalizations& t) { return t.catalogFormExtraBarcodes(); },
        [](const AppLocalizations& t) { return t.catalogFormExtraBarcodesHint(); },
        [](const AppLocalizations& t) { return t.catalogFormAddBarcode(); },
        [](const AppLocalizations& t) { return t.catalogFormRemoveBarcode(); },
        [&](const AppLocalizations& t) { return t.catalogFormCountsAs(x); },
        [](const AppLocalizations& t) { return t.packLevelsHowSold(); },
        [](const AppLocalizations& t) { return t.packLevelsHowSoldHint(); },
        [](const AppLocalizations& t) { return t.packLevelsLockedCard(); },
        [&](const AppLocalizations& t) { return t.packLevelsOnly(x); },
        [](const AppLocalizations& t) { return t.packLevelsSuggested(); },
        [](const AppLocalizations& t) { return t.packLevelsMidAdd(); },
        [](const AppLocalizations& t) { return t.packLevelsMidTitle(); },
        [](const AppLocalizations& t) { return t.packLevelsQtyInvalid(); },
        [&](const AppLocalizations& t) { return t.packLevelsNotDivisible(x, x); },
        [&](const AppLocalizations& t) { return t.packLevelsPackTotal(x, x, x); },
        [](const AppLocalizations& t) { return t.packLevelsMidRemove(); },
        [&](const AppLocalizations& t) { return t.packLevelsMoveSuggestHint(x, x); },
        [&](const AppLocalizations& t) { return t.packLevelsMoveSuggest(x); },
        [&](const AppLocalizations& t) { return t.packLevelsMovedBoth(x); },
        [&](const AppLocalizations& t) { return t.packLevelsMovedBarcode(x); },
        [&](const AppLocalizations& t) { return t.packLevelsMovedPrice(x); },
        [](const AppLocalizations& t) { return t.packLevelsUndo(); },
    };
    // A language is tested only if its tag stands in this list, so adding a language to the app
    // means adding its tag here too. The tags are plain ASCII, which is why fromLatin1 converts
    // them without loss. The raw char pointer is also what gets printed when a text fails.
    for (const char* tag : { "ar", "ckb", "kmr", "en", "de" }) {
        // The lookup happens once per tag, and the object lives for that pass of the loop while
        // the lambdas borrow it by const reference. Nothing in the table keeps a language, so the
        // same entries can be used again for the next tag.
        const AppLocalizations t = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag)));
        // Trimming comes first so that a text made only of spaces or line breaks counts as blank.
        // EXPECT is used instead of ASSERT to let the loops run on after a failure, so one run
        // reports every gap in all the languages. A message ending in "ckb text 5" means that
        // catalogFormNotFound, the sixth entry, is blank for the tag ckb.
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_FALSE(texts[i](t).trimmed().isEmpty()) << tag << " text " << i;
    }
    // The loop above would also pass if the lookup ignored its tag and returned the same language
    // each time, since none of those texts would be blank. Two separately looked up objects are
    // needed to tell the difference.
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    const AppLocalizations ar = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("ar")));
    // English and Arabic use different scripts, so equal strings here would mean that both tags
    // led to the same text. Only this one text is compared, which is enough to show that the tag
    // has an effect. It does not show that every other entry is translated, and an Arabic text
    // left in English would still count as non-blank in the loop.
    EXPECT_NE(en.productEditorNewUnit(), ar.productEditorNewUnit());
}

} // namespace
} // namespace product_editor_messages_test
} // namespace tarlex::product_editor
