/*
 * Drives the text fields, their chaining, validation and the search field inside real windows,
 * mostly with simulated keys and clicks, and then reads back focus, positions and error text.
 * Tests that depend on focus or geometry build a Form, add widgets through a layout and call
 * show() first, because both need an active window that has been laid out. They run drainEvents()
 * between a change and the checks on it where the effect may come through the event queue. Loops
 * over text directions make a new Form per pass, so no focus, theme or keyboard height carries
 * over from the pass before.
 */
#include "support/event_loop.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/text_field.h"
#include "ui/controls/text_field_chain.h"
#include "ui/forms/field_validation.h"
#include "ui/theme_scope.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <QApplication>

#include <gtest/gtest.h>

namespace text_field_test {

namespace {

using namespace tarlex::ui;

// A themed window for one test. Widgets created with its window as parent are deleted along with
// it, so the tests hold plain pointers. A field declared on the stack after the Form is destroyed
// before it and takes itself off the parent, so it is not deleted twice.
struct Form {
    explicit Form(bool rtl = false)
    {
        // The theme is set before a test can add a field, so fields are built under their final
        // direction and colours. The fixed size keeps positions comparable from one reading to the
        // next.
        applyTheme(window, TarlexTheme::build(TarlexSurface::light, rtl));
        window.resize(600, 500);
    }
    // Call this after the layout is filled and before reading focus or positions. Qt gives
    // keyboard focus to a widget in the active window, so hasFocus() would stay false without the
    // activation, which itself has to follow the exposure.
    void show()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        tarlex::test::drainEvents();
    }
    QWidget window;
};

// Walks Return through three chained fields. A grid mirrors its columns in a right-to-left window,
// so the first field then sits on the right, yet the expected order stays first, second, third in
// both passes.
TEST(KTextField, ChainShowsNextThenDoneAndMovesInReadingOrder)
{
    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Form form(rtl);
        // Two fields side by side in the first row, one under them.
        auto* grid = new QGridLayout(&form.window);
        auto* a = new KTextField({ .label = QStringLiteral("First") }, &form.window);
        auto* b = new KTextField({ .label = QStringLiteral("Second") }, &form.window);
        auto* c = new KTextField({ .label = QStringLiteral("Third") }, &form.window);
        grid->addWidget(a, 0, 0);
        grid->addWidget(b, 0, 1);
        // Row 1, column 0, one row high and two columns wide: the third field lies under both
        // others, so reading order has to go by row before column.
        grid->addWidget(c, 1, 0, 1, 2);
        form.show();
        a->lineEdit()->setFocus();
        tarlex::test::drainEvents();
        EXPECT_EQ(a->action(), TextInputAction::next);
        QTest::keyClick(a->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(b->lineEdit()->hasFocus()) << "the field beside it in the reading direction";
        EXPECT_EQ(b->action(), TextInputAction::next);
        QTest::keyClick(b->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(c->lineEdit()->hasFocus());
        EXPECT_EQ(c->action(), TextInputAction::done);
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(c->lineEdit()->hasFocus()) << "without an on-screen keyboard the focus stays to type on";
        // The height belongs to this window and stands in for an open keyboard. The same Return
        // that left the focus alone two steps earlier now has to release it, so the two presses
        // differ in nothing but this call.
        setOnScreenKeyboardHeight(form.window, 300);
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(c->lineEdit()->hasFocus()) << "done on the last releases the focus, closing the keyboard";
        // The list includes the field asked about, hence 3 and not 2. The last field has no
        // successor, and the chain does not wrap round to the first.
        EXPECT_EQ(textFieldsAround(a->lineEdit()).size(), 3);
        EXPECT_EQ(nextTextField(c->lineEdit()), nullptr);
    }
}

// Three separate reasons to stay out of the chain: a submit handler of its own, more than one
// line, and chaining switched off. The fields share one window, so each has neighbours it could
// have moved to and still reports the platform's default action.
TEST(KTextField, DefaultActionWhenTheFieldDoesNotChain)
{
    Form form;
    auto* column = new QVBoxLayout(&form.window);
    struct Case {
        const char* name;
        KTextFieldOptions options;
    } cases[] = {
        { "with onSubmitted", { .label = QStringLiteral("a"), .onSubmitted = [](const QString&) {} } },
        { "several lines", { .label = QStringLiteral("b"), .maxLines = 3 } },
        { "chain off", { .label = QStringLiteral("c"), .chain = false } },
    };
    std::vector<KTextField*> fields;
    // Only the options are moved out of a case. Its name is a plain pointer that stays valid, and
    // the fields are stored in case order, so index i below finds the matching name for the trace.
    for (Case& c : cases) {
        fields.push_back(new KTextField(std::move(c.options), &form.window));
        column->addWidget(fields.back());
    }
    form.show();
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // input() serves single-line and multi-line fields alike, which lets the case with
        // maxLines 3 go through the same loop.
        fields[i]->input()->setFocus();
        tarlex::test::drainEvents();
        EXPECT_EQ(fields[i]->action(), TextInputAction::platformDefault);
    }
    // Obscured text wins over the requested four lines: the field falls back to one line, since
    // the password echo mode belongs to QLineEdit.
    KTextField obscured({ .label = QStringLiteral("PIN"), .obscureText = true, .maxLines = 4 }, &form.window);
    EXPECT_EQ(obscured.effectiveMaxLines(), 1);
    ASSERT_NE(obscured.lineEdit(), nullptr);
    EXPECT_EQ(obscured.lineEdit()->echoMode(), QLineEdit::Password);
}

// Validation starts late and then turns eager: nothing runs during the first typing, leaving the
// field runs the validator, and from then on edits are checked until the error is gone.
TEST(KTextField, ValidatesOnLeavingAndWhileAnErrorShows)
{
    Form form;
    auto* column = new QVBoxLayout(&form.window);
    int validations = 0;
    auto* price = new KTextField({ .label = QStringLiteral("Price"),
                                     .validator = [&](const QString& text) -> std::optional<QString> {
                                         ++validations;
                                         // toInt() gives 0 for text that is not a number, so "ab"
                                         // and "abx" fail the same test as zero or a negative
                                         // amount, while "7" passes.
                                         if (text.toInt() > 0) {
                                             return std::nullopt;
                                         }
                                         return QStringLiteral("Invalid amount.");
                                     } },
        &form.window);
    auto* other = new QLineEdit(&form.window);
    column->addWidget(price);
    column->addWidget(other);
    form.show();
    price->lineEdit()->setFocus();
    QTest::keyClicks(price->lineEdit(), QStringLiteral("ab"));
    EXPECT_EQ(validations, 0) << "no validation while typing without an error";
    other->setFocus();
    tarlex::test::drainEvents();
    EXPECT_EQ(price->errorShown(), QStringLiteral("Invalid amount."));
    price->lineEdit()->setFocus();
    // End puts the cursor behind the existing text and drops any selection, so the next key makes
    // "abx" and does not replace "ab".
    QTest::keyClick(price->lineEdit(), Qt::Key_End);
    QTest::keyClicks(price->lineEdit(), QStringLiteral("x"));
    EXPECT_FALSE(price->errorShown().isEmpty());
    // Emptied first because a 7 added to "abx" would still read as 0. With the field cleared, the
    // typed key leaves exactly "7".
    price->lineEdit()->clear();
    QTest::keyClicks(price->lineEdit(), QStringLiteral("7"));
    EXPECT_TRUE(price->errorShown().isEmpty()) << "the error goes as soon as the input is valid";
    // The whole form passes now: the price holds 7, and the other input is a bare QLineEdit
    // without a validator.
    EXPECT_TRUE(validateForm(form.window));
}

// The error that comes and goes under a field while the user works (left empty, a refused key)
// has its line from the start, in the helper's place where the field has one, and the input
// below stays where it was; an error set from outside keeps its line once shown.
TEST(KTextField, TheErrorLineMovesNothingBelowTheField)
{
    // Fails on empty text alone, so taking the focus and giving it up untouched raises the error,
    // and a single typed character removes it.
    const auto required = [](const QString& text) -> std::optional<QString> {
        if (text.isEmpty())
            return QStringLiteral("This field is required.");
        return std::nullopt;
    };
    struct Case {
        const char* name;
        bool helper;
        bool rtl;
    };
    for (const Case c : { Case { "alone", false, false }, Case { "with a helper", true, false },
             Case { "right to left", false, true }, Case { "with a helper, right to left", true, true } }) {
        SCOPED_TRACE(c.name);
        Form form(c.rtl);
        auto* column = new QVBoxLayout(&form.window);
        const QString helper = c.helper ? QStringLiteral("As printed on the receipt.") : QString();
        auto* field = new KTextField(
            { .label = QStringLiteral("Quantity"), .helperText = helper, .validator = required }, &form.window);
        // The yardstick: same label and helper but no validator. Any difference in height between
        // the two fields comes from the line kept for the error.
        auto* plain = new KTextField({ .label = QStringLiteral("Quantity"), .helperText = helper }, &form.window);
        auto* below = new QLineEdit(&form.window);
        column->addWidget(field);
        column->addWidget(below);
        column->addWidget(plain);
        // The stretch takes up the spare height, so the widgets above keep their preferred
        // heights. A field that grew by a line would then push the input below it down and show up
        // in its y.
        column->addStretch(1);
        form.show();
        if (c.helper) {
            EXPECT_EQ(field->height(), plain->height()) << "the error takes the helper's line, adding none";
        } else {
            EXPECT_GT(field->height(), plain->height()) << "the error's line is kept from the start";
        }
        const int at = below->y();
        // Moving the focus in and straight out again makes the empty field validate itself, with
        // no text typed.
        field->lineEdit()->setFocus();
        below->setFocus();
        tarlex::test::drainEvents();
        ASSERT_EQ(field->errorShown(), QStringLiteral("This field is required."));
        auto* error = field->findChild<QLabel*>(QStringLiteral("field-error"));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        const int shown = below->y();
        EXPECT_EQ(shown, at) << "the error came";
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("2"));
        tarlex::test::drainEvents();
        EXPECT_TRUE(field->errorShown().isEmpty());
        EXPECT_FALSE(error->isVisible()) << "a line kept empty is not an error shown";
        EXPECT_EQ(below->y(), shown) << "the error went";
    }
}

// The counterpart for a field without a validator, which reserves no line. The first outside error
// may push the input below down once; clearing the error must not pull it back up.
TEST(KTextField, AnErrorSetFromOutsideKeepsItsLineOnceShown)
{
    Form form;
    auto* column = new QVBoxLayout(&form.window);
    auto* field = new KTextField({ .label = QStringLiteral("Name") }, &form.window);
    auto* below = new QLineEdit(&form.window);
    column->addWidget(field);
    column->addWidget(below);
    column->addStretch(1);
    form.show();
    const int at = below->y();
    field->setErrorText(QStringLiteral("A unit with this name already exists."));
    tarlex::test::drainEvents();
    const int shown = below->y();
    EXPECT_GT(shown, at) << "a field that never says an error of its own has no line for one";
    // An empty text removes the error. The position is compared with the one read while the error
    // showed, not with the one from the start.
    field->setErrorText({});
    tarlex::test::drainEvents();
    EXPECT_EQ(below->y(), shown) << "the fix typed after a refused save moves nothing";
}

// A left-to-right value such as a phone number keeps its own direction inside a right-to-left form
// but lines up with the form's right edge. Neither field needs to be shown, since these properties
// are set on construction.
TEST(KTextField, LeftToRightValueInArabicLayoutAndOptionalLabel)
{
    Form form(true);
    KTextField phone({ .label = QStringLiteral("Phone"), .optional = true, .ltr = true }, &form.window);
    EXPECT_EQ(phone.lineEdit()->layoutDirection(), Qt::LeftToRight);
    // Tested as a bit, because the alignment value may carry a vertical flag as well. With the
    // input itself left to right, AlignRight means the physical right side.
    EXPECT_TRUE(phone.lineEdit()->alignment() & Qt::AlignRight);
    EXPECT_EQ(phone.labelWidget()->text(), QStringLiteral("Phone (optional)"));
    KTextField name({ .label = QStringLiteral("Name"), .enabled = false }, &form.window);
    EXPECT_FALSE(name.lineEdit()->isEnabled());
}

// Takes the search field from empty to "tea" and back, then starts another one with text already
// in it.
TEST(SearchField, EscapeClearsOnlyWhenNotEmpty)
{
    Form form;
    auto* column = new QVBoxLayout(&form.window);
    QStringList changes;
    int cleared = 0;
    auto* search = new SearchField(
        { .onChanged = [&](const QString& t) { changes << t; }, .onCleared = [&] { ++cleared; } }, &form.window);
    column->addWidget(search);
    form.show();
    search->lineEdit()->setFocus();
    EXPECT_FALSE(search->clearShown());
    EXPECT_EQ(search->lineEdit()->placeholderText(), QStringLiteral("Search"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(search->lineEdit(), &escape);
    EXPECT_FALSE(escape.isAccepted() && cleared > 0);
    EXPECT_EQ(cleared, 0) << "an empty field passes Escape on";
    QTest::keyClicks(search->lineEdit(), QStringLiteral("tea"));
    EXPECT_TRUE(search->clearShown());
    QTest::keyClick(search->lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(search->lineEdit()->text().isEmpty());
    // Clearing with Escape is reported twice over: as a change to an empty text, which ends up
    // last in the list, and through onCleared, once.
    EXPECT_EQ(changes.back(), QString());
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(search->lineEdit()->hasFocus());
    EXPECT_FALSE(search->clearShown());

    // Created after the window was shown and put in no layout, so both the clear button's state
    // and the height of 56 must come from the options, not from a layout pass.
    SearchField filled({ .initialText = QStringLiteral("rice"), .size = SearchFieldSize::pos }, &form.window);
    EXPECT_TRUE(filled.clearShown()) << "a field over text shows the clear button at once";
    EXPECT_EQ(filled.lineEdit()->height(), 56);
}

} // namespace

namespace {

// The suffix sits inside the input's frame at the end of its text, which keeps clear of it,
// on the right for left-to-right values and on the left for text in a right-to-left layout.
TEST(KTextField, SuffixInsideTheFrameAtTheEnd)
{
    // onRight is the expected side. It follows the value's direction, not the window's: the last
    // case has a right-to-left window but a left-to-right value, and its suffix is on the right.
    struct Case {
        const char* name;
        bool rtl;
        bool ltr;
        bool onRight;
    } cases[] = {
        { "left to right", false, false, true },
        { "right to left", true, false, false },
        { "left-to-right value in right to left", true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form(c.rtl);
        auto* column = new QVBoxLayout(&form.window);
        // Made without a parent. The field puts it inside its line edit, which owns it from then
        // on.
        auto* unit = new QLabel(QStringLiteral("kg"));
        auto* field = new KTextField({ .label = QStringLiteral("Weight"), .ltr = c.ltr, .suffix = unit }, &form.window);
        column->addWidget(field);
        form.show();
        QLineEdit* line = field->lineEdit();
        ASSERT_EQ(unit->parentWidget(), line) << "drawn inside the frame";
        // The suffix is a child of the line edit, so its geometry is already in the line edit's
        // coordinates and can be held against its rect directly.
        EXPECT_TRUE(line->rect().contains(unit->geometry()));
        const QMargins margins = line->textMargins();
        if (c.onRight) {
            EXPECT_GT(unit->geometry().left(), line->width() / 2);
            // The margin on the suffix's side must be at least as wide as the suffix, or long text
            // would run beneath it. The other side gives up no room.
            EXPECT_GE(margins.right(), unit->width());
            EXPECT_EQ(margins.left(), 0);
        } else {
            EXPECT_LT(unit->geometry().right(), line->width() / 2);
            EXPECT_GE(margins.left(), unit->width());
            EXPECT_EQ(margins.right(), 0);
        }
    }
}

TEST(KTextField, KeyboardTypeShapesTheInputHints)
{
    struct Case {
        const char* name;
        KeyboardType type;
        bool obscure;
        Qt::InputMethodHints expected;
    } cases[] = {
        { "phone", KeyboardType::phone, false, Qt::ImhDialableCharactersOnly },
        { "number", KeyboardType::number, false, Qt::ImhDigitsOnly },
        { "e-mail", KeyboardType::emailAddress, false, Qt::ImhEmailCharactersOnly },
        { "obscured text hides and keeps no history", KeyboardType::text, true,
            Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        KTextField field(
            { .label = QStringLiteral("Field"), .keyboardType = c.type, .obscureText = c.obscure }, &form.window);
        // testFlags() wants all the expected bits set but allows others beside them, so the
        // obscured case needs its three hints together.
        EXPECT_TRUE(field.input()->inputMethodHints().testFlags(c.expected));
    }
}

// A press outside the focused search field calls its tap-outside action once; a press inside
// it, or any press while the field does not have the focus, does not.
TEST(SearchField, TapOutsideWhileFocused)
{
    Form form;
    auto* column = new QVBoxLayout(&form.window);
    int outside = 0;
    auto* search = new SearchField({ .onTapOutside = [&](const QPointerEvent&) { ++outside; } }, &form.window);
    auto* other = new QLineEdit(&form.window);
    auto* plain = new QWidget(&form.window);
    // An empty QWidget asks for no space of its own; the minimum height gives the click something
    // to land on. Its default focus policy also means a click leaves the focus where it was.
    plain->setMinimumHeight(80);
    column->addWidget(search);
    column->addWidget(other);
    column->addWidget(plain);
    form.show();
    // The native window exists once the form has been shown; before that the handle would be null.
    QWindow* window = form.window.windowHandle();
    ASSERT_NE(window, nullptr);
    // Clicks go to the window at the target's centre, not straight to the target widget, so they
    // pass through Qt's normal delivery. That lets the search field learn of presses meant for
    // other widgets.
    const auto press = [&](QWidget* target) {
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapTo(&form.window, target->rect().center()));
        tarlex::test::drainEvents();
    };
    search->lineEdit()->setFocus();
    press(search->lineEdit());
    EXPECT_EQ(outside, 0) << "inside the field";
    press(plain);
    EXPECT_EQ(outside, 1) << "outside, on a widget that takes no focus";
    EXPECT_TRUE(search->lineEdit()->hasFocus());
    // This press both counts as outside and takes the focus away. The field has to judge it by the
    // focus held when the press arrived, or the count would stay at 1.
    press(other);
    EXPECT_EQ(outside, 2) << "outside, moving the focus away";
    EXPECT_TRUE(other->hasFocus());
    press(plain);
    EXPECT_EQ(outside, 2) << "the field no longer has the focus";
}

} // namespace

} // namespace text_field_test
