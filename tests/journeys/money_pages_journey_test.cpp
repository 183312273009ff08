// The restaurant's money pages as its owner uses them with the keys: the payroll's entries,
// the expenses and the shifts, on the demo restaurant.
#include "journey.h"

#include "support/event_loop.h"

#include <QApplication>
#include <QLineEdit>

namespace money_pages_journey_test {

using namespace tarlex;

class MoneyPages : public journey::Journey {
protected:
    // The demo restaurant started from the welcome screens and signed into by its owner.
    void startTheRestaurant()
    {
        startTheDemoShop(QStringLiteral("RESTAURANT"));
        ASSERT_FALSE(HasFatalFailure());
        signInWithTheKeys(0, QStringLiteral("6058"));
    }
};

// An advance for an employee typed with the keys, its reason last: Return in the reason, the
// sheet's last field, records it as Save does. It used to do nothing there.
TEST_F(MoneyPages, ReturnInAPayrollEntrysReasonRecordsIt)
{
    startTheRestaurant();
    ASSERT_FALSE(HasFatalFailure());
    const QString employee
        = scalar(QStringLiteral("SELECT id FROM employees WHERE deleted_at IS NULL ORDER BY name LIMIT 1")).toString();
    ASSERT_FALSE(employee.isEmpty());
    go(QStringLiteral("/payroll"));
    ASSERT_TRUE(reach(QStringLiteral("/payroll")));
    click(QStringLiteral("payroll-add-entry"));
    click(QStringLiteral("pick-") + employee);
    ASSERT_NE(find(QStringLiteral("entry-form")), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return qobject_cast<QLineEdit*>(focused()) != nullptr; }, 3000))
        << "the keys are on " << where();
    type(QStringLiteral("100000"));
    key(Qt::Key_Tab);
    ASSERT_TRUE(keysWithin(QStringLiteral("entry-reason"))) << "the keys are on " << where();
    type(QStringLiteral("for the rent"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances WHERE employee_id = ? AND "
                                         "amount_minor = 100000 AND reason = ?"),
                       { employee, QStringLiteral("for the rent") })
                       .toLongLong()
                == 1;
        },
        5000))
        << "Return recorded no entry; the keys are on " << where();
    EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("entry-form"), 0) == nullptr; }, 3000))
        << "the entry's sheet stays open";
}

// A new expense typed with the keys, its category picked with them, its note last: Return in
// the note, the last text the form asks for, saves it as its button does. It did nothing.
TEST_F(MoneyPages, ReturnInAnExpensesNoteSavesIt)
{
    startTheRestaurant();
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/expenses"));
    ASSERT_TRUE(reach(QStringLiteral("/expenses")));
    click(QStringLiteral("kpage-primary"));
    ASSERT_NE(find(QStringLiteral("expense-form")), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return qobject_cast<QLineEdit*>(focused()) != nullptr; }, 3000))
        << "the keys are on " << where();
    type(QStringLiteral("50000"));
    key(Qt::Key_Tab);
    ASSERT_TRUE(focused() && focused()->objectName().startsWith(QStringLiteral("cat-"))) << "Tab went to " << where();
    key(Qt::Key_Space);
    click(QStringLiteral("expense-note"));
    ASSERT_TRUE(keysWithin(QStringLiteral("expense-note"))) << "the keys are on " << where();
    type(QStringLiteral("the generator"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE amount_minor = 50000 AND note = ? AND "
                                         "voided_at IS NULL"),
                       { QStringLiteral("the generator") })
                       .toLongLong()
                == 1;
        },
        5000))
        << "Return saved no expense; the keys are on " << where();
    EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("expense-form"), 0) == nullptr; }, 3000))
        << "the expense's sheet stays open";
}

} // namespace money_pages_journey_test
