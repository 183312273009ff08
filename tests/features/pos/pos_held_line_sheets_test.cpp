/*
 * Opens the till's sheets for parked sales, cart lines and bill lines, and checks what they show
 * and which choice they hand back. Each sheet reports through a callback that gets an optional: a
 * value for a pick, empty for a dismissal. The parked sales are written straight to the window's
 * database with park(), and the sheet picks them up from there, so those tests run the event loop
 * until the rows exist. The line sheets get their data as arguments and can be searched right
 * after the call.
 */
#include "core/format/datetime.h"
#include "data/db/table_rules/held_cart_payload.h"
#include "data/providers/data_providers.h"
#include "features/pos/view/dialogs/held_carts_sheet.h"
#include "features/pos/view/dialogs/line_action_sheets.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sheet_row.h"
#include "ui/controls/state_views.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace pos_held_line_sheets_test {

namespace {

using namespace tarlex;
using pos::HeldChoice;
using pos::HeldPick;
using pos::LineAction;
using pos::PosCart;
using pos::PosCartLine;
using pos::SheetRow;
using tarlex::test::TillDialogWindow;

// Expected texts come from the app's own translations, so a reworded text does not break these
// tests, while a wrong choice of text does.
AppLocalizations textsOf(const char* language)
{
    return lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(language)));
}

// The Arabic name is the English one plus an Arabic letter, which lets a test see which of the two
// a row used. A quantity of 1000 is one unit.
PosCartLine itemLine(const QString& id, const QString& name, int64_t price, int64_t milli = 1000)
{
    PosCartLine line;
    line.id = id;
    line.productId = QStringLiteral("p-") + id;
    line.nameI18n = { { QStringLiteral("en"), name }, { QStringLiteral("ar"), name + QStringLiteral(" ع") } };
    line.unitPriceMinor = price;
    line.quantityMilli = milli;
    return line;
}

// Minutes count from 2024-03-01 09:30 UTC. Fixed times make the order of the parked sales
// independent of how fast the test runs.
QDateTime heldAt(int minutes)
{
    return QDateTime::fromMSecsSinceEpoch(1709285400000 + int64_t(minutes) * 60000, QTimeZone::utc());
}

// Stores the cart as JSON without going through the till's own hold action. The minutes decide the
// place in the list, where later sales come first.
void park(TillDialogWindow& w, const QString& id, const std::optional<QString>& label, const PosCart& cart, int minutes)
{
    parkHeldCart(w.container().read(appDatabaseProvider)->db(), id, label, QStringLiteral("cashier"), cart.toJson(),
        heldAt(minutes));
}

// The columns, from the label's left edge, between which the label paints its text.
std::pair<int, int> inkColumns(QLabel* label)
{
    // The image starts transparent and the flags leave out the window background, so a pixel with
    // any opacity belongs to the text.
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The starting values lie outside the image on opposite sides. A label that paints nothing
    // therefore returns last = -1 below first, which callers can test for.
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return { first, last };
}

TEST(HeldCartsSheet, NoParkedSalesShowsTheEmptyStateAndClosesWithoutAChoice)
{
    TillDialogWindow w;
    int calls = 0;
    // Starts with a value on purpose: the empty result at the end can then only come from the
    // callback.
    std::optional<HeldPick> result { HeldPick {} };
    pos::showHeldCartsSheet(&w.window(), w.container(), QStringLiteral("IQD"), pos::PosTax::none(),
        QStringLiteral("Asia/Baghdad"), [&](std::optional<HeldPick> pick) {
            ++calls;
            result = pick;
        });
    tarlex::test::processEventsUntil([&] { return w.find(QStringLiteral("pos-held-empty")) != nullptr; });
    auto* empty = w.find<ui::EmptyState>(QStringLiteral("pos-held-empty"));
    ASSERT_NE(empty, nullptr);
    QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
    // Runs what is still queued before counting, so a second report that arrives late would be
    // seen as well.
    tarlex::test::drainEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result.has_value());
}

TEST(HeldCartsSheet, RowsShowTheirLabelNamesAndTotals)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillDialogWindow w(QString::fromLatin1(language));
        const AppLocalizations texts = textsOf(language);
        PosCart five;
        // Five lines are more than the three names a row lists, so the subtitle has to stop early
        // while the title still counts all five.
        for (int i = 1; i <= 5; ++i)
            five.lines.push_back(itemLine(QString::number(i), QStringLiteral("Item %1").arg(i), 1000));
        park(w, QStringLiteral("h-five"), std::nullopt, five, 0);
        PosCart table;
        // Two units at 2000 make 4000. The cart also carries a discount, and the expected total
        // below is the full 4000.
        table.lines = { itemLine(QStringLiteral("t"), QStringLiteral("Tea"), 2000, 2000) };
        table.tableId = QStringLiteral("table-1");
        table.cartDiscountBp = 1000;
        // Held five minutes after the other sale, so its row must stand above it.
        park(w, QStringLiteral("h-table"), QStringLiteral("Family"), table, 5);

        std::optional<HeldPick> result;
        pos::showHeldCartsSheet(&w.window(), w.container(), QStringLiteral("IQD"), pos::PosTax::none(),
            QStringLiteral("Asia/Baghdad"), [&](std::optional<HeldPick> pick) { result = pick; });
        tarlex::test::processEventsUntil([&] { return w.find(QStringLiteral("held-row-h-five")) != nullptr; });
        auto* unlabelled = w.find<SheetRow>(QStringLiteral("held-row-h-five"));
        auto* labelled = w.find<SheetRow>(QStringLiteral("held-row-h-table"));
        ASSERT_NE(unlabelled, nullptr);
        ASSERT_NE(labelled, nullptr);
        // Without a label the row falls back to the number of items as its title.
        EXPECT_EQ(unlabelled->title(), texts.posItemsCount(5));
        EXPECT_EQ(labelled->title(), QStringLiteral("Family"));
        // The first three names, joined by the Arabic comma in a right-to-left layout.
        const QString joint
            = QString::fromLatin1(language) == QStringLiteral("ar") ? QStringLiteral("\u060C ") : QStringLiteral(", ");
        // Shows that the names follow the language of the window: in Arabic each one ends with the
        // letter that itemLine() added.
        const QString suffix = QString::fromLatin1(language) == QStringLiteral("ar") ? QStringLiteral(" ع") : QString();
        const QString names = QStringLiteral("Item 1") + suffix + joint + QStringLiteral("Item 2") + suffix + joint
            + QStringLiteral("Item 3") + suffix;
        EXPECT_EQ(unlabelled->subtitle(),
            formatTime(QVariant::fromValue(heldAt(0)), QStringLiteral("Asia/Baghdad")) + QStringLiteral(" · ") + names);
        // The table's cart discount is left out of the shown total; the newest comes first.
        auto* tableTotal = w.find<ui::MoneyText>(QStringLiteral("held-total-h-table"));
        ASSERT_NE(tableTotal, nullptr);
        EXPECT_EQ(tableTotal->firstText(), ui::defaultMoneyFormat(tableTotal, 4000, QStringLiteral("IQD")));
        EXPECT_LT(labelled->y(), unlabelled->y());
        // A Latin label and the subtitle start where the row's language starts, not where
        // their script does.
        const bool rtl = QString::fromLatin1(language) == QStringLiteral("ar");
        for (const char* part : { "sheet-row-title", "sheet-row-subtitle" }) {
            SCOPED_TRACE(part);
            auto* text = labelled->findChild<QLabel*>(QString::fromLatin1(part));
            ASSERT_NE(text, nullptr);
            const auto [first, last] = inkColumns(text);
            // Stops at a label without ink, for which the column checks below would mean nothing.
            ASSERT_GE(last, first);
            if (rtl) {
                // The title is Latin text in an Arabic layout. Its first ink must lie in the right
                // half and its last within 8 pixels of the right edge; aligned by its own script
                // it would begin at the left.
                EXPECT_GT(first, text->width() / 2);
                EXPECT_GT(last, text->width() - 8);
            } else {
                EXPECT_LT(first, 8);
            }
        }
        w.grab(QStringLiteral("pos-held-carts"));

        ASSERT_TRUE(w.click(QStringLiteral("held-row-h-five")));
        ASSERT_TRUE(result.has_value());
        // The outer parentheses keep the macro from reading the comma inside the braces as a
        // further argument.
        EXPECT_EQ(*result, (HeldPick { QStringLiteral("h-five"), HeldChoice::take }));
    }
}

TEST(HeldCartsSheet, TheDiscardButtonAndALiveList)
{
    TillDialogWindow w;
    park(w, QStringLiteral("h-one"), QStringLiteral("One"),
        PosCart { .lines = { itemLine(QStringLiteral("a"), QStringLiteral("A"), 500) } }, 0);
    std::optional<HeldPick> result;
    pos::showHeldCartsSheet(&w.window(), w.container(), QStringLiteral("IQD"), pos::PosTax::none(), QString(),
        [&](std::optional<HeldPick> pick) { result = pick; });
    tarlex::test::processEventsUntil([&] { return w.find(QStringLiteral("held-row-h-one")) != nullptr; });
    // A cart parked on another path appears at once.
    park(w, QStringLiteral("h-two"), QStringLiteral("Two"),
        PosCart { .lines = { itemLine(QStringLiteral("b"), QStringLiteral("B"), 700) } }, 3);
    tarlex::test::processEventsUntil([&] { return w.find(QStringLiteral("held-row-h-two")) != nullptr; });
    // The wait above may give up without the row, and its result is not looked at, so the row is
    // asserted here.
    ASSERT_NE(w.find(QStringLiteral("held-row-h-two")), nullptr);
    // The discard button sits in a row that is itself clickable. The result must be discard, so
    // the click must not end up as a take of the same sale.
    ASSERT_TRUE(w.click(QStringLiteral("held-discard-h-one")));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (HeldPick { QStringLiteral("h-one"), HeldChoice::discard }));
}

TEST(LineActionsSheet, TilesFollowTheLine)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillDialogWindow w(QString::fromLatin1(language));
        const AppLocalizations texts = textsOf(language);
        PosCartLine line = itemLine(QStringLiteral("l1"), QStringLiteral("Milk"), 1500);
        // The tile must stay in the sheet, disabled and with the reason as its subtitle, so the
        // cashier can see why there is no discount.
        line.isDiscountAllowed = false;
        int calls = 0;
        std::optional<LineAction> result;
        pos::showLineActionsSheet(&w.window(), line, QStringLiteral("Carton 12"), [&](std::optional<LineAction> a) {
            ++calls;
            result = a;
        });
        // No waiting is needed here: the line is passed in and nothing is read from the database.
        ASSERT_NE(w.sheet(), nullptr);
        auto* discount = w.find<SheetRow>(QStringLiteral("line-discount"));
        ASSERT_NE(discount, nullptr);
        EXPECT_FALSE(discount->isEnabled());
        EXPECT_EQ(discount->subtitle(), texts.posLineDiscountNotAllowed());
        auto* switchTile = w.find<SheetRow>(QStringLiteral("line-switchUnit"));
        ASSERT_NE(switchTile, nullptr);
        EXPECT_EQ(switchTile->title(), texts.packSwitchTo(QStringLiteral("Carton 12")));
        w.grab(QStringLiteral("pos-line-actions"));
        // A disabled tile does nothing.
        QTest::mouseClick(discount, Qt::LeftButton);
        // Lets a wrongly accepted click arrive before the counter is checked; without it the 0
        // would prove little.
        tarlex::test::drainEvents();
        EXPECT_EQ(calls, 0);
        ASSERT_TRUE(w.click(QStringLiteral("line-remove")));
        // The counter still includes the click on the disabled tile, so 1 means that only the
        // removal was reported.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, LineAction::remove);
    }
}

TEST(LineActionsSheet, WithoutASwitchLabelAndDismissed)
{
    TillDialogWindow w;
    PosCartLine line = itemLine(QStringLiteral("l1"), QStringLiteral("Rice"), 1500);
    line.unitKey = QStringLiteral("kg");
    int calls = 0;
    // Preset to a real action, so that the dismissal has to overwrite it with an empty value.
    std::optional<LineAction> result { LineAction::quantity };
    pos::showLineActionsSheet(&w.window(), line, std::nullopt, [&](std::optional<LineAction> a) {
        ++calls;
        result = a;
    });
    // Without a label there is no unit to switch to, and the tile is left out altogether, unlike
    // the discount tile, which is merely disabled.
    EXPECT_EQ(w.find(QStringLiteral("line-switchUnit")), nullptr);
    EXPECT_TRUE(w.find<SheetRow>(QStringLiteral("line-discount"))->isEnabled());
    w.dismiss();
    // A dismissal reports exactly once too, so a caller that waits for an answer is not left
    // hanging.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result.has_value());

    pos::showLineActionsSheet(&w.window(), line, std::nullopt, [&](std::optional<LineAction> a) { result = a; });
    ASSERT_TRUE(w.click(QStringLiteral("line-quantity")));
    EXPECT_EQ(result, LineAction::quantity);
}

TEST(BillLineSheet, QuantityOnlyWhenItMayChange)
{
    TillDialogWindow w;
    std::optional<LineAction> result;
    // The flag says whether the quantity may change. With false the quantity row is missing and
    // removal remains as a choice.
    pos::showBillLineSheet(
        &w.window(), false, QStringLiteral("Rice 1.5 kg"), [&](std::optional<LineAction> a) { result = a; });
    EXPECT_EQ(w.find(QStringLiteral("bill-line-quantity")), nullptr);
    ASSERT_NE(w.find(QStringLiteral("bill-line-remove")), nullptr);
    w.dismiss();
    // The first sheet was dismissed before this one opens, so the search by name finds the row of
    // the new sheet.
    pos::showBillLineSheet(&w.window(), true, QStringLiteral("Tea"), [&](std::optional<LineAction> a) { result = a; });
    ASSERT_TRUE(w.click(QStringLiteral("bill-line-quantity")));
    EXPECT_EQ(result, LineAction::quantity);
}

} // namespace

} // namespace pos_held_line_sheets_test
