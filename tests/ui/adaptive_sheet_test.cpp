/*
 * Opens sheets over a plain top-level window and checks where their parts stand, how they answer
 * input, where the focus goes and what result comes back. Small factories supply the window, a
 * content block of known height and action buttons that close the sheet with their own text, so
 * that expected places can be worked out by hand. Closing takes effect over a turn of events: the
 * checks on a closed sheet, and the opening of the next one in the same window, come after
 * endOfTurn(). Where a QRect's right() or bottom() is used as an edge, one is added, since Qt
 * returns the last pixel inside.
 */
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace adaptive_sheet_test {

namespace {

using namespace tarlex::ui;

// Qt does not deliver deferred deletions from plain event processing outside a running event loop,
// so they are sent here by type, after the other events. The tests that expect a QPointer to have
// become null rely on this second step.
void endOfTurn()
{
    tarlex::test::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Theme and reduced motion are set before the window is shown and before a sheet opens on it,
// because the tests read places and sizes straight after opening. The caller owns the window, and
// a sheet still open goes with it as its child.
std::unique_ptr<QWidget> makeWindow(QSize size, const TarlexTheme& theme = TarlexTheme::light())
{
    auto window = std::make_unique<QWidget>();
    applyTheme(*window, theme);
    setReduceMotion(*window, true);
    window->resize(size);
    window->show();
    return window;
}

// The fixed height makes the panel's height predictable: 252 of content between two paddings of 24
// gives a panel of 300. The width is left to the sheet.
QWidget* block(QWidget& parent, int height)
{
    auto* label = new QLabel(QStringLiteral("Content"), &parent);
    label->setObjectName(QStringLiteral("sheet-body"));
    label->setFixedHeight(height);
    return label;
}

// Everything but the builder keeps its default, so a test sets just the options it is about. The
// height is captured by value because the builder outlives this call.
AdaptiveSheetOptions withContent(int height)
{
    AdaptiveSheetOptions options;
    options.builder = [height](QWidget& parent, AdaptiveSheet&) { return block(parent, height); };
    return options;
}

// Returns a factory for the sheet's action list, not a button. The one text serves as label, as
// object name for findChild and as the result the sheet closes with, so clicking "save" must
// deliver "save". The sheet is the connection's context, which ends the connection with it.
auto button(const QString& text)
{
    return [text](QWidget& parent, AdaptiveSheet& sheet) {
        auto* b = new QPushButton(text, &parent);
        b->setObjectName(text);
        QObject::connect(b, &QPushButton::clicked, &sheet, [&sheet, text] { sheet.close(text); });
        return b;
    };
}

// The two widths stand on either side of the limit: 599 gives the bottom sheet, 600 the dialog.
TEST(AdaptiveSheet, FormIsChosenByTheWindowWidthOnce)
{
    for (const int width : { 599, 600 }) {
        SCOPED_TRACE(width);
        auto window = makeWindow({ width, 700 });
        AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), withContent(100));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->compact(), width < 600);
        // Widening the window past the limit must leave an open sheet in the form it started with;
        // a sheet that chose again here would turn the 599 case into a dialog.
        window->resize(1200, 700);
        EXPECT_EQ(sheet->compact(), width < 600);
        if (sheet->compact()) {
            // In a window 700 high the last row of pixels is 699, so the panel touches the bottom
            // edge.
            EXPECT_EQ(sheet->panelGeometry().bottom(), 699);
            EXPECT_LE(sheet->panelGeometry().width(), 640);
        }
        sheet->close();
        endOfTurn();
    }
}

// Compares a sheet without a title, whose content starts right at the padding of 24, with a titled
// one, whose content moves below the title row. The first is closed and deleted before the second
// opens in the same window.
TEST(AdaptiveSheet, TitleRowCloseButtonAndContentPadding)
{
    auto window = makeWindow({ 900, 700 });
    AdaptiveSheet* bare = showAdaptiveSheet(window.get(), withContent(80));
    EXPECT_EQ(bare->findChild<QWidget*>(QStringLiteral("sheet-close")), nullptr);
    EXPECT_EQ(bare->content()->mapTo(bare->panel(), QPoint(0, 0)).y(), 24);
    EXPECT_EQ(bare->content()->mapTo(bare->panel(), QPoint(0, 0)).x(), 24);
    bare->close();
    endOfTurn();

    AdaptiveSheetOptions titled = withContent(80);
    titled.title = QStringLiteral("Edit customer");
    // Starts with a value on purpose: it can be empty at the end only if the callback ran and was
    // handed no value, which is how closing without an answer is told.
    std::optional<QVariant> result = QVariant(1);
    AdaptiveSheet* sheet
        = showAdaptiveSheet(window.get(), titled, [&](std::optional<QVariant> value) { result = value; });
    auto* close = sheet->findChild<QWidget*>(QStringLiteral("sheet-close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
    const QWidget* title = sheet->findChild<QWidget*>(QStringLiteral("sheet-title"));
    EXPECT_EQ(title->mapTo(sheet->panel(), QPoint(0, 0)), QPoint(24, 24));
    // Nothing between the title row's 12 and the content.
    EXPECT_EQ(sheet->content()->mapTo(sheet->panel(), QPoint(0, 0)).y(),
        std::max(title->geometry().bottom() + 1, close->geometry().bottom() + 1) + 12);
    QTest::mouseClick(close, Qt::LeftButton);
    endOfTurn();
    EXPECT_FALSE(result.has_value());
}

// The maximum width of 380 is narrow enough that the length of the first label decides between one
// row and two. The same second button is used in both cases, so its place shows what the first one
// did to the layout.
TEST(AdaptiveSheet, DialogActionsWrapOnlyWhenTheyDoNotFit)
{
    struct Case {
        const char* name;
        QString longText;
        bool wraps;
    };
    const std::vector<Case> cases {
        { "short buttons share one row", QStringLiteral("keep"), false },
        { "a long button starts a second run", QStringLiteral("Keep the current opening balance and continue"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow({ 700, 700 });
        AdaptiveSheetOptions options = withContent(80);
        options.maxWidth = 380;
        options.actions = { button(c.longText), button(QStringLiteral("Cancel the whole thing now")) };
        AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), options);
        auto* first = sheet->findChild<QPushButton*>(c.longText);
        auto* second = sheet->findChild<QPushButton*>(QStringLiteral("Cancel the whole thing now"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const int panelWidth = sheet->panel()->width();
        // The last button ends 24 from the panel's right edge in both cases, so the runs are lined
        // up at the end and not at the start.
        EXPECT_EQ(second->geometry().right() + 1, panelWidth - 24);
        if (c.wraps) {
            // The gap between two runs is the same 8 as between two buttons in a row. One is taken
            // off because bottom() is itself still a pixel of the first button.
            EXPECT_EQ(second->y() - first->geometry().bottom() - 1, 8);
            EXPECT_EQ(first->geometry().right() + 1, panelWidth - 24);
        } else {
            // Sharing a row means equal tops, with the 8 now measured sideways.
            EXPECT_EQ(first->y(), second->y());
            EXPECT_EQ(second->x() - first->geometry().right() - 1, 8);
        }
        // The panel grows with the second run and keeps 24 under the last one.
        EXPECT_EQ(sheet->panel()->height() - (second->geometry().bottom() + 1), 24);
        tarlex::testing::saveScreenGrab(*window, QStringLiteral("sheet-actions-wrap-%1").arg(c.wraps));
        sheet->close();
        endOfTurn();
    }
}

// Runs the same two actions in both forms: 500 wide gives the bottom sheet, 900 the dialog. The
// click at the end also checks that a button's value reaches the callback in each form.
TEST(AdaptiveSheet, ActionsStackOnTheBottomSheetAndLineUpAtTheEndOfTheDialog)
{
    for (const int width : { 500, 900 }) {
        SCOPED_TRACE(width);
        auto window = makeWindow({ width, 700 });
        AdaptiveSheetOptions options = withContent(80);
        options.actions = { button(QStringLiteral("save")), button(QStringLiteral("cancel")) };
        std::optional<QVariant> result;
        AdaptiveSheet* sheet
            = showAdaptiveSheet(window.get(), options, [&](std::optional<QVariant> value) { result = value; });
        auto* save = sheet->findChild<QPushButton*>(QStringLiteral("save"));
        auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("cancel"));
        ASSERT_NE(save, nullptr);
        ASSERT_NE(cancel, nullptr);
        const int panelWidth = sheet->panel()->width();
        if (sheet->compact()) {
            // Stacked buttons take the whole width between the paddings, 24 on each side, which
            // makes 48.
            EXPECT_EQ(save->width(), panelWidth - 48);
            EXPECT_EQ(cancel->y() - save->geometry().bottom() - 1, 8);
            EXPECT_EQ(save->x(), 24);
        } else {
            EXPECT_EQ(save->y(), cancel->y());
            EXPECT_EQ(cancel->x() - save->geometry().right() - 1, 8);
            EXPECT_EQ(cancel->geometry().right() + 1, panelWidth - 24);
        }
        EXPECT_EQ(sheet->panel()->height() - (cancel->geometry().bottom() + 1), 24);
        tarlex::testing::saveScreenGrab(*window, QStringLiteral("sheet-actions-%1").arg(width));
        save->click();
        endOfTurn();
        // Asserted before the value is read, since reading an empty optional through the arrow is
        // undefined.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->toString(), QStringLiteral("save"));
    }
}

// Checks that the uneven insets, dialogTopInset() above and 12 below, do not push the dialog off
// the window's centre while there is room for it.
TEST(AdaptiveSheet, DialogIsCentredOnTheWindowWithinItsInsets)
{
    auto window = makeWindow({ 900, 800 });
    AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), withContent(252));
    const double top = sheet->dialogTopInset();
    EXPECT_GE(top, 24);
    const QRect panel = sheet->panelGeometry();
    // The sum below uses 300 as a plain number, so a panel of another height has to stop the test
    // here.
    ASSERT_EQ(panel.height(), 300); // 24 + 252 + 24
    const double free = 800 - top - 12 - 300;
    // The inset cancels out of this sum. With a top inset of 24 the free height is 800 - 24 - 12 -
    // 300 = 464; less the 12 by which the insets differ it is 452, half of that is 226, and 24 +
    // 226 = 250, the same as (800 - 300) / 2.
    EXPECT_EQ(panel.top(), static_cast<int>(std::lround(top + (free - (top - 12)) / 2)));
    // No maximum width is set here, so 560 is the default one and the left edge stands at 170.
    EXPECT_EQ(panel.left(), (900 - 560) / 2);
    EXPECT_EQ(panel.width(), 560);
    sheet->close();
    endOfTurn();
}

// With 2000 of content in a window 360 high there is no room left to centre in: the panel fills
// the space from the top inset down to 12 above the bottom edge, so its end is at 348.
TEST(AdaptiveSheet, ShortWindowKeepsTheDialogBetweenItsInsets)
{
    auto window = makeWindow({ 700, 360 });
    AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), withContent(2000));
    const QRect panel = sheet->panelGeometry();
    EXPECT_EQ(panel.top(), static_cast<int>(std::lround(sheet->dialogTopInset())));
    EXPECT_EQ(panel.bottom() + 1, 360 - 12);
    // The content scrolls instead of growing the dialog.
    EXPECT_LT(sheet->findChild<QWidget*>(QStringLiteral("sheet-scroll"))->height(), 2000);
    tarlex::testing::saveScreenGrab(*window, QStringLiteral("sheet-dialog-short-window"));
    sheet->close();
    endOfTurn();
}

// Tries both ways of leaving without an answer, a click on the barrier and Escape, on one sheet.
// With dismissal turned off neither may close it.
TEST(AdaptiveSheet, TappingOutsideClosesOnlyWhenDismissible)
{
    for (const bool dismissible : { true, false }) {
        SCOPED_TRACE(dismissible);
        auto window = makeWindow({ 900, 700 });
        AdaptiveSheetOptions options = withContent(80);
        options.isDismissible = dismissible;
        // Becomes true only for a callback without a value, so a close that carried an answer
        // would not count as a dismissal.
        bool closed = false;
        QPointer<AdaptiveSheet> sheet
            = showAdaptiveSheet(window.get(), options, [&](std::optional<QVariant> value) { closed = !value; });
        // The point (5, 5) lies in the window's corner, well away from the centred panel, so the
        // click lands on the barrier.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(sheet, Qt::Key_Escape);
        endOfTurn();
        EXPECT_EQ(closed, dismissible);
        // The guarded pointer shows that a dismissed sheet is really deleted, not just hidden.
        EXPECT_EQ(sheet.isNull(), dismissible);
    }
}

// A mouse event at `global` on the screen, wherever the target has moved to by then.
void sendMouse(QWidget* target, QEvent::Type type, QPoint global, quint64 time)
{
    // The panel moves under the pointer while it is dragged. A local position kept from the press
    // would therefore shift along with the panel, so it is worked out anew from the screen
    // position for each event.
    const QPoint pos = target->mapFromGlobal(global);
    // On release the set of buttons still held is empty, as Qt reports it after the last button
    // goes up.
    QMouseEvent event(type, QPointF(pos), QPointF(global), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // The given time makes the speed of a pull part of the test case rather than of how fast the
    // machine runs the test.
    event.setTimestamp(time);
    QApplication::sendEvent(target, &event);
}

// Distance and speed are varied separately. The slow pull covers 40 pixels in 400 ms, 100 a
// second, and stays; the flick covers just 60 but in 40 ms, 1500 a second, and closes; 180 in 800
// ms is slow too, 225 a second, and closes by its distance.
TEST(AdaptiveSheet, DraggingTheBottomSheetDownClosesItOnlyFarOrFastEnough)
{
    struct Case {
        const char* name;
        bool dismissible;
        int distance;
        quint64 milliseconds;
        bool closes;
    };
    const std::vector<Case> cases {
        { "a short slow pull settles back", true, 40, 400, false },
        { "a pull past half the height closes", true, 180, 800, true },
        { "a quick flick closes", true, 60, 40, true },
        { "a sheet that cannot be dismissed stays put", false, 200, 400, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow({ 500, 700 });
        AdaptiveSheetOptions options = withContent(200);
        options.isDismissible = c.dismissible;
        bool closed = false;
        QPointer<AdaptiveSheet> sheet
            = showAdaptiveSheet(window.get(), options, [&](std::optional<QVariant> value) { closed = !value; });
        ASSERT_TRUE(sheet->compact());
        QWidget* panel = sheet->panel();
        const int restingTop = panel->y();
        // A pull may be at most as long as the panel is high; a longer one would no longer test
        // what the case names.
        ASSERT_LT(c.distance, panel->height() + 1);
        // Taken once, in screen coordinates, before the panel moves; the later points are all
        // counted from it.
        const QPoint handle = panel->mapToGlobal(QPoint(panel->width() / 2, 14));
        sendMouse(panel, QEvent::MouseButtonPress, handle, 1000);
        // The pull comes in two equal steps at an even speed, so the panel is seen to follow a
        // movement and not one jump.
        sendMouse(panel, QEvent::MouseMove, handle + QPoint(0, c.distance / 2), 1000 + c.milliseconds / 2);
        sendMouse(panel, QEvent::MouseMove, handle + QPoint(0, c.distance), 1000 + c.milliseconds);
        // The place is compared only while the sheet is open. A sheet that cannot be dismissed
        // must not give way at all, even during the pull.
        if (!sheet.isNull() && !closed) {
            EXPECT_EQ(panel->y(), restingTop + (c.dismissible ? c.distance : 0)) << "the panel follows the pull";
        }
        // Released where the last move ended, 10 ms later, so the release adds no distance of its
        // own.
        sendMouse(panel, QEvent::MouseButtonRelease, handle + QPoint(0, c.distance), 1000 + c.milliseconds + 10);
        endOfTurn();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(sheet.isNull(), c.closes);
        if (!sheet.isNull()) {
            // A pull that did not close must leave no offset behind once the sheet has settled.
            EXPECT_EQ(sheet->panel()->y(), restingTop);
            sheet->close();
            endOfTurn();
        }
    }
}

// The page's button holds the focus before the sheet opens. It is both the place Tab must not
// reach while the sheet is up and the place the focus must return to afterwards.
TEST(AdaptiveSheet, TabGoesRoundTheSheetAndNeverToThePageBelow)
{
    for (const int width : { 500, 900 }) {
        SCOPED_TRACE(width);
        auto window = makeWindow({ width, 700 });
        auto* pageButton = new QPushButton(QStringLiteral("Page"), window.get());
        pageButton->setFocusPolicy(Qt::StrongFocus);
        pageButton->show();
        // QApplication::focusWidget() is null while none of the program's windows is active, so
        // the window has to be exposed and made active before the focus is set and read.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        pageButton->setFocus(Qt::OtherFocusReason);
        AdaptiveSheetOptions options = withContent(80);
        options.actions = { button(QStringLiteral("save")), button(QStringLiteral("cancel")) };
        AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), options);
        auto* save = sheet->findChild<QPushButton*>(QStringLiteral("save"));
        auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("cancel"));
        // Whether a push button takes the focus by Tab depends on the platform's settings, so both
        // are made Tab stops explicitly.
        for (QPushButton* b : { save, cancel }) {
            b->setFocusPolicy(Qt::StrongFocus);
        }
        std::vector<QWidget*> visited;
        // Six presses are more than the two actions need, so the round has to start again inside
        // the sheet. Each stop is checked, since the focus could leave for the page and come back
        // unnoticed.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(QApplication::focusWidget());
            EXPECT_TRUE(sheet->isAncestorOf(visited.back()));
        }
        EXPECT_NE(std::find(visited.begin(), visited.end(), save), visited.end());
        EXPECT_NE(std::find(visited.begin(), visited.end(), cancel), visited.end());
        // The way back is a path of its own and could leave the sheet even where Tab does not.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
        sheet->close();
        endOfTurn();
        EXPECT_EQ(QApplication::focusWidget(), pageButton) << "closing hands the focus back";
    }
}

// A sheet opened with the keys on itself (its content puts them nowhere): the first Tab goes to
// its content's first control, not to the header's close button, which is made first; the close
// button is the last stop, reached by Shift+Tab from the first control.
TEST(AdaptiveSheet, TheFirstTabGoesIntoTheContentAndTheCloseButtonComesLast)
{
    // Run in a left-to-right and a right-to-left language, because the order of the stops must not
    // depend on the side the close button stands on.
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        const TarlexTheme theme
            = TarlexTheme::forLocale(TarlexSurface::light, tarlex::AppLocale::fromTag(QString::fromLatin1(tag)));
        auto window = makeWindow({ 900, 700 }, theme);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        AdaptiveSheetOptions options;
        options.title = QStringLiteral("Write off");
        options.builder = [](QWidget& parent, AdaptiveSheet&) -> QWidget* {
            auto* body = new QWidget(&parent);
            auto* field = new QPushButton(QStringLiteral("Quantity"), body);
            field->setObjectName(QStringLiteral("first"));
            field->setFocusPolicy(Qt::StrongFocus);
            return body;
        };
        options.actions = { button(QStringLiteral("save")) };
        AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), options);
        sheet->findChild<QPushButton*>(QStringLiteral("save"))->setFocusPolicy(Qt::StrongFocus);
        // No Tab stop of its own, as the program's scroll input makes every plain scroll area.
        sheet->findChild<QWidget*>(QStringLiteral("sheet-scroll"))->setFocusPolicy(Qt::NoFocus);
        endOfTurn();
        // The premise of the test: nothing in the content took the focus on opening, so the first
        // Tab starts from the sheet itself.
        ASSERT_EQ(QApplication::focusWidget(), sheet);
        // An empty name stands for no focus at all, so a lost focus shows up as a failed
        // comparison.
        const auto keys
            = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        // The round is first, save, sheet-close and then first again. Tab enters at first;
        // Shift+Tab wraps back to sheet-close and then reaches save; two more Tabs pass over
        // sheet-close and end at first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(keys(), QStringLiteral("first"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(keys(), QStringLiteral("sheet-close"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(keys(), QStringLiteral("save"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(keys(), QStringLiteral("first"));
        sheet->close();
        endOfTurn();
    }
}

// The answer of a sheet or a confirmation often rebuilds the page (a removed cart line takes
// its control along): the focus then goes back into the page, never nowhere, so that the
// page's keys still arrive.
TEST(AdaptiveSheet, TheFocusComesBackToThePageWhenTheAnswerRebuiltItsControl)
{
    // Opens a sheet and answers it at once by a click on its action; `answered` runs from the
    // result callback, while the sheet is closing.
    const auto openSheet = [](QWidget& window, std::function<void()> answered) {
        AdaptiveSheetOptions options = withContent(80);
        options.actions = { button(QStringLiteral("save")) };
        AdaptiveSheet* sheet = showAdaptiveSheet(&window, options, [answered](std::optional<QVariant>) { answered(); });
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
    };
    // The same for a confirmation. The call returns the overlay, so the dialog that has the
    // confirm button is looked up inside it.
    const auto openConfirm = [](QWidget& window, std::function<void()> answered) {
        QWidget* overlay = showConfirmDialog(&window,
            { .title = QStringLiteral("Remove?"), .confirmLabel = QStringLiteral("Remove") },
            [answered](bool) { answered(); });
        auto* dialog = overlay->findChild<ConfirmDialog*>();
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    };
    // Both ways of asking behind one signature, so each is run with the page rebuilt during the
    // answer and with it rebuilt a turn later, four runs in all.
    const std::pair<const char*, std::function<void(QWidget&, std::function<void()>)>> overlays[]
        = { { "sheet", openSheet }, { "confirmation", openConfirm } };
    for (const auto& [what, open] : overlays) {
        for (const bool later : { false, true }) {
            SCOPED_TRACE(std::string(what) + (later ? ", page rebuilt in the next turn" : ", page rebuilt at once"));
            auto window = makeWindow({ 900, 700 });
            auto* page = new QWidget(window.get());
            page->setObjectName(QStringLiteral("page"));
            page->setGeometry(0, 0, 900, 700);
            auto* line = new QPushButton(QStringLiteral("Line"), page);
            line->setFocusPolicy(Qt::StrongFocus);
            page->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            QApplication::setActiveWindow(window.get());
            line->setFocus(Qt::OtherFocusReason);
            QPointer<QPushButton> rebuilt;
            // Deletes the very control that had the focus before the overlay opened, so there is
            // nothing left to hand the focus back to. The replacement is a new object, kept in a
            // guarded pointer for the comparison at the end.
            const auto rebuild = [page, &rebuilt, line] {
                delete line;
                rebuilt = new QPushButton(QStringLiteral("Other line"), page);
                rebuilt->setFocusPolicy(Qt::StrongFocus);
                rebuilt->show();
            };
            // The late rebuild runs from a zero timer with the page as its context, so it is
            // dropped if the page is gone by then. By that time the focus may already have been
            // handed back to the old control, which is then deleted under it.
            open(*window, [later, rebuild, page] {
                if (later)
                    QTimer::singleShot(0, page, rebuild);
                else
                    rebuild();
            });
            // One turn covers the answer and the zero timer; the second leaves room for what the
            // rebuild itself posts.
            endOfTurn();
            endOfTurn();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "the keys reach something";
            EXPECT_TRUE(focus == page || page->isAncestorOf(focus))
                << "the focus is on the page, at " << focus->metaObject()->className();
            // The replacement is the only control on the page that takes the focus, so it is also
            // the first one.
            EXPECT_EQ(focus, rebuilt.data()) << "on the page's first control";
        }
    }
}

// The save button's lower edge is measured in the window: 800 - 24 = 776 without a keyboard and
// 800 - 300 - 24 = 476 above one of 300. Setting the height back to 0 must undo the lift
// completely.
TEST(AdaptiveSheet, BottomSheetLiftsItsActionsAboveTheOnScreenKeyboard)
{
    auto window = makeWindow({ 500, 800 });
    AdaptiveSheetOptions options = withContent(120);
    options.actions = { button(QStringLiteral("save")) };
    AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), options);
    auto* save = sheet->findChild<QPushButton*>(QStringLiteral("save"));
    ASSERT_NE(save, nullptr);
    // Adding the whole height gives the edge just below the button, so no further pixel is added
    // here.
    const auto saveBottomInWindow = [&] { return save->mapTo(window.get(), QPoint(0, save->height())).y(); };
    EXPECT_EQ(saveBottomInWindow(), 800 - 24);

    setOnScreenKeyboardHeight(*window, 300);
    endOfTurn();
    EXPECT_EQ(saveBottomInWindow(), 800 - 300 - 24);
    EXPECT_EQ(sheet->panel()->geometry().bottom() + 1, 800) << "the panel still reaches the bottom edge";
    tarlex::testing::saveScreenGrab(*window, QStringLiteral("sheet-bottom-keyboard"));

    setOnScreenKeyboardHeight(*window, 0);
    endOfTurn();
    EXPECT_EQ(saveBottomInWindow(), 800 - 24);
    sheet->close();
    endOfTurn();
}

// Goes through both surfaces and both reading directions, which also gives a picture of each of
// the four combinations.
TEST(AdaptiveSheet, ANoticeOverAnOpenSheetStandsAboveIt)
{
    for (const bool dark : { false, true }) {
        for (const char* tag : { "en", "ar" }) {
            SCOPED_TRACE(tag);
            const TarlexTheme theme = TarlexTheme::forLocale(dark ? TarlexSurface::dark : TarlexSurface::light,
                tarlex::AppLocale::fromTag(QString::fromLatin1(tag)));
            auto window = makeWindow({ 900, 600 }, theme);
            AdaptiveSheetOptions options = withContent(120);
            options.title = theme.data().rtl ? QStringLiteral("تعديل الزبون") : QStringLiteral("Edit customer");
            options.actions = { button(QStringLiteral("save")) };
            AdaptiveSheet* sheet = showAdaptiveSheet(window.get(), options);
            // The notice is asked for from inside the sheet's content, yet the pill is looked up
            // on the window: it has to be placed over the sheet, not within it.
            showNotice(sheet->content(), theme.data().rtl ? QStringLiteral("تم الحفظ") : QStringLiteral("Saved"),
                NoticeKind::success);
            // The title starts 24 from the panel's start side, the close button 8 from its end.
            const QWidget* title = sheet->findChild<QWidget*>(QStringLiteral("sheet-title"));
            const QWidget* close = sheet->findChild<QWidget*>(QStringLiteral("sheet-close"));
            const int panelWidth = sheet->panel()->width();
            // In a right-to-left window the start is the right side, so the same two distances are
            // measured from the opposite edges.
            if (theme.data().rtl) {
                EXPECT_EQ(panelWidth - (title->geometry().right() + 1), 24);
                EXPECT_EQ(close->x(), 8);
            } else {
                EXPECT_EQ(title->x(), 24);
                EXPECT_EQ(panelWidth - (close->geometry().right() + 1), 8);
            }
            QWidget* pill = notice_detail::shownPill(*window);
            ASSERT_NE(pill, nullptr);
            // Above the dialog in the window's top band, and stacked over the sheet.
            EXPECT_EQ(pill->y(), 2);
            EXPECT_LE(pill->geometry().bottom(), sheet->panelGeometry().top());
            // Qt keeps sibling widgets in stacking order in the parent's list of children, so a
            // later index means drawn above.
            const QObjectList& children = window->children();
            EXPECT_GT(children.indexOf(pill), children.indexOf(sheet));
            tarlex::testing::saveScreenGrab(
                *window, QStringLiteral("sheet-notice-%1-%2").arg(dark ? u"dark" : u"light", QString::fromLatin1(tag)));
            sheet->close();
            hideNotice(window.get());
            endOfTurn();
        }
    }
}

} // namespace

namespace {

// The content is built already inside the window: it reads the window's language, direction
// and theme while it is made, not the defaults of a widget that has no window yet.
TEST(AdaptiveSheet, ContentIsBuiltWithTheWindowsLanguageAndTheme)
{
    // The second argument sets right-to-left, so the window differs from a plain widget in
    // surface, direction and language alike.
    auto window = makeWindow(QSize(900, 700), TarlexTheme::build(TarlexSurface::dark, true));
    new tarlex::LocalizationScope(
        tarlex::lookupAppLocalizations(tarlex::AppLocale(QStringLiteral("ar"))), window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    // Each variable starts at a value the test does not expect, so a builder that never ran, or
    // that read the defaults, fails the comparisons.
    QString language;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool dark = false;
    AdaptiveSheetOptions options;
    // The values are read from the parent during the build. Read after opening they would prove
    // nothing, since by then the content is in the window in any case.
    options.builder = [&](QWidget& parent, AdaptiveSheet&) {
        language = catalogueOf(&parent).localeName();
        direction = parent.layoutDirection();
        dark = themeOf(&parent).isDark();
        return block(parent, 100);
    };
    // No events are run before the results are compared, so the builder has to be called within
    // showAdaptiveSheet() itself.
    ASSERT_NE(showAdaptiveSheet(window.get(), std::move(options)), nullptr);
    EXPECT_EQ(language, QStringLiteral("ar"));
    EXPECT_EQ(direction, Qt::RightToLeft);
    EXPECT_TRUE(dark);
}

// The window is 1000 high, so a share reads directly as pixels: it opens at 550 and may go from
// 300 to 920. Up 200 gives 750; up 600 would give 1150 and is held at 920; down 150 gives 400;
// down 300 would give 250 and returns to 300; down 450 would leave 100 and closes.
TEST(AdaptiveSheet, ASheetOfASetHeightOpensAtItsShareAndADragResizesItWithinItsRange)
{
    struct Case {
        const char* name;
        int distance; // down; negative is up
        bool closes;
        int height; // after the release, in pixels of the 1000 high window
    };
    const std::vector<Case> cases {
        { "pulled up grows", -200, false, 750 },
        { "pulled far up stops at the most", -600, false, 920 },
        { "pulled down shrinks", 150, false, 400 },
        { "pulled a little below the least settles at the least", 300, false, 300 },
        { "pulled far below the least closes", 450, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Even on a wide window, and whatever its content asks.
        auto window = makeWindow({ 1200, 1000 });
        AdaptiveSheetOptions options = withContent(100);
        // The form is set outright because a window 1200 wide would otherwise get the dialog.
        options.form = SheetForm::bottom;
        options.bare = true;
        options.extent = SheetExtent { .initial = 0.55, .least = 0.3, .most = 0.92 };
        bool closed = false;
        QPointer<AdaptiveSheet> sheet
            = showAdaptiveSheet(window.get(), options, [&](std::optional<QVariant> value) { closed = !value; });
        ASSERT_TRUE(sheet->compact());
        QWidget* panel = sheet->panel();
        EXPECT_EQ(panel->height(), 550);
        EXPECT_EQ(panel->geometry().bottom(), 999);
        EXPECT_LE(panel->width(), 640);
        const QPoint grip = panel->mapToGlobal(QPoint(panel->width() / 2, 10));
        sendMouse(panel, QEvent::MouseButtonPress, grip, 1000);
        // The whole pull is one move over a full second, so it is the distance and not a quick
        // flick that decides the outcome.
        sendMouse(panel, QEvent::MouseMove, grip + QPoint(0, c.distance), 2000);
        sendMouse(panel, QEvent::MouseButtonRelease, grip + QPoint(0, c.distance), 2010);
        endOfTurn();
        EXPECT_EQ(closed, c.closes);
        // A closed sheet has no height to compare, which is why the closing case can carry 0.
        if (sheet.isNull())
            continue;
        EXPECT_EQ(sheet->panel()->height(), c.height);
        EXPECT_EQ(sheet->panel()->geometry().bottom(), 999);
        sheet->close();
        endOfTurn();
    }
}

// Both contents are tried in the same window: 200 fits and gives a card of 200, while 2000 is cut
// to 700 - 60 - 16 = 624. Each card must be gone before the next pass takes its picture of the
// page.
TEST(AdaptiveSheet, TheCornerCardStandsAtTheEndCornerOverAClearBarrier)
{
    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl);
        auto window = makeWindow({ 1000, 700 }, TarlexTheme::build(TarlexSurface::light, rtl));
        for (const int content : { 200, 2000 }) {
            SCOPED_TRACE(content);
            // The page's colour is taken before the card opens, at a point the card will not
            // cover. Left to right the card spans 632 to 991 and the point is at 100; right to
            // left it spans 8 to 367 and the point is at 900.
            const QColor page = window->grab().toImage().pixelColor(rtl ? 900 : 100, 400);
            AdaptiveSheetOptions options = withContent(content);
            options.form = SheetForm::corner;
            options.bare = true;
            options.maxWidth = 360;
            options.barrier = QColor(Qt::transparent);
            bool closed = false;
            QPointer<AdaptiveSheet> sheet
                = showAdaptiveSheet(window.get(), options, [&](std::optional<QVariant>) { closed = true; });
            const QRect card = sheet->panelGeometry();
            EXPECT_EQ(card.width(), 360);
            EXPECT_EQ(card.top(), 60);
            EXPECT_EQ(card.height(), std::min(content, 700 - 60 - 16)) << "as tall as its content, 16 above the bottom";
            // The 8 is measured from the end side: the left edge in a right-to-left window,
            // otherwise the right one.
            EXPECT_EQ(rtl ? card.left() : 1000 - card.right() - 1, 8);
            EXPECT_EQ(window->grab().toImage().pixelColor(rtl ? 900 : 100, 400), page) << "the page shows through";
            // A tap on the page beside the card closes it.
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(rtl ? 900 : 100, 400));
            endOfTurn();
            EXPECT_TRUE(closed);
        }
    }
}

// Content that notes every width it is given.
class WidthLog final : public QLabel {
public:
    // The list belongs to the test and is held by reference, so it has to live for as long as this
    // widget can still be resized.
    WidthLog(std::vector<int>& widths, QWidget* parent)
        : QLabel(QStringLiteral("Content"), parent)
        , m_widths(widths)
    {
        // Only the height is fixed, so the layout stays free to choose the width that is being
        // watched.
        setFixedHeight(120);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Takes the width from the event, and notes repeats too, so a passing detour to another
        // width stays in the list even if the final one is right.
        m_widths.push_back(event->size().width());
        QLabel::resizeEvent(event);
    }

private:
    std::vector<int>& m_widths;
};

// Content that builds itself by its width learns that width while it is built, and is never
// laid out at another one on the way: the dialog, the bottom sheet and the bare corner card.
TEST(AdaptiveSheet, TheContentIsLaidOutOnlyAtTheWidthItIsToldWhileBuilt)
{
    // The expected width is what the paddings leave: 1040 - 48 = 992 for the dialog at its
    // maximum, 820 - 32 - 48 = 740 where the window is too narrow for that, 480 - 48 = 432 for the
    // bottom sheet, and the full 360 for the bare card, which has no padding.
    struct Case {
        const char* name;
        QSize window;
        SheetForm form;
        bool bare;
        int expected;
    };
    const Case cases[] {
        { "dialog", { 1280, 800 }, SheetForm::adaptive, false, 1040 - 48 },
        { "narrow dialog", { 820, 640 }, SheetForm::adaptive, false, 820 - 32 - 48 },
        { "bottom sheet", { 480, 800 }, SheetForm::adaptive, false, 480 - 48 },
        { "corner card", { 1000, 700 }, SheetForm::corner, true, 360 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow(c.window);
        std::vector<int> widths;
        // No width can be -1, so a builder that was not called is noticed.
        int told = -1;
        AdaptiveSheetOptions options;
        options.form = c.form;
        options.bare = c.bare;
        options.maxWidth = c.form == SheetForm::corner ? 360 : 1040;
        options.builder = [&](QWidget& parent, AdaptiveSheet& sheet) {
            // Asked for while the sheet is still being put together, which is the moment content
            // that arranges itself by width needs the answer.
            told = sheet.contentWidth();
            return new WidthLog(widths, &parent);
        };
        QPointer<AdaptiveSheet> sheet = showAdaptiveSheet(window.get(), options);
        endOfTurn();
        EXPECT_EQ(told, c.expected);
        // Without a single recorded width the loop below would pass without having checked
        // anything.
        ASSERT_FALSE(widths.empty());
        for (const int width : widths)
            EXPECT_EQ(width, told) << "laid out at another width on the way";
        sheet->close();
        endOfTurn();
    }
}

} // namespace

} // namespace adaptive_sheet_test
