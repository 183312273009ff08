/*
 * Checks a small sum that has to be solved before an action is allowed, and the dialog that asks
 * for the confirmation. The challenge tests type into the real input and follow its callbacks and
 * the motion of its check mark, with a fixed source of fractions where the answer must be known.
 * The dialog tests go through DialogWindow, which opens a dialog over a window and lists the
 * answers in the order they come. When a dialog contains a challenge, its outcome decides whether
 * the confirm button is enabled.
 */
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVariantAnimation>

#include <QApplication>

#include <gtest/gtest.h>

namespace confirm_test {

namespace {

using namespace tarlex::ui;

// Fractions that give the task 7 + 4.
tarlex::confirm_challenge::UnitSource sevenPlusFour()
{
    // The counter is shared because the returned function may be copied, and a counter held by
    // value would start afresh in each copy. The first call gives 5/8 and all later ones 3.5/9, so
    // one source serves one task.
    auto calls = std::make_shared<int>(0);
    return [calls] { return (*calls)++ == 0 ? 5.0 / 8.0 : 3.5 / 9.0; };
}

TEST(ConfirmChallenge, ReportsOnlyChangesOfTheOutcome)
{
    QWidget root;
    setReduceMotion(root, true);
    std::vector<bool> reports;
    int submits = 0;
    auto* challenge = new ConfirmChallenge({ .onChanged = [&](bool right) { reports.push_back(right); },
                                               .onSubmit = [&] { ++submits; },
                                               .source = sevenPlusFour() },
        &root);
    ASSERT_EQ(challenge->task(), std::make_pair(7, 4));
    EXPECT_EQ(root.findChild<QLabel*>(QStringLiteral("confirm-challenge-task"))->text(), QStringLiteral("7 + 4 ="));
    QLineEdit* input = challenge->input();
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(submits, 0) << "Done with a wrong answer does nothing";
    // An empty input and "1" are both wrong, so the outcome has not changed and nothing is
    // reported. The second "1" makes 11, the right answer, and brings the first report.
    QTest::keyClicks(input, QStringLiteral("1"));
    EXPECT_TRUE(reports.empty());
    QTest::keyClicks(input, QStringLiteral("1"));
    EXPECT_EQ(reports, std::vector<bool> { true });
    EXPECT_TRUE(challenge->checkShown());
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    // Back to "1", which is wrong again, so one more report follows.
    QTest::keyClick(input, Qt::Key_Backspace);
    EXPECT_EQ(reports, (std::vector<bool> { true, false }));
    challenge->setEnabledInput(false);
    EXPECT_EQ(input->text(), QStringLiteral("1")) << "disabling keeps the answer";
}

// The check mark fades in over 220 ms while growing from 0.75; wrong again, it eases back out.
TEST(ConfirmChallenge, CheckMarkEasesInAndOut)
{
    QWidget root;
    auto* challenge = new ConfirmChallenge({ .source = sevenPlusFour() }, &root);
    root.resize(360, 160);
    root.show();
    MotionValue* shown = challenge->checkMotion();
    EXPECT_EQ(shown->value(), 0);
    // The picture before the answer serves as the reference: if the finished mark looked the same,
    // the value would be moving without anything being painted.
    const QImage hidden = challenge->checkMark()->grab().toImage();
    QTest::keyClicks(challenge->input(), QStringLiteral("11"));
    ASSERT_NE(shown->animation(), nullptr);
    EXPECT_EQ(shown->animation()->duration(), 220);
    // The time is set by hand, so half of 220 ms gives 0.5 without waiting.
    shown->animation()->setCurrentTime(110);
    EXPECT_NEAR(shown->value(), 0.5, 0.01);
    shown->animation()->setCurrentTime(220);
    EXPECT_EQ(shown->value(), 1);
    EXPECT_NE(challenge->checkMark()->grab().toImage(), hidden) << "the full mark is painted";

    QTest::keyClick(challenge->input(), Qt::Key_Backspace);
    ASSERT_NE(shown->animation(), nullptr);
    // The way back starts from 1; after 55 of 220 ms a quarter is gone and 0.75 remains.
    shown->animation()->setCurrentTime(55);
    EXPECT_NEAR(shown->value(), 0.75, 0.01);

    // Switched on while the mark is still fading out. The next right answer has to drop that run
    // and go straight to 1.
    setReduceMotion(root, true);
    QTest::keyClicks(challenge->input(), QStringLiteral("1"));
    EXPECT_EQ(shown->value(), 1);
    EXPECT_EQ(shown->animation(), nullptr);
}

TEST(ConfirmChallenge, InputFilterAndScripts)
{
    // The filter keeps digits in the script they were typed in and stops after three, so
    // "x9y8z7w6" becomes "987". "1123" is cut to "112", which is wrong although it begins with the
    // right answer.
    struct Case {
        const char* name;
        QString typed;
        QString kept;
        bool right;
    } cases[] = {
        { "arabic-indic", QString::fromUtf8("١١"), QString::fromUtf8("١١"), true },
        { "extended arabic-indic", QString::fromUtf8("۱۱"), QString::fromUtf8("۱۱"), true },
        { "letters and signs dropped", QStringLiteral("a1-+1"), QStringLiteral("11"), true },
        { "a fourth digit is dropped", QStringLiteral("1123"), QStringLiteral("112"), false },
        { "pasted mix keeps the first three digits", QStringLiteral("x9y8z7w6"), QStringLiteral("987"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget root;
        bool right = false;
        auto* challenge
            = new ConfirmChallenge({ .onChanged = [&](bool r) { right = r; }, .source = sevenPlusFour() }, &root);
        challenge->input()->setText(c.typed);
        // QLineEdit sends textEdited only for edits by the user and not for setText, so the signal
        // is raised by hand to act out a paste of the whole text.
        Q_EMIT challenge->input()->textEdited(c.typed);
        EXPECT_EQ(challenge->input()->text(), c.kept);
        EXPECT_EQ(challenge->input()->cursorPosition(), c.kept.size());
        // The flag starts as false and is changed only by a report, so for the wrong answers it
        // also holds when no report comes.
        EXPECT_EQ(right, c.right);
    }
    EXPECT_EQ(challengeDigits(QStringLiteral("12345")), QStringLiteral("123"));
    // Every new control draws its own task.
    std::set<std::pair<int, int>> tasks;
    // No source is given, so the tasks are not known in advance. The set drops repeats, and all
    // that is asked is that 40 controls do not share one task.
    for (int i = 0; i < 40; ++i) {
        ConfirmChallenge fresh({});
        tasks.insert(fresh.task());
    }
    EXPECT_GT(tasks.size(), 1u);
}

struct DialogWindow {
    DialogWindow()
    {
        applyTheme(window, TarlexTheme::build(TarlexSurface::light, false));
        setReduceMotion(window, true);
        window.resize(800, 600);
        window.show();
        // A constructor cannot use the ASSERT macros, because they return from the function, so a
        // failed wait is noted and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
    }
    // Can be called again on the same window; the answers add up while overlay and dialog are
    // replaced. findChild returns the first match, so an earlier dialog must already be answered
    // and gone. The callback captures this, so the object must stay in place while a dialog is
    // open.
    void open(ConfirmDialogOptions options)
    {
        overlay = showConfirmDialog(&window, std::move(options), [this](bool yes) { answers.push_back(yes); });
        tarlex::test::drainEvents();
        dialog = window.findChild<ConfirmDialog*>();
    }
    QWidget window;
    QWidget* overlay = nullptr;
    ConfirmDialog* dialog = nullptr;
    std::vector<bool> answers;
};

TEST(ConfirmDialog, AnswersAndInitialFocus)
{
    {
        SCOPED_TRACE("tap outside is false");
        DialogWindow w;
        w.open({ .title = QStringLiteral("Clear the cart?"), .confirmLabel = QStringLiteral("Clear") });
        ASSERT_NE(w.dialog, nullptr);
        EXPECT_EQ(w.dialog->findChild<QWidget*>(QStringLiteral("confirm-content")), nullptr)
            << "title and buttons only";
        EXPECT_EQ(w.dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        // A point in the corner of the overlay, outside the dialog, counts as a refusal and must
        // report false, not close silently.
        QTest::mouseClick(w.overlay, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(w.answers, std::vector<bool> { false });
    }
    {
        SCOPED_TRACE("keyboard activation cancels");
        DialogWindow w;
        w.open({ .title = QStringLiteral("Delete?"), .confirmLabel = QStringLiteral("Delete"), .destructive = true });
        // In a destructive dialog the focus starts on the cancel button, so a Space pressed
        // without thinking answers false.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.dialog->cancelButton()->hasFocus(); }, 1000));
        EXPECT_EQ(w.dialog->confirmButton()->variant(), AppButtonVariant::danger);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(w.answers, std::vector<bool> { false });
    }
    {
        SCOPED_TRACE("confirm is true, escape is false");
        DialogWindow w;
        w.open({ .title = QStringLiteral("Switch?"),
            .confirmLabel = QStringLiteral("Switch"),
            .message = QStringLiteral("The till closes."),
            .cancelLabel = QStringLiteral("Keep") });
        EXPECT_EQ(w.dialog->confirmButton()->variant(), AppButtonVariant::primary);
        EXPECT_EQ(w.dialog->cancelButton()->text(), QStringLiteral("Keep"));
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("confirm_dialog"));
        w.dialog->confirmButton()->click();
        EXPECT_EQ(w.answers, std::vector<bool> { true });
        w.open({ .title = QStringLiteral("Again?"), .confirmLabel = QStringLiteral("Yes") });
        // Escape goes to the widget in focus so that it travels up to the dialog as usual; if
        // nothing has the focus, the dialog gets it directly.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.dialog, Qt::Key_Escape);
        EXPECT_EQ(w.answers, (std::vector<bool> { true, false }));
    }
}

TEST(ConfirmDialog, ChallengeGatesTheConfirmButton)
{
    DialogWindow w;
    w.open({ .title = QStringLiteral("Reset the device?"),
        .confirmLabel = QStringLiteral("Reset"),
        .destructive = true,
        .challenge = true });
    ASSERT_NE(w.dialog->challenge(), nullptr);
    EXPECT_FALSE(w.dialog->confirmButton()->isEnabled());
    // The dialog draws its own numbers here, so the answer is worked out from the task instead of
    // being fixed at 11.
    const auto [a, b] = w.dialog->challenge()->task();
    QLineEdit* input = w.dialog->challenge()->input();
    input->setFocus();
    QTest::keyClicks(input, QString::number(a + b));
    EXPECT_TRUE(w.dialog->confirmButton()->isEnabled());
    QTest::keyClick(input, Qt::Key_Backspace);
    EXPECT_FALSE(w.dialog->confirmButton()->isEnabled()) << "a wrong answer disables it again";
    // Only the last digit was erased, so only that one is typed again: 11 became "1" and needs
    // "1", while 9 became empty and needs "9".
    QTest::keyClicks(input, QString::number(a + b).right(1));
    // With the right answer in place, Return in the input confirms the dialog without a click on
    // the button.
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(w.answers, std::vector<bool> { true });
}

TEST(ConfirmDialog, NarrowWindowStacksTheButtons)
{
    DialogWindow w;
    // The window is narrowed before the dialog opens, so the first layout already has too little
    // width for two long labels side by side.
    w.window.resize(230, 500);
    tarlex::test::drainEvents();
    w.open({ .title = QStringLiteral("Discard the unsaved changes?"),
        .confirmLabel = QStringLiteral("Discard changes"),
        .cancelLabel = QStringLiteral("Keep editing") });
    tarlex::test::drainEvents();
    EXPECT_TRUE(w.dialog->buttonsStacked());
}

} // namespace

} // namespace confirm_test
