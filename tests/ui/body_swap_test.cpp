/*
 * Checks how widgets are taken off a screen or swapped for others while code inside them may still
 * be running. The tests build a small Screen or Column, retire part of it, look at what is hidden,
 * found by name or still alive, and then call turnTheLoop and look again. QPointer guards carry
 * these checks because they become null when their object is destroyed, which a raw pointer cannot
 * show. The order matters: a guard is taken before the retiring call, and the checks for life
 * after retiring come before the loop is turned.
 */
#include "ui/body_swap.h"
#include "ui/focus_by_name.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace body_swap_test {

namespace {

using namespace tarlex::ui;

// What the event loop does once control returns to it: deferred deletes run.
void turnTheLoop()
{
    // The null receiver stands for all objects, and the type limits the call to deferred deletes.
    // Naming the type is needed, because a plain processEvents can leave such deletes queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The search is recursive, so from the window it also reaches the field inside the body. Null
// means that nothing below the parent answers to the name any more.
QWidget* namedChild(QWidget& parent, const char* name)
{
    return parent.findChild<QWidget*>(QString::fromLatin1(name));
}

// A screen as the kit's users build it: a field above a rebuilt body whose own field has the
// focus, so the keys have somewhere to go once the body is out.
struct Screen {
    // The members are initialised in the order they are declared, so the window must come first
    // and the body before its field and button. Only the window is owned here; the raw pointers
    // belong to their Qt parents and dangle once those are deleted.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QVBoxLayout* column = new QVBoxLayout(window.get());
    QLineEdit* search = new QLineEdit(window.get());
    QWidget* body = new QWidget(window.get());
    QLineEdit* bodyField = new QLineEdit(body);
    QPushButton* bodyButton = new QPushButton(QStringLiteral("Go"), body);

    Screen()
    {
        // The names are what namedChild and FocusByName go by, so a rebuilt body has to use the
        // same ones to be recognised.
        search->setObjectName(QStringLiteral("search"));
        body->setObjectName(QStringLiteral("body"));
        bodyField->setObjectName(QStringLiteral("body-field"));
        bodyButton->setObjectName(QStringLiteral("body-go"));
        auto* inner = new QVBoxLayout(body);
        inner->addWidget(bodyField);
        inner->addWidget(bodyButton);
        column->addWidget(search);
        column->addWidget(body);
    }
};

TEST(BodySwap, FocusLeavesTheRetiredBodyForAControlThatStays)
{
    Screen screen;
    screen.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window.get()));
    screen.bodyField->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.bodyField->hasFocus(); }, 1000));
    // Taken before the call so that it can tell "hidden but alive" from "deleted" afterwards.
    QPointer<QWidget> body = screen.body;

    retireWidget(screen.body);

    ASSERT_TRUE(body);
    EXPECT_FALSE(body->isVisible());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the window keeps a focus for the keys";
    EXPECT_FALSE(body->isAncestorOf(focus));
    // The search field is the one control left that can take the keys. The focus has moved during
    // the call itself, before the old body is deleted.
    EXPECT_EQ(focus, screen.search);
    turnTheLoop();
    EXPECT_FALSE(body);
    // Deleting the old body must not move the focus a second time.
    EXPECT_EQ(QApplication::focusWidget(), screen.search);
}

TEST(BodySwap, ABodyRetiredFromItsOwnClickLivesUntilTheLoopTurns)
{
    Screen screen;
    screen.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.window.get()));
    QPointer<QWidget> body = screen.body;
    QPointer<QPushButton> button = screen.bodyButton;
    bool aliveAfterRetiring = false;
    QString nameAfterRetiring;
    // The handler retires the parent of the button that is still emitting clicked. Deleting the
    // body inside the call would destroy the sender in the middle of its own signal, so the delete
    // has to wait for the loop.
    QObject::connect(screen.bodyButton, &QPushButton::clicked, screen.bodyButton, [&] {
        retireWidget(screen.body, Retire::nameless);
        // The rest of the click still runs in the button it came from.
        aliveAfterRetiring = button && body;
        nameAfterRetiring = button ? button->text() : QString();
    });

    QTest::mouseClick(screen.bodyButton, Qt::LeftButton);

    EXPECT_TRUE(aliveAfterRetiring);
    EXPECT_EQ(nameAfterRetiring, QStringLiteral("Go"));
    ASSERT_TRUE(button) << "the click has returned, but the loop has not turned yet";
    EXPECT_FALSE(button->isVisible());
    turnTheLoop();
    EXPECT_FALSE(button);
    EXPECT_FALSE(body);
}

TEST(BodySwap, TheFocusComesBackToTheControlOfTheSameNameInTheNewBody)
{
    // A disabled field cannot take the focus. In that round it stays on the search field, where
    // retiring the old body had put it.
    for (const bool enabled : { true, false }) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        Screen screen;
        screen.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window.get()));
        screen.bodyField->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.bodyField->hasFocus(); }, 1000));
        // Must be built before the body is retired, while the focus is still on "body-field".
        // Afterwards the focus is on the search field and the name to return to would be lost.
        const FocusByName focus(*screen.window);

        retireWidget(screen.body);
        auto* body = new QWidget(screen.window.get());
        auto* field = new QLineEdit(body);
        field->setObjectName(QStringLiteral("body-field"));
        field->setEnabled(enabled);
        (new QVBoxLayout(body))->addWidget(field);
        screen.column->addWidget(body);
        // A child added to a window that is already visible stays hidden until it is shown, and a
        // hidden field cannot receive the focus. The show therefore comes before restoreIn.
        body->show();
        // The search is confined to the new body, since the old one is still alive at this point
        // and has a field of the same name.
        focus.restoreIn(*body);

        EXPECT_EQ(field->hasFocus(), enabled);
        EXPECT_EQ(QApplication::focusWidget(), enabled ? static_cast<QWidget*>(field) : screen.search);
        turnTheLoop();
    }
}

// Each way of retiring, as seen between the call and the next turn of the loop.
TEST(BodySwap, EachWayOfRetiringGivesUpWhatItSays)
{
    // The three flags give the state right after the call. "nameless", for example, leaves the
    // body alive and under the window but no longer found by name, so a new body can use the names
    // at once. After the loop has turned, all four ways end in a deleted body.
    struct Case {
        const char* name;
        Retire how;
        bool alive;
        bool childOfScreen;
        bool foundByName;
    };
    const Case cases[] = {
        { "hidden", Retire::hidden, true, true, true },
        { "nameless", Retire::nameless, true, true, false },
        { "detached", Retire::detached, true, false, false },
        { "immediately", Retire::immediately, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        QPointer<QWidget> body = screen.body;
        QPointer<QWidget> field = screen.bodyField;

        retireWidget(screen.body, c.how);

        EXPECT_EQ(bool(body), c.alive);
        EXPECT_EQ(bool(field), c.alive);
        // The "immediately" row has already lost its body here, so these two checks apply to the
        // other three.
        if (body) {
            // This window is never shown, so isVisible would be false in any case; isHidden tells
            // whether the body itself was hidden.
            EXPECT_TRUE(body->isHidden());
            EXPECT_EQ(body->parentWidget() == screen.window.get(), c.childOfScreen);
        }
        EXPECT_EQ(namedChild(*screen.window, "body-field") != nullptr, c.foundByName);
        EXPECT_EQ(namedChild(*screen.window, "body") != nullptr, c.foundByName);
        EXPECT_EQ(screen.column->indexOf(screen.search), 0) << "the rest of the screen stays";
        turnTheLoop();
        EXPECT_FALSE(body);
    }
    // Null is a valid argument: a caller with no body yet need not test for it.
    retireWidget(nullptr);
}

// A holder with a column that a test fills with labels, shown as a screen would be.
struct Column {
    QWidget host;
    // Installed on the host, so it must be declared after it. Both the layout and the labels are
    // owned by the host.
    QVBoxLayout* layout = new QVBoxLayout(&host);

    QLabel* add(const char* text)
    {
        auto* label = new QLabel(QString::fromLatin1(text), &host);
        layout->addWidget(label);
        return label;
    }
};

TEST(BodySwap, ClearingALayoutTakesTheWidgetsOfItsNestedRowsToo)
{
    Column column;
    QPointer<QLabel> title = column.add("Title");
    auto* row = new QHBoxLayout;
    // The buttons are children of the host and not of the row, because a layout does not own the
    // widgets it places. Removing the row alone would leave them lying on the host, so clearLayout
    // has to go down into nested layouts.
    QPointer<QPushButton> left = new QPushButton(QStringLiteral("A"), &column.host);
    QPointer<QPushButton> right = new QPushButton(QStringLiteral("B"), &column.host);
    row->addWidget(left);
    row->addStretch(1);
    row->addWidget(right);
    column.layout->addLayout(row);
    column.layout->addSpacing(12);
    column.host.show();

    clearLayout(*column.layout);

    // The top level held three items: the title, the row and the spacing. Zero shows that items
    // without a widget are removed as well.
    EXPECT_EQ(column.layout->count(), 0);
    // The guards are of different types, so they are converted to QPointer<QWidget> to share one
    // loop. At this point the widgets are hidden but not yet deleted.
    for (const QPointer<QWidget>& gone :
        { QPointer<QWidget>(title), QPointer<QWidget>(left), QPointer<QWidget>(right) }) {
        ASSERT_TRUE(gone);
        EXPECT_FALSE(gone->isVisible());
    }
    turnTheLoop();
    EXPECT_FALSE(title);
    EXPECT_FALSE(left);
    EXPECT_FALSE(right);
    EXPECT_TRUE(column.host.findChildren<QWidget*>().isEmpty());
    // The layout stays, ready for the new content.
    EXPECT_EQ(column.layout->indexOf(column.add("Next")), 0);
}

TEST(BodySwap, ClearingALayoutCanKeepOneWidgetInPlace)
{
    Column column;
    QLabel* header = column.add("More");
    QPointer<QLabel> detail = column.add("Detail");
    column.host.show();

    // The kept widget leaves the layout like the rest, hence the count of 0 below, but it stays a
    // visible child of the host. The caller has to add it again where it belongs. The label beside
    // it dies within the call, so no turn of the loop is needed.
    clearLayout(*column.layout, Retire::immediately, header);

    EXPECT_FALSE(detail);
    EXPECT_EQ(column.layout->count(), 0);
    EXPECT_EQ(header->parentWidget(), &column.host);
    EXPECT_TRUE(header->isVisible());
}

TEST(BodySwap, TheNewBodyTakesTheOldOnesPlace)
{
    Column column;
    column.add("Above");
    QWidget* current = column.add("Old");
    QLabel* below = column.add("Below");
    column.host.show();
    // replaceBody changes current to point at the new widget, so the old one can be followed only
    // through this guard.
    QPointer<QWidget> old = current;
    // Built without a parent; replaceBody puts it under the layout's host.
    auto* next = new QLabel(QStringLiteral("New"));

    replaceBody(*column.layout, current, next);

    EXPECT_EQ(current, next);
    EXPECT_EQ(next->parentWidget(), &column.host);
    // "Above" is at 0 and "Below" still at 2, so the new body has taken the old slot and was not
    // appended. The count of 3 shows that the old item is gone even though its widget still lives.
    EXPECT_EQ(column.layout->indexOf(next), 1);
    EXPECT_EQ(column.layout->indexOf(below), 2);
    EXPECT_EQ(column.layout->count(), 3);
    EXPECT_TRUE(next->isVisible()) << "shown at once, so the place never stands empty";
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->isHidden());
    turnTheLoop();
    EXPECT_FALSE(old);

    // With nothing shown before, the body goes at the end; with nothing to show, the place goes.
    QWidget* none = nullptr;
    auto* first = new QLabel(QStringLiteral("First"), &column.host);
    replaceBody(*column.layout, none, first);
    // Three items are present, at 0 to 2, so the appended one gets index 3.
    EXPECT_EQ(column.layout->indexOf(first), 3);
    // The call before made none point at first, so this one has a body to remove. With a null
    // replacement the variable becomes null again and the count drops from 4 to 3.
    replaceBody(*column.layout, none, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(column.layout->indexOf(first), -1);
    EXPECT_EQ(column.layout->count(), 3);
}

TEST(BodySwap, RetiringFromALayoutClosesTheGapAtOnceAndChildrenGoWithOrWithoutOne)
{
    Column column;
    QPointer<QLabel> goes = column.add("Goes");
    QLabel* kept = column.add("Kept");

    retireFromLayout(*column.layout, goes);

    // The slot closes within the call, moving "Kept" from index 1 to 0, while the widget itself
    // waits for the loop.
    EXPECT_EQ(column.layout->indexOf(goes), -1);
    EXPECT_EQ(column.layout->indexOf(kept), 0);
    turnTheLoop();
    EXPECT_FALSE(goes);

    // A holder's children go whether or not its layout places them.
    QPointer<QLabel> floating = new QLabel(QStringLiteral("Badge"), &column.host);
    retireChildren(column.host);
    turnTheLoop();
    EXPECT_FALSE(floating);
    EXPECT_TRUE(column.host.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(column.host.layout(), column.layout) << "a layout is not a widget: it stays";
}

} // namespace

} // namespace body_swap_test
