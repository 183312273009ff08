// The restaurant's money pages as its owner uses them with the keys: the payroll's entries,
// the expenses and the shifts, on the demo restaurant.
#include "journey.h"

#include "support/event_loop.h"
#include "ui/focus_ring.h"

#include <QAbstractScrollArea>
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

    // The restaurant's cashier's discount rule opened from the staff row, its switch row
    // reached with Tab; `cashier` is the member's id.
    void keysOnTheCashiersDiscountSwitch(QString& cashier)
    {
        startTheRestaurant();
        ASSERT_FALSE(HasFatalFailure());
        cashier = scalar(QStringLiteral("SELECT user_id FROM members WHERE role_key = 'CASHIER' ORDER BY name LIMIT 1"))
                      .toString();
        ASSERT_FALSE(cashier.isEmpty());
        go(QStringLiteral("/staff"));
        ASSERT_TRUE(reach(QStringLiteral("/staff")));
        QWidget* tile = find(QStringLiteral("member-") + cashier);
        ASSERT_NE(tile, nullptr);
        QWidget* line = tile->findChild<QWidget*>(QStringLiteral("member-discount"));
        ASSERT_NE(line, nullptr);
        clickAt(*line);
        ASSERT_NE(find(QStringLiteral("discount-allowed"), 5000), nullptr);
        test::drainEvents();
        for (int i = 0; i < 4 && !keysWithin(QStringLiteral("discount-allowed-row")); ++i)
            key(Qt::Key_Tab);
        ASSERT_TRUE(keysWithin(QStringLiteral("discount-allowed-row"))) << "the keys are on " << where();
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
    ASSERT_TRUE(openANewExpense());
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

// A shift closed with the keys on a drawer that does not match: the count typed and Return
// goes on to the review, where the next Return closes the shift with its shortfall. The
// review left the keys on the sheet's close button, where that Return threw the count away
// and the shift stayed open.
TEST_F(MoneyPages, ReturnOnTheCloseReviewClosesTheShiftWithItsDifference)
{
    startTheRestaurant();
    ASSERT_FALSE(HasFatalFailure());
    switchShiftsOn();
    ASSERT_FALSE(HasFatalFailure());
    const QString code = aProductsBarcode();
    ASSERT_FALSE(code.isEmpty());
    sellAtTill(code, QString());
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("pos-success-new-sale"));
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("pos-success"), 50) == nullptr; }, 5000));
    const QString shift
        = scalar(QStringLiteral("SELECT id FROM cashier_shifts WHERE status_key = 'open' LIMIT 1")).toString();
    ASSERT_FALSE(shift.isEmpty()) << "the sale opened a shift";

    go(QStringLiteral("/shifts"));
    ASSERT_TRUE(reach(QStringLiteral("/shifts")));
    click(QStringLiteral("shift-card-close"));
    ASSERT_NE(find(QStringLiteral("close-step-count")), nullptr);
    test::drainEvents();
    type(QStringLiteral("1"));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("close-step-review")), nullptr) << "Return in the count goes on to the review";
    test::drainEvents();
    EXPECT_TRUE(keysWithin(QStringLiteral("shift-close-submit"))) << "the keys are on " << where();
    key(Qt::Key_Return);
    EXPECT_NE(find(QStringLiteral("shift-closed-diff"), 5000), nullptr) << "the keys are on " << where();
    EXPECT_EQ(scalar(QStringLiteral("SELECT status_key FROM cashier_shifts WHERE id = ?"), { shift }).toString(),
        QStringLiteral("closed"));
    const qint64 expected
        = scalar(QStringLiteral("SELECT expected_minor FROM shift_cash_counts WHERE shift_id = ?"), { shift })
              .toLongLong();
    EXPECT_GT(expected, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT variance_minor FROM shift_cash_counts WHERE shift_id = ?"), { shift })
                  .toLongLong(),
        1 - expected)
        << "the shortfall is what was counted less what the drawer should hold";
}

// The cashier's discount rule opened from the staff row and its switch row reached with Tab:
// the ring around the row tells where the keys are. The row showed nothing while it had them.
TEST_F(MoneyPages, TheDiscountSwitchRowWithTheKeysShowsTheRing)
{
    QString cashier;
    ASSERT_NO_FATAL_FAILURE(keysOnTheCashiersDiscountSwitch(cashier));
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return ring->isVisible() && ring->target() == focused(); }, 2000))
        << "the switch row has the keys and shows no ring";
    // The row stands first in the sheet's scrolled body: its ring is shown whole there, its top
    // not cut off by the body's edge.
    auto* body = find<QAbstractScrollArea>(QStringLiteral("sheet-scroll"));
    ASSERT_NE(body, nullptr);
    const QRect ringAt(ring->mapToGlobal(QPoint(0, 0)), ring->size());
    const QRect shown(body->viewport()->mapToGlobal(QPoint(0, 0)), body->viewport()->size());
    EXPECT_TRUE(shown.contains(ringAt)) << "the ring from " << ringAt.top() << " to " << ringAt.bottom()
                                        << ", the body shows from " << shown.top() << " to " << shown.bottom();
    // Space turns the right off and on again: the ring stays on the row.
    key(Qt::Key_Space);
    key(Qt::Key_Space);
    EXPECT_TRUE(test::processEventsUntil([&] { return ring->isVisible() && ring->target() == focused(); }, 2000))
        << "after the switch the keys are on " << where() << " without the ring";
}

// A cashier's discount right turned off and on again with Space on its switch: Tab goes on
// into the limit that came with it, where the new percentage is typed, and Return in the last
// limit saves the rule.
TEST_F(MoneyPages, TheDiscountLimitsThatComeWithTheSwitchTakeTheKeys)
{
    QString cashier;
    ASSERT_NO_FATAL_FAILURE(keysOnTheCashiersDiscountSwitch(cashier));
    key(Qt::Key_Space);
    test::drainEvents();
    ASSERT_EQ(find(QStringLiteral("discount-percent"), 300), nullptr) << "Space turned the right off";
    key(Qt::Key_Space);
    ASSERT_NE(find(QStringLiteral("discount-percent"), 3000), nullptr) << "Space turned the right on";
    test::drainEvents();
    key(Qt::Key_Tab);
    ASSERT_TRUE(keysWithin(QStringLiteral("discount-percent"))) << "Tab went to " << where();
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("15"));
    key(Qt::Key_Return);
    ASSERT_TRUE(keysWithin(QStringLiteral("discount-per-day"))) << "Return went to " << where();
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("4"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            const QString rule
                = scalar(QStringLiteral("SELECT discount_policy FROM members WHERE user_id = ?"), { cashier })
                      .toString();
            return rule.contains(QStringLiteral("1500")) && rule.contains(QStringLiteral("4"));
        },
        5000))
        << "the rule saved is "
        << scalar(QStringLiteral("SELECT discount_policy FROM members WHERE user_id = ?"), { cashier })
               .toString()
               .toStdString();
}

} // namespace money_pages_journey_test
