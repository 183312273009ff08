#include "app_state/router/router.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/tables/state/table_providers.h"
#include "features/tables/view/arrange_bar.h"
#include "features/tables/view/floor_plan_screen.h"
#include "features/tables/view/plan_canvas.h"
#include "features/tables/view/plan_sheets.h"
#include "features/tables/view/plan_tiles.h"
#include "features/tables/view/table_summary_sheet.h"
#include "platform/printing/command_runner.h"
#include "platform/printing/escpos.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/printer_settings.h"
#include "platform/printing/printing_providers.h"
#include "services/sync/fast_poll.h"
#include "tables_fixture.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/text_field.h"

#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "support/screen_grab.h"
#include "support/spooler_runner.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace floor_plan_screen_test {

namespace {

using namespace tarlex;
using namespace tarlex::tables_screens;
using tarlex::tables_test::TablesStore;
using tarlex::tables_test::TablesWindow;
using tarlex::test::drainEvents;

using tarlex::test::pdfText;
using tarlex::test::SpoolerRunner;

// The screen under test in its own window, with a router whose location the tests can read. The
// constructor ends settled, so a test may look for widgets straight away; whatever the first view
// should show has to be in the store before this is built.
struct PlanWindow {
    explicit PlanWindow(TablesStore& store, const char* tag = "en", QSize size = QSize(1200, 860))
        : w(tag, size)
    {
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new FloorPlanScreen(store.container, &router, &w.window);
        layout->addWidget(screen);
        w.window.show();
        settle();
    }
    // Also deletes what the screen put aside with deleteLater (the bar's tools of the last
    // selection), as a running event loop would, so that a name finds the live widget.
    void settle()
    {
        // The first pass runs work that may itself call deleteLater, so the deletions come after
        // it. The last pass handles what those deletions have posted in turn.
        drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
    }
    template <class T> T* find(const QString& name) { return w.window.findChild<T*>(name); }
    // The body of the newest sheet that holds one: a sheet closed just before may still be
    // on its way out.
    template <class T> T* sheetBody()
    {
        const QList<ui::AdaptiveSheet*> sheets = w.window.findChildren<ui::AdaptiveSheet*>();
        for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) {
            if (T* body = (*it)->findChild<T*>())
                return body;
        }
        // Null means that no sheet holds such a body, which is how a sheet that failed to open
        // shows up in a test.
        return nullptr;
    }
    // Answers the open dialog the way a user would. Some dialogs ask for a sum first: for a task
    // of 3 and 4 the keys typed are "7", and events are settled before the button is clicked so
    // that the dialog has taken in the answer. A dialog without a challenge is confirmed at once.
    void confirm()
    {
        ui::ConfirmDialog* dialog = w.window.findChild<ui::ConfirmDialog*>();
        ASSERT_NE(dialog, nullptr);
        if (ui::ConfirmChallenge* challenge = dialog->challenge()) {
            const auto [a, b] = challenge->task();
            QTest::keyClicks(challenge->input(), QString::number(a + b));
            settle();
        }
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        settle();
    }
    void click(const QString& name)
    {
        QWidget* widget = find<QWidget>(name);
        // A fatal assertion leaves only this helper, not the test that called it, so the test goes
        // on after a missing widget with the failure already recorded.
        ASSERT_NE(widget, nullptr) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    // A drag of the piece by (dx, dy) pixels, sent as the pointer's own events.
    void drag(QWidget& piece, QPoint by)
    {
        const QPoint from = piece.rect().center();
        // The global position is taken once, before the press, and the move and release add the
        // same offset to it. The pointer's path therefore stays right even if the piece itself
        // moves under the drag.
        const QPoint global = piece.mapToGlobal(from);
        QMouseEvent press(
            QEvent::MouseButtonPress, QPointF(from), QPointF(global), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&piece, &press);
        // A move names no button of its own but reports the left one as held; the release below is
        // the reverse, naming the left button with none held any more. The whole distance is
        // covered in this single move.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(from + by), QPointF(global + by), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&piece, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from + by), QPointF(global + by), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&piece, &release);
        settle();
    }

    TablesWindow w;
    app_state::Router router;
    // A child of the window, which deletes it; this pointer only gives the tests access.
    FloorPlanScreen* screen = nullptr;
};

// Reads the plan again on each call and expects a single area with at least one table. The
// reference points to one static row that the next call overwrites, so a caller that wants to
// compare before and after has to keep a copy, as the first test does with its table and moved
// rows.
const RestaurantTableRow& onlyTable(TablesStore& store)
{
    static RestaurantTableRow row;
    const std::vector<PlanArea> plan = store.plan().plan();
    EXPECT_EQ(plan.size(), 1u);
    EXPECT_FALSE(plan.front().tables.empty());
    row = plan.front().tables.front();
    return row;
}

} // namespace

TEST(FloorPlanScreen, AnOwnerArrangesAPlanThatServesATableFromTheTillToTheSettledBill)
{
    // The steps of this test share one store and one window, and each builds on the state the step
    // before has left.
    TablesStore store;
    PlanWindow w(store);
    ASSERT_NE(w.find<QWidget>(QStringLiteral("tables-empty")), nullptr);
    EXPECT_TRUE(w.screen->fastPoll()->holds()) << "the plan on screen polls fast";

    // A new area opens in edit mode.
    w.screen->newArea();
    w.settle();
    auto* area = w.sheetBody<AreaNameBody>();
    ASSERT_NE(area, nullptr);
    area->field()->setText(QStringLiteral("H"));
    // A refused save returns false and the same body is used again for the second try, which
    // passes with blanks around the name.
    EXPECT_FALSE(area->save()) << "one letter is no name";
    area->field()->setText(QStringLiteral(" Hall "));
    ASSERT_TRUE(area->save());
    w.settle();
    ASSERT_EQ(store.plan().plan().size(), 1u);
    EXPECT_TRUE(w.screen->editing());
    ASSERT_NE(w.find<QWidget>(QStringLiteral("arrange-bar")), nullptr);

    // A new table from the bar, with the suggested name, selected at once.
    w.click(QStringLiteral("arrange-new-table"));
    auto* edit = w.sheetBody<TableEditBody>();
    ASSERT_NE(edit, nullptr);
    // These suggestions are saved untouched, so they are also what the new table starts with: the
    // name is checked again in the stored row below.
    EXPECT_EQ(edit->field()->text(), QStringLiteral("1"));
    EXPECT_EQ(edit->seats()->value(), 4);
    EXPECT_EQ(edit->shape(), QStringLiteral("rect"));
    ASSERT_TRUE(edit->save());
    w.settle();
    const RestaurantTableRow table = onlyTable(store);
    EXPECT_EQ(table.name, QStringLiteral("1"));
    // The false flag goes with a table's id here, as in the other selections these tests build.
    ASSERT_EQ(w.screen->selection(), (PlanSelection { false, table.id }));
    EXPECT_EQ(w.screen->arrangeBar()->mode(), QStringLiteral("table"));

    // Dragged by 4 pixels it only stays selected; by 100 it moves, snapped.
    TableTile* tile = w.screen->canvas()->tile(table.id);
    ASSERT_NE(tile, nullptr);
    w.drag(*tile, QPoint(4, 0));
    EXPECT_EQ(onlyTable(store).x, table.x);
    // The tile is fetched afresh, since the first drag may have led to new tiles.
    tile = w.screen->canvas()->tile(table.id);
    // The drag is sized as a share of the surface, so the test does not depend on the window's
    // pixels. A fifth of the width must move x by 200 and a tenth of the height must move y by
    // 100, which means the plan counts 1000 units along each side. The tolerance of 10 leaves room
    // for the cut to whole pixels and for snapping.
    const QSizeF surface = w.screen->canvas()->surfaceSize();
    w.drag(*tile, QPoint(static_cast<int>(surface.width() * 0.2), static_cast<int>(surface.height() * 0.1)));
    RestaurantTableRow moved = onlyTable(store);
    EXPECT_NEAR(static_cast<double>(moved.x), static_cast<double>(table.x) + 200, 10);
    EXPECT_NEAR(static_cast<double>(moved.y), static_cast<double>(table.y) + 100, 10);
    EXPECT_EQ(moved.x % 10, 0);
    EXPECT_TRUE(w.screen->canvas()->pendingRects().empty()) << "the stored plan caught up";

    // Bigger, turned, round, renamed.
    w.click(QStringLiteral("arrange-bigger"));
    // Compared with the row copied right after creation, whose width the drags were not meant to
    // change: one press adds 40 plan units.
    EXPECT_EQ(onlyTable(store).w, table.w + 40);
    w.click(QStringLiteral("arrange-rotate"));
    EXPECT_EQ(onlyTable(store).rotation, 90);
    w.click(QStringLiteral("arrange-shape"));
    EXPECT_EQ(onlyTable(store).shapeKey, QStringLiteral("circle"));
    w.click(QStringLiteral("arrange-edit"));
    edit = w.sheetBody<TableEditBody>();
    ASSERT_NE(edit, nullptr);
    // The sheet has to open with the stored shape, here the one just set from the bar, or saving a
    // new name would turn the table back into a rectangle.
    EXPECT_EQ(edit->shape(), QStringLiteral("circle"));
    edit->field()->setText(QStringLiteral("Window"));
    edit->seats()->setValue(6);
    ASSERT_TRUE(edit->save());
    w.settle();
    EXPECT_EQ(onlyTable(store).name, QStringLiteral("Window"));
    EXPECT_EQ(onlyTable(store).seats, 6);

    // A fixture from the menu, turned and removed again; a second table to remove.
    w.screen->select(std::nullopt);
    w.settle();
    QMenu* menu = w.screen->arrangeBar()->fixtureMenu();
    ASSERT_NE(menu, nullptr);
    // The action is found by its name and triggered directly, so the menu never has to pop up.
    menu->findChild<QAction*>(QStringLiteral("arrange-fixture-plant"))->trigger();
    w.settle();
    ASSERT_EQ(store.plan().plan().front().fixtures.size(), 1u);
    const AreaFixtureRow plant = store.plan().plan().front().fixtures.front();
    EXPECT_EQ(plant.kindKey, QStringLiteral("plant"));
    // The new fixture is selected at once, like a new table, and that puts its rotate and remove
    // tools on the bar for the clicks below.
    EXPECT_EQ(w.screen->arrangeBar()->mode(), QStringLiteral("fixture"));
    w.click(QStringLiteral("arrange-fixture-rotate"));
    EXPECT_EQ(store.plan().plan().front().fixtures.front().rotation, 90);
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-arrange-en"));
    w.click(QStringLiteral("arrange-fixture-remove"));
    EXPECT_TRUE(store.plan().plan().front().fixtures.empty());
    EXPECT_EQ(w.screen->arrangeBar()->mode(), QStringLiteral("add"));

    // Created in the repository, past the screen, so the screen has to take in the changed plan
    // before the new id can be selected.
    const RestaurantTableRow spare
        = store.plan().createTable(store.plan().plan().front().area.id, QStringLiteral("2"), 2, QStringLiteral("rect"));
    w.settle();
    w.screen->select(PlanSelection { false, spare.id });
    w.settle();
    w.click(QStringLiteral("arrange-delete"));
    w.confirm();
    ASSERT_EQ(store.plan().plan().front().tables.size(), 1u);
    // Counting alone would not tell which table was deleted, so the id of the one left is compared
    // as well.
    EXPECT_EQ(store.plan().plan().front().tables.front().id, table.id) << "the selected spare went";
    w.click(QStringLiteral("tables-arrange-done"));
    EXPECT_FALSE(w.screen->editing());

    // At the till: a round on the table shows it occupied with its total.
    store.sendRound(table.id, 2000);
    // The open bills are read again on a worker after the till's write.
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] {
        // The tile is looked up on each pass because a new reading of the bills may replace it,
        // and a pass that finds none simply waits on.
        tile = w.screen->canvas()->tile(table.id);
        return tile != nullptr && tile->data().view.state == tables::TableState::occupied;
    }));
    w.settle();
    tile = w.screen->canvas()->tile(table.id);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->data().view.state, tables::TableState::occupied);
    // The state has to be in the accessible name too, not just in the tile's colours.
    EXPECT_TRUE(tile->accessibleName().contains(QStringLiteral("Occupied")));
    bool totalShown = false;
    for (const TileLine& line : tile->lines())
        totalShown = totalShown || line.kind == TileLine::Kind::total;
    EXPECT_TRUE(totalShown);
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-plan-en"));

    // The summary prints the whole bill (two open orders) and opens no drawer.
    store.addOpenOrder(table.id, 1500);
    tarlex::testing::LoopbackPrinter receipt;
    printing::SavedPrinter roll;
    roll.id = receipt.id();
    roll.kind = printing::PrinterKind::escPos;
    roll.type = printing::PrinterType::receipt;
    roll.label = QStringLiteral("Counter");
    roll.connection = printing::PrinterConnection::network;
    roll.printLogo = false;
    // Switched on deliberately: only with a printer that is set to open the drawer does the later
    // check for a missing drawer kick prove anything.
    roll.openDrawer = true;
    // The printer is saved in the settings of the screen's own store, so print() has to find it
    // there; nothing is handed to the summary.
    store.container.read(kvRepositoryProvider)
        ->printerSettings()
        .set(printing::PrinterSettings {}.upsert(roll, true).toJson());
    // The second order built the plan again: the tile is a new one.
    w.settle();
    tile = w.screen->canvas()->tile(table.id);
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);
    w.settle();
    auto* summary = w.sheetBody<TableSummaryBody>();
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(summary->findChild<QWidget*>(QStringLiteral("table-total")), nullptr);
    EXPECT_EQ(summary->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^bill-item-"))).size(), 2);
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-summary-en"));
    // No events run between the two calls, so the second one arrives while the first print is
    // still under way and has to be ignored.
    summary->print();
    summary->print();
    // Waits for both ends: the printer's connection has closed and the summary no longer counts
    // itself as printing. Looking at the jobs earlier could miss one that is still being sent.
    ASSERT_TRUE(test::processEventsUntil([&] { return receipt.closed == 1 && !summary->printing(); }, 15000));
    ASSERT_EQ(receipt.jobs.size(), 1u) << "two taps print once";
    EXPECT_FALSE(receipt.jobs[0].contains(printing::escPosDrawerKick())) << "a bill opens no cash drawer";

    // Continuing goes to the till's table route; settling there frees the table.
    QTest::mouseClick(summary->findChild<QWidget*>(QStringLiteral("open-in-till")), Qt::LeftButton);
    w.settle();
    // Only the route is checked. No till screen is built here, so the settlement is written
    // through the bills repository instead.
    EXPECT_EQ(w.router.currentLocation().toString(), QStringLiteral("/pos?table=") + table.id);
    const std::optional<TableBill> bill = store.bills().bill(table.id);
    ASSERT_TRUE(bill);
    // The round of 2000 and the further order of 1500 make one bill of 3500.
    EXPECT_EQ(bill->summary.totalMinor, 3500);
    TableSettlementDraft settle;
    settle.settlementId = QStringLiteral("st1");
    settle.tableId = table.id;
    // The ids come from the bill just read, so the settlement covers both orders. Payment,
    // subtotal and total all carry the same 3500, and nothing is left owing.
    settle.roundIds = bill->roundIds();
    settle.cashierId = QStringLiteral("owner");
    settle.payments = { SalePaymentDraft {
        QStringLiteral("cash"), QStringLiteral("IQD"), 3500, 3500, 0, std::nullopt, std::nullopt } };
    settle.subtotalMinor = 3500;
    settle.totalMinor = 3500;
    settle.paymentStatusKey = QStringLiteral("paid");
    store.bills().settle(settle);
    w.settle();
    // The screen was told nothing about the settlement; it has to follow the store by itself.
    EXPECT_EQ(w.screen->canvas()->tile(table.id)->data().view.state, tables::TableState::free);
}

TEST(FloorPlanScreen, TheWholeOpenBillIsPrintedAsOneReceipt)
{
    // Only the command runner is replaced. The platform's print backend itself is the real one, so
    // the test covers the way from the summary to the finished PDF job.
    auto spooler = std::make_shared<SpoolerRunner>();
    TablesStore store(QDateTime(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()), QStringLiteral("Asia/Baghdad"),
        { printing::printBackendProvider.overrideWithValue(
            std::make_shared<printing::PlatformPrintBackend>(spooler)) });
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    const RestaurantTableRow table = store.plan().createTable(hall, QStringLiteral("4"), 4, QStringLiteral("rect"));
    store.sendRound(table.id, 2000);
    store.addOpenOrder(table.id, 1500);
    printing::SavedPrinter office;
    office.id = QStringLiteral("pdf:printer:Office_A4");
    office.kind = printing::PrinterKind::systemPrinter;
    office.type = printing::PrinterType::a4;
    office.label = QStringLiteral("Office");
    office.locale = QStringLiteral("en");
    store.container.read(kvRepositoryProvider)
        ->printerSettings()
        .set(printing::PrinterSettings {}.upsert(office, true).toJson());
    PlanWindow w(store);
    // Opened directly with the area's name and the row, without going through a click on the tile.
    showTableSummary(w.screen, &w.router, QStringLiteral("Hall"), table);
    w.settle();
    auto* summary = w.sheetBody<TableSummaryBody>();
    ASSERT_NE(summary, nullptr);
    summary->print();
    ASSERT_TRUE(test::processEventsUntil([&] { return !spooler->jobs.empty() && !summary->printing(); }, 15000));
    // The job's second part is the document, read here as text so that the items and the sum can
    // be searched for.
    const QString text = pdfText(spooler->jobs[0].second);
    EXPECT_TRUE(text.contains(QStringLiteral("Kebab"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ayran")))
        << "the second open order is on the bill: " << text.toStdString();
    // 2000 and 1500 add up to 3500; a comma or a space between the thousands is accepted.
    EXPECT_TRUE(text.contains(QStringLiteral("3,500")) || text.contains(QStringLiteral("3 500"))) << text.toStdString();
}

TEST(FloorPlanScreen, WithoutTheRightTheScreenOnlyShowsThePlan)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    // The area has to be created before this sign-in, because creating one is refused to a member
    // without the right.
    store.signIn(QStringLiteral("cashier"));
    PlanWindow w(store);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("tables-arrange")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("area-tabs")), nullptr) << "one area shows no tabs";
    // The empty area still says that it is empty, but the button for a first table is left out
    // along with the arrange button.
    EXPECT_NE(w.find<QWidget>(QStringLiteral("tables-area-empty-text")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("tables-area-new-table")), nullptr);
    // Called on the screen itself, past the absent button, so the screen has to check the right
    // and not rely on hiding the way in.
    w.screen->arrange();
    EXPECT_FALSE(w.screen->editing()) << "the flag takes no effect without the right";
    // The bar is there in either mode and merely hidden, so it is tested for visibility, unlike
    // the arrange button, which is not built at all.
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("arrange-bar"))->isVisible(), false);
    Q_UNUSED(hall);
}

TEST(FloorPlanScreen, RefusedChangesEndInTheirNoticesAndLeaveTheScreenAsItWas)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    const RestaurantTableRow busy = store.plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect"));
    store.plan().createTable(hall, QStringLiteral("2"), 4, QStringLiteral("rect"));
    // The open bill is what makes this table impossible to delete; the area is refused because it
    // still has tables.
    store.sendRound(busy.id);
    PlanWindow w(store);
    w.screen->arrange();
    w.settle();
    w.screen->deleteArea(store.plan().plan().front());
    w.settle();
    EXPECT_EQ(w.w.window.findChild<ui::ConfirmDialog*>(), nullptr) << "refused before any dialog";
    w.screen->deleteTable(busy.id, busy.name);
    w.settle();
    EXPECT_EQ(w.w.window.findChild<ui::ConfirmDialog*>(), nullptr);
    EXPECT_EQ(store.plan().plan().front().tables.size(), 2u);
    // A name already taken is refused by the repository and told.
    w.screen->editTable(busy.id);
    w.settle();
    auto* edit = w.sheetBody<TableEditBody>();
    ASSERT_NE(edit, nullptr);
    edit->field()->setText(QStringLiteral("2"));
    // The return value is not looked at, since the stored name below decides whether the change
    // was refused.
    edit->save();
    w.settle();
    EXPECT_EQ(store.plan().table(busy.id)->name, QStringLiteral("1"));
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-refused-en"));
}

TEST(FloorPlanScreen, TheMinuteTickMovesTheOpenTimesOnWithoutBuildingThePlanAgain)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    const RestaurantTableRow table = store.plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect"));
    store.sendRound(table.id);
    PlanWindow w(store);
    TableTile* before = w.screen->canvas()->tile(table.id);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->data().view.minutesOpen, 0);
    // Moving the clock changes no tile by itself. The tick is called by hand instead of waiting a
    // minute, and no events are settled after it, so the tile must show 5 minutes as soon as
    // tick() returns.
    store.wall.advance(std::chrono::minutes(5));
    w.screen->tick();
    EXPECT_EQ(w.screen->canvas()->tile(table.id), before) << "the same tile";
    EXPECT_EQ(before->data().view.minutesOpen, 5);
}

TEST(FloorPlanScreen, ArabicKeepsThePlanLeftToRightAndGrabsBothModes)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("الصالة"), QStringLiteral("ar")).id;
    const RestaurantTableRow one = store.plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect"));
    // The places are set before the window opens and lie far apart, x 50 against x 700. A mirrored
    // plan would swap the two, which the comparison of the tiles' x below would catch.
    store.plan().moveTable(one.id, { 50, 50, 200, 150 });
    const RestaurantTableRow two = store.plan().createTable(hall, QStringLiteral("2"), 2, QStringLiteral("circle"));
    store.plan().moveTable(two.id, { 700, 600, 160, 160 });
    store.plan().createFixture(hall, QStringLiteral("bar"));
    store.sendRound(one.id, 3000);
    PlanWindow w(store, "ar");
    TableTile* left = w.screen->canvas()->tile(one.id);
    TableTile* right = w.screen->canvas()->tile(two.id);
    ASSERT_TRUE(left && right);
    EXPECT_LT(left->x(), right->x()) << "the plan is never mirrored";
    // Only the writing on a tile runs from right to left; the tile's place on the plan does not.
    EXPECT_EQ(left->textDirection(), Qt::RightToLeft);
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-plan-ar"));
    // From here on the test checks nothing more and only saves pictures of the arrange mode and
    // the summary.
    w.screen->arrange();
    w.settle();
    w.screen->select(PlanSelection { false, one.id });
    w.settle();
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-arrange-ar"));
    showTableSummary(w.screen, &w.router, QStringLiteral("الصالة"), one);
    w.settle();
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-summary-ar"));
}

} // namespace floor_plan_screen_test
