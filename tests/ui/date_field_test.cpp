/*
 * Drives a KDateField in a real, exposed window with key and mouse events, then checks the
 * controller's text, the texts reported through onChanged and the field's own state. Each DateForm
 * builds a fresh window with the field focused, so cases share only the fixed date that stands for
 * today. Keys go to whichever widget has the focus, which lets a test follow the focus out of the
 * field. The calendar test waits for the sheet to appear before using it, and for it to come to
 * rest before reading results.
 */
#include "ui/controls/adaptive_sheet.h"
#include "ui/forms/calendar.h"
#include "ui/forms/date_field.h"
#include "ui/forms/text_controller.h"
#include "ui/theme_scope.h"

#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <QApplication>

#include <gtest/gtest.h>

namespace date_field_test {

namespace {

using namespace tarlex::ui;

// Passed to the field as the current day so that results do not depend on the clock: Up in an
// empty field must give 20.05.2026 whenever the tests run.
const QString kToday = QStringLiteral("2026-05-20");

// One key press for press(), which sends the key and the modifiers but not the text. A character
// without a Qt key of its own therefore needs a hand-built QKeyEvent.
struct Key {
    Qt::Key key;
    QString text {};
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Key ch(char c)
{
    // Qt numbers the digit keys in sequence, so '7' gives Qt::Key_0 + 7, which is Qt::Key_7.
    // Anything but a digit, '.' or '/' ends as Qt::Key_unknown.
    const Qt::Key key = c >= '0' && c <= '9' ? Qt::Key(Qt::Key_0 + (c - '0'))
        : c == '.'                           ? Qt::Key_Period
        : c == '/'                           ? Qt::Key_Slash
                                             : Qt::Key_unknown;
    return { key, QString(QChar(c)) };
}

// A date field in a window, with a text field after it for the focus to move to.
struct DateForm {
    explicit DateForm(const QString& initial = {}, bool rtl = false, std::function<void(const QString&)> submitted = {})
        : controller(initial)
    {
        // The reading direction reaches the field through the window's theme, which is in place
        // before the field is created.
        applyTheme(window, TarlexTheme::build(TarlexSurface::light, rtl));
        window.resize(480, 640);
        auto* column = new QVBoxLayout(&window);
        field = new KDateField({ .label = QStringLiteral("Expiry"),
                                   .controller = &controller,
                                   .today = kToday,
                                   .validator = [](const QString& text) -> std::optional<QString> {
                                       // Only the length is checked: "15.03.2026" has ten
                                       // characters and passes, "3" fails, and an empty field
                                       // counts as valid because the date is optional here.
                                       if (text.isEmpty() || text.size() == 10) {
                                           return std::nullopt;
                                       }
                                       return QStringLiteral("Invalid date");
                                   },
                                   .onChanged = [this](const QString& text) { changes << text; },
                                   .onSubmitted = std::move(submitted) },
            &window);
        column->addWidget(field);
        after = new QLineEdit(&window);
        column->addWidget(after);
        column->addStretch(1);
        window.show();
        // Focus needs an active window, so the form waits for exposure, activates the window,
        // focuses the field and lets pending events run before a test sends its first key.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        tarlex::test::drainEvents();
    }

    void press(const std::vector<Key>& keys)
    {
        // The focus widget is looked up again for each key, since a key such as Enter may move the
        // focus; the field is the fallback when nothing has it.
        for (const Key& k : keys) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : field, k.key, k.modifiers);
            Q_UNUSED(k.text);
        }
    }

    void type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : field;
            QTest::keyClick(target, ch(*c).key, Qt::NoModifier);
        }
    }

    // Owns the field and the line edit as their parent, so the two raw pointers below are not
    // deleted by hand.
    QWidget window;
    TextController controller;
    KDateField* field = nullptr;
    QLineEdit* after = nullptr;
    // Every text given to onChanged, in order, which lets tests tell the user's edits from text
    // set by the owner.
    QStringList changes;
};

TEST(KDateField, TypingAndKeysThroughTheField)
{
    // Each case starts from the initial text with the day segment active. In "month up", Right
    // moves from day to month and Up turns 12 into 01 while the year stays 2026; PageDown from
    // 15.01.2026 does carry into the year and gives 15.12.2025.
    struct Case {
        const char* name;
        QString initial;
        bool rtl;
        const char* typed;
        std::vector<Key> keys;
        QString expected;
    } cases[] = {
        { "free typing", QString(), false, "15032026", {}, QStringLiteral("15.03.2026") },
        { "separators", QString(), false, "1/3/26", {}, QStringLiteral("01.03.2026") },
        { "arrow up on empty gives today", QString(), false, "", { { Qt::Key_Up } }, QStringLiteral("20.05.2026") },
        { "month up", QStringLiteral("15.12.2026"), false, "", { { Qt::Key_Right }, { Qt::Key_Up } },
            QStringLiteral("15.01.2026") },
        { "arrow left is next segment right to left", QStringLiteral("15.12.2026"), true, "",
            { { Qt::Key_Left }, { Qt::Key_Up } }, QStringLiteral("15.01.2026") },
        { "page down", QStringLiteral("15.01.2026"), false, "", { { Qt::Key_PageDown } },
            QStringLiteral("15.12.2025") },
        { "retype the day", QStringLiteral("15.03.2026"), false, "4", {}, QStringLiteral("04.03.2026") },
        { "end then year", QStringLiteral("15.03.2026"), false, "2031", { { Qt::Key_End } },
            QStringLiteral("15.03.2031") },
        { "delete clears a segment", QStringLiteral("15.03.2026"), false, "", { { Qt::Key_Right }, { Qt::Key_Delete } },
            QStringLiteral("15..2026") },
        { "backspace in free typing", QString(), false, "",
            { { Qt::Key_1 }, { Qt::Key_5 }, { Qt::Key_0 }, { Qt::Key_Backspace } }, QStringLiteral("15") },
        { "key repeat of a held arrow", QStringLiteral("10.03.2026"), false, "",
            { { Qt::Key_Up }, { Qt::Key_Up }, { Qt::Key_Up } }, QStringLiteral("13.03.2026") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateForm form(c.initial, c.rtl);
        // Keys first (they position the segment), then the typed characters.
        form.press(c.keys);
        form.type(c.typed);
        EXPECT_EQ(form.controller.text(), c.expected);
        // The last reported text must match the controller as well, so an edit that changes the
        // text without calling onChanged fails here.
        EXPECT_EQ(form.changes.isEmpty() ? c.initial : form.changes.back(), c.expected);
    }
}

TEST(KDateField, EachDigitReportsAndTwoDigitYearsCount)
{
    DateForm form;
    form.type("15032026");
    // Stops the test on a wrong count, because the indexes below would otherwise run past the end
    // of the list.
    ASSERT_EQ(form.changes.size(), 8);
    // Six digits, 150320, already read as a date with the short year 20. A seventh makes the year
    // three digits long, so the raw digits are reported until the eighth completes 2026.
    EXPECT_EQ(form.changes[5], QStringLiteral("15.03.2020"));
    EXPECT_EQ(form.changes[6], QStringLiteral("1503202"));
    EXPECT_EQ(form.changes[7], QStringLiteral("15.03.2026"));
    // Arabic-Indic digits arrive as text on keys that Qt does not know.
    DateForm arabic;
    for (const QString& digit : { QString::fromUtf8("١"), QString::fromUtf8("٢") }) {
        // The event carries its digit as text and goes straight to the field, a path that press()
        // and type() cannot take.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, digit);
        QApplication::sendEvent(arabic.field, &press);
    }
    EXPECT_EQ(arabic.controller.text(), QStringLiteral("12"));
}

TEST(KDateField, ModifiersSubmitAndLeaving)
{
    {
        SCOPED_TRACE("ctrl and meta digits pass on");
        DateForm form;
        form.press({ { Qt::Key_1, {}, Qt::ControlModifier }, { Qt::Key_2, {}, Qt::MetaModifier } });
        EXPECT_TRUE(form.controller.text().isEmpty());
        // Windows reports AltGr as Ctrl+Alt, so this combination has to count as typing although
        // Ctrl alone does not.
        form.press({ { Qt::Key_1, {}, Qt::ControlModifier | Qt::AltModifier } });
        EXPECT_EQ(form.controller.text(), QStringLiteral("1")) << "AltGr characters arrive";
    }
    {
        SCOPED_TRACE("enter without onSubmitted moves the focus on");
        DateForm form;
        form.type("0103");
        form.press({ { Qt::Key_Return } });
        EXPECT_TRUE(form.after->hasFocus());
    }
    {
        SCOPED_TRACE("enter with onSubmitted");
        // Declared before the form because the callback writes to it by reference. The text handed
        // over is the normalised one: "1/3/26" arrives as 01.03.2026.
        QString submitted;
        DateForm form(QString(), false, [&](const QString& text) { submitted = text; });
        form.type("1/3/26");
        form.press({ { Qt::Key_Enter } });
        EXPECT_EQ(submitted, QStringLiteral("01.03.2026"));
    }
    {
        SCOPED_TRACE("leaving commits and validates");
        DateForm form;
        form.type("3");
        form.after->setFocus();
        // Lets the focus change take effect before the text and the error are read.
        tarlex::test::drainEvents();
        EXPECT_EQ(form.controller.text(), QStringLiteral("3")) << "an incomplete free text stays";
        EXPECT_EQ(form.field->errorShown(), QStringLiteral("Invalid date"));
        form.field->setFocus();
        tarlex::test::drainEvents();
        // Continues the "3" that stayed in the field to 3/5/2026. The validator accepts it once
        // the field's text has ten characters, which clears the error.
        form.type("/5/2026");
        EXPECT_TRUE(form.field->errorShown().isEmpty()) << "a shown error re-validates on every change";
    }
    {
        SCOPED_TRACE("owner text is read back without onChanged");
        DateForm form(QStringLiteral("01.01.2026"));
        // The owner may write a day key; the field splits it into segments, with 0 for the day and
        // 2 for the year. An empty text brings the placeholder back.
        form.controller.setText(QStringLiteral("2027-02-03"));
        EXPECT_EQ(form.field->state().d, QStringLiteral("03"));
        EXPECT_EQ(form.field->segmentText(2), QStringLiteral("2027"));
        form.controller.setText(QString());
        EXPECT_EQ(form.field->segmentText(0), QStringLiteral("DD"));
        EXPECT_TRUE(form.changes.isEmpty());
    }
}

AdaptiveSheet* openSheet(QWidget& window)
{
    AdaptiveSheet* sheet = nullptr;
    // The sheet may not exist yet when this is called, so it is polled for up to a second. On a
    // timeout the result is null, which callers must check before using it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (sheet = window.findChild<AdaptiveSheet*>()) != nullptr; }, 1000));
    return sheet;
}

TEST(KDateField, CalendarOpensPicksClearsAndDismisses)
{
    DateForm form(QStringLiteral("10.03.2026"));
    form.press({ { Qt::Key_Space } });
    ASSERT_TRUE(form.field->calendarOpen());
    AdaptiveSheet* sheet = openSheet(form.window);
    ASSERT_NE(sheet, nullptr);
    form.field->openCalendar();
    EXPECT_EQ(form.window.findChildren<AdaptiveSheet*>().size(), 1) << "a second request does nothing";
    auto* day = sheet->findChild<QAbstractButton*>(QStringLiteral("date-day-2026-03-17"));
    ASSERT_NE(day, nullptr);
    QTest::mouseClick(day, Qt::LeftButton);
    // The result is read only after the closing sheet has settled; this also keeps the next
    // openSheet() from picking up the old one.
    ASSERT_TRUE(tarlex::test::stepDone()) << "the sheet never came to rest";
    EXPECT_EQ(form.controller.text(), QStringLiteral("17.03.2026"));
    EXPECT_FALSE(form.field->calendarOpen());

    // press() follows the focus, so it is put back on the field before Alt+Down is sent.
    form.field->setFocus();
    form.press({ { Qt::Key_Down, {}, Qt::AltModifier } });
    sheet = openSheet(form.window);
    ASSERT_NE(sheet, nullptr);
    tarlex::testing::saveScreenGrab(form.window, QStringLiteral("date_calendar_sheet"));
    sheet->close();
    ASSERT_TRUE(tarlex::test::stepDone()) << "the sheet never came to rest";
    EXPECT_EQ(form.controller.text(), QStringLiteral("17.03.2026")) << "dismissing changes nothing";

    form.field->openCalendar();
    sheet = openSheet(form.window);
    ASSERT_NE(sheet, nullptr);
    auto* clear = sheet->findChild<QAbstractButton*>(QStringLiteral("date-clear"));
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_TRUE(tarlex::test::stepDone()) << "the sheet never came to rest";
    EXPECT_TRUE(form.controller.text().isEmpty());
    // Clearing counts as an edit by the user, so the empty text is reported through onChanged too.
    EXPECT_EQ(form.changes.back(), QString());

    // A tap on a segment only activates it on the desktop.
    QWidget* month = form.field->findChild<QWidget*>(QStringLiteral("date-month"));
    QTest::mouseClick(month, Qt::LeftButton);
    EXPECT_EQ(form.field->state().active, 1);
    EXPECT_FALSE(form.field->calendarOpen());
}

} // namespace

} // namespace date_field_test
