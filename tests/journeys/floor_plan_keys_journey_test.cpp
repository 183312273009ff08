// A restaurant's floor plan arranged with the keys: a table added from the arrange bar and
// saved with the keys leaves them on the new table's tools, where Tab and Return go on.
#include "journey.h"

#include "support/event_loop.h"

#include <QApplication>
#include <QLineEdit>

namespace floor_plan_keys_journey_test {

using namespace tarlex;

class FloorPlanKeys : public journey::Journey { };

TEST_F(FloorPlanKeys, ATableAddedWithTheKeysLeavesThemOnItsTools)
{
    startTheDemoShop(QStringLiteral("RESTAURANT"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(openANewTablesSheet(), nullptr);
    test::drainEvents();
    type(QStringLiteral("A"));

    // Past the seats (minus, plus) and the two shapes to Save.
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Tab);
    ASSERT_TRUE(keysWithin(QStringLiteral("table-save"))) << "the keys are on " << where();
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("table-name"), 0) == nullptr; }, 3000));
    const QString name = scalar(QStringLiteral("SELECT name FROM restaurant_tables WHERE deleted_at IS NULL AND name "
                                               "LIKE '%A'"))
                             .toString();
    ASSERT_TRUE(name.endsWith(QStringLiteral("A"))) << name.toStdString();

    // The bar now holds the new table's tools, and the keys with it.
    EXPECT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("arrange-smaller")); }, 2000))
        << "after the save the keys are on " << where();
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Tab);
    ASSERT_TRUE(keysWithin(QStringLiteral("arrange-edit"))) << "Tab through the tools reached " << where();
    key(Qt::Key_Return);
    auto* field = find<QWidget>(QStringLiteral("table-name"), 3000);
    ASSERT_NE(field, nullptr) << "Return on the edit tool opens the table's sheet";
    auto* input = field->findChild<QLineEdit*>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text(), name);
}

} // namespace floor_plan_keys_journey_test
