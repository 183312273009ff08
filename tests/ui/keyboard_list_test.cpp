/*
 * Checks how a list is steered from the keyboard while the focus stays in its search field: arrows
 * and page keys move a highlight over the rows, Enter activates the highlighted row, and keys the
 * list has no use for go on to the field. The index arithmetic is tested alone on a table; the
 * other tests send key presses to shown windows. ListScreen holds a few rows and listens at the
 * field to tell taken keys from passed ones, while ListPage holds a long page for the scrolling.
 * Tests also delete, renumber and move rows, then ask the scope what it still knows.
 */
#include "ui/controls/keyboard_list.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/sliver_page.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace keyboard_list_test {

namespace {

using namespace tarlex::ui;

// `last` is the largest built index, -1 when there are no rows. A page is five rows, cut off at
// either end: up from 7 gives 2, up from 3 gives 0 and not -2, down from 2 with last row 3 gives 3
// and not 7. A result of -1 means the highlight left the list over its first row, while nullopt
// means there was no move to make.
TEST(NextListIndex, FollowsTheKeyWithinTheBuiltRows)
{
    struct Case {
        const char* name;
        std::optional<int> current;
        ListKey key;
        int last;
        std::optional<int> expected;
    };
    const std::vector<Case> cases {
        { "no rows", 0, ListKey::down, -1, std::nullopt },
        { "down into the list", std::nullopt, ListKey::down, 9, 0 },
        { "page down into the list", std::nullopt, ListKey::pageDown, 9, 0 },
        { "up without a highlight", std::nullopt, ListKey::up, 9, std::nullopt },
        { "end without a highlight", std::nullopt, ListKey::end, 9, std::nullopt },
        { "down", 3, ListKey::down, 9, 4 },
        { "down on the last row", 9, ListKey::down, 9, 9 },
        { "up on the first row", 0, ListKey::up, 9, -1 },
        { "page down near the end", 2, ListKey::pageDown, 3, 3 },
        { "page up from 7", 7, ListKey::pageUp, 9, 2 },
        { "page up from 3", 3, ListKey::pageUp, 9, 0 },
        { "home", 6, ListKey::home, 9, 0 },
        { "end", 2, ListKey::end, 9, 9 },
        { "a highlight beyond the last row counts as the last", 40, ListKey::up, 9, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextListIndex(c.current, c.key, c.last), c.expected);
    }
}

// Keys that reached the control they were sent to, and what it did with them.
class KeySpy final : public QObject {
public:
    std::vector<int> keys;

protected:
    // Returning false lets the key go on to the field, so listening changes nothing. Only presses
    // are noted; a key click also sends a release, which would count each key twice.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        }
        return false;
    }
};

// A list screen: a search field and rows under a scope, and a button outside it.
struct ListScreen {
    // The field, the Filter button and the rows live in `content`, which the scope wraps; the
    // Elsewhere button sits beside the scope. That gives the tests one place for the focus to move
    // to inside the scope and one outside it.
    explicit ListScreen(const std::vector<int>& built)
        : window(std::make_unique<QWidget>())
    {
        applyTheme(*window, TarlexTheme::light());
        setReduceMotion(*window, true);
        auto* outer = new QVBoxLayout(window.get());
        content = new QWidget;
        column = new QVBoxLayout(content);
        column->setSpacing(4);
        field = new QLineEdit(content);
        field->setObjectName(QStringLiteral("search"));
        column->addWidget(field);
        inside = new QPushButton(QStringLiteral("Filter"), content);
        column->addWidget(inside);
        scope = new KeyboardListScope(content, window.get());
        outer->addWidget(scope);
        outside = new QPushButton(QStringLiteral("Elsewhere"), window.get());
        outer->addWidget(outside);
        // The rows come after the scope, so each is built under a scope that already stands. Index
        // and identity are the same number here.
        for (const int index : built) {
            addRow(index, index);
        }
        window->resize(320, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A widget holds the keyboard focus only in an active window, and press() needs a focused
        // widget to send its keys to.
        QApplication::setActiveWindow(window.get());
        field->setFocus(Qt::OtherFocusReason);
        field->installEventFilter(&spy);
        tarlex::test::drainEvents();
    }

    // `index` is the row's place in the list, `identity` the record it shows; tests change one
    // without the other. An entry already in `items` is overwritten but its widget is not deleted,
    // so a test that replaces a row deletes the old one itself.
    KeyboardListItem* addRow(int index, int identity)
    {
        auto* label = new QLabel(QStringLiteral("Row %1").arg(index));
        label->setFixedHeight(20);
        // The action keeps the index the row was built with; a later setIndex() does not change
        // what lands in `activated`.
        auto* item = new KeyboardListItem(
            index, identity, [this, index] { activated.push_back(index); }, label, content);
        column->addWidget(item);
        items[index] = item;
        return item;
    }

    // The key goes to whatever holds the focus at this moment, which is not the field in every
    // test.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
    // Looks at the last noted key alone. If the same key reached the field earlier, the spy must
    // be cleared first, or the old press would pass for the new one.
    bool reachedField(int key) const { return !spy.keys.empty() && spy.keys.back() == key; }

    // The window owns the widgets that the raw pointers below lead to. After deleting a row, a
    // test has to erase or replace its entry in `items`.
    std::unique_ptr<QWidget> window;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* inside = nullptr;
    QPushButton* outside = nullptr;
    KeyboardListScope* scope = nullptr;
    std::map<int, KeyboardListItem*> items;
    std::vector<int> activated;
    // Declared last and so destroyed first: Qt takes the filter off the field before the window
    // and the field go.
    KeySpy spy;
};

// Both ends belong to the range: range(0, 3) gives 0, 1, 2 and 3, so four rows.
std::vector<int> range(int from, int to)
{
    std::vector<int> indexes;
    for (int i = from; i <= to; ++i) {
        indexes.push_back(i);
    }
    return indexes;
}

TEST(KeyboardListScope, ArrowsMoveTheHighlightWhileTheFieldKeepsFocusAndCaret)
{
    ListScreen screen(range(0, 3));
    // The two letters put the caret at 2. Text and caret must be the same after the arrows.
    QTest::keyClicks(screen.field, QStringLiteral("ri"));
    ASSERT_EQ(screen.field->cursorPosition(), 2);

    screen.press(Qt::Key_Down);
    EXPECT_EQ(screen.scope->highlight(), 0);
    EXPECT_FALSE(screen.reachedField(Qt::Key_Down));
    screen.press(Qt::Key_Down);
    EXPECT_EQ(screen.scope->highlight(), 1);
    EXPECT_EQ(QApplication::focusWidget(), screen.field);
    EXPECT_EQ(screen.field->cursorPosition(), 2);
    EXPECT_EQ(screen.field->text(), QStringLiteral("ri"));

    KeyboardListItem* row = screen.items[1];
    EXPECT_TRUE(row->highlighted());
    EXPECT_FALSE(screen.items[0]->highlighted());
    auto* ring = row->findChild<QWidget*>(QStringLiteral("list-highlight"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    // The ring is a child of the row, so its geometry is in the row's own coordinates and is
    // compared with rect(), not with the row's geometry.
    EXPECT_EQ(ring->geometry(), row->rect());
    EXPECT_TRUE(row->property("selected").toBool());
    tarlex::testing::saveScreenGrab(*screen.window, QStringLiteral("keyboard-list-highlight"));

    screen.press(Qt::Key_Return);
    EXPECT_EQ(screen.activated, std::vector<int> { 1 });
    EXPECT_EQ(screen.scope->highlight(), 1);
    // The keypad's Enter carries a modifier of its own and still activates, whereas Ctrl makes the
    // scope leave a key alone. The first activation kept the highlight, so the same row is
    // activated again.
    screen.press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(screen.activated, (std::vector<int> { 1, 1 }));

    // Arrow Up back past the first row hands the keys to the field again.
    screen.press(Qt::Key_Up);
    // From row 1 the first press leads to row 0 and this one to no highlight. The next has nothing
    // left to move and reaches the field.
    screen.press(Qt::Key_Up);
    EXPECT_EQ(screen.scope->highlight(), std::nullopt);
    EXPECT_FALSE(ring->isVisible());
    screen.press(Qt::Key_Up);
    EXPECT_TRUE(screen.reachedField(Qt::Key_Up));
}

TEST(KeyboardListScope, KeysPassOnOrAreTakenByCase)
{
    // `keysBefore` brings a fresh list to its starting point; `highlight` and `passesOn` are what
    // the one key after that must lead to.
    struct Case {
        const char* name;
        std::vector<int> built;
        std::vector<int> keysBefore;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> highlight;
        bool passesOn;
    };
    // Down, Page Down, Down, Down lead to 0, 5, 6 and 7, from where Page Up gives 2. Four times
    // Down leads to 3, and Page Up stops at 0. With only rows 20 to 30 built, Down wants row 0 and
    // finds none, so the key passes on and does not start at 20.
    const std::vector<Case> cases {
        { "an empty list lets the arrows pass", {}, {}, Qt::Key_Down, Qt::NoModifier, std::nullopt, true },
        { "arrow up in the field passes on", range(0, 3), {}, Qt::Key_Up, Qt::NoModifier, std::nullopt, true },
        { "enter without a highlight passes on", range(0, 3), {}, Qt::Key_Return, Qt::NoModifier, std::nullopt, true },
        { "page down stops at the last built row", range(0, 3), { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down },
            Qt::Key_PageDown, Qt::NoModifier, 3, false },
        { "page up from 7", range(0, 9), { Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Down }, Qt::Key_PageUp,
            Qt::NoModifier, 2, false },
        { "page up from 3", range(0, 9), { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down }, Qt::Key_PageUp,
            Qt::NoModifier, 0, false },
        { "end goes to the largest built row", range(0, 12), { Qt::Key_Down }, Qt::Key_End, Qt::NoModifier, 12, false },
        { "home without a highlight passes on", range(0, 3), {}, Qt::Key_Home, Qt::NoModifier, std::nullopt, true },
        { "arrow down with the first row not built passes on", range(20, 30), {}, Qt::Key_Down, Qt::NoModifier,
            std::nullopt, true },
        { "ctrl with arrow down passes on untouched", range(0, 3), { Qt::Key_Down }, Qt::Key_Down, Qt::ControlModifier,
            0, true },
        { "escape with a highlight drops it and is taken", range(0, 3), { Qt::Key_Down }, Qt::Key_Escape,
            Qt::NoModifier, std::nullopt, false },
        { "a second escape passes on", range(0, 3), { Qt::Key_Down, Qt::Key_Escape }, Qt::Key_Escape, Qt::NoModifier,
            std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListScreen screen(c.built);
        for (const int key : c.keysBefore) {
            screen.press(key);
        }
        // Keys from the lead-up may have reached the field; only the press under test is to be
        // judged.
        screen.spy.keys.clear();
        screen.press(c.key, c.modifiers);
        EXPECT_EQ(screen.scope->highlight(), c.highlight);
        EXPECT_EQ(screen.reachedField(c.key), c.passesOn);
    }
}

TEST(KeyboardListScope, HomeAndEndGoToTheNearestBuiltRows)
{
    ListScreen screen(range(0, 30));
    // The first Page Down enters the list at 0 and the other five add 5 each, which makes 25.
    for (int i = 0; i < 6; ++i) {
        screen.press(Qt::Key_PageDown);
    }
    ASSERT_EQ(screen.scope->highlight(), 25);
    // The rows above 20 scrolled away and were let go.
    for (int i = 0; i < 20; ++i) {
        // Deleting the widget takes the row out of the scope. The entry goes too, so that `items`
        // keeps no pointer to a deleted row.
        delete screen.items[i];
        screen.items.erase(i);
    }
    // Home goes to the smallest index still built, 20, and not to 0. Page Up from 30 then gives
    // 25.
    screen.press(Qt::Key_Home);
    EXPECT_EQ(screen.scope->highlight(), 20);
    screen.press(Qt::Key_End);
    EXPECT_EQ(screen.scope->highlight(), 30);
    screen.press(Qt::Key_PageUp);
    EXPECT_EQ(screen.scope->highlight(), 25);
}

TEST(KeyboardListScope, TypingAFocusChangeOrAnotherRecordEndsTheNavigation)
{
    {
        SCOPED_TRACE("typing a letter");
        ListScreen screen(range(0, 3));
        screen.press(Qt::Key_Down);
        // The letter ends the navigation and still lands in the field; M without Shift types a
        // small m.
        QTest::keyClick(screen.field, Qt::Key_M);
        EXPECT_EQ(screen.scope->highlight(), std::nullopt);
        EXPECT_EQ(screen.field->text(), QStringLiteral("m"));
    }
    {
        SCOPED_TRACE("shift alone keeps the highlight");
        ListScreen screen(range(0, 3));
        screen.press(Qt::Key_Down);
        screen.press(Qt::Key_Shift);
        EXPECT_EQ(screen.scope->highlight(), 0);
    }
    {
        SCOPED_TRACE("the focus leaves the scope");
        ListScreen screen(range(0, 3));
        screen.press(Qt::Key_Down);
        screen.outside->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(screen.scope->highlight(), std::nullopt);
    }
    {
        SCOPED_TRACE("the focus moves to a button inside the scope: noticed at the next key");
        ListScreen screen(range(0, 3));
        screen.press(Qt::Key_Down);
        screen.inside->setFocus(Qt::OtherFocusReason);
        // A focus change within the scope does not drop the highlight by itself. The next key
        // finds the focus outside the field and ends the navigation where it would have moved to
        // row 1.
        EXPECT_EQ(screen.scope->highlight(), 0);
        screen.spy.keys.clear();
        screen.press(Qt::Key_Down);
        EXPECT_EQ(screen.scope->highlight(), std::nullopt);
    }
    {
        SCOPED_TRACE("a new search shows another record under the highlight");
        ListScreen screen(range(0, 3));
        screen.press(Qt::Key_Down);
        screen.press(Qt::Key_Down);
        // Losing the highlighted row does not end the navigation yet: the row built next under
        // index 1 decides. Identity 1 is the same record and keeps the highlight, 77 is another
        // one and drops it.
        delete screen.items[1];
        screen.addRow(1, 1);
        EXPECT_EQ(screen.scope->highlight(), 1) << "the same record built again keeps it";
        delete screen.items[1];
        screen.addRow(1, 77);
        EXPECT_EQ(screen.scope->highlight(), std::nullopt);
    }
    {
        SCOPED_TRACE("the highlighted row is given another record");
        ListScreen screen(range(0, 3));
        screen.press(Qt::Key_Down);
        // Here the widgets stay and only their records change. That matters for the highlighted
        // row alone.
        screen.items[2]->setIdentity(55);
        EXPECT_EQ(screen.scope->highlight(), 0) << "another row changing leaves the highlight";
        screen.items[0]->setIdentity(56);
        EXPECT_EQ(screen.scope->highlight(), std::nullopt);
    }
}

TEST(KeyboardListScope, GoesWhileItsSearchFieldHoldsTheKeys)
{
    // The field goes with the scope's widget part and clears the focus as it goes; the window
    // hands the keys that fell nowhere to a control outside, as a screen does when the control
    // that held them goes. The scope's own part is gone by then and must hear nothing of
    // either change (the sanitizer build catches a call into it).
    ListScreen screen(range(0, 3));
    // The case is about a field that holds the focus as the scope goes, so the test stops here if
    // the focus never gets there.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return QApplication::focusWidget() == screen.field; }, 5000));
    screen.press(Qt::Key_Down);
    ASSERT_EQ(screen.scope->highlight(), 0);
    std::vector<QWidget*> focusedOnTheWay;
    const QMetaObject::Connection handOn
        = QObject::connect(qApp, &QApplication::focusChanged, screen.window.get(), [&](QWidget*, QWidget* now) {
              // The widget is noted before the focus is handed on, because setFocus() sends
              // focusChanged again before it returns. The other way round the vector would hold
              // the button first and null after it.
              focusedOnTheWay.push_back(now);
              if (now == nullptr) {
                  screen.outside->setFocus(Qt::OtherFocusReason);
              }
          });
    // A QPointer turns null when its object is deleted, while `screen.field` keeps the old
    // address. It shows that the field went with the scope.
    QPointer<QLineEdit> field = screen.field;
    delete screen.scope;
    // The handler writes to a local vector that is destroyed before `screen` and its window, so it
    // must not hear the focus changes of the window's own end.
    QObject::disconnect(handOn);
    EXPECT_TRUE(field.isNull());
    EXPECT_EQ(focusedOnTheWay, (std::vector<QWidget*> { nullptr, screen.outside }));
    EXPECT_EQ(QApplication::focusWidget(), screen.outside);
}

// A list painted by an item view moves through its rows itself: the search field hands it the
// focus on its first row with Arrow Down, takes it back with Arrow Up on that row, and a view
// that did not join the scope is left alone.
TEST(KeyboardListScope, HandsTheKeysToAJoinedItemViewAndTakesThemBack)
{
    for (const bool joined : { true, false }) {
        SCOPED_TRACE(joined ? "joined" : "not joined");
        // No rows of the KeyboardListItem kind: the view paints its own, so the scope itself has
        // nothing to highlight.
        ListScreen screen({});
        QStringListModel model(QStringList { QStringLiteral("Rawa"), QStringLiteral("Dara") });
        auto* view = new QListView(screen.content);
        view->setModel(&model);
        if (joined)
            joinKeyboardList(*view);
        screen.column->addWidget(view);
        view->show();
        tarlex::test::drainEvents();
        screen.field->setFocus(Qt::OtherFocusReason);
        screen.field->setText(QStringLiteral("a"));

        screen.press(Qt::Key_Home);
        EXPECT_EQ(QApplication::focusWidget(), screen.field) << "Home stays with the field's caret";
        screen.press(Qt::Key_Down);
        // A view that did not join never gets the focus, so the steps below hold for the joined
        // one alone.
        if (!joined) {
            EXPECT_EQ(QApplication::focusWidget(), screen.field);
            continue;
        }
        ASSERT_EQ(QApplication::focusWidget(), view);
        EXPECT_EQ(view->currentIndex().row(), 0);
        screen.press(Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), 1) << "the view moves through its rows";
        screen.press(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), view);
        EXPECT_EQ(view->currentIndex().row(), 0);
        screen.press(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), screen.field) << "Arrow Up on the first row goes back to the field";
        EXPECT_EQ(screen.field->text(), QStringLiteral("a"));
    }
}

TEST(KeyboardListItem, MovesBetweenScopesAndIndexesWithoutLeavingStaleRows)
{
    ListScreen screen(range(0, 2));
    KeyboardListItem* item = screen.items[2];
    // The row's entry must move from 2 to 7, not be doubled. The last index is then 7 although
    // nothing is built from 3 to 6: indexes may have gaps.
    item->setIndex(7);
    EXPECT_EQ(screen.scope->itemAt(2), nullptr);
    EXPECT_EQ(screen.scope->itemAt(7), item);
    EXPECT_EQ(screen.scope->lastIndex(), 7);

    // A row built elsewhere under index 1 takes it over; the old row going away leaves it.
    KeyboardListItem* old = screen.items[1];
    // addRow() overwrites items[1], so the old pointer is kept first. For a moment two rows claim
    // index 1 and the later one holds it; the end of the old row must not clear the entry of the
    // new one.
    KeyboardListItem* fresh = screen.addRow(1, 1);
    delete old;
    EXPECT_EQ(screen.scope->itemAt(1), fresh);

    QWidget away;
    // `away` has no scope above it, so the row leaves its old scope and finds no other. It now
    // belongs to `away`, which is destroyed before `screen` and takes the row along.
    item->setParent(&away);
    EXPECT_EQ(screen.scope->itemAt(7), nullptr);
    EXPECT_EQ(KeyboardListScope::maybeOf(item), nullptr);
    EXPECT_FALSE(item->highlighted());
}

// A page of 40 rows 48 high under a pinned search row, inside a scope.
struct ListPage {
    // The rows come to 40 x 48 = 1920 pixels in a window 600 high, so most of them start out of
    // view. `reduce` decides whether an arrow's scroll is done at once or eased.
    explicit ListPage(bool reduce)
        : window(std::make_unique<QWidget>())
    {
        applyTheme(*window, TarlexTheme::light());
        setReduceMotion(*window, reduce);
        window->resize(800, 600);
        KSliverPage::Options options;
        options.title = QStringLiteral("Products");
        // The page builds its parts through these two callbacks, which hold `this`: a ListPage
        // must not be moved, and `field` stays null until the page has called the first of them.
        options.pinned = [this](QWidget& parent) {
            field = new QLineEdit(&parent);
            return field;
        };
        options.slivers = [this](QWidget& parent, const KPageLayout&) {
            auto* rows = new QWidget(&parent);
            auto* column = new QVBoxLayout(rows);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // If the page builds its rows again, pointers from the build before must not stay in
            // front of the new ones, or items[i] would no longer be row i.
            items.clear();
            for (int i = 0; i < 40; ++i) {
                auto* label = new QLabel(QStringLiteral("Row %1").arg(i));
                label->setFixedHeight(48);
                items.push_back(new KeyboardListItem(i, i, {}, label, rows));
                column->addWidget(items.back());
            }
            return std::vector<QWidget*> { rows };
        };
        auto* page = new KSliverPage(std::move(options));
        scope = new KeyboardListScope(page, window.get());
        // The window has no layout to size the scope, so it is given the window's 800 by 600 by
        // hand.
        scope->setGeometry(0, 0, 800, 600);
        this->page = page;
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        field->setFocus(Qt::OtherFocusReason);
        tarlex::test::drainEvents();
    }
    // The row's top and bottom in the page's viewport.
    std::pair<int, int> rowSpan(int index) const
    {
        // Positions are measured from the top edge of the bar's parent, so they change as the page
        // scrolls; a row scrolled out above has a negative top.
        const QWidget* viewport = page->bar()->parentWidget();
        const int top = items[static_cast<size_t>(index)]->mapTo(viewport, QPoint(0, 0)).y();
        return { top, top + items[static_cast<size_t>(index)]->height() };
    }
    // The bar and the pinned row take up the top of the viewport, so a row is in full view only
    // from below both of them.
    int visibleTop() const { return page->bar()->height() + page->pinnedRow()->height(); }
    int visibleBottom() const { return page->bar()->parentWidget()->height(); }

    std::unique_ptr<QWidget> window;
    KeyboardListScope* scope = nullptr;
    KSliverPage* page = nullptr;
    QLineEdit* field = nullptr;
    std::vector<KeyboardListItem*> items;
};

TEST(KeyboardListScope, RevealsTheHighlightedRowJustEnough)
{
    // With reduced motion the scroll is finished when the key press returns, so positions can be
    // compared without waiting.
    ListPage screen(true);
    QTest::keyClick(screen.field, Qt::Key_Down);
    EXPECT_EQ(screen.page->scrollOffset(), 0) << "a row in view needs no scrolling";

    QTest::keyClick(screen.field, Qt::Key_End);
    ASSERT_EQ(screen.scope->highlight(), 39);
    EXPECT_EQ(screen.rowSpan(39).second, screen.visibleBottom()) << "a row below ends at the bottom edge";

    // Row 38 lies right above row 39, which touches the bottom edge, so nothing should move; row
    // 39 staying put is the sign of it.
    QTest::keyClick(screen.field, Qt::Key_Up);
    EXPECT_EQ(screen.rowSpan(39).second, screen.visibleBottom()) << "the row above is in view already";

    QTest::keyClick(screen.field, Qt::Key_Home);
    ASSERT_EQ(screen.scope->highlight(), 0);
    EXPECT_EQ(screen.rowSpan(0).first, screen.visibleTop()) << "a row above starts under the pinned row";
    tarlex::testing::saveScreenGrab(*screen.window, QStringLiteral("keyboard-list-page"));
}

TEST(KeyboardListScope, ArrowsEaseTheScrollWhileThePageKeysJump)
{
    ListPage screen(false);
    QTest::keyClick(screen.field, Qt::Key_PageDown);
    // The first press entered the list at row 0; these four lead on to 5, 10, 15 and 20. Motion is
    // not reduced on this page, yet page keys do not ease.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(screen.field, Qt::Key_PageDown);
    }
    ASSERT_EQ(screen.scope->highlight(), 20);
    EXPECT_EQ(screen.rowSpan(20).second, screen.visibleBottom()) << "page keys jump at once";

    const double before = screen.page->scrollOffset();
    QTest::keyClick(screen.field, Qt::Key_Down);
    EXPECT_EQ(screen.page->scrollOffset(), before) << "the arrow's scroll has only begun";
    // Row 21 lies just below the bottom edge, so the page has one row of 48 pixels to go. The wait
    // ends once the row's lower end meets the edge exactly; stopping short or going past it fails
    // after 2 seconds.
    EXPECT_TRUE(
        tarlex::test::processEventsUntil([&] { return screen.rowSpan(21).second == screen.visibleBottom(); }, 2000));
}

} // namespace

} // namespace keyboard_list_test
