// A cashier's hour at the demo pharmacy's till, with the keys alone where a cashier at a busy
// counter would use them: the sheets of the till open with their function keys, answer the
// arrows, Return and Escape, and give the keys back to the till's search when they close.

#include "journey.h"

#include "core/state/provider_container.h"
#include "features/pos/view/header/pos_tool_button.h"
#include "platform/scanner/scanner_settings.h"
#include "support/at_rest.h"
#include "support/event_loop.h"

#include <QLineEdit>

namespace till_walk_journey_test {

using namespace tarlex;

class TillWalk : public journey::Journey {
protected:
    // The demo pharmacy's cashier signed in with the keys, on the till with the keys in its
    // search field.
    void openTheTillAsTheCashier(const QString& language = {})
    {
        startTheDemoPharmacy(language);
        if (HasFatalFailure())
            return;
        // The demo's members in their order: the owner, the manager, then the cashier.
        signInWithTheKeys(2, QStringLiteral("3872"));
        if (HasFatalFailure())
            return;
        go(QStringLiteral("/pos"));
        ASSERT_TRUE(reach(QStringLiteral("/pos")));
        ASSERT_TRUE(tillSearchHasTheKeys()) << "the till starts with the keys in its search";
    }

    // The demo's ibuprofen scanned into the till's search, a line of one in the cart.
    void scanTheIbuprofen()
    {
        type(QStringLiteral("5901000000289"), journey::kScannerGapMs);
        key(Qt::Key_Return);
        ASSERT_TRUE(cartShows(QStringLiteral("1"))) << "the scan added the product";
    }

    bool tillSearchHasTheKeys()
    {
        return test::processEventsUntil(
            [&] {
                QWidget* search = find(QStringLiteral("pos-search"), 0);
                return search && focused() && search->isAncestorOf(focused());
            },
            5000);
    }

    // The customer whose row stands first in the open customer picker, once its rows show.
    QString firstCustomerInThePicker()
    {
        QWidget* firstRow = nullptr;
        test::processEventsUntil(
            [&] {
                firstRow = nullptr;
                QWidget* list = find(QStringLiteral("pos-customer-list"), 0);
                if (!list)
                    return false;
                for (QWidget* row : list->findChildren<QWidget*>()) {
                    if (row->objectName().startsWith(QStringLiteral("customer-row-")) && row->isVisible()
                        && (!firstRow || row->mapTo(list, QPoint(0, 0)).y() < firstRow->mapTo(list, QPoint(0, 0)).y()))
                        firstRow = row;
                }
                return firstRow != nullptr;
            },
            10000);
        return firstRow ? firstRow->objectName().mid(QStringLiteral("customer-row-").size()) : QString();
    }

    QString customerName(const QString& id) const
    {
        return scalar(QStringLiteral("SELECT name FROM customers WHERE id = ?"), { id }).toString();
    }
};

// F4 opens the customer picker with the keys in its search: Arrow Down walks its rows, Return
// chooses the row it is on, and Escape closes the picker from its search or from a row.
TEST_F(TillWalk, TheCustomerPickerIsWalkedChosenAndClosedWithTheKeys)
{
    openTheTillAsTheCashier();
    if (HasFatalFailure())
        return;

    // Escape on a row the arrows are on leaves the row, and a second one closes the picker.
    key(Qt::Key_F4);
    QWidget* picker = find(QStringLiteral("pos-customer-picker"));
    ASSERT_NE(picker, nullptr) << "F4 opened the customer picker";
    QWidget* search = find(QStringLiteral("pos-customer-search"));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return focused() && search->isAncestorOf(focused()); }, 5000))
        << "the picker starts with the keys in its search";
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    EXPECT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("pos-customer-picker"), 0); }, 5000))
        << "Escape closed the picker";
    EXPECT_TRUE(tillSearchHasTheKeys()) << "the keys went back to the till's search";

    // Tab from the search never stops on a row that then keeps Escape from the sheet.
    key(Qt::Key_F4);
    ASSERT_NE(find(QStringLiteral("pos-customer-picker")), nullptr);
    ASSERT_NE(find(QStringLiteral("pos-customer-add")), nullptr);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_NE(focused(), nullptr);
    const QString tabbedTo = focused()->objectName();
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    EXPECT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("pos-customer-picker"), 0); }, 5000))
        << "Escape on " << tabbedTo.toStdString() << " left the picker open";

    // Arrow Down and Return choose the first customer.
    key(Qt::Key_F4);
    ASSERT_NE(find(QStringLiteral("pos-customer-picker")), nullptr);
    const QString first = customerName(firstCustomerInThePicker());
    ASSERT_FALSE(first.isEmpty());
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("pos-customer-picker"), 0); }, 5000))
        << "Return chose the row the arrow was on";
    QWidget* chip = find(QStringLiteral("pos-customer"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return chip->accessibleName() == first; }, 5000))
        << "the till shows " << chip->accessibleName().toStdString() << " as the sale's customer, not "
        << first.toStdString();
}

// A sale on credit at the Kurmanji till with the keys alone: Ctrl+D on the payment, with no
// customer on the sale yet, opens the customer picker; Arrow Down and Return choose one, the
// payment has the keys again, and its Return books the sale as that customer's debt.
TEST_F(TillWalk, ASaleOnCreditFindsItsCustomerWithTheKeys)
{
    openTheTillAsTheCashier(QStringLiteral("kmr"));
    if (HasFatalFailure())
        return;
    scanTheIbuprofen();
    if (HasFatalFailure())
        return;
    key(Qt::Key_F10);
    QWidget* sheet = find(QStringLiteral("pos-payment-sheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("pos-payment-sheet")); }, 3000))
        << "the payment has the keys, not " << where();

    key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_NE(find(QStringLiteral("pos-customer-picker"), 5000), nullptr)
        << "Ctrl+D without a customer opened no customer picker; the keys are on " << where();
    ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("pos-customer-search")); }, 5000))
        << "the picker starts with the keys in its search, not " << where();
    const QString customer = firstCustomerInThePicker();
    ASSERT_FALSE(customer.isEmpty());
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("pos-customer-picker"), 0); }, 5000))
        << "Return chose the customer";
    ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("pos-payment-sheet")); }, 5000))
        << "the payment has the keys again, not " << where();

    // A person's Return comes a moment after the last key; one at once is a scanner's.
    test::processEventsUntil([] { return false; }, 300);
    key(Qt::Key_Return);
    const QString lastOrder = QStringLiteral("SELECT id FROM orders WHERE voided_at IS NULL AND customer_id = ? "
                                             "ORDER BY created_at DESC LIMIT 1");
    ASSERT_TRUE(test::processEventsUntil([&] { return scalar(lastOrder, { customer }).isValid(); }, 10000))
        << "Return booked no sale for the chosen customer; the keys are on " << where();
    const QString order = scalar(lastOrder, { customer }).toString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT group_concat(method_key) FROM order_payments WHERE order_id = ?"), { order })
            .toString(),
        QStringLiteral("debt"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) FROM customer_ledger_entries WHERE "
                                    "customer_id = ? AND ref_id = ?"),
                  { customer, order })
                  .toLongLong(),
        scalar(QStringLiteral("SELECT total_minor FROM orders WHERE id = ?"), { order }).toLongLong())
        << "the whole sale stands on the customer's account";
}

// A discount over the cashier's limit with the keys alone: F7, the percentage typed and
// Return; the sheet that asks for the owner's approval takes Return as asking, the owner's
// PIN is typed on its pad, and the sale carries the discount.
TEST_F(TillWalk, ADiscountOverTheLimitIsApprovedWithTheKeysAlone)
{
    openTheTillAsTheCashier();
    if (HasFatalFailure())
        return;
    scanTheIbuprofen();
    if (HasFatalFailure())
        return;

    key(Qt::Key_F7);
    ASSERT_NE(find(QStringLiteral("pos-discount-body")), nullptr) << "F7 opened the discount";
    // The demo's cashier may give up to 10 % alone.
    type(QStringLiteral("15"));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pos-discount-approve")), nullptr) << "15 % asks for the owner";
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            QWidget* sheet = find(QStringLiteral("pos-discount-approval"), 0);
            return sheet && focused() && sheet->isAncestorOf(focused());
        },
        5000))
        << "the approval sheet has the keys, not " << (focused() ? focused()->objectName().toStdString() : "nothing");
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pos-discount-pin"), 5000), nullptr) << "Return asked the owner";
    type(QStringLiteral("6058"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("pos-discount-approval"), 0); }, 10000))
        << "the owner's PIN approved the discount";
    // The open sale as the program keeps it across a restart.
    const auto openCart
        = [&] { return scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'pos.openCart'")).toString(); };
    EXPECT_TRUE(
        test::processEventsUntil([&] { return openCart().contains(QStringLiteral("\"cartDiscountBp\":1500")); }, 10000))
        << "the sale carries the discount: " << openCart().left(400).toStdString();
}

// Ctrl+L locks the till as it locks every other screen, with the keys in the till's search or
// on its cart, and the sale on the counter stays for the next sign-in.
TEST_F(TillWalk, ControlLLocksTheTill)
{
    openTheTillAsTheCashier();
    if (HasFatalFailure())
        return;
    scanTheIbuprofen();
    if (HasFatalFailure())
        return;
    key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(test::processEventsUntil([&] { return location().startsWith(QStringLiteral("/lock")); }, 5000))
        << "Ctrl+L at the till left it at " << location().toStdString();
    const QString product = productByBarcode(QStringLiteral("5901000000289"), "id").toString();
    ASSERT_FALSE(product.isEmpty());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'pos.openCart'"))
                    .toString()
                    .contains(QStringLiteral("\"productId\":\"") + product))
        << "the sale stays for the next sign-in";
}

// Ctrl+L locks the till also while its payment sheet has the keys: the payment closes unbooked,
// and the cashier who signs in again finds the sale on the counter, to be paid once.
TEST_F(TillWalk, ControlLLocksTheTillFromItsPaymentSheet)
{
    openTheTillAsTheCashier();
    if (HasFatalFailure())
        return;
    scanTheIbuprofen();
    if (HasFatalFailure())
        return;
    const qlonglong orders = scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong();
    key(Qt::Key_F10);
    QWidget* sheet = find(QStringLiteral("pos-payment-sheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return focused() && sheet->isAncestorOf(focused()); }, 3000))
        << "the payment has the keys";
    key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(test::processEventsUntil([&] { return location().startsWith(QStringLiteral("/lock")); }, 5000))
        << "Ctrl+L on the payment left the till at " << location().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong(), orders) << "nothing booked";
    // The lock screen asks the cashier who locked for the PIN, with the keys on the pad.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName().startsWith(QStringLiteral("pin-")); }, 5000))
        << "the keys went to "
        << (focused() ? focused()->metaObject()->className() + (' ' + focused()->objectName().toStdString())
                      : std::string("nothing"));
    unlockAs(QStringLiteral("cashier"), QStringLiteral("3872"));
    if (HasFatalFailure())
        return;
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    EXPECT_TRUE(cartShows(QStringLiteral("1"))) << "the sale stays on the counter";
    EXPECT_EQ(find(QStringLiteral("pos-payment-sheet"), 300), nullptr) << "the payment closed with the lock";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong(), orders);
}

// A new shop's first sale, with no product yet: a custom amount clicked open, its amount and
// name typed and sent with Return. The till's search has the keys again, so that the name of
// the next thing typed is not lost.
TEST_F(TillWalk, AFirstSaleWithAnEmptyCatalogGivesTheKeysBackAfterACustomAmount)
{
    start();
    setUpLocalShop(QStringLiteral("de"), QStringLiteral("Kiosk"), QStringLiteral("Max"), QStringLiteral("1357"));
    if (HasFatalFailure())
        return;
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_TRUE(tillSearchHasTheKeys());
    QWidget* button = find(QStringLiteral("pos-custom-amount"));
    ASSERT_NE(button, nullptr);
    clickAt(*button);
    ASSERT_NE(find(QStringLiteral("pos-custom-amount-name")), nullptr) << "the custom amount opened";
    type(QStringLiteral("5000"));
    key(Qt::Key_Tab);
    type(QStringLiteral("Tee"));
    // A person's Return comes a moment after the last letter; one at once is a scanner's.
    test::processEventsUntil([] { return false; }, 200);
    key(Qt::Key_Return);
    ASSERT_TRUE(cartShows(QStringLiteral("1"))) << "the custom amount is in the cart";
    EXPECT_TRUE(tillSearchHasTheKeys()) << "the keys went to "
                                        << (focused() ? focused()->objectName().toStdString() : "nothing");
}

// A sale parked with a click on "Park": the cart empties and the keys are in the till's search
// for the next customer's first code or name, not on the button that went with the cart.
TEST_F(TillWalk, ASaleParkedWithAClickLeavesTheKeysInTheSearch)
{
    openTheTillAsTheCashier();
    if (HasFatalFailure())
        return;
    scanTheIbuprofen();
    if (HasFatalFailure())
        return;
    click(QStringLiteral("pos-park"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return scalar(QStringLiteral("SELECT COUNT(*) FROM held_carts")).toLongLong() == 1; }, 5000))
        << "the sale is parked";
    EXPECT_TRUE(tillSearchHasTheKeys()) << "the keys went to "
                                        << (focused() ? focused()->objectName().toStdString() : "nothing");
}

// The header's sound switch reached with Tab and pressed with Space turns the add sound off and
// keeps the keys, so that a second Space turns it on again: the header follows the switch in
// place of leaving the keys with a control that is gone.
TEST_F(TillWalk, TheHeadersSoundSwitchKeepsTheKeysAsItIsPressed)
{
    openTheTillAsTheCashier();
    if (HasFatalFailure())
        return;
    const auto onTheSwitch = [&] { return focused() && focused()->objectName() == QStringLiteral("pos-sound"); };
    for (int i = 0; i < 80 && !onTheSwitch(); ++i)
        key(Qt::Key_Tab);
    ASSERT_TRUE(onTheSwitch()) << "Tab reaches the header's sound switch";
    const bool on = container().read(scanner::addSoundOnProvider);
    for (const bool next : { !on, on }) {
        SCOPED_TRACE(next ? "on" : "off");
        key(Qt::Key_Space);
        EXPECT_TRUE(
            test::processEventsUntil([&] { return container().read(scanner::addSoundOnProvider) == next; }, 5000))
            << "Space on the switch sets the sound";
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
        ASSERT_TRUE(onTheSwitch()) << "the keys went to "
                                   << (focused() ? focused()->objectName().toStdString() : "nothing");
        const auto* button = qobject_cast<const pos::PosToolButton*>(focused());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->options().selected, next) << "the switch shows the sound as it is";
    }
}

} // namespace till_walk_journey_test
