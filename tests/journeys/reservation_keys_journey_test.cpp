// A restaurant's booking made with the keys: the time of a new reservation picked in its clock
// sheet with the keys alone, as a waiter on the phone with a guest does.
#include "journey.h"

#include "support/event_loop.h"

#include "ui/controls/app_button.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>

namespace reservation_keys_journey_test {

using namespace tarlex;

class ReservationKeys : public journey::Journey { };

TEST_F(ReservationKeys, TheTimeOfANewBookingIsPickedWithTabAndReturn)
{
    startTheRestaurantWithReservations(QStringLiteral("de"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(openANewReservation(), nullptr);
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

// A second booking of the same table at the same time: Save seemed to do nothing, as the
// refusal was written below the part of the sheet in view. It comes into view where the user
// looks.
TEST_F(ReservationKeys, AnOverlappingBookingsRefusalComesIntoView)
{
    startTheRestaurantWithReservations(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    const QString booked = QStringLiteral("SELECT COUNT(*) FROM reservations");
    const qint64 already = scalar(booked).toLongLong();
    // The guest's name, the first table, the clock opened on the time and its 20:00 picked.
    const auto book = [this](const QString& guest) {
        ASSERT_NE(openANewReservation(), nullptr);
        test::drainEvents();
        type(guest);
        key(Qt::Key_Tab);
        ASSERT_TRUE(keysWithin(QStringLiteral("reservation-table"))) << "the keys are on " << where();
        key(Qt::Key_Down);
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Tab);
        ASSERT_TRUE(keysWithin(QStringLiteral("reservation-time"))) << "the keys are on " << where();
        key(Qt::Key_Return);
        ASSERT_NE(find(QStringLiteral("time-hours")), nullptr);
        test::drainEvents();
        key(Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("time-hours"), 0) == nullptr; }, 3000));
        click(QStringLiteral("reservation-save"));
    };
    book(QStringLiteral("Ali"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(test::processEventsUntil([&] { return scalar(booked).toLongLong() == already + 1; }, 5000))
        << "the first booking is saved";
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("reservation-name"), 0) == nullptr; }, 5000));
    book(QStringLiteral("Sara"));
    ASSERT_FALSE(HasFatalFailure());
    auto* error = find<QLabel>(QStringLiteral("reservation-error"), 3000);
    ASSERT_NE(error, nullptr) << "the second booking of the table is refused";
    EXPECT_FALSE(error->text().isEmpty());
    // In view: inside the part of the sheet's scrolled body that shows.
    const auto inView = [error] {
        QWidget* viewport = nullptr;
        for (QWidget* up = error->parentWidget(); up && !viewport; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                viewport = area->viewport();
        const QRect shown = viewport ? viewport->rect() : QRect();
        const QRect at(error->mapTo(viewport ? viewport : error, QPoint(0, 0)), error->size());
        return !viewport || shown.contains(at);
    };
    EXPECT_TRUE(test::processEventsUntil(inView, 3000)) << "the refusal is written out of view";
    EXPECT_EQ(scalar(booked).toLongLong(), already + 1);
}

} // namespace reservation_keys_journey_test
