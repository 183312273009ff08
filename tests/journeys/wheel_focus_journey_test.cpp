// The wheel scrolls the page and leaves a drop-down's value alone unless the user put the keys
// on that drop-down (a click on it, or Tab with its ring). At the first start a click on the
// "Table reservations" switch built the switch anew, the keys fell to the country drop-down
// below it, and three notches of the wheel over it turned Iraq into another country.

#include "journey.h"

#include "support/event_loop.h"

#include <QComboBox>

namespace wheel_focus_journey_test {

using namespace tarlex;

class WheelFocus : public journey::Journey {
protected:
    // The first start's store form, a restaurant chosen so that its reservations switch shows.
    void openTheStoreForm()
    {
        start();
        ASSERT_TRUE(reach(QStringLiteral("/welcome")));
        click(QStringLiteral("welcome-language-en"));
        click(QStringLiteral("welcome-next"));
        click(QStringLiteral("welcome-offline-link"));
        ASSERT_TRUE(reach(QStringLiteral("/setup/store")));
        click(QStringLiteral("type-tile-RESTAURANT"));
        ASSERT_NE(find(QStringLiteral("reservations-switch")), nullptr);
    }
};

TEST_F(WheelFocus, AClickOnTheReservationsSwitchLeavesTheCountryToTheWheel)
{
    ASSERT_NO_FATAL_FAILURE(openTheStoreForm());
    auto* country = find<QComboBox>(QStringLiteral("store-country"));
    ASSERT_NE(country, nullptr);
    const QString before = country->currentData().toString();
    const QString currency = find(QStringLiteral("store-currency-summary"))
        ? find(QStringLiteral("store-currency-summary"))->property("text").toString()
        : QString();

    click(QStringLiteral("reservations-switch"));
    EXPECT_TRUE(keysWithin(QStringLiteral("store-reservations"))) << "the keys stay on the switch, not on " << where();
    country = find<QComboBox>(QStringLiteral("store-country"));
    ASSERT_NE(country, nullptr);
    wheel(*country, 3);
    EXPECT_EQ(country->currentData().toString(), before) << "the wheel leaves the country as it was";

    // Once the keys reach the drop-down some other way than the user's click or Tab (the
    // program's own), the wheel still leaves it alone.
    country->setFocus(Qt::OtherFocusReason);
    wheel(*country, -3);
    EXPECT_EQ(country->currentData().toString(), before);
    (void)currency;
}

TEST_F(WheelFocus, ADropDownTheUserClickedTakesTheWheel)
{
    ASSERT_NO_FATAL_FAILURE(openTheStoreForm());
    auto* country = find<QComboBox>(QStringLiteral("store-country"));
    ASSERT_NE(country, nullptr);
    const QString before = country->currentData().toString();
    click(QStringLiteral("store-country"));
    key(Qt::Key_Escape); // the list closes, the keys stay on the drop-down
    ASSERT_TRUE(keysWithin(QStringLiteral("store-country"))) << where();
    wheel(*country, 1);
    EXPECT_NE(country->currentData().toString(), before) << "the drop-down the user chose takes the wheel";

    // A click elsewhere on the page, on something that takes no keys, hands the wheel back.
    const QString chosen = country->currentData().toString();
    QWidget* caption = findText(QStringLiteral("Country"));
    ASSERT_NE(caption, nullptr);
    clickAt(*caption);
    wheel(*country, 3);
    EXPECT_EQ(country->currentData().toString(), chosen) << "after a click elsewhere the wheel scrolls the page";
}

} // namespace wheel_focus_journey_test
