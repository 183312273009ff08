/*
 * Drives the till's table dialogs inside a TillDialogWindow: the carry dialog, the unsent lines
 * dialog and the tables sheet. Each test opens one with a callback, finds its controls by object
 * name, clicks or dismisses, and reads the optional handed to the callback, where an empty
 * optional means that no choice was made. The sheet's data comes from provider overrides, and its
 * clock is the fixed tablesNow(), so times and row order are the same on each run.
 */
#include "core/restaurant/table_time.h"
#include "data/db/table_access.h"

#include "data/repositories/floor_plan_repository.h"
#include "data/repositories/table_models.h"
#include "features/pos/state/pos_tables.h"
#include "features/pos/view/dialogs/table_line_dialogs.h"
#include "features/pos/view/dialogs/tables_sheet.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "services/sync/fast_poll.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/sheet_row.h"
#include "ui/controls/state_views.h"
#include "ui/theme_scope.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace pos_table_dialogs_test {

namespace {

using namespace tarlex;
using pos::CarryChoice;
using pos::SheetRow;
using pos::TablePick;
using pos::UnsentChoice;
using tarlex::test::TillDialogWindow;

AppLocalizations textsOf(const QString& language)
{
    // Expected texts are looked up rather than spelled out, so one expectation serves both English
    // and Arabic.
    return lookupAppLocalizations(AppLocale::fromTag(language));
}

TEST(CarryLinesDialog, TitlesAndChoices)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillDialogWindow w(QString::fromLatin1(language));
        const AppLocalizations texts = textsOf(QString::fromLatin1(language));
        std::optional<CarryChoice> result;
        // Counted apart from the result, since a callback that ran twice with the same choice
        // would look right by its value alone.
        int calls = 0;
        pos::showCarryLinesDialog(
            &w.window(), 1, texts.tablesTableName(QStringLiteral("5")), [&](std::optional<CarryChoice> c) {
                ++calls;
                result = c;
            });
        // A fatal check, because the clicks and grabs that follow need an open dialog.
        ASSERT_NE(w.sheet(), nullptr);
        ASSERT_NE(w.find(QStringLiteral("pos-carry-dialog")), nullptr);
        ASSERT_NE(w.find(QStringLiteral("pos-carry-back")), nullptr);
        ASSERT_NE(w.find(QStringLiteral("pos-carry-park")), nullptr);
        w.grab(QStringLiteral("pos-carry-dialog"));
        ASSERT_TRUE(w.click(QStringLiteral("pos-carry-take")));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, CarryChoice::take);

        // Opened in the same window after the first one has answered. `result` still holds take,
        // so park can come from this second dialog alone.
        pos::showCarryLinesDialog(&w.window(), 3, texts.tablesTableName(QStringLiteral("5")),
            [&](std::optional<CarryChoice> c) { result = c; });
        ASSERT_TRUE(w.click(QStringLiteral("pos-carry-park")));
        EXPECT_EQ(result, CarryChoice::park);
    }
    // The one-line form and the counted form of the title.
    const AppLocalizations en = textsOf(QStringLiteral("en"));
    EXPECT_EQ(en.posTablesCarryTitle(1, QStringLiteral("Table 5")), QStringLiteral("Move this item to Table 5?"));
    EXPECT_EQ(en.posTablesCarryTitle(3, QStringLiteral("Table 5")), QStringLiteral("Move these 3 items to Table 5?"));
}

TEST(UnsentLinesDialog, TheSendButtonNeedsThePermission)
{
    TillDialogWindow w;
    // Starts with a value on purpose. Dismissing has to overwrite it with an empty optional; if
    // the callback never ran, send would still be here and the check below would fail.
    std::optional<UnsentChoice> result { UnsentChoice::send };
    pos::showUnsentLinesDialog(
        &w.window(), false, 2, QStringLiteral("Table 5"), [&](std::optional<UnsentChoice> c) { result = c; });
    // Without the permission the button is left out altogether, not just disabled, while removing
    // the lines stays possible.
    EXPECT_EQ(w.find(QStringLiteral("pos-unsent-send")), nullptr);
    ASSERT_NE(w.find(QStringLiteral("pos-unsent-remove")), nullptr);
    w.dismiss();
    EXPECT_FALSE(result.has_value());

    pos::showUnsentLinesDialog(
        &w.window(), true, 2, QStringLiteral("Table 5"), [&](std::optional<UnsentChoice> c) { result = c; });
    ASSERT_NE(w.find(QStringLiteral("pos-unsent-dialog")), nullptr);
    w.grab(QStringLiteral("pos-unsent-dialog"));
    ASSERT_TRUE(w.click(QStringLiteral("pos-unsent-send")));
    EXPECT_EQ(result, UnsentChoice::send);
    // `result` is send from the dialog before, so back shows that this one has answered too.
    pos::showUnsentLinesDialog(
        &w.window(), true, 2, QStringLiteral("Table 5"), [&](std::optional<UnsentChoice> c) { result = c; });
    ASSERT_TRUE(w.click(QStringLiteral("pos-unsent-back")));
    EXPECT_EQ(result, UnsentChoice::back);
}

TEST(UnsentLinesDialog, StackedOnANarrowScreenWithTheMainButtonOnTop)
{
    // 360 is narrow enough for the dialog to put its buttons below one another.
    TillDialogWindow w(QStringLiteral("en"), QSize(360, 700));
    pos::showUnsentLinesDialog(&w.window(), true, 2, QStringLiteral("Table 5"), [](std::optional<UnsentChoice>) {});
    QWidget* send = w.find(QStringLiteral("pos-unsent-send"));
    QWidget* back = w.find(QStringLiteral("pos-unsent-back"));
    ASSERT_NE(send, nullptr);
    ASSERT_NE(back, nullptr);
    // Both positions are mapped to the window, so the comparison holds even if the buttons have
    // different parents.
    EXPECT_LT(send->mapTo(&w.window(), QPoint()).y(), back->mapTo(&w.window(), QPoint()).y());
    // Equal widths although the labels differ, as in a stack where each button fills the column.
    EXPECT_EQ(send->width(), back->width());
    w.grab(QStringLiteral("pos-unsent-dialog-compact"));
}

} // namespace

namespace {

using namespace tarlex;
using pos::SheetRow;
using pos::TablePick;
using tarlex::test::TillDialogWindow;

// 2024-03-01 12:00 in Baghdad (09:00 UTC).
QDateTime tablesNow()
{
    // A constant instead of the real clock: bills are dated back from it and the sheet gets it as
    // its current time, so 89 minutes stay 89 minutes however long the test takes.
    return QDateTime::fromMSecsSinceEpoch(1709283600000, QTimeZone::utc());
}

RestaurantTableRow tableRow(const QString& id, const QString& area, const QString& name, int64_t seats = 4)
{
    // The row names its area by id as well, so callers pass the id of the PlanArea they put it in.
    RestaurantTableRow row;
    row.id = id;
    row.areaId = area;
    row.name = name;
    row.seats = seats;
    return row;
}

PlanArea areaOf(const QString& id, const QString& name, std::vector<RestaurantTableRow> tables)
{
    PlanArea area;
    area.area.id = id;
    // The same name in both languages lets the Arabic run expect "Hall" and "Garden" too.
    area.area.nameI18n = { { QStringLiteral("en"), name }, { QStringLiteral("ar"), name } };
    area.tables = std::move(tables);
    return area;
}

OpenTableBill billOpened(int64_t minutesAgo, int64_t total, std::optional<QString> cashier = std::nullopt)
{
    OpenTableBill bill;
    bill.orderId = QStringLiteral("o");
    // Opening times count back from tablesNow(): 90 minutes ago is 5400 seconds earlier, 10:30 in
    // Baghdad.
    bill.openedAt = tablesNow().addSecs(-60 * minutesAgo);
    bill.totalMinor = total;
    bill.currencyCode = QStringLiteral("IQD");
    bill.cashierName = std::move(cashier);
    return bill;
}

std::vector<state::Override> planOverrides(std::vector<PlanArea> plan, OpenTables open)
{
    // Both providers are given finished data, so the sheet opens with its rows at once and does
    // not go through a loading state. An open bill belongs to a table through the map's key, not
    // through a field of the bill.
    return {
        pos::posFloorPlanProvider.overrideWithValue(state::AsyncValue<std::vector<PlanArea>>::data(std::move(plan))),
        pos::posOpenTablesProvider.overrideWithValue(state::AsyncValue<OpenTables>::data(std::move(open))),
    };
}

void openTables(TillDialogWindow& w, std::optional<QString> current, std::optional<TablePick>& result, int& calls)
{
    // The callback holds references to `result` and `calls`, so both have to live until the sheet
    // has answered.
    pos::showTablesSheet(&w.window(), w.container(), std::move(current), tablesNow(), QStringLiteral("Asia/Baghdad"),
        [&](std::optional<TablePick> pick) {
            ++calls;
            result = pick;
        });
}

TEST(TablesSheet, PollsTablesFastOnlyWhileShown)
{
    std::vector<PlanArea> plan { areaOf(QStringLiteral("hall"), QStringLiteral("Hall"),
        { tableRow(QStringLiteral("t1"), QStringLiteral("hall"), QStringLiteral("1")) }) };
    TillDialogWindow w(QStringLiteral("en"), QSize(1000, 800), planOverrides(plan, {}));
    std::optional<TablePick> result;
    int calls = 0;
    openTables(w, std::nullopt, result, calls);
    ASSERT_NE(w.find(QStringLiteral("pos-tables-sheet")), nullptr);
    // The claim is awaited through the event loop, since it need not be in place yet when the
    // sheet has just been opened.
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return w.container().read(fastPollControllerProvider) == 1; }))
        << "the open sheet holds one claim";
    auto* sheet = w.window().findChild<ui::AdaptiveSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Closes the sheet through its own method with no result, so the release is tied to closing
    // and not to picking a table.
    sheet->close(std::nullopt);
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return w.container().read(fastPollControllerProvider) == 0; }))
        << "closing the sheet releases it";
}

TEST(TablesSheet, OpenBillsFirstThenTheFreeTablesOfEachArea)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        // The plan is built so that each rule has a row: t1 and t5 have bills in different areas,
        // t2 is free with a single seat for the singular text, and the garden has no free table
        // left.
        std::vector<PlanArea> plan {
            areaOf(QStringLiteral("hall"), QStringLiteral("Hall"),
                { tableRow(QStringLiteral("t1"), QStringLiteral("hall"), QStringLiteral("1")),
                    tableRow(QStringLiteral("t2"), QStringLiteral("hall"), QStringLiteral("2"), 1) }),
            areaOf(QStringLiteral("garden"), QStringLiteral("Garden"),
                { tableRow(QStringLiteral("t5"), QStringLiteral("garden"), QStringLiteral("Terrace 12")) }),
        };
        OpenTables open { { QStringLiteral("t1"), billOpened(89, 12000, QStringLiteral("Lina")) },
            { QStringLiteral("t5"), billOpened(90, 3000) } };
        TillDialogWindow w(QString::fromLatin1(language), QSize(1000, 800), planOverrides(plan, open));
        const AppLocalizations texts = textsOf(QString::fromLatin1(language));
        std::optional<TablePick> result;
        int calls = 0;
        // t5 is the cart's current table, so its row and not the direct sale has to be marked.
        openTables(w, QStringLiteral("t5"), result, calls);
        ASSERT_NE(w.find(QStringLiteral("pos-tables-sheet")), nullptr);
        auto* direct = w.find<SheetRow>(QStringLiteral("pos-table-pick-direct"));
        auto* t1 = w.find<SheetRow>(QStringLiteral("pos-table-pick-t1"));
        auto* t2 = w.find<SheetRow>(QStringLiteral("pos-table-pick-t2"));
        auto* t5 = w.find<SheetRow>(QStringLiteral("pos-table-pick-t5"));
        ASSERT_TRUE(direct && t1 && t2 && t5);
        // The current table is marked, the direct sale is not.
        EXPECT_TRUE(t5->selected());
        EXPECT_FALSE(direct->selected());
        // Open rows carry their area's name with two areas; 89 minutes show as minutes, 90
        // as the opening time.
        EXPECT_EQ(t1->title(), texts.tablesTableName(QStringLiteral("1")));
        // The parts are area, time and cashier, joined by dots. t5 has no cashier, and there the
        // last part goes away together with its dot.
        EXPECT_EQ(t1->subtitle(), QStringLiteral("Hall · ") + texts.tablesMinutes(89) + QStringLiteral(" · Lina"));
        EXPECT_EQ(t5->subtitle(),
            QStringLiteral("Garden · ")
                + texts.posTablesSince(table_time::dayAwareTime(tablesNow().addSecs(-5400), tablesNow(),
                    QString::fromLatin1(language), QStringLiteral("Asia/Baghdad"))));
        // A free table shows its seats and no area name, even with two areas in the plan.
        EXPECT_EQ(t2->subtitle(), texts.tablesSeatsCount(1));
        // Order: direct sale, the open bills, then the hall's free table (the garden has none).
        EXPECT_LT(direct->y(), t1->y());
        EXPECT_LT(t1->y(), t5->y());
        // t5 stands in the second area and t2 in the first, yet t5 comes earlier: bills are
        // gathered from the whole plan before the free tables are listed.
        EXPECT_LT(t5->y(), t2->y());
        // A long name is drawn smaller in its square.
        auto* longName = t5->findChild<QLabel*>(QStringLiteral("pos-table-square-name"));
        auto* shortName = t1->findChild<QLabel*>(QStringLiteral("pos-table-square-name"));
        ASSERT_TRUE(longName && shortName);
        // "Terrace 12" with its ten characters gets 12 pixels, the single digit keeps 16.
        EXPECT_EQ(longName->font().pixelSize(), 12);
        EXPECT_EQ(shortName->font().pixelSize(), 16);
        w.grab(QStringLiteral("pos-tables-sheet"));

        ASSERT_TRUE(w.click(QStringLiteral("pos-table-pick-t2")));
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, (TablePick { QStringLiteral("t2") }));
    }
}

TEST(TablesSheet, TheStateColoursInTheDarkTheme)
{
    std::vector<PlanArea> plan { areaOf(QStringLiteral("hall"), QStringLiteral("Hall"),
        { tableRow(QStringLiteral("t1"), QStringLiteral("hall"), QStringLiteral("1")),
            tableRow(QStringLiteral("t2"), QStringLiteral("hall"), QStringLiteral("2")) }) };
    OpenTables open { { QStringLiteral("t1"), billOpened(12, 4500, QStringLiteral("Lina")) } };
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillDialogWindow w(QString::fromLatin1(language), QSize(1000, 800), planOverrides(plan, open));
        // Switched before the sheet is opened, so the sheet is built with the dark palette that is
        // checked below.
        w.useDarkTheme();
        std::optional<TablePick> result;
        int calls = 0;
        openTables(w, QStringLiteral("t1"), result, calls);
        ASSERT_NE(w.find(QStringLiteral("pos-table-pick-t2")), nullptr);
        EXPECT_FALSE(ui::paletteOf(w.sheet()).isLight());
        w.grab(QStringLiteral("pos-tables-sheet-dark"));
    }
}

TEST(TablesSheet, OneAreaDirectSaleAndDismissal)
{
    std::vector<PlanArea> plan { areaOf(QStringLiteral("hall"), QStringLiteral("Hall"),
        { tableRow(QStringLiteral("t1"), QStringLiteral("hall"), QStringLiteral("1")) }) };
    OpenTables open { { QStringLiteral("t1"), billOpened(3, 500) } };
    TillDialogWindow w(QStringLiteral("en"), QSize(1000, 800), planOverrides(plan, open));
    const AppLocalizations texts = textsOf(QStringLiteral("en"));
    std::optional<TablePick> result;
    int calls = 0;
    openTables(w, std::nullopt, result, calls);
    auto* t1 = w.find<SheetRow>(QStringLiteral("pos-table-pick-t1"));
    ASSERT_NE(t1, nullptr);
    // One area: no area name on open rows.
    EXPECT_EQ(t1->subtitle(), texts.tablesMinutes(3));
    // No current table means that the till is on a direct sale, so that row carries the mark.
    EXPECT_TRUE(w.find<SheetRow>(QStringLiteral("pos-table-pick-direct"))->selected());
    w.dismiss();
    // `result` was empty from the start, so the count is what proves that dismissing reported back
    // at all.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result.has_value());

    openTables(w, QStringLiteral("t1"), result, calls);
    ASSERT_TRUE(w.click(QStringLiteral("pos-table-pick-direct")));
    ASSERT_TRUE(result.has_value());
    // A direct sale is a real answer: the optional holds a TablePick without a table. Dismissing
    // gives an optional that holds nothing, and callers have to keep the two apart.
    EXPECT_EQ(*result, TablePick {});
}

TEST(TablesSheet, AnEmptyPlanStillOffersTheDirectSale)
{
    // Neither areas nor bills, which brings up the empty state instead of the rows.
    TillDialogWindow w(QStringLiteral("en"), QSize(1000, 800), planOverrides({}, {}));
    std::optional<TablePick> result;
    int calls = 0;
    openTables(w, std::nullopt, result, calls);
    auto* empty = w.find<ui::EmptyState>(QStringLiteral("pos-tables-empty"));
    ASSERT_NE(empty, nullptr);
    // The button of the empty state gives the same answer as the direct sale row, so a till
    // without a floor plan is not stuck in this sheet.
    QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, TablePick {});
}

} // namespace

} // namespace pos_table_dialogs_test
