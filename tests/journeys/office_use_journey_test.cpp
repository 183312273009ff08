// The back office as a shop's people use it, on the demo pharmacy: the keys after a sheet's
// answer rebuilt the page, the lock screen typed into, and the pages' keys, wheel and language.
#include "journey.h"

#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

namespace office_use_journey_test {

using namespace tarlex;

class OfficeUse : public journey::Journey {
protected:
    // The demo pharmacy started from the welcome screens and signed into by the owner (6058)
    // or the manager (2947), the owner's start guide skipped.
    void startTheDemo(const QString& pin)
    {
        startTheDemoPharmacy();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        signInWithTheKeys(pin == QStringLiteral("2947") ? 1 : 0, pin);
    }
};

// A payment on account typed and sent with Return: the customer's page says itself again with
// the new balance, and the keys are back on the button that opened the sheet, not on the
// sidebar, where the next Return would leave the page.
TEST_F(OfficeUse, AfterAPaymentTheKeysAreBackOnTheCustomersPage)
{
    startTheDemo(QStringLiteral("2947"));
    const QString id
        = scalar(QStringLiteral("SELECT id FROM customers WHERE name = ?"), { QStringLiteral("آرام جلال") }).toString();
    ASSERT_FALSE(id.isEmpty());
    go(QStringLiteral("/customers/") + id);
    ASSERT_TRUE(reach(QStringLiteral("/customers/") + id));
    click(QStringLiteral("action-receive"));
    ASSERT_NE(find(QStringLiteral("payment-form")), nullptr);
    type(QStringLiteral("20000"));
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM customer_ledger_entries WHERE customer_id = ? AND "
                                         "amount_minor = -20000"),
                       { id })
                       .toLongLong()
                == 1;
        },
        10000))
        << "the payment is booked";
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("payment-form"), 50) == nullptr; }, 5000));
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    QWidget* page = find(QStringLiteral("customer-detail-screen"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(focused(), nullptr);
    EXPECT_TRUE(page->isAncestorOf(focused()) && focused()->objectName() == QStringLiteral("action-receive"))
        << "the keys went to " << where();
}

// Locked from the user menu, the lock screen keeps the member who was signed in chosen; a tap on
// that same name (as a user does before typing) leaves the keys with the PIN pad, so the PIN
// typed on the keyboard signs in.
TEST_F(OfficeUse, TheChosenNameTappedAgainLeavesTheKeysWithThePin)
{
    startTheDemo(QStringLiteral("2947"));
    go(QStringLiteral("/customers"));
    ASSERT_TRUE(reach(QStringLiteral("/customers")));
    click(QStringLiteral("shell-user-menu"));
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/lock")));
    QWidget* name = findText(QStringLiteral("ريبين عمر"));
    ASSERT_NE(name, nullptr);
    QWidget* tile = name;
    while (tile && !tile->objectName().startsWith(QStringLiteral("lock-member-0")))
        tile = tile->parentWidget();
    ASSERT_NE(tile, nullptr);
    EXPECT_NE(find(QStringLiteral("pin-") + tile->objectName().mid(12), 3000), nullptr) << "the manager stays chosen";
    clickAt(*tile);
    test::drainEvents();
    type(QStringLiteral("2947"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil([&] { return !location().startsWith(QStringLiteral("/lock")); }, 10000))
        << "the PIN went to " << where();
}

// The wage's sheet has no field to type into: the keys are on the sheet itself, and Return
// pays as its button does, as Return sends every other form sheet.
TEST_F(OfficeUse, ReturnOnTheWageSheetPaysTheWage)
{
    startTheDemo(QStringLiteral("6058"));
    const QString id = scalar(QStringLiteral("SELECT id FROM employees ORDER BY name LIMIT 1")).toString();
    ASSERT_FALSE(id.isEmpty());
    go(QStringLiteral("/payroll/") + id);
    ASSERT_TRUE(reach(QStringLiteral("/payroll/") + id));
    click(QStringLiteral("kpage-primary"));
    ASSERT_NE(find(QStringLiteral("pay-body")), nullptr);
    test::drainEvents();
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM salary_payouts WHERE employee_id = ?"), { id })
                       .toLongLong()
                == 1;
        },
        5000))
        << "Return paid nothing; the keys are on " << where();
    EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("pay-body"), 50) == nullptr; }, 3000));
}

// A new category's name typed and sent with Return, as in every other form sheet: it is saved,
// the sheet closes and the keys are back on the page. Return on the one name field shown
// used to let the keys go into nowhere and save nothing.
TEST_F(OfficeUse, ReturnInANewCategorysNameSavesIt)
{
    startTheDemo(QStringLiteral("6058"));
    go(QStringLiteral("/categories"));
    ASSERT_TRUE(reach(QStringLiteral("/categories")));
    click(QStringLiteral("kpage-primary"));
    QWidget* form = find(QStringLiteral("category-form"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return focused() && form->isAncestorOf(focused()); }, 3000))
        << "the name has the keys";
    type(QStringLiteral("Soups"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM categories WHERE name_i18n LIKE ?"),
                       { QStringLiteral("%Soups%") })
                       .toLongLong()
                == 1;
        },
        5000))
        << "Return saved nothing; the keys are on " << where();
    EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("category-form"), 50) == nullptr; }, 3000));
    EXPECT_NE(focused(), nullptr) << "the keys are on no control";
}

// An expense's category picked with the keys: Return on its tile picks it and leaves the keys
// there, and Shift+Tab goes back up to the amount. The form is built anew on each pick; the
// keys went to the sheet's close button and the next Tab skipped the whole form.
TEST_F(OfficeUse, AnExpensesCategoryPickedWithTheKeysKeepsThemInTheForm)
{
    startTheDemo(QStringLiteral("6058"));
    ASSERT_TRUE(openANewExpense());
    QWidget* form = find(QStringLiteral("expense-form"));
    type(QStringLiteral("25000"));
    key(Qt::Key_Tab);
    ASSERT_NE(focused(), nullptr);
    const QString tile = focused()->objectName();
    ASSERT_TRUE(tile.startsWith(QStringLiteral("cat-"))) << "Tab went to " << where();
    key(Qt::Key_Return);
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName().toStdString(), tile.toStdString())
        << "after the pick the keys are on " << where();
    key(Qt::Key_Tab, Qt::ShiftModifier);
    auto* amount = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(amount, nullptr) << "Shift+Tab went to " << where();
    EXPECT_EQ(amount->text(), QStringLiteral("25000"));
}

// A new customer typed field after field with Return, the credit limit last: Return there sends
// the form, as it does from the other fields' last one. It used to do nothing there.
TEST_F(OfficeUse, ReturnInTheCreditLimitCreatesTheCustomer)
{
    startTheDemo(QStringLiteral("6058"));
    go(QStringLiteral("/customers"));
    ASSERT_TRUE(reach(QStringLiteral("/customers")));
    click(QStringLiteral("kpage-primary"));
    QWidget* form = find(QStringLiteral("customer-form"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return qobject_cast<QLineEdit*>(focused()) != nullptr; }, 3000));
    type(QStringLiteral("Sara"));
    key(Qt::Key_Return);
    type(QStringLiteral("7705556666"));
    key(Qt::Key_Return);
    type(QStringLiteral("Erbil"));
    key(Qt::Key_Return);
    type(QStringLiteral("100000"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = ?"), { QStringLiteral("Sara") })
                       .toLongLong()
                == 1;
        },
        5000))
        << "Return created no customer; the keys are on " << where();
}

// The tax settings saved with the keys: Tab to Save and Space there. The keys stay on Save after
// the saved notice; they used to go to the sidebar's first entry, where the next Space would
// leave the page.
TEST_F(OfficeUse, TheTaxSettingsSavedWithTheKeysKeepThemOnSave)
{
    startTheDemo(QStringLiteral("6058"));
    go(QStringLiteral("/settings/tax"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/tax")));
    ASSERT_NE(find(QStringLiteral("tax-save")), nullptr);
    test::drainEvents();
    for (int tab = 0; tab < 40 && !(focused() && focused()->objectName() == QStringLiteral("tax-save")); ++tab)
        key(Qt::Key_Tab);
    ASSERT_TRUE(focused() && focused()->objectName() == QStringLiteral("tax-save"))
        << "Tab never reached Save; the keys are on " << where();
    key(Qt::Key_Space);
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName().toStdString(), std::string("tax-save")) << "the keys went to " << where();
    // Back up to the switch: it shows the ring that tells where the keys are.
    key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_NE(focused(), nullptr);
    ASSERT_EQ(focused()->objectName().toStdString(), std::string("tax-enabled")) << "Shift+Tab went to " << where();
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return ring->isVisible() && ring->target() == focused(); }, 2000))
        << "the switch with the keys shows no ring";
}

// An advance typed into the entry sheet's amount, which has the keys as it opens, and sent with
// Return, as every other form sheet sends: the entry is recorded and the sheet closes. Return
// in the amount did nothing; only the optional reason's Return recorded.
TEST_F(OfficeUse, ReturnInAnEntrysAmountRecordsIt)
{
    startTheDemo(QStringLiteral("6058"));
    const QString id = scalar(QStringLiteral("SELECT id FROM employees ORDER BY name LIMIT 1")).toString();
    ASSERT_FALSE(id.isEmpty());
    const qint64 before
        = scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances WHERE employee_id = ?"), { id }).toLongLong();
    go(QStringLiteral("/payroll/") + id);
    ASSERT_TRUE(reach(QStringLiteral("/payroll/") + id));
    click(QStringLiteral("payroll-add-entry"));
    QWidget* form = find(QStringLiteral("entry-form"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return qobject_cast<QLineEdit*>(focused()) != nullptr && form->isAncestorOf(focused()); }, 3000))
        << "the amount has the keys, not " << where();
    type(QStringLiteral("5000"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances WHERE employee_id = ?"), { id })
                       .toLongLong()
                == before + 1;
        },
        5000))
        << "Return recorded nothing; the keys are on " << where();
    EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("entry-form"), 50) == nullptr; }, 3000));
}

} // namespace office_use_journey_test
