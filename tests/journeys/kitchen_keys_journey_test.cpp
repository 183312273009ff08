// A restaurant's kitchen set up with the keys: the kitchen switch turned on with Space keeps
// them on the switch, and Tab goes on into the stations that the page now shows.
#include "journey.h"

#include "support/event_loop.h"

#include <QApplication>

namespace kitchen_keys_journey_test {

using namespace tarlex;

class KitchenKeys : public journey::Journey {
protected:
    bool focusIn(const QString& prefix) const
    {
        for (QWidget* at = focused(); at != nullptr; at = at->parentWidget()) {
            if (at->objectName().startsWith(prefix))
                return true;
        }
        return false;
    }
};

TEST_F(KitchenKeys, TheKitchenSwitchTurnedWithSpaceKeepsTheKeysOnThePage)
{
    startTheDemoShop(QStringLiteral("RESTAURANT"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/settings/kitchen"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/kitchen")));
    ASSERT_NE(find(QStringLiteral("kitchen-switch")), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return focusIn(QStringLiteral("kitchen-switch")); }, 3000))
        << "the page opens with the keys on " << where();

    key(Qt::Key_Space);
    ASSERT_NE(find(QStringLiteral("kitchen-stations")), nullptr) << "the kitchen is on and shows its stations";
    EXPECT_TRUE(test::processEventsUntil([&] { return focusIn(QStringLiteral("kitchen-switch")); }, 2000))
        << "after Space the keys are on " << where();
    key(Qt::Key_Tab);
    EXPECT_TRUE(focusIn(QStringLiteral("kitchen-name-"))) << "Tab from the switch went to " << where();
    key(Qt::Key_Tab);
    EXPECT_TRUE(focusIn(QStringLiteral("kitchen-auto-"))) << "Tab from the station's name went to " << where();
}

} // namespace kitchen_keys_journey_test
