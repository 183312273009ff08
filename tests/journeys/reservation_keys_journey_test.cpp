// A restaurant's booking made with the keys: the time of a new reservation picked in its clock
// sheet with the keys alone, as a waiter on the phone with a guest does.
#include "journey.h"

#include "support/event_loop.h"

#include "ui/controls/app_button.h"

#include <QApplication>

namespace reservation_keys_journey_test {

using namespace tarlex;

class ReservationKeys : public journey::Journey { };

TEST_F(ReservationKeys, TheTimeOfANewBookingIsPickedWithTabAndReturn)
{
    startTheDemoShop(QStringLiteral("RESTAURANT"), QStringLiteral("de"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    switchReservationsOn();
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/tables/reservations"));
    ASSERT_TRUE(reach(QStringLiteral("/tables/reservations")));
    click(QStringLiteral("reservations-new"));
    ASSERT_NE(find(QStringLiteral("reservation-name")), nullptr);
    test::drainEvents();
    type(QStringLiteral("Ali"));

    // The guest's name, the table, the party's size (minus, plus), the day: then the time.
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Tab);
    ASSERT_TRUE(keysWithin(QStringLiteral("reservation-time"))) << "the keys are on " << where();
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("time-hours")), nullptr);
    test::drainEvents();

    // The clock opens with the keys on its hours; Tab goes on to the minutes, Return picks.
    EXPECT_TRUE(keysWithin(QStringLiteral("time-hours"))) << "the clock opens with the keys on " << where();
    key(Qt::Key_Down);
    key(Qt::Key_Tab);
    EXPECT_TRUE(keysWithin(QStringLiteral("time-minutes"))) << "Tab from the hours went to " << where();
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("time-hours"), 0) == nullptr; }, 3000))
        << "Return in the clock left it open, the keys on " << where();

    // Opened at 20:00, an hour back and five minutes on.
    auto* time = find<ui::AppButton>(QStringLiteral("reservation-time"));
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->options().label.contains(QStringLiteral("19:05"))) << time->options().label.toStdString();
    EXPECT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("reservation-time")); }, 2000))
        << "after the pick the keys are on " << where();
}

} // namespace reservation_keys_journey_test
