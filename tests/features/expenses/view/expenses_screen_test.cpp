/*
 * Drives the expenses screen as a member would, with clicks, typed keys and help events, then
 * checks the repository, the shift's figures and the notices. ScreenWindow mounts the screen on a
 * store, and shown() finds widgets by type and object name among the visible ones. Writes reach
 * the screen through events, so tests wait for a figure or a row before they read it. Some also
 * call the repository directly, to see that it refuses by itself what the screen does not offer.
 * The last test runs the list's model alone, without a screen.
 */
#include "../back_office_fixture.h"

#include "core/subscription.h"
#include "data/repositories/expense_repository.h"
#include "data/repositories/shift_repository.h"
#include "features/expenses/face/expense_sheet.h"
#include "features/expenses/face/expense_widgets.h"
#include "features/expenses/view/expense_void_sheet.h"
#include "features/expenses/view/expenses_screen.h"
#include "features/expenses/view/manage_categories_sheet.h"
#include "features/shifts/state/shift_figures.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"
#include "ui/controls/switch.h"
#include "ui/controls/text_field.h"
#include "ui/staff/staff_widgets.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAbstractItemModelTester>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace expenses_screen_test {

namespace {

using namespace tarlex;
using namespace tarlex::expenses;
using tarlex::back_office_test::BackOfficeStore;
using tarlex::shifts_test::ShiftWindow;
using tarlex::test::drainEvents;

// The first visible descendant of type W, with the object name if one is given, or null. Hidden
// ones are passed over because a closed sheet or menu can still be among the children. Visibility
// is asked relative to the root, so the root itself need not be on the screen.
template <class W = QWidget> W* shown(QWidget& root, const QString& name = {})
{
    for (W* found : root.findChildren<W*>(name)) {
        if (found->isVisibleTo(&root))
            return found;
    }
    return nullptr;
}

void click(QWidget* widget)
{
    // ASSERT leaves only this helper, not the test: a missing widget is reported as a failure and
    // the test goes on. So callers can pass on what shown() returned without looking at it.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    drainEvents();
}

void typeInto(QWidget& root, const QString& field, const QString& text)
{
    auto* input = shown<ui::KTextField>(root, field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    // Cleared first so that the text replaces what the field had. The keys then go through the
    // line edit one by one, as typing does.
    input->lineEdit()->clear();
    QTest::keyClicks(input->lineEdit(), text);
    drainEvents();
}

QString noticeText(const QWidget& window)
{
    // Runs the pending events first, so that a notice raised by the last click is already up. No
    // notice and no label both give an empty text.
    drainEvents();
    QWidget* pill = ui::notice_detail::shownPill(window);
    auto* label = pill ? pill->findChild<QLabel*>(QStringLiteral("notice-message")) : nullptr;
    return label ? label->text() : QString();
}

// The expense as the screen's list shows it, none when it is not listed.
const ExpenseListItem* listed(QWidget& root, const QString& expenseId)
{
    auto* list = shown<ui::AdaptiveListView>(root, QStringLiteral("expense-list"));
    const ExpenseListModel* model = list ? expenseModelOf(*list) : nullptr;
    if (!model)
        return nullptr;
    // The item is the model's own, so the tests look it up again after events have run.
    return model->itemAt(model->rowOf(expenseId));
}

// The screen is a child of the window, which deletes it; the pointer here only refers to it. The
// screen works on the store's container, so the store has to outlive this object, as it does when
// it is declared first.
struct ScreenWindow {
    ScreenWindow(BackOfficeStore& office, const char* tag = "en", QSize size = QSize(1100, 900))
        : w(tag, size)
    {
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new ExpensesScreen(office.store.container, nullptr, &w.window);
        layout->addWidget(screen);
        w.window.show();
        tarlex::test::processEventsUntil([this] { return screen->shown() != nullptr; }, 5000);
        drainEvents();
    }
    ShiftWindow w;
    ExpensesScreen* screen = nullptr;
};

// Saves past the form, in IQD and as the member now signed in, which is why the rights test saves
// its expense before it signs the cashier in.
QString saveExpense(BackOfficeStore& office, const char* key, const char* day, int64_t amount,
    std::optional<QString> note = std::nullopt)
{
    ExpenseDraft draft;
    draft.categoryKey = QString::fromLatin1(key);
    draft.currencyCode = QStringLiteral("IQD");
    draft.amountMinor = amount;
    draft.spentOn = QString::fromLatin1(day);
    draft.note = note.value_or(QString());
    const QString id = office.expenses().createExpense(draft);
    drainEvents();
    return id;
}

TEST(ExpensesScreen, RecordsADrawerExpenseInTheOpenShiftAndRefusesOneAfterItClosed)
{
    BackOfficeStore office;
    const QString shift = office.store.openShift({ { QStringLiteral("IQD"), 10000 } });
    ScreenWindow view(office);
    view.screen->openSheet();
    drainEvents();
    auto* form = shown<ExpenseForm>(view.w.window);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->drawer()) << "a new expense starts paid from the open shift's drawer";
    // The amount is still empty, so this click must save nothing and leave the form open for the
    // steps that follow.
    click(shown(view.w.window, QStringLiteral("form-save")));
    EXPECT_TRUE(office.expenses().between(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")).empty())
        << "no amount, nothing saved";
    typeInto(view.w.window, QStringLiteral("amount-IQD"), QStringLiteral("2500"));
    click(shown(view.w.window, QStringLiteral("cat-key:transport")));
    ASSERT_EQ(form->selectedRef(), QStringLiteral("key:transport"));
    click(shown(view.w.window, QStringLiteral("date-yesterday")));
    EXPECT_EQ(form->day(), QStringLiteral("2026-03-17"));
    click(shown(view.w.window, QStringLiteral("form-save")));
    // The shift's own figures, as its screens read them, count the expense against the drawer.
    Subscription figures
        = office.store.container.listen(shifts::shiftFiguresProvider(shift), [](const auto*, const auto&) {});
    // Gives nothing while the figures are loading and nothing without an IQD line, so the wait
    // below can call it at any moment.
    const auto drawerIqd = [&]() -> std::optional<CashExpectation> {
        const auto value = office.store.container.read(shifts::shiftFiguresProvider(shift));
        if (!value.hasValue() || !value.value())
            return std::nullopt;
        for (const CashExpectation& line : value.value()->drawer) {
            if (line.currencyCode == QStringLiteral("IQD"))
                return line;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(
        tarlex::test::processEventsUntil([&] { return drawerIqd() && drawerIqd()->expensesMinor == 2500; }, 5000));
    EXPECT_EQ(drawerIqd()->expectedMinor, 10000 - 2500);
    const std::vector<ExpenseRow> saved
        = office.expenses().between(QStringLiteral("2026-03-17"), QStringLiteral("2026-03-17"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].amountMinor, 2500);
    EXPECT_EQ(saved[0].shiftId, shift);
    // Waits for both ends of a save, the new row and the closed sheet, so that the picture taken
    // below shows the list with no sheet over it.
    tarlex::test::processEventsUntil(
        [&] { return listed(view.w.window, saved[0].id) != nullptr && shown<ExpenseForm>(view.w.window) == nullptr; },
        5000);
    ASSERT_NE(listed(view.w.window, saved[0].id), nullptr);
    EXPECT_EQ(listed(view.w.window, saved[0].id)->line, QStringLiteral("From the drawer · Sara"));
    tarlex::testing::saveScreenGrab(view.w.window, QStringLiteral("expenses-screen-en"));

    // A sheet opened while the shift was open and saved after it closed is refused in the
    // writing transaction, with the sheet's own text, and the closed shift's figures stay.
    view.screen->openSheet();
    drainEvents();
    auto* stale = shown<ExpenseForm>(view.w.window);
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(stale->drawer());
    typeInto(view.w.window, QStringLiteral("amount-IQD"), QStringLiteral("900"));
    click(shown(view.w.window, QStringLiteral("cat-key:repair")));
    // 7500 is what the drawer should hold: 10000 at the opening less the 2500 expense. The sheet
    // opened above keeps the drawer choice it made while the shift was open.
    office.store.shifts().closeShift(shift, { { QStringLiteral("IQD"), 7500, 7500, 0 } }, QString());
    drainEvents();
    click(shown(view.w.window, QStringLiteral("form-save")));
    EXPECT_EQ(noticeText(view.w.window), QStringLiteral("Open a shift first — the cash comes out of it."));
    EXPECT_NE(shown<ExpenseForm>(view.w.window), nullptr) << "a refused expense keeps its sheet open";
    EXPECT_EQ(office.expenses().between(QStringLiteral("2026-03-18"), QStringLiteral("2026-03-18")).size(), 0u);
    click(shown(view.w.window, QStringLiteral("form-cancel")));
    tarlex::test::processEventsUntil([&] { return shown<ExpenseForm>(view.w.window) == nullptr; }, 5000);
    ExpenseDraft late;
    late.categoryKey = QStringLiteral("other");
    late.currencyCode = QStringLiteral("IQD");
    late.amountMinor = 100;
    late.spentOn = QStringLiteral("2026-03-18");
    late.fromDrawer = true;
    late.shiftId = shift;
    // The same rule met without the sheet. The exception is caught by hand and not with
    // EXPECT_THROW because its code is checked as well; ADD_FAILURE marks the case in which
    // nothing is thrown.
    try {
        office.expenses().createExpense(late);
        ADD_FAILURE() << "a closed shift's drawer took an expense";
    } catch (const ExpenseException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("cashOutNeedsShift"));
    }
    EXPECT_EQ(office.store.shifts().expensesForShift(shift, std::nullopt).size(), 1u);
    // The original was paid from the drawer on the 17th. Repeating it takes over the category, but
    // the day becomes today and the drawer follows the present state of the shift.
    view.screen->repeat(saved[0]);
    drainEvents();
    auto* repeat = shown<ExpenseForm>(view.w.window);
    ASSERT_NE(repeat, nullptr);
    EXPECT_FALSE(repeat->drawer()) << "no open shift: the drawer is off";
    EXPECT_EQ(repeat->selectedRef(), QStringLiteral("key:transport"));
    EXPECT_EQ(repeat->day(), QStringLiteral("2026-03-18")) << "a repeat is for today";
    auto* toggle = shown<ui::KSwitch>(view.w.window, QStringLiteral("expense-from-drawer"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isEnabled());
}

TEST(ExpensesScreen, VoidsAnExpenseWhichStaysInItsDayStruckThrough)
{
    BackOfficeStore office;
    const QString id = saveExpense(office, "rent", "2026-03-02", 40000, QStringLiteral("March"));
    saveExpense(office, "water", "2026-03-03", 1500);
    ScreenWindow view(office);
    ASSERT_TRUE(view.screen->shown());
    EXPECT_EQ(view.screen->shown()->total, 41500);
    // The row's painted menu button opens its menu; "Void" opens the void sheet.
    auto* list = shown<ui::AdaptiveListView>(view.w.window, QStringLiteral("expense-list"));
    ASSERT_NE(list, nullptr);
    // The button is painted by the row and is no widget, so its rectangle is worked out for the
    // row and the click goes to the viewport, in whose coordinates it lies.
    const QRect button = expenseMenuRect(*list, expenseModelOf(*list)->rowOf(id));
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    drainEvents();
    auto* menu = list->findChild<QMenu*>(QStringLiteral("expense-menu"));
    ASSERT_NE(menu, nullptr);
    auto* voiding = menu->findChild<QAction*>(QStringLiteral("void"));
    ASSERT_NE(voiding, nullptr);
    EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("repeat")), nullptr);
    // trigger() runs the action but leaves the popup open, so the menu is closed by hand before
    // the sheet is looked for.
    voiding->trigger();
    menu->close();
    drainEvents();
    auto* form = shown<ExpenseVoidForm>(view.w.window);
    ASSERT_NE(form, nullptr);
    click(shown(view.w.window, QStringLiteral("void-reason-duplicate")));
    EXPECT_EQ(form->reason(), QStringLiteral("duplicate"));
    click(shown(view.w.window, QStringLiteral("form-save")));
    const std::optional<ExpenseRow> voided = office.expenses().byId(id);
    ASSERT_TRUE(voided->voidedAt);
    EXPECT_EQ(voided->voidReasonKey, QStringLiteral("duplicate"));
    // 41500 less the voided 40000 leaves 1500. The list is waited for separately below, as its row
    // may change later than the period's data.
    tarlex::test::processEventsUntil([&] { return view.screen->shown()->total == 1500; }, 5000);
    EXPECT_EQ(view.screen->shown()->total, 1500);
    tarlex::test::processEventsUntil(
        [&] { return listed(view.w.window, id) && listed(view.w.window, id)->voided; }, 5000);
    const ExpenseListItem* tile = listed(view.w.window, id);
    ASSERT_NE(tile, nullptr) << "a voided expense stays in its day";
    EXPECT_TRUE(tile->voided);
    EXPECT_EQ(tile->line, QStringLiteral("Voided · Recorded twice"));
    EXPECT_FALSE(tile->menu) << "a voided expense has no menu";
    // Rent had only the voided expense, so it no longer counts as used and water alone is left.
    EXPECT_EQ(view.screen->shown()->usedCategoryRefs, (std::vector<QString> { QStringLiteral("key:water") }));
}

// The painted menu button is reached from the keyboard too: the menu key, Enter and Space on
// the current expense open its menu, in either direction; a voided expense has none, and a
// day's label is no expense.
TEST(ExpensesScreen, KeysOnTheCurrentRowOpenItsMenu)
{
    BackOfficeStore office;
    const QString kept = saveExpense(office, "rent", "2026-03-02", 40000);
    const QString voided = saveExpense(office, "water", "2026-03-02", 1500);
    office.expenses().voidExpense(voided, QStringLiteral("duplicate"));
    drainEvents();
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ScreenWindow view(office, tag);
        auto* list = shown<ui::AdaptiveListView>(view.w.window, QStringLiteral("expense-list"));
        ASSERT_NE(list, nullptr);
        const ExpenseListModel& model = *expenseModelOf(*list);
        struct Case {
            QString key; // the row's key in the model
            Qt::Key press;
            bool opens;
        };
        const Case cases[] = {
            { kept, Qt::Key_Menu, true },
            { kept, Qt::Key_Return, true },
            { kept, Qt::Key_Enter, true },
            { kept, Qt::Key_Space, true },
            { voided, Qt::Key_Menu, false },
            { voided, Qt::Key_Return, false },
            { QStringLiteral("day:2026-03-02"), Qt::Key_Menu, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.press);
            const int row = model.rowOf(c.key);
            // Makes sure the row exists: a "day:" key that matched nothing would otherwise pass as
            // a row that opens no menu.
            ASSERT_GE(row, 0);
            // The key goes to the list as a whole and acts on its current row, so the row is made
            // current first.
            list->setFocus();
            list->setCurrentIndex(model.index(row));
            QTest::keyClick(list, c.press);
            drainEvents();
            QMenu* menu = nullptr;
            // Menus closed in earlier cases may still be children of the list, so only a visible
            // one counts as opened.
            for (QMenu* open : list->findChildren<QMenu*>(QStringLiteral("expense-menu"))) {
                if (open->isVisible())
                    menu = open;
            }
            EXPECT_EQ(menu != nullptr, c.opens);
            if (menu) {
                EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("void")), nullptr);
                menu->close();
                drainEvents();
            }
        }
    }
}

// The screen's periods against seeded expenses: the wording, the navigation and the totals
// of a month, the month before, a week and a custom range, and a range that is refused.
// The painted menu button of a row names itself when the pointer rests on it, in the
// screen's language; the rest of the row shows no tooltip.
TEST(ExpensesScreen, TheRowMenuButtonHasItsTooltip)
{
    BackOfficeStore office;
    const QString id = saveExpense(office, "rent", "2026-03-02", 40000, QStringLiteral("March"));
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ScreenWindow view(office, tag);
        auto* list = shown<ui::AdaptiveListView>(view.w.window, QStringLiteral("expense-list"));
        ASSERT_NE(list, nullptr);
        const int row = expenseModelOf(*list)->rowOf(id);
        const QRect button = expenseMenuRect(*list, row);
        ASSERT_FALSE(button.isEmpty());
        const auto tooltipAt = [list](QPoint at) {
            QToolTip::hideText(); // the tip fades out, so wait until it has gone
            tarlex::test::processEventsUntil([] { return !QToolTip::isVisible(); }, 3000);
            // Sent straight to the viewport in place of a resting pointer, so no hover delay is
            // involved. The event takes the point twice, in the viewport's coordinates and in the
            // screen's.
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(list->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        EXPECT_EQ(tooltipAt(button.center()), ui::catalogueOf(list).expensesRowMenu());
        // Without this the check above would also pass for an empty text and no tooltip at all.
        EXPECT_FALSE(ui::catalogueOf(list).expensesRowMenu().isEmpty());
        const QRect whole = list->visualRect(expenseModelOf(*list)->index(row));
        // A point near the row's leading edge, 20 pixels in and 10 down. That edge is on the right
        // in Arabic, so the offset is turned round to stay inside the row and away from the
        // button.
        const QPoint away = list->layoutDirection() == Qt::RightToLeft ? whole.topRight() + QPoint(-20, 10)
                                                                       : whole.topLeft() + QPoint(20, 10);
        EXPECT_EQ(tooltipAt(away), QString());
        // The tooltip belongs to the whole application, so it is hidden before the next window is
        // built.
        QToolTip::hideText();
    }
}

TEST(ExpensesScreen, PeriodsShowTheirTotalsWordingAndNavigation)
{
    BackOfficeStore office;
    saveExpense(office, "rent", "2026-03-18", 100); // today, a Wednesday
    saveExpense(office, "rent", "2026-03-14", 1000); // this week's Saturday
    saveExpense(office, "rent", "2026-03-13", 500); // last week's Friday
    saveExpense(office, "power", "2026-03-02", 2000);
    saveExpense(office, "rent", "2026-02-20", 3000);
    saveExpense(office, "rent", "2026-02-10", 40);
    office.expenses().voidExpense(saveExpense(office, "repair", "2026-03-15", 77777), QStringLiteral("duplicate"));
    ScreenWindow view(office);
    const auto labelText = [&](const char* key) {
        auto* label = shown<QLabel>(view.w.window, QString::fromLatin1(key));
        return label ? label->text() : QString();
    };
    // Waiting for a total works here because each one waited for differs from the one shown before
    // it, so old data cannot end the wait early.
    const auto settled = [&](int64_t total) {
        return tarlex::test::processEventsUntil(
            [&] { return view.screen->shown() && view.screen->shown()->total == total; }, 5000);
    };
    // False for a button that is missing as well as for one that is disabled. The check in
    // February proves that month-next exists.
    const auto enabled = [&](const char* key) {
        QWidget* button = shown(view.w.window, QString::fromLatin1(key));
        return button && button->isEnabled();
    };

    // 100 + 1000 + 500 + 2000 for March. February, both as the previous total and after the step
    // back, is 3000 + 40 = 3040.
    ASSERT_TRUE(settled(3600));
    EXPECT_EQ(labelText("expense-total-label"), QStringLiteral("Expenses this month"));
    EXPECT_EQ(labelText("period-title"), QStringLiteral("March 2026"));
    EXPECT_EQ(view.screen->shown()->previousTotal, 3040);
    EXPECT_FALSE(enabled("month-next")) << "the current month has no next one";

    click(shown(view.w.window, QStringLiteral("month-prev")));
    ASSERT_TRUE(settled(3040));
    EXPECT_EQ(labelText("expense-total-label"), QStringLiteral("Expenses in February 2026"));
    EXPECT_TRUE(enabled("month-next"));

    // A filter is dropped with the period.
    click(shown(view.w.window, QStringLiteral("expense-filter-key:rent")));
    EXPECT_EQ(view.screen->filter(), QStringLiteral("key:rent"));
    // Choosing the week while February is shown leads to the week of today, not to one in
    // February: 1000 + 100 = 1100.
    click(shown(view.w.window, QStringLiteral("period-week")));
    ASSERT_TRUE(settled(1100));
    EXPECT_FALSE(view.screen->filter());
    EXPECT_EQ(view.screen->shown()->resolvedPeriod.first, QStringLiteral("2026-03-14"));
    EXPECT_EQ(view.screen->shown()->resolvedPeriod.last, QStringLiteral("2026-03-20"));
    EXPECT_EQ(view.screen->shown()->previousTotal, 500);
    EXPECT_EQ(labelText("expense-total-label"), QStringLiteral("Expenses this week"));
    EXPECT_FALSE(enabled("month-next")) << "the current week has no next one";

    click(shown(view.w.window, QStringLiteral("period-custom")));
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] { return view.screen->shown() && view.screen->shown()->resolvedPeriod.kind == QStringLiteral("custom"); },
        5000));
    EXPECT_EQ(view.screen->query().from, QStringLiteral("2026-03-12")) << "custom starts with the last seven days";
    EXPECT_EQ(view.screen->query().to, QStringLiteral("2026-03-18"));
    // The range is set directly, without the screen's own controls. It holds 3000 + 2000 = 5000,
    // and the 40 of 10 February lies before it.
    view.screen->setQuery({ .from = QStringLiteral("2026-02-15"),
        .period = QStringLiteral("custom"),
        .to = QStringLiteral("2026-03-05") });
    ASSERT_TRUE(settled(5000));
    EXPECT_EQ(view.screen->shown()->previousTotal, 40);
    EXPECT_EQ(labelText("expense-total-label"), QStringLiteral("Expenses in this period"));
    EXPECT_TRUE(labelText("expense-total-previous").startsWith(QStringLiteral("Previous period ")));

    // The ends are reversed, so the range is refused: the screen shows the error and the current
    // month's 3600 with that month's wording.
    view.screen->setQuery({ .from = QStringLiteral("2026-03-05"),
        .period = QStringLiteral("custom"),
        .to = QStringLiteral("2026-03-01") });
    ASSERT_TRUE(settled(3600));
    EXPECT_EQ(labelText("range-error"), QStringLiteral("“From” must not be after “To”"));
    EXPECT_EQ(labelText("expense-total-label"), QStringLiteral("Expenses this month")) << "the month it fell back to";
}

TEST(ExpensesScreen, RightsDecideTheActionsAndTheRepositoryChecksThemAgain)
{
    BackOfficeStore office;
    const QString id = saveExpense(office, "rent", "2026-03-02", 40000);
    // Signed in after the expense was saved and before the screen is built, so the screen has the
    // cashier's rights from the start.
    office.store.signIn(QStringLiteral("cashier"));
    ScreenWindow view(office);
    const ExpenseRights rights = view.screen->rights();
    EXPECT_FALSE(rights.record || rights.voiding || rights.manageCategories);
    EXPECT_EQ(shown(view.w.window, QStringLiteral("kpage-primary")), nullptr);
    ASSERT_NE(listed(view.w.window, id), nullptr);
    EXPECT_FALSE(listed(view.w.window, id)->menu);
    EXPECT_EQ(shown(view.w.window, QStringLiteral("manage-categories")), nullptr);
    // Voiding and adding a category are asked of the repository directly: the hidden buttons are
    // not the only thing that stops them.
    EXPECT_THROW(office.expenses().voidExpense(id, QStringLiteral("duplicate")), ExpenseException);
    EXPECT_THROW(office.expenses().saveCategory(QStringLiteral("Tea")), ExpenseException);
}

TEST(ExpensesScreen, ManagesCategoriesByRenameAndArchive)
{
    BackOfficeStore office;
    const QString paper = office.expenses().saveCategory(QStringLiteral("Stationery"));
    const QString cleaning = office.expenses().saveCategory(QStringLiteral("Cleaning"));
    ScreenWindow view(office);
    click(shown(view.w.window, QStringLiteral("manage-categories")));
    auto* body = shown<ManageCategoriesBody>(view.w.window);
    ASSERT_NE(body, nullptr);
    const auto rowOf = [&](const QString& id) {
        for (const ExpenseCategoryRow& row : office.expenses().categories(true)) {
            if (row.id == id)
                return row;
        }
        return ExpenseCategoryRow {};
    };
    // Each category's row has a button of this name, so the row is found by the category's id
    // first and the button is looked up inside it.
    click(shown(*shown(*body, QStringLiteral("category-") + paper), QStringLiteral("category-rename")));
    ASSERT_EQ(body->editingId(), paper);
    // Trimmed and with case ignored it equals "Cleaning". The refusal leaves the row in editing,
    // which is why the next name can be typed into the same field.
    typeInto(*body, QStringLiteral("category-name"), QStringLiteral("  cLEANING "));
    click(shown(*body, QStringLiteral("category-save")));
    EXPECT_FALSE(body->error().isEmpty()) << "a name another category has is refused";
    EXPECT_EQ(rowOf(paper).name, QStringLiteral("Stationery"));
    typeInto(*body, QStringLiteral("category-name"), QStringLiteral(" Paper "));
    click(shown(*body, QStringLiteral("category-save")));
    EXPECT_EQ(rowOf(paper).name, QStringLiteral("Paper"));
    EXPECT_FALSE(body->editingId());

    // Archiving takes two clicks: the first only marks the category in archivingId, the second
    // confirms and writes.
    click(shown(*shown(*body, QStringLiteral("category-") + cleaning), QStringLiteral("category-archive")));
    ASSERT_EQ(body->archivingId(), cleaning);
    click(shown(*body, QStringLiteral("category-confirm")));
    drainEvents();
    EXPECT_TRUE(rowOf(cleaning).archivedAt);
    EXPECT_EQ(office.expenses().categories().size(), 1u);
    EXPECT_EQ(shown(*body, QStringLiteral("category-") + cleaning), nullptr) << "an archived category leaves the sheet";
    tarlex::testing::saveScreenGrab(view.w.window, QStringLiteral("expenses-categories-en"));
}

TEST(ExpensesScreen, GrabsInArabicAndEnglish)
{
    for (const char* tag : { "en", "ar" }) {
        // A store for each language, because the loop writes expenses and opens a shift; in a
        // shared one the second language would show everything twice.
        BackOfficeStore office;
        saveExpense(office, "rent", "2026-03-18", 250000, QStringLiteral("March rent"));
        saveExpense(office, "power", "2026-03-17", 60000, QStringLiteral("Generator, 10 A"));
        saveExpense(office, "transport", "2026-03-17", 7500);
        office.expenses().voidExpense(
            saveExpense(office, "water", "2026-03-16", 1200, QStringLiteral("Tanker")), QStringLiteral("wrong_amount"));
        // EUR is no part of the rate pair and the draft gives no rate, so the screen lists it
        // apart as unconverted, which the last check looks for.
        ExpenseDraft foreign;
        foreign.categoryKey = QStringLiteral("internet");
        foreign.currencyCode = QStringLiteral("EUR");
        foreign.amountMinor = 2500;
        foreign.spentOn = QStringLiteral("2026-03-10");
        office.expenses().createExpense(foreign);
        const QString shift = office.store.openShift({ { QStringLiteral("IQD"), 10000 } });
        (void)shift;
        ScreenWindow view(office, tag, QSize(1100, 1300));
        tarlex::testing::saveScreenGrab(view.w.window, QStringLiteral("expenses-screen-") + QString::fromLatin1(tag));
        view.screen->openSheet();
        drainEvents();
        tarlex::testing::saveScreenGrab(view.w.window, QStringLiteral("expense-sheet-") + QString::fromLatin1(tag));
        EXPECT_NE(shown(view.w.window, QStringLiteral("expense-unconverted-EUR")), nullptr);
    }
}

// The list's model under Qt's model tester as a month's lines change: a day's label and its
// expenses keep their rows while an expense is voided, another comes and a day goes.
ExpenseListItem dayLine(const char* day)
{
    ExpenseListItem item;
    item.kind = ExpenseListItem::Kind::day;
    item.day = QString::fromLatin1(day);
    item.label = item.day;
    return item;
}

// A voided line has no menu, as in the screen's own rows. Its key in the model is the expense's
// id, whereas a day's label has a key made of "day:" and the date.
ExpenseListItem expenseLine(const char* day, const char* id, bool voided = false)
{
    ExpenseListItem item;
    item.kind = ExpenseListItem::Kind::expense;
    item.day = QString::fromLatin1(day);
    item.row.id = QString::fromLatin1(id);
    item.label = QStringLiteral("Rent");
    item.voided = voided;
    item.menu = !voided;
    return item;
}

TEST(ExpenseListModel, LinesComeGoAndChangeInPlaceUnderTheModelRules)
{
    const std::unique_ptr<ExpenseListModel> model = expenseListModel();
    // Attached before the first rows, so that filling the empty model is checked too. In Fatal
    // mode a broken model rule ends the whole program, not just this test.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    model->setRows({ dayLine("2026-03-03"), expenseLine("2026-03-03", "e3"), dayLine("2026-03-02"),
        expenseLine("2026-03-02", "e2"), expenseLine("2026-03-02", "e1") });
    // The spies start after the first fill, so they count just the two updates that follow.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    // A voided expense stays in its place, without its menu.
    model->setRows({ dayLine("2026-03-03"), expenseLine("2026-03-03", "e3"), dayLine("2026-03-02"),
        expenseLine("2026-03-02", "e2", true), expenseLine("2026-03-02", "e1") });
    // The rows are a label, e3, a label, e2 and e1, so e2 is row 3. A single signal, starting at
    // that row, means the lines before it were left alone.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 3);
    EXPECT_FALSE(model->index(3).data(MenuRole).toBool());
    EXPECT_TRUE(model->index(3).data(VoidedRole).toBool());

    // A new day comes on top, the oldest day goes.
    model->setRows({ dayLine("2026-03-04"), expenseLine("2026-03-04", "e4"), dayLine("2026-03-03"),
        expenseLine("2026-03-03", "e3") });
    EXPECT_EQ(resets.size(), 0) << "a day's label and an expense never share a key";
    // The new label and e4 come in as one block of two rows; the label of the 2nd leaves with e2
    // and e1 as one block of three. The label of the 3rd and its e3 are kept and only move down,
    // from rows 0 and 1 to 2 and 3.
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(model->rowOf(QStringLiteral("e4")), 1);
    EXPECT_EQ(model->rowOf(QStringLiteral("day:2026-03-03")), 2);
    EXPECT_EQ(model->index(1).data(ExpenseIdRole).toString(), QStringLiteral("e4"));
    EXPECT_FALSE(model->index(0).data(ExpenseIdRole).isValid()) << "a day's label names no expense";
    EXPECT_EQ(model->index(0).data(DayRole).toString(), QStringLiteral("2026-03-04"));
}

} // namespace

} // namespace expenses_screen_test
