/*
 * Checks the label data from the catalog up: reading products with price, pack, stock and expiry,
 * turning them into label texts, and giving own barcodes to products without one. The fixture
 * writes rows straight into the tables, and the tests compare what the readers and generators
 * return with what the tables then hold. For generated codes the product and its outbox entry must
 * change together, so both are checked, also when the random source fails, the member has no right
 * to write or the work runs in steps on a worker. Own codes are "99", ten drawn digits and a check
 * digit; byte sources with a fixed script make the draws predictable.
 */
#include "data/repositories/catalog_fixture.h"

#include "core/catalog/barcode_generator.h"
#include "core/errors.h"
#include "data/repositories/repo_indexes.h"
#include "features/labels/state/label_products.h"
#include "features/labels/state/label_summary.h"
#include "features/labels/state/label_texts.h"
#include "features/labels/state/missing_barcodes.h"
#include "features/printer_settings/state/printer_store.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"

#include <QRegularExpression>

namespace tarlex::labels::label_data_test {
namespace {

using testing::CatalogRepoTest;

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");

// The catalog fixture with a manager signed in, who may write products. Tests that need a refusal
// sign in a cashier later, after their rows are in place.
class LabelData_ : public CatalogRepoTest {
protected:
    void SetUp() override
    {
        // The base goes first, because it sets up the store in which the member is then signed in.
        CatalogRepoTest::SetUp();
        signIn(kManager);
    }
    // Writes the names and the lower-case search text together, so that the two agree as they
    // would after a normal save. One argument fills both places marked %1. The name goes into the
    // JSON as it is, so it must not contain quotes or backslashes.
    void named(const QString& id, const QString& name)
    {
        db().execute(QStringLiteral("UPDATE products SET name_i18n = ?, name_search = ? WHERE id = ?"),
            { QStringLiteral("{\"en\":\"%1\",\"ar\":\"%1 ع\"}").arg(name), name.toLower(), id });
    }
    void setPack(const QString& id, int64_t qty, const QString& key)
    {
        db().execute(
            QStringLiteral("UPDATE products SET pack_qty = ?, pack_name_key = ? WHERE id = ?"), { qty, key, id });
    }
    // Returns a reference into the given list, which therefore has to outlive it. An unknown id
    // fails the test and yields the empty product instead of a dereferenced end, so the following
    // checks fail without a crash.
    const LabelProduct& product(const std::vector<LabelProduct>& all, const QString& id)
    {
        const auto it = std::find_if(all.begin(), all.end(), [&](const LabelProduct& p) { return p.id == id; });
        EXPECT_NE(it, all.end()) << id.toStdString();
        return it == all.end() ? m_none : *it;
    }
    // Reads the stored value and not the one a generator reported. An id with no row makes at(0)
    // throw, which ends the test.
    std::optional<QString> barcodeOf(const QString& id)
    {
        return selectRows(db(), app().products(), QStringLiteral("WHERE id = ?"), { id }).at(0).barcode;
    }
    // Puts an entry into the outbox as if the server had refused it after three attempts.
    void reject(const QString& kind, const QString& id, const QString& reason)
    {
        OutboxCompanion row = OutboxCompanion::insert(kind, id, at());
        row.rejectedReason = std::optional<QString>(reason);
        row.attempts = int64_t(3);
        insert(db(), app().outbox(), row);
    }
    // Looks by entity id alone, whatever the kind, and takes the first row. A test must not give
    // one id two entries.
    std::optional<QString> rejectionOf(const QString& id)
    {
        return selectRows(db(), app().outbox(), QStringLiteral("WHERE entity_id = ?"), { id }).at(0).rejectedReason;
    }

    // What product() hands back for an unknown id; it has to be a member so that the reference
    // stays valid.
    LabelProduct m_none;
};

TEST_F(LabelData_, ProductsCarryPricePackBarcodesAndEarliestExpiry)
{
    addCatalogProduct({ .id = QStringLiteral("p-usd"), .barcode = QStringLiteral("111") });
    addPrice(QStringLiteral("p-usd"), kUsd, 250);
    addCatalogProduct({ .id = QStringLiteral("p-both") });
    addPrice(QStringLiteral("p-both"), QStringLiteral("EUR"), 300); // listed before the IQD row
    // The unit costs 4000 and the pack 45000. The pack price is not six times the unit price, so a
    // calculated one would be noticed.
    addPrice(QStringLiteral("p-both"), kIqd, 4000, std::nullopt, 45000);
    setPack(QStringLiteral("p-both"), 6, QStringLiteral("box"));
    // Two pack codes for different sizes, in thousandths: 12000 is twelve pieces, 6000 is six. The
    // pack holds six, so the second code is the right one, though the first was added earlier.
    addExtraBarcode(QStringLiteral("p-both"), QStringLiteral("box-12"), 12000);
    addExtraBarcode(QStringLiteral("p-both"), QStringLiteral("box-6"), 6000);
    addCatalogProduct({ .id = QStringLiteral("p-bare"), .active = false });
    addCatalogProduct({ .id = QStringLiteral("p-gone"), .deleted = true });
    // Four lots with falling expiry days. The two earliest must be passed over, one with nothing
    // left and one deleted, which leaves 2026-05-01 of the second lot as the earliest that counts.
    addLot(QStringLiteral("l1"), QStringLiteral("p-both"), QStringLiteral("2026-09-01"), 1000);
    addLot(QStringLiteral("l2"), QStringLiteral("p-both"), QStringLiteral("2026-05-01"), 2000);
    addLot(QStringLiteral("l3"), QStringLiteral("p-both"), QStringLiteral("2026-01-01"), 0);
    addLot(QStringLiteral("l4"), QStringLiteral("p-both"), QStringLiteral("2025-12-01"), 500, std::nullopt, true);
    // Stock is given only for tracked products, so the flag is set together with the attributes.
    // The other products stay untracked and have to report no stock, which is not the same as
    // zero.
    db().execute(QStringLiteral("UPDATE products SET stock_tracked = 1, attributes = ? WHERE id = 'p-both'"),
        { QStringLiteral("{\"activeIngredient\":\"Ibuprofen\"}") });
    addMovement(QStringLiteral("m1"), QStringLiteral("p-both"), 7000);
    // The names put the products in the order Alpha, Beta, Gamma. Sorted by id they would come the
    // other way round, so the check below cannot pass on the id order.
    named(QStringLiteral("p-usd"), QStringLiteral("Alpha"));
    named(QStringLiteral("p-both"), QStringLiteral("Beta"));
    named(QStringLiteral("p-bare"), QStringLiteral("Gamma"));

    const std::vector<LabelProduct> all = readLabelProducts(db(), kIqd);
    std::vector<QString> ids;
    for (const LabelProduct& p : all)
        ids.push_back(p.id);
    // The inactive product is listed, the deleted one not; catalog order.
    EXPECT_EQ(
        ids, (std::vector<QString> { QStringLiteral("p-usd"), QStringLiteral("p-both"), QStringLiteral("p-bare") }));

    const LabelProduct& usd = product(all, QStringLiteral("p-usd"));
    // The currency asked for is a preference. A product with no price in it falls back to the one
    // it has, and the label must then carry that currency.
    EXPECT_EQ(usd.priceCurrency, kUsd); // no price in IQD: its only price
    EXPECT_EQ(usd.sellMinor, 250);
    EXPECT_EQ(usd.stockMilli, std::nullopt);
    EXPECT_EQ(usd.pack, std::nullopt);
    EXPECT_TRUE(usd.hasBarcode());

    const LabelProduct& both = product(all, QStringLiteral("p-both"));
    EXPECT_EQ(both.priceCurrency, kIqd);
    // The EUR price was added first, but the currency asked for decides.
    EXPECT_EQ(both.sellMinor, 4000);
    EXPECT_EQ(both.stockMilli, 7000);
    ASSERT_TRUE(both.pack);
    EXPECT_EQ(both.pack->qty, 6);
    EXPECT_EQ(both.pack->nameKey, QStringLiteral("box"));
    EXPECT_EQ(both.pack->sellMinor, 45000);
    EXPECT_EQ(both.pack->barcode, QStringLiteral("box-6")); // the code stored for 6 pieces only
    EXPECT_EQ(both.expiryDay, QStringLiteral("2026-05-01")); // empty and deleted lots left out
    EXPECT_EQ(both.activeIngredient, QStringLiteral("Ibuprofen"));
    EXPECT_FALSE(both.hasBarcode());

    const LabelProduct& bare = product(all, QStringLiteral("p-bare"));
    // With no price at all the currency is empty too, so a label cannot show a currency without an
    // amount.
    EXPECT_EQ(bare.priceCurrency, std::nullopt);
    EXPECT_EQ(bare.sellMinor, std::nullopt);
    EXPECT_EQ(bare.expiryDay, std::nullopt);

    // The first page reads the same products by seeks: the first of them in catalog order,
    // each with its price, pack code and expiry as the whole read gives them.
    for (const int limit : { 0, 1, 2, 3, 10 }) {
        // The limits cover an empty page, a part, the exact size and more than there is. With 10
        // the expected page is cut to the three products.
        const std::vector<LabelProduct> page = readLabelProducts(db(), kIqd, limit);
        // Compares whole products, so a field that the paged read fills differently fails here as
        // well.
        EXPECT_EQ(page, std::vector<LabelProduct>(all.begin(), all.begin() + std::min<int>(limit, int(all.size()))))
            << limit;
    }
}

// A single piece of a product that is also sold by the pack names its unit beside the price,
// the store's own unit by its name; the pack's label and a product without a pack do not.
TEST_F(LabelData_, TheUnitPriceOfAPackedProductNamesItsUnit)
{
    // The store's own unit is stored on the product by its row id. The label has to look up the
    // name, or it would print this id beside the price.
    const QString tray = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000aaaa");
    StoreUnitsCompanion own = StoreUnitsCompanion::insert(tray, kStore, at(), at());
    own.name = std::optional<QString>(QStringLiteral("Tray"));
    insert(db(), app().storeUnits(), own);
    addCatalogProduct({ .id = QStringLiteral("p-strip"), .unitKey = QStringLiteral("strip") });
    addPrice(QStringLiteral("p-strip"), kIqd, 3500, std::nullopt, 9000);
    setPack(QStringLiteral("p-strip"), 3, QStringLiteral("box"));
    addCatalogProduct({ .id = QStringLiteral("p-tray"), .unitKey = tray });
    addPrice(QStringLiteral("p-tray"), kIqd, 2000, std::nullopt, 10000);
    setPack(QStringLiteral("p-tray"), 6, QStringLiteral("carton"));
    addCatalogProduct({ .id = QStringLiteral("p-loose"), .unitKey = QStringLiteral("strip") });
    addPrice(QStringLiteral("p-loose"), kIqd, 3500);

    PrinterStoreInfo info;
    info.store.name = QStringLiteral("Corner Shop");
    info.store.displayLocale = QStringLiteral("en");
    info.store.primaryCurrencyCode = kIqd;
    // The result is empty only without store information, which is given here, so it can be
    // dereferenced.
    const LabelTexts texts = *labelTextsFor(LabelSettings(), info);
    const printing::PrintLabels& en = texts.labels();
    const std::vector<LabelProduct> all = readLabelProducts(db(), kIqd);
    // Builds the label entry for a piece or, with the flag, for the pack, and returns just the
    // price text.
    const auto priceOf = [&](const QString& id, bool carton) {
        return texts.dataFor({ product(all, id), 1, carton, std::nullopt }).price;
    };
    // This product is sold by the strip and by the box, so the price of a strip says what it is
    // for.
    EXPECT_EQ(priceOf(QStringLiteral("p-strip"), false), en.money(3500, kIqd) + QStringLiteral(" per strip"));
    // The price of the pack has no unit added, because the unit named on the product is that of a
    // single piece.
    EXPECT_EQ(priceOf(QStringLiteral("p-strip"), true), en.money(9000, kIqd));
    EXPECT_EQ(priceOf(QStringLiteral("p-tray"), false), en.money(2000, kIqd) + QStringLiteral(" per Tray"));
    // The same unit and price as the first product but no pack, so there is nothing to confuse and
    // the unit is left out.
    EXPECT_EQ(priceOf(QStringLiteral("p-loose"), false), en.money(3500, kIqd));
}

TEST_F(LabelData_, LoadingRunsOffTheCallAndAnswersOnce)
{
    addCatalogProduct({ .id = QStringLiteral("a") });
    addCatalogProduct({ .id = QStringLiteral("b") });
    int answers = 0;
    LabelProductList loaded;
    // The handle is held until the end of the test. If a second answer stays away, that is then
    // not because the load was given up.
    std::shared_ptr<void> handle = loadLabelProducts(
        *repo, kIqd,
        [&](LabelProductList products) {
            ++answers;
            loaded = std::move(products);
        },
        [&](std::exception_ptr) { ADD_FAILURE() << "failed"; });
    // The callback writes to locals, so the test must not go on before it has run once.
    ASSERT_TRUE(test::processEventsUntil([&] { return answers > 0; }));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), 2u);
    // A later change of the catalog is not followed. Kept as a time: a read that does not come
    // has nothing to wait for, and a worker's answer to a watch still open would come within it.
    addCatalogProduct({ .id = QStringLiteral("c") });
    // The condition is never met, so the events are handled for the full 100 milliseconds and the
    // result means nothing. An answer to the third product would raise the count in that time.
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(answers, 1);
}

// Formatters with plain, fixed output, so the tests below can see which value reached which field
// without depending on a language. Money is the minor amount as a number and then the currency:
// 1000 becomes "1000 IQD".
LabelFormatters formatters()
{
    LabelFormatters f;
    f.expiry = [](const QString& day) { return QStringLiteral("exp ") + day; };
    f.money
        = [](int64_t amount, const QString& currency) { return QString::number(amount) + QLatin1Char(' ') + currency; };
    f.languageCode = QStringLiteral("en");
    f.pack = [](const LabelPack& pack) { return QStringLiteral("pack of %1").arg(pack.qty); };
    f.name = [](const LocalizedText& names, const QString& code) { return pickI18n(names, code); };
    f.storeName = QStringLiteral("Shop");
    return f;
}

TEST(LabelDataFor, PackEntriesUseThePackPriceOrNoneAndSinglePiecesTheUnitPrice)
{
    // One priced product is copied and changed in one respect at a time, so a differing result has
    // a single cause.
    LabelProduct p;
    p.id = QStringLiteral("p");
    p.nameI18n = { { QStringLiteral("en"), QStringLiteral("Tea") } };
    p.priceCurrency = QStringLiteral("IQD");
    p.sellMinor = 1000;
    p.expiryDay = QStringLiteral("2026-05-01");
    LabelProduct withPack = p;
    // The pack price of 11000 is less than twelve times 1000, so neither the unit price nor a
    // multiple of it can pass for it.
    withPack.pack = LabelPack { .qty = 12, .sellMinor = 11000, .barcode = QStringLiteral("pk") };
    LabelProduct packWithoutPrice = p;
    packWithoutPrice.pack = LabelPack { .qty = 12 };
    LabelProduct unpriced = p;
    unpriced.sellMinor = std::nullopt;

    // A product, whether its pack is wanted, and the price and pack texts expected; an empty one
    // means that the label leaves the line out.
    struct Case {
        const char* what;
        LabelProduct product;
        bool carton;
        std::optional<QString> price;
        std::optional<QString> pack;
    };
    // A pack without a price prints none: neither 1000, the price of one piece, nor 12000 worked
    // out from it. If the pack is asked for but the product has none, the label is that of a
    // single piece.
    const Case cases[] = {
        { "unit", withPack, false, QStringLiteral("1000 IQD"), std::nullopt },
        { "carton", withPack, true, QStringLiteral("11000 IQD"), QStringLiteral("pack of 12") },
        { "carton without pack price", packWithoutPrice, true, std::nullopt, QStringLiteral("pack of 12") },
        { "carton without a pack", p, true, QStringLiteral("1000 IQD"), std::nullopt },
        { "no price", unpriced, false, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry's own code "123" has to win, even in the case where the pack brings its code
        // "pk".
        const LabelData data = labelDataFor({ c.product, 2, c.carton, QStringLiteral("123") }, formatters());
        EXPECT_EQ(data.name, QStringLiteral("Tea"));
        EXPECT_EQ(data.price, c.price);
        EXPECT_EQ(data.pack, c.pack);
        EXPECT_EQ(data.barcode, QStringLiteral("123"));
        EXPECT_EQ(data.expiry, QStringLiteral("exp 2026-05-01"));
        EXPECT_EQ(data.store, QStringLiteral("Shop"));
    }
}

// Store information with just the fields that the label texts are checked on: name, language and
// currency.
PrinterStoreInfo storeInfo(const QString& locale, const QString& currency)
{
    PrinterStoreInfo info;
    info.store.name = QStringLiteral("Corner Shop");
    info.store.displayLocale = locale;
    info.store.primaryCurrencyCode = currency;
    return info;
}

TEST(LabelTextsFor, PrintLanguageFollowsTheStoreOrTheSettingsAndFallsBackToArabic)
{
    // Without store information there are no texts at all, not texts in a default language.
    EXPECT_EQ(labelTextsFor(LabelSettings(), std::nullopt), std::nullopt);

    LabelProduct p;
    p.nameI18n = { { QStringLiteral("ar"), QStringLiteral("شاي") }, { QStringLiteral("en"), QStringLiteral("Tea") } };
    p.expiryDay = QStringLiteral("2026-05-01");
    const LabelEntry entry { p, 1, false, std::nullopt };

    // The settings name no language here, so the store's decides.
    const std::optional<LabelTexts> english = labelTextsFor(LabelSettings(), storeInfo(QStringLiteral("en"), kIqd));
    ASSERT_TRUE(english);
    EXPECT_EQ(english->labels().locale(), QStringLiteral("en"));
    const LabelData en = english->dataFor(entry);
    EXPECT_EQ(en.name, QStringLiteral("Tea"));
    ASSERT_TRUE(en.expiry);
    EXPECT_TRUE(en.expiry->startsWith(QStringLiteral("Exp "))) << en.expiry->toStdString();
    EXPECT_EQ(en.store, QStringLiteral("Corner Shop"));

    // French has no label texts, so Arabic is taken. The product name follows the same choice and
    // comes out in Arabic, although an English one exists.
    const std::optional<LabelTexts> unknown = labelTextsFor(LabelSettings(), storeInfo(QStringLiteral("fr"), kIqd));
    EXPECT_EQ(unknown->labels().locale(), QStringLiteral("ar"));
    EXPECT_EQ(unknown->dataFor(entry).name, QStringLiteral("شاي"));
    // The expiry reads day first, as it was typed, in Arabic as in English.
    for (const LabelData& data : { en, unknown->dataFor(entry) }) {
        ASSERT_TRUE(data.expiry);
        EXPECT_TRUE(data.expiry->contains(QStringLiteral("01.05.2026"))) << data.expiry->toStdString();
    }

    // The store is English, but the language set for the names wins over it and changes the
    // language of the whole label.
    const LabelSettings arabicNames = LabelSettings().copyWith({ .nameLocale = QStringLiteral("ar") });
    EXPECT_EQ(
        labelTextsFor(arabicNames, storeInfo(QStringLiteral("en"), kIqd))->labels().locale(), QStringLiteral("ar"));
}

TEST(LabelTextsFor, SampleLabelIsPricedInTheStoreCurrencyWithAValidOwnCode)
{
    const LabelTexts dinar = *labelTextsFor(LabelSettings(), storeInfo(QStringLiteral("en"), kIqd));
    const LabelTexts dollar = *labelTextsFor(LabelSettings(), storeInfo(QStringLiteral("en"), kUsd));
    EXPECT_EQ(dinar.minorDigits(), 0);
    // The sample amount depends on the currency and is in minor units. IQD has no decimal digits
    // here, so 2500 is 2500 dinars, while 500 in USD is five dollars.
    EXPECT_EQ(dinar.sample().price, dinar.labels().money(2500, kIqd));
    EXPECT_EQ(dollar.sample().price, dollar.labels().money(500, kUsd));
    const LabelData sample = dinar.sample();
    EXPECT_EQ(sample.name, QStringLiteral("Sample item"));
    ASSERT_TRUE(sample.barcode);
    // The sample code has the "99" of the store's own codes, followed by a matching check digit,
    // so it can be drawn as a real barcode.
    EXPECT_TRUE(sample.barcode->startsWith(QStringLiteral("99")));
    EXPECT_TRUE(barcode_generator::isValidEan13(*sample.barcode));
    EXPECT_EQ(sample.pack, QStringLiteral("Carton (12)"));
    EXPECT_TRUE(sample.expiry->startsWith(QStringLiteral("Exp ")));
    // A currency nobody knows counts two digits.
    EXPECT_EQ(labelTextsFor(LabelSettings(), storeInfo(QStringLiteral("en"), QStringLiteral("XYZ")))->minorDigits(), 2);
}

TEST(LabelSummary, NamesLanguageThenSizeWithWidthFirst)
{
    const AppLocalizations l = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    struct Case {
        LabelSettings settings;
        QString text;
    };
    // The cases start from one roll of 50 by 30 and change one or two settings. The language is
    // not set here, so the first summary also shows that TSPL is the default.
    const LabelSettings roll = LabelSettings().copyWith({ .widthMm = 50.0, .heightMm = 30.0 });
    // A whole width loses its decimals and a broken one keeps them: 50.0 reads "50", 40.5 stays
    // "40.5". For PDF the sheet and its grid take the place of the label's size.
    const Case cases[] = {
        { roll, QStringLiteral("TSPL · 50 × 30 mm") },
        { roll.copyWith({ .widthMm = 40.5 }), QStringLiteral("TSPL · 40.5 × 30 mm") },
        { roll.copyWith({ .language = LabelLanguage::escpos }), QStringLiteral("ESC/POS · 50 × 30 mm") },
        { roll.copyWith({ .language = LabelLanguage::pdf, .sheet = LabelSheet::a4_4x10 }),
            QStringLiteral("PDF · A4 · 4 × 10") },
        { roll.copyWith({ .language = LabelLanguage::pdf, .sheet = LabelSheet::a4_3x8 }),
            QStringLiteral("PDF · A4 · 3 × 8") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelSummary(l, c.settings), c.text);
}

TEST_F(LabelData_, MissingBarcodesAreGeneratedOnlyWhereWrittenAndMarked)
{
    // None of these three is to be given a code: one has one, one has a space, and the deleted one
    // has none but no longer counts.
    addCatalogProduct({ .id = QStringLiteral("coded"), .barcode = QStringLiteral("5449000000996") });
    addCatalogProduct({ .id = QStringLiteral("space"), .barcode = QStringLiteral(" ") });
    addCatalogProduct({ .id = QStringLiteral("gone"), .deleted = true });

    // Nothing missing: nothing written.
    EXPECT_EQ(generateMissingBarcodes(*repo), GenerateOutcome {});
    // An empty run must leave no outbox entry, or there would be something to upload without a
    // change.
    EXPECT_EQ(outboxRows(), 0);
    // Asked for products that have a code (a single space counts as one here), are deleted or
    // do not exist: nothing.
    EXPECT_EQ(generateMissingBarcodes(*repo,
                  std::vector<QString> { QStringLiteral("coded"), QStringLiteral("space"), QStringLiteral("gone"),
                      QStringLiteral("nobody") }),
        GenerateOutcome {});
    EXPECT_EQ(barcodeOf(QStringLiteral("space")), QStringLiteral(" "));

    addCatalogProduct({ .id = QStringLiteral("a") });
    // An empty code counts as none, just as if none had ever been set; the space above does not.
    addCatalogProduct({ .id = QStringLiteral("b"), .barcode = QString() });
    addCatalogProduct({ .id = QStringLiteral("c") });
    EXPECT_EQ(productIdsWithoutBarcode(db()).size(), 3u);

    // Only the asked ones, in the asked order.
    const GenerateOutcome some
        = generateMissingBarcodes(*repo, std::vector<QString> { QStringLiteral("c"), QStringLiteral("a") });
    // The order asked for is "c", "a", the reverse of the id order, so the result shows that the
    // list is followed.
    ASSERT_EQ(some.created.size(), 2u);
    EXPECT_EQ(some.created[0].first, QStringLiteral("c"));
    EXPECT_EQ(some.created[1].first, QStringLiteral("a"));
    const GenerateOutcome rest = generateMissingBarcodes(*repo);
    // Asking for all products now finds just the one left out before.
    ASSERT_EQ(rest.created.size(), 1u);
    EXPECT_EQ(rest.created[0].first, QStringLiteral("b"));

    // "99" and eleven more digits make thirteen: ten drawn ones and the check digit. The anchors
    // make the whole code match, not a part of it.
    const QRegularExpression own(QStringLiteral("\\A99[0-9]{11}\\z"));
    std::set<QString> codes;
    for (const auto& [id, code] : { some.created[0], some.created[1], rest.created[0] }) {
        EXPECT_TRUE(own.match(code).hasMatch()) << code.toStdString();
        EXPECT_TRUE(barcode_generator::isValidEan13(code));
        EXPECT_EQ(barcodeOf(id), code);
        codes.insert(code);
    }
    // A set holds equal codes once, so three entries mean that the three codes differ.
    EXPECT_EQ(codes.size(), 3u);
    // The outbox has the products in the order in which they got their codes, over both runs, and
    // none of them twice.
    EXPECT_EQ(marked(QStringLiteral("products")),
        (std::vector<QString> { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_TRUE(productIdsWithoutBarcode(db()).empty());
}

// Hands out the given bytes, then the last of them again and again.
class ReplayedBytes final : public RandomByteSource {
public:
    // The list must not be empty: the last index is its size less one, which would wrap around for
    // an empty list.
    explicit ReplayedBytes(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    // Once the end is reached, the index stays on the last byte. A script that ends in a taken
    // code therefore draws that code without end.
    uint8_t nextByte() override { return m_bytes[std::min(m_next++, m_bytes.size() - 1)]; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_next = 0;
};

// "99" and ten times the digit, with its check digit: the code ten bytes of `digit` make.
QString ownCodeOf(int digit)
{
    // Works for the digits 0 to 9; ten copies of it follow the prefix to make twelve digits, and
    // the check digit is the thirteenth.
    const QString first12 = QStringLiteral("99") + QString(10, QChar(u'0' + digit));
    return first12 + QString::number(barcode_generator::ean13CheckDigit(first12));
}

// Writes each digit ten times, because one code uses ten bytes. {4, 1} becomes ten fours and ten
// ones, the script for two draws.
std::vector<uint8_t> digitsOf(std::initializer_list<int> digits)
{
    std::vector<uint8_t> bytes;
    for (const int digit : digits)
        bytes.insert(bytes.end(), 10, uint8_t(digit));
    return bytes;
}

TEST_F(LabelData_, GeneratedCodesSkipEveryCodeInUseAndAnExhaustedDrawWritesNothing)
{
    // Codes held by a deleted product, by an extra barcode and by the batch itself are all
    // drawn again, inside the writing transaction.
    addCatalogProduct({ .id = QStringLiteral("gone"), .barcode = ownCodeOf(0), .deleted = true });
    addCatalogProduct({ .id = QStringLiteral("packed"), .barcode = QStringLiteral("5449000000996") });
    addExtraBarcode(QStringLiteral("packed"), ownCodeOf(1), 6000);
    addCatalogProduct({ .id = QStringLiteral("a") });
    addCatalogProduct({ .id = QStringLiteral("b") });
    // Traced: 0 belongs to the deleted product and 1 to the extra barcode, so "a" gets 2. The next
    // draw is 2 again, now taken within the batch, so "b" gets 3.
    ReplayedBytes bytes(digitsOf({ 0, 1, 2, 2, 3 }));
    const GenerateOutcome outcome
        = generateMissingBarcodes(*repo, std::vector<QString> { QStringLiteral("a"), QStringLiteral("b") }, &bytes);
    ASSERT_EQ(outcome.created.size(), 2u);
    EXPECT_EQ(outcome.created[0], std::pair(QStringLiteral("a"), ownCodeOf(2)));
    EXPECT_EQ(outcome.created[1], std::pair(QStringLiteral("b"), ownCodeOf(3)));
    EXPECT_EQ(barcodeOf(QStringLiteral("a")), ownCodeOf(2));
    EXPECT_EQ(barcodeOf(QStringLiteral("b")), ownCodeOf(3));

    // Twenty taken codes in a row: the draw gives up and nothing at all is written.
    addCatalogProduct({ .id = QStringLiteral("c") });
    addCatalogProduct({ .id = QStringLiteral("d") });
    // Clears the entries of the first batch, so the count at the end shows what the failing run
    // wrote.
    db().execute(QStringLiteral("DELETE FROM outbox"));
    // "c" draws a free code of fours, then "d" meets ones, held by the extra barcode, again and
    // again. When the draw gives up, the code of "c" has to be undone too.
    ReplayedBytes taken(digitsOf({ 4, 1 }));
    EXPECT_THROW(generateMissingBarcodes(*repo, std::nullopt, &taken), StateError);
    EXPECT_EQ(barcodeOf(QStringLiteral("c")), std::nullopt);
    EXPECT_EQ(barcodeOf(QStringLiteral("d")), std::nullopt);
    EXPECT_EQ(outboxRows(), 0);
}

TEST_F(LabelData_, AFailedWriteOfTheBatchWritesNothing)
{
    addCatalogProduct({ .id = QStringLiteral("a") });
    addCatalogProduct({ .id = QStringLiteral("b") });
    // The member changes after the products exist, so it is the writing of codes that is refused.
    signIn(kCashier); // may not write the catalog
    EXPECT_ANY_THROW(generateMissingBarcodes(*repo));
    EXPECT_EQ(barcodeOf(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(outboxRows(), 0);
}

// Many codes are given on a worker's connection in the one transaction: the caller's thread
// goes on at once, the codes come for the member signed in and at the clock's time as they were
// asked for, and the products count as written on the caller's connection before the answer
// comes. A refused batch writes nothing and says so.
TEST_F(LabelData_, MissingBarcodesAreGivenOnAWorkerAllOrNothing)
{
    addCatalogProduct({ .id = QStringLiteral("a") });
    addCatalogProduct({ .id = QStringLiteral("b") });
    addCatalogProduct({ .id = QStringLiteral("coded"), .barcode = QStringLiteral("5449000000996") });
    std::vector<TableSet> announced;
    // The listener stays for as long as the subscription lives, so it is kept to the end of the
    // test. It is on the caller's connection, while the writing is done on another one.
    const Subscription listening = db().addChangeListener([&](const TableSet& tables) { announced.push_back(tables); });
    std::optional<GenerateOutcome> given;
    bool failed = false;
    generateMissingBarcodesOnWorker(
        *repo, std::nullopt, [&](GenerateOutcome outcome) { given = std::move(outcome); },
        [&](std::exception_ptr) { failed = true; });
    // The answer needs the event loop, which has not run yet at this point.
    EXPECT_FALSE(given) << "the codes are written on the worker, not before the call returns";
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return given || failed; }));
    ASSERT_TRUE(given);
    ASSERT_EQ(given->created.size(), 2u);
    for (const auto& [id, code] : given->created) {
        EXPECT_EQ(barcodeOf(id), code);
        EXPECT_TRUE(barcode_generator::isValidEan13(code));
    }
    ASSERT_FALSE(announced.empty());
    // Open reads on this connection are refreshed by such notices. A write on the worker's
    // connection would pass them by if it were not announced here.
    EXPECT_TRUE(announced.back().count(QStringLiteral("products"))) << "the screens' reads hear the products";
    const std::vector<OutboxRow> marks
        = selectRows(db(), app().outbox(), QStringLiteral("WHERE kind = 'products' ORDER BY entity_id"), {});
    ASSERT_EQ(marks.size(), 2u);
    // The worker has to use the member and the clock of the moment of asking, not values of its
    // own.
    EXPECT_EQ(marks[0].actorUserId, kManager);
    EXPECT_EQ(marks[0].createdAt, clock.now());

    addCatalogProduct({ .id = QStringLiteral("c") });
    addCatalogProduct({ .id = QStringLiteral("d") });
    signIn(kCashier); // may not write the catalog
    // Clears the first answer, or the next wait would end at once. The failure flag is still
    // false, as the first run succeeded.
    given.reset();
    generateMissingBarcodesOnWorker(
        *repo, std::nullopt, [&](GenerateOutcome outcome) { given = std::move(outcome); },
        [&](std::exception_ptr) { failed = true; });
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return given || failed; }));
    EXPECT_TRUE(failed);
    // Both products stay without a code, so a refusal does not leave half a batch behind.
    EXPECT_EQ(barcodeOf(QStringLiteral("c")), std::nullopt);
    EXPECT_EQ(barcodeOf(QStringLiteral("d")), std::nullopt);
}

// The same fixture for catalogs large enough to be worked through in several steps.
class LabelDataMany_ : public LabelData_ {
protected:
    void SetUp() override
    {
        LabelData_::SetUp();
        // The code look-ups' indexes, as the worker makes them after the first screen.
        ensureRepositoryIndexes(db());
    }
    // `count` products without a code, "m0000" on, in one transaction.
    void addUncoded(int count)
    {
        // One transaction spares a commit for each product, which keeps the set-up short. The
        // number is padded to four digits, so the ids sort as text in the order of their numbers
        // up to m9999.
        db().transaction([&] {
            for (int i = 0; i < count; ++i)
                addCatalogProduct({ .id = QStringLiteral("m%1").arg(i, 4, 10, QChar(u'0')) });
        });
    }
    // Counts deleted products as well, and leaves out empty codes in the same way as unset ones.
    // On the test's own connection it sees what the worker has committed, not what is still open.
    int64_t coded()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM products WHERE barcode IS NOT NULL AND barcode <> ''"));
    }
    // Every product with a code has exactly one outbox entry, and no product without one has.
    void expectCodedWithTheirMarks(int64_t expected)
    {
        // The counts have to agree in full. If as many entries belong to coded products as there
        // are entries altogether, none was left for a product without a code. Rows added by a test
        // itself have to be removed first when they have a code but no entry.
        EXPECT_EQ(coded(), expected);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT barcode) FROM products WHERE barcode <> ''")), expected)
            << "every code is unique";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox o JOIN products p ON p.id = o.entity_id "
                                       "WHERE o.kind = 'products' AND p.barcode <> ''")),
            expected);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = 'products'")), expected);
    }
};

// A sale on the screens' connection while a large catalogue's codes are being given on a
// worker takes the write lock between two of the worker's steps: it neither fails on the lock
// nor waits for the whole catalogue, and the codes come out as they would in one go.
TEST_F(LabelDataMany_, AWriteOfTheScreensGetsInBetweenTheWorkersSteps)
{
    // Large enough that the work takes many steps, so the test can look in while it is going on.
    constexpr int kProducts = 2000;
    addUncoded(kProducts);
    std::optional<GenerateOutcome> given;
    bool failed = false;
    generateMissingBarcodesOnWorker(
        *repo, std::nullopt, [&](GenerateOutcome outcome) { given = std::move(outcome); },
        [&](std::exception_ptr) { failed = true; });
    // The first codes are in the file while the rest are still to come.
    int64_t seen = 0;
    // Stops at the first committed code or when the run is over, whichever comes first. A run in a
    // single transaction would show no codes and then all 2000, which the next check refuses.
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] {
            seen = coded();
            return seen > 0 || given || failed;
        },
        60000));
    EXPECT_LT(seen, kProducts) << "the codes are committed in steps, not in one transaction";
    // Written on the test's connection while the worker still has codes to give. If the worker
    // kept the write lock throughout, this would fail or wait for the end.
    EXPECT_NO_THROW(addCatalogProduct({ .id = QStringLiteral("sold-meanwhile"), .barcode = QStringLiteral("123") }));
    // The product just added has a code and is counted too, hence 2001 as the number that stands
    // for a finished worker.
    EXPECT_LT(coded(), kProducts + 1) << "the screens' write went in before the worker had finished";
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return given || failed; }, 60000));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->created.size(), size_t(kProducts));
    // This product has a code but no outbox entry, so it would upset the counts that follow.
    db().execute(QStringLiteral("DELETE FROM products WHERE id = 'sold-meanwhile'"));
    expectCodedWithTheirMarks(kProducts);
    // The highest id, m1999, is taken as a sample: its entry must have the member and the time of
    // the asking like any other.
    const std::vector<OutboxRow> marks = selectRows(
        db(), app().outbox(), QStringLiteral("WHERE kind = 'products' ORDER BY entity_id DESC LIMIT 1"), {});
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].actorUserId, kManager);
    EXPECT_EQ(marks[0].createdAt, clock.now());
}

// Hands out secure bytes until `left` of them are gone, then fails as a broken source would.
class FailingBytes final : public RandomByteSource {
public:
    // The number of bytes given before the failure; the value sets in which step the run breaks
    // off.
    explicit FailingBytes(int left)
        : m_left(left)
    {
    }
    uint8_t nextByte() override
    {
        // The counter is compared before it is lowered, so exactly `left` bytes are handed out and
        // each later call throws too.
        if (m_left-- <= 0)
            throw StateError(QStringLiteral("no more random bytes"));
        return m_secure.nextByte();
    }

private:
    // Real random bytes, so that the codes before the failure differ as they would in use.
    SecureRandomBytes m_secure;
    int m_left;
};

// A failure part-way (the power cut of a step) keeps the steps before it whole, each product
// with its code and its outbox entry, writes nothing of the failing step, and asking again
// gives the rest their codes.
TEST_F(LabelDataMany_, AStepThatFailsKeepsTheStepsBeforeAndTheNextRunFinishes)
{
    constexpr int kProducts = 800;
    addUncoded(kProducts);
    // 3000 bytes are enough for 300 of the 800 codes, so the run has to break off before its end.
    FailingBytes failing(10 * 300); // ten bytes a code: the source fails within the 301st code
    EXPECT_THROW(generateMissingBarcodesInSteps(*repo, std::nullopt, &failing), StateError);
    const int64_t kept = coded();
    EXPECT_GT(kept, 0) << "the first steps stay";
    // Strictly less than 300: the codes already drawn in the step that failed are undone with it,
    // even though their bytes are spent.
    EXPECT_LT(kept, 300) << "the failing step wrote nothing";
    // The steps that were kept must be whole, with one entry for each code.
    expectCodedWithTheirMarks(kept);

    const GenerateOutcome rest = generateMissingBarcodesInSteps(*repo);
    // The second run continues from the database and not from a remembered position: it gives 800
    // less the number kept, and the codes given before stay.
    EXPECT_EQ(int64_t(rest.created.size()), kProducts - kept);
    expectCodedWithTheirMarks(kProducts);
    EXPECT_TRUE(productIdsWithoutBarcode(db()).empty());
}

// Sets up one refused code that has to be replaced and several that differ from it in one respect
// and must stay as they are.
TEST_F(LabelData_, TheReconcilerRedrawsOnlyOwnCodesRefusedAsConflictsOfLiveProducts)
{
    const QString ownA = QStringLiteral("9912345678904");
    const QString ownGone = QStringLiteral("9900000000017");
    addCatalogProduct({ .id = QStringLiteral("own"), .barcode = ownA });
    // A code without the "99" at its start was not drawn by the store, so a new one must not
    // replace it. The next product has the "99" but far too few digits.
    addCatalogProduct({ .id = QStringLiteral("foreign"), .barcode = QStringLiteral("5449000000996") });
    addCatalogProduct({ .id = QStringLiteral("short"), .barcode = QStringLiteral("99123") });
    addCatalogProduct({ .id = QStringLiteral("invalid"), .barcode = QStringLiteral("9912345678905") });
    addCatalogProduct({ .id = QStringLiteral("gone"), .barcode = ownGone, .deleted = true });
    addCatalogProduct({ .id = QStringLiteral("other-reason"), .barcode = QStringLiteral("9911111111116") });
    reject(QStringLiteral("products"), QStringLiteral("own"), QStringLiteral("conflict"));
    reject(QStringLiteral("products"), QStringLiteral("foreign"), QStringLiteral("conflict"));
    reject(QStringLiteral("products"), QStringLiteral("short"), QStringLiteral("conflict"));
    reject(QStringLiteral("products"), QStringLiteral("gone"), QStringLiteral("conflict"));
    // These two differ in the entry: one was refused for another reason than a conflict, the other
    // belongs to a category that merely shares its id with a product.
    reject(QStringLiteral("products"), QStringLiteral("other-reason"), QStringLiteral("invalid"));
    reject(QStringLiteral("categories"), QStringLiteral("invalid"), QStringLiteral("conflict"));

    const std::vector<std::pair<QString, QString>> repaired = LabelBarcodeReconciler(*repo).run();
    // Just one of the six entries is repaired; one more would mean that a code had been replaced
    // that should have stayed.
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_EQ(repaired[0].first, QStringLiteral("own"));
    EXPECT_NE(repaired[0].second, ownA);
    EXPECT_TRUE(barcode_generator::isValidEan13(repaired[0].second));
    // The new code is stored and the refusal removed from the entry, so the two agree and the
    // entry no longer counts as refused.
    EXPECT_EQ(barcodeOf(QStringLiteral("own")), repaired[0].second);
    EXPECT_EQ(rejectionOf(QStringLiteral("own")), std::nullopt);

    EXPECT_EQ(barcodeOf(QStringLiteral("foreign")), QStringLiteral("5449000000996"));
    EXPECT_EQ(rejectionOf(QStringLiteral("foreign")), QStringLiteral("conflict"));
    EXPECT_EQ(barcodeOf(QStringLiteral("short")), QStringLiteral("99123"));
    EXPECT_EQ(rejectionOf(QStringLiteral("short")), QStringLiteral("conflict"));
    EXPECT_EQ(rejectionOf(QStringLiteral("other-reason")), QStringLiteral("invalid"));
    // Finds the category's entry, since the look-up goes by the id alone. It has to keep its
    // refusal.
    EXPECT_EQ(rejectionOf(QStringLiteral("invalid")), QStringLiteral("conflict"));
    // The deleted product keeps its code and its refused entry: nothing is sent again.
    EXPECT_EQ(barcodeOf(QStringLiteral("gone")), ownGone);
    EXPECT_EQ(rejectionOf(QStringLiteral("gone")), QStringLiteral("conflict"));

    // Once repaired, a second run has nothing left to do.
    EXPECT_TRUE(LabelBarcodeReconciler(*repo).run().empty());
}

} // namespace
} // namespace tarlex::labels::label_data_test
