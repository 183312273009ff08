/*
 * Drives the label printing screen in a real window over a seeded product database and checks what
 * the user sees, what is picked and what leaves as a print job. A test usually saves settings,
 * opens the screen, acts through clicks, keys or scans, lets the window settle, and then reads
 * both the widgets and the screen's picks. Output is checked from the far end: printer commands
 * arrive at a loopback printer and PDF bytes at a recording backend, and the barcodes in them are
 * decoded again. The last two tests leave the picking aside and cover the notice shown for each
 * print outcome and the two ways of navigating to the screen with products already chosen.
 */
#include "../routed_screens.h"
#include "label_window.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/router/screen_registry.h"
#include "features/labels/face/label_outcome.h"
#include "features/labels/state/label_choice.h"
#include "features/labels/state/label_providers.h"
#include "features/labels/view/label_print_screen.h"
#include "features/labels/view/label_routes.h"
#include "features/labels/view/label_rows.h"
#include "platform/labels/label_decode.h"
#include "platform/printing/labels/label_settings_store.h"
#include "platform/printing/network_printer.h"
#include "platform/scanner/camera/camera_scan.h"
#include "platform/scanner/camera/camera_scan_page.h"
#include "platform/scanner/external_scan_hub.h"
#include "services/label_print/label_print_providers.h"
#include "services/print_service/print_service_fixture.h"
#include "support/fake_camera_scanner.h"
#include "support/fake_monotonic_clock.h"
#include "support/loopback_printer.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/notices.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"

#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QToolButton>

namespace tarlex::labels::label_print_screen_test {
namespace {

using label_window::LabelWindow;
using label_window::PrintParts;
using label_window::rawPrinter;
using label_window::seededAt;

// All three are 13 digits with a valid EAN-13 check digit, so a barcode reader can confirm them.
// They must stay purely numeric, because wedge() turns each character into a digit key.
const QString kTeaCode = QStringLiteral("5901234123457");
const QString kRiceCode = QStringLiteral("4006381333931");
const QString kRicePackCode = QStringLiteral("9780201379624");

// Writes the product and its price as two rows joined by the id. The pack price is set to five
// times the unit price for each product, also for those without a pack: rice at 2500 gets 12500.
void addProduct(AppDatabase& app, const QString& id, const QString& en, const QString& ar,
    std::optional<QString> barcode, int64_t price)
{
    ProductsCompanion product = ProductsCompanion::insert(id, QStringLiteral("s1"), seededAt(), seededAt());
    product.nameI18n = LocalizedText { { QStringLiteral("en"), en }, { QStringLiteral("ar"), ar } };
    // Only the English name goes into the lowercase search column, which is why typing "te" or
    // "rice" can find a product.
    product.nameSearch = en.toLower();
    product.barcode = std::move(barcode);
    insert(app.db(), app.products(), product);
    ProductPricesCompanion row;
    row.productId = id;
    row.currencyCode = QStringLiteral("IQD");
    row.sellMinor = price;
    row.packSellMinor = price * 5;
    row.updatedAt = seededAt();
    insert(app.db(), app.productPrices(), row);
}

// Tea and rice with their codes (rice also in packs of 6 with a code of its own) and salt
// without a code.
void seedShelf(AppDatabase& app)
{
    addProduct(app, QStringLiteral("p-tea"), QStringLiteral("Tea"), QStringLiteral("شاي"), kTeaCode, 1000);
    addProduct(app, QStringLiteral("p-rice"), QStringLiteral("Rice"), QStringLiteral("رز"), kRiceCode, 2500);
    addProduct(app, QStringLiteral("p-salt"), QStringLiteral("Salt"), QStringLiteral("ملح"), std::nullopt, 500);
    // An UPDATE that matches no row changes nothing and reports no error, so this has to come
    // after the insert of rice. The pack of 6 here and the pack size of 6000 thousandths below
    // describe the same carton and must be changed together.
    app.db().execute(QStringLiteral("UPDATE products SET pack_qty = 6, pack_name_key = 'carton' WHERE id = 'p-rice'"));
    ProductBarcodesCompanion pack;
    pack.productId = QStringLiteral("p-rice");
    pack.barcode = kRicePackCode;
    pack.packSizeMilli = 6000;
    insert(app.db(), app.productBarcodes(), pack);
}

// The window the tests act on: it joins the print service parts with the label window and adds
// helpers for rows, clicks and scanner keys. PrintParts stands first among the bases so that it is
// already built when withService() asks for the service override, which happens while the
// arguments for LabelWindow are still being made. Swapping the bases would break that order.
class LabelScreenWindow : public PrintParts, public LabelWindow {
public:
    explicit LabelScreenWindow(const char* locale = "en", const char* role = "OWNER",
        std::vector<state::Override> extra = {}, const std::function<void(AppDatabase&)>& seed = seedShelf)
        : LabelWindow(role, locale, seed, withService(std::move(extra)))
    {
        kv = container->read(kvRepositoryProvider);
    }

    // Shows the screen with the given products already chosen and waits until the product index
    // has loaded, since the picks have no index before that. The other row helpers go through the
    // stored pointer, so open() must run before them. The check is an EXPECT because an ASSERT
    // can't be used in a function that returns a value.
    LabelPrintScreen* open(std::vector<QString> ids = {})
    {
        screen = show(new LabelPrintScreen(*container, nullptr, std::move(ids), &window));
        EXPECT_TRUE(test::processEventsUntil([this] { return screen->picks().index() != nullptr; }));
        settle();
        return screen;
    }

    // Saves through the same key-value repository the container hands out. It works before open()
    // as well as with the screen already showing.
    void useSettings(const LabelSettings& settings)
    {
        saveLabelSettings(*kv, settings);
        settle();
    }

    QWidget* row(const QString& id) { return screen->rowsView()->rowWidget(id); }
    // Gives null both when the product has no row in the current list and when the row lacks the
    // named child, so a null result alone doesn't tell which of the two happened.
    template <class W = QWidget> W* inRow(const QString& id, const QString& name)
    {
        QWidget* r = row(id);
        return r ? r->findChild<W*>(name) : nullptr;
    }
    // Clicks at half the width but a fixed 12 pixels below the top edge, so the spot doesn't move
    // when a row grows taller. On a null widget the ASSERT leaves only this helper; the calling
    // test carries on with its next line.
    void clickWidget(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, 12));
        settle();
    }

    // A scanner typing the code at 10 ms a key and closing it with Enter, into whatever has
    // the focus.
    void wedge(const QString& code)
    {
        // The target is chosen once per burst, so a focus change in the middle of a code doesn't
        // split the keys between two widgets.
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        const auto send = [&](QEvent::Type type, int key, const QString& text) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            // Events sent directly carry no time of their own, so the spacing between keys is set
            // by hand. That makes the typing speed the same on a slow machine as on a fast one.
            event.setTimestamp(m_keyTime);
            QCoreApplication::sendEvent(target, &event);
        };
        // The gap keeps two bursts apart. From the starting 5,000,000 the first digit of a
        // 13-digit code comes at 5,002,010, the last at 5,002,130 and Enter at 5,002,140; the
        // first digit of a second burst then follows at 5,004,150.
        m_keyTime += 2000;
        for (const QChar c : code) {
            m_keyTime += 10;
            // Adding the digit value to Key_0 gives the right key for digits only; for another
            // character digitValue() is -1 and the key would be wrong.
            send(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), QString(c));
            send(QEvent::KeyRelease, Qt::Key_0 + c.digitValue(), QString(c));
        }
        m_keyTime += 10;
        send(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
        send(QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
        settle();
    }

    std::shared_ptr<KvRepository> kv;
    LabelPrintScreen* screen = nullptr;
    quint64 m_keyTime = 5'000'000;

private:
    // Takes the list by value and appends the print service override after those a test passes in,
    // so each window gets the service whatever else is overridden.
    std::vector<state::Override> withService(std::vector<state::Override> extra)
    {
        extra.push_back(serviceOverride());
        return extra;
    }
};

std::vector<QString> order(const LabelPicks& picks)
{
    return picks.order();
}

// Follows one job from picking to paper: tea by search and tap, rice by two scanner bursts, then
// the bytes the printer received are read back and their barcodes decoded.
TEST(LabelPrintScreen, PicksBySearchAndWedgeAndPrintsToALoopbackLabelPrinter)
{
    // Declared before the window so that it is destroyed after it and outlives whatever the screen
    // still does with the connection.
    tarlex::testing::LoopbackPrinter printer;
    LabelScreenWindow w;
    w.useSettings(LabelSettings().copyWith({ .printer = rawPrinter(printer.id()) }));
    LabelPrintScreen* screen = w.open();
    ASSERT_EQ(screen->rowsView()->rowsModel()->rowCount(), 3);
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("label-total"))->text(), QStringLiteral("Choose at least one item"));
    EXPECT_FALSE(w.find<ui::AppButton>(QStringLiteral("label-print-now"))->isEnabled());

    // Search narrows the list; a tap on the row chooses it.
    QTest::keyClicks(screen->searchField()->lineEdit(), QStringLiteral("te"));
    w.settle();
    ASSERT_EQ(screen->rowsView()->rowsModel()->rowCount(), 1);
    w.clickWidget(w.row(QStringLiteral("p-tea")));
    EXPECT_EQ(order(screen->picks()), (std::vector<QString> { QStringLiteral("p-tea") }));
    // Clearing the search brings the rice row back into the list, which the check of its quantity
    // field below depends on. The tea pick isn't touched by it.
    screen->searchField()->lineEdit()->clear();
    w.settle();

    // Two bursts of the rice code while no text field has the focus: one pick of 2 copies.
    screen->rowsView()->setFocus();
    w.wedge(kRiceCode);
    w.wedge(kRiceCode);
    ASSERT_NE(screen->picks().pick(QStringLiteral("p-rice")), nullptr);
    EXPECT_EQ(screen->picks().pick(QStringLiteral("p-rice"))->qty, 2);
    EXPECT_FALSE(screen->picks().pick(QStringLiteral("p-rice"))->carton);
    EXPECT_EQ(
        w.inRow<QLineEdit>(QStringLiteral("p-rice"), QStringLiteral("label-qty-p-rice"))->text(), QStringLiteral("2"));
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("label-total"))->text(), QStringLiteral("Total: 3 labels"));
    w.grab(QStringLiteral("label-print-screen-en"));

    w.clickWidget(w.find<ui::AppButton>(QStringLiteral("label-print-now")));
    // Both sides have to finish: the connection must be closed before the received job is read,
    // and the screen must have left its printing state before the notice is checked.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1 && !screen->printing(); }));
    w.settle();
    EXPECT_EQ(w.notice(), QStringLiteral("3 labels printed"));

    const testing::TsplRead read = testing::readTspl(printer.jobs.at(0));
    ASSERT_TRUE(read.wellFormed);
    // The job holds one row per pick with a copy count, not one per label. Three labels therefore
    // arrive as two rows, tea with 1 copy and rice with 2, in the order they were picked.
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].copies, 1);
    EXPECT_EQ(read.rows[1].copies, 2);
    const std::optional<testing::Decoded> tea = testing::zxingDecode(read.rows[0].bitmap);
    const std::optional<testing::Decoded> rice = testing::zxingDecode(read.rows[1].bitmap);
    ASSERT_TRUE(tea && rice);
    EXPECT_EQ(tea->text, kTeaCode);
    EXPECT_EQ(rice->text, kRiceCode);
}

// What outside tools find in a PDF. If a tool can't be run, its output is empty and the fields
// keep their zero or empty values, so the expectations fail instead of the helper crashing.
struct PdfReport {
    int pages = 0;
    QStringList images; // the lines of `pdfimages -list` after its header
    QStringList codes; // what zxing reads from each image pdfimages takes out, sorted
};

// The code zxing reads from an image, with white around it for the quiet zone.
QString decodeImage(const QImage& image)
{
    // The padding is added on both sides, hence twice per dimension, and the image is then drawn
    // offset by one padding.
    QImage padded(
        image.width() + 2 * testing::kDecodePad, image.height() + 2 * testing::kDecodePad, QImage::Format_Grayscale8);
    padded.fill(255);
    QPainter painter(&padded);
    painter.drawImage(testing::kDecodePad, testing::kDecodePad, image.convertToFormat(QImage::Format_Grayscale8));
    // Painting has to end before the pixels are read through constBits() below.
    painter.end();
    // The view only points at the pixels, so the padded image must live until the read is done.
    // The line length is passed separately because QImage aligns each line to 4 bytes: a width of
    // 101 takes 104 bytes per line.
    const ZXing::ImageView view(padded.constBits(), padded.width(), padded.height(), ZXing::ImageFormat::Lum,
        static_cast<int>(padded.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::EAN13);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // An unreadable image gives an empty string instead of being dropped, so it turns up among the
    // codes and spoils the comparison there.
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

// Writes the PDF to a temporary folder and lets the Poppler tools pdfinfo and pdfimages examine
// it, so both must be installed where the tests run. The folder and the extracted images vanish
// when the function returns.
PdfReport inspectPdf(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("labels.pdf"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    // Closing flushes the data; another process would otherwise see a short or empty file.
    out.close();
    // Runs a tool to its end, for at most 30 seconds, and gives back what it printed. The exit
    // code isn't looked at.
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    PdfReport report;
    for (const QString& line : run(QStringLiteral("pdfinfo"), { file }).split(u'\n')) {
        // A line such as "Pages:   1" is cut at the colon and trimmed, which leaves 1.
        if (line.startsWith(QLatin1String("Pages:")))
            report.pages = line.section(u':', 1).trimmed().toInt();
    }
    const QStringList lines = run(QStringLiteral("pdfimages"), { QStringLiteral("-list"), file }).split(u'\n');
    // The listing starts with a line of column names and a line of dashes, so images begin at
    // index 2. Three images fill indexes 2 to 4, and the empty piece after the last newline is
    // skipped.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty())
            report.images.append(lines[i].simplified());
    }
    run(QStringLiteral("pdfimages"), { QStringLiteral("-png"), file, dir.filePath(QStringLiteral("label")) });
    // The pattern with the dash matches the extracted images but not labels.pdf, which lies in the
    // same folder.
    for (const QString& png : QDir(dir.path()).entryList({ QStringLiteral("label-*.png") }, QDir::Files, QDir::Name))
        report.codes.append(decodeImage(QImage(dir.filePath(png))));
    // Sorting makes the result independent of the order of drawings on the page, so it can be
    // compared with a fixed list.
    report.codes.sort();
    return report;
}

// Tea and rice start with one copy each and a scan adds a second rice, so three drawings are
// expected on a sheet of labels that still fits one page.
TEST(LabelPrintScreen, TheSamePicksAsAnA4SheetBecomeOnePdfPageWithADrawingPerCopy)
{
    LabelScreenWindow w;
    w.useSettings(LabelSettings().copyWith({ .language = LabelLanguage::pdf, .sheet = LabelSheet::a4_3x8 }));
    LabelPrintScreen* screen = w.open({ QStringLiteral("p-tea"), QStringLiteral("p-rice") });
    // No printer is needed for PDF: no banner, and the button is ready.
    EXPECT_EQ(w.find(QStringLiteral("label-no-printer")), nullptr);
    screen->scan(kRiceCode);
    w.settle();
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("label-total"))->text(), QStringLiteral("Total: 3 labels"));
    w.clickWidget(w.find<ui::AppButton>(QStringLiteral("label-print-now")));
    ASSERT_TRUE(test::processEventsUntil([&] { return !screen->printing(); }));
    w.settle();
    // The PDF route ends at the recording backend, which keeps the bytes that would have gone to
    // the print dialog.
    ASSERT_EQ(w.backend->calls.size(), 1u);
    EXPECT_EQ(w.backend->calls[0].kind, QStringLiteral("dialog"));
    const PdfReport report = inspectPdf(w.backend->calls[0].pdf);
    EXPECT_EQ(report.pages, 1);
    EXPECT_EQ(report.images.size(), 3) << report.images.join(u'\n').toStdString();
    // Each drawing scans as its product's code.
    const QStringList codes { kRiceCode, kTeaCode };
    // Repeats are dropped here because the number of drawings is already checked by the image
    // list; what remains to prove is that just these two codes occur. The expected list has rice
    // first since "4006…" sorts before "5901…".
    QStringList distinct = report.codes;
    distinct.removeDuplicates();
    EXPECT_EQ(distinct, codes) << report.codes.join(u' ').toStdString();
    EXPECT_EQ(w.notice(), QStringLiteral("3 labels printed"));
}

TEST(LabelPrintScreen, ScansCountCopiesFollowThePackAndShowUnknownCodesInTheSearch)
{
    LabelScreenWindow w;
    // This test never presses print, so nothing has to listen at this address; it only gives the
    // settings a printer.
    w.useSettings(LabelSettings().copyWith({ .printer = rawPrinter(QStringLiteral("net:127.0.0.1:9")) }));
    // One id of no product is ignored.
    LabelPrintScreen* screen
        = w.open({ QStringLiteral("p-tea"), QStringLiteral("p-nobody"), QStringLiteral("p-salt") });
    // The remaining picks keep the order in which their ids were handed in.
    EXPECT_EQ(order(screen->picks()), (std::vector<QString> { QStringLiteral("p-tea"), QStringLiteral("p-salt") }));
    EXPECT_EQ(
        w.find<ui::PageHeader>(QStringLiteral("label-header"))->subtitleLabel()->text(), QStringLiteral("2 selected"));

    // The pack code chooses the carton; the main code afterwards adds a copy and keeps it.
    screen->scan(QStringLiteral(" ") + kRicePackCode);
    // The pack code above was scanned with a leading blank and still has to count. It sets the
    // first copy and the carton, and this main code raises the count to 2 without switching the
    // unit back.
    screen->scan(kRiceCode);
    w.settle();
    const LabelPick* rice = screen->picks().pick(QStringLiteral("p-rice"));
    ASSERT_NE(rice, nullptr);
    EXPECT_EQ(rice->qty, 2);
    EXPECT_TRUE(rice->carton);
    EXPECT_TRUE(
        w.inRow<ui::KChoicePill>(QStringLiteral("p-rice"), QStringLiteral("label-unit-carton-p-rice"))->selected());

    // Three scans of the same code: 3 copies; never above 999.
    screen->scan(kTeaCode);
    // Tea already has one copy from being chosen at opening, so these two scans bring it to 3.
    screen->scan(kTeaCode);
    EXPECT_EQ(screen->picks().pick(QStringLiteral("p-tea"))->qty, 3);
    // Jumps straight to the upper limit instead of scanning hundreds of times. The screen hands
    // out its picks as const, hence the cast.
    const_cast<LabelPicks&>(screen->picks()).setQty(QStringLiteral("p-tea"), 999);
    screen->scan(kTeaCode);
    EXPECT_EQ(screen->picks().pick(QStringLiteral("p-tea"))->qty, 999);

    // A code of no product stands in the search field, with the empty result and "Show all".
    screen->scan(QStringLiteral("777"));
    w.settle();
    EXPECT_EQ(screen->searchField()->lineEdit()->text(), QStringLiteral("777"));
    auto* empty = w.find<ui::EmptyState>(QStringLiteral("label-empty"));
    ASSERT_NE(empty, nullptr);
    w.clickWidget(empty->actionButton());
    EXPECT_EQ(screen->searchField()->lineEdit()->text(), QString());
    EXPECT_EQ(screen->rowsView()->rowsModel()->rowCount(), 3);

    // Arabic-Indic digits typed into the search find the product by its ASCII code.
    screen->searchField()->lineEdit()->setText(QStringLiteral("٥٩٠١٢٣"));
    w.settle();
    // The typed digits are 590123, the start of the tea code. No other seeded code begins that
    // way, so one row is left.
    ASSERT_EQ(screen->rowsView()->rowsModel()->rowCount(), 1);
    EXPECT_EQ(screen->rowsView()->rowsModel()->productAt(0)->id, QStringLiteral("p-tea"));
}

// Two more ways for a code to arrive, a camera page and the hub of the built-in scanner, must end
// in the same picks as typed scanner keys.
TEST(LabelPrintScreen, TheCameraAndTheBuiltInScannerChooseAsTheWedgeDoes)
{
    // The rig is declared before the window because the window's container holds services made
    // from it.
    test::FakeCameraRig rig;
    LabelScreenWindow w("en", "OWNER", { scanner::cameraScanServicesProvider.overrideWithValue(rig.services()) });
    LabelPrintScreen* screen = w.open();

    QTest::mouseClick(w.find<QToolButton>(QStringLiteral("label-scan-camera")), Qt::LeftButton);
    w.settle();
    // The rig has no camera until the page has asked for one, and detect() can't be called before
    // then.
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.camera != nullptr; }));
    // The page speaks with the catalog's camera texts.
    QWidget* page = w.window.window()->findChild<QWidget*>(QStringLiteral("camera-scan-page"));
    // The page is looked up from the top-level window, not from the screen, because it opens over
    // it.
    ASSERT_NE(page, nullptr);
    bool titled = false;
    for (const QLabel* label : page->findChildren<QLabel*>())
        titled = titled || label->text() == QStringLiteral("Scan barcode");
    EXPECT_TRUE(titled);
    // The rice pack's code: the rice with its carton.
    rig.camera->detect({ { 1280, 720 }, { { kRicePackCode, {} } } });
    // The pick doesn't appear during the call to detect() itself, so the test keeps handling
    // events for up to 3 seconds.
    ASSERT_TRUE(
        test::processEventsUntil([&] { return screen->picks().pick(QStringLiteral("p-rice")) != nullptr; }, 3000));
    EXPECT_TRUE(screen->picks().pick(QStringLiteral("p-rice"))->carton);
    w.settle();

    // A code from the built-in scanner while no field has the focus.
    screen->rowsView()->setFocus();
    w.container->read(scanner::externalScanHubProvider)->add(kTeaCode);
    ASSERT_TRUE(
        test::processEventsUntil([&] { return screen->picks().pick(QStringLiteral("p-tea")) != nullptr; }, 3000));
    EXPECT_EQ(screen->picks().pick(QStringLiteral("p-tea"))->qty, 1);
}

// Salt has no code, so its pick is unresolved and holds back the whole job. The test clears the
// block first by marking the pick and then by creating a code.
TEST(LabelPrintScreen, AProductWithoutBarcodeBlocksPrintingUntilItGetsOneOrIsMarked)
{
    LabelScreenWindow w;
    w.useSettings(LabelSettings().copyWith({ .printer = rawPrinter(QStringLiteral("net:127.0.0.1:9")) }));
    LabelPrintScreen* screen = w.open({ QStringLiteral("p-salt") });
    // The pointer is kept for the rest of the test while the picks and the list change, so the
    // screen must go on using the same button object. Controls inside a row are looked up anew
    // each time instead.
    auto* button = w.find<ui::AppButton>(QStringLiteral("label-print-now"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("label-total"))->text(),
        QStringLiteral("Create a barcode or choose “Print without barcode” for every item that has none."));

    // "Print without barcode" resolves it; taking it back blocks again.
    w.clickWidget(w.inRow(QStringLiteral("p-salt"), QStringLiteral("label-skip-p-salt")));
    EXPECT_TRUE(screen->picks().pick(QStringLiteral("p-salt"))->skip);
    EXPECT_TRUE(button->isEnabled());
    // A marked pick still gives an entry for printing, just one without a barcode.
    EXPECT_EQ(screen->picks().entries().at(0).barcode, std::nullopt);
    w.clickWidget(w.inRow(QStringLiteral("p-salt"), QStringLiteral("label-skip-p-salt")));
    EXPECT_FALSE(button->isEnabled());

    // "Create barcode" writes an own code; the list reloads and keeps the pick.
    w.clickWidget(w.inRow(QStringLiteral("p-salt"), QStringLiteral("label-create-p-salt")));
    // Creating a code reloads the products, which replaces the index. It is therefore fetched
    // again on each pass and tested for null before salt is looked up in it.
    ASSERT_TRUE(test::processEventsUntil([&] {
        const std::shared_ptr<const LabelProductIndex>& index = screen->picks().index();
        return index && index->at(index->positionOf(QStringLiteral("p-salt"))).hasBarcode();
    }));
    w.settle();
    EXPECT_EQ(order(screen->picks()), (std::vector<QString> { QStringLiteral("p-salt") }));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(w.inRow(QStringLiteral("p-salt"), QStringLiteral("label-create-p-salt")), nullptr);
    const std::optional<QString> code = screen->picks().entries().at(0).barcode;
    ASSERT_TRUE(code);
    // A created code is recognised by its "99" prefix; the remaining digits aren't fixed by the
    // test.
    EXPECT_TRUE(code->startsWith(QStringLiteral("99")));

    // With the barcode off in the content nothing needs resolving.
    w.useSettings(LabelSettings().copyWith({ .printer = rawPrinter(QStringLiteral("net:127.0.0.1:9")),
        .content = LabelContent().copyWith({ .barcode = false }) }));
    screen->scan(QStringLiteral("nothing"));
    EXPECT_EQ(screen->picks().unresolved(
                  LabelSettings().copyWith({ .content = LabelContent().copyWith({ .barcode = false }) })),
        0);
}

// No settings are saved here, so the screen runs without a printer. Picking and editing quantities
// must still work in that state.
TEST(LabelPrintScreen, WithoutALabelPrinterTheBannerShowsAndPrintingWaits)
{
    LabelScreenWindow w;
    LabelPrintScreen* screen = w.open({ QStringLiteral("p-tea") });
    EXPECT_NE(w.find(QStringLiteral("label-no-printer")), nullptr);
    // The line below the list shows one message at a time. With an item chosen, the missing
    // printer comes before the label count; with nothing chosen, the request to choose an item
    // wins, as the empty catalog test shows.
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("label-total"))->text(), QStringLiteral("Choose a label printer first"));
    EXPECT_FALSE(w.find<ui::AppButton>(QStringLiteral("label-print-now"))->isEnabled());

    // "Select all visible" with a search chooses the listed product only; "Clear selection"
    // also removes picks the filter hides.
    QTest::keyClicks(screen->searchField()->lineEdit(), QStringLiteral("rice"));
    w.settle();
    w.clickWidget(w.find(QStringLiteral("label-select-all")));
    // Tea was chosen at opening and is hidden by the search, yet it stays picked and keeps its
    // place; rice is added after it.
    EXPECT_EQ(order(screen->picks()), (std::vector<QString> { QStringLiteral("p-tea"), QStringLiteral("p-rice") }));
    w.clickWidget(w.find(QStringLiteral("label-clear")));
    EXPECT_TRUE(order(screen->picks()).empty());

    // The stepper keeps 1 to 999; "0" changes nothing.
    screen->searchField()->lineEdit()->clear();
    w.settle();
    w.clickWidget(w.row(QStringLiteral("p-tea")));
    auto* qty = w.inRow<QLineEdit>(QStringLiteral("p-tea"), QStringLiteral("label-qty-p-tea"));
    ASSERT_NE(qty, nullptr);
    // A fresh pick has 1 copy, the lower limit, so there is nothing to take away.
    EXPECT_FALSE(w.inRow(QStringLiteral("p-tea"), QStringLiteral("label-minus-p-tea"))->isEnabled());
    qty->setFocus();
    // Backspace empties the one-digit field, and neither the empty text nor the "0" after it may
    // reach the pick, which stays at 1.
    QTest::keyClick(qty, Qt::Key_Backspace);
    QTest::keyClicks(qty, QStringLiteral("0"));
    w.settle();
    EXPECT_EQ(screen->picks().pick(QStringLiteral("p-tea"))->qty, 1);
    QTest::keyClick(qty, Qt::Key_Backspace);
    QTest::keyClicks(qty, QStringLiteral("12"));
    w.settle();
    EXPECT_EQ(screen->picks().pick(QStringLiteral("p-tea"))->qty, 12);
    // Each typed digit changes the pick. If the row were rebuilt on such a change, the field would
    // lose the focus between "1" and "2".
    EXPECT_TRUE(qty->hasFocus()) << "typing keeps the field";
    w.clickWidget(w.inRow(QStringLiteral("p-tea"), QStringLiteral("label-plus-p-tea")));
    EXPECT_EQ(screen->picks().pick(QStringLiteral("p-tea"))->qty, 13);
}

TEST(LabelPrintScreen, FilterPillsTheCategorySheetAndByStockNarrowAndFill)
{
    LabelScreenWindow w("en", "OWNER", {}, [](AppDatabase& app) {
        // The shelf is seeded first because the UPDATE below needs the tea row to exist.
        seedShelf(app);
        CategoriesCompanion drinks
            = CategoriesCompanion::insert(QStringLiteral("c-drinks"), QStringLiteral("s1"), seededAt(), seededAt());
        drinks.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Drinks") } };
        insert(app.db(), app.categories(), drinks);
        app.db().execute(QStringLiteral(
            "UPDATE products SET category_id = 'c-drinks', stock_tracked = 1, stock_qty_milli = 12500 WHERE id = 'p-tea'"));
    });
    LabelPrintScreen* screen = w.open();
    // The rows are positions in the full product index, not products, so each is translated to an
    // id through the index. Both are read afresh on each call, since filters change the rows.
    const auto listed = [&] {
        std::vector<QString> ids;
        for (const int32_t position : *screen->picks().rows())
            ids.push_back(screen->picks().index()->at(position).id);
        return ids;
    };

    w.clickWidget(w.find(QStringLiteral("label-filter-noBarcode")));
    EXPECT_EQ(listed(), (std::vector<QString> { QStringLiteral("p-salt") }));
    EXPECT_TRUE(w.find<ui::KChoicePill>(QStringLiteral("label-filter-noBarcode"))->selected());
    w.clickWidget(w.find(QStringLiteral("label-filter-all")));
    EXPECT_EQ(listed().size(), 3u);

    // The category sheet counts over the whole list; a choice narrows and names the pill.
    w.clickWidget(w.find(QStringLiteral("label-filter-category")));
    QWidget* drinks = w.window.window()->findChild<QWidget*>(QStringLiteral("category-c-drinks"));
    ASSERT_NE(drinks, nullptr);
    QTest::mouseClick(drinks, Qt::LeftButton);
    // The tap on the sheet isn't applied to the query at once, so the test waits for the category
    // to appear there before it reads the list.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->picks().query().categoryId.has_value(); }));
    w.settle();
    EXPECT_EQ(listed(), (std::vector<QString> { QStringLiteral("p-tea") }));
    auto* category = w.find<ui::KChoicePill>(QStringLiteral("label-filter-category"));
    EXPECT_TRUE(category->selected());
    EXPECT_EQ(category->text(), QStringLiteral("Drinks"));

    // "By stock": the whole units on hand.
    w.clickWidget(w.row(QStringLiteral("p-tea")));
    w.clickWidget(w.inRow(QStringLiteral("p-tea"), QStringLiteral("label-by-stock-p-tea")));
    // The stock is 12500 thousandths, that is 12.5 units; the half unit is dropped and 12 labels
    // are set.
    EXPECT_EQ(screen->picks().pick(QStringLiteral("p-tea"))->qty, 12);
    EXPECT_EQ(w.inRow(QStringLiteral("p-rice"), QStringLiteral("label-by-stock-p-rice")), nullptr);

    // A search with no result offers "Show all", which empties the search and the filters.
    screen->searchField()->lineEdit()->setText(QStringLiteral("coffee"));
    w.settle();
    auto* empty = w.find<ui::EmptyState>(QStringLiteral("label-empty"));
    ASSERT_NE(empty, nullptr);
    auto* reset = empty->findChild<ui::AppButton*>();
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);
    w.settle();
    // One button must undo both kinds of narrowing: the typed text and the category chosen
    // earlier. The pill also loses its category name and goes back to the general one.
    EXPECT_TRUE(screen->searchField()->lineEdit()->text().isEmpty());
    EXPECT_FALSE(screen->picks().query().categoryId);
    EXPECT_EQ(listed().size(), 3u);
    EXPECT_FALSE(w.find<ui::KChoicePill>(QStringLiteral("label-filter-category"))->selected());
    EXPECT_EQ(
        w.find<ui::KChoicePill>(QStringLiteral("label-filter-category"))->text(), QStringLiteral("All categories"));
}

TEST(LabelPrintScreen, AnEmptyCatalogShowsOnlyItsEmptyState)
{
    // The seed function does nothing, so the id passed to open() belongs to no product and leaves
    // no pick behind.
    LabelScreenWindow w("en", "OWNER", {}, [](AppDatabase&) {});
    w.open({ QStringLiteral("p-gone") });
    auto* empty = w.find<ui::EmptyState>(QStringLiteral("label-empty-no-products"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    // The two checks differ on purpose: the select-all control doesn't exist at all in this state,
    // while the preview card exists and is merely hidden, so it can be asked for its visibility.
    EXPECT_EQ(w.find(QStringLiteral("label-select-all")), nullptr);
    EXPECT_FALSE(w.find(QStringLiteral("label-preview-card"))->isVisible());
    EXPECT_NE(w.find(QStringLiteral("label-filter-all")), nullptr) << "the filters stay";
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("label-total"))->text(), QStringLiteral("Choose at least one item"));
}

// With the Arabic locale a row must show the product's Arabic name from the same seeded data.
TEST(LabelPrintScreen, ArabicGrab)
{
    tarlex::testing::LoopbackPrinter printer;
    LabelScreenWindow w("ar");
    w.useSettings(LabelSettings().copyWith({ .printer = rawPrinter(printer.id()) }));
    LabelPrintScreen* screen = w.open({ QStringLiteral("p-rice"), QStringLiteral("p-salt") });
    ASSERT_NE(w.row(QStringLiteral("p-rice")), nullptr);
    EXPECT_EQ(w.row(QStringLiteral("p-rice"))->findChild<QLabel*>(QStringLiteral("label-name"))->text(),
        QStringLiteral("رز"));
    EXPECT_EQ(screen->picks().pickCount(), 2);
    w.grab(QStringLiteral("label-print-screen-ar"));
}

// Runs a table of outcomes through showLabelOutcome() and compares the notice text and the number
// of buttons it offers.
TEST(LabelOutcome, OneNoticePerOutcomeWithTheRightActions)
{
    // One row of the table. The first member only labels a failing case, and the last counts the
    // buttons on the notice without the close button.
    struct Case {
        const char* what;
        const char* role;
        PrintOutcome outcome;
        std::optional<printing::PrinterFailureKind> failure;
        LabelOutcomeOptions options;
        QString text;
        int actions;
    };
    const QString printed12 = QStringLiteral("12 labels printed");
    // Each case is reported for 12 labels, but only a plain print mentions the number. Lost
    // barcodes or a saved file add a second line to it, while a shared PDF ignores the lost
    // barcodes. The file path sits between direction isolates, which keep it readable inside
    // right-to-left text. Without a printer the owner gets two actions; a cashier, or a notice
    // that may not offer the settings, leaves one.
    const Case cases[] = {
        { "printed with lost barcodes", "OWNER", PrintOutcome::printed, std::nullopt, { .unprintable = 2 },
            printed12 + QStringLiteral("\nBarcode can't be printed (name and price only)"), 0 },
        { "printed into a file from the dialog", "OWNER", PrintOutcome::printed, std::nullopt,
            { .file = QStringLiteral("/home/rawa/labels.pdf") },
            printed12 + QStringLiteral("\nSaved as a PDF: \u2066/home/rawa/labels.pdf\u2069"), 0 },
        { "shared", "OWNER", PrintOutcome::shared, std::nullopt, { .unprintable = 2 },
            QStringLiteral("Shared as a PDF."), 0 },
        { "test", "OWNER", PrintOutcome::printed, std::nullopt, { .test = true }, QStringLiteral("Test label sent"),
            0 },
        { "cancelled", "OWNER", PrintOutcome::cancelled, std::nullopt, {}, QStringLiteral("Printing cancelled"), 0 },
        { "no printer", "OWNER", PrintOutcome::noPrinter, std::nullopt, {},
            QStringLiteral("Choose a label printer first"), 2 },
        { "failed for a cashier", "CASHIER", PrintOutcome::failed, std::nullopt, {},
            QStringLiteral("Printing didn't work. Is the printer switched on?"), 1 },
        { "failed on the settings screen", "OWNER", PrintOutcome::failed, std::nullopt, { .offerSettings = false },
            QStringLiteral("Printing didn't work. Is the printer switched on?"), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case keeps a notice from one case out of the next, and the role is
        // fixed when the window is made.
        LabelScreenWindow w("en", c.role);
        app_state::Router router;
        // The table is const and has no router, so the options are copied and the router is filled
        // in here.
        LabelOutcomeOptions options = c.options;
        options.router = &router;
        int retried = 0;
        w.show(new QWidget(&w.window));
        showLabelOutcome(
            &w.window, c.failure, [&] { ++retried; }, c.outcome, 12, options);
        w.settle();
        EXPECT_EQ(w.notice(), c.text);
        QWidget* pill = ui::notice_detail::shownPill(w.window);
        ASSERT_NE(pill, nullptr);
        int actions = 0;
        // The close button is found by its object name and left out, so only the offered actions
        // are counted.
        for (QToolButton* button : pill->findChildren<QToolButton*>())
            actions += button->objectName() != QStringLiteral("notice-close") ? 1 : 0;
        EXPECT_EQ(actions, c.actions);
    }
}

} // namespace
} // namespace tarlex::labels::label_print_screen_test

namespace tarlex::labels::label_print_screen_test {
namespace {

// The same two products are handed over once through a registry builder and once through the
// program's own routes. Rice comes before tea, the reverse of the seeding order, so the check also
// proves that the given order is kept.
TEST(OpenLabelPrint, ByTheLocationAndByTheMoveTheSameProductsAreChosen)
{
    LabelScreenWindow w;
    const std::vector<QString> ids { QStringLiteral("p-rice"), QStringLiteral("p-tea") };

    app_state::Router router;
    // The ids travel as extra data beside the location, not inside it, so the path stays a plain
    // "/labels".
    router.push(app_state::Location::parse(QStringLiteral("/labels")), {},
        QVariant(QStringList { QStringLiteral("p-rice"), QStringLiteral("p-tea") }));
    app_state::ScreenRegistry registry;
    registerLabelScreens(registry);
    QWidget* routed = registry.builderFor(router.currentPage())(
        app_state::ScreenRequest { router.currentPage(), router, *w.container }, w.window);
    // The builder returns a plain widget; the cast proves that it made the label screen and gives
    // access to its picks.
    auto* viaRouter = dynamic_cast<LabelPrintScreen*>(routed);
    ASSERT_NE(viaRouter, nullptr);
    w.show(viaRouter);
    ASSERT_TRUE(test::processEventsUntil([&] { return viaRouter->picks().index() != nullptr; }));
    EXPECT_EQ(viaRouter->picks().order(), ids);

    // The move other screens make lands on the program's own page for "/labels".
    test::RoutedScreens program(QStringLiteral("/products"));
    w.show(program.makeView(*w.container, w.window));
    program.router.push(app_state::Routes::labels(), {}, chosenProducts(ids));
    w.settle();
    EXPECT_EQ(program.location(), u"/labels");
    auto* moved = program.top<LabelPrintScreen>();
    ASSERT_NE(moved, nullptr);
    // This is a new screen with an index of its own to load, so the wait is needed again before
    // the picks are read.
    ASSERT_TRUE(test::processEventsUntil([&] { return moved->picks().index() != nullptr; }));
    EXPECT_EQ(moved->picks().order(), ids);
}

} // namespace
} // namespace tarlex::labels::label_print_screen_test
