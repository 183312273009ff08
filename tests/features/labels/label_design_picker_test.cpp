/*
 * Runs the label design card, the symbology card and the label preview in real windows and checks
 * layout, saved settings and background rendering. A test builds a CardWindow, shows one widget in
 * it, which waits until the window is at rest, then clicks or changes settings and reads the
 * results by object name. Saves go through a function that changes the window's stored settings
 * and counts the calls, but leaves the shown card as it is. Preview tests wait on the render
 * count, because renders finish on a worker thread, and a scripted renderer can hold or fail them
 * at a chosen moment.
 */
#include "features/labels/view/label_design_cards.h"
#include "features/labels/view/label_preview.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/wrap_layout.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <QThread>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tarlex::labels::label_design_picker_test {
namespace {

// A window with the catalogue, theme and direction of one language, and the settings that
// the cards' saves change, as the settings screen would store them.
class CardWindow {
public:
    // The scope and the layout are created with the window as parent, so it owns them. Theme,
    // direction and reduced motion are set before a card is added, so a card is built under its
    // final conditions.
    explicit CardWindow(const char* locale = "en", int width = 800)
    {
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(locale));
        new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        window.setLayoutDirection(QByteArray(locale) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare height below. show() inserts at index 0, above it, so a card
        // sits at the top at its own height.
        layout->addStretch(1);
        window.resize(width, 900);
    }
    ~CardWindow()
    {
        // Only direct children are listed, since each deletes its own descendants and a recursive
        // list would come to hold pointers already freed. Deleting them here, with the drain after
        // it, handles what they post while the window and the settings still exist.
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    // The returned function captures this window object, so it must not be called after the window
    // is gone. Each change is applied to the current stored settings, so a second save keeps what
    // the first one set.
    LabelSave saver()
    {
        return [this](std::function<LabelSettings(LabelSettings)> change) {
            stored = change(stored);
            ++saves;
        };
    }
    // Adding the widget to the layout makes the window its parent and owner; the returned pointer
    // is valid only while the CardWindow lives. Sizes and positions can be read afterwards,
    // because the layout has run by then.
    template <class W> W* show(W* widget)
    {
        static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, widget);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        return widget;
    }
    void settle()
    {
        test::drainEvents();
        EXPECT_TRUE(test::stepDone()) << "the window never came to rest";
        // Objects released with deleteLater can stay alive until control returns to an outer event
        // loop, which does not happen inside a test. They are deleted here explicitly, and the
        // second drain handles events those deletions post.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::drainEvents();
    }
    // Returns null when no child of that type has the name, so the object names set by the cards
    // are part of what these tests depend on.
    template <class W = QWidget> W* find(const QString& name) const { return window.findChild<W*>(name); }

    LabelSettings stored;
    int saves = 0;
    // Declared last and therefore destroyed first, while the settings that saver() writes to still
    // exist.
    QWidget window;
};

// The design tiles' rows, top to bottom, each as the number of tiles in it.
std::vector<int> tileRows(const CardWindow& w)
{
    // Tiles with the same y count as one row, and the map keeps its keys sorted, which gives the
    // order top to bottom. Tiles at y 0, 0, 90 and 90 give { 2, 2 }.
    std::map<int, int> rows;
    for (const char* name : { "classic", "bigPrice", "barcodeOnly", "shelf" })
        ++rows[w.find(QStringLiteral("label-design-") + QLatin1String(name))->y()];
    std::vector<int> counts;
    for (const auto& [y, count] : rows)
        counts.push_back(count);
    return counts;
}

TEST(LabelDesignCard, TilesRunFourInARowFrom520AndTwoByTwoBelow)
{
    CardWindow probe("en", 800);
    probe.show(makeLabelDesignCard(probe.stored, probe.saver(), &probe.window));
    // What the card's padding takes of the window's width.
    const int padding = 800 - probe.find(QStringLiteral("label-design-tiles"))->width();
    struct Case {
        int tilesWidth;
        std::vector<int> rows;
    };
    // 519 and 520 lie on the two sides of the switch, so moving it by one pixel fails a case.
    for (const Case& c : { Case { 360, { 2, 2 } }, Case { 519, { 2, 2 } }, Case { 520, { 4 } }, Case { 760, { 4 } } }) {
        SCOPED_TRACE(c.tilesWidth);
        CardWindow w("en", c.tilesWidth + padding);
        w.show(makeLabelDesignCard(w.stored, w.saver(), &w.window));
        // Confirms that the padding measured at 800 also holds at this width; otherwise the row
        // counts would be checked for the wrong tile width.
        ASSERT_EQ(w.find(QStringLiteral("label-design-tiles"))->width(), c.tilesWidth);
        EXPECT_EQ(tileRows(w), c.rows);
        // Equal tiles with 8 between them fill the row.
        const int perRow = c.rows.front();
        QWidget* first = w.find(QStringLiteral("label-design-classic"));
        QWidget* second = w.find(QStringLiteral("label-design-bigPrice"));
        // (Half pixels go to one tile or the other.)
        EXPECT_NEAR(first->width(), second->width(), 1);
        // Four tiles in 520 have three gaps: (520 - 24) / 4 = 124. Two in 360 have one: (360 - 8)
        // / 2 = 176.
        EXPECT_NEAR(first->width(), (c.tilesWidth - (perRow - 1) * 8) / perRow, 1);
        // The distance between the left edges less a tile's width is the gap: tiles 124 wide at x
        // 0 and 132 leave 8. This needs both tiles to be in the same row.
        EXPECT_NEAR(std::abs(second->x() - first->x()) - std::min(first->width(), second->width()), 8, 1);
        // The schematic keeps its 4 : 3 box, the name under it.
        EXPECT_EQ(first->height(), first->heightForWidth(first->width()));
    }
}

TEST(LabelDesignCard, ATapSavesTheDesignAndTheCardNamesItsHintAndFrame)
{
    CardWindow w;
    w.show(makeLabelDesignCard(w.stored, w.saver(), &w.window));
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("label-design-hint"))->text(),
        QStringLiteral("Name on top, barcode in the middle, price below"));
    EXPECT_TRUE(w.find<LabelDesignTile>(QStringLiteral("label-design-classic"))->selected());
    EXPECT_FALSE(w.find<LabelDesignTile>(QStringLiteral("label-design-shelf"))->selected());
    EXPECT_EQ(w.find(QStringLiteral("label-design-shelf"))->accessibleName(), QStringLiteral("Shelf"));

    QTest::mouseClick(w.find(QStringLiteral("label-design-shelf")), Qt::LeftButton);
    EXPECT_EQ(w.stored.design, LabelDesign::shelf);
    // This save must build on the one before: the second card below still expects the shelf design
    // after the border was switched on.
    QTest::mouseClick(w.find(QStringLiteral("label-border")), Qt::LeftButton);
    EXPECT_TRUE(w.stored.border);
    EXPECT_EQ(w.saves, 2);

    // The card made again for the stored settings marks the new design with its hint.
    CardWindow again;
    again.stored = w.stored;
    again.show(makeLabelDesignCard(again.stored, again.saver(), &again.window));
    EXPECT_TRUE(again.find<LabelDesignTile>(QStringLiteral("label-design-shelf"))->selected());
    EXPECT_EQ(again.find<QLabel>(QStringLiteral("label-design-hint"))->text(),
        QStringLiteral("Name and large price beside the barcode. From 50 mm wide; smaller labels look like Classic"));
}

TEST(LabelDesignCard, TheSchematicIsDrawnLeftToRightInArabicToo)
{
    CardWindow en("en");
    CardWindow ar("ar");
    for (CardWindow* w : { &en, &ar })
        w->show(makeLabelDesignCard(w->stored, w->saver(), &w->window));
    for (const char* name : { "classic", "bigPrice", "barcodeOnly", "shelf" }) {
        SCOPED_TRACE(name);
        QWidget* left = en.find(QStringLiteral("label-design-") + QLatin1String(name));
        QWidget* right = ar.find(QStringLiteral("label-design-") + QLatin1String(name));
        // Images of different sizes never compare equal, so a size difference is reported here
        // first, apart from a difference in the drawing.
        ASSERT_EQ(left->size(), right->size());
        // Only the drawing: the names differ by language.
        const QRect drawing(0, 0, left->width(), left->width() * 3 / 4);
        EXPECT_EQ(left->grab(drawing).toImage(), right->grab(drawing).toImage());
    }
    tarlex::testing::saveScreenGrab(
        *ar.find(QStringLiteral("label-design-card")), QStringLiteral("label-design-card-ar"));
}

TEST(LabelSymbologyCard, PillsWrapWhenNarrowAndEachTypeSavesWithItsHint)
{
    struct Case {
        const char* name;
        LabelSymbology symbology;
        const char* hint;
    };
    const Case cases[] = {
        { "auto", LabelSymbology::auto_, "EAN-13 when the code is 13 valid digits, otherwise Code 128" },
        { "ean13", LabelSymbology::ean13, "If the code doesn't fit, Code 128 is used for that label" },
        { "code128", LabelSymbology::code128, "Works for any code" },
        { "qr", LabelSymbology::qr, "Only a 2D scanner or a phone camera can read it" },
    };
    // Each type starts from default settings in a new window, so no case depends on the click of
    // another. The hint and the selected pill are read from a second card built from the saved
    // settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWindow w;
        w.show(makeLabelSymbologyCard(w.stored, w.saver(), &w.window));
        QTest::mouseClick(w.find(QStringLiteral("label-symbology-") + QLatin1String(c.name)), Qt::LeftButton);
        EXPECT_EQ(w.stored.symbology, c.symbology);
        CardWindow shown;
        shown.stored = w.stored;
        shown.show(makeLabelSymbologyCard(shown.stored, shown.saver(), &shown.window));
        EXPECT_EQ(shown.find<QLabel>(QStringLiteral("label-symbology-hint"))->text(), QString::fromUtf8(c.hint));
        EXPECT_TRUE(
            shown.find<ui::KChoicePill>(QStringLiteral("label-symbology-") + QLatin1String(c.name))->selected());
    }

    CardWindow narrow("en", 220);
    narrow.show(makeLabelSymbologyCard(narrow.stored, narrow.saver(), &narrow.window));
    QWidget* pills = narrow.find(QStringLiteral("label-symbology-pills"));
    // The cast gives null if the pills use another kind of layout, and the assertion then stops
    // the test before runCount() is called.
    auto* wrap = dynamic_cast<ui::WrapLayout*>(pills->layout());
    ASSERT_NE(wrap, nullptr);
    EXPECT_GT(wrap->runCount(pills->width()), 1);
    // Every pill stays inside the card.
    for (const char* name : { "auto", "ean13", "code128", "qr" }) {
        QWidget* pill = narrow.find(QStringLiteral("label-symbology-") + QLatin1String(name));
        EXPECT_LE(pill->geometry().right(), pills->width()) << name;
    }
    QTest::mouseClick(narrow.find(QStringLiteral("label-digits")), Qt::LeftButton);
    EXPECT_FALSE(narrow.stored.showDigits);
}

// Only the code varies, so two previews given the same code can differ only through their
// settings.
LabelData sampleData(const QString& code)
{
    return { QStringLiteral("Tea"), QStringLiteral("1,000 IQD"), code, QStringLiteral("Shop"), std::nullopt,
        std::nullopt };
}

// Waits until at least this many renders have been counted since the preview was made and none is
// running. Both parts matter: the count alone could be reached while a newer render is still under
// way. More renders than asked also pass, so a test that needs an exact number checks renders()
// itself.
bool renderedOnce(LabelPreview* preview, int renders)
{
    return test::processEventsUntil([&] { return preview->renders() >= renders && !preview->rendering(); });
}

TEST(LabelPreview, ACodeThatIsNoEan13ShowsTheFallbackLineOnlyWhileTheBarcodeIsPrinted)
{
    CardWindow w;
    const LabelSettings ean13 = LabelSettings().copyWith({ .symbology = LabelSymbology::ean13 });
    // This code is a valid EAN-13: the weighted sum of its first twelve digits is 17 + 3 × 22 =
    // 83, and the last digit, 7, brings it to 90.
    auto* preview = w.show(new LabelPreview(ean13, sampleData(QStringLiteral("5901234123457")), &w.window));
    ASSERT_TRUE(renderedOnce(preview, 1));
    w.settle();
    auto* note = w.find<QLabel>(QStringLiteral("label-preview-note"));
    EXPECT_FALSE(preview->barcodeFallback());
    EXPECT_FALSE(note->isVisible());

    preview->setLabel(ean13, sampleData(QStringLiteral("ABC-12")));
    ASSERT_TRUE(renderedOnce(preview, 2));
    w.settle();
    EXPECT_TRUE(preview->barcodeFallback());
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("The code doesn't fit EAN-13 — Code 128 is used for this label"));

    // The code still does not fit, and only the barcode is switched off, so the line must go
    // because no barcode is printed.
    LabelContent noBarcode = ean13.content;
    noBarcode.barcode = false;
    preview->setLabel(ean13.copyWith({ .content = noBarcode }), sampleData(QStringLiteral("ABC-12")));
    ASSERT_TRUE(renderedOnce(preview, 3));
    w.settle();
    EXPECT_FALSE(note->isVisible());
}

TEST(LabelPreview, TheBoxHasTheCellsProportionsAndSixPerMillimetre)
{
    CardWindow w("en", 800);
    auto* preview = w.show(new LabelPreview(LabelSettings().copyWith({ .widthMm = 50.0, .heightMm = 30.0 }),
        sampleData(QStringLiteral("5901234123457")), &w.window));
    ASSERT_TRUE(renderedOnce(preview, 1));
    w.settle();
    // 50 × 30 mm: at most 300 wide (6 per mm), so 180 high; in 150 only 90.
    EXPECT_EQ(preview->height(), preview->heightForWidth(preview->width()));
    // Both widths are above the 300 limit, so the extra room must not make the box any taller.
    EXPECT_EQ(preview->heightForWidth(800), preview->heightForWidth(1000));
    // Taking the difference of two heights cancels whatever the widget adds around the box at a
    // fixed height, leaving 180 - 90.
    EXPECT_EQ(preview->heightForWidth(800) - preview->heightForWidth(150), 90);
    // The image is the label in printer dots, of the same proportions.
    EXPECT_NEAR(double(preview->image().width()) / preview->image().height(), 50.0 / 30.0, 0.05);
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("label-preview-en"));

    // A 100 mm label in a narrow window is as wide as the window allows, still 5 : 3.
    CardWindow narrow("en", 400);
    auto* wide = narrow.show(new LabelPreview(LabelSettings().copyWith({ .widthMm = 100.0, .heightMm = 60.0 }),
        sampleData(QStringLiteral("5901234123457")), &narrow.window));
    // The limit here would be 600 wide, so both widths are below it: 400 gives 240 high, 200 gives
    // 120, a difference of 120.
    EXPECT_EQ(wide->heightForWidth(400) - wide->heightForWidth(200), 120);
    EXPECT_EQ(wide->height(), wide->heightForWidth(400));
}

// A renderer that counts its calls, remembers the designs it was asked for and can be told to
// wait or to fail.
struct ScriptedRenderer {
    // Guards the designs, which a worker thread appends to while the test thread reads them.
    std::mutex lock;
    std::vector<LabelDesign> designs;
    std::atomic<bool> hold { false };
    std::atomic<bool> fail { false };

    // The returned function uses this object, so the script must outlive every render started with
    // it.
    LabelRenderer renderer()
    {
        return [this](const LabelSettings& settings, const LabelData& data) {
            // Holding blocks the worker before the design is recorded, so asked() does not show a
            // held render until it is released.
            while (hold.load())
                QThread::msleep(2);
            {
                std::lock_guard<std::mutex> guard(lock);
                designs.push_back(settings.design);
            }
            // Thrown after the design is recorded, so a failed call can still be seen in asked().
            if (fail.load())
                throw std::runtime_error("kaputt");
            return renderLabel(settings, data);
        };
    }
    std::vector<LabelDesign> asked()
    {
        std::lock_guard<std::mutex> guard(lock);
        return designs;
    }
};

TEST(LabelPreview, ABurstOfChangesRendersTheOneInProgressAndTheNewestOnly)
{
    CardWindow w;
    ScriptedRenderer script;
    // Set before the preview exists, so that its first render cannot finish before the changes
    // below arrive.
    script.hold = true;
    auto* preview = w.show(
        new LabelPreview(LabelSettings(), sampleData(QStringLiteral("5901234123457")), &w.window, script.renderer()));
    // While the first render is held, the designs are dragged through.
    for (const LabelDesign design : { LabelDesign::bigPrice, LabelDesign::barcodeOnly, LabelDesign::shelf })
        preview->setLabel(LabelSettings().copyWith({ .design = design }), sampleData(QStringLiteral("5901234123457")));
    // Settings that do not change the look ask for nothing.
    preview->setLabel(LabelSettings().copyWith({ .density = 3, .rotate180 = true, .design = LabelDesign::shelf }),
        sampleData(QStringLiteral("5901234123457")));
    script.hold = false;
    ASSERT_TRUE(renderedOnce(preview, 2));
    w.settle();
    // Classic is the default design, which the first render was started with. The two designs in
    // between were replaced while it was held and never reach the renderer.
    EXPECT_EQ(script.asked(), (std::vector<LabelDesign> { LabelDesign::classic, LabelDesign::shelf }));
    // The wait above also accepts a higher count, so this line is what rules out a third render
    // for density and rotation.
    EXPECT_EQ(preview->renders(), 2);
}

TEST(LabelPreview, AFailedRenderLogsItKeepsTheLastImageAndALaterChangeRendersAgain)
{
    CardWindow w;
    ScriptedRenderer script;
    auto* preview = w.show(
        new LabelPreview(LabelSettings(), sampleData(QStringLiteral("5901234123457")), &w.window, script.renderer()));
    ASSERT_TRUE(renderedOnce(preview, 1));
    const QImage first = preview->image();
    ASSERT_FALSE(first.isNull());

    // A Qt message handler is a plain function pointer, so the lambda cannot capture anything and
    // the list has to be static. It is cleared because it would keep its entries if the test ran
    // again in the same process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged.push_back(message); });
    script.fail = true;
    preview->setLabel(
        LabelSettings().copyWith({ .design = LabelDesign::bigPrice }), sampleData(QStringLiteral("5901234123457")));
    // A failed render does not raise renders(), so the wait watches for the second recorded call
    // and the end of rendering instead.
    ASSERT_TRUE(test::processEventsUntil([&] { return script.asked().size() == 2 && !preview->rendering(); }));
    w.settle();
    qInstallMessageHandler(previous);
    // The handler collects messages of any type, so one unrelated line logged in this stretch
    // would also fail the check.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.front().startsWith(QStringLiteral("Etikettenvorschau: "))) << logged.front().toStdString();
    EXPECT_EQ(preview->image(), first);
    EXPECT_EQ(preview->renders(), 1);

    script.fail = false;
    preview->setLabel(
        LabelSettings().copyWith({ .design = LabelDesign::barcodeOnly }), sampleData(QStringLiteral("5901234123457")));
    // The renderer has now been called three times, but the failed call does not count, so the
    // total is 2.
    ASSERT_TRUE(renderedOnce(preview, 2));
    EXPECT_NE(preview->image(), first);
}

TEST(LabelPreview, APreviewClosedDuringItsRenderDropsTheResult)
{
    // Declared outside the block so that it outlives the window, since the worker still uses it
    // after the preview is gone.
    ScriptedRenderer script;
    script.hold = true;
    {
        CardWindow w;
        w.show(new LabelPreview(
            LabelSettings(), sampleData(QStringLiteral("5901234123457")), &w.window, script.renderer()));
    }
    // Released only after the window is destroyed, so the result is certain to come too late for
    // the preview.
    script.hold = false;
    // The render ends on its worker and its answer finds no preview: nothing to crash on.
    ASSERT_TRUE(test::processEventsUntil([&] { return script.asked().size() == 1; }));
    ASSERT_TRUE(test::processEventsUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 60000))
        << "the render never ended";
    // Handles whatever the finished render has posted, so that a late answer is dealt with inside
    // this test and not in a later one.
    test::drainEvents();
}

} // namespace
} // namespace tarlex::labels::label_design_picker_test
