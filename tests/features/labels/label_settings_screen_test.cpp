#include "label_window.h"

#include "core/catalog/barcode_generator.h"
#include "data/db/generated/local_tables.g.h"
#include "features/labels/view/label_design_cards.h"
#include "features/labels/view/label_preview.h"
#include "features/labels/view/label_settings_rows.h"
#include "features/labels/view/label_settings_screen.h"
#include "support/loopback_printer.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"

#include <QLineEdit>

namespace tarlex::labels::label_settings_screen_test {
namespace {

using label_window::LabelWindow;
using label_window::PrintParts;
using label_window::rawPrinter;
using label_window::seededAt;

const QString kOwnCode = QStringLiteral("9912345678904");

void seedCatalog(AppDatabase& app)
{
    for (const auto& [id, code] : { std::pair { "p-tea", "5901234123457" }, std::pair { "p-salt", "" },
             std::pair { "p-oil", "9912345678904" } }) {
        ProductsCompanion product = ProductsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), seededAt(), seededAt());
        product.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromLatin1(id) } };
        if (*code)
            product.barcode = std::optional<QString>(QString::fromLatin1(code));
        insert(app.db(), app.products(), product);
    }
}

class SettingsScreenWindow : public PrintParts, public LabelWindow {
public:
    explicit SettingsScreenWindow(const char* locale = "en", std::function<void(AppDatabase&)> seed = seedCatalog)
        : LabelWindow("OWNER", locale, seed, { serviceOverride() })
    {
        kv = container->read(kvRepositoryProvider);
    }
    LabelSettingsScreen* open()
    {
        window.resize(800, 2600);
        screen = show(new LabelSettingsScreen(*container, nullptr, &window));
        settle();
        return screen;
    }
    void useSettings(const LabelSettings& settings)
    {
        saveLabelSettings(*kv, settings);
        settle();
    }
    LabelSettings stored() { return loadLabelSettings(*kv); }
    // The newest widget of that name: cards are made again with every change.
    template <class W = QWidget> W* newest(const QString& name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<W*> all = window.findChildren<W*>(name);
        return all.isEmpty() ? nullptr : all.back();
    }
    void tap(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        settle();
    }
    QString text(const QString& name) { return newest<QLabel>(name) ? newest<QLabel>(name)->text() : QString(); }

    std::shared_ptr<KvRepository> kv;
    LabelSettingsScreen* screen = nullptr;
};

TEST(LabelSettingsScreen, ThePrinterCardSaysWhatIsMissingForTheLanguage)
{
    SettingsScreenWindow w;
    w.open();
    EXPECT_EQ(w.text(QStringLiteral("label-printer-name")), QStringLiteral("No label printer chosen yet"));
    EXPECT_NE(w.newest(QStringLiteral("label-printer-banner")), nullptr);
    EXPECT_EQ(w.newest<ui::AppButton>(QStringLiteral("label-choose-printer"))->variant(), ui::AppButtonVariant::primary);
    ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->preview() && w.screen->preview()->renders() >= 1; }));
    w.settle();
    w.grab(QStringLiteral("label-settings-screen-en"));
    tarlex::testing::saveScreenGrab(*w.newest(QStringLiteral("label-design-card")), QStringLiteral("label-design-picker-en"));

    w.tap(w.newest(QStringLiteral("label-language-pdf")));
    EXPECT_EQ(w.stored().language, LabelLanguage::pdf);
    EXPECT_EQ(w.text(QStringLiteral("label-printer-name")), QStringLiteral("Device print dialog"));
    EXPECT_EQ(w.newest(QStringLiteral("label-printer-banner")), nullptr);
    EXPECT_EQ(w.newest<ui::AppButton>(QStringLiteral("label-choose-printer"))->variant(), ui::AppButtonVariant::secondary);
    // PDF has neither density nor rotation.
    EXPECT_EQ(w.newest(QStringLiteral("label-density")), nullptr);
    EXPECT_EQ(w.newest(QStringLiteral("label-rotate")), nullptr);
}

TEST(LabelSettingsScreen, AnA4SheetDropsTheRawPrinterAndOnlyPdfCanBePicked)
{
    SettingsScreenWindow w;
    w.useSettings(LabelSettings().copyWith({ .printer = rawPrinter(QStringLiteral("network:192.0.2.7:9100")) }));
    w.open();
    EXPECT_NE(w.newest(QStringLiteral("label-density")), nullptr);
    // The sheet list's second row is A4 · 3 × 8.
    QWidget* sheet = w.newest(QStringLiteral("label-sheet"));
    ASSERT_NE(sheet, nullptr);
    w.tap(sheet->findChild<QWidget*>(QStringLiteral("choice-1")));
    const LabelSettings stored = w.stored();
    EXPECT_EQ(stored.sheet, LabelSheet::a4_3x8);
    EXPECT_EQ(stored.language, LabelLanguage::pdf);
    EXPECT_EQ(stored.printer, std::nullopt);
    EXPECT_EQ(w.text(QStringLiteral("label-printer-name")), QStringLiteral("Device print dialog"));
    EXPECT_FALSE(w.newest(QStringLiteral("label-language-tspl"))->isEnabled());
    EXPECT_TRUE(w.newest(QStringLiteral("label-language-pdf"))->isEnabled());
    EXPECT_EQ(w.newest(QStringLiteral("label-preset-40x30")), nullptr);
    EXPECT_EQ(w.newest(QStringLiteral("label-width")), nullptr);
    auto* card = w.newest<ui::SectionCard>(QStringLiteral("label-preview-card"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->findChildren<QLabel*>().size() > 0);
    bool subtitle = false;
    for (QLabel* label : card->findChildren<QLabel*>())
        subtitle = subtitle || label->text() == QStringLiteral("True proportions · 33.9 × 63.5 mm");
    EXPECT_TRUE(subtitle);
}

TEST(LabelSettingsScreen, SizeFieldsStoreOnlyNumbersWithinTheirRange)
{
    SettingsScreenWindow w;
    w.open();
    auto* width = w.newest<QLineEdit>(QStringLiteral("label-width"));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->text(), QStringLiteral("40"));
    EXPECT_TRUE(w.newest<ui::KChoicePill>(QStringLiteral("label-preset-40x30"))->selected());
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("52,5"));
    w.settle();
    EXPECT_EQ(w.stored().widthMm, 52.5);
    EXPECT_TRUE(width->hasFocus()) << "the field being typed in stays";
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("130"));
    w.settle();
    EXPECT_EQ(width->text(), QStringLiteral("130"));
    EXPECT_EQ(w.stored().widthMm, 52.5);
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("abc"));
    EXPECT_EQ(width->text(), QStringLiteral("130")) << "letters are not let in";
    w.newest<QLineEdit>(QStringLiteral("label-gap"))->setFocus();
    w.settle();
    EXPECT_EQ(width->text(), QStringLiteral("52.5"));
    // Once the focus left the fields, no preset is chosen after a custom width.
    w.newest<QLineEdit>(QStringLiteral("label-gap"))->clearFocus();
    w.settle();
    EXPECT_FALSE(w.newest<ui::KChoicePill>(QStringLiteral("label-preset-40x30"))->selected());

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
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.screen->generating(); }));
    w.settle();
    EXPECT_EQ(w.screen->generatedIds(), (std::vector<QString> { QStringLiteral("p-salt") }));
    EXPECT_EQ(w.notice(), QStringLiteral("1 barcodes created"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return w.text(QStringLiteral("label-missing-count")) == QStringLiteral("All items have a barcode"); }));
    EXPECT_EQ(w.newest(QStringLiteral("label-generate")), nullptr);
    EXPECT_NE(w.newest(QStringLiteral("label-generate-print")), nullptr);
}

TEST(LabelSettingsScreen, OpeningRepairsOwnCodesTheCloudRefused)
{
    SettingsScreenWindow w;
    {
        OutboxCompanion row = OutboxCompanion::insert(QStringLiteral("products"), QStringLiteral("p-oil"), seededAt());
        row.rejectedReason = std::optional<QString>(QStringLiteral("conflict"));
        insert(w.app().db(), w.app().outbox(), row);
    }
    w.open();
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.notice().isEmpty(); }));
    EXPECT_EQ(w.notice(), QStringLiteral("Barcode was created again — please print the label again"));
    const ProductRow oil
        = selectRows(w.app().db(), w.app().products(), QStringLiteral("WHERE id = 'p-oil'")).at(0);
    ASSERT_TRUE(oil.barcode);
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
    ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->preview()->renders() == 1; }));
    EXPECT_FALSE(w.screen->preview()->image().isNull());

    auto* test = w.newest<ui::AppButton>(QStringLiteral("label-test-print"));
    QTest::mouseClick(test, Qt::LeftButton);
    QTest::mouseClick(test, Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1 && !w.screen->testing(); }));
    w.settle();
    EXPECT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(w.notice(), QStringLiteral("Test label sent"));

    // Density does not change the look; the design does, once.
    w.useSettings(w.stored().copyWith({ .density = 12 }));
    w.useSettings(w.stored().copyWith({ .design = LabelDesign::shelf }));
    ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->preview()->renders() == 2; }));
    w.settle();
    EXPECT_EQ(w.screen->preview()->renders(), 2);
    EXPECT_EQ(w.text(QStringLiteral("label-design-hint")), QStringLiteral("Name and large price beside the barcode. From 50 mm wide; smaller labels look like Classic"));
}

TEST(LabelPreviewLook, OnlyWhatIsDrawnCounts)
{
    const LabelData data { QStringLiteral("Tea"), QStringLiteral("1,000"), QStringLiteral("5901234123457"), QString(),
        std::nullopt, std::nullopt };
    const LabelSettings base;
    const size_t look = labelPreviewLook(base, data);
    EXPECT_EQ(labelPreviewLook(base.copyWith({ .language = LabelLanguage::escpos, .gapMm = 4.0, .density = 3,
                                   .rotate180 = true, .columns = 2 }),
                  data),
        look);
    EXPECT_NE(labelPreviewLook(base.copyWith({ .design = LabelDesign::bigPrice }), data), look);
    EXPECT_NE(labelPreviewLook(base.copyWith({ .widthMm = 50.0 }), data), look);
    LabelData other = data;
    other.price = QStringLiteral("2,000");
    EXPECT_NE(labelPreviewLook(base, other), look);
    EXPECT_EQ(labelPreviewWidth(10, 800), 60);
    EXPECT_EQ(labelPreviewWidth(100, 800), 600);
    EXPECT_EQ(labelPreviewWidth(100, 400), 400);
}

TEST(LabelSettingsScreen, ArabicGrab)
{
    SettingsScreenWindow w("ar");
    w.open();
    ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->preview() && w.screen->preview()->renders() >= 1; }));
    w.settle();
    w.grab(QStringLiteral("label-settings-screen-ar"));
    QWidget* design = w.newest(QStringLiteral("label-design-card"));
    ASSERT_NE(design, nullptr);
    tarlex::testing::saveScreenGrab(*design, QStringLiteral("label-design-picker-ar"));
}

} // namespace
} // namespace tarlex::labels::label_settings_screen_test
