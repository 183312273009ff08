// The till's cart panel built from a seeded cart in Arabic and English, light and dark: its
// lines, chips, totals and pay button, and the rows it keeps for removed lines.
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/pos/view/cart/cart_chips.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/cart/cart_panel.h"
#include "features/pos/view/cart/cart_totals.h"
#include "features/pos/view/cart/fulfillment_chooser.h"
#include "features/pos/view/cart/kitchen_pending_button.h"
#include "features/pos/view/keys/key_hint.h"

#include "pos_cart_support.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace pos_cart_panel_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::pos::testing::cartOfLines;
using tarlex::pos::testing::pieceLine;
using tarlex::pos::testing::TillWindow;
namespace support = tarlex::pos::testing;

// One run of the seeded cart test. The width picks the layout as well as the size: from 480 the
// column titles are expected, and from 600 the test asks for key hints, so 360 and 420 get neither
// and 640 gets both.
struct PanelCase {
    const char* language;
    bool dark;
    int width;
};

TEST(CartPanel, SeededCartInBothDirectionsAndThemes)
{
    // Each language runs once light and once dark, and once below and once above the 480 limit for
    // the column titles, so a layout fault in one direction is not hidden by always using the same
    // width.
    const PanelCase cases[] = {
        { "en", false, 420 },
        { "en", true, 640 },
        { "ar", false, 640 },
        { "ar", true, 360 },
    };
    for (const PanelCase& c : cases) {
        // The name marks a failure in the log and also names the saved picture, so two cases must
        // not share one. The first case gives "pos_cart_panel_en_light_420".
        const QString name
            = QStringLiteral("pos_cart_panel_%1_%2_%3")
                  .arg(QString::fromLatin1(c.language), c.dark ? QStringLiteral("dark") : QStringLiteral("light"))
                  .arg(c.width);
        SCOPED_TRACE(name.toStdString());
        // A new window is made for each case. The panel gets `window.root` as its parent, so Qt
        // deletes it with the window at the end of the pass and the test never deletes it itself.
        TillWindow window(QString::fromLatin1(c.language), c.dark);
        window.setCart(support::seededCart());
        std::vector<std::pair<QString, int>> steps;
        CartActions actions;
        // Copies the id out of the line instead of keeping the reference, so the record stays good
        // after the callback has returned.
        actions.step = [&](const PosCartLine& line, int delta) { steps.emplace_back(line.id, delta); };
        int pays = 0;
        actions.pay = [&] { ++pays; };
        auto* panel = new CartPanel(window.container,
            { .setup = support::dinarSetup(), .actions = actions, .canCheckout = true, .keyHints = c.width >= 600 },
            &window.root);
        window.root.resize(c.width, 900);
        panel->setGeometry(0, 0, c.width, 900);
        window.root.show();
        tarlex::test::drainEvents();
        // Rows may still be moving after the events are handled. Ending their animations puts them
        // at rest, so the rectangles asked for below and the saved picture do not depend on
        // timing.
        panel->lineList()->finishAnimations();

        EXPECT_EQ(panel->lineList()->rowCount(), 6);
        auto* badge = panel->findChild<CartCountBadge*>(QStringLiteral("pos-cart-count"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->text(), QStringLiteral("6"));
        ASSERT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-customer")), nullptr);
        ASSERT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-discount")), nullptr);
        EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-tax-line")), nullptr);
        EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-discount-line")), nullptr);
        // Comparing the pointer with null first gives a yes or no, so one line checks both
        // outcomes: the titles must exist at 640 and must be missing at 360 and 420.
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("pos-cart-table-header")) != nullptr, c.width >= 480)
            << "the column titles stand above lists at least 480 wide";

        // A part of a row is looked up by a key that ends in the line's id, and its rectangle is
        // in the viewport's coordinates. That is why the click below goes to the viewport and not
        // to a child widget. An empty result means the row has no such part.
        const std::optional<QRect> more = panel->lineList()->partRect(QStringLiteral("pos-line-more-l1"));
        ASSERT_TRUE(more);
        QTest::mouseClick(panel->lineList()->viewport(), Qt::LeftButton, {}, more->center());
        // Compares the whole record, so a second call, a step on another line or a step of the
        // wrong sign fails as well as a missing one.
        EXPECT_EQ(steps, (std::vector<std::pair<QString, int>> { { QStringLiteral("l1"), 1 } }));
        EXPECT_FALSE(panel->lineList()->partRect(QStringLiteral("pos-line-more-l2")))
            << "a weighed line has a pill, no stepper";
        EXPECT_TRUE(panel->lineList()->partRect(QStringLiteral("pos-line-weigh-l2")));
        EXPECT_FALSE(panel->lineList()->partRect(QStringLiteral("pos-line-unit-l3")))
            << "without a switch action the pack chip only shows the pack";

        ASSERT_NE(panel->payButton(), nullptr);
        // The button needs both lines in the cart and `canCheckout`. The next test shows that
        // lines without the permission are not enough, and the key hint test shows that the
        // permission without lines is not enough.
        EXPECT_TRUE(panel->payButton()->payButton()->isEnabled());
        EXPECT_FALSE(panel->payButton()->totalText().isEmpty());
        panel->payButton()->payButton()->click();
        EXPECT_EQ(pays, 1);
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(window.root, name).isEmpty());
    }
}

TEST(CartPanel, EmptyCartAndMemberWithoutCheckout)
{
    TillWindow window(QStringLiteral("en"), false);
    int finds = 0;
    CartActions actions;
    actions.findProduct = [&] { ++finds; };
    auto* panel = new CartPanel(
        window.container, { .setup = support::dinarSetup(), .actions = actions, .canCheckout = false }, &window.root);
    // No cart has been set at this point, so the checks that follow see the cart a new window
    // starts with, which is empty.
    panel->resize(420, 700);
    window.root.show();
    tarlex::test::drainEvents();
    ASSERT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-cart-empty")), nullptr);
    // Here two reasons disable the button at once, the empty cart and the missing permission. The
    // check at the end of the test, with a filled cart, leaves only the permission.
    EXPECT_FALSE(panel->payButton()->payButton()->isEnabled());
    EXPECT_TRUE(panel->payButton()->totalText().isEmpty());
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("pos-park")), nullptr);

    window.setCart(support::seededCart());
    tarlex::test::drainEvents();
    // `findChild` also returns hidden widgets, so null means that the empty state is no longer in
    // the panel at all, not merely hidden.
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("pos-cart-empty")), nullptr);
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-park")), nullptr);
    EXPECT_FALSE(panel->payButton()->payButton()->isEnabled()) << "no checkout permission";
}

// Walks one panel through the table states in order, since later steps build on earlier ones: no
// bill and no lines (idle, disabled), a payable bill (pay), new lines on top of that bill (send),
// and the same at a narrow width (short label).
TEST(CartPanel, TableCartShowsUpdateButtons)
{
    TillWindow window(QStringLiteral("en"), false);
    auto* panel
        = new CartPanel(window.container, { .setup = support::dinarSetup(), .canCheckout = true }, &window.root);
    panel->resize(420, 700);
    window.root.show();
    CartTables tables;
    tables.active = true;
    tables.tableId = QStringLiteral("t4");
    tables.tableName = QStringLiteral("4");
    panel->setTables(tables);
    tarlex::test::drainEvents();
    // The expected labels come from the same English catalogue as the panel's, so rewording a text
    // does not break this test, while showing the wrong message does.
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_EQ(panel->payButton()->options().label, en.posTablesSendIdle());
    EXPECT_FALSE(panel->payButton()->payButton()->isEnabled());
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-table-empty")), nullptr);
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("pos-table-chip")), nullptr);

    TableBill bill;
    bill.summary.totalMinor = 5000;
    bill.summary.currencyCode = QStringLiteral("IQD");
    // `tables` is a local copy that the panel does not watch. Changing it has no effect until it
    // is handed over again with `setTables`.
    tables.bill = bill;
    tables.billPayable = true;
    panel->setTables(tables);
    tarlex::test::drainEvents();
    EXPECT_EQ(panel->payButton()->options().label, en.posTablesPay());
    EXPECT_TRUE(panel->payButton()->payButton()->isEnabled());

    // Copies the seeded cart so that its table can be set. The id matches `tables.tableId`, which
    // makes these lines new items for the open table.
    PosCart cart = *support::seededCart();
    cart.tableId = QStringLiteral("t4");
    window.setCart(makeCart(std::move(cart)));
    tarlex::test::drainEvents();
    // The bill is still payable, but unsent lines come first: the main button changes from paying
    // to sending, and a separate button for sending and paying appears beside it.
    EXPECT_EQ(panel->payButton()->options().label, en.posTablesSend());
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("table-send-pay")), nullptr);
    panel->resize(340, 700);
    tarlex::test::drainEvents();
    EXPECT_EQ(panel->payButton()->options().label, en.posTablesSendShort()) << "narrower than 360 reads Update";
}

// Visible to the panel's window (a hidden footer part is still a child).
bool shown(const CartPanel& panel, const char* key)
{
    // The key is the widget's object name. A widget that does not exist gives false just like a
    // hidden one, so a false result alone does not tell which of the two it is.
    const auto* widget = panel.findChild<QWidget*>(QString::fromLatin1(key));
    // `isVisibleTo` asks whether the widget would show if the window did, so a part inside a
    // hidden parent counts as hidden even when it was not hidden itself.
    return widget && widget->isVisibleTo(panel.window());
}

// Carts and counts change under one panel, and the pointers taken at the start are compared
// afterwards. If the panel rebuilt its footer on a change, the values could still be right but the
// pointers would differ.
TEST(CartPanel, FooterPartsStayAndTakeTheNewValues)
{
    TillWindow window(QStringLiteral("en"), false);
    window.setCart(cartOfLines(2));
    int sends = 0;
    CartActions actions;
    actions.sendToKitchen = [&] { ++sends; };
    // The callback does nothing, but it has to be set: the test expects a clear button on the
    // customer chip and never presses it.
    actions.clearCustomer = [] {};
    auto* panel = new CartPanel(
        window.container, { .setup = support::dinarSetup(), .actions = actions, .canCheckout = true }, &window.root);
    panel->resize(420, 800);
    window.root.resize(420, 800);
    window.root.show();
    tarlex::test::drainEvents();

    QuietChip* customer = panel->chips()->customerChip();
    QuietChip* discount = panel->chips()->discountChip();
    CartTotalsView* totals = panel->totalsView();
    CartPayButton* pay = panel->payButton();
    auto* badge = panel->findChild<CartCountBadge*>(QStringLiteral("pos-cart-count"));
    ASSERT_NE(badge, nullptr);
    // Kept from the cart of two lines. The cart that follows has three, so an equal text would
    // mean that the pay button missed the change.
    const QString before = pay->totalText();
    EXPECT_FALSE(shown(*panel, "pos-coupon-line"));

    // A scan, a customer and a coupon: the same parts show the new cart.
    PosCart next = *cartOfLines(3);
    next.customer = PosCustomerRef { .id = QStringLiteral("c1"), .name = QStringLiteral("Rawa") };
    // The minimum of 1'000'000 is set far above what three small lines come to, so the coupon is
    // shown together with its notice that the minimum is not reached.
    next.coupon = PosCoupon { .code = QStringLiteral("SAVE"), .minTotalMinor = 1'000'000 };
    window.setCart(makeCart(std::move(next)));
    tarlex::test::drainEvents();
    EXPECT_EQ(panel->chips()->customerChip(), customer);
    EXPECT_EQ(panel->chips()->discountChip(), discount);
    EXPECT_EQ(panel->totalsView(), totals);
    EXPECT_EQ(panel->payButton(), pay);
    EXPECT_EQ(panel->findChild<CartCountBadge*>(QStringLiteral("pos-cart-count")), badge);
    EXPECT_EQ(badge->text(), QStringLiteral("3"));
    EXPECT_EQ(customer->options().label, QStringLiteral("Rawa"));
    EXPECT_NE(customer->clearButton(), nullptr) << "a set customer gets its clear button";
    // The test sets a coupon and no other discount, so a coupon alone is enough to make the
    // discount chip active.
    EXPECT_TRUE(discount->options().active);
    EXPECT_TRUE(shown(*panel, "pos-coupon-line"));
    EXPECT_TRUE(shown(*panel, "pos-coupon-below-min"));
    EXPECT_NE(pay->totalText(), before);

    // Back to a plain cart: the rows and the clear button go again.
    window.setCart(cartOfLines(3));
    tarlex::test::drainEvents();
    // The same chip object loses its button when the cart has no customer, so code that holds the
    // chip must ask for `clearButton()` again after a change and not keep the old pointer.
    EXPECT_EQ(customer->clearButton(), nullptr);
    EXPECT_FALSE(shown(*panel, "pos-coupon-line"));
    EXPECT_FALSE(shown(*panel, "pos-coupon-below-min"));

    // Kitchen: the send button reads its count through the catalogue and follows the counts.
    EXPECT_FALSE(shown(*panel, "kitchen-send"));
    // The first count is what the send button shows: 2 gives "Send to kitchen · 2", and 0 further
    // down hides the button.
    panel->setKitchenCounts(2, 0);
    tarlex::test::drainEvents();
    ASSERT_TRUE(shown(*panel, "kitchen-send"));
    auto* send = panel->findChild<QPushButton*>(QStringLiteral("kitchen-send"));
    EXPECT_EQ(send->text(), QStringLiteral("Send to kitchen · 2"));
    send->click();
    EXPECT_EQ(sends, 1);
    EXPECT_FALSE(shown(*panel, "kitchen-pending")) << "nothing owed: no reprint button";
    // The reprint button takes its number from this provider. The counts given to the panel are
    // still 2 and 0 here, yet one stored round makes the button appear with a count of 1.
    window.container.notifier(kitchenPendingProvider)
        .put(KitchenPendingRound { QStringLiteral("r1"), QStringLiteral("t1"), QStringLiteral("round") });
    tarlex::test::drainEvents();
    auto* pending = panel->findChild<KitchenPendingButton*>(QStringLiteral("kitchen-pending"));
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(pending->isVisibleTo(panel->window()));
    EXPECT_FALSE(pending->compact());
    EXPECT_EQ(pending->count(), 1);
    // With the first count at 0 the send button goes, while the round put into the provider is
    // still there and keeps the reprint button in view. The two buttons appear and disappear
    // independently.
    panel->setKitchenCounts(0, 1);
    tarlex::test::drainEvents();
    EXPECT_FALSE(shown(*panel, "kitchen-send"));
    EXPECT_TRUE(pending->isVisibleTo(panel->window())) << "only the reprint button when nothing is unsent";
}

TEST(CartPanel, KeyHintsAreKeyCapsOnTheChipsAndButtons)
{
    TillWindow window(QStringLiteral("en"), true);
    window.setCart(cartOfLines(2));
    CartActions actions;
    // An empty callback is enough: the test reads the hint on the on credit button and never
    // clicks it.
    actions.payOnDebt = [] {};
    auto* panel = new CartPanel(window.container,
        { .big = true, .setup = support::dinarSetup(), .actions = actions, .canCheckout = true, .keyHints = true },
        &window.root);
    panel->resize(700, 800);
    window.root.resize(700, 800);
    window.root.show();
    tarlex::test::drainEvents();
    // Returns the hint only when there is exactly one below the widget. Two hints on one control
    // give null, the same as none, so a doubled hint fails the checks too.
    const auto hintOn = [](QWidget* w) {
        const auto hints = w->findChildren<KeyHint*>();
        return hints.size() == 1 ? hints.front() : nullptr;
    };
    struct Case {
        const char* name;
        QWidget* host;
        const char* text;
    };
    // The hosts are read once, before the cart changes. The loop uses these pointers, so it has to
    // finish before the cart is emptied below.
    const Case cases[] = {
        { "customer", panel->chips()->customerChip(), "F4" },
        { "discount", panel->chips()->discountChip(), "F7" },
        { "pay", panel->payButton()->payButton(), "F10" },
        { "on credit", panel->payButton()->debtButton(), "Ctrl+D" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.host, nullptr);
        KeyHint* hint = hintOn(c.host);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(hint->isVisibleTo(c.host));
        // `rect()` is in the control's own coordinates and `geometry()` in those of the hint's
        // parent, so this comparison relies on the hint being a direct child of the control.
        EXPECT_TRUE(c.host->rect().contains(hint->geometry())) << "the hint sits inside its control";
    }
    EXPECT_TRUE(hintOn(panel->payButton()->payButton())->onAccent()) << "an enabled pay button is filled";
    EXPECT_FALSE(panel->payButton()->debtButton()->text().contains(QStringLiteral("Ctrl")))
        << "the key is a cap of its own, not part of the label";
    EXPECT_FALSE(
        tarlex::testing::saveScreenGrab(window.root, QStringLiteral("pos_cart_panel_key_hints_en_dark")).isEmpty());

    // Emptying the cart disables the pay button although checkout is still allowed. The hint stays
    // on the button and only changes its look, which is why `hintOn` can be dereferenced again.
    window.setCart(PosCart::empty());
    tarlex::test::drainEvents();
    EXPECT_FALSE(hintOn(panel->payButton()->payButton())->onAccent()) << "a disabled pay button is not";

    PosCart named = *cartOfLines(1);
    named.customer = PosCustomerRef { .id = QStringLiteral("c1"), .name = QStringLiteral("Rawa") };
    // This object lives on the stack but has a parent. It is declared after `window`, so it is
    // destroyed first and takes itself off the parent's list; in the other order the parent would
    // try to delete it.
    CartCustomerDiscount chips(named, { .clearCustomer = [] {} }, true, QStringLiteral("IQD"), true, &window.root);
    EXPECT_EQ(hintOn(chips.customerChip()), nullptr) << "a chip with a clear button has no hint";
}

TEST(CartPanel, FulfillmentChipOnlyWhenTheStoreOffersKinds)
{
    KitchenSetup offers;
    offers.fulfillments = { FulfillmentType::pickup, FulfillmentType::delivery };
    for (const bool offered : { false, true }) {
        SCOPED_TRACE(offered ? "offered" : "not offered");
        // The setup is overridden when the window's container is made, so each case needs its own
        // window and cannot switch the setting on a running one.
        TillWindow window(QStringLiteral("en"), false, QSize(),
            { kitchenSetupProvider.overrideWithValue(offered ? offers : KitchenSetup::disabled()) });
        // The cart is a delivery for Samir in both cases. Only the store's setup differs, so an
        // order kind already in the cart must not be enough to show the chip.
        PosCart cart = *cartOfLines(1);
        cart.fulfillment
            = Fulfillment { FulfillmentType::delivery, QStringLiteral("Samir"), std::nullopt, std::nullopt };
        window.setCart(makeCart(std::move(cart)));
        int chooses = 0;
        CartActions actions;
        actions.chooseFulfillment = [&] { ++chooses; };
        auto* panel
            = new CartPanel(window.container, { .setup = support::dinarSetup(), .actions = actions }, &window.root);
        panel->resize(420, 700);
        window.root.resize(420, 700);
        window.root.show();
        tarlex::test::drainEvents();
        auto* chip = panel->findChild<FulfillmentChip*>();
        ASSERT_NE(chip, nullptr);
        // The chip is found in both cases and only its visibility differs, so a test for a missing
        // widget would be wrong here.
        EXPECT_EQ(chip->isVisibleTo(panel), offered);
        if (!offered)
            continue;
        EXPECT_EQ(chip->text(), QStringLiteral("Delivery · Samir"));
        // Both corners are mapped to the panel before they are compared, because the chip and the
        // list need not share a parent and their own `y()` values could not be compared.
        EXPECT_LT(chip->mapTo(panel, QPoint()).y(), panel->lineList()->mapTo(panel, QPoint()).y()) << "above the lines";
        QTest::mouseClick(chip, Qt::LeftButton);
        EXPECT_EQ(chooses, 1);

        CartTables tables;
        tables.active = true;
        tables.tableId = QStringLiteral("t4");
        tables.tableName = QStringLiteral("4");
        panel->setTables(tables);
        tarlex::test::drainEvents();
        EXPECT_FALSE(chip->isVisibleTo(panel)) << "a table's order has no order kind";
    }
}

// Table 4 with a bill of 5,000 dinar on it; the lines of `items` were sent before.
CartTables tableFourWithBill(std::vector<OrderItemRow> items = {})
{
    CartTables tables;
    tables.active = true;
    tables.tableId = QStringLiteral("t4");
    tables.tableName = QStringLiteral("4");
    TableBill bill;
    bill.summary.totalMinor = 5000;
    bill.summary.currencyCode = QStringLiteral("IQD");
    // Without items the bill keeps its total but has no rounds, so callers can test the bill block
    // with or without sent lines.
    if (!items.empty())
        bill.rounds.push_back(BillRound { .items = std::move(items) });
    tables.bill = bill;
    return tables;
}

// Covers the bill block as part of the scrolling list: where it sits with and without new lines,
// whether it takes taps meant for rows, and how it moves with the scroll bar and the wheel.
TEST(CartPanel, TableBillScrollsWithTheNewLines)
{
    TillWindow window(QStringLiteral("en"), false);
    int taps = 0;
    CartActions actions;
    actions.lineActions = [&](const PosCartLine&) { ++taps; };
    auto* panel = new CartPanel(
        window.container, { .setup = support::dinarSetup(), .actions = actions, .canCheckout = true }, &window.root);
    panel->resize(420, 600);
    window.root.resize(420, 600);
    window.root.show();
    CartTables tables = tableFourWithBill();
    // This is what brings up the notice "pos-table-settle-on-web", which is looked for below.
    tables.settlesHere = false;
    panel->setTables(tables);
    tarlex::test::drainEvents();
    CartLineList* list = panel->lineList();
    ASSERT_NE(list->leading(), nullptr);
    EXPECT_TRUE(list->isVisibleTo(panel));
    for (const char* key : { "pos-table-bill", "pos-table-settle-on-web", "pos-table-empty" }) {
        SCOPED_TRACE(key);
        const auto* part = list->leading()->findChild<QWidget*>(QString::fromLatin1(key));
        ASSERT_NE(part, nullptr) << "without new lines the bill, its notice and the empty state scroll together";
    }

    // Thirty lines are far more than a panel 600 high can show, so the list has room to scroll by
    // the 120 used below.
    PosCart cart = *cartOfLines(30);
    cart.tableId = QStringLiteral("t4");
    window.setCart(makeCart(std::move(cart)));
    tarlex::test::drainEvents();
    // Asked for again after the cart change, because the empty state must now be gone from it and
    // the earlier block is not promised to be the same widget.
    QWidget* top = list->leading();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->findChild<QWidget*>(QStringLiteral("pos-table-bill")), nullptr);
    EXPECT_EQ(top->findChild<QWidget*>(QStringLiteral("pos-table-empty")), nullptr);
    EXPECT_EQ(top->mapToGlobal(QPoint()), list->viewport()->mapToGlobal(QPoint()))
        << "at the top of the lines' area, not above it";
    const QRect first = *list->rowRect(QStringLiteral("n0"));
    EXPECT_GE(first.top(), top->geometry().bottom()) << "the first line follows the bill block";
    EXPECT_EQ(top->y(), 0);
    // A tap in the bill block's gap is not a tap on the first line below it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(200, top->geometry().bottom() - 1));
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(60, first.top() + 4));
    EXPECT_EQ(taps, 1) << "the first line still takes its own taps";
    list->verticalScrollBar()->setValue(120);
    tarlex::test::drainEvents();
    // The block and the rows must move by the same amount. At a scroll value of 120 the block's
    // top goes from 0 to -120 and the first row rises by 120 as well, so no gap opens between
    // them.
    EXPECT_EQ(top->y(), -120) << "the bill block scrolls away with the lines";
    EXPECT_EQ(list->rowRect(QStringLiteral("n0"))->top(), first.top() - 120);

    EXPECT_FALSE(
        tarlex::testing::saveScreenGrab(window.root, QStringLiteral("pos_cart_panel_table_bill_en")).isEmpty());

    // A wheel turned over the bill block, which the block leaves to the widget holding it (as an
    // unaccepted wheel climbs to the parent), scrolls the lines as it does over the lines.
    list->verticalScrollBar()->setValue(0);
    QWidget* holder = top->parentWidget();
    ASSERT_NE(holder, nullptr);
    // The pixel delta is empty and the angle delta is -240, two usual wheel steps of 120
    // downwards. How far one step scrolls depends on the settings, so only a value above 0 is
    // checked.
    QWheelEvent wheel(QPointF(20, 10), holder->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -240), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(holder, &wheel);
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
}

// A screen reader walks the accessible tree from the window down; the bill block that scrolls
// with the cart's lines must be on that walk, its toggle and each of its lines (open at first)
// a button there.
TEST(CartPanel, ScreenReaderReachesTheTableBill)
{
    QAccessible::setActive(true);
    // A `shared_ptr` runs its deleter even when it holds null, which makes this a scope guard:
    // accessibility is switched off again also when an ASSERT leaves the test early. Declared
    // before `window`, it runs after the window is gone.
    const std::shared_ptr<void> inactive(nullptr, [](void*) { QAccessible::setActive(false); });
    TillWindow window(QStringLiteral("en"), false);
    auto* panel = new CartPanel(
        window.container, { .setup = support::dinarSetup(), .actions = {}, .canCheckout = true }, &window.root);
    panel->resize(420, 600);
    window.root.resize(420, 600);
    window.root.show();
    OrderItemRow item;
    item.id = QStringLiteral("b1");
    item.productNameI18n = { { QStringLiteral("en"), QStringLiteral("Grilled fish") } };
    item.quantityMilli = 1000;
    item.subtotalMinor = 5000;
    const CartTables tables = tableFourWithBill({ item });
    panel->setTables(tables);
    tarlex::test::drainEvents();
    PosCart cart = *cartOfLines(3);
    cart.tableId = QStringLiteral("t4");
    window.setCart(makeCart(std::move(cart)));
    tarlex::test::drainEvents();

    QStringList buttons;
    // The lambda calls itself, so it needs a named `std::function` type; with `auto` it could not
    // refer to itself. The depth limit of 40 ends the walk should the tree ever lead back to
    // itself.
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || depth > 40)
            return;
        if (node->role() == QAccessible::Button)
            buttons << node->text(QAccessible::Name);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    // Starts at the window and not at the bill block, so a break anywhere in the chain of children
    // shows up as a missing button.
    walk(QAccessible::queryAccessibleInterface(&window.root), 0);
    EXPECT_TRUE(buttons.contains(QStringLiteral("Hide the bill"))) << buttons.join(u'|').toStdString();
    // `filter` matches part of a name, so the button may say more than the product's name. The
    // size must be exactly 1: a line offered twice to a screen reader is as wrong as one left out.
    EXPECT_EQ(buttons.filter(QStringLiteral("Grilled fish")).size(), 1) << buttons.join(u'|').toStdString();
    EXPECT_FALSE(
        tarlex::testing::saveScreenGrab(window.root, QStringLiteral("pos_cart_panel_table_bill_open_en")).isEmpty());
}

TEST(CartPanel, HeaderKeepsItsEndGapInBothDirections)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillWindow window(QString::fromLatin1(language), false);
        window.setCart(cartOfLines(3));
        auto* panel
            = new CartPanel(window.container, { .setup = support::dinarSetup(), .canCheckout = true }, &window.root);
        panel->setGeometry(0, 0, 420, 600);
        window.root.resize(420, 600);
        window.root.show();
        tarlex::test::drainEvents();
        auto* clear = panel->findChild<QToolButton*>(QStringLiteral("pos-clear-cart"));
        ASSERT_NE(clear, nullptr);
        const QRect box(clear->mapTo(panel, QPoint()), clear->size());
        const bool rtl = panel->layoutDirection() == Qt::RightToLeft;
        EXPECT_EQ(rtl, QString::fromLatin1(language) == u"ar");
        // `QRect::right()` is the last pixel inside, hence the -1. In a panel 420 wide a button
        // ending at pixel 415 gives 420 - 1 - 415 = 4. From right to left the end edge is the left
        // one, so `left()` is the gap.
        const int gap = rtl ? box.left() : panel->width() - 1 - box.right();
        EXPECT_EQ(gap, 4) << "the clear button keeps its gap at the end edge";
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(
            window.root, QStringLiteral("pos_cart_panel_header_%1").arg(QString::fromLatin1(language)))
                         .isEmpty());
    }
}

TEST(CartRowTracker, GhostsStayWhereTheirLinesWere)
{
    // Reduces the rows to id and ghost flag, so that one comparison checks order, number and state
    // together.
    const auto ids = [](const std::vector<CartRow>& rows) {
        std::vector<std::pair<QString, bool>> out;
        for (const CartRow& row : rows)
            out.emplace_back(row.line.id, row.ghost);
        return out;
    };
    const auto line = [](const char* id) { return pieceLine(QString::fromLatin1(id), QStringLiteral("x"), 100, 1000); };
    CartRowTracker tracker;
    // The first call only gives the tracker its starting lines. `ready` is set afterwards, so the
    // changes that follow are the ones tested as removals and returns.
    tracker.track({ line("a"), line("b"), line("c"), line("d") }, true);
    tracker.ready = true;
    EXPECT_EQ(ids(tracker.track({ line("b"), line("d") }, true)),
        (std::vector<std::pair<QString, bool>> { { QStringLiteral("a"), true }, { QStringLiteral("b"), false },
            { QStringLiteral("c"), true }, { QStringLiteral("d"), false } }));
    // The ghost of "a" outlives a second call in which it is again missing, and stays in front of
    // "b". Only "c", which is in the new lines, stops being a ghost.
    EXPECT_EQ(ids(tracker.track({ line("b"), line("c"), line("d") }, true)),
        (std::vector<std::pair<QString, bool>> { { QStringLiteral("a"), true }, { QStringLiteral("b"), false },
            { QStringLiteral("c"), false }, { QStringLiteral("d"), false } }))
        << "a line that comes back is live again";
    // Turning motion off drops the ghost of "a" at once, leaving four rows. The new line "e" is
    // still marked as entering, so that flag does not depend on motion.
    const auto rows = tracker.track({ line("b"), line("c"), line("d"), line("e") }, false);
    EXPECT_TRUE(tracker.leaving.empty()) << "without motion no ghost is kept";
    EXPECT_EQ(rows.size(), 4U);
    EXPECT_TRUE(rows.back().entering);
    EXPECT_FALSE(rows.front().entering);
}

TEST(CartMotion, RollValueRunsOnlyInsideAScope)
{
    QWidget outside;
    RollValue plain(outside, {});
    plain.setValue(1000);
    // The first value never rolls, so a second one is needed to show that nothing runs here
    // because of the missing scope.
    plain.setValue(2000);
    EXPECT_FALSE(plain.running()) << "outside a motion scope numbers do not animate";

    QWidget scope;
    // The scope is set on the parent while the value belongs to a child, so the setting must be
    // found by looking up through the parents.
    setCartMotion(scope, true);
    QWidget child(&scope);
    RollValue total(child, { .roll = true, .pulse = 1.04, .duration = std::chrono::milliseconds(180) });
    total.setValue(1000);
    EXPECT_FALSE(total.running()) << "the first value does not roll";
    total.setValue(2000);
    EXPECT_TRUE(total.running());
    EXPECT_EQ(total.direction(), 1);
    EXPECT_TRUE(total.full());
    total.seek(std::chrono::milliseconds(90));
    EXPECT_NEAR(total.scale(), 1.04, 0.002) << "the pulse peaks half way";
    // 200 ms is past the duration of 180, so the run ends instead of staying at its last frame.
    total.seek(std::chrono::milliseconds(200));
    EXPECT_FALSE(total.running());

    setCartMotion(scope, false);
    // The scope still exists but its motion is off. Going from 2000 down to 1500 still sets the
    // direction to -1, so the direction is kept up to date even when nothing is animated.
    total.setValue(1500);
    EXPECT_FALSE(total.full());
    EXPECT_EQ(total.direction(), -1);
    EXPECT_DOUBLE_EQ(total.scale(), 1.0) << "reduced motion does not scale";
}

TEST(HeadCollapse, FoldsOnlyWhileMovingDownALongList)
{
    struct Case {
        const char* name;
        bool collapsed;
        double position, extent, delta, range;
        bool expected;
    };
    // The cases pin both limits. With a range of 100 an extent of 124 does not fold and 125 does,
    // so the list must be longer than the range plus 24. A position of 24 is not enough either, it
    // must be passed. Moving up does not unfold a folded head, but reaching the top does.
    const Case cases[] = {
        { "at the top", true, 0.5, 900, 10, 100, false },
        { "short list", false, 60, 124, 10, 100, false },
        { "long list moving down", false, 60, 125, 10, 100, true },
        { "not yet past 24", false, 24, 900, 10, 100, false },
        { "moving up", false, 60, 900, -10, 100, false },
        { "stays folded", true, 60, 900, -10, 100, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(headCollapsedAfter(c.collapsed, c.position, c.extent, c.delta, c.range), c.expected);
    }
    HeadCollapse head;
    int changes = 0;
    QObject::connect(&head, &HeadCollapse::changed, [&] { ++changes; });
    head.set(true, true);
    // Only the second argument differs from the call before. As the folded state is equal, the
    // call is dropped whole: no signal, and `animate()` keeps its true.
    head.set(true, false);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(head.animate()) << "an equal value changes nothing, also not animate";
    head.report(QStringLiteral("header"), 56);
    head.report(QStringLiteral("search"), 64);
    // The range is the sum of the reported heights, 56 + 64 = 120. Forgetting the header takes its
    // 56 away and leaves 64.
    EXPECT_DOUBLE_EQ(head.range(), 120);
    head.forget(QStringLiteral("header"));
    EXPECT_DOUBLE_EQ(head.range(), 64);
    EXPECT_EQ(changes, 1) << "heights do not notify";
}

} // namespace

} // namespace pos_cart_panel_test
