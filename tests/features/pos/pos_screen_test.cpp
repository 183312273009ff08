/*
 * Checks the till screen from its layout arithmetic up to whole sales. The first tests call the
 * sizing functions directly; the others build a TillScreenWindow, act on it through mouse and key
 * events, its actions or the cart's notifier, and read the result from the cart, the visible
 * widgets, payments and wentTo. Store rows are shaped before the first till.screen() call, because
 * that call starts the loading. Changes arrive through the event loop, so checks come after
 * drainEvents or processEventsUntil. Screen tests that run through a table of cases build a new
 * window for each case, so no cart or session carries over.
 */
#include "core/profiles/store_navigation.h"
#include "core/state/provider_error.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_design_store.h"
#include "features/pos/state/pos_setup_providers.h"
#include "features/pos/view/cart/cart_chips.h"
#include "features/pos/view/cart/cart_line_list.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/cart/cart_totals.h"
#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/scan_not_found_card.h"
#include "features/pos/view/screen/pos_cart_sheet.h"
#include "features/pos/view/screen/pos_screen.h"
#include "features/pos/view/screen/pos_screen_layout.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "services/sync/fast_poll.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"

#include "pos_cart_support.h"
#include "pos_screen_support.h"
#include "support/event_loop.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QPointer>

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace pos_screen_test {
namespace {

using tarlex::test::drainEvents;
using tarlex::test::TillScreenSeed;
using tarlex::test::TillScreenWindow;

TEST(PosScreenLayout, BreakpointsFollowWidthAndOrientation)
{
    struct Case {
        const char* name;
        double width;
        double height;
        bool sideBySide;
        PosHeaderSize header;
    };
    // The cases sit on the edges: 600 is medium, 599 compact. At medium width the orientation
    // decides: 800 x 600 is side by side, 800 x 1000 is not, and the square 700 x 700 counts as
    // portrait. 1024 x 1400 is side by side although it is portrait, and 599 x 400 is stacked
    // although it is landscape.
    const Case cases[] = {
        { "wide landscape", 1280, 800, true, PosHeaderSize::wide },
        { "wide portrait", 1024, 1400, true, PosHeaderSize::wide },
        { "medium landscape", 800, 600, true, PosHeaderSize::medium },
        { "medium portrait", 800, 1000, false, PosHeaderSize::medium },
        { "600 portrait", 600, 900, false, PosHeaderSize::medium },
        { "599 landscape", 599, 400, false, PosHeaderSize::compact },
        { "phone", 480, 800, false, PosHeaderSize::compact },
        { "square at 700", 700, 700, false, PosHeaderSize::medium },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PosBreakpoints bp = posBreakpoints(c.width, c.height);
        EXPECT_EQ(bp.sideBySide, c.sideBySide);
        EXPECT_EQ(bp.headerSize, c.header);
        // The two flags have to agree with headerSize, so code may test either form.
        EXPECT_EQ(bp.compact, c.header == PosHeaderSize::compact);
        EXPECT_EQ(bp.wide, c.header == PosHeaderSize::wide);
    }
}

TEST(PosScreenLayout, CartWidthKeepsRoomForProducts)
{
    struct Case {
        const char* name;
        double width;
        int step;
        double expected;
    };
    // Steps 1, 2 and 3 take 3, 6 and 8 twelfths of the width. The cap of width - 240 comes next
    // and the minimum of 300 last, so the minimum wins. For 700 at step 3: 466.67 is capped to
    // 460. For 400 at step 3: 266.67 is capped to 160 and then raised to 300, which leaves 100 for
    // the products.
    const Case cases[] = {
        { "1280 step 1: a quarter", 1280, 1, 320 },
        { "1280 step 2: a half", 1280, 2, 640 },
        { "1280 step 3: two thirds", 1280, 3, 1280.0 * 8 / 12 },
        { "700 step 3: capped at 700 - 240", 700, 3, 460 },
        { "620 step 1: never below 300", 620, 1, 300 },
        { "400 step 3: 300 although the products get less", 400, 3, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares within a few units in the last place, since 1280 * 8 / 12 has no exact double.
        EXPECT_DOUBLE_EQ(posCartWidth(c.width, c.step), c.expected);
    }
}

// The number of entries does not decide: { "pos" } and { "dashboard" } both hold one, but only the
// second leads away from the till.
TEST(PosScreenLayout, BackControlNeedsAnotherPlaceToGo)
{
    auto nav = [](std::initializer_list<const char*> keys) {
        std::vector<StoreNavItem> out;
        for (const char* key : keys)
            out.push_back(StoreNavItem { QString::fromLatin1(key), QStringLiteral("sell"), QString(), std::nullopt,
                std::nullopt, false, std::nullopt });
        return out;
    };
    EXPECT_FALSE(posHasBackControl(nav({})));
    EXPECT_FALSE(posHasBackControl(nav({ "pos" }))) << "a member who can only sell";
    EXPECT_TRUE(posHasBackControl(nav({ "pos", "orders" })));
    EXPECT_TRUE(posHasBackControl(nav({ "dashboard" })));
}

// The expected shares leave 96 px free above the sheet: (960 - 96) / 960 = 0.9 and (800 - 96) /
// 800 = 0.88. At 150 that would give 0.36, so the lower bound of 0.5 applies. Zero and infinity
// have no usable quotient (0 / 0 and infinity / infinity are not numbers) and must give 1.0.
TEST(PosCartSheetSize, LargestShareKeepsTheTopInView)
{
    EXPECT_DOUBLE_EQ(PosCartSheet::maxShare(960), 0.9);
    EXPECT_DOUBLE_EQ(PosCartSheet::maxShare(800), 0.88);
    EXPECT_DOUBLE_EQ(PosCartSheet::maxShare(150), 0.5) << "a short window: at least half";
    EXPECT_DOUBLE_EQ(PosCartSheet::maxShare(0), 1.0);
    EXPECT_DOUBLE_EQ(PosCartSheet::maxShare(std::numeric_limits<double>::infinity()), 1.0);
}

TEST(PosScreenBody, ShowsTheStateOfTheSessionAndSetup)
{
    {
        SCOPED_TRACE("nobody signed in");
        // The window lives in this block only, so it is gone before the next one is built.
        TillScreenWindow till({ .signIn = false });
        till.screen();
        auto* locked = till.find<ui::EmptyState>(QStringLiteral("pos-locked"));
        ASSERT_NE(locked, nullptr);
        ASSERT_NE(locked->actionButton(), nullptr);
        QTest::mouseClick(static_cast<QWidget*>(locked->actionButton()), Qt::LeftButton);
        drainEvents();
        // Compares the whole list: the click has to lead to "/lock" once, and the screen may not
        // have navigated anywhere by itself before it.
        EXPECT_EQ(till.wentTo, std::vector<QString> { QStringLiteral("/lock") });
    }
    {
        SCOPED_TRACE("no store set up");
        // The cashier is still signed in here; otherwise the lock would show instead of the absent
        // store.
        TillScreenWindow till({ .withStore = false });
        till.screen();
        auto* missing = till.find<ui::ErrorView>(QStringLiteral("pos-not-found"));
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->messageLabel()->text(), QStringLiteral("Nothing found"));
        // An absent store offers no retry, while the failed read in the next block does.
        EXPECT_EQ(missing->retryButton(), nullptr);
    }
    {
        SCOPED_TRACE("the store cannot be read");
        // The provider is overridden with a finished error, so the error view can be reached
        // without making the database fail.
        TillScreenWindow till(
            { .extra = { posStoreProvider.overrideWithValue(state::AsyncValue<std::optional<StoreRow>>::error(
                  state::ProviderError("posStoreProvider", "disk I/O error"))) } });
        till.screen();
        auto* error = till.find<ui::ErrorView>(QStringLiteral("pos-error"));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->messageLabel()->text(), QStringLiteral("Something went wrong. Please try again."))
            << "the technical text is no title";
        // The provider's own message belongs in the detail label, where it can still be found,
        // while the title stays general.
        ASSERT_NE(error->detailLabel(), nullptr);
        EXPECT_TRUE(error->detailLabel()->text().contains(QStringLiteral("disk I/O error")));
        EXPECT_NE(error->retryButton(), nullptr);
    }
    {
        SCOPED_TRACE("a seeded store");
        TillScreenWindow till;
        till.screen();
        EXPECT_NE(till.find(QStringLiteral("pos-layout")), nullptr);
        EXPECT_NE(till.find(QStringLiteral("pos-search")), nullptr);
    }
}

TEST(PosScreenCartActions, PayOnDebtNeedsCreditAndCustomers)
{
    struct Case {
        const char* name;
        bool credit;
        bool customers;
        bool offered;
    };
    const Case cases[] = {
        { "both on", true, true, true },
        { "credit off", false, true, false },
        { "customers off", true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillScreenWindow till({ .store = [&c](StoresCompanion& store) {
            store.creditSalesEnabled = c.credit;
            store.customersEnabled = c.customers;
        } });
        // The argument says whether the member may check out; the next test passes false. Entries
        // are callables, and an empty one means that the action is not offered, hence the cast to
        // bool.
        const CartActions actions = till.screen().cartActions(true);
        EXPECT_EQ(static_cast<bool>(actions.payOnDebt), c.offered);
        EXPECT_TRUE(actions.pay && actions.park && actions.chooseTable && actions.chooseFulfillment);
    }
}

// Each of the first four entries has to run the callback exactly once, which makes 4, and the
// three after them must leave it there. The callback runs even where the action itself then stops:
// pay() is counted although no payment request follows.
TEST(PosScreenCartActions, BeforeRunsOnlyInTheEntriesThatLeaveThePanel)
{
    TillScreenWindow till;
    int before = 0;
    const CartActions actions = till.screen().cartActions(false, [&before] { ++before; });
    actions.pay();
    actions.findProduct();
    actions.sendAndPay();
    actions.sendToKitchen();
    EXPECT_EQ(before, 4);
    actions.park();
    actions.clearCustomer();
    actions.chooseFulfillment();
    EXPECT_EQ(before, 4) << "the panel's own entries keep the sheet";
    EXPECT_TRUE(till.payments.empty()) << "no checkout permission";
}

TEST(PosScreenTable, TableFromTheRouteOpensAfterRestoreAndLeavesTheLocation)
{
    TillScreenWindow till({ .restaurant = true, .tableId = QStringLiteral("t1") });
    // The QPointer turns null when the screen is deleted, while the window helper keeps its raw
    // pointer. The comparison below therefore fails if dropping the route parameter destroys the
    // till.
    const QPointer<PosScreen> first = &till.screen();
    drainEvents();
    EXPECT_EQ(till.cart()->tableId, std::optional<QString>(QStringLiteral("t1")));
    // The seed started the router at "/pos?table=t1"; once the table is open the parameter has to
    // be gone.
    EXPECT_EQ(till.router().currentLocation().toString(), QStringLiteral("/pos"));
    EXPECT_EQ(&till.screen(), first.data()) << "dropping the parameter keeps the till (and what it waits for)";
    EXPECT_TRUE(till.screen().fastTablePoll().isActive()) << "a table is served: fast polling";

    // The same id again opens nothing: the cashier has moved on to the direct sale.
    till.container().notifier(posCartProvider).setTable(std::nullopt);
    // Passing "t1" a second time must not count as a new request, or the cashier would be thrown
    // back to the table just left. With no table in the cart, the fast polling has to stop too.
    till.screen().setTableId(QStringLiteral("t1"));
    drainEvents();
    EXPECT_EQ(till.cart()->tableId, std::nullopt);
    EXPECT_FALSE(till.screen().fastTablePoll().isActive());
}

TEST(PosScreenTable, TableRemovedFromTheFloorPlanLeavesTheCart)
{
    TillScreenWindow till({ .restaurant = true });
    till.screen();
    till.container().notifier(posCartProvider).setTable(QStringLiteral("t2"));
    drainEvents();
    // Makes sure the table really was in the cart; without it the last check would pass even if
    // setTable had done nothing.
    ASSERT_EQ(till.cart()->tableId, std::optional<QString>(QStringLiteral("t2")));
    till.removeTable(QStringLiteral("t2"));
    // The change travels from the table row through a watched read to the cart, so it takes some
    // turns of the event loop. A timeout is not checked here, because the next line then fails and
    // prints the table id.
    tarlex::test::processEventsUntil([&] { return !till.cart()->tableId; }, 2000);
    EXPECT_EQ(till.cart()->tableId, std::nullopt);
}

TEST(PosScreenLayoutSwitches, CustomAmountAndCreateFollowStoreAndPermission)
{
    struct Case {
        const char* name;
        QString role;
        bool customAmount;
        bool create;
        bool customAmountShown;
    };
    const Case cases[] = {
        { "owner, custom amounts on", QStringLiteral("OWNER"), true, true, true },
        { "cashier, custom amounts off", QStringLiteral("CASHIER"), false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillScreenWindow till(
            { .store = [&c](StoresCompanion& store) { store.customAmountEnabled = c.customAmount; }, .role = c.role });
        PosScreen& screen = till.screen();
        // No product has this code. It brings up the card that the lookups below depend on, so it
        // must be handled first. find() returns visible widgets only, so a button that exists but
        // is hidden counts as not shown.
        screen.actions().codes().handleCode(QStringLiteral("0000000000000"));
        drainEvents();
        ASSERT_TRUE(screen.actions().codes().unknownCode());
        auto* card = till.find<ScanNotFoundCard>(QStringLiteral("pos-scan-not-found"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(till.find(QStringLiteral("pos-scan-create")) != nullptr, c.create);
        EXPECT_EQ(till.find(QStringLiteral("pos-custom-amount")) != nullptr, c.customAmountShown);
    }
}

TEST(PosScreenShift, ASaleNeedsAnOpenShiftWhereShiftsAreOn)
{
    struct Case {
        const char* name;
        bool shiftsOn;
        bool shiftOpen;
        bool paymentOpens;
    };
    const Case cases[] = {
        { "shifts off", false, false, true },
        { "shifts on, none open", true, false, false },
        { "shifts on, the cashier's shift open", true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillScreenWindow till({ .store = [&c](StoresCompanion& store) { store.shiftsEnabled = c.shiftsOn; } });
        // Written before till.screen(), so the shift is there when the screen first loads. It is
        // opened for "c1", the cashier the window signs in.
        if (c.shiftOpen) {
            AppDatabase& app = *till.container().read(appDatabaseProvider);
            insert(app.db(), app.cashierShifts(),
                CashierShiftsCompanion::insert(QStringLiteral("sh1"), QStringLiteral("s1"), QStringLiteral("c1"),
                    QDateTime::currentDateTimeUtc()));
        }
        PosScreen& screen = till.screen();
        screen.actions().codes().handleCode(QStringLiteral("4006381333931"));
        drainEvents();
        // The code is Black tea's. The line has to be in the cart before paying, so that a payment
        // that does not open can be put down to the shift and not to an empty cart.
        ASSERT_EQ(till.cart()->lines.size(), 1u);
        screen.actions().payment().pay(true);
        drainEvents();
        EXPECT_EQ(till.payments.size(), c.paymentOpens ? 1u : 0u);
    }
}

// ---- What a screen reader finds ----

TEST(PosScreenReader, FindsEveryCartLineWithItsNameAndPrice)
{
    // As with a screen reader running: the accessible list follows the model's changes.
    QAccessible::setActive(true);
    // A shared_ptr runs its deleter even for a null pointer, so accessibility is switched off
    // again on every way out, including the early return of a failed ASSERT.
    const std::shared_ptr<void> inactive(nullptr, [](void*) { QAccessible::setActive(false); });
    const struct {
        const char* language;
        QString namePrefix;
    } cases[] = { { "en", QString() }, { "ar", QStringLiteral("منتج ") } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TillScreenWindow till({ .language = QString::fromLatin1(c.language), .size = QSize(1280, 800) });
        till.screen();
        // The till is ready (its restored cart in place) once the search field has the focus.
        ASSERT_TRUE(tarlex::test::processEventsUntil(
            [&] {
                auto* field = till.find<ui::SearchField>(QStringLiteral("pos-search"));
                return field && field->lineEdit()->hasFocus();
            },
            2000));
        PosCart cart;
        for (int i = 0; i < 12; ++i) {
            // The prices run from 2000 to 2011, one for each line, so a price read out for the
            // wrong row is noticed. The quantity 1000 is one piece.
            cart.lines.push_back(tarlex::pos::testing::pieceLine(
                QStringLiteral("r%1").arg(i), QStringLiteral("Reader item %1").arg(i), 2000 + i, 1000));
        }
        // Must come after the wait above: a cart restored later could replace these lines.
        till.container().notifier(posCartProvider).replace(makeCart(std::move(cart)));
        drainEvents();
        ASSERT_EQ(till.cart()->lines.size(), 12u);
        CartLineList* lines = nullptr;
        ASSERT_TRUE(tarlex::test::processEventsUntil(
            [&] {
                lines = till.find<CartLineList>(QStringLiteral("pos-cart-lines"));
                // The widget can be there before its model has the new cart, so the wait is for
                // the rows as well.
                return lines && lines->rowCount() == 12;
            },
            3000))
            << "the till shows the cart's lines";
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lines);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::List);
        // The list has to report all twelve lines as children, whether or not they are scrolled
        // into view.
        ASSERT_EQ(list->childCount(), 12);
        for (int i = 0; i < 12; ++i) {
            QAccessibleInterface* item = list->child(i);
            ASSERT_NE(item, nullptr) << i;
            EXPECT_EQ(item->role(), QAccessible::ListItem) << i;
            EXPECT_EQ(item->text(QAccessible::Name), c.namePrefix + QStringLiteral("Reader item %1").arg(i));
            // The price of one, after the quantity: its digits whatever the grouping.
            const QString description = item->text(QAccessible::Description);
            // Takes what follows the multiplication sign and keeps only the digits 0 to 9: a text
            // like "1 × 2,003" gives "2003". Without the sign, indexOf gives -1 and mid(0) the
            // whole text, so the quantity's digit would join in and the check would fail. Digits
            // of other scripts are skipped, so the price must use 0 to 9 in Arabic too.
            QString digits;
            for (const QChar ch : description.mid(description.indexOf(QChar(0x00d7)) + 1)) {
                if (ch >= u'0' && ch <= u'9')
                    digits += ch;
            }
            EXPECT_EQ(digits, QString::number(2000 + i)) << description.toStdString();
        }
    }
}

// ---- A sale driven as a cashier drives it ----

struct SaleCase {
    // The language tag and the window size; 1280 x 800 gives the side-by-side layout, 480 x 800
    // the stacked one.
    const char* language;
    int width;
    int height;
};

class PosScreenSale : public ::testing::TestWithParam<SaleCase> {
protected:
    static QLineEdit* searchEdit(TillScreenWindow& till)
    {
        // Null while the field is absent or hidden, so callers check the result before they type.
        auto* field = till.find<ui::SearchField>(QStringLiteral("pos-search"));
        return field ? field->lineEdit() : nullptr;
    }
    // Returns 0 for a product that is not in the cart and otherwise the quantity of its first
    // line, in thousandths. A second line for the same product would not be added in.
    static int64_t quantityOf(TillScreenWindow& till, const QString& productId)
    {
        for (const PosCartLine& line : till.cart()->lines)
            if (line.productId == productId)
                return line.quantityMilli;
        return 0;
    }
};

// One sale, step by step: a tap adds Cola, a scan into the search field adds Black tea, a scan
// outside it adds Cake, and "+" raises Cake to two. The order matters, because "+" acts on the
// last line and the payment at the end expects exactly these three lines.
TEST_P(PosScreenSale, SearchScanWedgeQuantityAndPay)
{
    const SaleCase c = GetParam();
    TillScreenWindow till({ .language = QString::fromLatin1(c.language), .size = QSize(c.width, c.height) });
    PosScreen& screen = till.screen();
    const bool stacked = posBreakpoints(c.width, c.height).stacked();
    EXPECT_EQ(screen.narrowLayout(), stacked);

    QLineEdit* search = searchEdit(till);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return search->hasFocus(); }, 2000))
        << "the search field has the focus after the first layout";

    // A search the cashier types.
    QTest::keyClicks(search, QStringLiteral("co"), Qt::NoModifier, 60);
    // The keys came 60 ms apart, so they are taken as typing and reach the filter. The scanned
    // codes below are sent without a delay and finished with Return.
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] { return till.container().read(posFilterProvider).text == QStringLiteral("co"); }, 2000));

    // A tap on a result: the grid paints its cells, so the tap goes to Cola's cell.
    auto* results = till.window().findChild<tarlex::pos::ProductResults*>();
    ASSERT_NE(results, nullptr);
    int64_t cola = -1;
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] {
            const auto& shown = results->sorted();
            // The index in sorted() is also the cell index that cellRect takes. The results can
            // lag behind the filter text, so the search for the index is repeated until Cola turns
            // up.
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i].id == QStringLiteral("p3"))
                    cola = static_cast<int64_t>(i);
            return cola >= 0;
        },
        3000))
        << "the search shows Cola";
    QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::NoModifier, results->cellRect(cola).center().toPoint());
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return quantityOf(till, QStringLiteral("p3")) == 1000; }, 2000));
    // Gives the focus back to the field after the tap on the grid, as the next scan is meant to go
    // through the field.
    search->setFocus(Qt::OtherFocusReason);
    tarlex::test::drainEvents();

    // A scanner's burst into the focused field: the code is sold and the search comes back.
    QTest::keyClicks(search, QStringLiteral("4006381333931"));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return quantityOf(till, QStringLiteral("p1")) == 1000; }, 2000));
    // The thirteen digits went through the same field as "co", so this shows that they were
    // removed and the earlier search was put back. The result of the wait is not used; the check
    // below prints the text if it differs.
    tarlex::test::processEventsUntil([&] { return search->text() == QStringLiteral("co"); }, 1000);
    EXPECT_EQ(search->text(), QStringLiteral("co")) << "the field shows the text from before the burst";

    // A wedge burst while no text field has the focus.
    QWidget* tillFocus = screen.actions().context().tillFocus();
    ASSERT_NE(tillFocus, nullptr);
    tillFocus->setFocus(Qt::OtherFocusReason);
    tarlex::test::drainEvents();
    // If the search still had the focus, the code could be sold the way already tested above and
    // say nothing about the wedge listener.
    ASSERT_FALSE(search->hasFocus());
    QTest::keyClicks(tillFocus, QStringLiteral("5901234123457"));
    QTest::keyClick(tillFocus, Qt::Key_Return);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return quantityOf(till, QStringLiteral("p2")) == 1000; }, 2000))
        << "the wedge listener hands the code to the till";

    // "+" alone on an empty search steps the last line up once the scanner's gap has passed.
    search->setFocus(Qt::OtherFocusReason);
    search->clear();
    // The field and its controller are both emptied, since "co" is still the search and "+" is a
    // quantity step only on an empty one.
    screen.actions().codes().searchController().setText(QString());
    tarlex::test::drainEvents();
    QTest::keyClick(search, Qt::Key_Plus);
    // Cake was scanned last, so its line goes from 1000 to 2000. No Return is sent: the till has
    // to see by itself that no code follows the "+".
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return quantityOf(till, QStringLiteral("p2")) == 2000; }, 2000))
        << "the quantity changes";

    if (stacked) {
        ASSERT_NE(till.find(QStringLiteral("pos-summary-bar")), nullptr) << "the stacked layout shows the summary bar";
        auto* bar = till.find<QAbstractButton>(QStringLiteral("pos-open-cart"));
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton);
        tarlex::test::drainEvents();
        ASSERT_TRUE(screen.cartSheetOpen());
        EXPECT_FALSE(screen.wedge().isEnabled()) << "the wedge listener rests while the sheet is open";
        const auto sheets = till.window().findChildren<PosCartSheet*>();
        // The count must be 1 here for the check after openCartSheet() to mean that no second
        // sheet was made.
        ASSERT_EQ(sheets.size(), 1);
        screen.openCartSheet();
        EXPECT_EQ(till.window().findChildren<PosCartSheet*>().size(), 1) << "a second tap opens nothing";
        till.grab(QStringLiteral("pos_screen_cart_sheet_%1x%2").arg(c.width).arg(c.height));
        auto* panel = sheets.front()->findChild<CartPanel*>();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->payButton(), nullptr);
        // The panel's payButton() is a control that holds the clickable button, hence the second
        // call.
        QTest::mouseClick(panel->payButton()->payButton(), Qt::LeftButton);
        tarlex::test::drainEvents();
        // Here the callback given to cartActions is at work: the sheet closes, the wedge listener
        // is switched on again, and the payment request is checked after that.
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !screen.cartSheetOpen(); }, 2000))
            << "paying from the sheet closes it first";
        EXPECT_TRUE(screen.wedge().isEnabled());
    } else {
        // In the side-by-side layout the cart is already on the screen, so the sale is paid with
        // the key, sent to the focused search field.
        QTest::keyClick(search, Qt::Key_F10);
        tarlex::test::drainEvents();
    }
    ASSERT_EQ(till.payments.size(), 1u) << "the payment sheet opens";
    // Three lines although four pieces are sold, because the two Cakes share a line.
    EXPECT_EQ(till.payments.front().cart->lines.size(), 3u);
    till.grab(QStringLiteral("pos_screen_sale_%1x%2").arg(c.width).arg(c.height));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PosScreenSale,
    ::testing::Values(SaleCase { "en", 1280, 800 }, SaleCase { "ar", 1280, 800 }, SaleCase { "en", 480, 800 },
        SaleCase { "ar", 480, 800 }),
    [](const ::testing::TestParamInfo<SaleCase>& info) {
        // Gives names such as "en_1280x800". GoogleTest accepts only letters, digits and
        // underscores here, so a language tag with a hyphen would first need a replacement.
        return std::string(info.param.language) + "_" + std::to_string(info.param.width) + "x"
            + std::to_string(info.param.height);
    });

// The till shown with one line in its cart, ready for the keys.
bool showWithALineForChips(TillScreenWindow& till, PosCart cart = {})
{
    // Reports a timeout through the return value, because the fatal ASSERT macros work only in
    // functions that return void; callers wrap the call in ASSERT_TRUE.
    till.screen();
    if (!tarlex::test::processEventsUntil(
            [&] {
                auto* field = till.find<ui::SearchField>(QStringLiteral("pos-search"));
                return field && field->lineEdit()->hasFocus();
            },
            2000))
        return false;
    // Added to the caller's cart, so what it already holds, such as a discount, is kept.
    cart.lines.push_back(tarlex::pos::testing::pieceLine(QStringLiteral("l1"), QStringLiteral("Tea"), 1500, 1000));
    till.container().notifier(posCartProvider).replace(makeCart(std::move(cart)));
    drainEvents();
    // The discount chip shows that the panel has taken over the new cart.
    return tarlex::test::processEventsUntil([&] { return till.find(QStringLiteral("pos-discount")) != nullptr; }, 2000);
}

// Central Kurdish at the till's usual width, the sale discounted: the walk-in chip shows its
// name whole and the discount chip its texts at the chips' own size. The walk-in chip was cut
// beside a discount chip whose texts had shrunk to about 9 px.
TEST(PosScreen, TheQuietChipsStandWholeBesideEachOtherInEveryLanguage)
{
    for (const char* language : { "ckb", "kmr", "ar", "de", "en" }) {
        SCOPED_TRACE(language);
        TillScreenWindow till({ .language = QString::fromLatin1(language), .size = QSize(1280, 800) });
        PosCart cart;
        // The discount gives the chip its extra texts. Without them it would be narrower, and the
        // two chips would not compete for the room.
        cart.cartDiscountBp = 1250;
        ASSERT_TRUE(showWithALineForChips(till, std::move(cart)));
        auto* customer = till.find<QuietChip>(QStringLiteral("pos-customer"));
        auto* discount = till.find<QuietChip>(QStringLiteral("pos-discount"));
        ASSERT_NE(customer, nullptr);
        ASSERT_NE(discount, nullptr);
        ASSERT_FALSE(discount->options().extras.empty()) << "the chip shows the discount";
        drainEvents();
        till.grab(QStringLiteral("till-quiet-chips"));
        // A layout short of room makes a widget narrower than its size hint. A width of at least
        // the hint therefore means that the chip got the room its texts ask for in this language.
        EXPECT_GE(customer->width(), customer->sizeHint().width()) << "the walk-in chip's name is cut";
        EXPECT_GE(discount->width(), discount->sizeHint().width()) << "the discount chip's texts shrink";
    }
}

} // namespace
} // namespace pos_screen_test
} // namespace tarlex::pos
