/*
 * Drives the label settings screen the way a user does and checks what ends up in the stored
 * settings, on the page and at the printer. SettingsScreenWindow opens the screen through its
 * router over a seeded database. Its helpers tap and read widgets by object name and load the
 * settings back from the store. A stored change makes cards again, so tests look a widget up anew
 * after a change unless they check that it survived. Counting, generating, previews and printing
 * finish later, so the tests run the event loop until a visible sign of the end appears.
 */
#include "../routed_screens.h"
#include "label_window.h"

#include "core/catalog/barcode_generator.h"
#include "data/db/generated/local_tables.g.h"
#include "data/repositories/device_preferences.h"
#include "features/labels/view/label_design_cards.h"
#include "features/labels/view/label_preview.h"
#include "features/labels/view/label_print_screen.h"
#include "features/labels/view/label_settings_rows.h"
#include "features/labels/view/label_settings_screen.h"
#include "platform/labels/label_decode.h"
#include "platform/printing/printer_settings_store.h"
#include "support/loopback_printer.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QSlider>

namespace tarlex::labels::label_settings_screen_test {
namespace {

using label_window::LabelWindow;
using label_window::PrintParts;
using label_window::rawPrinter;
using label_window::seededAt;

// The code p-oil is seeded with, kept here so the repair test can tell that it was replaced.
const QString kOwnCode = QStringLiteral("9912345678904");

// Three products, of which just p-salt has no barcode. The count of 1, the generated ids and the
// notice in the tests below rest on that.
void seedCatalog(AppDatabase& app)
{
    for (const auto& [id, code] : { std::pair { "p-tea", "5901234123457" }, std::pair { "p-salt", "" },
             std::pair { "p-oil", "9912345678904" } }) {
        ProductsCompanion product
            = ProductsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), seededAt(), seededAt());
        product.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromLatin1(id) } };
        // An empty text leaves the barcode unset instead of storing an empty one.
        if (*code)
            product.barcode = std::optional<QString>(QString::fromLatin1(code));
        insert(app.db(), app.products(), product);
    }
}

class SettingsScreenWindow : public PrintParts, public LabelWindow {
public:
    // Tests that write to the store or the database before open() find the screen not yet made, so
    // it starts from what they wrote.
    explicit SettingsScreenWindow(const char* locale = "en", std::function<void(AppDatabase&)> seed = seedCatalog)
        : LabelWindow("OWNER", locale, seed, { serviceOverride(), registryOverride() })
    {
        kv = container->read(kvRepositoryProvider);
    }
    // The screen as the program opens it, "/settings/labels" of its router: the print screen
    // it opens is the router's page above it.
    LabelSettingsScreen* open()
    {
        window.resize(800, 2600);
        show(routed.makeView(*container, window));
        screen = routed.top<LabelSettingsScreen>();
        EXPECT_NE(screen, nullptr);
        settle();
        return screen;
    }
    // The same, stopped as soon as the page holds its preview card: the events that make the
    // other cards have not all run yet.
    LabelSettingsScreen* openToTheFirstCard()
    {
        window.resize(800, 2600);
        window.layout()->addWidget(routed.makeView(*container, window));
        window.show();
        screen = routed.top<LabelSettingsScreen>();
        EXPECT_NE(screen, nullptr);
        // Gives up after 10 seconds so that a missing card fails the test instead of hanging it.
        // The name is looked for after each round of events, which stops the loop while later
        // cards are still to come.
        QElapsedTimer waited;
        waited.start();
        while (!window.findChild<QWidget*>(QStringLiteral("label-preview-card")) && waited.elapsed() < 10'000)
            QCoreApplication::processEvents();
        return screen;
    }
    // The cards of that name on the page, once those put aside are gone.
    qsizetype cards(const QString& name)
    {
        // A widget put aside with deleteLater stays a child until its deferred delete event is
        // delivered. Without this an old card would be counted next to its successor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.findChildren<QWidget*>(name).size();
    }
    QImage look()
    {
        // Waits for the first rendered preview, or the picture could be taken with the preview
        // still empty.
        EXPECT_TRUE(test::processEventsUntil([&] { return screen->preview() && screen->preview()->renders() >= 1; }));
        settle();
        return window.grab().toImage();
    }
    void useSettings(const LabelSettings& settings)
    {
        // Writes to the store without touching a control. With the screen open, this is a change
        // from outside that it has to follow.
        saveLabelSettings(*kv, settings);
        settle();
    }
    LabelSettings stored() { return loadLabelSettings(*kv); }
    // The newest widget of that name: cards are made again with every change.
    template <class W = QWidget> W* newest(const QString& name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The last child found is taken as the newest. The pointer may dangle after the next
        // change, so callers fetch it again. The answer is null when no widget has the name, which
        // tests use to show that a control is gone.
        const QList<W*> all = window.findChildren<W*>(name);
        return all.isEmpty() ? nullptr : all.back();
    }
    void tap(QWidget* widget)
    {
        // A fatal check ends this function only, so the calling test runs on after a null widget,
        // already marked as failed.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        settle();
    }
    // Gives an empty text while the label is not there, so it can be polled before its card
    // exists.
    QString text(const QString& name) { return newest<QLabel>(name) ? newest<QLabel>(name)->text() : QString(); }

    std::shared_ptr<KvRepository> kv;
    test::RoutedScreens routed { QStringLiteral("/settings/labels") };
    // Null until one of the two open methods has run. look() reads it.
    LabelSettingsScreen* screen = nullptr;
};

TEST(LabelSettingsScreen, ThePrinterCardSaysWhatIsMissingForTheLanguage)
{
    SettingsScreenWindow w;
    w.open();
    EXPECT_EQ(w.text(QStringLiteral("label-printer-name")), QStringLiteral("No label printer chosen yet"));
    EXPECT_NE(w.newest(QStringLiteral("label-printer-banner")), nullptr);
    // The button stands out while a printer is still missing and steps back once printing works
    // without one, as with PDF further down.
    EXPECT_EQ(
        w.newest<ui::AppButton>(QStringLiteral("label-choose-printer"))->variant(), ui::AppButtonVariant::primary);
    ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->preview() && w.screen->preview()->renders() >= 1; }));
    w.settle();
    w.grab(QStringLiteral("label-settings-screen-en"));
    tarlex::testing::saveScreenGrab(
        *w.newest(QStringLiteral("label-design-card")), QStringLiteral("label-design-picker-en"));

    // Only the language changes here. No printer is chosen, yet the banner must go, because PDF
    // can use the device's print dialog.
    w.tap(w.newest(QStringLiteral("label-language-pdf")));
    EXPECT_EQ(w.stored().language, LabelLanguage::pdf);
    EXPECT_EQ(w.text(QStringLiteral("label-printer-name")), QStringLiteral("Device print dialog"));
    EXPECT_EQ(w.newest(QStringLiteral("label-printer-banner")), nullptr);
    EXPECT_EQ(
        w.newest<ui::AppButton>(QStringLiteral("label-choose-printer"))->variant(), ui::AppButtonVariant::secondary);
    // PDF has neither density nor rotation.
    EXPECT_EQ(w.newest(QStringLiteral("label-density")), nullptr);
    EXPECT_EQ(w.newest(QStringLiteral("label-rotate")), nullptr);
}

// The page's cards by object name. The first is the one openToTheFirstCard waits for.
const QString kCards[] = { QStringLiteral("label-preview-card"), QStringLiteral("label-printer-card"),
    QStringLiteral("label-size-card"), QStringLiteral("label-design-card"), QStringLiteral("label-symbology-card"),
    QStringLiteral("label-content-card"), QStringLiteral("label-missing-card") };

// The page comes card by card, the top one first; a change stored while the rest are still to
// come leaves each card once on the page, made from the stored settings, and the count's card
// with the count.
TEST(LabelSettingsScreen, TheCardsComeOneByOneAndAChangeMeanwhileReachesEach)
{
    SettingsScreenWindow w;
    w.openToTheFirstCard();
    // One preview card and no content or missing card: this proves that the change below really
    // falls into the time when the page is being made.
    ASSERT_EQ(w.cards(QStringLiteral("label-preview-card")), 1);
    EXPECT_EQ(w.cards(QStringLiteral("label-missing-card")), 0);
    EXPECT_EQ(w.cards(QStringLiteral("label-content-card")), 0);

    // Two settings change at once because they show in different cards: the language in the
    // printer's name and the missing density row, the name's locale in the content card.
    w.useSettings(w.stored().copyWith({ .language = LabelLanguage::pdf, .nameLocale = QStringLiteral("ar") }));
    for (const QString& card : kCards)
        EXPECT_EQ(w.cards(card), 1) << card.toStdString();
    EXPECT_EQ(w.text(QStringLiteral("label-printer-name")), QStringLiteral("Device print dialog"));
    EXPECT_EQ(w.newest(QStringLiteral("label-density")), nullptr);
    auto* arabic = w.newest<ui::KChoicePill>(QStringLiteral("label-locale-ar"));
    ASSERT_NE(arabic, nullptr);
    EXPECT_TRUE(arabic->selected());
    // The count is worked out apart from the cards and comes later. It ends in 1 because of
    // p-salt.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.text(QStringLiteral("label-missing-count")).endsWith(u'1'); }));
    EXPECT_EQ(w.text(QStringLiteral("label-missing-count")), QStringLiteral("Items without barcode: 1"));
}

// The page made card by card at its open looks as the same page made at once by a change,
// in both directions of writing.
TEST(LabelSettingsScreen, ThePageMadeCardByCardLooksAsMadeAtOnce)
{
    // The locale decides the direction of writing, so a card placed differently from right to left
    // would show up in the second round.
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        SettingsScreenWindow w(locale);
        w.open();
        const QImage opened = w.look();
        const LabelSettings stored = w.stored();
        // Flips the columns (1 becomes 2, anything else becomes 1) and stores the first settings
        // again. Both are real changes that make the cards again, and the page ends with the
        // settings it opened with, so the pictures must be equal.
        w.useSettings(stored.copyWith({ .columns = stored.columns == 1 ? 2 : 1 }));
        w.useSettings(stored);
        for (const QString& card : kCards)
            EXPECT_EQ(w.cards(card), 1) << card.toStdString();
        const QImage remade = w.look();
        // The sizes are checked first, so a failure tells a different layout from different
        // pixels.
        EXPECT_EQ(remade.size(), opened.size());
        EXPECT_TRUE(remade == opened);
    }
}

TEST(LabelSettingsScreen, AnA4SheetDropsTheRawPrinterAndOnlyPdfCanBePicked)
{
    SettingsScreenWindow w;
    // Stored before opening, so there is a raw printer to lose and the density row is there to
    // begin with.
    w.useSettings(LabelSettings().copyWith({ .printer = rawPrinter(QStringLiteral("network:192.0.2.7:9100")) }));
    w.open();
    EXPECT_NE(w.newest(QStringLiteral("label-density")), nullptr);
    // The sheet list's second row is A4 · 3 × 8.
    QWidget* sheet = w.newest(QStringLiteral("label-sheet"));
    ASSERT_NE(sheet, nullptr);
    // Choices are numbered from 0, so choice-1 is the second row.
    w.tap(sheet->findChild<QWidget*>(QStringLiteral("choice-1")));
    const LabelSettings stored = w.stored();
    EXPECT_EQ(stored.sheet, LabelSheet::a4_3x8);
    EXPECT_EQ(stored.language, LabelLanguage::pdf);
    // Choosing the sheet changes three settings together: sheet, language and printer. A raw
    // printer left in place would not fit PDF.
    EXPECT_EQ(stored.printer, std::nullopt);
    EXPECT_EQ(w.text(QStringLiteral("label-printer-name")), QStringLiteral("Device print dialog"));
    EXPECT_FALSE(w.newest(QStringLiteral("label-language-tspl"))->isEnabled());
    EXPECT_TRUE(w.newest(QStringLiteral("label-language-pdf"))->isEnabled());
    // The sheet fixes the label's size, so the presets and the width field are gone, not just
    // disabled.
    EXPECT_EQ(w.newest(QStringLiteral("label-preset-40x30")), nullptr);
    EXPECT_EQ(w.newest(QStringLiteral("label-width")), nullptr);
    auto* card = w.newest<ui::SectionCard>(QStringLiteral("label-preview-card"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->findChildren<QLabel*>().size() > 0);
    // The subtitle is looked for by its text among the card's labels. The size in it is that of
    // one label on the sheet.
    bool subtitle = false;
    for (QLabel* label : card->findChildren<QLabel*>())
        subtitle = subtitle || label->text() == QStringLiteral("True proportions · 63.5 × 33.9 mm");
    EXPECT_TRUE(subtitle);
}

TEST(LabelSettingsScreen, SizeFieldsStoreOnlyNumbersWithinTheirRange)
{
    SettingsScreenWindow w;
    w.open();
    auto* width = w.newest<QLineEdit>(QStringLiteral("label-width"));
    ASSERT_NE(width, nullptr);
    // The default is 40 × 30 mm, which is why that preset starts out selected.
    EXPECT_EQ(width->text(), QStringLiteral("40"));
    EXPECT_TRUE(w.newest<ui::KChoicePill>(QStringLiteral("label-preset-40x30"))->selected());
    width->setFocus();
    width->selectAll();
    // The comma counts as a decimal sign: "52,5" is stored as 52.5.
    QTest::keyClicks(width, QStringLiteral("52,5"));
    w.settle();
    EXPECT_EQ(w.stored().widthMm, 52.5);
    EXPECT_TRUE(width->hasFocus()) << "the field being typed in stays";
    width->selectAll();
    // 130 is out of range: the field keeps it as typed while the store keeps 52.5. The user can go
    // on correcting the text without it being changed under the cursor.
    QTest::keyClicks(width, QStringLiteral("130"));
    w.settle();
    EXPECT_EQ(width->text(), QStringLiteral("130"));
    EXPECT_EQ(w.stored().widthMm, 52.5);
    width->selectAll();
    // The whole text is selected, so a letter that got in would replace 130. That it is still
    // there shows the keys were refused before the edit.
    QTest::keyClicks(width, QStringLiteral("abc"));
    EXPECT_EQ(width->text(), QStringLiteral("130")) << "letters are not let in";
    // Leaving the field puts the stored width back in place of the refused 130, written with a
    // point although it was typed with a comma.
    w.newest<QLineEdit>(QStringLiteral("label-gap"))->setFocus();
    w.settle();
    EXPECT_EQ(width->text(), QStringLiteral("52.5"));
    // Once the focus left the fields, no preset is chosen after a custom width.
    w.newest<QLineEdit>(QStringLiteral("label-gap"))->clearFocus();
    w.settle();
    EXPECT_FALSE(w.newest<ui::KChoicePill>(QStringLiteral("label-preset-40x30"))->selected());

    // A preset sets both sides at once: its name 50x25 is width by height.
    w.tap(w.newest(QStringLiteral("label-preset-50x25")));
    EXPECT_EQ(w.stored().widthMm, 50);
    EXPECT_EQ(w.stored().heightMm, 25);
}

TEST(LabelSettingsScreen, GeneratingCountsOnlyWrittenCodesAndOffersTheirLabels)
{
    SettingsScreenWindow w;
    w.open();
    ASSERT_TRUE(test::processEventsUntil([&] { return w.text(QStringLiteral("label-missing-count")).endsWith(u'1'); }));
    EXPECT_EQ(w.text(QStringLiteral("label-missing-count")), QStringLiteral("Items without barcode: 1"));
    w.tap(w.newest(QStringLiteral("label-generate")));
    // The codes are made after the tap has returned, so the ids are read only when generating()
    // has ended.
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.screen->generating(); }));
    w.settle();
    // Tea and oil already have codes, so they must not show up among the generated ones.
    EXPECT_EQ(w.screen->generatedIds(), (std::vector<QString> { QStringLiteral("p-salt") }));
    EXPECT_EQ(w.notice(), QStringLiteral("1 barcodes created"));
    // The count is read anew after the codes are written and arrives on its own, hence a second
    // wait. Only then does the button to generate give way to the one that prints.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return w.text(QStringLiteral("label-missing-count")) == QStringLiteral("All items have a barcode"); }));
    EXPECT_EQ(w.newest(QStringLiteral("label-generate")), nullptr);
    EXPECT_NE(w.newest(QStringLiteral("label-generate-print")), nullptr);

    // Their labels: the print screen opens with exactly these products chosen.
    w.tap(w.newest(QStringLiteral("label-generate-print")));
    LabelPrintScreen* print = nullptr;
    for (QWidget* found : w.window.findChildren<QWidget*>(QStringLiteral("label-print-screen")))
        print = dynamic_cast<LabelPrintScreen*>(found);
    ASSERT_NE(print, nullptr);
    // The index is null until the products are read, and the preselected ids can be checked
    // against the list only after that.
    ASSERT_TRUE(test::processEventsUntil([&] { return print->picks().index() != nullptr; }));
    EXPECT_EQ(print->picks().order(), w.screen->generatedIds());
    // A negative position means the id is not in the index, so this is checked before the position
    // is used.
    ASSERT_TRUE(print->picks().index()->positionOf(QStringLiteral("p-salt")) >= 0);
    EXPECT_TRUE(print->picks().index()->at(print->picks().index()->positionOf(QStringLiteral("p-salt"))).hasBarcode());
}

// While the codes are made and when the count that follows them comes, only the card with the
// button is made again: a control of another card that holds the focus keeps it.
TEST(LabelSettingsScreen, TheFocusInAnotherCardOutlastsTheCodesAndTheirCount)
{
    SettingsScreenWindow w;
    w.open();
    // The card must show its count first, because the generate button is looked up right after and
    // goes away when nothing is missing.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.text(QStringLiteral("label-missing-count")).endsWith(u'1'); }));
    QWidget* generate = w.newest(QStringLiteral("label-generate"));
    ASSERT_NE(generate, nullptr);
    // The codes' answer waits for the loop: the keys below come while they are made.
    QTest::mouseClick(generate, Qt::LeftButton, {}, QPoint(generate->width() / 2, generate->height() / 2));
    // The click is sent directly and not with tap(), which settles: the codes could then be done
    // before the focus has moved.
    ASSERT_TRUE(w.screen->generating());
    // Walks up the parents to the card's name. Without a focused widget the loop does not run and
    // the answer is false.
    const auto inContentCard = [&](QWidget* widget) {
        for (QWidget* up = widget; up; up = up->parentWidget()) {
            if (up->objectName() == QStringLiteral("label-content-card"))
                return true;
        }
        return false;
    };
    // Back from the card with the button to the one before it, the names' language.
    for (int i = 0; i < 40 && !inContentCard(QApplication::focusWidget()); ++i) {
        // With no focus yet the key goes to the window itself. The loop ends after 40 presses, so
        // a focus chain that never reaches the card fails the check below instead of running
        // forever.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &w.window, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    // A QPointer turns null when its widget is deleted. That way a card made again is noticed even
    // if a new control got the focus in its place.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    ASSERT_TRUE(inContentCard(focused));
    // Checked again after the keys: had the codes been done by now, the rest would say nothing
    // about a focus held meanwhile.
    ASSERT_TRUE(w.screen->generating());

    ASSERT_TRUE(test::processEventsUntil([&] { return !w.screen->generating(); }));
    // The count's arrival is the second moment at which cards could be made again, so the focus is
    // looked at only after it.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return w.text(QStringLiteral("label-missing-count")) == QStringLiteral("All items have a barcode"); }));
    w.settle();
    EXPECT_EQ(w.notice(), QStringLiteral("1 barcodes created"));
    EXPECT_NE(w.newest(QStringLiteral("label-generate-print")), nullptr);
    ASSERT_FALSE(focused.isNull());
    // Not just alive but still focused: a card that was kept could have lost the focus to the new
    // one.
    EXPECT_EQ(QApplication::focusWidget(), focused.data());
}

TEST(LabelSettingsScreen, DensityIsStoredOnReleaseAndEveryOtherControlAtOnce)
{
    SettingsScreenWindow w;
    w.open();
    auto* slider = w.newest<QSlider>(QStringLiteral("label-density"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 8);
    // Holding the slider down is what makes the following positions a drag. The steps 9, 10 and 11
    // move the shown number but must not reach the store.
    slider->setSliderDown(true);
    for (const int step : { 9, 10, 11 })
        slider->setSliderPosition(step);
    w.settle();
    EXPECT_EQ(w.stored().density, 8) << "nothing is written while dragging";
    EXPECT_EQ(w.text(QStringLiteral("label-density-value")), QStringLiteral("11"));
    // Letting go is the one moment of writing: the last position, 11, is stored and the steps
    // before it are not.
    slider->setSliderDown(false);
    w.settle();
    EXPECT_EQ(w.stored().density, 11);

    // ESC/POS: rotation but no density.
    w.tap(w.newest(QStringLiteral("label-language-escpos")));
    // The language is stored at once, and the rows follow it: the density row goes while the
    // rotation row stays.
    EXPECT_EQ(w.stored().language, LabelLanguage::escpos);
    EXPECT_EQ(w.newest(QStringLiteral("label-density")), nullptr);
    ASSERT_NE(w.newest(QStringLiteral("label-rotate")), nullptr);
    w.tap(w.newest(QStringLiteral("label-rotate")));
    EXPECT_TRUE(w.stored().rotate180);

    w.tap(w.newest(QStringLiteral("label-columns-3")));
    EXPECT_EQ(w.stored().columns, 3);
    EXPECT_TRUE(w.newest<ui::KChoicePill>(QStringLiteral("label-columns-3"))->selected());

    // The content is copied before the tap, so the test holds whatever the flags' defaults are.
    const LabelContent before = w.stored().content;
    w.tap(w.newest(QStringLiteral("label-content-store")));
    EXPECT_EQ(w.stored().content.store, !before.store);
    EXPECT_EQ(w.stored().content.price, before.price) << "only the tapped flag changes";
    w.tap(w.newest(QStringLiteral("label-locale-en")));
    EXPECT_EQ(w.stored().nameLocale, QStringLiteral("en"));
    EXPECT_TRUE(w.newest<ui::KChoicePill>(QStringLiteral("label-locale-en"))->selected());
    // Through the design and barcode cards as well.
    w.tap(w.newest(QStringLiteral("label-design-bigPrice")));
    EXPECT_EQ(w.stored().design, LabelDesign::bigPrice);
    w.tap(w.newest(QStringLiteral("label-symbology-qr")));
    EXPECT_EQ(w.stored().symbology, LabelSymbology::qr);
    // 11 was stored under the first language and outlasts the change to ESC/POS, which shows no
    // density row, and the saves after it. A save made from the settings as they were at opening
    // would bring back 8.
    EXPECT_EQ(w.stored().density, 11) << "a save never undoes an earlier one";
}

TEST(LabelSettingsScreen, OpeningRepairsOwnCodesTheCloudRefused)
{
    SettingsScreenWindow w;
    {
        // A products row for p-oil with a reason for its refusal is what the screen has to find
        // when it opens. It goes in before open(), since nothing is tapped afterwards.
        OutboxCompanion row = OutboxCompanion::insert(QStringLiteral("products"), QStringLiteral("p-oil"), seededAt());
        row.rejectedReason = std::optional<QString>(QStringLiteral("conflict"));
        insert(w.app().db(), w.app().outbox(), row);
    }
    w.open();
    // The notice is the sign that the repair is over. It comes by itself after opening.
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.notice().isEmpty(); }));
    EXPECT_EQ(w.notice(), QStringLiteral("Barcode was created again — please print the label again"));
    // Read from the products table, so it is the stored code that is checked and not what the page
    // shows.
    const ProductRow oil = selectRows(w.app().db(), w.app().products(), QStringLiteral("WHERE id = 'p-oil'")).at(0);
    ASSERT_TRUE(oil.barcode);
    // A new code must differ from the refused one and still be a valid EAN-13, so clearing it or
    // storing any other text would fail.
    EXPECT_NE(*oil.barcode, kOwnCode);
    EXPECT_TRUE(barcode_generator::isValidEan13(*oil.barcode));
}

TEST(LabelSettingsScreen, ATestPrintPressedTwicePrintsOnceAndThePreviewFollowsTheLookOnly)
{
    tarlex::testing::LoopbackPrinter printer;
    SettingsScreenWindow w;
    w.useSettings(LabelSettings().copyWith({ .printer = rawPrinter(printer.id()) }));
    w.open();
    ASSERT_NE(w.screen->preview(), nullptr);
    // Exactly one render is the base for the count of 2 further down.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->preview()->renders() == 1; }));
    EXPECT_FALSE(w.screen->preview()->image().isNull());

    auto* test = w.newest<ui::AppButton>(QStringLiteral("label-test-print"));
    // The second click comes before the first job's end is waited for, while the test print is
    // still under way.
    QTest::mouseClick(test, Qt::LeftButton);
    QTest::mouseClick(test, Qt::LeftButton);
    // The printer's side and the screen finish separately. Both are waited for, so a second job
    // would have had its chance to start.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1 && !w.screen->testing(); }));
    w.settle();
    EXPECT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(w.notice(), QStringLiteral("Test label sent"));

    // Density does not change the look; the design does, once.
    w.useSettings(w.stored().copyWith({ .density = 12 }));
    w.useSettings(w.stored().copyWith({ .design = LabelDesign::shelf }));
    // Two changes were stored but just one render is added, so the total is 2. A render for the
    // density would make it 3.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->preview()->renders() == 2; }));
    w.settle();
    // Looked at again after settling, because a render that comes late would slip past the wait
    // above.
    EXPECT_EQ(w.screen->preview()->renders(), 2);
    EXPECT_EQ(w.text(QStringLiteral("label-design-hint")),
        QStringLiteral("Name and large price beside the barcode. From 50 mm wide; smaller labels look like Classic"));
}

// The visible widget of that name inside the open sheet.
QWidget* inSheet(SettingsScreenWindow& w, const QString& key)
{
    // Hidden sheets and hidden widgets are passed over, so a step that is not on show cannot be
    // clicked by its name. The answer is null when nothing visible fits.
    for (ui::AdaptiveSheet* sheet : w.window.findChildren<ui::AdaptiveSheet*>()) {
        if (!sheet->isVisible())
            continue;
        for (QWidget* widget : sheet->findChildren<QWidget*>(key)) {
            if (widget->isVisible())
                return widget;
        }
    }
    return nullptr;
}

// Answers false when the button is absent or disabled, so a test can stop at the step that failed.
// The click itself says nothing about its effect, which the callers check.
bool clickInSheet(SettingsScreenWindow& w, const QString& key)
{
    auto* button = qobject_cast<QAbstractButton*>(inSheet(w, key));
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    w.settle();
    return true;
}

// Selects and deletes what is there before typing, so a value the field came with does not mix
// with the new one. The keys go to the line edit inside the field, as real typing would.
void typeInSheet(SettingsScreenWindow& w, const QString& key, const QString& text)
{
    auto* field = qobject_cast<ui::KTextField*>(inSheet(w, key));
    ASSERT_NE(field, nullptr) << key.toStdString();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    w.settle();
}

// From the printer card through the add printer flow: a printer typed in by its address
// prints the sample label over its own connection before it is saved, and "Use as label
// printer" stores it in the label settings only; the receipt printers stay as they were.
TEST(LabelSettingsScreen, ThePrinterSheetTestsAndSavesTheLabelPrinterOnly)
{
    tarlex::testing::LoopbackPrinter printer;
    SettingsScreenWindow w;
    printing::SavedPrinter receipt = rawPrinter(QStringLiteral("network:192.0.2.9:9100"));
    receipt.label = QStringLiteral("Till");
    // A receipt printer is saved first, so there is something that a wrong save could overwrite or
    // drop.
    printing::savePrinterSettings(*w.kv, printing::PrinterSettings().upsert(receipt, true));
    const std::optional<nlohmann::ordered_json> receipts = w.kv->preferences().printerSettings().get();
    // 50 mm differs from the default of 40, so the size in the printed job shows that the stored
    // settings were used.
    w.useSettings(LabelSettings().copyWith({ .widthMm = 50.0 }));
    w.open();

    w.tap(w.newest(QStringLiteral("label-choose-printer")));
    // The way to type in an address is not there right after the tap, so it is waited for.
    ASSERT_TRUE(test::processEventsUntil([&] { return inSheet(w, QStringLiteral("printer-manual-ip")) != nullptr; }));
    ASSERT_TRUE(clickInSheet(w, QStringLiteral("printer-manual-ip")));
    // Address and port are those the test's printer listens on. Together they must give the same
    // id as printer.id(), which is checked after saving.
    typeInSheet(w, QStringLiteral("printer-host"), QStringLiteral("127.0.0.1"));
    typeInSheet(w, QStringLiteral("printer-port"), QString::number(printer.port()));
    ASSERT_TRUE(clickInSheet(w, QStringLiteral("printer-manual-next")));
    ASSERT_NE(inSheet(w, QStringLiteral("printer-candidate")), nullptr);
    bool hinted = false;
    // The hint is found by its text among the candidate's labels.
    for (QLabel* label : inSheet(w, QStringLiteral("printer-candidate"))->findChildren<QLabel*>())
        hinted = hinted || label->text() == QStringLiteral("Print a test label first, then save.");
    EXPECT_TRUE(hinted);

    // The test: the stored size with the language this printer would get, not yet stored.
    ASSERT_TRUE(clickInSheet(w, QStringLiteral("candidate-test-print")));
    // The wait gets 15 seconds here. The connection's end means the job is complete and can be
    // read.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }, 15000));
    const testing::TsplRead read = testing::readTspl(printer.jobs.at(0));
    ASSERT_TRUE(read.wellFormed);
    // The width comes from the stored settings and 30 is the default height.
    EXPECT_EQ(read.header.value(0), QStringLiteral("SIZE 50 mm,30 mm"));
    ASSERT_EQ(read.rows.size(), 1u);
    const std::optional<testing::Decoded> code = testing::zxingDecode(read.rows[0].bitmap);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text, sampleLabelBarcode());
    // The job has been printed, yet no printer is stored: testing alone must not choose one.
    EXPECT_EQ(w.stored().printer, std::nullopt);
    // The printer can be done before the sheet knows it. The banner may not exist yet, so it is
    // checked for null on each try.
    ASSERT_TRUE(test::processEventsUntil([&] {
        auto* sent = qobject_cast<ui::AppBanner*>(inSheet(w, QStringLiteral("test-sent")));
        return sent && sent->messageLabel()->text() == QStringLiteral("Test label sent");
    }));
    w.grab(QStringLiteral("label-printer-sheet-en"));

    ASSERT_TRUE(clickInSheet(w, QStringLiteral("candidate-save")));
    ASSERT_TRUE(test::processEventsUntil([&] { return w.stored().printer.has_value(); }, 5000));
    w.settle();
    const LabelSettings stored = w.stored();
    EXPECT_EQ(stored.printer->id, printer.id());
    // TSPL comes with the raw printer, while the width of 50 stored before stays: the save changes
    // what belongs to the printer and keeps the label's size.
    EXPECT_EQ(stored.language, LabelLanguage::tspl);
    EXPECT_EQ(stored.widthMm, 50.0);
    EXPECT_EQ(inSheet(w, QStringLiteral("printer-candidate")), nullptr) << "the sheet has closed";
    // The name the card shows is not fixed here. It is read once and put into the expected notice,
    // so the card and the notice have to agree.
    const QString name = w.text(QStringLiteral("label-printer-name"));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_NE(name, QStringLiteral("No label printer chosen yet"));
    EXPECT_EQ(w.notice(), QStringLiteral("Saved — labels now come out of %1.").arg(name));
    EXPECT_EQ(w.newest(QStringLiteral("label-printer-banner")), nullptr);
    // Equal to the JSON taken at the start, so the receipt printer kept its place with nothing
    // added beside it.
    EXPECT_EQ(w.kv->preferences().printerSettings().get(), receipts);
}

TEST(LabelPreviewLook, OnlyWhatIsDrawnCounts)
{
    const LabelData data { QStringLiteral("Tea"), QStringLiteral("1,000"), QStringLiteral("5901234123457"), QString(),
        std::nullopt, std::nullopt };
    const LabelSettings base;
    // The look is one number worked out from the settings and the data. An equal number means the
    // picture would be the same.
    const size_t look = labelPreviewLook(base, data);
    // Language, gap, density, rotation and columns all change in one go and the look must stay
    // equal. They affect how a label is printed, not how a single one is drawn.
    EXPECT_EQ(
        labelPreviewLook(
            base.copyWith(
                { .language = LabelLanguage::escpos, .gapMm = 4.0, .density = 3, .rotate180 = true, .columns = 2 }),
            data),
        look);
    // The design, the size and the data's price are changed one at a time from the same base, so
    // each is shown to count by itself.
    EXPECT_NE(labelPreviewLook(base.copyWith({ .design = LabelDesign::bigPrice }), data), look);
    EXPECT_NE(labelPreviewLook(base.copyWith({ .widthMm = 50.0 }), data), look);
    LabelData other = data;
    other.price = QStringLiteral("2,000");
    EXPECT_NE(labelPreviewLook(base, other), look);
    // The width is 6 for each millimetre, held to the room given: 10 mm gives 60 and 100 mm gives
    // 600 within 800, but with 400 to spare the same 100 mm gives 400.
    EXPECT_EQ(labelPreviewWidth(10, 800), 60);
    EXPECT_EQ(labelPreviewWidth(100, 800), 600);
    EXPECT_EQ(labelPreviewWidth(100, 400), 400);
}

TEST(LabelSettingsScreen, ArabicGrab)
{
    SettingsScreenWindow w("ar");
    w.open();
    // The grabs are taken once the preview is rendered and the page has settled, so they show the
    // finished page from right to left.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->preview() && w.screen->preview()->renders() >= 1; }));
    w.settle();
    w.grab(QStringLiteral("label-settings-screen-ar"));
    QWidget* design = w.newest(QStringLiteral("label-design-card"));
    // saveScreenGrab gets a reference, so a missing card has to end the test before it is
    // dereferenced.
    ASSERT_NE(design, nullptr);
    tarlex::testing::saveScreenGrab(*design, QStringLiteral("label-design-picker-ar"));
}

} // namespace
} // namespace tarlex::labels::label_settings_screen_test
