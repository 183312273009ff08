// The ⋮ menus of the back office's rows, opened with a click on the demo restaurant: each one
// opens inside the window, in either direction. The staff rows' menu opened right to left past
// the window's left edge, and the expense rows' menu left to right past its right edge.
#include "journey.h"

#include "features/expenses/view/expense_list.h"
#include "support/event_loop.h"
#include "ui/lists/adaptive_list_view.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace menu_place_journey_test {

using namespace tarlex;

class MenuPlace : public journey::Journey {
protected:
    void startTheRestaurant(const QString& language)
    {
        startTheDemoShop(QStringLiteral("RESTAURANT"), language);
        ASSERT_FALSE(HasFatalFailure());
        signInWithTheKeys(0, QStringLiteral("6058"));
    }

    // The window's own rectangle on the screen, where a menu must stand whole.
    QRect windowArea() const { return QRect(window().mapToGlobal(QPoint(0, 0)), window().size()); }

    // The menu of that name once it shows, or none.
    QMenu* openMenu(const QString& name)
    {
        QMenu* shown = nullptr;
        test::processEventsUntil(
            [&] {
                for (QMenu* menu : window().findChildren<QMenu*>(name))
                    if (menu->isVisible())
                        shown = menu;
                return shown != nullptr;
            },
            3000);
        return shown;
    }
};

TEST_F(MenuPlace, TheStaffRowsMenuOpensInsideTheWindow)
{
    startTheRestaurant(QStringLiteral("ar"));
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/staff"));
    ASSERT_TRUE(reach(QStringLiteral("/staff")));
    ASSERT_NE(find(QStringLiteral("member-more")), nullptr);
    test::drainEvents();
    // The last row's button: the lowest, nearest the window's bottom and its start edge.
    QWidget* last = nullptr;
    for (QWidget* more : window().findChildren<QWidget*>(QStringLiteral("member-more")))
        if (more->isVisible() && (!last || more->mapTo(&window(), QPoint()).y() > last->mapTo(&window(), QPoint()).y()))
            last = more;
    ASSERT_NE(last, nullptr);
    clickAt(*last);
    QMenu* menu = openMenu(QStringLiteral("member-menu"));
    ASSERT_NE(menu, nullptr) << "the row's ⋮ opens no menu";
    const QRect button(last->mapToGlobal(QPoint()), last->size());
    EXPECT_TRUE(windowArea().contains(menu->geometry()))
        << "the menu at " << menu->geometry().x() << "," << menu->geometry().y() << " " << menu->width() << "x"
        << menu->height() << " hangs out of the window at " << windowArea().x() << "," << windowArea().y() << " "
        << windowArea().width() << "x" << windowArea().height();
    // Under the button, lined up with one of its edges: its right one, right to left, where the
    // window has room on that side, else its left one.
    EXPECT_TRUE(menu->geometry().right() == button.right() || menu->geometry().left() == button.left())
        << "the menu from " << menu->geometry().left() << " to " << menu->geometry().right() << ", the button from "
        << button.left() << " to " << button.right();
    EXPECT_EQ(menu->geometry().top(), button.bottom() + 1);
    menu->close();
}

TEST_F(MenuPlace, TheExpenseRowsMenuOpensInsideTheWindow)
{
    startTheRestaurant(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    // The demo has no expense yet: the owner records one.
    typeAnExpense();
    ASSERT_FALSE(HasFatalFailure());
    key(Qt::Key_Return);
    auto* list = find<ui::AdaptiveListView>(QStringLiteral("expense-list"));
    ASSERT_NE(list, nullptr) << "the recorded expense shows in no list";
    test::drainEvents();
    QRect button;
    for (int row = 0; row < list->model()->rowCount() && button.isEmpty(); ++row) {
        const QRect at = expenses::expenseMenuRect(*list, row);
        if (!at.isEmpty() && list->viewport()->rect().contains(at))
            button = at;
    }
    ASSERT_FALSE(button.isEmpty()) << "no expense row with its menu in sight";
    clickAt(*list->viewport(), button.center());
    QMenu* menu = openMenu(QStringLiteral("expense-menu"));
    ASSERT_NE(menu, nullptr) << "the row's ⋮ opens no menu";
    EXPECT_TRUE(windowArea().contains(menu->geometry()))
        << "the menu at " << menu->geometry().x() << "," << menu->geometry().y() << " " << menu->width() << "x"
        << menu->height() << " hangs out of the window at " << windowArea().x() << "," << windowArea().y() << " "
        << windowArea().width() << "x" << windowArea().height();
    const QRect shown(list->viewport()->mapToGlobal(button.topLeft()), button.size());
    EXPECT_TRUE(menu->geometry().right() == shown.right() || menu->geometry().left() == shown.left())
        << "the menu from " << menu->geometry().left() << " to " << menu->geometry().right() << ", the button from "
        << shown.left() << " to " << shown.right() << " at " << shown.top() << "; menu top " << menu->geometry().top();
    menu->close();
}

} // namespace menu_place_journey_test
