/*
 * Drives the shift sheets and screens as a user would, by clicks and keys on real widgets, over
 * the fixture's store. Widgets are found by object name, and events are drained after an action so
 * that provider updates and rebuilt parts are in place before the checks. Results are read from
 * the widgets and, where a shift is opened or closed, also from the repository. Several tests
 * change the store or the signed-in user while a screen is up, to show that it follows without
 * being created again. Screens are grabbed along the way in English and Arabic.
 */
#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/store_repository.h"
#include "features/shifts/face/cash_count_entry.h"
#include "features/shifts/face/close_shift_sheet.h"
#include "features/shifts/face/open_shift_sheet.h"
#include "features/shifts/face/shift_elements.h"
#include "features/shifts/face/shift_status_sheet.h"
#include "features/shifts/flow/open_shift_gate.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_figures.h"
#include "features/shifts/view/shift_detail_screen.h"
#include "features/shifts/view/shifts_screen.h"
#include "l10n/gen/app_localizations.h"
#include "shifts_fixture.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/num_pad.h"
#include "ui/controls/state_views.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAbstractItemModelTester>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace shift_screens_test {

namespace {

using namespace tarlex;
using namespace tarlex::shifts;
using tarlex::shifts_test::ShiftStore;
using tarlex::shifts_test::ShiftWindow;
using tarlex::test::drainEvents;

// Drains first, because a sheet may come up after the call that asked for it. Hidden sheets are
// passed over, and null means none is open.
ui::AdaptiveSheet* openSheet(QWidget& window)
{
    drainEvents();
    for (ui::AdaptiveSheet* sheet : window.findChildren<ui::AdaptiveSheet*>())
        if (sheet->isVisible())
            return sheet;
    return nullptr;
}

// The shown widget of that name (a step that was replaced may linger until it is deleted).
template <class W = QWidget> W* named(QWidget& root, const QString& name)
{
    // Visibility is judged relative to the root, so a widget counts even if a window further up is
    // not shown. When the root itself is not visible this test says little, and the first widget
    // of that name is taken. Null therefore means absent or hidden, which is what the checks
    // against nullptr below rely on.
    for (W* found : root.findChildren<W*>(name))
        if (found->isVisibleTo(&root) || !root.isVisible())
            return found;
    return nullptr;
}

// A null widget is recorded as a failure here instead of crashing, but only this helper returns;
// the calling test continues.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    drainEvents();
}

// A button that was not found counts as disabled, so callers can pass the result of a lookup
// straight in.
bool enabled(ui::AppButton* button)
{
    return button && button->isEnabled();
}

// Delivers the key directly to the target, whatever has the focus. A key event starts out accepted
// and is ignored by a widget that does not want it, so false means the key was left for others to
// use.
bool sendKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

// Hidden labels are skipped, so the texts of a step that is not showing do not count. The
// separator keeps the end of one label and the start of the next from reading as one phrase.
QString labelTexts(QWidget& root)
{
    QStringList texts;
    for (QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root))
            texts << label->text();
    return texts.join(QLatin1Char('|'));
}

// The entry does not own the typed texts: it reports a change and shows what it is given back
// through update. Keys are judged by the text they produce where there is one, so digits of other
// scripts work like plain ones.
TEST(CashCountEntry, KeysMoveBetweenCurrenciesAndTypeIntoTheSelectedOne)
{
    ShiftWindow w;
    CashTexts texts;
    CashCountEntry* entry = nullptr;
    int submits = 0;
    CashCountEntryOptions options;
    options.currencies = { QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR") };
    options.label = QStringLiteral("Counted");
    options.onChanged = [&](CashTexts next) {
        // Hands the new texts back to the entry, as an owner has to. The copy keeps the callbacks
        // and currencies and replaces just the texts; without this round trip the next key would
        // build on the old ones.
        texts = next;
        CashCountEntryOptions again = options;
        again.texts = texts;
        entry->update(again);
    };
    options.onSubmit = [&] { ++submits; };
    entry = new CashCountEntry(options, &w.window);
    w.window.show();
    drainEvents();
    // Stepping back from the first currency wraps to the last, and the Tab after it wraps forward
    // to the first again.
    EXPECT_TRUE(sendKey(*entry, Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(entry->selectedCode(), QStringLiteral("EUR"));
    EXPECT_TRUE(sendKey(*entry, Qt::Key_Tab));
    EXPECT_EQ(entry->selectedCode(), QStringLiteral("IQD"));
    // The 5 as a Persian keyboard types it (۵).
    for (const QString key : { QStringLiteral("0"), QStringLiteral("0"), QString(QChar(0x06F5)), QStringLiteral("0") })
        sendKey(*entry, Qt::Key_0, {}, key);
    // Leading zeros collapse as the keys arrive: 0, 0, 5, 0 gives "0", "0", "5", "50". The key
    // code sent was Key_0 each time, so the 5 can only have come from the key's text.
    EXPECT_EQ(texts[QStringLiteral("IQD")], QStringLiteral("50"));
    EXPECT_TRUE(sendKey(*entry, Qt::Key_Period, {}, QStringLiteral("."))); // taken, but dinars have no decimals
    EXPECT_EQ(texts[QStringLiteral("IQD")], QStringLiteral("50"));
    EXPECT_TRUE(sendKey(*entry, Qt::Key_Down));
    // A comma serves as the decimal point, and on an empty text it puts a zero in front: "0." and
    // then "0.5".
    sendKey(*entry, Qt::Key_Comma, {}, QStringLiteral(","));
    sendKey(*entry, Qt::Key_5, {}, QStringLiteral("5"));
    EXPECT_EQ(texts[QStringLiteral("USD")], QStringLiteral("0.5"));
    // An Arabic keyboard's digit (٢) is the digit it is.
    EXPECT_TRUE(sendKey(*entry, Qt::Key_unknown, {}, QString(QChar(0x0662))));
    EXPECT_EQ(texts[QStringLiteral("USD")], QStringLiteral("0.52"));
    EXPECT_TRUE(sendKey(*entry, Qt::Key_Return));
    EXPECT_EQ(submits, 1);
    // A letter is not consumed, so it stays free for whatever else listens to the keyboard.
    EXPECT_FALSE(sendKey(*entry, Qt::Key_A, {}, QStringLiteral("a")));
    click(named(w.window, QStringLiteral("cash-tile-IQD")));
    EXPECT_EQ(entry->selectedCode(), QStringLiteral("IQD"));
    EXPECT_EQ(texts[QStringLiteral("USD")], QStringLiteral("0.52")); // switching never loses a text

    CashCountEntryOptions single;
    single.currencies = { QStringLiteral("IQD") };
    auto* one = new CashCountEntry(single, &w.window);
    // With one currency there is nowhere to move, so Tab is left unhandled and can take the focus
    // onwards.
    EXPECT_FALSE(sendKey(*one, Qt::Key_Tab));
    EXPECT_TRUE(sendKey(*one, Qt::Key_Enter)); // consumed without a submit action
}

// The first list is counted from the start, the second is merely offered. Taking an offer adds the
// currency and selects it, ready for typing.
TEST(OpenShiftSheet, OffersExtraCurrenciesAndReadsEmptyAsZero)
{
    ShiftWindow w;
    std::optional<OpeningFloats> result;
    auto* sheet = new OpenShiftSheet(
        { QStringLiteral("IQD"), QStringLiteral("USD") }, { QStringLiteral("EUR") },
        [&](OpeningFloats floats) { result = floats; }, [] {}, &w.window);
    w.window.show();
    drainEvents();
    sheet->entry()->pressKey(QStringLiteral("7"));
    ASSERT_NE(named(w.window, QStringLiteral("shift-also-count-EUR")), nullptr);
    click(named(w.window, QStringLiteral("shift-also-count-EUR")));
    EXPECT_EQ(sheet->entry()->selectedCode(), QStringLiteral("EUR"));
    // Once taken, the offer must be gone; a button that was removed and one that is just hidden
    // both pass.
    EXPECT_EQ(named(w.window, QStringLiteral("shift-also-count-EUR"))
            ? named(w.window, QStringLiteral("shift-also-count-EUR"))->isVisibleTo(&w.window)
            : false,
        false);
    click(named(w.window, QStringLiteral("shift-open-submit")));
    ASSERT_TRUE(result);
    // USD and EUR were never typed into and still get an entry of zero, so the opening holds a row
    // for each currency on the sheet.
    EXPECT_EQ(*result,
        (OpeningFloats { { QStringLiteral("IQD"), 7 }, { QStringLiteral("USD"), 0 }, { QStringLiteral("EUR"), 0 } }));
}

// The gate opens a shift through its sheet, a day of sales runs, and the close sheet closes it
// with a shortfall; the stored rows are read back.
TEST(ShiftSheets, OpenSellCloseThroughTheSheets)
{
    ShiftStore store;
    ShiftWindow w("en", QSize(1000, 900));
    w.window.show();
    drainEvents();
    // Left empty until the gate answers, which tells "not answered yet" apart from "answered no".
    std::optional<bool> opened;
    ensureOpenShift(&w.window, store.container, {}, [&](bool open) { opened = open; });
    ui::AdaptiveSheet* sheet = openSheet(w.window);
    ASSERT_NE(sheet, nullptr);
    auto* open = named<OpenShiftSheet>(*sheet, QStringLiteral("open-shift-sheet"));
    for (const char* key : { "2", "5", "0", "0", "0" })
        open->entry()->pressKey(QString::fromLatin1(key));
    // The second currency is USD. The keys are whole dollars, so "10" is stored as 1000 cents,
    // while the dinars typed above are stored as they stand.
    open->entry()->select(1);
    for (const char* key : { "1", "0" })
        open->entry()->pressKey(QString::fromLatin1(key));
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("shift-open-sheet-en"));
    click(named(*sheet, QStringLiteral("shift-open-submit")));
    ASSERT_EQ(opened, true);
    const std::optional<ShiftRow> shift = store.shifts().currentOpenShift(QStringLiteral("t1"));
    ASSERT_TRUE(shift);
    EXPECT_EQ(store.shifts().shiftDetail(shift->id)->openingByCurrency(),
        (std::vector<std::pair<QString, int64_t>> {
            { QStringLiteral("IQD"), 25000 }, { QStringLiteral("USD"), 1000 } }));

    store.sell(shift->id, 60000, { ShiftStore::cash(60000, 10000) });
    store.sell(shift->id, 9000, { ShiftStore::other(QStringLiteral("card"), 9000) });
    store.sell(shift->id, 8000, { ShiftStore::cash(3000), ShiftStore::other(QStringLiteral("debt"), 5000) },
        QStringLiteral("partial"));
    store.drawerExpense(shift->id, QStringLiteral("IQD"), 2000);

    // The subscription is held while events are drained, so the provider has its value by the time
    // it is read. The flow below then works with this one copy of the environment.
    const SalesEnv env = *[&] {
        auto sub = store.container.listen(salesEnvProvider, [](const auto*, const auto&) {});
        drainEvents();
        return store.container.read(salesEnvProvider).value();
    }();
    const std::optional<ShiftFigures> figures
        = readShiftFigures(store.shifts(), shift->id, env, store.currencies().pricedCurrencies(QStringLiteral("IQD")));
    ASSERT_TRUE(figures);
    ASSERT_EQ(figures->drawer.size(), 2u);
    // 86,000. The 60,000 is what stayed after 10,000 change, so the change is not taken off again;
    // the card sale and the unpaid 5,000 do not touch the drawer.
    EXPECT_EQ(figures->drawer[0].expectedMinor, 25000 + 60000 + 3000 - 2000);
    EXPECT_EQ(figures->summary.debtMinor, 5000);

    std::optional<bool> closed;
    closeShiftFlow(&w.window, store.container, env, *figures, [&](bool done) { closed = done; });
    sheet = openSheet(w.window);
    ASSERT_NE(sheet, nullptr);
    auto* close = named<CloseShiftSheet>(*sheet, QStringLiteral("close-shift-sheet"));
    // 85,900 counted against 86,000 expected leaves the drawer 100 short.
    for (const char* key : { "8", "5", "9", "0", "0" })
        close->entry()->pressKey(QString::fromLatin1(key));
    // The next step stays locked while USD has no count, even though the dinars are complete.
    EXPECT_FALSE(enabled(named<ui::AppButton>(*sheet, QStringLiteral("shift-close-next"))));
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("shift-close-count-en"));
    close->entry()->select(1);
    close->entry()->pressKey(QStringLiteral("1"));
    close->entry()->pressKey(QStringLiteral("0"));
    ASSERT_TRUE(enabled(named<ui::AppButton>(*sheet, QStringLiteral("shift-close-next"))));
    click(named(*sheet, QStringLiteral("shift-close-next")));
    EXPECT_EQ(close->step(), CloseShiftSheet::Step::review);
    // A shortfall of 100 is small enough to be put down to rounding, so the review shows the hint
    // next to it.
    EXPECT_TRUE(labelTexts(*sheet).contains(QStringLiteral("Shortfall")));
    EXPECT_TRUE(labelTexts(*sheet).contains(QStringLiteral("Probably rounding on the change given.")));
    close->noteField()->setPlainText(QStringLiteral("One note short"));
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("shift-close-review-en"));
    click(named(*sheet, QStringLiteral("shift-close-submit")));
    ASSERT_EQ(close->step(), CloseShiftSheet::Step::done);
    EXPECT_NE(named(*sheet, QStringLiteral("shift-closed-diff")), nullptr);
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("shift-close-done-en"));

    // Read back from the repository, so the checks cover what was stored and not what the sheet
    // displays.
    const std::optional<ShiftDetail> stored = store.shifts().shiftDetail(shift->id);
    EXPECT_EQ(stored->shift.statusKey, QStringLiteral("closed"));
    EXPECT_EQ(stored->shift.notes, QStringLiteral("One note short"));
    ASSERT_EQ(stored->counts.size(), 2u);
    EXPECT_EQ(stored->counts[0].expectedMinor, 86000);
    EXPECT_EQ(stored->counts[0].countedMinor, 85900);
    // Counted minus expected: 85,900 - 86,000.
    EXPECT_EQ(stored->counts[0].varianceMinor, -100);
    EXPECT_EQ(stored->counts[1].countedMinor, 1000);
    // The done step stays up until it is dismissed, and the flow's answer is checked after that.
    click(named(*sheet, QStringLiteral("sheet-secondary")));
    EXPECT_EQ(closed, true);
}

// The sheet works from figures read when it was opened. A sale made between the review and the
// final press makes them out of date, and closing on them would store a wrong expected amount, so
// the shift must stay open and the cashier must get back to the count.
TEST(ShiftSheets, ACloseAgainstAStaleDrawerReturnsToTheCountWithTheNewLines)
{
    ShiftStore store;
    ShiftWindow w("ar", QSize(1000, 900));
    w.window.show();
    const QString shift = store.openShift({ { QStringLiteral("IQD"), 1000 } });
    // Kept for the whole test, so the environment stays live while the sheet is open.
    auto sub = store.container.listen(salesEnvProvider, [](const auto*, const auto&) {});
    drainEvents();
    const SalesEnv env = *store.container.read(salesEnvProvider).value();
    const ShiftFigures figures = *readShiftFigures(store.shifts(), shift, env, { QStringLiteral("USD") });
    closeShiftFlow(&w.window, store.container, env, figures);
    ui::AdaptiveSheet* sheet = openSheet(w.window);
    auto* close = named<CloseShiftSheet>(*sheet, QStringLiteral("close-shift-sheet"));
    // A typed zero is a count, unlike an empty field, so both currencies are complete and the
    // review can be reached.
    close->entry()->pressKey(QStringLiteral("0"));
    close->entry()->select(1);
    close->entry()->pressKey(QStringLiteral("0"));
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("shift-close-count-ar"));
    close->next();
    drainEvents();
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("shift-close-review-ar"));
    // Made behind the open review: the expected 1,000 becomes 1,500.
    store.sell(shift, 500, { ShiftStore::cash(500) });
    close->closeNow();
    drainEvents();
    EXPECT_EQ(close->step(), CloseShiftSheet::Step::count);
    EXPECT_TRUE(close->drawerChanged());
    EXPECT_NE(named(*sheet, QStringLiteral("shift-drawer-changed")), nullptr);
    EXPECT_EQ(store.shifts().shiftDetail(shift)->shift.statusKey, QStringLiteral("open"));
    // The count step now works from the new figures, so the next attempt compares with 1,500.
    EXPECT_EQ(close->preview().front().expectedMinor, 1500);
    tarlex::testing::saveScreenGrab(*sheet, QStringLiteral("shift-close-changed-ar"));
}

// A small shortfall is put down to rounding the change only in a shop whose till rounds cash,
// and only in the currency it rounds; elsewhere it stands as a plain shortfall.
TEST(ShiftSheets, TheRoundingHintNeedsAShopThatRoundsCash)
{
    // Steps of 0 and 1 both mean that cash is not rounded.
    struct Case {
        int64_t step;
        bool hint;
    };
    for (const Case c : { Case { 1, false }, Case { 0, false }, Case { 250, true } }) {
        SCOPED_TRACE(c.step);
        ShiftStore store;
        StoresCompanion rounding;
        // Just this field is set on the companion, so the rest of the seeded store stays as it
        // was. It has to be changed before the environment is read below, since the sheet gets its
        // settings from there.
        rounding.cashRoundingStep = c.step;
        tarlex::testing::changeSeededStore(store.app(), rounding);
        ShiftWindow w("en", QSize(1000, 900));
        w.window.show();
        const QString shift = store.openShift({ { QStringLiteral("IQD"), 10000 }, { QStringLiteral("USD"), 1000 } });
        auto sub = store.container.listen(salesEnvProvider, [](const auto*, const auto&) {});
        drainEvents();
        const SalesEnv env = *store.container.read(salesEnvProvider).value();
        const ShiftFigures figures = *readShiftFigures(store.shifts(), shift, env, { QStringLiteral("USD") });
        closeShiftFlow(&w.window, store.container, env, figures);
        ui::AdaptiveSheet* sheet = openSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        auto* close = named<CloseShiftSheet>(*sheet, QStringLiteral("close-shift-sheet"));
        ASSERT_NE(close, nullptr);
        // 9,500 of 10,000 dinars, a shortfall of 500 and so small enough for the hint.
        for (const char* key : { "9", "5", "0", "0" })
            close->entry()->pressKey(QString::fromLatin1(key));
        // USD 5.00 short of 10.00: as small as the IQD shortfall, in a currency no till rounds.
        close->entry()->select(1);
        close->entry()->pressKey(QStringLiteral("5"));
        drainEvents();
        // Counts hints on show, not hints that exist, because a hidden one is still a child of the
        // sheet.
        const auto hints = [&] {
            int shown = 0;
            for (QWidget* hint : sheet->findChildren<QWidget*>(QStringLiteral("variance-hint")))
                shown += hint->isVisibleTo(sheet) ? 1 : 0;
            return shown;
        };
        EXPECT_EQ(hints(), c.hint ? 1 : 0) << "on the count";
        click(named(*sheet, QStringLiteral("shift-close-next")));
        ASSERT_EQ(close->step(), CloseShiftSheet::Step::review);
        const QString texts = labelTexts(*sheet);
        // One shortfall for each currency: the missing hint must not take the shortfall itself
        // away, and the hint must not replace it.
        EXPECT_EQ(texts.count(QStringLiteral("Shortfall")), 2) << texts.toStdString();
        EXPECT_EQ(texts.contains(QStringLiteral("Probably rounding on the change given.")), c.hint)
            << texts.toStdString();
        EXPECT_EQ(hints(), c.hint ? 1 : 0) << "the USD drawer is never rounded";
    }
}

// The sheet hides another cashier's amounts behind a note and keeps closing locked. When a manager
// signs in, the same sheet has to switch to the full view by itself.
TEST(ShiftStatusSheet, ACashierSeesOnlyTheNoteOnAnotherCashiersShift)
{
    ShiftStore store;
    // The shift must be opened under the second cashier so that it belongs to them; the first one
    // then signs in to look at it.
    store.signIn(QStringLiteral("cashier2"));
    const QString shift = store.openShift({ { QStringLiteral("IQD"), 1000 } });
    store.signIn(QStringLiteral("cashier"));
    ShiftWindow w;
    auto* layout = new QVBoxLayout(&w.window);
    auto* sheet = new ShiftStatusSheet(store.container, shift, {}, {}, &w.window);
    layout->addWidget(sheet);
    w.window.show();
    drainEvents();
    drainEvents();
    EXPECT_NE(named(*sheet, QStringLiteral("shift-other-user")), nullptr);
    EXPECT_EQ(named(*sheet, QStringLiteral("shift-drawer")), nullptr);
    EXPECT_FALSE(enabled(named<ui::AppButton>(*sheet, QStringLiteral("shift-sheet-close"))));

    store.signIn(QStringLiteral("manager"));
    drainEvents();
    EXPECT_EQ(named(*sheet, QStringLiteral("shift-other-user")), nullptr);
    EXPECT_NE(named(*sheet, QStringLiteral("shift-drawer")), nullptr);
    EXPECT_TRUE(enabled(named<ui::AppButton>(*sheet, QStringLiteral("shift-sheet-close"))));
    EXPECT_EQ(named(*sheet, QStringLiteral("shift-credit")), nullptr);
}

// One screen goes through three states: shifts switched off, none running, and one running. Each
// change is made in the store, so the screen has to notice it by itself.
TEST(ShiftsScreen, ShowsOffNoneAndRunningWithGrabs)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ShiftStore store;
        store.signIn(QStringLiteral("owner"));
        // Switched off before the screen is built, so the first thing it shows is the off state.
        store.setShiftsEnabled(false);
        ShiftWindow w(tag);
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new ShiftsScreen(store.container, nullptr, &w.window);
        layout->addWidget(screen);
        w.window.show();
        drainEvents();
        drainEvents();
        ASSERT_NE(named(*screen, QStringLiteral("shifts-off")), nullptr);
        EXPECT_NE(named(*screen, QStringLiteral("shifts-open-settings")), nullptr);
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("shifts-off-") + QString::fromLatin1(tag));

        store.setShiftsEnabled(true);
        drainEvents();
        ASSERT_NE(named(*screen, QStringLiteral("no-shift")), nullptr);
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("shifts-none-") + QString::fromLatin1(tag));

        const QString shift = store.openShift({ { QStringLiteral("IQD"), 25000 }, { QStringLiteral("USD"), 500 } });
        store.sell(shift, 60000, { ShiftStore::cash(60000, 10000) });
        store.drawerExpense(shift, QStringLiteral("IQD"), 2000);
        drainEvents();
        drainEvents();
        // Read for the failure message alone, to tell a provider without a shift from a screen
        // that has not caught up with it.
        const auto running = store.container.read(currentShiftProvider);
        ASSERT_NE(named(*screen, QStringLiteral("running-shift-card")), nullptr)
            << running.hasValue() << (running.hasValue() && running.value() ? " open" : " none") << running.hasError()
            << (named(*screen, QStringLiteral("no-shift")) ? "no-shift" : "")
            << (named(*screen, QStringLiteral("shifts-loading")) ? "loading" : "")
            << (named<ui::LoadingView>(*screen, QString()) ? " a loading view" : "");
        EXPECT_TRUE(enabled(named<ui::AppButton>(*screen, QStringLiteral("shift-card-close"))));
        EXPECT_NE(named(*screen, QStringLiteral("drawer-line-IQD")), nullptr);
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("shifts-open-") + QString::fromLatin1(tag));
    }
}

// The 26 shifts fill one page of 25 and leave one for the second. The history runs from newest to
// oldest, and a cashier's history holds just their own shifts.
TEST(ShiftsScreen, PagesTheHistoryAndKeepsACashiersOwn)
{
    ShiftStore store;
    // Start times are an hour apart and rise with the number, which makes old00 the oldest. It is
    // also the only one that belongs to the first cashier, so one row serves both checks.
    for (int i = 0; i < 26; ++i) {
        CashierShiftsCompanion row
            = CashierShiftsCompanion::insert(QStringLiteral("old%1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("s1"), i == 0 ? QStringLiteral("cashier") : QStringLiteral("cashier2"),
                QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i * 3'600'000, Qt::UTC));
        row.statusKey = QStringLiteral("closed");
        insert(store.app().db(), store.app().cashierShifts(), row);
    }
    store.signIn(QStringLiteral("manager"));
    ShiftWindow w;
    auto* layout = new QVBoxLayout(&w.window);
    auto* screen = new ShiftsScreen(store.container, nullptr, &w.window);
    layout->addWidget(screen);
    w.window.show();
    drainEvents();
    drainEvents();
    ASSERT_TRUE(screen->lastPage());
    EXPECT_EQ(screen->lastPage()->total, 26);
    EXPECT_NE(named(*screen, QStringLiteral("shift-pager")), nullptr);
    // Pages are counted from one, so this is the last page, holding the single oldest shift.
    screen->goTo(2);
    drainEvents();
    drainEvents();
    EXPECT_EQ(screen->lastPage()->page, 2);
    ASSERT_EQ(screen->lastPage()->items.size(), 1u);
    EXPECT_EQ(screen->lastPage()->items.front().shift.id, QStringLiteral("old00"));

    // The user changes while page two is showing, a page the cashier's single shift does not have.
    // The total must shrink to one and the pager must go.
    store.signIn(QStringLiteral("cashier"));
    drainEvents();
    drainEvents();
    EXPECT_EQ(screen->lastPage()->total, 1);
    EXPECT_EQ(named(*screen, QStringLiteral("shift-pager")), nullptr);
}

// The history's rows: each shift's variance is a badge (balanced, short or over, running while
// it has no count), at the end of a table line or at the end of a card's headline; a click on a
// row, or Return on the row the keys are on, opens that shift.
TEST(ShiftsScreen, TheHistoryShowsEachVarianceAndOpensAShiftByAClickOrTheKeys)
{
    // The window's width decides the form: 1100 pixels gives the table, 500 gives cards.
    struct Case {
        QSize size;
        bool cards;
    };
    for (const Case& c : { Case { QSize(1100, 860), false }, Case { QSize(500, 860), true } }) {
        SCOPED_TRACE(c.cards ? "cards" : "table");
        ShiftStore store;
        for (int i = 0; i < 3; ++i) {
            CashierShiftsCompanion row = CashierShiftsCompanion::insert(QStringLiteral("s%1").arg(i),
                QStringLiteral("s1"), QStringLiteral("cashier"),
                QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i * 3'600'000, Qt::UTC));
            row.statusKey = QStringLiteral("closed");
            insert(store.app().db(), store.app().cashierShifts(), row);
        }
        // s2 gets no count row. Although its status is closed, the missing count is what makes its
        // badge say it is still running.
        store.app().db().execute(QStringLiteral(
            "INSERT INTO shift_cash_counts (shift_id, currency_code, opening_minor, expected_minor, counted_minor,"
            " variance_minor) VALUES ('s0', 'IQD', 0, 10000, 10000, 0), ('s1', 'IQD', 0, 10000, 9500, -500)"));
        store.signIn(QStringLiteral("owner"));
        // No routes are needed, because the test looks at the current location and not at a page
        // built for it.
        app_state::Router router({}, app_state::Location::parse(QStringLiteral("/shifts")));
        ShiftWindow w("en", c.size);
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new ShiftsScreen(store.container, &router, &w.window);
        layout->addWidget(screen);
        w.window.show();
        drainEvents();
        drainEvents();
        auto* list = named<ui::ColumnList>(*screen, QStringLiteral("shift-history-list"));
        ASSERT_NE(list, nullptr);
        // Checks the model's answers against Qt's rules now and whenever it changes while the test
        // runs. A breach aborts the run at the point where it happens.
        QAbstractItemModelTester tester(list->view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(list->showsCards(), c.cards);
        ASSERT_EQ(list->model().rowCount(), 3);
        const AppLocalizations texts = ui::catalogueOf(list);
        // The variance sits in a different column in each form: second on a card, fourth in the
        // table.
        const int variance = c.cards ? 1 : 3;
        EXPECT_EQ(list->columns()[size_t(variance)].label, texts.shiftsVariance());
        // An empty text means the badge shows a formatted amount, for which just the figure is
        // checked.
        struct Expected {
            QString key;
            ui::StatusTone tone;
            QString text;
        };
        // Newest first, the reverse of the order of insertion. The middle tone comes from the same
        // function the rules use, so this test does not fix a limit of its own.
        const Expected expected[] {
            { QStringLiteral("s2"), ui::StatusTone::pending, texts.shiftsRunningBadge() },
            { QStringLiteral("s1"), varianceTone(-500, 10000), QString() },
            { QStringLiteral("s0"), ui::StatusTone::ok, texts.shiftsMatches() },
        };
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            const ui::ColumnRow& shown = *list->model().itemAt(row);
            EXPECT_EQ(shown.key, expected[row].key);
            // A cell holds lines and a line holds pieces; the badge must be the first piece of the
            // first line.
            const ui::CellPiece& badge = shown.cells[size_t(variance)].front().front();
            EXPECT_EQ(badge.kind, ui::CellPiece::Kind::badge);
            EXPECT_EQ(badge.tone, expected[row].tone);
            if (!expected[row].text.isEmpty()) {
                EXPECT_EQ(badge.text, expected[row].text);
            } else {
                EXPECT_TRUE(badge.text.contains(QStringLiteral("500"))) << badge.text.toStdString();
            }
        }
        EXPECT_TRUE(list->model().index(0).data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("—")))
            << "the running shift's amounts are dashes";
        tarlex::testing::saveScreenGrab(w.window,
            QStringLiteral("shifts-history-") + (c.cards ? QStringLiteral("cards") : QStringLiteral("table")));

        // The rectangle is given in the viewport's coordinates, so the click has to go to the
        // viewport and not to the view around it. Row 1 is s1.
        const QRect second = list->view()->visualRect(list->model().index(1));
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        drainEvents();
        EXPECT_EQ(router.currentLocation(), app_state::Routes::shift(QStringLiteral("s1")));
        // Back to the history, so that the key press below starts from the list's own location.
        router.pop();
        drainEvents();

        // Looked up again, because the list found earlier may have been replaced since.
        list = named<ui::ColumnList>(*screen, QStringLiteral("shift-history-list"));
        ASSERT_NE(list, nullptr);
        // The End key moves to the last row, the oldest shift s0. The click had opened s1, so the
        // location shows which of the two worked.
        list->view()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list->view(), Qt::Key_End);
        QTest::keyClick(list->view(), Qt::Key_Return);
        drainEvents();
        EXPECT_EQ(router.currentLocation(), app_state::Routes::shift(QStringLiteral("s0")));
    }
}

// One screen is kept through three situations: the shift running, the shift closed, and a user who
// may not see it.
TEST(ShiftDetailScreen, ShowsTheRunningAndTheClosedShift)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ShiftStore store;
        const QString shift = store.openShift({ { QStringLiteral("IQD"), 25000 } });
        store.sell(shift, 60000, { ShiftStore::cash(60000, 10000) });
        store.drawerExpense(shift, QStringLiteral("IQD"), 2000);
        ShiftWindow w(tag, QSize(1200, 900));
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new ShiftDetailScreen(store.container, nullptr, shift, &w.window);
        layout->addWidget(screen);
        w.window.show();
        drainEvents();
        drainEvents();
        ASSERT_NE(named(*screen, QStringLiteral("shift-report")), nullptr);
        EXPECT_NE(named(*screen, QStringLiteral("shift-expenses-IQD")), nullptr);
        EXPECT_NE(named(*screen, QStringLiteral("shift-expected-IQD")), nullptr);
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("shift-detail-open-") + QString::fromLatin1(tag));

        // Closed through the repository and not through the screen, which has to pick up the
        // change and add the counted amount. The expenses must still be listed after the close.
        store.shifts().closeShift(shift, { { QStringLiteral("IQD"), 73000, 72000, -1000 } }, QStringLiteral("short"));
        drainEvents();
        drainEvents();
        EXPECT_NE(named(*screen, QStringLiteral("shift-counted-IQD")), nullptr);
        EXPECT_NE(named(*screen, QStringLiteral("shift-expenses-IQD")), nullptr);
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("shift-detail-closed-") + QString::fromLatin1(tag));

        store.signIn(QStringLiteral("cashier2"));
        drainEvents();
        drainEvents();
        // A shift the signed-in user may not view is presented as not found, so the screen does
        // not reveal that it exists.
        EXPECT_NE(named(*screen, QStringLiteral("shift-not-found")), nullptr);
    }
}

} // namespace

} // namespace shift_screens_test
