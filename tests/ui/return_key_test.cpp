// Return presses the focused button in the program's window, once, unless something on the way
// up to the window gives the key a meaning of its own.

#include "ui/return_key.h"

#include "support/event_loop.h"

#include <QApplication>

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace return_key_test {

namespace {

// A page that sends its form on Return, as the program's forms do.
class SendingPage final : public QWidget {
public:
    int sent = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return) {
            ++sent;
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

TEST(ReturnKey, PressesTheFocusedButtonOnceWithEitherKey)
{
    tarlex::ui::installReturnPressesButtons(*qApp);
    for (const auto& [key, modifiers] :
        { std::pair { Qt::Key_Return, Qt::NoModifier }, std::pair { Qt::Key_Enter, Qt::KeypadModifier } }) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* page = new QWidget(&window);
        column->addWidget(page);
        auto* button = new QPushButton(QStringLiteral("Next"), page);
        int pressed = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
        window.show();
        window.activateWindow();
        button->setFocus();
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return button->hasFocus(); }, 2000));
        QTest::keyClick(button, key, modifiers);
        EXPECT_EQ(pressed, 1) << int(key);
        QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(pressed, 1) << "a modified Return is no press";
    }
}

// A field sends its form on Return and leaves the key to travel on; the form's answer puts the
// keys on the button that opened it (a sheet closed). That button must not take the same Return
// as a press of its own, or the sheet opens again.
TEST(ReturnKey, AReturnThatMovedTheKeysPressesNothingMore)
{
    tarlex::ui::installReturnPressesButtons(*qApp);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* opener = new QPushButton(QStringLiteral("Receive"), &window);
    auto* amount = new QLineEdit(&window);
    column->addWidget(opener);
    column->addWidget(amount);
    int opened = 0;
    QObject::connect(opener, &QPushButton::clicked, [&] { ++opened; });
    QObject::connect(amount, &QLineEdit::returnPressed, [&] { opener->setFocus(); });
    window.show();
    amount->setFocus();
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return amount->hasFocus(); }, 2000));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_TRUE(opener->hasFocus());
    EXPECT_EQ(opened, 0);
}

// A scanner types its code and its Enter faster than anyone types, wherever the keys are: its
// Enter must not press the button that has them (at the till, the payment or a line's removal).
// A person's Return a moment later does.
TEST(ReturnKey, AScannersEnterPressesNoButton)
{
    tarlex::ui::installReturnPressesButtons(*qApp);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Pay"), &window);
    column->addWidget(button);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    window.show();
    button->setFocus();
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return button->hasFocus(); }, 2000));
    QTest::keyClicks(button, QStringLiteral("4006381333931"));
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(pressed, 0) << "the scanner's Enter";
    QTest::qWait(250);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(pressed, 1) << "the person's Return";
    QTest::keyClicks(button, QStringLiteral("ab"));
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(pressed, 2) << "two quick keys are no scan";
}

TEST(ReturnKey, LeavesTheKeyToWhatTakesItAndToCheckBoxesAndDialogs)
{
    tarlex::ui::installReturnPressesButtons(*qApp);
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* page = new SendingPage;
        column->addWidget(page);
        auto* button = new QPushButton(QStringLiteral("Cancel"), page);
        int pressed = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
        window.show();
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(page->sent, 1);
        EXPECT_EQ(pressed, 0) << "the page's own Return came first";
    }
    {
        QWidget window;
        auto* box = new QCheckBox(QStringLiteral("Credit"), &window);
        window.show();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(box->isChecked()) << "a check box toggles with Space only";
    }
    {
        QDialog dialog;
        auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
        int pressed = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
        dialog.show();
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(pressed, 1) << "a dialog's button is pressed by Qt alone, once";
    }
}

} // namespace

} // namespace return_key_test
