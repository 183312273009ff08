/*
 * Checks the rules behind the product form by calling plain functions on plain values, with no
 * event loop or container. A test builds a ProductFormSetup, which holds store, currencies,
 * categories, prefills and perhaps a stored product, and initialFormState turns it into the
 * editable ProductFormState. Further functions then change or judge that state: prefilling the
 * name, finding repeated codes, opening sections for errors, resetting after a save, or turning it
 * into input for the drafts. The route tests come before all this, deciding from the request and
 * loading results which page appears. The last test covers how scanned codes and catalogue
 * categories are matched.
 */
#include "features/products/editor/state/product_form_state.h"
#include "features/products/editor/state/product_suggestions.h"

#include <gtest/gtest.h>

namespace tarlex::product_editor {
namespace product_form_state_test {
namespace {

// Gives the smallest usable context: a taxed store with one currency and no categories. The rate
// is in hundredths of a percent, so 1500 shows up in the form as "15". Tests that need categories
// or pharmacy fields add them to the returned copy.
ProductFormSetup setupFor(const char* businessType = "SUPERMARKET")
{
    ProductFormSetup setup;
    setup.ctx.store.id = QStringLiteral("s1");
    setup.ctx.store.businessTypeKey = QString::fromLatin1(businessType);
    setup.ctx.store.primaryCurrencyCode = QStringLiteral("IQD");
    setup.ctx.store.taxEnabled = true;
    setup.ctx.store.defaultTaxBp = 1500;
    StoreCurrencyInfo iqd;
    iqd.storeCurrency.currencyCode = QStringLiteral("IQD");
    setup.ctx.currencies = { iqd };
    return setup;
}

// Quantities are counted in the product's base unit. A level's name key is set only together with
// its quantity, so leaving out packQty yields a product with no pack level at all.
ProductDetail detailWith(std::optional<int64_t> packQty, std::optional<int64_t> midQty = std::nullopt)
{
    ProductDetail d;
    d.product.id = QStringLiteral("p1");
    d.product.unitKey = QStringLiteral("piece");
    d.product.nameI18n = { { QStringLiteral("en"), QStringLiteral("Tea") } };
    // Stock is stored in thousandths, so this is 3 pieces.
    d.product.minStockMilli = 3000;
    d.product.isActive = true;
    d.product.isDiscountAllowed = true;
    d.product.defaultSaleUnit = QStringLiteral("pack");
    d.product.attributes = nlohmann::ordered_json::object();
    if (packQty) {
        d.product.packQty = packQty;
        d.product.packNameKey = QStringLiteral("carton");
    }
    if (midQty) {
        d.product.midQty = midQty;
        d.product.midNameKey = QStringLiteral("strip");
    }
    return d;
}

// A missing id means a new product. Barcode, name and origin are taken over only then, while the
// field to focus is honoured when editing as well.
TEST(ProductEditRoute, QueryKeysAreReadOnlyWhereTheyApply)
{
    const std::vector<std::pair<QString, QString>> query { { QStringLiteral("barcode"), QStringLiteral("123") },
        { QStringLiteral("from"), QStringLiteral("pos") }, { QStringLiteral("feld"), QStringLiteral("karton") },
        { QStringLiteral("name"), QStringLiteral("Tea") } };
    const ProductEditRequest fresh = editRequestFor(std::nullopt, query);
    EXPECT_EQ(fresh.prefillBarcode, u"123");
    EXPECT_EQ(fresh.prefillName, u"Tea");
    EXPECT_TRUE(fresh.fromPos);
    EXPECT_EQ(fresh.focusKey, u"karton");

    const ProductEditRequest edit = editRequestFor(QStringLiteral("p1"), query);
    EXPECT_TRUE(edit.prefillBarcode.isEmpty());
    EXPECT_FALSE(edit.fromPos);
    EXPECT_EQ(edit.focusKey, u"karton");

    // A focus value the form does not know is dropped instead of being passed on.
    EXPECT_FALSE(editRequestFor(QStringLiteral("p1"), { { QStringLiteral("feld"), QStringLiteral("price") } })
                     .focusKey.has_value());
}

// Several conditions can hold at once, so the order of the checks decides the page: a failure
// beats missing write access, and loading beats it too. A missing product is reported before the
// read-only overview is considered. Inputs a case leaves out keep the defaults of EditRouteInputs.
TEST(ProductEditRoute, PagesFollowTheOrderOfTheChecks)
{
    struct Case {
        EditRouteInputs in;
        EditRoutePage page;
    };
    const std::vector<Case> cases {
        { { .isNew = true, .canWrite = true, .contextFailed = true }, EditRoutePage::error },
        { { .isNew = false, .canWrite = false, .productFailed = true }, EditRoutePage::error },
        { { .isNew = true, .canWrite = false, .contextLoading = true }, EditRoutePage::loading },
        { { .isNew = true, .canWrite = false }, EditRoutePage::noWriteNew },
        { { .isNew = false, .canWrite = true, .productFound = false }, EditRoutePage::notFound },
        { { .isNew = false, .canWrite = false, .productFound = false }, EditRoutePage::notFound },
        { { .isNew = false, .canWrite = false }, EditRoutePage::overview },
        { { .isNew = true, .canWrite = true, .unitsSettled = false }, EditRoutePage::loading },
        { { .isNew = true, .canWrite = true }, EditRoutePage::form },
        { { .isNew = false, .canWrite = true }, EditRoutePage::form },
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(editRoutePage(cases[i].in), cases[i].page) << "case " << i;
}

TEST(ProductFormSetUp, ANewProductStartsWithTheDefaults)
{
    ProductFormSetup setup = setupFor();
    setup.prefillBarcode = QStringLiteral("  123 ");
    setup.startUnit = QStringLiteral("kg");
    // This id matches no category in the context, so the form must start without a category and
    // not hold a dangling id.
    setup.rememberedCategoryId = QStringLiteral("gone");
    const ProductFormState s = initialFormState(setup);
    EXPECT_EQ(s.barcode, u"123");
    EXPECT_EQ(s.unit, u"kg");
    EXPECT_EQ(s.startUnit, u"kg");
    EXPECT_EQ(s.minStock, u"5");
    EXPECT_TRUE(s.taxFollows);
    EXPECT_EQ(s.tax, u"15");
    EXPECT_TRUE(s.active);
    EXPECT_TRUE(s.discount);
    EXPECT_FALSE(s.categoryId.has_value()); // not among the context's categories
    EXPECT_FALSE(s.packOn);
    // The quantity is filled in although the pack level is off, so switching the level on starts
    // from a usable number.
    EXPECT_EQ(s.packQty, u"12");
    EXPECT_EQ(s.currency, u"IQD");
}

// 12 is one of the offered pack sizes and 10 is not, so a stored pack of 10 has to open the free
// quantity entry while 12 leaves it closed.
TEST(ProductFormSetUp, StoredLevelsFillThePackFields)
{
    ProductFormSetup setup = setupFor();
    setup.detail = detailWith(10);
    EXPECT_TRUE(initialFormState(setup).packOther);
    setup.detail = detailWith(12);
    ProductFormState s = initialFormState(setup);
    EXPECT_TRUE(s.packOn);
    EXPECT_FALSE(s.packOther);
    EXPECT_EQ(s.saleUnit, u"pack");
    setup.detail = detailWith(100, 10);
    s = initialFormState(setup);
    EXPECT_TRUE(s.midOn);
    EXPECT_EQ(s.midPerPack, u"10");

    // The product has no pack here. Arriving with the focus on the pack field still switches the
    // level on and supplies the default quantity and name, because otherwise there would be no
    // field to focus.
    setup.detail = detailWith(std::nullopt);
    setup.focusKey = QStringLiteral("karton");
    s = initialFormState(setup);
    EXPECT_TRUE(s.packOn);
    EXPECT_EQ(s.packQty, u"12");
    EXPECT_EQ(s.packNameKey, u"carton");
}

// The pack holds 12 pieces, and 12 times 1000 is 12000, so row B becomes the pack barcode. A has
// the size of a single piece and stays an editable extra row. C, at 6000, matches no level and
// becomes a locked row showing "6".
TEST(ProductFormSetUp, BarcodeRowsBecomeThePackBarcodeOrExtraRows)
{
    ProductFormSetup setup = setupFor();
    ProductDetail d = detailWith(12);
    for (const auto& [code, size] : { std::pair { "A", 1000 }, std::pair { "B", 12000 }, std::pair { "C", 6000 } })
        d.barcodes.push_back(ProductBarcodeRow { d.product.id, QString::fromLatin1(code), size });
    setup.detail = d;
    ProductFormState s = initialFormState(setup);
    EXPECT_EQ(s.packBarcode, u"B");
    EXPECT_EQ(s.packBarcodeSize, 12);
    // Stops the test here if the count is wrong, since the next lines index into the vector.
    ASSERT_EQ(s.extras.size(), 2U);
    EXPECT_EQ(s.extras[0].barcode, u"A");
    EXPECT_FALSE(s.extras[0].locked);
    EXPECT_EQ(s.extras[1].barcode, u"C");
    EXPECT_EQ(s.extras[1].pack, u"6");
    EXPECT_TRUE(s.extras[1].locked);

    // Without a pack level B has no field of its own any more. It must reappear as a locked extra
    // row, in stored order between A and C, so that no stored code vanishes from the form.
    d.product.packQty.reset();
    d.product.packNameKey.reset();
    setup.detail = d;
    s = initialFormState(setup);
    EXPECT_TRUE(s.packBarcode.isEmpty());
    ASSERT_EQ(s.extras.size(), 3U);
    EXPECT_FALSE(s.extras[0].locked);
    EXPECT_TRUE(s.extras[1].locked);
    EXPECT_TRUE(s.extras[2].locked);
}

TEST(ProductFormSetUp, PrefillsGoWhereTheLanguageAndStoreSay)
{
    ProductFormSetup setup = setupFor("PHARMACY");
    setup.ctx.store.pharmacyFieldsEnabled = true;
    setup.locale = QStringLiteral("de");
    setup.prefillName = QStringLiteral(" Aspirin ");
    // The ingredient is limited to 120 characters. Cutting first and trimming the two blanks
    // afterwards would leave 118, which the expected size rules out.
    setup.prefillIngredient = QStringLiteral("  ") + QString(130, u'x');
    ProductFormState s = initialFormState(setup);
    // The name prefill is a separate step after the initial state. The locale "de" gets no name
    // field of its own here, so the text lands under English.
    applyNamePrefill(s, setup);
    EXPECT_EQ(s.names[QStringLiteral("en")], u"Aspirin");
    ASSERT_TRUE(s.pharmacy.has_value());
    EXPECT_EQ(QString::fromStdString((*s.pharmacy)["activeIngredient"].get<std::string>()).size(), 120);
    // A pharmacy store keeps its pharmacy fields in the basics card.
    EXPECT_FALSE(s.moreOpen);
    // Applying the prefill again must not overwrite what the user has typed meanwhile.
    s.names[QStringLiteral("en")] = QStringLiteral("typed");
    applyNamePrefill(s, setup);
    EXPECT_EQ(s.names[QStringLiteral("en")], u"typed");
}

// The last argument is the position of the asking row. Row 0 is not flagged for the 333 it shares
// with row 1, but row 1 is, so the user sees one error and not two. Blanks around a code are
// ignored, and an empty code never counts as a repeat.
TEST(ProductFormRules, CodesTypedTwiceAreFlaggedOnTheLaterField)
{
    const ProductFormSetup setup = setupFor();
    ProductFormState s = initialFormState(setup);
    s.barcode = QStringLiteral("111");
    s.packBarcode = QStringLiteral("222");
    s.extras = { ExtraRow { 0, QStringLiteral("333") }, ExtraRow { 1, QStringLiteral(" 333 ") } };
    EXPECT_FALSE(twiceInForm(s, setup, s.extras[0].barcode, 0));
    EXPECT_TRUE(twiceInForm(s, setup, s.extras[1].barcode, 1));
    EXPECT_TRUE(twiceInForm(s, setup, QStringLiteral("111"), 0));
    EXPECT_FALSE(twiceInForm(s, setup, QStringLiteral("222"), 0)); // pack level off
    s.packOn = true;
    EXPECT_TRUE(twiceInForm(s, setup, QStringLiteral("222"), 0));
    EXPECT_FALSE(twiceInForm(s, setup, QStringLiteral("  "), 1));
    // The pack field is compared with the main barcode and with the extra rows, whatever their
    // position.
    EXPECT_TRUE(packBarcodeTwice(s, QStringLiteral("111")));
    EXPECT_TRUE(packBarcodeTwice(s, QStringLiteral("333")));
    EXPECT_FALSE(packBarcodeTwice(s, QStringLiteral("444")));
}

// Following means the typed rate equals the store's standard rate while tax is enabled: "15"
// matches 1500. A standard rate of zero does not count, even when the field also says "0".
TEST(ProductFormRules, TheTaxFollowsOnlyTheStandardRateOfATaxedStore)
{
    StoreRow store = setupFor().ctx.store;
    EXPECT_TRUE(taxFollowsFor(QStringLiteral("15"), store));
    EXPECT_FALSE(taxFollowsFor(QStringLiteral("14"), store));
    store.taxEnabled = false;
    EXPECT_FALSE(taxFollowsFor(QStringLiteral("15"), store));
    store.taxEnabled = true;
    store.defaultTaxBp = 0;
    EXPECT_FALSE(taxFollowsFor(QStringLiteral("0"), store));
}

// Switching the pack off must not lose its code or turn it into a code for one piece. The input
// therefore carries it as an extra barcode with quantity 12, which the draft turns back into
// 12000. The Arabic-Indic digits come out as 444 on the way.
TEST(ProductFormRules, AStoredPackBarcodeSurvivesTheRemovedPackAtItsRealSize)
{
    ProductFormSetup setup = setupFor();
    ProductDetail d = detailWith(12);
    d.barcodes.push_back(ProductBarcodeRow { d.product.id, QStringLiteral("٤٤٤"), 12000 });
    setup.detail = d;
    ProductFormState s = initialFormState(setup);
    s.packOn = false;
    const ProductFormInput in = formInput(s, setup);
    ASSERT_EQ(in.extraBarcodes.size(), 1U);
    EXPECT_EQ(in.extraBarcodes[0].barcode, u"444");
    EXPECT_EQ(in.extraBarcodes[0].pack, u"12");
    // The input is copied to add a selling price, which neither the stored product nor the form
    // state supplies here.
    const ProductFormResult result = buildProductDrafts([&] {
        ProductFormInput i = in;
        i.sell = QStringLiteral("1000");
        return i;
    }());
    ASSERT_TRUE(result.drafts.has_value());
    ASSERT_EQ(result.drafts->barcodes.size(), 1U);
    EXPECT_EQ(result.drafts->barcodes[0].packSizeMilli, 12000);
}

// The result tells whether a section had to be opened. The calls share one state and build on each
// other: the last returns false because what its fields need is already open by then.
TEST(ProductFormRules, ErrorsOpenTheirSections)
{
    const ProductFormSetup setup = setupFor();
    ProductFormState s = initialFormState(setup);
    EXPECT_FALSE(openSectionsFor(s, setup, { ProductField::names, ProductField::sell }));
    EXPECT_TRUE(openSectionsFor(s, setup, { ProductField::packQty }));
    EXPECT_TRUE(s.packOn);
    EXPECT_TRUE(s.packOther);
    EXPECT_TRUE(openSectionsFor(s, setup, { ProductField::extraBarcode(0) }));
    EXPECT_TRUE(s.moreOpen);
    EXPECT_TRUE(openSectionsFor(s, setup, { ProductField::packLabel }));
    EXPECT_TRUE(s.packNamesOpen);
    EXPECT_FALSE(openSectionsFor(s, setup, { ProductField::packLabel, ProductField::tax }));
}

TEST(ProductFormRules, TheResetKeepsUnitCategoryAndCurrency)
{
    ProductFormSetup setup = setupFor();
    CategoryRow drinks;
    drinks.id = QStringLiteral("c1");
    // The category has to exist in the context, since an unknown id is dropped when a form is set
    // up.
    setup.ctx.categories = { drinks };
    ProductFormState s = initialFormState(setup);
    s.names[QStringLiteral("en")] = QStringLiteral("Tea");
    s.unit = QStringLiteral("kg");
    s.categoryId = QStringLiteral("c1");
    s.sell = QStringLiteral("250");
    s.packOn = true;
    s.extras = { ExtraRow { 0, QStringLiteral("1") } };
    s.dirty = true;
    s.errorCount = 2;
    const int seq = s.suggestSeq;
    resetAfterCreate(s, setup, QStringLiteral("p9"), QStringLiteral("Tea"));
    EXPECT_TRUE(s.names[QStringLiteral("en")].isEmpty());
    EXPECT_TRUE(s.sell.isEmpty());
    EXPECT_EQ(s.unit, u"kg");
    EXPECT_EQ(s.categoryId, u"c1");
    EXPECT_FALSE(s.packOn);
    EXPECT_TRUE(s.extras.empty());
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(s.errorCount, 0);
    // The counter moves on instead of restarting, so a lookup begun before the reset can be told
    // from one begun after it.
    EXPECT_EQ(s.suggestSeq, seq + 1);
    EXPECT_EQ(s.created, std::pair(QStringLiteral("p9"), QStringLiteral("Tea")));
}

// The last digit is a check digit over the others, weighted 3 and 1 in turn from the right. For
// 400638133393 the sum is 89, so 1 is needed to reach 90 and an ending of 2 is refused. A valid
// code is padded to 14 digits.
TEST(ProductFormSuggestions, KeysAndCandidatesFollowTheGtinRules)
{
    EXPECT_EQ(suggestKey(QStringLiteral("4006381333931")), u"04006381333931");
    EXPECT_FALSE(suggestKey(QStringLiteral("4006381333932")).has_value());
    EXPECT_FALSE(suggestKey(QStringLiteral("12345")).has_value());
    const QString code = QStringLiteral("4006381333931");
    // The code as typed comes first, followed by its padded form, so products stored either way
    // can be found.
    EXPECT_EQ(suggestionCandidates(code, *suggestKey(code)),
        (std::vector<QString> { code, QStringLiteral("04006381333931") }));
    EXPECT_TRUE(suggestionsFor(QStringLiteral("Pharmacy")));
    EXPECT_FALSE(suggestionsFor(QStringLiteral("SUPERMARKET")));

    CatalogContext ctx;
    CategoryRow first;
    first.id = QStringLiteral("c1");
    first.nameI18n = { { QStringLiteral("en"), QStringLiteral("Food") } };
    CategoryRow second;
    second.id = QStringLiteral("c2");
    // Category names are compared without regard to case, outer blanks or repeated inner blanks,
    // so this one equals "PAIN RELIEF".
    second.nameI18n = { { QStringLiteral("en"), QStringLiteral(" Pain   relief ") } };
    ctx.categories = { first, second };
    EditorSuggestion s;
    s.categoryEn = QStringLiteral("PAIN RELIEF");
    EXPECT_EQ(suggestedCategoryId(s, ctx), u"c2");
    s.categoryEn.reset();
    EXPECT_FALSE(suggestedCategoryId(s, ctx).has_value());
}

} // namespace
} // namespace product_form_state_test
} // namespace tarlex::product_editor
