/*
 * Drives the product overview screen inside a catalog window with a seeded database and checks it
 * through widget object names. Each test builds an OverviewWindow from product seeds, role, locale
 * and business type, adds bookings or promotions where it needs them, and then calls open, which
 * waits for the page or its not-found state. Actions go through clicks, menu entries and confirm
 * dialogs; their results are read back from widgets, from the notice and from the stored product
 * row. Data reaches the page on the event loop, so a test settles after an action before it looks
 * anything up.
 */
#include "overview_window.h"

#include "data/repositories/device_identity.h"
#include "data/repositories/kv_repository.h"
#include "features/catalog/view/overview_frame.h"
#include "features/catalog/view/overview_stock_parts.h"
#include "features/catalog/view/product_alternatives.h"
#include "features/catalog/view/product_offers_section.h"
#include "features/catalog/view/product_overview_screen.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tarlex::catalog {
namespace product_overview_screen_test {
namespace {

using catalog_window::CatalogWindow;
using overview_window::addMovement;
using overview_window::addProduct;
using overview_window::ProductSeed;
using overview_window::seededAt;

// The baseline product that tests copy and then change in a field or two. Stock counts in
// thousandths, so 30000 is 30 pieces, or two and a half packs of 12.
ProductSeed tea()
{
    return { .id = QStringLiteral("p-tea"),
        .name = QStringLiteral("Tea"),
        .sellMinor = 1500,
        .costMinor = 900,
        .stockMilli = 30000,
        .packQty = 12,
        .barcode = QStringLiteral("6260001000017") };
}

// The seeding goes to the base constructor as a callback with its own copies of the products and
// the business type, so the caller's arguments need not outlive the call. The business type is set
// before the first product is added.
struct OverviewWindow : CatalogWindow {
    explicit OverviewWindow(std::vector<ProductSeed> products, const char* role = "OWNER", const char* locale = "en",
        const QString& businessType = QStringLiteral("SUPERMARKET"))
        : CatalogWindow(role, locale, [products, businessType](AppDatabase& app) {
            overview_window::setBusinessType(app, businessType);
            for (const ProductSeed& seed : products)
                addProduct(app, seed);
        })
    {
    }
    // Keeps the new screen in `screen` and returns it once its data has settled. A test that shows
    // a second screen through show() leaves `screen` on the first one.
    ProductOverviewScreen* open(const QString& id)
    {
        screen = show(new ProductOverviewScreen(*container, nullptr, id, &window));
        settleData();
        return screen;
    }
    // The product and its reads arrive on the event loop.
    void settleData()
    {
        // Either end state stops the wait, so a missing product does not use up the 3000 ms. The
        // outcome is not checked here, which is why tests assert the page themselves. After an
        // action on an open page the condition already holds, and settle() below does the
        // remaining work.
        test::processEventsUntil(
            [this] {
                return find(QStringLiteral("overview-page")) != nullptr
                    || find(QStringLiteral("overview-not-found")) != nullptr;
            },
            3000);
        settle();
    }
    // Takes the last match when several labels share the name. A missing label gives an empty
    // string, so a comparison with real text fails instead of crashing.
    QString text(const QString& name) const
    {
        const QList<QLabel*> labels = window.findChildren<QLabel*>(name);
        return labels.isEmpty() ? QString() : labels.back()->text();
    }
    QString buttonText(const QString& name) const
    {
        auto* button = find<QAbstractButton>(name);
        return button ? button->text() : QString();
    }
    // False for a frame without an action and also for a missing frame, so an expected false alone
    // does not prove that the tile is there.
    bool tappable(const QString& name) const
    {
        auto* frame = find<OverviewFrame>(name);
        return frame && frame->hasAction();
    }
    // Actions are not widgets, so they are looked up on the window directly. The result is null
    // when the page has no such entry, and callers dereference it at once: use it only where the
    // menu is expected.
    QAction* menuEntry(const QString& name) const { return window.findChild<QAction*>(name); }
    void pressNoticeAction()
    {
        // The ASSERT leaves only this helper, not the calling test, which goes on with its own
        // checks.
        QWidget* pill = ui::notice_detail::shownPill(window);
        ASSERT_NE(pill, nullptr);
        for (QAbstractButton* button : pill->findChildren<QAbstractButton*>()) {
            // The first button that is not the close button counts as the action. Returning right
            // after the click keeps the loop away from buttons that the click may have removed.
            if (button->objectName() != u"notice-close") {
                button->click();
                settle();
                return;
            }
        }
        FAIL() << "no notice action";
    }
    ProductRow row(const QString& id)
    {
        // Reads the stored row rather than what the screen shows. The condition is on the id
        // alone, so a soft-deleted product is still found and its deletedAt can be checked.
        // front() needs a match: call this only with a seeded id.
        return selectRows(app().db(), app().products(), QStringLiteral("WHERE \"id\" = ?"), { id }).front();
    }

    ProductOverviewScreen* screen = nullptr;
};

TEST(ProductOverview, ShowsPricesStockAndTheEditorsActions)
{
    // Structure is checked in both languages, exact wording only in English. The Arabic pass also
    // covers the right-to-left layout in its grabs.
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        ProductSeed dated = tea();
        OverviewWindow w({ dated }, "OWNER", locale);
        // Two bookings in thousandths: 2 pieces sold an hour before the seeded time and 24 bought
        // the day before. The list puts the newer one first, so front() below is the sale and
        // back() the purchase.
        addMovement(w.app(), QStringLiteral("m1"), QStringLiteral("p-tea"), QStringLiteral("SALE"), -2000,
            seededAt().addSecs(-3600));
        addMovement(w.app(), QStringLiteral("m2"), QStringLiteral("p-tea"), QStringLiteral("PURCHASE"), 24000,
            seededAt().addDays(-1));
        w.open(QStringLiteral("p-tea"));
        ASSERT_NE(w.find(QStringLiteral("overview-page")), nullptr);
        EXPECT_NE(w.find(QStringLiteral("overview-edit")), nullptr);
        EXPECT_NE(w.find(QStringLiteral("overview-menu")), nullptr);
        EXPECT_NE(w.find(QStringLiteral("overview-label")), nullptr);
        EXPECT_NE(w.find(QStringLiteral("price-cost")), nullptr);
        EXPECT_NE(w.find(QStringLiteral("price-pack")), nullptr);
        EXPECT_EQ(w.find(QStringLiteral("price-mid")), nullptr);
        EXPECT_TRUE(w.tappable(QStringLiteral("tile-price")));
        EXPECT_TRUE(w.tappable(QStringLiteral("tile-stock")));
        EXPECT_NE(w.find(QStringLiteral("recent-moves")), nullptr);
        EXPECT_NE(w.find(QStringLiteral("product-offers")), nullptr);
        EXPECT_EQ(w.find(QStringLiteral("hidden-banner")), nullptr);
        if (QByteArray(locale) == "en") {
            EXPECT_EQ(w.buttonText(QStringLiteral("overview-main")), u"Change stock");
            // 28 pieces: two boxes of 12 and four pieces.
            EXPECT_TRUE(w.text(QStringLiteral("stock-packs")).contains(u"Box"))
                << w.text(QStringLiteral("stock-packs")).toStdString();
            EXPECT_TRUE(w.text(QStringLiteral("row-details-text")).contains(u"warn below"))
                << w.text(QStringLiteral("row-details-text")).toStdString();
            EXPECT_EQ(w.menuEntry(QStringLiteral("overview-menu-toggle"))->text(), u"Hide at the till");
            // The newest booking, an hour ago in the store's day, with its sign.
            const QList<QLabel*> amounts = w.window.findChildren<QLabel*>(QStringLiteral("recent-move-amount"));
            ASSERT_EQ(amounts.size(), 2);
            // U+2066 and U+2069 wrap the amount in a left-to-right isolate and U+2212 is the real
            // minus sign, not a hyphen. A movement of -2000 therefore reads as −2 between the two
            // marks.
            EXPECT_EQ(amounts.front()->text(), QStringLiteral("\u2066\u22122\u2069"));
            EXPECT_EQ(amounts.back()->text(), QStringLiteral("\u2066+24\u2069"));
            const QList<QLabel*> days = w.window.findChildren<QLabel*>(QStringLiteral("recent-move-label"));
            EXPECT_TRUE(days.back()->text().startsWith(u"Yesterday")) << days.back()->text().toStdString();
        }
        w.grab(QStringLiteral("product_overview_wide_") + QString::fromLatin1(locale));
        // Narrowing the window switches the same screen to its compact layout, so no second open
        // is needed. The lookups below must follow the settling, or they would still see the wide
        // page.
        w.window.resize(420, 1000);
        w.settle();
        w.settleData();
        // Compact: the latest bookings go, the history row stays.
        EXPECT_EQ(w.find(QStringLiteral("recent-moves")), nullptr);
        EXPECT_NE(w.find(QStringLiteral("row-history")), nullptr);
        w.grab(QStringLiteral("product_overview_narrow_") + QString::fromLatin1(locale));
    }
}

// Which glyph a label shows leftmost: a minus sign (ink only around the middle) or a digit
// (ink up to the top of the line).
enum class Leftmost { none, minus, digit };
// Renders the label and judges its first glyph from the left by the height of its ink. The line
// must also hold something taller than a minus: for a minus alone, top would be the minus itself
// and it would pass for a digit.
Leftmost leftmostGlyph(QLabel& label)
{
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);
    // Text is dark on the white fill. The limit of 160 out of 255 drops the faint edge pixels of
    // smoothed glyphs, which could otherwise join neighbouring glyphs or raise the top of the
    // line.
    const auto ink = [&](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
    // Starting values outside the image let the first ink pixel set both bounds. If bottom is
    // still -1 after the loop, the label is blank.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (bottom < 0)
        return Leftmost::none;
    // The upper 35 percent of the inked height. With ink in rows 4 to 13 this is 4 + 9 * 35 / 100
    // = 7, so ink in rows 4 to 7 marks a digit, while a minus near row 9 stays below.
    const int upper = top + (bottom - top) * 35 / 100;
    for (int x = 0; x < image.width(); ++x) {
        bool any = false;
        for (int y = top; y <= bottom; ++y)
            any = any || ink(x, y);
        if (!any)
            continue;
        // The first glyph: these columns up to the next empty one.
        bool high = false;
        // The glyph ends at the first column without ink. Glyphs that touch count as one, so a
        // minus joined to its digit would be reported as a digit.
        for (int gx = x; gx < image.width(); ++gx) {
            bool column = false;
            for (int y = top; y <= bottom; ++y) {
                column = column || ink(gx, y);
                high = high || (ink(gx, y) && y <= upper);
            }
            if (!column)
                break;
        }
        return high ? Leftmost::digit : Leftmost::minus;
    }
    return Leftmost::none;
}

TEST(ProductOverview, TheArabicHistoryLineKeepsTheSignBeforeTheDigits)
{
    // Only the sale is booked, so the history row has one signed quantity to show, −2.
    OverviewWindow w({ tea() }, "OWNER", "ar");
    addMovement(w.app(), QStringLiteral("m1"), QStringLiteral("p-tea"), QStringLiteral("SALE"), -2000,
        seededAt().addSecs(-3600));
    w.open(QStringLiteral("p-tea"));
    auto* row = w.find(QStringLiteral("row-history"));
    ASSERT_NE(row, nullptr);
    QLabel* value = nullptr;
    // The label is found by its minus sign, as the row holds other labels too.
    for (QLabel* label : row->findChildren<QLabel*>())
        if (label->text().contains(QChar(0x2212)))
            value = label;
    ASSERT_NE(value, nullptr);
    // Day, time and the signed quantity in one right-to-left line, the quantity isolated.
    EXPECT_EQ(value->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(value->text().endsWith(QStringLiteral(" \u00b7 \u2066\u22122\u2069"))) << value->text().toStdString();
    // The isolate ends the line, at its left: the minus stands before the 2.
    EXPECT_EQ(leftmostGlyph(*value), Leftmost::minus);
    // Without the isolate the same line would read "2−" there.
    QString unmarked = value->text();
    unmarked.remove(QChar(0x2066)).remove(QChar(0x2069));
    QLabel bare(unmarked, value->parentWidget());
    // The copy gets the same parent, size and font, so that the missing isolate is what changes
    // the picture. Plain text keeps the string from being read as markup.
    bare.setTextFormat(Qt::PlainText);
    bare.setFont(value->font());
    bare.resize(value->size());
    EXPECT_EQ(leftmostGlyph(bare), Leftmost::digit);
}

TEST(ProductOverview, MembersWhoMayNotWriteOnlyRead)
{
    ProductSeed hidden = tea();
    // A hidden product makes the banner appear, so the test can show that a cashier sees the
    // banner but not its hidden-show button.
    hidden.active = false;
    OverviewWindow w({ hidden }, "CASHIER");
    w.open(QStringLiteral("p-tea"));
    ASSERT_NE(w.find(QStringLiteral("overview-page")), nullptr);
    for (const char* absent : { "overview-edit", "overview-menu", "overview-bottom", "overview-main", "hidden-show",
             "row-history", "recent-moves", "overview-image", "product-offers" }) {
        SCOPED_TRACE(absent);
        QWidget* found = w.find(QString::fromLatin1(absent));
        // Absent and hidden both pass, since a page may build a part and not show it. isVisibleTo
        // asks about visibility relative to the window, so the answer does not depend on the
        // window itself being on screen.
        EXPECT_TRUE(found == nullptr || !found->isVisibleTo(&w.window));
    }
    EXPECT_NE(w.find(QStringLiteral("hidden-banner")), nullptr);
    EXPECT_FALSE(w.tappable(QStringLiteral("tile-price")));
    EXPECT_FALSE(w.tappable(QStringLiteral("tile-stock")));
    EXPECT_FALSE(w.tappable(QStringLiteral("row-details")));
    EXPECT_EQ(w.text(QStringLiteral("owner-note")), u"Prices and stock are changed by the store owner.");
}

TEST(ProductOverview, ATerminalNeverShowsTheCost)
{
    OverviewWindow w({ tea() });
    // The profile is set before the screen opens. The role is still the default owner, who does
    // see price-cost in the first test, so the device profile alone accounts for its absence here.
    w.container->read(kvRepositoryProvider)->identity().deviceProfile().set(QStringLiteral("terminal"));
    w.open(QStringLiteral("p-tea"));
    // Makes sure the price tile is there, as a page that never loaded would also have no
    // price-cost.
    ASSERT_NE(w.find(QStringLiteral("tile-price")), nullptr);
    EXPECT_EQ(w.find(QStringLiteral("price-cost")), nullptr);
}

TEST(ProductOverview, HidingShowsTheBannerAndUndoShowsItAgain)
{
    OverviewWindow w({ tea() });
    w.open(QStringLiteral("p-tea"));
    // The entry is looked up again for each use, because a change to the product may rebuild the
    // page and its menu.
    w.menuEntry(QStringLiteral("overview-menu-toggle"))->trigger();
    w.settleData();
    EXPECT_FALSE(w.row(QStringLiteral("p-tea")).isActive);
    EXPECT_EQ(w.notice(), u"Hidden at the till.");
    EXPECT_NE(w.find(QStringLiteral("hidden-banner")), nullptr);
    EXPECT_NE(w.find(QStringLiteral("badge-hidden")), nullptr);
    EXPECT_EQ(w.menuEntry(QStringLiteral("overview-menu-toggle"))->text(), u"Show at the till again");
    // Undo restores the stored flag as well as the page, so both are checked.
    w.pressNoticeAction();
    w.settleData();
    EXPECT_TRUE(w.row(QStringLiteral("p-tea")).isActive);
    EXPECT_EQ(w.find(QStringLiteral("hidden-banner")), nullptr);

    // The second way back: hide again, then use the button in the banner. It brings a notice of
    // its own.
    w.menuEntry(QStringLiteral("overview-menu-toggle"))->trigger();
    w.settleData();
    w.click(w.find<QWidget>(QStringLiteral("hidden-show")));
    w.settleData();
    EXPECT_TRUE(w.row(QStringLiteral("p-tea")).isActive);
    EXPECT_EQ(w.notice(), u"Shown at the till again.");
}

TEST(ProductOverview, DeleteOffersToHideInsteadAndNamesTheStockLeft)
{
    OverviewWindow w({ tea() });
    w.open(QStringLiteral("p-tea"));
    w.menuEntry(QStringLiteral("overview-menu-delete"))->trigger();
    w.settle();
    ui::ConfirmDialog* dialog = w.newest<ui::ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    bool stockNamed = false;
    // The 30 pieces of the seed are still in stock, so one of the dialog's labels has to mention
    // them.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        stockNamed = stockNamed || label->text().contains(u"still in stock.");
    EXPECT_TRUE(stockNamed);
    w.grab(QStringLiteral("product_overview_delete_en"));
    w.click(dialog->findChild<QWidget*>(QStringLiteral("delete-hide-instead")));
    w.settleData();
    EXPECT_FALSE(w.row(QStringLiteral("p-tea")).isActive);
    // Hiding instead must leave the product undeleted: isActive turns false while deletedAt stays
    // empty.
    EXPECT_FALSE(w.row(QStringLiteral("p-tea")).deletedAt.has_value());
    EXPECT_EQ(w.notice(), u"Hidden at the till.");

    // A hidden product gets no such button; confirming deletes it.
    w.menuEntry(QStringLiteral("overview-menu-delete"))->trigger();
    w.settle();
    // The earlier pointer belongs to the dialog that was just answered, so the new one has to be
    // fetched.
    dialog = w.newest<ui::ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("delete-hide-instead")), nullptr);
    w.confirm();
    w.settle();
    EXPECT_TRUE(w.row(QStringLiteral("p-tea")).deletedAt.has_value());
    EXPECT_EQ(w.notice(), u"“Tea” deleted.");
}

TEST(ProductOverview, AFailedDeleteSaysSo)
{
    ProductSeed empty = tea();
    // With no stock the dialog must leave out the sentence about pieces left, the opposite of the
    // test above.
    empty.stockMilli = 0;
    OverviewWindow w({ empty });
    w.open(QStringLiteral("p-tea"));
    w.menuEntry(QStringLiteral("overview-menu-delete"))->trigger();
    w.settle();
    ui::ConfirmDialog* dialog = w.newest<ui::ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    for (QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(u"still in stock.")) << label->text().toStdString();
    // Writes are refused only once the dialog is open. Seeding and loading have gone through by
    // then, so the refusal hits the delete itself.
    w.refuseWrites();
    w.confirm();
    w.settle();
    EXPECT_FALSE(w.row(QStringLiteral("p-tea")).deletedAt.has_value());
    EXPECT_EQ(w.notice(), u"“Tea” could not be deleted. Please try again.");
}

TEST(ProductOverview, UntrackedProductsByKindOfStore)
{
    ProductSeed untracked = tea();
    untracked.tracked = false;
    std::vector<std::pair<bool, bool>> sheets; // (count, tracked) handed to the stock sheet
    // The stub records what each tap hands over instead of opening a sheet. An empty op means the
    // sheet is to choose, and any other op than count fails the test. It holds `sheets` by
    // reference, so it must be taken out before that vector is gone.
    setOverviewStockParts({ .openStockSheet =
                                [&sheets](QWidget&, std::optional<StockOp> op, const ProductRow& product, int64_t) {
                                    EXPECT_TRUE(!op || *op == StockOp::count);
                                    sheets.emplace_back(op.has_value(), product.stockTracked);
                                },
        .datedStockLine = {} });
    {
        // In a restaurant an untracked product is normal: the main button edits, the tile does
        // nothing, and only the link leads to counting. It adds the first { true, false }.
        OverviewWindow food({ untracked }, "OWNER", "en", QStringLiteral("RESTAURANT"));
        food.open(QStringLiteral("p-tea"));
        EXPECT_EQ(food.buttonText(QStringLiteral("overview-main")), u"Edit");
        EXPECT_FALSE(food.tappable(QStringLiteral("tile-stock")));
        EXPECT_EQ(food.text(QStringLiteral("stock-untracked")), u"not counted");
        food.click(food.find<QWidget>(QStringLiteral("stock-enter-link")));
    }
    {
        // The default supermarket asks for the count: the main button and the tile both open the
        // sheet, adding two more { true, false } entries, and the link is not there.
        OverviewWindow shop({ untracked });
        shop.open(QStringLiteral("p-tea"));
        EXPECT_EQ(shop.buttonText(QStringLiteral("overview-main")), u"Enter stock");
        EXPECT_EQ(shop.text(QStringLiteral("stock-untracked")), u"not counted yet");
        EXPECT_EQ(shop.find(QStringLiteral("stock-enter-link")), nullptr);
        shop.click(shop.find<QWidget>(QStringLiteral("overview-main")));
        shop.click(shop.find<QWidget>(QStringLiteral("tile-stock")));
    }
    {
        // A tracked product passes no op, which gives the last entry, { false, true }.
        OverviewWindow tracked({ tea() });
        tracked.open(QStringLiteral("p-tea"));
        tracked.click(tracked.find<QWidget>(QStringLiteral("overview-main")));
    }
    // Removes the stub so that no later test calls into this test's local vector.
    setOverviewStockParts({});
    // The link and both untracked actions start at counting; a tracked product lets the sheet
    // choose.
    EXPECT_EQ(sheets,
        (std::vector<std::pair<bool, bool>> { { true, false }, { true, false }, { true, false }, { false, true } }));
}

TEST(ProductOverview, StockLevelsAndPricesInTheTiles)
{
    ProductSeed low = tea();
    // 2000 thousandths are 2 pieces, low enough for the stock badge. The pack price of 0 must not
    // remove the price-pack entry.
    low.stockMilli = 2000;
    low.packSellMinor = 0;
    ProductSeed none
        = { .id = QStringLiteral("p-none"), .name = QStringLiteral("Nothing"), .stockMilli = 0, .packQty = 6 };
    OverviewWindow w({ low, none });
    w.open(QStringLiteral("p-tea"));
    EXPECT_NE(w.find(QStringLiteral("stock-badge")), nullptr);
    EXPECT_NE(w.find(QStringLiteral("price-pack")), nullptr);

    // The second screen goes into the same window, so lookups start from `other`; a search from
    // the window could find parts of the first screen.
    auto* other = w.show(new ProductOverviewScreen(*w.container, nullptr, QStringLiteral("p-none"), &w.window));
    w.settleData();
    QLabel* dash = other->findChild<QLabel*>(QStringLiteral("price-none"));
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->text(), u"—");
    EXPECT_EQ(other->findChild<QWidget*>(QStringLiteral("price-pack")), nullptr);
    // The pack row shows no pack price without a price.
    QWidget* carton = other->findChild<QWidget*>(QStringLiteral("row-carton"));
    ASSERT_NE(carton, nullptr);
    bool dashed = false;
    for (QLabel* label : carton->findChildren<QLabel*>())
        dashed = dashed || label->text().endsWith(u"· —");
    EXPECT_TRUE(dashed);
}

TEST(ProductOverview, TheInformationRowsFollowTheProduct)
{
    ProductSeed flagged = { .id = QStringLiteral("p-flag"),
        .name = QStringLiteral("Flags"),
        .sellMinor = 100,
        .active = false,
        .discountAllowed = false,
        .taxBp = 500,
        .attributes = { { "fridge", true } } };
    ProductSeed kilo = {
        .id = QStringLiteral("p-kg"), .name = QStringLiteral("Rice"), .sellMinor = 100, .unitKey = QStringLiteral("kg")
    };
    OverviewWindow w({ flagged, kilo });
    w.open(QStringLiteral("p-flag"));
    const QString flags = w.text(QStringLiteral("row-details-flags"));
    // indexOf gives -1 for a missing text. Requiring hidden >= 0 and each later position to be
    // larger proves in one condition that all three flags are there and in this order.
    const qsizetype hidden = flags.indexOf(u"hidden");
    const qsizetype discount = flags.indexOf(u"no discount");
    const qsizetype tax = flags.indexOf(u"own tax rate");
    EXPECT_TRUE(hidden >= 0 && discount > hidden && tax > discount) << flags.toStdString();
    EXPECT_NE(w.find(QStringLiteral("row-medicine")), nullptr);
    // No pack in pieces: an editor is offered to set one up; no bookings yet.
    EXPECT_TRUE(w.tappable(QStringLiteral("row-carton")));
    EXPECT_TRUE(w.tappable(QStringLiteral("row-history")));

    auto* rice = w.show(new ProductOverviewScreen(*w.container, nullptr, QStringLiteral("p-kg"), &w.window));
    w.settleData();
    // Rice is sold by the kilo and has no attributes, so neither the pack row nor the medicine row
    // has anything to offer.
    EXPECT_EQ(rice->findChild<QWidget*>(QStringLiteral("row-carton")), nullptr);
    EXPECT_EQ(rice->findChild<QWidget*>(QStringLiteral("row-medicine")), nullptr);
}

TEST(ProductOverview, AnUnknownOrDeletedProductIsNotFound)
{
    OverviewWindow w({ tea() });
    w.open(QStringLiteral("p-missing"));
    EXPECT_NE(w.find(QStringLiteral("overview-not-found")), nullptr);
    // Deleted through the repository, behind the screen's back; the row still exists but must
    // count as not found.
    w.container->read(catalogRepositoryProvider)->softDeleteProduct(QStringLiteral("p-tea"));
    auto* deleted = w.show(new ProductOverviewScreen(*w.container, nullptr, QStringLiteral("p-tea"), &w.window));
    w.settleData();
    // Searched inside the new screen, because the first one has already put an overview-not-found
    // into this window.
    EXPECT_NE(deleted->findChild<QWidget*>(QStringLiteral("overview-not-found")), nullptr);
}

TEST(ProductOverview, OffersAreListedAndStoppedWithAConfirmation)
{
    OverviewWindow w({ tea() });
    auto promotions = w.container->read(promotionRepositoryProvider);
    // One draft is saved twice with different start times, giving a running offer and one that
    // starts tomorrow. The ids returned by save are part of the widget names below.
    PromotionDraft draft;
    draft.kindKey = QStringLiteral("percent");
    draft.percent = 10;
    draft.startsAt = seededAt().addSecs(-3600);
    draft.productIds = { QStringLiteral("p-tea") };
    const QString running = promotions->save(draft);
    draft.startsAt = seededAt().addDays(1);
    const QString later = promotions->save(draft);
    w.open(QStringLiteral("p-tea"));
    // Found again each time: a rebuild of the page replaces the section.
    const auto shown = [&w] {
        auto* section = w.newest<ProductOffersSection>();
        return section ? section->shown().size() : size_t(0);
    };
    test::processEventsUntil([&] { return shown() == 2; }, 3000);
    w.settle();
    // The wait may also end by timeout, so the count is asserted before anything relies on both
    // offers.
    ASSERT_EQ(shown(), 2u);
    QLabel* price = w.find<QLabel>(QStringLiteral("product-offer-price-") + running);
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(price->text().startsWith(u"Price: ")) << price->text().toStdString();
    EXPECT_NE(w.find(QStringLiteral("product-offer-") + later), nullptr);
    w.grab(QStringLiteral("product_overview_offers_en"));

    w.click(w.find<QWidget>(QStringLiteral("product-offer-stop-") + running));
    w.confirm();
    // Stopping the running offer leaves only the later one listed. The promotion itself is kept
    // and gets an end time, as the next line checks.
    test::processEventsUntil([&] { return shown() == 1; }, 3000);
    EXPECT_TRUE(promotions->byId(running)->promotion.endedAt.has_value());

    // Stopped elsewhere meanwhile: the refusal becomes its notice.
    w.click(w.find<QWidget>(QStringLiteral("product-offer-stop-") + later));
    // The order matters: the dialog is already open when the offer disappears, so confirming acts
    // on an id that is gone.
    promotions->deletePromotion(later);
    w.confirm();
    EXPECT_EQ(w.notice(), u"This offer no longer exists.");
}

TEST(ProductOverview, AlternativesFollowTheTillsSubstitutes)
{
    const auto medicine
        = [](const QString& id, const QString& name, const char* strength, int64_t price, int64_t stock) {
              ProductSeed seed { .id = id, .name = name, .sellMinor = price, .stockMilli = stock };
              seed.attributes = { { "activeIngredient", "Paracetamol" } };
              // Without a strength the attribute is left out altogether rather than stored empty,
              // which makes p-open a product of unknown strength.
              if (strength)
                  seed.attributes["strength"] = strength;
              return seed;
          };
    // Each product covers one case against "500 mg": the same strength written without the space,
    // no strength given, and a lower strength. p-same is cheaper than p-open but sold out, so the
    // expected order shows that stock counts before price.
    OverviewWindow w({ medicine(QStringLiteral("p-main"), QStringLiteral("Panadol"), "500 mg", 1000, 5000),
                         medicine(QStringLiteral("p-same"), QStringLiteral("Paramol"), "500mg", 900, 0),
                         medicine(QStringLiteral("p-open"), QStringLiteral("Fevadol"), nullptr, 1200, 3000),
                         medicine(QStringLiteral("p-weak"), QStringLiteral("Adol"), "250 mg", 500, 3000) },
        "OWNER", "en", QStringLiteral("PHARMACY"));
    w.open(QStringLiteral("p-main"));
    test::processEventsUntil(
        [&] {
            auto* block = w.newest<ProductAlternatives>();
            return block && !block->shown().empty();
        },
        3000);
    w.settle();
    // Fetched again after settling, since the block seen during the wait may have been replaced by
    // a rebuild.
    auto* block = w.newest<ProductAlternatives>();
    ASSERT_NE(block, nullptr);
    std::vector<QString> ids;
    for (const pos::PosSubstitute& s : block->shown())
        ids.push_back(s.product.id);
    // In stock first; the sold-out one last, the weaker strength not at all.
    EXPECT_EQ(ids, (std::vector<QString> { "p-open", "p-same" }));
    QWidget* soldOut = w.find(QStringLiteral("alternative-p-same"));
    ASSERT_NE(soldOut, nullptr);
    QLabel* stock = soldOut->findChild<QLabel*>(QStringLiteral("alternative-stock"));
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->text(), u"Sold out");
    w.grab(QStringLiteral("product_overview_pharmacy_en"));
}

} // namespace
} // namespace product_overview_screen_test
} // namespace tarlex::catalog
