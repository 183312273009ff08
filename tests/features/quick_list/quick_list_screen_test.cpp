/*
 * Drives the quick list screen in a window with key events and compares the widgets, the
 * controller's state and the stored rows. Each test builds a ScreenWindow, whose constructor seeds
 * the data, shows the screen and waits until a first row is visible. Most keys go to the widget
 * that has the focus at that moment, so a test focuses a cell first and then types. Scans and
 * single late keys take their timestamps from one simulated clock, so the test decides how far
 * apart they are, whatever the speed of the machine.
 */
#include "quick_list_window.h"

#include "features/quick_list/view/quick_cells.h"
#include "features/quick_list/view/quick_list_screen.h"
#include "features/quick_list/view/quick_row_list.h"
#include "features/quick_list/view/quick_row_widgets.h"
#include "ui/controls/app_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tarlex::quick_list {
namespace quick_list_screen_test {
namespace {

using quick_list_window::addProduct;
using quick_list_window::QuickWindow;
using F = QuickField;

// Decodes UTF-8, which the Arabic-Indic digits below need: read as Latin-1, each would become two
// characters.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Carried by p-oil in seedScreen, so scanning it must lead to an existing row.
const QString kKnownCode = QStringLiteral("4006381333931");
// No seeded product has this code, so scanning it must create a row.
const QString kUnknownCode = QStringLiteral("5901234123457");

// Stores 46 products: five from seedQuick, Oil and forty fillers. The cards test counts on that
// total, the scroll test on the list being longer than the window, and the keyboard test on "Xtra
// 100" following Tea by name.
void seedScreen(AppDatabase& app)
{
    quick_list_window::seedQuick(app);
    addProduct(app, { "p-oil", "Oil", "4006381333931", "piece", 4000, 3000 });
    for (int i = 0; i < 40; ++i) {
        // Starting at 100 gives every filler three digits, so text order and number order agree.
        const QByteArray id = "p-x" + QByteArray::number(100 + i);
        const QByteArray name = "Xtra " + QByteArray::number(100 + i);
        // The pointers refer to id and name, which live until the end of this pass; addProduct has
        // turned them into QStrings before it returns.
        addProduct(app, { id.constData(), name.constData(), "", "piece", 100, std::nullopt });
    }
}

struct ScreenWindow : QuickWindow {
    // The default size gives the grid, while the cards test passes a narrow one. A custom seed
    // must still store p-tea with its price cell, because the constructor waits for it.
    explicit ScreenWindow(const char* locale = "en", int width = 1100, int height = 720,
        const std::function<void(AppDatabase&)>& seed = seedScreen)
        : QuickWindow(locale, seed)
    {
        window.resize(width, height);
        screen = show(new QuickListScreen(*container, nullptr, &window));
        // Loaded state alone is not enough, since the tests need cells to act on; cell() finds
        // only visible widgets, so this also waits for the row to be shown. EXPECT is used because
        // gtest's fatal assertions cannot return from a constructor.
        EXPECT_TRUE(
            test::processEventsUntil([this] { return ui().ready && !ui().loading && cell("p-tea", F::sell); }, 8000));
        settle();
    }

    QWidget* cell(const char* key, F field) const { return cell(s(key), field); }
    // Finds a cell by its object name, built from row key and field. Returns null when no widget
    // of that name is visible.
    QWidget* cell(const QString& key, F field) const
    {
        const QString name = QStringLiteral("cell-") + key + QLatin1Char('-') + fieldName(field);
        const QList<QWidget*> all = window.findChildren<QWidget*>(name);
        // More than one widget can carry the name, so hidden ones are passed over and the last
        // visible match wins.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if ((*it)->isVisible())
                return *it;
        }
        return nullptr;
    }
    // Null both when the cell is not shown and when it is some other kind of widget.
    QuickTextCell* text(const char* key, F field) const { return qobject_cast<QuickTextCell*>(cell(key, field)); }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Compares row key and field instead of widget pointers, so the answer holds even if the row's
    // widgets were replaced. With the focus outside the text cells the cast gives null and the
    // result is false.
    bool focusedIs(const char* key, F field) const
    {
        auto* cellWidget = qobject_cast<QuickTextCell*>(focused());
        return cellWidget && cellWidget->rowKey() == s(key) && cellWidget->field() == field;
    }
    // The focus is read anew on each call, so after a Tab the next key lands in the cell that Tab
    // reached.
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), Qt::Key(code), modifiers);
        settle();
    }
    // Takes Latin-1 characters only. Right after focusCell the typed text replaces the old one:
    // 1800 typed over p-tea's 1500 is expected to give 1800, not a longer number.
    void type(const char* chars)
    {
        QTest::keyClicks(focused(), QString::fromLatin1(chars));
        settle();
    }
    void focusCell(const char* key, F field)
    {
        screen->hub()->focus(s(key), field);
        settle();
    }
    // A scanner burst: the digits 8 ms apart, then Enter, into whatever has the keyboard.
    void burst(const QString& code)
    {
        // A long pause first, so that the burst's first digit is not taken as following the keys
        // before it.
        m_now += 5000;
        const auto send = [this](QEvent::Type type, int keyCode, const QString& chars) {
            // Built by hand because the timestamp has to be set: 8 ms between keys is then exact
            // and does not depend on real time.
            QKeyEvent event(type, keyCode, Qt::NoModifier, chars);
            event.setTimestamp(m_now);
            // Looked up for each event, as the focus may move during the burst; the window takes
            // the keys when nothing is focused.
            QWidget* target = focused() ? focused() : &window;
            QCoreApplication::sendEvent(target, &event);
        };
        for (QChar c : code) {
            m_now += 8;
            // Maps a digit to its key, so '4' gives Qt::Key_4. The code must consist of digits,
            // since digitValue() is -1 for other characters.
            send(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), QString(c));
            send(QEvent::KeyRelease, Qt::Key_0 + c.digitValue(), QString(c));
        }
        m_now += 8;
        send(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
        send(QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
        settle();
        settle();
    }

    // One key long after the keys before it, as a person presses it.
    void pressLate(QWidget* target, int keyCode, const QString& chars)
    {
        // Far more than the 8 ms of a burst, so the key stands alone.
        m_now += 5000;
        for (QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
            QKeyEvent event(type, keyCode, Qt::NoModifier, chars);
            event.setTimestamp(m_now);
            QCoreApplication::sendEvent(target, &event);
        }
        settle();
    }

    QuickListScreen* screen = nullptr;
    // Simulated time in milliseconds, shared by burst and pressLate. It only moves forward, so
    // later events never appear to precede earlier ones.
    quint64 m_now = 50'000'000;
};

// Keyboard only: prices and counts are typed and the focus walks the grid in both directions.
TEST(QuickListScreen, EditsWithTheKeyboardInBothDirections)
{
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        ScreenWindow w(locale);
        const bool rtl = QByteArray(locale) == "ar";
        w.focusCell("p-tea", F::sell);
        // Fatal, because the keys that follow would otherwise go to the wrong widget.
        ASSERT_TRUE(w.focusedIs("p-tea", F::sell));
        w.type("1800");
        // Tab commits and goes to the next field: the cost, then the count.
        w.key(Qt::Key_Tab);
        EXPECT_TRUE(w.focusedIs("p-tea", F::cost));
        // Reads the controller's state, not the widget, to show that Tab really committed.
        EXPECT_EQ(textOf(*w.ui().quick, s("p-tea"), F::sell), QStringLiteral("1800"));
        w.key(Qt::Key_Tab);
        ASSERT_TRUE(w.focusedIs("p-tea", F::count));
        w.type(" 12 ");
        // Down commits the trimmed text and keeps the field in the next row.
        w.key(Qt::Key_Down);
        EXPECT_EQ(textOf(*w.ui().quick, s("p-tea"), F::count), QStringLiteral("12"));
        EXPECT_TRUE(w.focusedIs("p-x100", F::count)) << "the row after Tea in name order";
        w.key(Qt::Key_Up);
        EXPECT_TRUE(w.focusedIs("p-tea", F::count));
        // With everything selected an arrow leaves at once, by the layout's direction.
        w.key(rtl ? Qt::Key_Right : Qt::Key_Left);
        // Cost comes before count, so it lies to the left in English and to the right in Arabic.
        EXPECT_TRUE(w.focusedIs("p-tea", F::cost));
        // Caret in the middle of a left-to-right number: the arrow moves the caret first.
        auto* cost = w.text("p-tea", F::cost);
        ASSERT_NE(cost, nullptr);
        cost->setText(QStringLiteral("950"));
        // Also clears any selection, so the caret stands after the 9 of 950 and Right only moves
        // it to 2.
        cost->setCursorPosition(1);
        w.key(Qt::Key_Right);
        EXPECT_TRUE(w.focusedIs("p-tea", F::cost));
        EXPECT_EQ(cost->cursorPosition(), 2);
        // Position 3 is the end of 950, so Right now leaves the cell: on to the count in English,
        // back to the price in Arabic.
        cost->setCursorPosition(3);
        w.key(Qt::Key_Right);
        EXPECT_TRUE(w.focusedIs("p-tea", rtl ? F::sell : F::count)) << "at the end Right leaves";
        EXPECT_EQ(textOf(*w.ui().quick, s("p-tea"), F::cost), QStringLiteral("950"));
        // Escape puts the committed text back, all selected, and commits nothing.
        w.focusCell("p-rice", F::name);
        w.type("xyz");
        w.key(Qt::Key_Escape);
        EXPECT_EQ(w.text("p-rice", F::name)->text(), QStringLiteral("Rice"));
        EXPECT_EQ(w.text("p-rice", F::name)->selectedText(), QStringLiteral("Rice"));
        w.key(Qt::Key_Tab);
        // Tab commits what the cell holds. That is again the starting text, so the row must not
        // have an edits entry at all.
        EXPECT_FALSE(w.ui().quick->edits.contains(s("p-rice")));
        // Stock count: Tab from a barcode without levels skips the pack cells.
        w.ctrl().setInventory(true);
        w.settle();
        w.focusCell("p-rice", F::barcode);
        w.key(Qt::Key_Tab);
        EXPECT_TRUE(w.focusedIs("p-rice", F::count));
        // The comma is a decimal sign here, allowed because rice is sold by the kilogram; the
        // state keeps the text as typed.
        w.type("2,5");
        w.key(Qt::Key_Return);
        EXPECT_EQ(textOf(*w.ui().quick, s("p-rice"), F::count), QStringLiteral("2,5"));
        auto* diff = w.window.findChild<QLabel*>(QStringLiteral("diff-p-rice"));
        ASSERT_NE(diff, nullptr);
        EXPECT_TRUE(diff->text().contains(QStringLiteral("+2"))) << diff->text().toStdString();
        // U+2066 opens a left-to-right isolate, which keeps the sign in front of the number in a
        // right-to-left layout.
        EXPECT_TRUE(diff->text().startsWith(QChar(0x2066)));
        w.grab(QStringLiteral("quick_list_count_") + QString::fromLatin1(locale));
    }
}

// A name longer than its cell shows its beginning, as the row is read, when the list opens and
// after the keys passed through it; only the cell being typed in follows its cursor. (A line
// edit shows the part of its text around the cursor.)
TEST(QuickListScreen, ALongNameShowsItsBeginningOutsideTheCellBeingTyped)
{
    const QString longName = QStringLiteral("Amoxicillin 500 mg capsules, a box of twenty-four");
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        ScreenWindow w(locale, 1100, 720, [](AppDatabase& app) {
            // Still needed beside the long name, as the constructor waits for p-tea.
            seedScreen(app);
            addProduct(app, { "p-long", "Amoxicillin 500 mg capsules, a box of twenty-four", "", "piece", 4500, 3000 });
        });
        QuickTextCell* name = w.text("p-long", F::name);
        ASSERT_NE(name, nullptr);
        ASSERT_EQ(name->text(), longName);
        // Without this the cursor checks would prove nothing, since a name that fits is shown
        // whole wherever the cursor is.
        ASSERT_LT(name->width(), name->fontMetrics().horizontalAdvance(longName)) << "the name is longer than its cell";
        EXPECT_EQ(name->cursorPosition(), 0) << "on opening";
        w.focusCell("p-long", F::name);
        ASSERT_TRUE(w.focusedIs("p-long", F::name));
        w.key(Qt::Key_Tab);
        ASSERT_TRUE(w.focusedIs("p-long", F::barcode));
        // Fetched again, because the earlier pointer may no longer be the visible cell.
        name = w.text("p-long", F::name);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->cursorPosition(), 0) << "after Tab left it";
    }
}

TEST(QuickListScreen, ScansAndKeepsTextOfACellScrolledAway)
{
    ScreenWindow w;
    // A known code while a cell is being edited: the cell gets its text back, the row is shown.
    w.focusCell("p-rice", F::name);
    w.type("Ri");
    // Holds "Ri", since typing replaced the selected "Rice".
    const QString before = w.text("p-rice", F::name)->text();
    w.burst(kKnownCode);
    EXPECT_EQ(w.text("p-rice", F::name)->text(), before) << "the burst's digits are taken back";
    EXPECT_EQ(w.screen->blinking(), s("p-oil"));
    // Outside a stock count a known code leads to the price of its row.
    EXPECT_TRUE(w.focusedIs("p-oil", F::sell));
    EXPECT_EQ(w.notice(), QStringLiteral("Oil is already in the list"));
    EXPECT_EQ(textOf(*w.ui().quick, s("p-rice"), F::name), QStringLiteral("Ri")) << "what was typed is committed";
    // An unknown code adds a new row at the top with its name focused.
    w.burst(kUnknownCode);
    // front() below needs a non-empty list.
    ASSERT_FALSE(w.ui().quick->newKeys.isEmpty());
    const QString row = w.ui().quick->newKeys.front();
    EXPECT_EQ(textOf(*w.ui().quick, row, F::barcode), kUnknownCode);
    EXPECT_EQ(w.notice(), QStringLiteral("New barcode — fill in name and price"));
    auto* name = qobject_cast<QuickTextCell*>(w.focused());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->rowKey(), row);
    EXPECT_EQ(name->field(), F::name);

    // A focused cell scrolled far away keeps what was typed.
    w.focusCell("p-milk", F::sell);
    w.type("1250");
    QScrollBar* bar = w.screen->list()->verticalScrollBar();
    bar->setValue(bar->maximum());
    w.settle();
    w.settle();
    // No key left the cell, so the text can only have reached the state because scrolling it away
    // committed it.
    EXPECT_EQ(textOf(*w.ui().quick, s("p-milk"), F::sell), QStringLiteral("1250"));
    bar->setValue(0);
    w.settle();
    ASSERT_NE(w.text("p-milk", F::sell), nullptr);
    EXPECT_EQ(w.text("p-milk", F::sell)->text(), QStringLiteral("1250"));

    // Five Arabic-Indic digits submitted in the search field are a code; three are a query.
    w.screen->findChild<QWidget*>(QStringLiteral("quick-search"))->findChild<QLineEdit*>()->setFocus();
    QLineEdit* search = w.screen->findChild<QWidget*>(QStringLiteral("quick-search"))->findChild<QLineEdit*>();
    // Set directly, because type() can send Latin-1 characters only.
    search->setText(s("\u0661\u0661\u0661\u0661\u0661"));
    w.pressLate(search, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(search->text().isEmpty());
    // The code is stored with ASCII digits, whereas the query further down keeps the digits as
    // they were entered.
    EXPECT_EQ(textOf(*w.ui().quick, w.ui().quick->newKeys.front(), F::barcode), QStringLiteral("11111"));
    search->setText(s("\u0661\u0662\u0663"));
    w.pressLate(search, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(w.ui().query, s("\u0661\u0662\u0663")) << "three digits are a query";
}

TEST(QuickListScreen, SavesWithAConflictAndShowsTheFailedRow)
{
    ScreenWindow w;
    w.focusCell("p-tea", F::sell);
    w.type("1900");
    w.key(Qt::Key_Tab);
    w.focusCell("p-milk", F::name);
    w.type("Milk 1L");
    w.key(Qt::Key_Tab);
    w.focusCell("p-rice", F::count);
    w.type("3");
    w.key(Qt::Key_Return);
    // Meanwhile another device renames the milk.
    w.app().db().execute(
        QStringLiteral("UPDATE \"products\" SET \"name_i18n\" = '{\"en\":\"Milk 2L\"}' WHERE \"id\" = 'p-milk'"));
    auto* save = w.window.findChild<ui::AppButton*>(QStringLiteral("quick-save"));
    ASSERT_NE(save, nullptr);
    // Tea's price and milk's name are the two changes; rice has a count alone and is reported
    // apart.
    EXPECT_EQ(w.window.findChild<QLabel*>(QStringLiteral("quick-summary"))->text(),
        QStringLiteral("2 changed, 1 stock count corrected"));
    w.grab(QStringLiteral("quick_list_grid_en"));
    save->click();
    // saving is also false before the save starts, so the wait needs the failures as well.
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.ui().saving && !w.ui().failures.isEmpty(); }, 10000));
    w.settle();
    EXPECT_EQ(w.ui().failures.value(s("p-milk")), (QuickRowFailure { QuickSaveError::changedElsewhere, F::name }));
    EXPECT_TRUE(w.ui().onlyChanged) << "the failed rows are what the grid shows";
    EXPECT_EQ(w.ui().visibleKeys(), QList<QString> { s("p-milk") });
    EXPECT_EQ(
        w.window.findChild<QLabel*>(QStringLiteral("quick-needs-fix"))->text(), QStringLiteral("1 row needs fixing"));
    // What is stored.
    EXPECT_EQ(w.price(s("p-tea")).sellMinor, 1900);
    // Stock is kept in thousandths, so a count of 3 kg is stored as 3000.
    EXPECT_EQ(w.stock().stockMilliOf(s("p-rice")), 3000);
    EXPECT_EQ(w.movements(s("p-rice")).back().typeKey, QStringLiteral("COUNT"));
    // The other device's name stays, while tea and rice were saved: one conflicting row does not
    // hold back the rest.
    EXPECT_EQ(w.product(s("p-milk")).nameI18n, (LocalizedText { { s("en"), s("Milk 2L") } }));
    w.grab(QStringLiteral("quick_list_failed_en"));
}

TEST(QuickListScreen, CardsAndIssuesInBothLanguages)
{
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        ScreenWindow w(locale, 420, 820);
        EXPECT_TRUE(w.screen->cardLayout());
        // The floating add button (the top one is hidden when narrow) sits inside the body, at the bottom end corner.
        ui::AppButton* add = nullptr;
        // Two buttons share this name, and the visible one is the one to measure.
        for (ui::AppButton* button : w.window.findChildren<ui::AppButton*>(QStringLiteral("quick-add-row"))) {
            if (button->isVisible())
                add = button;
        }
        ASSERT_NE(add, nullptr);
        // geometry() is relative to the parent, so it is compared with the parent's own rectangle.
        const QRect within = add->parentWidget()->rect();
        EXPECT_TRUE(within.contains(add->geometry())) << add->geometry().x() << "," << add->geometry().y();
        EXPECT_GT(add->geometry().top(), within.height() / 2);
        if (QByteArray(locale) == "ar")
            EXPECT_LT(add->geometry().left(), within.width() / 2);
        else
            EXPECT_GT(add->geometry().left(), within.width() / 2);
        w.ctrl().addRow();
        w.settle();
        const QString row = w.ui().quick->newKeys.front();
        w.ctrl().edit(row, F::name, s("Soap"));
        w.ctrl().edit(row, F::sell, s("abc"));
        w.settle();
        EXPECT_NE(w.window.findChild<QWidget*>(QStringLiteral("card-") + row), nullptr);
        auto* problem = w.window.findChild<QLabel*>(QStringLiteral("problem-") + row);
        ASSERT_NE(problem, nullptr);
        EXPECT_FALSE(problem->text().isEmpty());
        // Saving with an issue writes nothing and puts the keyboard on the problem.
        w.window.findChild<ui::AppButton*>(QStringLiteral("quick-save"))->click();
        w.settle();
        w.settle();
        // Still the 46 seeded products, so Soap was not stored.
        EXPECT_EQ(countQuickProducts(w.catalog(), std::nullopt, QString()), 46);
        auto* focused = qobject_cast<QuickTextCell*>(w.focused());
        ASSERT_NE(focused, nullptr);
        // The name is filled in, so the unreadable price "abc" is the field to fix.
        EXPECT_EQ(focused->field(), F::sell);
        w.grab(QStringLiteral("quick_list_cards_") + QString::fromLatin1(locale));
    }
    ScreenWindow grid("ar");
    grid.ctrl().addRow(FieldTexts {});
    grid.settle();
    // Tea already has barcode 111, so the picture shows a row with a duplicate code.
    grid.ctrl().edit(grid.ui().quick->newKeys.front(), F::barcode, s("111"));
    grid.settle();
    grid.grab(QStringLiteral("quick_list_grid_ar"));
}

} // namespace
} // namespace quick_list_screen_test
} // namespace tarlex::quick_list
