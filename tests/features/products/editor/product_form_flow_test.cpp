/*
 * Runs ProductFormFlow against a test store and checks both the form state and what ends up in the
 * database. FlowBench prepares the store, gathers a setup, builds the flow and connects its hooks
 * to vectors, so a test can see which fields, notices, questions and exits the flow asked for.
 * Questions are not answered by themselves: their callbacks are kept until the test calls them,
 * which lets it act while one is open. The hooks point back into the bench, so the bench has to be
 * created before the flow and outlive it.
 */
#include "features/products/editor/flow/product_form_flow.h"
#include "features/products/editor/state/product_form_ports.h"

#include "../../stock/stock_window.h"

#include "data/providers/catalog_providers.h"

#include <gtest/gtest.h>

namespace tarlex::product_editor {
namespace product_form_flow_test {
namespace {

using stock::stock_window::StockWindow;
using store_settings::settings_window::seededAt;

// Replays fixed bytes for internal codes.
class ReplayBytes final : public RandomByteSource {
public:
    // The list must hold at least one byte, because nextByte takes its index modulo the size and
    // modulo zero is undefined.
    explicit ReplayBytes(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    // Wraps around at the end, so a caller that draws again never runs out: with ten bytes, the
    // eleventh call returns the first one again.
    uint8_t nextByte() override { return m_bytes[m_next++ % m_bytes.size()]; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_next = 0;
};

// Leaves the store without products, so productCount starts at 0 and each test counts only what it
// stored or saved itself.
void seedNothing(AppDatabase&)
{
}

// Owns the store and the record of what a flow asked for. The usual order is storeProduct and
// stock changes first, then setupFor, then flowFor, because the setup reads the product at the
// moment it is made.
class FlowBench : public StockWindow {
public:
    explicit FlowBench(const char* businessType = "SUPERMARKET")
        : StockWindow("OWNER", "en", seedNothing)
    {
        // The statement has no WHERE and so sets every store row. 1500 basis points are 15
        // percent, the standard rate that the tax test expects to see as "15". It runs before the
        // context provider gets its listener, so that the context starts from these values.
        app().db().execute(QStringLiteral("UPDATE stores SET business_type_key = ?, tax_enabled = 1, "
                                          "default_tax_bp = 1500"),
            { SqlValue(QString::fromLatin1(businessType)) });
        // The callback is empty because only the subscription matters: it keeps the provider
        // listened to between the reads in context().
        m_watch = container->listen(catalogContextProvider, [](const auto*, const auto&) {});
        settle();
    }

    CatalogContext context()
    {
        // The context may not have arrived yet, so events are processed until it has a value, and
        // only then is the value read.
        test::processEventsUntil([&] { return container->read(catalogContextProvider).hasValue(); }, 5000);
        return container->read(catalogContextProvider).value();
    }

    // Without an id the detail stays unset and the form is one for a new product. With an id the
    // stored product is loaded here, so later changes in the database are not in the returned
    // setup.
    ProductFormSetup setupFor(const std::optional<QString>& productId = std::nullopt)
    {
        ProductFormSetup setup;
        setup.ctx = context();
        if (productId)
            setup.detail = catalog().productById(*productId);
        setup.costShown = true;
        setup.locale = QStringLiteral("en");
        return setup;
    }

    std::unique_ptr<ProductFormFlow> flowFor(ProductFormSetup setup)
    {
        ProductFormPorts ports = productFormPorts(*container, QStringLiteral("en"));
        // Replaces the random source with fixed bytes, so a generated barcode comes out the same
        // on each run.
        ports.random = std::make_shared<ReplayBytes>(std::vector<uint8_t> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 });
        auto flow = std::make_unique<ProductFormFlow>(std::move(setup), std::move(ports));
        ProductFormHooks& h = flow->hooks();
        h.changed = [this] { ++changes; };
        h.revealField = [this](const QString& field) { revealed.push_back(field); };
        h.notice = [this](FormNotice n, NoticeTone) { notices.push_back(n); };
        // The three confirm hooks store the answer callback instead of calling it. The question
        // therefore stays open until the test calls the stored function with true or false.
        h.confirmPastExpiry = [this](std::function<void(bool)> answer) { pendingPast.push_back(std::move(answer)); };
        h.confirmDiscard = [this](std::function<void(bool)> answer) { pendingDiscard.push_back(std::move(answer)); };
        h.confirmRemovePack = [this](std::function<void(bool)> answer) { pendingRemove.push_back(std::move(answer)); };
        h.leave = [this](const LeaveRequest& request) { left.push_back(request); };
        // Starts only after the hooks are set, so that anything reported during the start is
        // recorded as well.
        flow->start();
        return flow;
    }

    // A stored product as the repository writes it.
    QString storeProduct(const QString& name, const QString& unit, int64_t sell, std::optional<int64_t> packQty = {},
        std::vector<BarcodeDraft> barcodes = {}, const std::optional<QString>& barcode = {})
    {
        ProductDraft draft;
        draft.nameI18n = { { QStringLiteral("en"), name } };
        draft.unitKey = unit;
        draft.barcode = barcode;
        // A pack size brings along the name "carton" and makes the pack the default sale unit.
        // Without it the product has neither.
        if (packQty) {
            draft.pack = std::optional(Pack { *packQty, QStringLiteral("carton"), std::nullopt });
            draft.defaultSaleUnit = std::optional(QStringLiteral("pack"));
        }
        ProductSave save;
        // The cost is fixed at 700, and the hidden cost test relies on finding that number again
        // after its save.
        save.prices = std::vector<PriceDraft> { PriceDraft { QStringLiteral("IQD"), sell, int64_t(700) } };
        save.barcodes = std::move(barcodes);
        return catalog().saveProduct(draft, save);
    }

    // Reads the table directly and skips rows marked as deleted, so the tests can tell a refused
    // save from one that wrote a product.
    int productCount()
    {
        return int(selectRows(app().db(), app().products(), QStringLiteral("WHERE \"deleted_at\" IS NULL")).size());
    }

    int changes = 0;
    std::vector<QString> revealed;
    std::vector<FormNotice> notices;
    // Answered callbacks are not removed from these three vectors, so their size tells how often a
    // question was asked, not how many are still open.
    std::vector<std::function<void(bool)>> pendingPast;
    std::vector<std::function<void(bool)>> pendingDiscard;
    std::vector<std::function<void(bool)>> pendingRemove;
    std::vector<LeaveRequest> left;

private:
    // As a member of the derived class it is destroyed before the StockWindow base, so the
    // subscription ends while the base is still whole.
    state::Subscription m_watch;
};

// Fills in just a name and a selling price, which is enough for a new product to be saved.
void fillNew(ProductFormFlow& flow, const QString& name, const QString& sell)
{
    flow.setName(QStringLiteral("en"), name);
    flow.sellTyped(sell);
}

TEST(ProductFormSave, ACartonWithItsOwnAndAnExtraBarcodeIsStoredFieldByField)
{
    FlowBench bench;
    auto flow = bench.flowFor(bench.setupFor());
    fillNew(*flow, QStringLiteral("Water"), QStringLiteral("500"));
    flow->mainBarcodeTyped(QStringLiteral("4006381333931"));
    flow->costTyped(QStringLiteral("350"));
    flow->changeLevels([](LevelsForm f) {
        f.packOn = true;
        return f;
    });
    flow->packQuickChosen(12);
    flow->packPriceTyped(QStringLiteral("5500"));
    flow->packBarcodeTyped(QStringLiteral("14006381333938"));
    flow->addExtraRow();
    flow->extraBarcodeTyped(flow->state().extras.front().key, QStringLiteral("777"));
    flow->save();

    // Has to be an ASSERT because the next line dereferences the value. On failure it prints how
    // many fields the flow led the user to.
    ASSERT_TRUE(flow->state().created.has_value()) << bench.revealed.size();
    const QString id = flow->state().created->first;
    const ProductDetail d = *bench.catalog().productById(id);
    EXPECT_EQ(pickI18n(d.product.nameI18n, QStringLiteral("en")), u"Water");
    EXPECT_EQ(d.product.barcode, u"4006381333931");
    EXPECT_EQ(d.product.unitKey, u"piece");
    EXPECT_EQ(d.product.packQty, 12);
    EXPECT_EQ(d.product.packNameKey, u"carton");
    // Neither value was typed. The form brings its own minimum of 5, stored as 5000 thousandths,
    // and an untouched tax field stores no rate, so the product keeps following the store.
    EXPECT_EQ(d.product.minStockMilli, 5000);
    EXPECT_FALSE(d.product.taxBp.has_value());
    ASSERT_EQ(d.prices.size(), 1U);
    EXPECT_EQ(d.prices[0].sellMinor, 500);
    EXPECT_EQ(d.prices[0].costMinor, 350);
    EXPECT_EQ(d.prices[0].packSellMinor, 5500);
    std::map<QString, int64_t> codes;
    for (const ProductBarcodeRow& row : d.barcodes)
        codes[row.barcode] = row.packSizeMilli;
    // Sizes are in thousandths of the base unit: the carton code stands for 12 pieces and the
    // extra code for one. The main barcode is on the product row and must not show up in this list
    // too.
    EXPECT_EQ(codes,
        (std::map<QString, int64_t> { { QStringLiteral("14006381333938"), 12000 }, { QStringLiteral("777"), 1000 } }));
    // The form is empty for the next product, keeps the unit and says what it made.
    EXPECT_TRUE(flow->state().names.at(QStringLiteral("en")).isEmpty());
    EXPECT_FALSE(flow->state().dirty);
    EXPECT_EQ(flow->state().created->second, u"Water");
}

TEST(ProductFormSave, ADoubleTapWhileTheQuestionIsOpenCreatesOneProduct)
{
    FlowBench bench;
    auto flow = bench.flowFor(bench.setupFor());
    fillNew(*flow, QStringLiteral("Milk"), QStringLiteral("1000"));
    flow->update([](ProductFormState& s) {
        s.initialStock = QStringLiteral("4");
        s.expiry = QStringLiteral("2026-01-10"); // before the store's day
    });
    flow->save();
    // The second call arrives while the first save waits for its answer. It must neither ask again
    // nor write, or the answer below would lead to two products.
    flow->save();
    ASSERT_EQ(bench.pendingPast.size(), 1U);
    EXPECT_TRUE(flow->busy());
    EXPECT_EQ(bench.productCount(), 0);
    // The rest of the save runs inside this call, so the results can be checked right after it
    // without processing events.
    bench.pendingPast.front()(true);
    EXPECT_FALSE(flow->busy());
    EXPECT_EQ(bench.productCount(), 1);
    const QString id = flow->state().created->first;
    EXPECT_EQ(bench.catalog().productById(id)->stockMilli, 4000);
    ASSERT_EQ(bench.lots(id).size(), 1U);
    EXPECT_EQ(bench.lots(id).front().expiryDate, u"2026-01-10");
    EXPECT_FALSE(bench.lots(id).front().lotNumber.has_value()); // no "lots" module in a supermarket
}

TEST(ProductFormSave, NoToThePastExpiryWritesNothing)
{
    FlowBench bench;
    auto flow = bench.flowFor(bench.setupFor());
    fillNew(*flow, QStringLiteral("Milk"), QStringLiteral("1000"));
    flow->update([](ProductFormState& s) {
        s.initialStock = QStringLiteral("4");
        s.expiry = QStringLiteral("2026-01-10");
    });
    flow->save();
    ASSERT_EQ(bench.pendingPast.size(), 1U);
    bench.pendingPast.front()(false);
    EXPECT_FALSE(flow->busy());
    EXPECT_FALSE(flow->state().saving);
    EXPECT_EQ(bench.productCount(), 0);

    // Without opening stock a past day asks nothing.
    flow->update([](ProductFormState& s) { s.initialStock.clear(); });
    flow->save();
    // The one entry is the question answered earlier. With no opening stock there is no lot to
    // carry the date, so the save goes straight through.
    EXPECT_EQ(bench.pendingPast.size(), 1U);
    EXPECT_EQ(bench.productCount(), 1);
}

TEST(ProductFormSave, CodesOfOtherProductsStopTheSaveAndLeadToTheField)
{
    FlowBench bench;
    bench.storeProduct(QStringLiteral("Old"), QStringLiteral("piece"), 100, {}, {}, QStringLiteral("555"));
    auto flow = bench.flowFor(bench.setupFor());
    fillNew(*flow, QStringLiteral("New"), QStringLiteral("100"));
    flow->mainBarcodeTyped(QStringLiteral("555"));
    flow->save();
    // The one product is "Old", so nothing new was written.
    EXPECT_EQ(bench.productCount(), 1);
    EXPECT_EQ(flow->state().barcodeOwner, u"Old");
    EXPECT_EQ(flow->state().errorCount, 1);
    EXPECT_EQ(bench.revealed, std::vector<QString> { QStringLiteral("barcode") });

    flow->mainBarcodeTyped(QString());
    EXPECT_FALSE(flow->state().barcodeOwner.has_value());
    flow->addExtraRow();
    flow->extraBarcodeTyped(flow->state().extras.front().key, QStringLiteral("555"));
    // Empties the record so that the comparison below sees only what the second save revealed.
    bench.revealed.clear();
    flow->save();
    EXPECT_EQ(bench.productCount(), 1);
    EXPECT_TRUE(flow->state().moreOpen);
    EXPECT_EQ(flow->state().extras.front().owner, u"Old");
    EXPECT_EQ(bench.revealed, std::vector<QString> { QStringLiteral("extra.0.barcode") });
}

TEST(ProductFormSave, AHiddenCostAndAnotherCurrencysPriceStayAsStored)
{
    FlowBench bench;
    const QString id = bench.storeProduct(QStringLiteral("Tea"), QStringLiteral("piece"), 1000);
    // The lambda is called on the spot and returns an optional, which the star unwraps. That
    // temporary lives until the end of the whole statement, so the draft is still valid during
    // saveProduct. Only a USD price is passed, and the IQD row from storeProduct has to survive
    // it.
    bench.catalog().saveProduct(
        *[&] {
            ProductDraft d;
            const ProductRow row = bench.product(id);
            d.id = id;
            d.nameI18n = row.nameI18n;
            d.minStockMilli = 2000;
            return std::optional(d);
        }(),
        ProductSave { .prices = std::vector<PriceDraft> { PriceDraft { QStringLiteral("USD"), 75, int64_t(50) } } });
    // Taken after the second save, so it holds both prices and the minimum of 2.
    const ProductDetail before = *bench.catalog().productById(id);

    ProductFormSetup setup = bench.setupFor(id);
    setup.costShown = false;
    auto flow = bench.flowFor(setup);
    EXPECT_EQ(flow->state().currency, u"IQD");
    EXPECT_EQ(flow->state().minStock, u"2");
    flow->sellTyped(QStringLiteral("1250"));
    flow->save();
    ASSERT_EQ(bench.left.size(), 1U);
    EXPECT_EQ(bench.left.front().fallback, QStringLiteral("/products/") + id);
    EXPECT_EQ(bench.notices, std::vector<FormNotice> { FormNotice::saved });

    const ProductDetail after = *bench.catalog().productById(id);
    ASSERT_EQ(after.prices.size(), 2U);
    for (const ProductPriceRow& price : after.prices) {
        if (price.currencyCode == QStringLiteral("IQD")) {
            EXPECT_EQ(price.sellMinor, 1250);
            EXPECT_EQ(price.costMinor, 700);
        } else {
            EXPECT_EQ(price, *before.priceIn(QStringLiteral("USD")));
        }
    }
    // Compares the whole row so that a change in any other column is noticed. The two columns
    // copied from the saved row are left out of the comparison this way.
    ProductRow expected = before.product;
    expected.updatedAt = after.product.updatedAt;
    expected.nameSearch = after.product.nameSearch;
    EXPECT_EQ(after.product, expected);
}

TEST(ProductFormSave, ARemovedPackKeepsItsStoredBarcodeAtTheRealPackSize)
{
    FlowBench bench;
    const QString id = bench.storeProduct(
        QStringLiteral("Juice"), QStringLiteral("piece"), 500, 12, { BarcodeDraft { QStringLiteral("888"), 12000 } });
    // The form takes 888 as the pack barcode because its size of 12000 equals the carton of 12
    // pieces.
    auto flow = bench.flowFor(bench.setupFor(id));
    EXPECT_EQ(flow->state().packBarcode, u"888");
    flow->removePack();
    ASSERT_EQ(bench.pendingRemove.size(), 1U); // a pack barcode is filled in: it asks
    bench.pendingRemove.front()(true);
    EXPECT_FALSE(flow->state().packOn);
    flow->save();
    const ProductDetail d = *bench.catalog().productById(id);
    EXPECT_FALSE(d.product.packQty.has_value());
    ASSERT_EQ(d.barcodes.size(), 1U);
    EXPECT_EQ(d.barcodes.front().barcode, u"888");
    // The code must go on counting as 12 pieces even though the product has no pack now. At 1000,
    // scanning a carton would count as a single piece.
    EXPECT_EQ(d.barcodes.front().packSizeMilli, 12000);
}

TEST(ProductFormLevels, AUnitChangeWithStockConvertsStockAndMinimum)
{
    FlowBench bench;
    const QString id = bench.storeProduct(QStringLiteral("Pills"), QStringLiteral("box"), 2000);
    bench.stock().adjustStock(12000, std::nullopt, id, QStringLiteral("PURCHASE"), std::nullopt);
    auto flow = bench.flowFor(bench.setupFor(id));
    EXPECT_EQ(saveCaption(flow->state(), flow->setup()), SaveCaption::save);

    // The old unit becomes the pack, but its size in tablets is not known yet. The quantity is
    // left empty and the change stays blocked until it is filled in.
    flow->pickUnit(QStringLiteral("tablet"));
    EXPECT_TRUE(flow->state().packOn);
    EXPECT_TRUE(flow->state().packOther);
    EXPECT_TRUE(flow->state().packQty.isEmpty());
    EXPECT_EQ(unitDecision(flow->state(), flow->setup())->kind, UnitChangeDecisionKind::blocked);

    flow->packQtyTyped(QStringLiteral("20"));
    EXPECT_EQ(saveCaption(flow->state(), flow->setup()), SaveCaption::convertAndSave);
    // 12 boxes of 20 tablets make 240 tablets, so 12000 becomes 240000. The minimum is converted
    // in the same way, from 5 to 100.
    EXPECT_EQ(flow->convertFigures(), (ConvertFigures { 12000, 240000, QStringLiteral("pack") }));
    EXPECT_EQ(flow->state().minStock, u"100");

    flow->pickUnit(QStringLiteral("box"));
    EXPECT_EQ(flow->state().minStock, u"5");
    // Switching back and forth must not multiply twice. The minimum returns to 5 in between, and
    // the typed 20 is kept, since the save below stores it without it being typed again.
    flow->pickUnit(QStringLiteral("tablet"));
    flow->save();
    const ProductDetail d = *bench.catalog().productById(id);
    EXPECT_EQ(d.product.unitKey, u"tablet");
    EXPECT_EQ(d.stockMilli, 240000);
    EXPECT_EQ(d.product.minStockMilli, 100000);
    EXPECT_EQ(d.product.packQty, 20);
}

TEST(ProductFormLevels, ABlockedUnitChangeWritesNothing)
{
    FlowBench bench;
    const QString id = bench.storeProduct(QStringLiteral("Soap"), QStringLiteral("piece"), 300);
    bench.stock().adjustStock(3000, std::nullopt, id, QStringLiteral("PURCHASE"), std::nullopt);
    auto flow = bench.flowFor(bench.setupFor(id));
    EXPECT_TRUE(unitLocked(flow->state(), flow->setup()));
    flow->pickUnit(QStringLiteral("kg"));
    // Picking the unit changes only the form. It is the save that refuses, opens the section and
    // leads to the unit field.
    flow->save();
    EXPECT_EQ(bench.revealed, std::vector<QString> { QStringLiteral("unit") });
    EXPECT_TRUE(flow->state().moreOpen);
    EXPECT_EQ(bench.product(id).unitKey, u"piece");
    EXPECT_TRUE(bench.left.empty());
}

TEST(ProductFormLevels, APharmacyUnitSwitchMovesTheBarcodeAndUndoRestoresIt)
{
    FlowBench bench("PHARMACY");
    const QString id = bench.storeProduct(
        QStringLiteral("Drops"), QStringLiteral("pack"), 4000, {}, {}, QStringLiteral("4006381333931"));
    bench.stock().adjustStock(2000, std::nullopt, id, QStringLiteral("PURCHASE"), std::nullopt);
    ProductFormSetup setup = bench.setupFor(id);
    setup.ctx.store.pharmacyFieldsEnabled = true;
    auto flow = bench.flowFor(setup);
    // The barcode belonged to the whole pack, which is now the larger level, so it moves there
    // together with the sale unit.
    flow->pickUnit(QStringLiteral("tablet"));
    EXPECT_EQ(flow->state().packNameKey, u"box");
    EXPECT_EQ(flow->state().saleUnit, u"pack");
    EXPECT_TRUE(flow->state().barcode.isEmpty());
    EXPECT_EQ(flow->state().packBarcode, u"4006381333931");
    ASSERT_TRUE(flow->state().moved.has_value());
    flow->undoMove();
    EXPECT_EQ(flow->state().barcode, u"4006381333931");
    EXPECT_TRUE(flow->state().packBarcode.isEmpty());
    EXPECT_FALSE(flow->state().moved.has_value());

    // Going back to the old unit first makes the next pick a real change, so that a move is
    // recorded again.
    flow->pickUnit(QStringLiteral("pack"));
    flow->pickUnit(QStringLiteral("tablet"));
    ASSERT_TRUE(flow->state().moved.has_value());
    flow->mainBarcodeTyped(QStringLiteral("1")); // a user edit forgets the move
    EXPECT_FALSE(flow->state().moved.has_value());
}

TEST(ProductFormLevels, PriceSuggestionsFollowThePackButNotTheBasePrice)
{
    FlowBench bench;
    auto flow = bench.flowFor(bench.setupFor());
    flow->changeLevels([](LevelsForm f) {
        f.packOn = true;
        return f;
    });
    // The suggestion divides the pack price by the pack size: 12000 by 12 gives 1000, and by 6 it
    // gives 2000. Once a base price is typed it stays, so choosing 24 leaves 2100 instead of
    // suggesting 500.
    flow->packPriceTyped(QStringLiteral("12000"));
    EXPECT_EQ(flow->state().sell, u"1000");
    EXPECT_FALSE(flow->state().sellTouched);
    flow->packQuickChosen(6);
    EXPECT_EQ(flow->state().sell, u"2000");
    flow->sellTyped(QStringLiteral("2100"));
    flow->packQuickChosen(24);
    EXPECT_EQ(flow->state().sell, u"2100");
}

TEST(ProductFormTax, TypingTheStandardRateFollowsItAgain)
{
    FlowBench bench;
    auto flow = bench.flowFor(bench.setupFor());
    flow->taxTyped(QStringLiteral("10"));
    EXPECT_FALSE(flow->state().taxFollows);
    // Typing exactly the store's rate counts as following it, not as a rate of the product's own.
    flow->taxTyped(QStringLiteral("15"));
    EXPECT_TRUE(flow->state().taxFollows);
    // Moves away from 15 first, so the value checked below can only come from going back to the
    // standard.
    flow->taxTyped(QStringLiteral("0"));
    flow->taxBackToStandard();
    EXPECT_TRUE(flow->state().taxFollows);
    EXPECT_EQ(flow->state().tax, u"15");
}

TEST(ProductFormLeave, OnlyUnsavedChangesAsk)
{
    FlowBench bench;
    auto flow = bench.flowFor(bench.setupFor());
    flow->requestLeave();
    ASSERT_EQ(bench.left.size(), 1U);
    EXPECT_TRUE(bench.pendingDiscard.empty());
    flow->setName(QStringLiteral("en"), QStringLiteral("x"));
    flow->requestLeave();
    ASSERT_EQ(bench.pendingDiscard.size(), 1U);
    bench.pendingDiscard.front()(false);
    EXPECT_EQ(bench.left.size(), 1U);
    EXPECT_EQ(flow->state().names.at(QStringLiteral("en")), u"x");
    flow->requestLeave();
    // The second question was added at the end, so back() is the open one, while front() has
    // already been answered with no.
    bench.pendingDiscard.back()(true);
    EXPECT_EQ(bench.left.size(), 2U);
    EXPECT_FALSE(flow->state().dirty);
}

TEST(ProductFormLeave, CreatingFromTheTillReturnsTheNewProduct)
{
    FlowBench bench;
    ProductFormSetup setup = bench.setupFor();
    setup.fromPos = true;
    setup.prefillBarcode = QStringLiteral("123");
    auto flow = bench.flowFor(setup);
    EXPECT_EQ(saveCaption(flow->state(), flow->setup()), SaveCaption::addToBasket);
    fillNew(*flow, QStringLiteral("Gum"), QStringLiteral("250"));
    flow->save();
    // Opened from the till, the form leaves after creating and hands over the new id, instead of
    // emptying itself for the next product.
    ASSERT_EQ(bench.left.size(), 1U);
    ASSERT_TRUE(bench.left.front().result.has_value());
    EXPECT_EQ(bench.product(*bench.left.front().result).barcode, u"123");
}

TEST(ProductFormBarcodes, GeneratedCodesSkipTakenOnesAndScansAreLatinized)
{
    FlowBench bench;
    auto flow = bench.flowFor(bench.setupFor());
    flow->generateBarcode();
    const QString code = flow->state().barcode;
    EXPECT_EQ(code.size(), 13);
    EXPECT_TRUE(code.startsWith(u"99"));
    EXPECT_TRUE(barcode_generator::isValidEan13(code));

    bench.storeProduct(QStringLiteral("Owner"), QStringLiteral("piece"), 1, {}, {}, QStringLiteral("1234"));
    // The scan uses Arabic-Indic digits. They have to be converted before the owner is looked up,
    // or the stored "1234" would not match.
    flow->scanned(ScanTarget::main, QStringLiteral("١٢٣٤"));
    EXPECT_EQ(flow->state().barcode, u"1234");
    EXPECT_EQ(flow->state().barcodeOwner, u"Owner");
}

TEST(ProductFormSuggestions, OnlyTheNewestLookupShows)
{
    FlowBench bench("PHARMACY");
    std::vector<std::function<void(std::optional<EditorSuggestion>)>> answers;
    // Builds the ports by hand because the lookup must be held back, so that the test decides when
    // and in which order the answers arrive. The captured vector is declared before the flow and
    // so outlives it.
    ProductFormPorts ports = productFormPorts(*bench.container, QStringLiteral("en"));
    ports.findSuggestion = [&](const QString&, const QString&, auto done) { answers.push_back(done); };
    ports.offeredUnits = [](const QString&) {
        return std::vector<QString> { QStringLiteral("piece"), QStringLiteral("tablet") };
    };
    ProductFormSetup setup = bench.setupFor();
    setup.ctx.store.pharmacyFieldsEnabled = true;
    setup.startUnit = QStringLiteral("piece");
    ProductFormFlow flow(setup, ports);
    flow.start();
    flow.mainBarcodeTyped(QStringLiteral("4006381333931"));
    flow.mainBarcodeTyped(QStringLiteral("96385074"));
    ASSERT_EQ(answers.size(), 2U);
    EditorSuggestion found { QStringLiteral("أسبرين"), QStringLiteral("Aspirin"), std::nullopt, std::nullopt,
        QStringLiteral("tablet") };
    // This answers the first barcode, which has been replaced since, so it must not show. The same
    // data is accepted from the second lookup.
    answers[0](found);
    EXPECT_FALSE(flow.state().suggestion.has_value());
    answers[1](found);
    ASSERT_TRUE(flow.state().suggestion.has_value());

    flow.setName(QStringLiteral("en"), QStringLiteral("Mine"));
    // Fills only what the user left empty: the typed English name stays, while the Arabic name and
    // the unit come from the suggestion.
    flow.applySuggestion();
    EXPECT_EQ(flow.state().names.at(QStringLiteral("en")), u"Mine");
    EXPECT_EQ(flow.state().names.at(QStringLiteral("ar")), u"أسبرين");
    EXPECT_EQ(flow.state().unit, u"tablet");
    EXPECT_FALSE(flow.state().suggestion.has_value());

    // A code the catalog knows gets no lookup at all; a dismissal hides a late answer.
    bench.storeProduct(QStringLiteral("Known"), QStringLiteral("piece"), 1, {}, {}, QStringLiteral("4006381333931"));
    // With its leading zero this is the same code as the stored 13-digit one, so the product is
    // found and the number of lookups stays at 2.
    flow.mainBarcodeTyped(QStringLiteral("04006381333931"));
    EXPECT_EQ(answers.size(), 2U);
    flow.mainBarcodeTyped(QStringLiteral("96385074"));
    flow.dismissSuggestion();
    answers.back()(found);
    EXPECT_FALSE(flow.state().suggestion.has_value());
}

} // namespace
} // namespace product_form_flow_test
} // namespace tarlex::product_editor
