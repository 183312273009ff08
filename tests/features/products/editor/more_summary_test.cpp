/*
 * Feeds form inputs to moreSummary, which turns them into an ordered list of parts, and passes
 * that list to moreSummaryItems, which turns it into the words of one language. The cases begin
 * from the same default input and change it, so a test shows just what differs. Kinds and their
 * order are checked first, then values with their warning flags, then the finished texts in
 * English, and at last four other languages against the English count.
 */
#include "features/products/editor/state/more_summary.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

namespace tarlex::product_editor {
namespace more_summary_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QString isolated(const char* text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so a number or code keeps its
    // reading order inside Arabic or Kurdish text. Both characters are invisible, yet they count
    // in a string comparison.
    return QChar(0x2066) + s(text) + QChar(0x2069);
}

AppLocalizations texts(const char* tag)
{
    return lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag)));
}

// A new product with the form's defaults: active, discounts allowed, warn below 5, the
// store's tax.
MoreSummaryInput defaults()
{
    MoreSummaryInput input;
    // Just these two fields are set; the others keep the struct's own initial values, so a new
    // initial value there moves the cases below.
    input.minStockText = s("5");
    input.unitKey = s("piece");
    return input;
}

std::vector<SummaryKind> kindsOf(const std::vector<SummaryPart>& parts)
{
    std::vector<SummaryKind> kinds;
    for (const SummaryPart& part : parts)
        kinds.push_back(part.kind);
    return kinds;
}

TEST(MoreSummary, PartsStandInTheirOrderEachUnderItsCondition)
{
    using K = SummaryKind;
    struct Case {
        const char* name;
        // Runs on a fresh default input, so nothing a case sets reaches the next one.
        std::function<void(MoreSummaryInput&)> change;
        std::vector<K> kinds;
    };
    const Case cases[] = {
        { "defaults", [](MoreSummaryInput&) {}, { K::unit, K::warnBelow } },
        { "minimum 0", [](MoreSummaryInput& i) { i.minStockText = s("0"); }, { K::unit } },
        { "minimum blank", [](MoreSummaryInput& i) { i.minStockText = s("  "); }, { K::unit } },
        { "minimum 0.5", [](MoreSummaryInput& i) { i.minStockText = s(" 0.5 "); }, { K::unit, K::warnBelow } },
        { "hidden", [](MoreSummaryInput& i) { i.active = false; }, { K::unit, K::warnBelow, K::hidden } },
        { "own tax", [](MoreSummaryInput& i) { i.taxFollowsStore = false; }, { K::unit, K::warnBelow, K::tax } },
        { "tax not shown",
            [](MoreSummaryInput& i) {
                // An own rate, even a zero one, would bring the tax part; taxShown off leaves it
                // out all the same.
                i.taxFollowsStore = false;
                i.ownTaxRateZero = true;
                i.taxShown = false;
            },
            { K::unit, K::warnBelow } },
        { "blank names and codes",
            [](MoreSummaryInput& i) {
                i.brandName = s("");
                i.stationName = s("");
                i.skuText = s(" ");
                i.barcode = s("  ");
            },
            { K::unit, K::warnBelow } },
        { "everything",
            [](MoreSummaryInput& i) {
                // Set in another order than the parts come out: the barcode is first here and
                // ninth in the expected list.
                i.barcode = s("4006381333931");
                i.brandName = s("Acme");
                i.discountAllowed = false;
                i.extraBarcodeRows = 1;
                i.active = false;
                i.skuText = s("A-7");
                i.stationName = s("Grill");
                i.taxFollowsStore = false;
                i.taxText = s("5");
            },
            { K::unit, K::warnBelow, K::hidden, K::noDiscount, K::sku, K::brand, K::tax, K::station, K::barcode,
                K::barcodes } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoreSummaryInput input = defaults();
        c.change(input);
        EXPECT_EQ(kindsOf(moreSummary(input)), c.kinds);
    }
}

TEST(MoreSummary, ValuesAreTrimmedAndOnlyHiddenNoDiscountAndTaxAreWarned)
{
    MoreSummaryInput input = defaults();
    input.minStockText = s(" 12 ");
    input.skuText = s("  SKU-9 ");
    input.taxFollowsStore = false;
    input.taxText = s(" 7.5 ");
    input.barcode = s(" 123 ");
    input.extraBarcodeRows = 3;
    // The unit travels as its key, not as a translated word.
    input.unitKey = s("tablet");
    const std::vector<SummaryPart> parts = moreSummary(input);
    const std::vector<SummaryPart> expected {
        { SummaryKind::unit, false, s("tablet") },
        { SummaryKind::warnBelow, false, s("12") },
        { SummaryKind::sku, false, s("SKU-9") },
        { SummaryKind::tax, true, s("7.5") },
        { SummaryKind::barcode, false, s("123") },
        { SummaryKind::barcodes, false, s("3") },
    };
    EXPECT_EQ(parts, expected);
}

TEST(MoreSummary, TheLineReadsInTheCatalogueWords)
{
    const AppLocalizations en = texts("en");
    // The defaults: warn below 5.
    std::vector<MoreSummaryItem> items = moreSummaryItems(en, moreSummary(defaults()));
    // Two parts go in, unit and warnBelow, and one item comes out, because the unit gets no words.
    // The assert stops the test before items[0] is read from an empty list.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, s("warn below ") + isolated("5"));
    EXPECT_FALSE(items[0].warn);

    // Hidden, no discount, tax-free, two more barcodes; the first three in bold.
    MoreSummaryInput input = defaults();
    input.minStockText = s("0");
    input.active = false;
    input.discountAllowed = false;
    input.taxFollowsStore = false;
    // A zero own rate gives the words for tax-free with no number in them.
    input.ownTaxRateZero = true;
    input.extraBarcodeRows = 2;
    items = moreSummaryItems(en, moreSummary(input));
    const std::vector<MoreSummaryItem> expected {
        { s("hidden"), true },
        { s("no discount"), true },
        { s("Tax-free"), true },
        { s("2 more barcodes"), false },
    };
    EXPECT_EQ(items, expected);

    input = defaults();
    // A blank minimum drops the warning part, so index 0 is the SKU and index 2 the tax.
    input.minStockText = s("");
    input.skuText = s("A-7");
    input.brandName = s("Acme");
    input.taxFollowsStore = false;
    input.taxText = s("5");
    input.stationName = s("Grill");
    input.barcode = s("4006381333931");
    input.extraBarcodeRows = 1;
    items = moreSummaryItems(en, moreSummary(input));
    // The code, the rate and the barcode are isolated while the brand and the station stand bare,
    // and the percent sign follows outside the isolate.
    const std::vector<MoreSummaryItem> all {
        { s("No. ") + isolated("A-7"), false },
        { s("Acme"), false },
        { s("own tax rate ") + isolated("5") + s("%"), true },
        { s("prints in Grill"), false },
        { isolated("4006381333931"), false },
        { s("1 more barcode"), false },
    };
    EXPECT_EQ(items, all);

    // Every language has a word for every part.
    for (const char* tag : { "ar", "ckb", "kmr", "de" }) {
        SCOPED_TRACE(tag);
        const std::vector<MoreSummaryItem> shown = moreSummaryItems(texts(tag), moreSummary(input));
        ASSERT_EQ(shown.size(), all.size());
        for (const MoreSummaryItem& item : shown)
            EXPECT_FALSE(item.text.trimmed().isEmpty());
        // Index 2 is the tax again, and its digit stays a Latin 5 in Arabic and Kurdish too.
        EXPECT_TRUE(shown[2].text.contains(isolated("5")));
    }
}

} // namespace
} // namespace more_summary_test
} // namespace tarlex::product_editor
