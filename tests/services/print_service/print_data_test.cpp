/*
 * Tests the data and decisions around printing a sale: the receipt's source read from the
 * database, the currencies, the logo file, the test page and what happens after a sale. The tests
 * built on PrintDataTest share the store, products and printing service set up by
 * PrintServiceTest, and several add rows with SQL before they ask the loader or a lookup function.
 * The others call a function directly on small cases, the logo test with files in a temporary
 * folder.
 */
#include "print_service_fixture.h"

#include "l10n/gen/app_localizations.h"
#include "platform/printing/escpos.h"
#include "platform/printing/print_labels.h"
#include "services/print_service/print_service_providers.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace print_data_test {

using namespace tarlex;
using namespace tarlex::printing;
using namespace tarlex::testing;

namespace {

class PrintDataTest : public PrintServiceTest {
protected:
    // Adds a sell price in the currency's minor units, so 150 in USD is 1.50. It writes to the
    // table directly, which lets a test store rows such as a price of 0.
    void price(const QString& productId, const QString& currency, int64_t sell)
    {
        db().execute(QStringLiteral("INSERT INTO product_prices (product_id, currency_code, sell_minor, updated_at) "
                                    "VALUES (?, ?, ?, 0)"),
            { SqlValue(productId), SqlValue(currency), SqlValue(sell) });
    }
};

TEST_F(PrintDataTest, ReceiptSourceCarriesTheSaleAndItsLookUps)
{
    addProduct(QStringLiteral("p3"));
    // A unit key is either a built-in one such as kg or the id of a row in store_units. The two
    // products cover one case each.
    db().execute(QStringLiteral("UPDATE products SET unit_key = 'kg' WHERE id = 'p1'"));
    db().execute(QStringLiteral("UPDATE products SET unit_key = 'u-tray' WHERE id = 'p2'"));
    db().execute(QStringLiteral("INSERT INTO store_units (id, store_id, name, created_at, updated_at) "
                                "VALUES ('u-tray', 's1', 'Tray', 0, 0)"));
    price(QStringLiteral("p1"), QStringLiteral("USD"), 150);
    // Added after the USD price, so finding EUR below shows that the order of insertion does not
    // decide.
    price(QStringLiteral("p1"), QStringLiteral("EUR"), 140);
    price(QStringLiteral("p2"), QStringLiteral("USD"), 0); // not a price
    price(QStringLiteral("p2"), QStringLiteral("IQD"), 4250); // the order's own currency
    const QString orderId = bookSale();

    const std::optional<ReceiptSource> source = loader->receipt(orderId, QStringLiteral("en"), 58);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->paidCash);
    const BuildReceiptInput& in = source->input;
    EXPECT_EQ(in.locale, QStringLiteral("en"));
    EXPECT_FALSE(in.copy);
    EXPECT_EQ(in.store.name, QStringLiteral("Laden"));
    EXPECT_EQ(in.store.paperMm, 58);
    EXPECT_EQ(in.order.invoiceNumber, QStringLiteral("INV-B2-000001"));
    EXPECT_EQ(in.order.createdAtIso, QStringLiteral("2024-03-01T09:30:00.000Z"));
    EXPECT_EQ(in.order.totalMinor, 7250);
    ASSERT_TRUE(in.cashier);
    EXPECT_EQ(in.cashier->name, QStringLiteral("Ali"));
    ASSERT_EQ(in.items.size(), 2u);
    EXPECT_EQ(in.items[0].quantity, 2.0);
    EXPECT_EQ(in.items[0].priceCurrency, QStringLiteral("EUR")) << "the first foreign currency by code";
    EXPECT_EQ(in.items[0].unitKey, QStringLiteral("kg"));
    // A built-in unit carries its key only; a name is looked up just for the store's own units, as
    // with Tray below.
    EXPECT_EQ(in.items[0].unitName, std::nullopt);
    // p2 has no foreign currency left: its USD price is 0 and IQD is the currency of the order.
    EXPECT_EQ(in.items[1].priceCurrency, std::nullopt);
    EXPECT_EQ(in.items[1].unitKey, QStringLiteral("u-tray"));
    EXPECT_EQ(in.items[1].unitName, QStringLiteral("Tray"));
    ASSERT_EQ(in.payments.size(), 1u);
    EXPECT_EQ(in.payments[0].tenderedMinor, 10000);
    EXPECT_EQ(in.minorDigitsOf(QStringLiteral("IQD")), 0);
    EXPECT_EQ(in.minorDigitsOf(QStringLiteral("JOD")), 3) << "built-in table";
    EXPECT_EQ(in.minorDigitsOf(QStringLiteral("XYZ")), 2) << "unknown codes";

    // Whether a receipt is a copy is decided when it is built, so one loaded source serves for the
    // original and for later copies.
    EXPECT_FALSE(source->build(false).meta.copy);
    EXPECT_TRUE(source->build(true).meta.copy);
    // An unknown order gives no source and no exception.
    EXPECT_EQ(loader->receipt(QStringLiteral("nope"), QStringLiteral("en"), 80), std::nullopt);
}

TEST_F(PrintDataTest, ProductIdsFromSyncedOrdersAreOnlyEverValues)
{
    price(QStringLiteral("p1"), QStringLiteral("USD"), 150);
    // The list mixes a real id, two that would change the query if they were pasted into its text,
    // a missing one, an empty one and a duplicate. Only p1 may come back, and only once.
    const std::vector<std::optional<QString>> ids = {
        QStringLiteral("p1"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("p1') UNION SELECT id, 'USD' FROM products --"),
        std::nullopt,
        QString(),
        QStringLiteral("p1"),
    };
    EXPECT_EQ(foreignPriceCurrencies(app(), ids, QStringLiteral("IQD")),
        (std::map<QString, QString> { { QStringLiteral("p1"), QStringLiteral("USD") } }));
    const auto units = receiptUnits(app(), ids);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units.at(QStringLiteral("p1")).key, QStringLiteral("piece"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products")), 2) << "nothing was written";

    // More ids than one statement binds are read in slices.
    std::vector<std::optional<QString>> many(1200, QStringLiteral("none"));
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = QStringLiteral("id-%1").arg(i);
    // The real id stands last, after 1200 that match nothing, so it is found only if the last
    // slice is read too.
    many.push_back(QStringLiteral("p1"));
    EXPECT_EQ(foreignPriceCurrencies(app(), many, QStringLiteral("IQD")).size(), 1u);
}

TEST_F(PrintDataTest, CashIsAnyMethodOfTheCashFamily)
{
    // The pair cash_usd and cashback shows the rule: "cash" alone or followed by an underscore
    // counts, but a longer word that merely starts with it does not.
    const std::pair<const char*, bool> cases[] = { { "cash", true }, { "cash_usd", true }, { "cash_eur", true },
        { "card", false }, { "cashback", false }, { "debt", false }, { "qi", false } };
    for (const auto& [method, cash] : cases) {
        SCOPED_TRACE(method);
        EXPECT_EQ(isCashMethod(QString::fromLatin1(method)), cash);
    }
}

TEST_F(PrintDataTest, StoreCurrenciesOfTheirOwnAreRegisteredForPrinting)
{
    insert(db(), app().currencies(), CurrenciesCompanion::insert(QStringLiteral("KWD"), QStringLiteral("KD")));
    db().execute(QStringLiteral("UPDATE currencies SET minor_units = 3 WHERE code = 'KWD'"));
    // The call returns the digits of each currency and also registers them, so that
    // tryGetCurrency, which knows nothing of this loader, finds KWD afterwards.
    const std::map<QString, int> digits = loader->registerCurrencies();
    EXPECT_EQ(digits.at(QStringLiteral("KWD")), 3);
    EXPECT_EQ(digits.at(QStringLiteral("IQD")), 0);
    ASSERT_TRUE(tryGetCurrency(QStringLiteral("KWD")));
    EXPECT_EQ(tryGetCurrency(QStringLiteral("KWD"))->minorUnits, 3);
}

TEST(PrintLogoFolder, ALogoIsReadOnlyFromInsideTheImageFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("images/logos"));
    const QString images = root.filePath(QStringLiteral("images"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(images + QStringLiteral("/logos/shop.png")));
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("outside.png"))));
    // The link's own path lies inside the folder while its target lies outside, so a check of the
    // path's text alone would let it through.
    QFile::link(root.filePath(QStringLiteral("outside.png")), images + QStringLiteral("/link.png"));
    // This file has the right place and suffix but cannot be decoded, which must give no image,
    // just like a missing file.
    QFile garbage(images + QStringLiteral("/broken.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not an image");
    garbage.close();

    const LoadLogo load = imageFolderLogo(images);
    // "logos/../../outside.png" begins inside the folder and leaves it by its second step up, so
    // looking only at the start of a path is not enough.
    const std::pair<QString, bool> cases[] = {
        { QStringLiteral("logos/shop.png"), true },
        // A stored logo path is relative: an absolute one is refused even inside the folder.
        { images + QStringLiteral("/logos/shop.png"), false },
        { QStringLiteral("../outside.png"), false },
        { QStringLiteral("logos/../../outside.png"), false },
        { root.filePath(QStringLiteral("outside.png")), false },
        { QStringLiteral("link.png"), false },
        { QStringLiteral("missing.png"), false },
        { QStringLiteral("broken.png"), false },
        { QStringLiteral("/etc/passwd"), false },
        { QString(), false },
    };
    for (const auto& [name, readable] : cases) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<QImage> image = load(name);
        EXPECT_EQ(image.has_value(), readable);
        if (image) {
            EXPECT_EQ(image->size(), QSize(40, 20));
        }
    }
}

TEST_F(PrintDataTest, TheTestPagePrintsWithAndWithoutAStore)
{
    LoopbackPrinter printer;
    SavedPrinter candidate = rasterPrinter(printer.id());
    std::optional<PrintResult> onCandidate;
    // The transport is handed over with the candidate, so a printer can be tested before it is
    // saved.
    service->printTestPageOn(candidate, registry->resolve(candidate.id, candidate.label, candidate.connection),
        [&](PrintResult r) { onCandidate = r; });
    EXPECT_EQ(await(onCandidate), PrintResult::of(PrintOutcome::printed));
    // The bytes are complete only when the connection has been closed, so the job is not looked at
    // before that.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }));
    // The job has to begin with ESC @, which resets the printer, and end with GS V 1, which cuts
    // the paper.
    EXPECT_TRUE(printer.jobs[0].startsWith(QByteArray("\x1B\x40", 2)));
    EXPECT_TRUE(printer.jobs[0].endsWith(QByteArray("\x1D\x56\x01", 3)));

    // With no store there is no language or paper width to read; the checks below expect the
    // Arabic title and an 80 mm roll, about 226.8 points wide.
    db().execute(QStringLiteral("DELETE FROM stores"));
    std::optional<PrintResult> onDialog;
    service->printTestPage([&](PrintResult r) { onDialog = r; });
    EXPECT_EQ(await(onDialog), PrintResult::of(PrintOutcome::printed));
    ASSERT_EQ(backend->calls.size(), 1u);
    EXPECT_EQ(backend->calls[0].kind, QStringLiteral("dialog"));
    EXPECT_EQ(backend->calls[0].title, PrintLabels(QStringLiteral("ar")).l10n().printingTestTitle());
    EXPECT_NEAR(backend->calls[0].format.widthPt, 80 * 72.0 / 25.4, 0.5);
}

TEST(AfterSalePlanRule, PrintsAsSetAndPulsesOnlyForCashOnARasterRoll)
{
    struct Case {
        const char* name;
        PrinterKind kind;
        PrinterType type;
        bool autoPrint;
        bool drawer;
        bool cash;
        AfterSalePlan plan;
    };
    // The drawer is pulsed only if its switch is on, the sale was paid in cash, the printer is a
    // raster one and the paper is a roll. It does not depend on autoPrint: the third case opens
    // the drawer without printing.
    const Case cases[] = {
        { "raster, all on, cash", PrinterKind::escPos, PrinterType::receipt, true, true, true, { true, true } },
        { "raster, all on, card", PrinterKind::escPos, PrinterType::receipt, true, true, false, { true, false } },
        { "raster, drawer only", PrinterKind::escPos, PrinterType::receipt, false, true, true, { false, true } },
        { "raster A4", PrinterKind::escPos, PrinterType::a4, true, true, true, { true, false } },
        { "dialog with drawer switch", PrinterKind::dialog, PrinterType::receipt, true, true, true, { true, false } },
        { "nothing on", PrinterKind::escPos, PrinterType::receipt, false, false, true, { false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedPrinter p;
        p.kind = c.kind;
        p.type = c.type;
        p.autoPrint = c.autoPrint;
        p.openDrawer = c.drawer;
        EXPECT_EQ(planAfterSale(p, c.cash), c.plan);
    }
    EXPECT_EQ(
        AfterSalePlan({ true, false }).toString(), QStringLiteral("AfterSalePlan(print: true, kickDrawer: false)"));
    // Reset, then the drawer pulse, and no cut since nothing is printed. The length is given
    // because the bytes contain a zero, at which a plain C string would end.
    EXPECT_EQ(escPosDrawerOnlyJob(), QByteArray("\x1B\x40\x1B\x70\x00\x19\xFA", 7));
}

TEST(SafeFileName, KeepsOnlyPlainCharacters)
{
    // Each character that is not kept becomes one underscore and runs are not merged: the slash
    // gives one, the space and the Ä give two. The hyphen, dot and underscore stay.
    EXPECT_EQ(safeFileName(QStringLiteral("INV-A/7 Ä.x_1")), QStringLiteral("INV-A_7__.x_1"));
}

} // namespace

} // namespace print_data_test
