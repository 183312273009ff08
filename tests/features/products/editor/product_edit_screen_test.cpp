/*
 * Runs the product edit screen against a database in a test window: a test opens the screen, types
 * and taps as a user would, saves, and then reads the rows back. EditorWindow prepares the store
 * and finds widgets by name among those now visible, as the form can replace its widgets while it
 * is used. The picture and the expiry date go in through the form's flow, not through a dialog.
 * Quantities are stored in thousandths, so 12 pieces read 12000. Further tests cover leaving with
 * changes, focus, the currency menu and members who may not write.
 */
#include "features/products/editor/view/product_edit_screen.h"

#include "../../routed_screens.h"
#include "../../stock/stock_window.h"

#include "core/catalog/barcode_generator.h"
#include "features/catalog/face/category_sheets.h"
#include "features/catalog/view/product_overview_screen.h"
#include "features/products/editor/view/more_details_panel.h"
#include "features/products/editor/view/product_form.h"
#include "support/paint_warnings.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

namespace tarlex::product_editor {
namespace product_edit_screen_test {
namespace {

using stock::stock_window::StockWindow;

// Handed to StockWindow as its seeding step; it adds nothing, so a saved product is the sole row
// that products() returns.
void seedNone(AppDatabase&)
{
}

QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // save() needs a device that can be written to, and the format has to be named because a
    // buffer has no file suffix to take it from.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Must be the one window of its kind at a time, since it changes an environment variable of the
// whole process; the loops below end one before they build the next.
class EditorWindow : public StockWindow {
public:
    explicit EditorWindow(const char* type = "SUPERMARKET", const char* locale = "en", const char* role = "OWNER")
        : StockWindow(role, locale, seedNone)
    {
        // QStandardPaths takes the data folder from this variable on Linux, so files written there
        // by a test land in the temporary folder. The base window is already built at this point,
        // so the change counts for what reads the variable afterwards. The old value is kept for
        // the destructor.
        m_before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        // There is no WHERE, so the whole stores table gets these values. Tests call open()
        // afterwards, so the form starts with them.
        app().db().execute(QStringLiteral("UPDATE stores SET business_type_key = ?, tax_enabled = 1, "
                                          "default_tax_bp = 1500, pharmacy_fields_enabled = 1"),
            { SqlValue(QString::fromLatin1(type)) });
    }
    // Runs before the members are destroyed, so the variable points away from the temporary folder
    // before that is removed.
    ~EditorWindow() { qputenv("XDG_DATA_HOME", m_before); }

    ProductEditScreen* open(
        const std::optional<QString>& id = std::nullopt, std::vector<std::pair<QString, QString>> query = {})
    {
        auto* screen = show(new ProductEditScreen(*container, nullptr, editRequestFor(id, std::move(query)), &window));
        // Ends when the form is there or when the page is no longer loading, because a member
        // without the right to write gets a page with no form. After five seconds it returns
        // either way, so callers check form() themselves.
        test::processEventsUntil(
            [&] { return screen->form() != nullptr || screen->page() != EditRoutePage::loading; }, 5000);
        settle();
        return screen;
    }

    template <class T = QWidget> T* shown(const QString& name) const
    {
        // Goes through the matches from the last to the first and skips hidden ones, so a leftover
        // widget of the same name does not answer. Null therefore means not on screen, and tests
        // use it to say that something is gone.
        const QList<T*> all = window.findChildren<T*>(name);
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if ((*it)->isVisibleTo(&window))
                return *it;
        }
        return nullptr;
    }
    // Types as the user does, one key at a time into whichever field carries the name now.
    void type(const QString& name, const QString& text)
    {
        auto* first = shown<ui::KTextField>(name);
        ASSERT_NE(first, nullptr) << name.toStdString();
        first->lineEdit()->setFocus();
        first->lineEdit()->selectAll();
        QTest::keyClick(first->lineEdit(), Qt::Key_Backspace);
        for (QChar ch : text) {
            // A key can make the form build the field anew, and a pointer kept from the key before
            // would then dangle.
            auto* field = shown<ui::KTextField>(name);
            ASSERT_NE(field, nullptr) << name.toStdString();
            QTest::keyClicks(field->lineEdit(), QString(ch));
        }
        settle();
    }
    void tap(const QString& name)
    {
        QWidget* widget = shown(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        click(widget);
    }
    void chooseSegment(const QString& name, int index)
    {
        auto* choice = shown<ui::SegmentedChoice>(name);
        ASSERT_NE(choice, nullptr) << name.toStdString();
        // The segments are addressed by index from 0, and the click goes to the middle of that
        // segment's rectangle.
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->segmentRect(index).center());
        settle();
    }
    std::vector<ProductRow> products()
    {
        // Deleted products keep their row with deleted_at set, so they are left out here.
        return selectRows(app().db(), app().products(), QStringLiteral("WHERE \"deleted_at\" IS NULL"));
    }

private:
    QTemporaryDir m_home;
    QByteArray m_before;
};

TEST(ProductEditScreen, AGroceryItemGetsAnInternalCodeAndAPicture)
{
    EditorWindow w;
    ProductEditScreen* screen = w.open();
    ASSERT_NE(screen->form(), nullptr);
    EXPECT_EQ(w.shown<ui::AppButton>(QStringLiteral("form-save"))->options().label, u"Add product");
    w.grab(QStringLiteral("product_editor_new_en_wide"));
    w.type(QStringLiteral("name-en"), QStringLiteral("Rice 1kg"));
    w.type(QStringLiteral("sell"), QStringLiteral("2500"));
    w.tap(QStringLiteral("barcode-generate"));
    // With a code in the field the button to make one is gone.
    EXPECT_EQ(w.shown(QStringLiteral("barcode-generate")), nullptr);
    // Hands the picture over as if it had been picked, with no file dialog.
    screen->form()->flow().imagePicked(PickedProductImage { pngBytes(), QStringLiteral("png") });
    w.settle();
    w.tap(QStringLiteral("form-save"));
    // The save may finish after the tap has returned, so the test waits for created.
    test::processEventsUntil([&] { return screen->form()->state().created.has_value(); }, 5000);
    w.settle();

    const std::vector<ProductRow> rows = w.products();
    ASSERT_EQ(rows.size(), 1U);
    const ProductRow& p = rows.front();
    EXPECT_EQ(pickI18n(p.nameI18n, QStringLiteral("en")), u"Rice 1kg");
    ASSERT_TRUE(p.barcode.has_value());
    EXPECT_TRUE(p.barcode->startsWith(u"99"));
    EXPECT_TRUE(barcode_generator::isValidEan13(*p.barcode));
    EXPECT_TRUE(p.imagePath.has_value() && p.imagePath->startsWith(u"local/"));
    EXPECT_EQ(p.unitKey, u"piece");
    // The form's default minimum of 5, in thousandths.
    EXPECT_EQ(p.minStockMilli, 5000);
    const ProductDetail d = *w.catalog().productById(p.id);
    ASSERT_EQ(d.prices.size(), 1U);
    EXPECT_EQ(d.prices[0].sellMinor, 2500);
    EXPECT_NE(w.shown(QStringLiteral("created-banner")), nullptr);
    // After a save the form is emptied for the next product, while the banner tells of the last
    // one.
    EXPECT_TRUE(w.shown<ui::KTextField>(QStringLiteral("sell"))->text().isEmpty());
}

// With more categories than fit as chips, the picker counts each category's products, right
// when the form opens.
TEST(ProductEditScreen, TheCategoryPickerCountsEachCategorysProducts)
{
    EditorWindow w;
    for (int i = 1; i <= 9; ++i) {
        const QString id = QStringLiteral("c-%1").arg(i);
        CategoriesCompanion category = CategoriesCompanion::insert(
            id, QStringLiteral("s1"), stock::stock_window::seededAt(), stock::stock_window::seededAt());
        category.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Shelf %1").arg(i) } };
        insert(w.app().db(), w.app().categories(), category);
    }
    for (const char* id : { "p-1", "p-2", "p-3" })
        stock::stock_window::addStockProduct(w.app(), QString::fromLatin1(id));
    // Gives c-1 two products and c-2 one, and has to come before open(), as the counts are there
    // as soon as the form is.
    w.app().db().execute(QStringLiteral("UPDATE products SET category_id = 'c-1' WHERE id IN ('p-1', 'p-2')"));
    w.app().db().execute(QStringLiteral("UPDATE products SET category_id = 'c-2' WHERE id = 'p-3'"));
    ASSERT_NE(w.open()->form(), nullptr);
    w.tap(QStringLiteral("category-field"));
    const std::vector<std::pair<QString, int64_t>> expected {
        { QStringLiteral("category-c-1"), 2 },
        { QStringLiteral("category-c-2"), 1 },
        { QStringLiteral("category-c-9"), 0 },
    };
    for (const auto& [key, count] : expected) {
        // Searched from the top-level window, because the picker need not be a child of the form.
        auto* row = w.window.window()->findChild<catalog::CategoryOptionRow*>(key);
        ASSERT_NE(row, nullptr) << key.toStdString();
        // An empty category has a count of 0, which is not the same as no count (nullopt).
        EXPECT_EQ(row->count(), std::optional<int64_t>(count)) << key.toStdString();
    }
}

TEST(ProductEditScreen, ACartonOfTwelveWithItsOwnAndAnExtraBarcode)
{
    EditorWindow w;
    // The pack's hints are drawn smaller than the body text, from a font set in pixels.
    const test::PaintWarnings warnings;
    ProductEditScreen* screen = w.open();
    w.type(QStringLiteral("name-en"), QStringLiteral("Water"));
    w.type(QStringLiteral("sell"), QStringLiteral("500"));
    w.type(QStringLiteral("barcode"), QStringLiteral("4006381333931"));
    w.tap(QStringLiteral("pack-toggle"));
    // Index 1 is the twelve-pack, as the saved packQty below shows.
    w.chooseSegment(QStringLiteral("pack-quick"), 1);
    w.type(QStringLiteral("pack-barcode"), QStringLiteral("14006381333938"));
    // Closed, the more section says what is set inside it.
    auto* more = w.shown<MoreDetailsHeader>(QStringLiteral("more-toggle"));
    ASSERT_NE(more, nullptr);
    // Kept as text and not as a pointer, since the header is looked up again after the section is
    // opened and closed.
    const QString closedSummary = more->summaryText();
    EXPECT_FALSE(w.shown(QStringLiteral("extra-add")));
    w.tap(QStringLiteral("more-toggle"));
    w.tap(QStringLiteral("extra-add"));
    w.type(QStringLiteral("extra-barcode"), QStringLiteral("24006381333935"));
    w.tap(QStringLiteral("more-toggle"));
    more = w.shown<MoreDetailsHeader>(QStringLiteral("more-toggle"));
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->summaryText().contains(QStringLiteral("1 more barcode"))) << more->summaryText().toStdString();
    EXPECT_FALSE(closedSummary.contains(QStringLiteral("more barcode")));
    w.tap(QStringLiteral("more-toggle"));
    w.grab(QStringLiteral("product_editor_pack_en_wide"));
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join(QLatin1Char('\n')).toStdString();
    w.tap(QStringLiteral("form-save"));
    ASSERT_TRUE(screen->form()->state().created.has_value()) << screen->form()->state().errorCount;
    const ProductDetail d = *w.catalog().productById(screen->form()->state().created->first);
    EXPECT_EQ(d.product.packQty, 12);
    EXPECT_EQ(d.product.barcode, u"4006381333931");
    // A map makes the comparison independent of row order. The pack's code stands for 12 pieces,
    // 12 × 1000 = 12000, and the extra one for a single piece, 1000. The product's main barcode is
    // in its own row and not in this list.
    std::map<QString, int64_t> codes;
    for (const ProductBarcodeRow& row : d.barcodes)
        codes[row.barcode] = row.packSizeMilli;
    EXPECT_EQ(codes,
        (std::map<QString, int64_t> {
            { QStringLiteral("14006381333938"), 12000 }, { QStringLiteral("24006381333935"), 1000 } }));
}

TEST(ProductEditScreen, APharmacyItemWithPastExpiryAsksAndADoubleTapMakesOne)
{
    EditorWindow w("PHARMACY");
    ProductEditScreen* screen = w.open();
    ASSERT_NE(screen->form(), nullptr);
    EXPECT_NE(w.shown(QStringLiteral("level-templates")), nullptr);
    // Sets the Arabic name straight in the state. The assert inside ends just the lambda, not the
    // test.
    screen->form()->flow().update([](ProductFormState& s) {
        s.names[QStringLiteral("ar")] = QStringLiteral("باراسيتامول");
        ASSERT_TRUE(s.pharmacy.has_value());
    });
    // The medicine card of a pharmacy stands in the basics, and what is typed there is saved.
    ASSERT_NE(w.shown(QStringLiteral("pharmacy-fields")), nullptr);
    w.type(QStringLiteral("ph-ingredient"), QStringLiteral("Paracetamol"));
    w.type(QStringLiteral("ph-strength"), QStringLiteral("500 mg"));
    w.tap(QStringLiteral("ph-form-tablet"));
    EXPECT_TRUE(screen->form()->state().dirty);
    // Sold by the strip, ten strips in a box.
    w.tap(QStringLiteral("tpl-boxStrip"));
    // The template changes the base unit, so the prices typed next are per strip and per box.
    EXPECT_EQ(screen->form()->state().unit, u"strip");
    w.type(QStringLiteral("pack-qty"), QStringLiteral("10"));
    w.type(QStringLiteral("sell"), QStringLiteral("1500"));
    w.type(QStringLiteral("pack-price"), QStringLiteral("14000"));
    w.type(QStringLiteral("initialStock"), QStringLiteral("3"));
    screen->form()->flow().update([](ProductFormState& s) { s.expiry = QStringLiteral("2026-01-31"); });
    w.grab(QStringLiteral("product_editor_pharmacy_en_wide"));
    auto* save = w.shown<ui::AppButton>(QStringLiteral("form-save"));
    // The test runs no events between the two clicks, so the second comes while the first save is
    // still waiting for its answer; it must not make a second product.
    save->click();
    save->click();
    w.settle();
    auto* dialog = w.newest<ui::ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    // Nothing is written until the question is answered.
    EXPECT_TRUE(w.products().empty());
    w.answer(true);
    w.settle();
    const std::vector<ProductRow> rows = w.products();
    ASSERT_EQ(rows.size(), 1U);
    const ProductRow& p = rows.front();
    EXPECT_EQ(p.attributes["activeIngredient"], "Paracetamol");
    EXPECT_EQ(p.attributes["strength"], "500 mg");
    EXPECT_EQ(p.attributes["dosageForm"], "tablet");
    EXPECT_EQ(p.unitKey, u"strip");
    EXPECT_EQ(p.packQty, 10);
    EXPECT_EQ(p.packNameKey, u"box");
    const ProductDetail d = *w.catalog().productById(p.id);
    EXPECT_EQ(d.prices[0].sellMinor, 1500);
    EXPECT_EQ(d.prices[0].packSellMinor, 14000);
    // The typed 3 counts in the default sale unit: 3 boxes of 10 strips are 3 × 10000 = 30000, 3
    // strips are 3 × 1000 = 3000.
    EXPECT_EQ(d.stockMilli, 3 * (p.defaultSaleUnit == QStringLiteral("pack") ? 10000 : 1000));
    ASSERT_EQ(w.lots(p.id).size(), 1U);
    // The expiry date belongs to the stock lot, so it is read there and not from the product.
    EXPECT_EQ(w.lots(p.id).front().expiryDate, u"2026-01-31");
}

// The price typed for the box moves to the box when the template makes the strip the base:
// the cost typed beside it is the box's cost too, so it moves with it and the strip costs a
// tenth. A price below the cost is told.
TEST(ProductEditScreen, ThePriceAndTheCostMoveToTheBoxTogether)
{
    EditorWindow w("PHARMACY");
    ProductEditScreen* screen = w.open();
    ASSERT_NE(screen->form(), nullptr);
    w.type(QStringLiteral("sell"), QStringLiteral("3500"));
    w.type(QStringLiteral("cost"), QStringLiteral("2000"));
    EXPECT_EQ(w.shown(QStringLiteral("below-cost")), nullptr);
    w.tap(QStringLiteral("tpl-boxStrip"));
    w.type(QStringLiteral("pack-qty"), QStringLiteral("10"));
    const ProductFormState& s = screen->form()->state();
    // The box keeps the full 3500, and its cost of 2000 is divided by the 10 strips, which gives
    // 200.
    EXPECT_EQ(s.packPrice, u"3500");
    EXPECT_EQ(s.cost, u"200") << "the cost of one strip";
    EXPECT_EQ(w.shown<ui::KTextField>(QStringLiteral("cost"))->lineEdit()->text(), u"200");
    // Box against box the price still covers the cost: 3500 against 10 × 200 = 2000.
    EXPECT_EQ(w.shown(QStringLiteral("below-cost")), nullptr);
    // Undo puts both back on the piece.
    w.tap(QStringLiteral("moved-undo"));
    EXPECT_EQ(screen->form()->state().sell, u"3500");
    EXPECT_EQ(screen->form()->state().cost, u"2000");
    // A price below the cost is told.
    w.type(QStringLiteral("sell"), QStringLiteral("1500"));
    // 1500 is below the restored cost of 2000.
    EXPECT_NE(w.shown(QStringLiteral("below-cost")), nullptr);
}

TEST(ProductEditScreen, AUnitChangeShowsTheConversionAndABlockedOneIsRefused)
{
    EditorWindow w;
    // The draft names no minimum, so its default of 5 applies, which the conversion has to carry
    // over.
    ProductDraft draft;
    draft.nameI18n = { { QStringLiteral("en"), QStringLiteral("Gloves") } };
    draft.unitKey = QStringLiteral("box");
    const QString boxed = w.catalog().saveProduct(
        draft, ProductSave { .prices = std::vector<PriceDraft> { PriceDraft { QStringLiteral("IQD"), 5000 } } });
    w.stock().adjustStock(12000, std::nullopt, boxed, QStringLiteral("PURCHASE"), std::nullopt);
    ProductEditScreen* screen = w.open(boxed);
    ASSERT_NE(screen->form(), nullptr);
    w.tap(QStringLiteral("unit-piece"));
    EXPECT_NE(w.shown(QStringLiteral("unit-locked")), nullptr);
    // 20 pieces in a box turn the 12 boxes in stock into 240 pieces, and the line has to show both
    // numbers.
    w.type(QStringLiteral("pack-qty"), QStringLiteral("20"));
    auto* line = w.shown<QLabel>(QStringLiteral("unit-change-line"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().contains(u"12")) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(u"240")) << line->text().toStdString();
    EXPECT_EQ(w.shown<ui::AppButton>(QStringLiteral("form-save"))->options().label, u"Convert and save");
    w.grab(QStringLiteral("product_editor_convert_en_wide"));
    w.tap(QStringLiteral("form-save"));
    w.settle();
    EXPECT_EQ(w.product(boxed).unitKey, u"piece");
    EXPECT_EQ(w.stock().stockMilliOf(boxed), 240000);
    // The minimum is converted as well: 5 boxes × 20 = 100 pieces. Left at 5000, the warning would
    // come far too late.
    EXPECT_EQ(w.product(boxed).minStockMilli, 100000);
}

TEST(ProductEditScreen, AStockedPieceProductCannotChangeItsUnit)
{
    EditorWindow w;
    // No unit is set, so the draft's default, the piece, is used.
    ProductDraft draft;
    draft.nameI18n = { { QStringLiteral("en"), QStringLiteral("Soap") } };
    const QString piece = w.catalog().saveProduct(
        draft, ProductSave { .prices = std::vector<PriceDraft> { PriceDraft { QStringLiteral("IQD"), 500 } } });
    w.stock().adjustStock(3000, std::nullopt, piece, QStringLiteral("PURCHASE"), std::nullopt);
    ProductEditScreen* screen = w.open(piece);
    ASSERT_NE(screen->form(), nullptr);
    auto* kg = w.shown<ui::KChoicePill>(QStringLiteral("unit-kg"));
    ASSERT_NE(kg, nullptr);
    EXPECT_FALSE(kg->isEnabled());
    auto* lock = w.shown<QLabel>(QStringLiteral("unit-locked"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->text(), u"🔒 Count the stock down to 0 first, then you can change the unit.");
    // The pill is disabled, so the click must leave the unit as it was.
    w.click(kg);
    EXPECT_EQ(screen->form()->state().unit, u"piece");
}

TEST(ProductEditScreen, LeavingWithChangesAsksFirstAndAnErrorIsRevealed)
{
    EditorWindow w("SUPERMARKET", "ar");
    ProductEditScreen* screen = w.open();
    ASSERT_NE(screen->form(), nullptr);
    w.grab(QStringLiteral("product_editor_new_ar_wide"));
    // Saving the empty form fails its checks. The test asks for at least one error, so more
    // required fields do not break it.
    w.tap(QStringLiteral("form-save"));
    EXPECT_GE(screen->form()->state().errorCount, 1);
    EXPECT_NE(w.shown(QStringLiteral("form-error-count")), nullptr);
    w.grab(QStringLiteral("product_editor_error_ar_wide"));
    w.window.resize(380, 1100);
    w.settle();
    w.grab(QStringLiteral("product_editor_error_ar_narrow"));
    w.type(QStringLiteral("sell"), QStringLiteral("100"));
    auto* back = w.shown<ui::BackButton>(QStringLiteral("editor-back"));
    ASSERT_NE(back, nullptr);
    w.click(back);
    ASSERT_NE(w.newest<ui::ConfirmDialog>(), nullptr);
    w.answer(false);
    // Answering no stays in the form with the typed price untouched.
    EXPECT_EQ(w.shown<ui::KTextField>(QStringLiteral("sell"))->text(), u"100");
}

// A store that sells in two currencies picks the price's currency from a drop-down: the button
// draws its own arrow beside the code, and nothing of Qt's menu marker beside it; a click opens
// the codes and the one picked becomes the price's currency.
TEST(ProductEditScreen, TheCurrencyDropDownDrawsOneArrowAndPicksTheCode)
{
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        EditorWindow w("SUPERMARKET", locale);
        // IQD is there already; the USD rows give the store a second active currency, and with it
        // the drop-down.
        insert(w.app().db(), w.app().currencies(),
            CurrenciesCompanion::insert(QStringLiteral("USD"), QStringLiteral("$")));
        StoreCurrenciesCompanion usd = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("USD"));
        usd.isActive = true;
        usd.displayOrder = int64_t(2);
        insert(w.app().db(), w.app().storeCurrencies(), usd);
        w.settle();
        ProductEditScreen* screen = w.open();
        ASSERT_NE(screen->form(), nullptr);
        auto* button = w.shown<QToolButton>(QStringLiteral("currency"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), ui::withIconSymbols(QStringLiteral("IQD ▾")));
        // The caret is the icon face's, in the button's own font: no system face is looked up
        // for it the first time it is drawn.
        {
            // Lays the text out in the button's font and asks for the glyph run of the last
            // character, the caret. Glyph runs exist only after the layout has a line, and they
            // name the font really used, fallbacks included.
            QTextLayout layout(button->text(), button->font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> caret = layout.glyphRuns(int(button->text().size()) - 1, 1);
            ASSERT_FALSE(caret.isEmpty());
            EXPECT_EQ(
                caret.front().rawFont().familyName().toStdString(), ui::qtFamilyName(ui::kFamilyIcons).toStdString());
        }

        // The same text on a plain button of the same place and size: what a drop-down should look like.
        auto plain = std::make_unique<QToolButton>(button->parentWidget());
        plain->setText(button->text());
        plain->setFont(button->font());
        plain->setPalette(button->palette());
        plain->setToolButtonStyle(button->toolButtonStyle());
        plain->setGeometry(button->geometry());
        plain->show();
        w.settle();
        // Compared pixel by pixel, so even a small extra mark fails.
        ASSERT_EQ(button->grab().toImage(), plain->grab().toImage()) << "a second, smaller arrow is drawn";
        // It lies exactly over the real button and has to go before that one is used.
        plain.reset();

        w.tap(QStringLiteral("currency"));
        QMenu* codes = nullptr;
        // The menu is a popup of its own, so it is taken from the application and not searched for
        // in the form.
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                codes = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return codes != nullptr;
            },
            3000))
            << "the click opens the codes";
        QAction* dollar = nullptr;
        for (QAction* action : codes->actions()) {
            if (action->text() == u"USD")
                dollar = action;
        }
        ASSERT_NE(dollar, nullptr);
        // An action is no widget, so the click goes to its rectangle inside the menu.
        QTest::mouseClick(codes, Qt::LeftButton, {}, codes->actionGeometry(dollar).center());
        w.settle();
        EXPECT_EQ(screen->form()->state().currency, u"USD");
        auto* again = w.shown<QToolButton>(QStringLiteral("currency"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->text(), ui::withIconSymbols(QStringLiteral("USD ▾")));
    }
}

TEST(ProductEditScreen, NarrowGrabsInBothLanguages)
{
    for (const char* locale : { "en", "ar" }) {
        EditorWindow w("PHARMACY", locale);
        // Resized before open(), so the form is laid out narrow from the start.
        w.window.resize(380, 1400);
        ProductEditScreen* screen = w.open();
        ASSERT_NE(screen->form(), nullptr);
        w.grab(QStringLiteral("product_editor_new_%1_narrow").arg(QLatin1String(locale)));
        w.tap(QStringLiteral("tpl-boxOnly"));
        w.grab(QStringLiteral("product_editor_pharmacy_%1_narrow").arg(QLatin1String(locale)));
    }
    EditorWindow w("SUPERMARKET", "ar");
    w.open();
    w.tap(QStringLiteral("pack-toggle"));
    w.grab(QStringLiteral("product_editor_pack_ar_wide"));
    // Here the open form is narrowed, so it has to rearrange itself.
    w.window.resize(380, 1400);
    w.settle();
    w.grab(QStringLiteral("product_editor_pack_ar_narrow"));
}

// Opened from the overview's medicine line, the form puts the keyboard into the ingredient.
TEST(ProductEditScreen, ThePharmacyFocusKeyFocusesTheIngredient)
{
    EditorWindow w("PHARMACY");
    stock::stock_window::addStockProduct(w.app(), QStringLiteral("p-med"));
    // The extra pair is the query part of the edit address, which tells the form where to put the
    // focus.
    ProductEditScreen* screen
        = w.open(QStringLiteral("p-med"), { { QStringLiteral("feld"), QStringLiteral("apotheke") } });
    ASSERT_NE(screen->form(), nullptr);
    w.settle();
    QWidget* ingredient = w.shown(QStringLiteral("ph-ingredient"));
    ASSERT_NE(ingredient, nullptr);
    // The window's focusWidget() also answers when the window is not the active one. The focus may
    // lie on a child inside the field, so the check below accepts a descendant too.
    QWidget* focused = w.window.focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused == ingredient || ingredient->isAncestorOf(focused)) << focused->objectName().toStdString();
}

TEST(ProductEditScreen, TheRouteDecidesForMembersWithoutTheRightToWrite)
{
    EditorWindow w("SUPERMARKET", "en", "CASHIER");
    ProductEditScreen* screen = w.open();
    // A new product has no overview to fall back on, so the page is a notice and not the product's
    // overview.
    EXPECT_EQ(screen->page(), EditRoutePage::noWriteNew);
    EXPECT_NE(w.shown(QStringLiteral("edit-no-write")), nullptr);
}

// On a product of the store such a member reads its overview in place: the program's screen
// table builds it inside the edit page, and the location stays the edit one.
TEST(ProductEditScreen, AMemberWhoMayNotWriteReadsTheOverviewUnderTheEditLocation)
{
    EditorWindow w("SUPERMARKET", "en", "CASHIER");
    stock::stock_window::addStockProduct(w.app(), QStringLiteral("p-soap"));
    test::RoutedScreens routed(QStringLiteral("/products/p-soap/edit"));
    w.show(routed.makeView(*w.container, w.window));
    auto* screen = routed.top<ProductEditScreen>();
    ASSERT_NE(screen, nullptr);
    // The page is decided after loading, so its value counts only from here.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->page() != EditRoutePage::loading; }, 5000));
    w.settle();
    EXPECT_EQ(screen->page(), EditRoutePage::overview);
    EXPECT_EQ(screen->form(), nullptr);
    // Found as a child of the edit screen, which shows that it is built in place and not opened as
    // a page of its own.
    auto* overview = screen->findChild<catalog::ProductOverviewScreen*>();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->productId(), u"p-soap");
    EXPECT_TRUE(overview->isVisibleTo(&w.window));
    EXPECT_EQ(routed.location(), u"/products/p-soap/edit");
}

// A decimal unit's pill shows a half as the language writes numbers: German with its comma.
TEST(ProductEditScreen, ADecimalUnitsPillWritesTheHalfInTheLanguagesNumbers)
{
    struct Case {
        const char* locale;
        const char* half;
    };
    // Arabic expects Latin digits and a point here, the same as English.
    for (const Case& c : { Case { "de", "0,5" }, Case { "en", "0.5" }, Case { "ar", "0.5" } }) {
        SCOPED_TRACE(c.locale);
        EditorWindow w("SUPERMARKET", c.locale);
        test::RoutedScreens routed(QStringLiteral("/products/new"));
        w.show(routed.makeView(*w.container, w.window));
        ProductEditScreen* screen = nullptr;
        // The lambda sets screen as it waits, so the pointer is good to use once the assert has
        // passed.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return (screen = routed.top<ProductEditScreen>()) != nullptr && screen->form() != nullptr; }, 5000));
        w.settle();
        auto* kilogram = w.shown<ui::KChoicePill>(QStringLiteral("unit-kg"));
        ASSERT_NE(kilogram, nullptr);
        EXPECT_EQ(kilogram->options().trailing, QString::fromUtf8(c.half));
        auto* piece = w.shown<ui::KChoicePill>(QStringLiteral("unit-piece"));
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(piece->options().trailing.isEmpty()) << "a whole unit shows no half";
    }
}

} // namespace
} // namespace product_edit_screen_test
} // namespace tarlex::product_editor
