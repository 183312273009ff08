/*
 * Drives the floor plan screen through real widgets over a seeded store and checks the outcome in
 * the repositories, the tiles' data and the open sheets. PlanWindow hosts the screen and sends
 * clicks, drags and confirmations, settling the event loop after each one. TillWindow hosts the
 * till over the same container, so a round sent there reaches the plan as it would in the running
 * program. Changes to the plan can replace its widgets, so tests look a tile or a sheet body up
 * again after a change, unless the point is whether the old one survived.
 */
#include "../tables_fixture.h"

#include "app_state/router/router.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/reservation_repository.h"
#include "features/pos/flow/payment_flow.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/flow/pos_dialogs.h"
#include "features/pos/state/payment_session.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/table_bill_drafts.h"
#include "features/pos/view/screen/pos_screen.h"
#include "features/tables/state/table_labels.h"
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
#include "services/sync/sync_status.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/text_field.h"

#include "data/repositories/repo_indexes.h"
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

#include <set>
#include <string>
#include <string_view>

#include <sqlite3.h>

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

// Qt parenting gives the layout and the screen to the window; the struct keeps just a plain
// pointer to the screen. The screen works on the store's container, so the store has to be
// declared before this and outlive it.
struct PlanWindow {
    explicit PlanWindow(TablesStore& store, const char* tag = "en", QSize size = QSize(1200, 860))
        : w(tag, size)
    {
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new FloorPlanScreen(store.container, &router, &w.window);
        layout->addWidget(screen);
        // Shown only once the screen is in the layout, so its first layout already has the
        // window's size. The settle after it lets the first plan arrive before a test looks for
        // widgets.
        w.window.show();
        settle();
    }
    // Also deletes what the screen put aside with deleteLater (the bar's tools of the last
    // selection), as a running event loop would, so that a name finds the live widget.
    void settle()
    {
        drainEvents();
        // Qt's plain event processing can leave deferred deletes waiting for an outer loop, so
        // they are sent explicitly. The drain before it runs the updates that ask for deletions,
        // and the one after it handles what the deletions set off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
    }
    template <class T> T* find(const QString& name) { return w.window.findChild<T*>(name); }
    // The body of the newest sheet that holds one: a sheet closed just before may still be
    // on its way out.
    template <class T> T* sheetBody()
    {
        const QList<ui::AdaptiveSheet*> sheets = w.window.findChildren<ui::AdaptiveSheet*>();
        // Walks the child list from its end, where later sheets stand. A sheet whose body is of
        // another type is passed over, so an older sheet can still be the answer.
        for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) {
            if (T* body = (*it)->findChild<T*>())
                return body;
        }
        // Null when no sheet holds such a body; the tests assert on it before use.
        return nullptr;
    }
    // Works for dialogs with and without a challenge. A failed ASSERT leaves just this helper, not
    // the test that called it, so the test's own expectations still run afterwards.
    void confirm()
    {
        ui::ConfirmDialog* dialog = w.window.findChild<ui::ConfirmDialog*>();
        ASSERT_NE(dialog, nullptr);
        if (ui::ConfirmChallenge* challenge = dialog->challenge()) {
            const auto [a, b] = challenge->task();
            // The challenge is a sum: for 3 and 4 the keys typed are "7". The settle after it
            // gives the dialog a chance to react to the answer before its button is clicked.
            QTest::keyClicks(challenge->input(), QString::number(a + b));
            settle();
        }
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        settle();
    }
    // The name is streamed into the failure, since the assertion would otherwise not say which of
    // the many clicks found no widget. As in confirm, a failure ends the helper and not the test.
    void click(const QString& name)
    {
        QWidget* widget = find<QWidget>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    // A drag of the piece by (dx, dy) pixels, sent as the pointer's own events.
    void drag(QWidget& piece, QPoint by)
    {
        const QPoint from = piece.rect().center();
        // Taken once, before the press, because the piece may move while it is dragged and would
        // then map the same local point elsewhere. Both points are shifted by the same offset
        // afterwards.
        const QPoint global = piece.mapToGlobal(from);
        QMouseEvent press(
            QEvent::MouseButtonPress, QPointF(from), QPointF(global), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&piece, &press);
        // A move event names no button of its own and reports the left one as held, which is how
        // Qt describes a drag in progress.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(from + by), QPointF(global + by), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&piece, &move);
        // On release the left button is the cause and no button is held any more. A piece that
        // looks at the held buttons would otherwise think that the drag goes on.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from + by), QPointF(global + by), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&piece, &release);
        settle();
    }

    TablesWindow w;
    app_state::Router router;
    FloorPlanScreen* screen = nullptr;
};

// Reads the plan from the store anew on each call and gives the first table of the single area,
// even if there are more. The reference is to one static row which the next call overwrites, so a
// value needed for a later comparison has to be copied. An area with a table must exist.
const RestaurantTableRow& onlyTable(TablesStore& store)
{
    static RestaurantTableRow row;
    const std::vector<PlanArea> plan = store.plan().plan();
    EXPECT_EQ(plan.size(), 1u);
    EXPECT_FALSE(plan.front().tables.empty());
    // Copied into the static row because the plan read above is gone once the function returns.
    row = plan.front().tables.front();
    return row;
}

// The till as the router opens it for a table, in a window of its own over the same store.
// Its payment sheet settles the whole bill in cash at once, as the real sheet does.
struct TillWindow {
    // The adjust hook swaps the payment sheet for a callback that pays by itself, while the rest
    // of the till stays as it is. The callback holds `this` and the store by reference, so both
    // must stay in place as long as the screen lives.
    TillWindow(TablesStore& store, app_state::Router& router, const QString& tableId)
    {
        pos::PosScreen::Options options;
        options.tableId = tableId;
        options.router = &router;
        options.adjust = [this, &store](pos::PosDialogs& dialogs, pos::PosNeighbours&) {
            dialogs.showPaymentSheet = [this, &store](QWidget*, std::shared_ptr<pos::PaymentFlow> flow,
                                           pos::PosDone<SaleResult> done) {
                const pos::PaymentRequest request = flow->request();
                // Counted before the check below, so a payment request without a table still shows
                // up in the count.
                ++payments;
                ASSERT_TRUE(request.table);
                const pos::PosTax tax = request.table->tax;
                // The total is worked out from the cart with the table's own tax, and not taken
                // from the test's numbers, so paidMinor tells what the till would really ask for.
                const int64_t total = request.cart->totals(&tax).totalMinor;
                paidMinor = total;
                const pos::PaymentSession payment
                    = pos::PaymentSession::open(*store.clock, request.setup.cashRoundingMode(), 0,
                        request.setup.currency, std::nullopt, std::nullopt, total, request.method);
                store.container.read(tableBillRepositoryProvider)
                    ->settle(pos::buildTableSettlement(*request.cart, tax, request.user.userId, request.table->roundIds,
                        payment, request.shiftId, request.table->tableId, request.setup.terminalId));
                // The order matters: the settlement is stored first, then the table's side is
                // told, and last the flow is ended with an empty result. Told earlier, listeners
                // could still read the bill as open.
                request.table->onSettled();
                done(std::nullopt);
            };
        };
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new pos::PosScreen(store.container, std::move(options), &w.window);
        layout->addWidget(screen);
        w.window.show();
        // The layout may be built in a later turn of the event loop, so the constructor waits for
        // it by name for up to five seconds before a test uses the till's actions.
        tarlex::test::processEventsUntil(
            [this] { return w.window.findChild<QWidget*>(QStringLiteral("pos-layout")) != nullptr; }, 5000);
        drainEvents();
    }

    TablesWindow w;
    pos::PosScreen* screen = nullptr;
    int payments = 0;
    int64_t paidMinor = 0;
};

} // namespace

// One continuous story: each step works on what the step before it left in the store, so a failed
// early step makes the later ones meaningless. Steps that later code depends on use ASSERT, the
// rest EXPECT.
TEST(FloorPlanScreen, AnOwnerArrangesAPlanThatServesATableFromTheTillToTheSettledBill)
{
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
    // A refused save keeps the sheet open, which is why the same body can take the next name.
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
    // With no table in the area yet the suggestion is "1"; four seats and a rectangle are what the
    // sheet offers unasked.
    EXPECT_EQ(edit->field()->text(), QStringLiteral("1"));
    EXPECT_EQ(edit->seats()->value(), 4);
    EXPECT_EQ(edit->shape(), QStringLiteral("rect"));
    ASSERT_TRUE(edit->save());
    w.settle();
    // A copy, since onlyTable reuses its row. It stays the untouched starting point for the
    // comparisons of place and size below.
    const RestaurantTableRow table = onlyTable(store);
    EXPECT_EQ(table.name, QStringLiteral("1"));
    ASSERT_EQ(w.screen->selection(), (PlanSelection { false, table.id }));
    EXPECT_EQ(w.screen->arrangeBar()->mode(), QStringLiteral("table"));

    // Dragged by 4 pixels it only stays selected; by 100 it moves, snapped.
    TableTile* tile = w.screen->canvas()->tile(table.id);
    ASSERT_NE(tile, nullptr);
    w.drag(*tile, QPoint(4, 0));
    EXPECT_EQ(onlyTable(store).x, table.x);
    tile = w.screen->canvas()->tile(table.id);
    const QSizeF surface = w.screen->canvas()->surfaceSize();
    // The expectations below count in plan units, 1000 to a side whatever the pixel size, so the
    // drag is sized from the surface: 0.2 of its width is 200 units and 0.1 of its height is 100.
    w.drag(*tile, QPoint(static_cast<int>(surface.width() * 0.2), static_cast<int>(surface.height() * 0.1)));
    RestaurantTableRow moved = onlyTable(store);
    // The margin of 10 covers the cut to whole pixels and the snap to the grid of 10: a drag that
    // comes out at 198 units may land on 190 or 200.
    EXPECT_NEAR(static_cast<double>(moved.x), static_cast<double>(table.x) + 200, 10);
    EXPECT_NEAR(static_cast<double>(moved.y), static_cast<double>(table.y) + 100, 10);
    EXPECT_EQ(moved.x % 10, 0);
    // A dropped piece is held as a pending rectangle until the plan read back from the store has
    // its new place. An entry left here would mean that the two never met.
    EXPECT_TRUE(w.screen->canvas()->pendingRects().empty()) << "the stored plan caught up";

    // Bigger, turned, round, renamed.
    w.click(QStringLiteral("arrange-bigger"));
    // Dragging changed the place but not the size, so the width from before the drag is still the
    // one to compare with.
    EXPECT_EQ(onlyTable(store).w, table.w + 40);
    w.click(QStringLiteral("arrange-rotate"));
    EXPECT_EQ(onlyTable(store).rotation, 90);
    w.click(QStringLiteral("arrange-shape"));
    EXPECT_EQ(onlyTable(store).shapeKey, QStringLiteral("circle"));
    w.click(QStringLiteral("arrange-edit"));
    // The earlier pointer belongs to a sheet that has been saved and closed, so the body is looked
    // up again.
    edit = w.sheetBody<TableEditBody>();
    ASSERT_NE(edit, nullptr);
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
    // The menu is fetched after the selection is cleared, because the bar's tools follow the
    // selection: "table", "fixture", or "add" when nothing is selected.
    QMenu* menu = w.screen->arrangeBar()->fixtureMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 5);
    for (QAction* kind : menu->actions())
        EXPECT_FALSE(kind->icon().isNull()) << kind->text().toStdString();
    // Triggered directly, so no popup has to open and be driven. The action is found by its object
    // name and not by its text or position.
    menu->findChild<QAction*>(QStringLiteral("arrange-fixture-plant"))->trigger();
    w.settle();
    ASSERT_EQ(store.plan().plan().front().fixtures.size(), 1u);
    const AreaFixtureRow plant = store.plan().plan().front().fixtures.front();
    EXPECT_EQ(plant.kindKey, QStringLiteral("plant"));
    EXPECT_EQ(w.screen->arrangeBar()->mode(), QStringLiteral("fixture"));
    w.click(QStringLiteral("arrange-fixture-rotate"));
    EXPECT_EQ(store.plan().plan().front().fixtures.front().rotation, 90);
    // Dragged, the fixture lands on the grid with its size; Bigger grows it about its centre.
    FixturePiece* piece = w.screen->canvas()->fixturePiece(plant.id);
    ASSERT_NE(piece, nullptr);
    // The surface size measured before the table's drag still applies, since the window has not
    // been resized since then.
    w.drag(*piece, QPoint(static_cast<int>(surface.width() * 0.25), static_cast<int>(surface.height() * 0.3)));
    const AreaFixtureRow placed = store.plan().plan().front().fixtures.front();
    EXPECT_NE(placed.x, plant.x);
    EXPECT_NE(placed.y, plant.y);
    EXPECT_EQ(placed.x % 10, 0);
    EXPECT_EQ(placed.y % 10, 0);
    // A drag must leave the size alone; the growth checked below starts from this placed rectangle
    // and adds 40 to both sides.
    EXPECT_EQ(placed.w, plant.w);
    EXPECT_EQ(w.screen->selection(), (PlanSelection { true, plant.id }));
    w.click(QStringLiteral("arrange-fixture-bigger"));
    EXPECT_EQ(store.plan().plan().front().fixtures.front().w, placed.w + 40);
    EXPECT_EQ(store.plan().plan().front().fixtures.front().h, placed.h + 40);
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-arrange-en"));
    w.click(QStringLiteral("arrange-fixture-remove"));
    EXPECT_TRUE(store.plan().plan().front().fixtures.empty());
    EXPECT_EQ(w.screen->arrangeBar()->mode(), QStringLiteral("add"));

    // Made through the repository and not through the screen, so the screen learns of it by
    // itself. The settle comes before the selection so that the new table is on the plan when it
    // is selected.
    const RestaurantTableRow spare
        = store.plan().createTable(store.plan().plan().front().area.id, QStringLiteral("2"), 2, QStringLiteral("rect"));
    w.settle();
    w.screen->select(PlanSelection { false, spare.id });
    w.settle();
    w.click(QStringLiteral("arrange-delete"));
    w.confirm();
    ASSERT_EQ(store.plan().plan().front().tables.size(), 1u);
    // With two tables in the area, the id shows that the selected one was removed and not just any
    // one of them.
    EXPECT_EQ(store.plan().plan().front().tables.front().id, table.id) << "the selected spare went";
    w.click(QStringLiteral("tables-arrange-done"));
    EXPECT_FALSE(w.screen->editing());

    // A tap on the free table offers the till, where the round is sent.
    tile = w.screen->canvas()->tile(table.id);
    // Outside edit mode a click on the tile opens the table's summary; while arranging, the same
    // tile is selected and dragged.
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);
    w.settle();
    auto* free = w.sheetBody<TableSummaryBody>();
    ASSERT_NE(free, nullptr);
    ASSERT_NE(free->findChild<QWidget*>(QStringLiteral("table-free")), nullptr);
    QTest::mouseClick(free->findChild<QWidget*>(QStringLiteral("table-order-at-till")), Qt::LeftButton);
    w.settle();
    ASSERT_EQ(w.router.currentLocation().toString(), QStringLiteral("/pos?table=") + table.id);
    // The router here just records the location, and no till opens by itself. The test therefore
    // opens one for the same table over the same store.
    TillWindow till(store, w.router, table.id);
    // Opening the till binds the shared cart to the table, so the dishes scanned next belong to
    // this table's round.
    ASSERT_EQ(store.container.read(pos::posCartProvider)->tableId, std::optional<QString>(table.id));
    // Two scans of the same barcode make one line of two pieces: 2 × 1,000 IQD gives the 2000
    // expected on the tile.
    for (int i = 0; i < 2; ++i)
        till.screen->actions().codes().handleCode(QString::fromLatin1(tables_test::kKebabBarcode));
    drainEvents();
    std::optional<bool> sent;
    till.screen->actions().tables().sendToTable(false, [&](bool ok) { sent = ok; });
    // The optional keeps two failures apart: still empty means that no answer came within five
    // seconds, while false means that the round was answered with a refusal.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return sent.has_value(); }, 5000));
    ASSERT_EQ(sent, true);

    // Back on the plan the table is occupied with the round's total.
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] {
        // Fetched on each pass, because a rebuilt plan replaces its tiles and a pointer from an
        // earlier pass may be gone.
        tile = w.screen->canvas()->tile(table.id);
        return tile != nullptr && tile->data().view.state == tables::TableState::occupied;
    }));
    w.settle();
    tile = w.screen->canvas()->tile(table.id);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->data().view.state, tables::TableState::occupied);
    ASSERT_TRUE(tile->data().bill);
    EXPECT_EQ(tile->data().bill->totalMinor, 2000);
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
    // Switched on deliberately: the check further down, that no drawer kick is printed, would
    // prove nothing with a printer set up never to open one.
    roll.openDrawer = true;
    store.container.read(kvRepositoryProvider)
        ->preferences()
        .printerSettings()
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
    // Two rows for three pieces: the two Kebabs share one line of the round, and the Ayran comes
    // from the second open order.
    EXPECT_EQ(summary->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^bill-item-"))).size(), 2);
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-summary-en"));
    summary->print();
    // Called while the first print is still under way, as a double tap would do; it must not start
    // a second job.
    summary->print();
    // Waits for both ends: the printer has seen its connection close, so the job is complete, and
    // the summary is no longer busy.
    ASSERT_TRUE(test::processEventsUntil([&] { return receipt.closed == 1 && !summary->printing(); }, 15000));
    ASSERT_EQ(receipt.jobs.size(), 1u) << "two taps print once";
    EXPECT_FALSE(receipt.jobs[0].contains(printing::escPosDrawerKick())) << "a bill opens no cash drawer";

    // Continuing goes to the till's table route, where the whole bill is settled.
    QTest::mouseClick(summary->findChild<QWidget*>(QStringLiteral("open-in-till")), Qt::LeftButton);
    w.settle();
    EXPECT_EQ(w.router.currentLocation().toString(), QStringLiteral("/pos?table=") + table.id);
    // The recorded route is handed to the open till by hand. It has to take up the whole bill for
    // the table, with the order added since the round was sent.
    till.screen->setTableId(table.id);
    drainEvents();
    ASSERT_TRUE(store.bills().bill(table.id));
    till.screen->actions().payment().pay(true);
    // The replaced payment sheet counts and settles within one callback, so a count of 1 lets the
    // test look at the amount and the bill.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return till.payments == 1; }, 5000));
    // 2000 from the round plus 1500 from the added order.
    EXPECT_EQ(till.paidMinor, 3500) << "the round and the second open order";
    // A table without open orders has no bill at all, as opposed to a bill of zero.
    EXPECT_EQ(store.bills().bill(table.id), std::nullopt);
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] {
        tile = w.screen->canvas()->tile(table.id);
        return tile != nullptr && tile->data().view.state == tables::TableState::free;
    }));
}

// Takes the route of a system printer. The print backend is the platform's own with the runner of
// commands replaced, so the document is really made and can be read back from the captured job.
TEST(FloorPlanScreen, TheWholeOpenBillIsPrintedAsOneReceipt)
{
    auto spooler = std::make_shared<SpoolerRunner>();
    // The clock and the zone repeat the constructor's defaults, because the override can only be
    // passed after them.
    TablesStore store(QDateTime(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()), QStringLiteral("Asia/Baghdad"),
        { printing::printBackendProvider.overrideWithValue(
            std::make_shared<printing::PlatformPrintBackend>(spooler)) });
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    const RestaurantTableRow table = store.plan().createTable(hall, QStringLiteral("4"), 4, QStringLiteral("rect"));
    // Two Kebabs make 2,000; with the 1,500 of the direct order the receipt has to show 3,500.
    store.sendRound(table.id, 2000);
    store.addOpenOrder(table.id, 1500);
    printing::SavedPrinter office;
    office.id = QStringLiteral("pdf:printer:Office_A4");
    office.kind = printing::PrinterKind::systemPrinter;
    office.type = printing::PrinterType::a4;
    office.label = QStringLiteral("Office");
    office.locale = QStringLiteral("en");
    store.container.read(kvRepositoryProvider)
        ->preferences()
        .printerSettings()
        .set(printing::PrinterSettings {}.upsert(office, true).toJson());
    PlanWindow w(store);
    // Opens the summary directly, without a tap on the tile, since this test is about the printed
    // document.
    showTableSummary(w.screen, &w.router, QStringLiteral("Hall"), table);
    w.settle();
    auto* summary = w.sheetBody<TableSummaryBody>();
    ASSERT_NE(summary, nullptr);
    summary->print();
    ASSERT_TRUE(test::processEventsUntil([&] { return !spooler->jobs.empty() && !summary->printing(); }, 15000));
    const QString text = pdfText(spooler->jobs[0].second);
    EXPECT_TRUE(text.contains(QStringLiteral("Kebab"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ayran")))
        << "the second open order is on the bill: " << text.toStdString();
    // Both ways of grouping thousands are accepted, so the test depends on the amount and not on
    // the separator.
    EXPECT_TRUE(text.contains(QStringLiteral("3,500")) || text.contains(QStringLiteral("3 500"))) << text.toStdString();
}

// The area menu of the arranging header: a new area opens arranged, a rename changes only the
// current language's name, and removing the shown area falls back to the first one, then to
// the empty plan.
TEST(FloorPlanScreen, TheAreaMenuAddsRenamesAndRemovesAreas)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    // Gives the same area a second name, in German, so that the rename further down has something
    // it must leave alone.
    store.plan().renameArea(hall, QStringLiteral("Saal"), QStringLiteral("de"));
    PlanWindow w(store);
    w.screen->arrange();
    w.settle();
    // Entry 0 adds, 1 renames and 2 removes an area. The menu is looked up on each call because
    // the header may have been built again. The guard before the trigger is needed because a
    // failed EXPECT does not stop the lambda.
    const auto entry = [&](int index) {
        auto* more = w.find<QWidget>(QStringLiteral("tables-more"));
        EXPECT_NE(more, nullptr);
        QMenu* menu = more ? more->findChild<QMenu*>() : nullptr;
        EXPECT_TRUE(menu && menu->actions().size() == 3);
        if (menu && index < menu->actions().size()) {
            EXPECT_FALSE(menu->actions()[index]->icon().isNull());
            menu->actions()[index]->trigger();
        }
        w.settle();
    };
    entry(0);
    auto* name = w.sheetBody<AreaNameBody>();
    ASSERT_NE(name, nullptr);
    name->field()->setText(QStringLiteral("Terrace"));
    ASSERT_TRUE(name->save());
    w.settle();
    ASSERT_EQ(store.plan().plan().size(), 2u);
    // The new area stands last in the plan, behind the hall.
    const QString terrace = store.plan().plan().back().area.id;
    EXPECT_EQ(w.screen->activeArea()->area.id, terrace);
    EXPECT_TRUE(w.screen->editing());
    ASSERT_NE(w.find<QWidget>(QStringLiteral("area-tab-") + terrace), nullptr);

    // The menu acts on the area being shown, which is the new terrace after its creation, so the
    // hall is chosen before the rename.
    w.screen->selectArea(hall);
    w.settle();
    entry(1);
    name = w.sheetBody<AreaNameBody>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->field()->text(), QStringLiteral("Hall"));
    name->field()->setText(QStringLiteral("Main hall"));
    ASSERT_TRUE(name->save());
    w.settle();
    const I18nMap names = store.plan().plan().front().area.nameI18n;
    // Compares the whole map, so a lost German name or an extra entry fails as well as a wrong
    // English one.
    EXPECT_EQ(names,
        (I18nMap {
            { QStringLiteral("en"), QStringLiteral("Main hall") }, { QStringLiteral("de"), QStringLiteral("Saal") } }))
        << "the other language keeps its name";

    entry(2);
    w.confirm();
    ASSERT_EQ(store.plan().plan().size(), 1u);
    EXPECT_EQ(w.screen->activeArea()->area.id, terrace) << "the first remaining area shows";
    // The same entry now applies to the terrace, the last area left.
    entry(2);
    w.confirm();
    EXPECT_TRUE(store.plan().plan().empty());
    EXPECT_NE(w.find<QWidget>(QStringLiteral("tables-empty")), nullptr);
}

// The cashier is signed in before the window is built, so the screen is made without the right
// from its start. Controls for arranging are expected to be absent and not just disabled.
TEST(FloorPlanScreen, WithoutTheRightTheScreenOnlyShowsThePlan)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    store.signIn(QStringLiteral("cashier"));
    PlanWindow w(store);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("tables-arrange")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("area-tabs")), nullptr) << "one area shows no tabs";
    // The empty area still says that it is empty, but offers no button for a new table.
    EXPECT_NE(w.find<QWidget>(QStringLiteral("tables-area-empty-text")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("tables-area-new-table")), nullptr);
    w.screen->arrange();
    EXPECT_FALSE(w.screen->editing()) << "the flag takes no effect without the right";
    // Unlike the arrange button, the bar does exist in the widget tree; it is hidden, so the check
    // is on its visibility.
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("arrange-bar"))->isVisible(), false);
    Q_UNUSED(hall);
}

// Two kinds of refusal: deleting a table with an open bill, or the area that holds it, is stopped
// before any dialog, while a name already taken gets as far as saving.
TEST(FloorPlanScreen, RefusedChangesEndInTheirNoticesAndLeaveTheScreenAsItWas)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    const RestaurantTableRow busy = store.plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect"));
    store.plan().createTable(hall, QStringLiteral("2"), 4, QStringLiteral("rect"));
    // This round is what makes table "1" busy, and with it the whole area.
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
    // "2" is the name of the other table in the same area, so the stored name must still be "1"
    // after the attempt.
    edit->field()->setText(QStringLiteral("2"));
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
    // Kept across the tick on purpose: comparing the pointers afterwards shows whether the tile
    // was updated in place or replaced.
    TableTile* before = w.screen->canvas()->tile(table.id);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->data().view.minutesOpen, 0);
    QWidget* header = w.find<QWidget>(QStringLiteral("tables-header"));
    ASSERT_NE(header, nullptr);
    // The wall clock is set by the test, so the tick is called by hand after it is moved. The
    // round was sent at the old time, which makes the table exactly five minutes open.
    store.wall.advance(std::chrono::minutes(5));
    w.screen->tick();
    w.settle();
    EXPECT_EQ(w.screen->canvas()->tile(table.id), before) << "the same tile";
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("tables-header")), header) << "nor is the header built again";
    EXPECT_EQ(before->data().view.minutesOpen, 5);
    EXPECT_EQ(tileSince(ui::catalogueOf(before), before->data()), QStringLiteral("5 min"));
}

// A sync service that counts what the screens ask of it.
class CountingSync final : public SyncService {
public:
    void syncNow() override { ++cycles; }
    void nudge() override { ++nudges; }
    // Kept apart so that a full cycle cannot pass for a nudge; the test below compares the nudges.
    int cycles = 0;
    int nudges = 0;
};

// Runs the same steps in three modes. The changes made through the repositories while setting up
// are not made by the screen and add nothing to the count.
TEST(FloorPlanScreen, InCloudModeEverySuccessfulChangeNudgesTheSyncAndNothingElseDoes)
{
    struct Case {
        const char* mode;
        int nudgesAfterChanges;
    };
    // The 3 stands for the three accepted changes below: a new fixture, a move and a new shape.
    // The other two modes expect none for the same steps.
    for (const Case& c : { Case { "cloud", 3 }, Case { "offline", 0 }, Case { "demo", 0 } }) {
        SCOPED_TRACE(c.mode);
        TablesStore store;
        auto sync = std::make_shared<CountingSync>();
        // Put in place before the mode is switched and the window is opened, so no nudge can go to
        // another service.
        store.container.notifier(syncServiceProvider).set(sync);
        store.setAppMode(QString::fromLatin1(c.mode));
        const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
        const RestaurantTableRow busy = store.plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect"));
        store.plan().createTable(hall, QStringLiteral("2"), 4, QStringLiteral("rect"));
        store.sendRound(busy.id);
        PlanWindow w(store);
        w.screen->arrange();
        w.settle();
        w.screen->newFixture(*w.screen->activeArea(), QStringLiteral("door"));
        w.settle();
        w.screen->move(PlanSelection { false, busy.id }, { 300, 300, 160, 160 }, 90);
        w.screen->setShape(busy.id, QStringLiteral("circle"));
        w.settle();
        EXPECT_EQ(sync->nudges, c.nudgesAfterChanges);
        // Refused before or by the repository: no push is asked for.
        w.screen->deleteTable(busy.id, busy.name);
        w.screen->deleteArea(*w.screen->activeArea());
        w.settle();
        w.screen->editTable(busy.id);
        w.settle();
        auto* edit = w.sheetBody<TableEditBody>();
        ASSERT_NE(edit, nullptr);
        edit->field()->setText(QStringLiteral("2"));
        edit->save();
        w.settle();
        // Still the same number after three refused attempts: deleting the busy table, deleting
        // its area and taking the name "2".
        EXPECT_EQ(sync->nudges, c.nudgesAfterChanges);
        // The accepted move is stored with its turn of 90, while the refused name left no trace.
        EXPECT_EQ(store.plan().table(busy.id)->rotation, 90);
        EXPECT_EQ(store.plan().table(busy.id)->name, QStringLiteral("1"));
    }
}

// Every read the plan, the open bills, a table's bill and the busy check make of the orders
// and the reservations is a search of an index; the open bills are found through the index of
// open table orders.
TEST(FloorPlanScreen, TheScreensReadsFindOrdersAndReservationsThroughIndexes)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    const RestaurantTableRow table = store.plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect"));
    store.plan().createTable(hall, QStringLiteral("2"), 4, QStringLiteral("rect"));
    store.sendRound(table.id);
    // Gives the table a second open order beside its round, so the bill reads have to gather more
    // than one.
    store.addOpenOrder(table.id, 700);
    ReservationDraft booking;
    booking.tableId = table.id;
    booking.guestName = QStringLiteral("Karwan");
    // One hour ahead of the store's clock, so the reads of reservations meet an upcoming booking.
    booking.startsAt = store.clock->now().addSecs(3600);
    store.reservations().save(booking, QStringLiteral("owner"));
    drainEvents();

    // As the worker makes them after the first screen.
    ensureRepositoryIndexes(store.app());
    Database& db = store.app().db();
    // A set, so a statement that runs many times is examined once.
    struct Seen {
        std::set<std::string> sql;
    } seen;
    // SQLite calls this whenever a statement starts to run. The lambda captures nothing, as a C
    // callback requires, and gets the set through the context pointer. sqlite3_sql gives the text
    // with its placeholders, so one query run with different values is one entry.
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (text && std::string_view(text).starts_with("SELECT"))
                static_cast<Seen*>(context)->sql.insert(text);
            return 0;
        },
        &seen);
    {
        // Opened while the trace is on, so the very first reads of the screen are recorded too.
        // The inner block closes the window before the trace ends.
        PlanWindow w(store);
        showTableSummary(w.screen, &w.router, QStringLiteral("Hall"), table);
        w.settle();
        w.screen->arrange();
        // The table has an open bill, so this runs the busy check and its reads, and the table
        // stays for the round sent next.
        w.screen->deleteTable(table.id, table.name);
        w.settle();
        store.sendRound(table.id);
        w.settle();
    }
    // Switched off before the statements are examined: the queries below run on the same
    // connection, and the callback must not outlast the local set it writes to.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);

    bool openTableIndex = false;
    int ordersReads = 0;
    for (const std::string& sql : seen.sql) {
        const QString text = QString::fromStdString(sql);
        if (!text.contains(QStringLiteral("\"orders\"")) && !text.contains(QStringLiteral("\"order_items\""))
            && !text.contains(QStringLiteral("\"reservations\"")) && !text.contains(QStringLiteral("\"table_rounds\"")))
            continue;
        QStringList plan;
        // The text still has its placeholders, and the planner needs no values for them. The last
        // column of each row holds the readable step, such as a SEARCH or a SCAN of a table.
        for (const ResultRow& row : db.select(QStringLiteral("EXPLAIN QUERY PLAN ") + text))
            plan << std::get<QString>(row.values().back());
        const QString details = plan.join(u'\n');
        // SCAN means that a table is walked from end to end, and the pattern also catches a walk
        // over a whole index. The word boundary keeps a longer table name that starts the same
        // from matching.
        for (const QString& line : plan)
            EXPECT_FALSE(QRegularExpression(QStringLiteral("^SCAN (orders|order_items|reservations|table_rounds)\\b"))
                             .match(line)
                             .hasMatch())
                << sql << "\n"
                << details.toStdString();
        if (text.contains(QStringLiteral("\"orders\"")))
            ++ordersReads;
        openTableIndex = openTableIndex || details.contains(QStringLiteral("perf_orders_open_table"));
    }
    // Guards against an empty pass: had the trace recorded nothing, the loop would have checked
    // nothing and the test would still look green.
    EXPECT_GE(ordersReads, 2);
    EXPECT_TRUE(openTableIndex);
}

// Rounds sent to three tables within one turn of the event loop are read once and drawn once.
TEST(FloorPlanScreen, WritesOfOneTurnAreReadAndDrawnOnce)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    std::vector<QString> ids;
    for (const char* name : { "1", "2", "3" })
        ids.push_back(store.plan().createTable(hall, QString::fromLatin1(name), 4, QStringLiteral("rect")).id);
    PlanWindow w(store);
    int delivered = 0;
    // Counts the values delivered from here on. What listen returns is held until the end of the
    // test, so that the counting spans all three rounds.
    const auto counting = store.container.listen(openTablesProvider, [&](const auto*, const auto&) { ++delivered; });
    // A QPointer turns null when its widget is deleted, which a plain pointer could not tell.
    const QPointer<TableTile> before = w.screen->canvas()->tile(ids[0]);
    // The rounds are built by hand and not with sendRound, because sendRound drains the event loop
    // after each one. That would spread the three writes over three turns.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        TableRoundDraft d;
        d.roundId = QStringLiteral("burst-%1").arg(i);
        d.tableId = ids[i];
        d.userId = QStringLiteral("owner");
        SaleLineDraft line;
        line.id = d.roundId + QStringLiteral("-l");
        line.productId = QStringLiteral("p1");
        line.quantityMilli = 1000;
        line.unitPriceMinor = 1000;
        line.subtotalMinor = 1000;
        d.lines = { line };
        d.terminalId = QStringLiteral("t1");
        d.channelKey = QStringLiteral("pos-desktop");
        store.bills().addRound(d);
    }
    w.settle();
    // Three writes, one delivery: the reads were put together within the turn. The size of 3
    // checked next shows that none of the rounds was lost on the way.
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(store.container.read(openTablesProvider).value().size(), 3u);
    for (const QString& id : ids)
        EXPECT_EQ(w.screen->canvas()->tile(id)->data().view.state, tables::TableState::occupied);
    EXPECT_TRUE(before.isNull()) << "the plan was drawn anew once";
}

// The Arabic window runs right to left, but the plan pictures a real room, so its left stays left.
// The tiles' own text still follows the language.
TEST(FloorPlanScreen, ArabicKeepsThePlanLeftToRightAndGrabsBothModes)
{
    TablesStore store;
    const QString hall = store.plan().createArea(QStringLiteral("الصالة"), QStringLiteral("ar")).id;
    const RestaurantTableRow one = store.plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect"));
    // Placed by hand in plan units, at 50 and at 700 from the left, so it is certain which tile
    // has to stand further left.
    store.plan().moveTable(one.id, { 50, 50, 200, 150 });
    const RestaurantTableRow two = store.plan().createTable(hall, QStringLiteral("2"), 2, QStringLiteral("circle"));
    store.plan().moveTable(two.id, { 700, 600, 160, 160 });
    store.plan().createFixture(hall, QStringLiteral("bar"));
    store.sendRound(one.id, 3000);
    PlanWindow w(store, "ar");
    // Shown for the first time, the plan takes the room the screen gives it, centred.
    PlanCanvas* canvas = w.screen->canvas();
    EXPECT_GT(canvas->surfaceSize().width(), 576);
    // The left edge of the surface within the canvas plus half its width is its centre. With a
    // canvas of 1000 and a surface of 800, that is 100 + 400 = 500, half the canvas; 2 pixels are
    // allowed for rounding.
    EXPECT_NEAR(canvas->surface()->mapTo(canvas, QPoint(0, 0)).x() + canvas->surfaceSize().width() / 2,
        canvas->width() / 2.0, 2);
    TableTile* left = w.screen->canvas()->tile(one.id);
    TableTile* right = w.screen->canvas()->tile(two.id);
    ASSERT_TRUE(left && right);
    EXPECT_LT(left->x(), right->x()) << "the plan is never mirrored";
    EXPECT_EQ(left->textDirection(), Qt::RightToLeft);
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-plan-ar"));
    w.screen->arrange();
    w.settle();
    // Selected before the grab, so that the picture shows the tools for a table.
    w.screen->select(PlanSelection { false, one.id });
    w.settle();
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-arrange-ar"));
    showTableSummary(w.screen, &w.router, QStringLiteral("الصالة"), one);
    w.settle();
    tarlex::testing::saveScreenGrab(w.w.window, QStringLiteral("tables-summary-ar"));
}

// The tile's spoken name lists the table, its state and its bill as the language lists things.
TEST(FloorPlanScreen, ATilesSpokenNameListsItsPartsWithTheLanguagesOwnComma)
{
    // `comma` includes the space after it, `foreign` is the separator that must not turn up. For
    // the last three languages that is the Latin comma with a space, so a comma inside a number
    // does not count as one.
    const struct {
        const char* language;
        const char* comma;
        const char* foreign;
    } cases[] = {
        { "en", ", ", "\u060C" },
        { "de", ", ", "\u060C" },
        { "ar", "\u060C ", ", " },
        { "ckb", "\u060C ", ", " },
        { "kmr", "\u060C ", ", " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TablesStore store;
        const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
        // The name "7" does not occur in the amount of 3,000, so finding it in the spoken text
        // means finding the name.
        const RestaurantTableRow table = store.plan().createTable(hall, QStringLiteral("7"), 4, QStringLiteral("rect"));
        store.sendRound(table.id, 3000);
        PlanWindow w(store, c.language);
        TableTile* tile = w.screen->canvas()->tile(table.id);
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(tile->data().bill);
        // Taken from the tile itself, so the state is looked for in the words the tile uses and no
        // translation is written into the test.
        const AppLocalizations l = ui::catalogueOf(tile);
        const QString spoken = tile->accessibleName();
        const QString comma = QString::fromUtf8(c.comma);
        // Three parts need two separators. A grouped amount such as "3,000" adds none, since no
        // space follows its comma.
        EXPECT_EQ(spoken.count(comma), 2) << spoken.toStdString();
        EXPECT_FALSE(spoken.contains(QString::fromUtf8(c.foreign))) << spoken.toStdString();
        // Name, state and total, in this order.
        const qsizetype name = spoken.indexOf(QStringLiteral("7"));
        const qsizetype state = spoken.indexOf(tableStateLabel(l, tile->data().view.state));
        EXPECT_GE(name, 0);
        // indexOf gives -1 for a missing text, so this also fails when the state is not spoken at
        // all.
        EXPECT_GT(state, name) << spoken.toStdString();
        EXPECT_LT(spoken.indexOf(comma), state) << spoken.toStdString();
    }
}

} // namespace floor_plan_screen_test
