/*
 * Sends simulated key presses to the till screen's key handling and checks the cart, the search
 * field, the dialogs asked for and the marked result. type() moves the fake timers on, stamps the
 * event from the same clock and sends it to the focused widget, where KeyTap offers it to
 * PosScreenKeys before the widget sees it. Pauses between keys tell a scanner from a person, so
 * the tests state them in milliseconds. The host callbacks read the fixture's fields when called,
 * so a test sets a field first and then types. The closing tests sort plain product pages without
 * any screen.
 */
#include "features/pos/state/human_query_gate.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/screen/pos_screen_keys.h"
#include "pos_actions_fixture.h"
#include "support/fake_timers.h"
#include "ui/forms/text_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace tarlex::pos {
namespace pos_screen_keys_test {
namespace {

using namespace std::chrono_literals;

const QString kJuiceCode = QStringLiteral("4006381333931"); // a valid EAN-13

// Hands every key event of the field and of the till's own focus to the key handling
// first, as the till screen's focus element does; a handled key never reaches the field.
class KeyTap final : public QObject {
public:
    explicit KeyTap(std::function<bool(const QKeyEvent&)> onKey)
        : m_onKey(std::move(onKey))
    {
    }
    // Result of the latest key event seen here. type() clears it before sending, so that a key
    // which never passes the filter does not inherit the answer for an earlier one.
    bool consumed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            consumed = m_onKey(*static_cast<QKeyEvent*>(event));
            // Returning true ends delivery, so a consumed key neither edits the field nor makes it
            // emit returnPressed.
            return consumed;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QKeyEvent&)> m_onKey;
};

// One key of a sequence: what it types, and how long after the key before it it comes.
struct Key {
    int key;
    QString text;
    // Counted from the key before it. The first key's pause counts too: tests use about 1000 ms
    // there so that it stands apart from whatever was typed earlier.
    std::chrono::milliseconds after = 0ms;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Key ch(char c, std::chrono::milliseconds after = 0ms)
{
    const QChar q = QChar::fromLatin1(c);
    // Qt's key codes for printable ASCII equal the code of the uppercase character, so 'c' gives
    // Qt::Key_C and '5' gives Qt::Key_5. The text keeps the case as typed.
    int key = q.toUpper().unicode();
    if (c == '+')
        key = Qt::Key_Plus;
    else if (c == '-')
        key = Qt::Key_Minus;
    return Key { key, QString(q), after };
}

Key special(int key, std::chrono::milliseconds after = 0ms, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Return, Enter and Escape carry their control character as text; the other keys made here,
    // such as arrows and function keys, have empty text.
    QString text {};
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (key == Qt::Key_Escape)
        text = QStringLiteral("\x1b");
    return Key { key, text, after, modifiers };
}

// Thirteen digits, each 5 ms after the one before.
std::vector<Key> scannerTyping(const QString& code, std::chrono::milliseconds first)
{
    std::vector<Key> keys {};
    // The first character takes the caller's pause, which sets the burst apart from earlier
    // typing; the 5 ms after that are far quicker than the 200 ms the tests use for a person.
    for (int i = 0; i < code.size(); ++i)
        keys.push_back(ch(code.at(i).toLatin1(), i == 0 ? first : 5ms));
    return keys;
}

class PosScreenKeysTest : public test::PosActionsFixture {
protected:
    // Builds the till with one extra product, replaces the dialogs with recorders, wires the
    // search field in both directions and puts the key tap in front of it. Focus ends on the till
    // itself, not on the field, so a test that types into the field calls focusField() first.
    void SetUp() override
    {
        PosActionsFixture::SetUp();
        // Juice is the product the scanner tests find by its barcode. Its stock is in thousandths,
        // so 50000 is fifty pieces.
        ProductsCompanion juice = ProductsCompanion::insert(QStringLiteral("p9"), QStringLiteral("s1"), at(), at());
        juice.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Juice") } };
        juice.nameSearch = QStringLiteral("juice");
        juice.barcode = std::optional<QString>(kJuiceCode);
        juice.stockQtyMilli = 50000;
        insert(db(), app().products(), juice);
        addPrice(QStringLiteral("p9"), QStringLiteral("IQD"), 1200);
        // These listeners do nothing themselves; holding the subscriptions keeps the filter and
        // the product pages listened to while a test reads them.
        keep.push_back(container->listen(posFilterProvider, [](const auto*, const auto&) {}));
        keep.push_back(container->listen(posProductPagesProvider, [](const auto*, const auto&) {}));
        tarlex::test::drainEvents();

        // The dialogs the keys open record that they did and close without an answer.
        dialogs.showPaymentSheet = [this](QWidget*, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
            const PaymentRequest request = flow->request();
            payments.push_back(request);
            done(std::nullopt);
        };
        dialogs.showCustomerPicker = [this](QWidget*, QString, PosDone<PosCustomerRef> done) {
            opened.push_back(QStringLiteral("customer"));
            done(std::nullopt);
        };
        dialogs.showDiscountSheet = [this](QWidget*, std::optional<QString>, QString, std::optional<DiscountValue>,
                                        int64_t, std::optional<QString>, bool, std::function<void()>, DiscountPreview,
                                        bool, QString, bool, PosDone<DiscountSheetResult> done) {
            opened.push_back(QStringLiteral("discount"));
            done(std::nullopt);
        };

        field = new QLineEdit(screen.get());
        field->setObjectName(QStringLiteral("pos-search"));
        field->setGeometry(0, 60, 400, 40);
        field->show();
        till().context().attachSearchField(field);
        // The field and the till's search text follow each other, as the product panel
        // keeps them.
        ui::TextController& search = till().codes().searchController();
        QObject::connect(field, &QLineEdit::textChanged, field, [&search](const QString& t) { search.setText(t); });
        // Setting a line edit's text moves its cursor to the end and drops the selection, even
        // when the text is the same. The comparison leaves the field alone when the change came
        // from the field itself, and it ends the round trip between the two.
        QObject::connect(&search, &ui::TextController::textChanged, field, [this](const QString& t) {
            if (field->text() != t)
                field->setText(t);
        });
        // textEdited comes from input by the user and not from setText(). A test that fills the
        // field with setText() therefore has to call onSearchChanged() or set the filter itself.
        QObject::connect(
            field, &QLineEdit::textEdited, field, [this](const QString& t) { till().codes().onSearchChanged(t); });
        // Runs for an Enter that KeyTap let through, so fieldSubmits shows whether the field ever
        // saw the key.
        QObject::connect(field, &QLineEdit::returnPressed, field, [this] {
            ++fieldSubmits;
            keys->onFieldSubmitted(field->text());
        });

        // keys and canCheckout are looked up for each event. That lets makeKeys() swap the handler
        // under an installed tap, and makes a key go on unhandled once keys is null.
        tap = std::make_unique<KeyTap>(
            [this](const QKeyEvent& event) { return keys && keys->onKey(event, canCheckout); });
        field->installEventFilter(tap.get());
        till().context().tillFocus()->installEventFilter(tap.get());
        // Widgets get keyboard focus only in the active window, so this has to come before the
        // focus calls and the hasFocus() checks that follow.
        QApplication::setActiveWindow(screen.get());
        makeKeys();
        till().context().tillFocus()->setFocus(Qt::OtherFocusReason);
    }

    void TearDown() override
    {
        // The handler was built on till() and the container, so it goes before the fixture's own
        // TearDown() runs.
        keys.reset();
        PosActionsFixture::TearDown();
    }

    // A fresh key handling, as a new till screen gets.
    void makeKeys()
    {
        // Assigning the new handler directly would build it while the old one still lives.
        // Resetting first ends the old one, with any step it has waiting, before the new one
        // starts.
        keys.reset();
        keys = std::make_unique<PosScreenKeys>(till(), *container, head,
            PosKeyHost {
                .searchField = [this]() -> QWidget* { return field; },
                .hiddenLayout = [this] { return hidden; },
                .creditPayAllowed = [this] { return credit; },
                .toggleHideItems = [this] { ++hideToggles; },
                .mounted = [this] { return shown; },
                .changed = [this] { ++markChanges; },
                .shownResultCount = [this]() -> std::optional<int> {
                    return grid ? std::optional<int>(int(grid->size())) : std::nullopt;
                },
                .shownResult = [this](int row) -> std::optional<PosProduct> {
                    if (!grid || row < 0 || row >= int(grid->size()))
                        return std::nullopt;
                    return grid->at(size_t(row));
                },
            },
            timers, [this] { return KeyTime(std::chrono::milliseconds(timers->nowMs() + kEpochMs)); });
    }

    // Sends the keys to the focused widget, moving the timers on by each key's pause; the
    // key events carry matching timestamps. True when the last key was consumed.
    bool type(const std::vector<Key>& sequence)
    {
        for (const Key& k : sequence) {
            // Time moves before the key is sent, so a step that falls due during the pause runs
            // first, as it would with a real keyboard.
            if (k.after > 0ms)
                timers->advance(k.after);
            QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers, k.text);
            event.setTimestamp(static_cast<quint64>(timers->nowMs() + kEpochMs));
            // Looked up again for each key, because a key may move the focus, as F3 and Escape do.
            // Without a focused widget the key goes to the till's own focus.
            QWidget* target = QApplication::focusWidget();
            if (!target)
                target = till().context().tillFocus();
            tap->consumed = false;
            QCoreApplication::sendEvent(target, &event);
        }
        return tap->consumed;
    }
    bool type(const Key& k) { return type(std::vector<Key> { k }); }

    void focusField()
    {
        field->setFocus(Qt::OtherFocusReason);
        // A failed assertion here leaves just this helper; the calling test is marked as failed
        // but continues.
        ASSERT_TRUE(field->hasFocus());
    }

    int64_t milliOf(const QString& productId)
    {
        // Adds up all lines of the product in thousandths, so 1000 is one piece; 0 means it is not
        // in the cart.
        int64_t milli = 0;
        for (const PosCartLine& line : cart()->lines)
            if (line.productId == productId)
                milli += line.quantityMilli;
        return milli;
    }

    QToolButton* noticeButton(const QString& label) const
    {
        // Null when no notice is shown, and equally when the notice has no button with this label,
        // so tests assert the result before clicking.
        QWidget* pill = ui::notice_detail::shownPill(*screen);
        if (!pill)
            return nullptr;
        for (QToolButton* button : pill->findChildren<QToolButton*>())
            if (button->text() == label)
                return button;
        return nullptr;
    }

    QString filterText() { return container->read(posFilterProvider).text; }

    static constexpr int64_t kEpochMs = 100'000;

    std::shared_ptr<tarlex::test::FakeTimerFactory> timers = std::make_shared<tarlex::test::FakeTimerFactory>();
    HeadCollapse head;
    // Owned by the screen as its parent; the fixture just points to it.
    QLineEdit* field = nullptr;
    std::unique_ptr<KeyTap> tap;
    // Null after a test has destroyed the handler; the tap checks for this before it passes a key
    // on.
    std::unique_ptr<PosScreenKeys> keys;
    bool canCheckout = true;
    bool hidden = false;
    // Read through creditPayAllowed; with it off, Control+D is not consumed.
    bool credit = false;
    // Read through mounted. A waiting shortcut looks at it when its time comes, not when the key
    // is pressed.
    bool shown = true;
    int hideToggles = 0;
    // Counts the handler's reports that the mark changed, which is the screen's cue to repaint.
    int markChanges = 0;
    // The rows of the product grid on screen, when a test shows one; a parked row is none.
    std::optional<std::vector<std::optional<PosProduct>>> grid;
    int fieldSubmits = 0;
    std::vector<PaymentRequest> payments;
    std::vector<QString> opened;
};

TEST_F(PosScreenKeysTest, AScannerBurstIntoTheFieldIsTakenOutAndItsEnterSubmitsNothing)
{
    focusField();
    // The cashier typed "co" by hand, then a scanner types a code and Enter.
    type({ ch('c'), ch('o', 400ms) });
    // Two seconds after the typed "co" the thirteen digits follow 5 ms apart, so the burst starts
    // at the first digit. The text to restore is what stood there before that digit.
    std::vector<Key> burst = scannerTyping(kJuiceCode, 2000ms);
    burst.push_back(special(Qt::Key_Return, 5ms));
    EXPECT_TRUE(type(burst)) << "the Enter that ended the burst is consumed";

    EXPECT_EQ(milliOf(QStringLiteral("p9")), 1000) << "the scanned code is handled";
    EXPECT_EQ(field->text(), QStringLiteral("co")) << "the field gets back what it held before the burst";
    EXPECT_EQ(till().codes().searchController().text(), QStringLiteral("co"));
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(fieldSubmits, 0) << "the field never saw that Enter";
    EXPECT_FALSE(keys->humanQuery().isHuman()) << "a scan is no person's query";

    // Should the field still submit within the same turn, the submit is dropped.
    EXPECT_TRUE(keys->skipNextSubmit());
    keys->onFieldSubmitted(kJuiceCode);
    EXPECT_EQ(milliOf(QStringLiteral("p9")), 1000);
    EXPECT_FALSE(keys->skipNextSubmit()) << "only that one submit is dropped";
}

TEST_F(PosScreenKeysTest, TheSkipOfTheFieldsSubmitLastsOnlyUntilTheEndOfTheTurn)
{
    focusField();
    std::vector<Key> burst = scannerTyping(kJuiceCode, 1000ms);
    burst.push_back(special(Qt::Key_Return, 5ms));
    ASSERT_TRUE(type(burst));
    ASSERT_EQ(milliOf(QStringLiteral("p9")), 1000);
    // Processing events ends the turn and with it the skip, so the same code handed in again adds
    // a second piece, 2000 in all.
    tarlex::test::drainEvents();
    keys->onFieldSubmitted(kJuiceCode);
    EXPECT_EQ(milliOf(QStringLiteral("p9")), 2000) << "a later submit is the cashier's own";
}

TEST_F(PosScreenKeysTest, SlowTypingAndEnterIsTheFieldsOwnSubmit)
{
    focusField();
    // "cake" typed by a person: no burst, so Enter reaches the field, which submits it.
    EXPECT_FALSE(
        type({ ch('c', 1000ms), ch('a', 200ms), ch('k', 200ms), ch('e', 200ms), special(Qt::Key_Return, 200ms) }));
    EXPECT_EQ(fieldSubmits, 1);
    EXPECT_EQ(milliOf(QStringLiteral("p2")), 1000) << "the single match is added";
}

TEST_F(PosScreenKeysTest, KeysAScannerCouldTypeWaitUntilNoBurstFollows)
{
    // Each case starts with 2000 of tea and a step is worth 1000, so teaAfter is 3000 for a step
    // up, 1000 for a step down and 2000 where the key turned out to belong to a burst.
    struct Case {
        const char* name;
        std::vector<Key> keys;
        // A lone "+" is consumed at once although its effect waits. In a burst the last key is let
        // through, and so is a "+" that comes 5 ms after another key.
        bool lastConsumed;
        int64_t teaAfter; // thousandths, once the scanner's gap has surely passed
    };
    const std::vector<Case> cases {
        { "\"+\" alone steps the line up", { ch('+', 1000ms) }, true, 3000 },
        { "\"-\" alone steps it down", { ch('-', 1000ms) }, true, 1000 },
        { "numpad \"+\" alone", { Key { Qt::Key_Plus, QStringLiteral("+"), 1000ms, Qt::KeypadModifier } }, true, 3000 },
        { "\"+\" that starts a burst", { ch('+', 1000ms), ch('5', 5ms), ch('0', 5ms) }, false, 2000 },
        { "\"+\" as the second key of a burst", { ch('5', 1000ms), ch('+', 5ms) }, false, 2000 },
        { "\"+\" after a slow key", { ch('5', 1000ms), ch('+', 100ms) }, true, 3000 },
        { "a key just before the wait ran out", { ch('+', 1000ms), ch('5', 35ms) }, false, 2000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller().clear();
        controller().add(product(QStringLiteral("p1")), 2000);
        // A new handler remembers no earlier keys, so one case's last key cannot join the next
        // case's first into a burst.
        makeKeys();
        till().context().tillFocus()->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(type(c.keys), c.lastConsumed);
        EXPECT_EQ(milliOf(QStringLiteral("p1")), 2000) << "nothing changes before the scanner's gap has passed";
        // In the last case "5" came 35 ms after "+", inside the 40 ms wait. By now 75 ms have gone
        // since "+", so an uncancelled step would have shown.
        timers->advance(40ms);
        EXPECT_EQ(milliOf(QStringLiteral("p1")), c.teaAfter);
    }
}

TEST_F(PosScreenKeysTest, AStepWaitsTheScannersGapPlusTenMilliseconds)
{
    controller().add(product(QStringLiteral("p1")));
    ASSERT_TRUE(type(ch('+', 1000ms)));
    // Pins the wait exactly: at 39 ms the cart still holds 1000, and one millisecond later the
    // step has run.
    timers->advance(39ms);
    EXPECT_EQ(milliOf(QStringLiteral("p1")), 1000);
    timers->advance(1ms);
    EXPECT_EQ(milliOf(QStringLiteral("p1")), 2000);

    // With text in the field "+" is ordinary input.
    focusField();
    // The 200 ms pause rules out a burst, so it is the text already in the field that makes "+" go
    // to the field instead of stepping the line.
    EXPECT_FALSE(type({ ch('x', 1000ms), ch('+', 200ms) }));
    timers->advance(100ms);
    EXPECT_EQ(field->text(), QStringLiteral("x+"));
    EXPECT_EQ(milliOf(QStringLiteral("p1")), 2000);
}

TEST_F(PosScreenKeysTest, FunctionKeysRunTheTillsCommands)
{
    // A case gives the key, the two rights it runs under, and the results: consumed or not, the
    // payment's method and whether it is exact, or the dialog opened.
    struct Case {
        const char* name;
        Key key;
        bool credit;
        bool canCheckout;
        bool consumed;
        std::optional<QString> paidWith; // the payment sheet's starting method; none: no sheet
        bool exact;
        std::optional<QString> dialog;
    };
    const Case cases[] = {
        { "F10 pays", special(Qt::Key_F10, 1000ms), false, true, true, QStringLiteral("cash"), false, std::nullopt },
        { "F8 pays exactly in cash", special(Qt::Key_F8, 1000ms), false, true, true, QStringLiteral("cash"), true,
            std::nullopt },
        { "F10 without the right to pay is still consumed", special(Qt::Key_F10, 1000ms), false, false, true,
            std::nullopt, false, std::nullopt },
        { "F10 with Shift held still pays", special(Qt::Key_F10, 1000ms, Qt::ShiftModifier), false, true, true,
            QStringLiteral("cash"), false, std::nullopt },
        { "Control+D pays on account", special(Qt::Key_D, 1000ms, Qt::ControlModifier), true, true, true,
            QStringLiteral("debt"), false, std::nullopt },
        { "Cmd+D pays on account", special(Qt::Key_D, 1000ms, Qt::MetaModifier), true, true, true,
            QStringLiteral("debt"), false, std::nullopt },
        { "Control+D without sales on credit goes on and does nothing", special(Qt::Key_D, 1000ms, Qt::ControlModifier),
            false, true, false, std::nullopt, false, std::nullopt },
        { "F4 chooses the customer", special(Qt::Key_F4, 1000ms), false, true, true, std::nullopt, false,
            QStringLiteral("customer") },
        { "F7 opens the sale's discount", special(Qt::Key_F7, 1000ms), false, true, true, std::nullopt, false,
            QStringLiteral("discount") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        payments.clear();
        opened.clear();
        // Each case begins with one piece of tea, so the check at the end shows that the command
        // left the quantity alone.
        controller().clear();
        controller().add(product(QStringLiteral("p1")));
        credit = c.credit;
        canCheckout = c.canCheckout;
        EXPECT_EQ(type(c.key), c.consumed);
        // Has to stop the test on a mismatch, because payments.front() on an empty list would be
        // undefined.
        ASSERT_EQ(payments.size(), c.paidWith ? 1U : 0U);
        if (c.paidWith) {
            EXPECT_EQ(payments.front().method, *c.paidWith);
            EXPECT_EQ(payments.front().exact, c.exact);
        }
        EXPECT_EQ(opened, c.dialog ? std::vector<QString> { *c.dialog } : std::vector<QString> {});
        EXPECT_EQ(milliOf(QStringLiteral("p1")), 1000) << "no key reached the cart";
    }
}

TEST_F(PosScreenKeysTest, F3UnfoldsTheHeadAndFocusesTheSearchWithItsTextSelected)
{
    field->setText(QStringLiteral("tea"));
    // Starts from a folded head and with focus on the till, so the key has to undo both before the
    // field can be typed in.
    head.set(true);
    EXPECT_TRUE(type(special(Qt::Key_F3, 1000ms)));
    EXPECT_FALSE(head.collapsed());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), QStringLiteral("tea"));
}

TEST_F(PosScreenKeysTest, F2TogglesTheProductsAndForgetsTheMark)
{
    controller().add(product(QStringLiteral("p1")));
    addProduct({ .id = QStringLiteral("c1"), .name = QStringLiteral("Cola"), .priceIqd = 500 });
    // Filling the field with setText() does not reach the filter, so the filter is set by hand.
    // The pages load afterwards, which is why the test waits for the one match before it presses
    // Down.
    container->notifier(posFilterProvider).setText(QStringLiteral("cola"));
    field->setText(QStringLiteral("cola"));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        const auto pages = container->read(posProductPagesProvider);
        return pages.hasValue() && pages.value().count() == 1;
    }));
    focusField();
    // Puts the mark on row 0 first; without it the -1 after F2 would prove nothing.
    ASSERT_TRUE(type(special(Qt::Key_Down, 1000ms)));
    ASSERT_EQ(keys->markedIndex(), 0);
    EXPECT_TRUE(type(special(Qt::Key_F2, 100ms)));
    EXPECT_EQ(hideToggles, 1);
    EXPECT_EQ(keys->markedIndex(), -1);
}

TEST_F(PosScreenKeysTest, EscapeClosesTheCardThenClearsTheSearchThenGoesToTheField)
{
    // No product of this test has this code, so handling it leaves an unknown code and its card.
    till().codes().handleCode(QStringLiteral("5901234123457"));
    ASSERT_TRUE(till().codes().unknownCode().has_value()) << "the scan-not-found card is shown";
    field->setText(QStringLiteral("xy"));
    // Focus stays on the till, so that the third Escape has a move to the field left to make.
    till().context().tillFocus()->setFocus(Qt::OtherFocusReason);

    EXPECT_TRUE(type(special(Qt::Key_Escape, 1000ms)));
    EXPECT_FALSE(till().codes().unknownCode().has_value());
    EXPECT_EQ(field->text(), QStringLiteral("xy")) << "the card goes first, the search stays";

    EXPECT_TRUE(type(special(Qt::Key_Escape, 100ms)));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(till().codes().searchController().text().isEmpty());
    EXPECT_FALSE(field->hasFocus());

    EXPECT_TRUE(type(special(Qt::Key_Escape, 100ms)));
    EXPECT_TRUE(field->hasFocus()) << "with the field empty Escape goes to it";

    EXPECT_FALSE(type(special(Qt::Key_Escape, 100ms))) << "the focused empty field gets its Escape";
}

TEST_F(PosScreenKeysTest, EscapeWithAnEmptyFieldIsNotTakenOnATouchDevice)
{
    // The same key on a desktop would take the focus to the empty field. Here it is neither
    // consumed nor does it move the focus.
    till().context().setDesktop(false);
    EXPECT_FALSE(type(special(Qt::Key_Escape, 1000ms)));
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(PosScreenKeysTest, AResultMarkCountsOnlyForTheFilterTextItWasSetFor)
{
    // Orange is added before Lemon on purpose: the display sorts by name, so Lemon is row 0 and
    // Orange row 1. An Enter that followed the order of adding would pick the wrong one.
    addProduct({ .id = QStringLiteral("c2"), .name = QStringLiteral("Colas Orange"), .priceIqd = 700 });
    addProduct({ .id = QStringLiteral("c1"), .name = QStringLiteral("Colas Lemon"), .priceIqd = 600 });
    // Sets the field and the filter to the same text and waits for both products; false means they
    // did not arrive in time.
    auto showResults = [&](const QString& text) {
        field->setText(text);
        container->notifier(posFilterProvider).setText(text);
        return tarlex::test::processEventsUntil([&] {
            const auto pages = container->read(posProductPagesProvider);
            return pages.hasValue() && pages.value().count() == 2;
        });
    };
    ASSERT_TRUE(showResults(QStringLiteral("cola")));
    focusField();
    EXPECT_TRUE(type(special(Qt::Key_Down, 1000ms)));
    EXPECT_TRUE(type(special(Qt::Key_Down, 100ms)));
    EXPECT_EQ(keys->markedIndex(), 1);
    EXPECT_TRUE(type(special(Qt::Key_Down, 100ms)));
    EXPECT_EQ(keys->markedIndex(), 1) << "the mark stays on the last result";
    // A lower bound, so the test does not fix how often the handler reports a change.
    EXPECT_GE(markChanges, 3);

    ASSERT_TRUE(showResults(QStringLiteral("colas")));
    EXPECT_EQ(keys->markedIndex(), -1) << "set for \"cola\", it does not count for \"colas\"";
    EXPECT_TRUE(type(special(Qt::Key_Down, 100ms)));
    EXPECT_EQ(keys->markedIndex(), 0) << "Down marks the first result again";
    EXPECT_TRUE(type(special(Qt::Key_Down, 100ms)));

    // Enter adds the marked result in display order, empties the search and keeps the focus.
    EXPECT_TRUE(type(special(Qt::Key_Return, 100ms)));
    EXPECT_EQ(milliOf(QStringLiteral("c2")), 1000) << "Colas Orange follows Colas Lemon";
    EXPECT_EQ(milliOf(QStringLiteral("c1")), 0);
    EXPECT_EQ(fieldSubmits, 0);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(keys->markedIndex(), -1);
    EXPECT_TRUE(field->hasFocus());

    // Up from no mark marks the last result.
    ASSERT_TRUE(showResults(QStringLiteral("cola")));
    // Enter cleared the mark, and Up then begins at the end: with two results that is index 1.
    EXPECT_TRUE(type(special(Qt::Key_Up, 100ms)));
    EXPECT_EQ(keys->markedIndex(), 1);
}

// The grid on screen may hold rows whose page is parked far from view, so that its rows are
// not the held pages' products one to one: the mark is a row of the grid, and Enter adds the
// product that row shows, or nothing on a parked row.
TEST_F(PosScreenKeysTest, EnterAddsTheProductOfTheMarkedRowOfTheGridOnScreen)
{
    addProduct({ .id = QStringLiteral("c2"), .name = QStringLiteral("Colas Orange"), .priceIqd = 700 });
    addProduct({ .id = QStringLiteral("c1"), .name = QStringLiteral("Colas Lemon"), .priceIqd = 600 });
    field->setText(QStringLiteral("cola"));
    container->notifier(posFilterProvider).setText(QStringLiteral("cola"));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        const auto pages = container->read(posProductPagesProvider);
        return pages.hasValue() && pages.value().count() == 2;
    }));
    const std::vector<PosProduct> held = container->read(posProductPagesProvider).value().merged();
    ASSERT_EQ(held.size(), 2u);
    // The result of the search is dereferenced without a check, so the id has to be one of the
    // held products.
    const auto byId = [&](const QString& id) {
        return *std::find_if(held.begin(), held.end(), [&](const PosProduct& p) { return p.id == id; });
    };
    // Two parked rows stand before the two shown ones.
    grid = std::vector<std::optional<PosProduct>> { std::nullopt, std::nullopt, byId(QStringLiteral("c2")),
        byId(QStringLiteral("c1")) };
    focusField();
    // Parked rows can be marked too: four presses go through rows 0, 1, 2 and 3, although just two
    // products are held.
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(type(special(Qt::Key_Down, n == 0 ? 1000ms : 100ms)));
    EXPECT_EQ(keys->markedIndex(), 3) << "the mark reaches the grid's last row, past the held products' count";
    EXPECT_TRUE(type(special(Qt::Key_Return, 100ms)));
    EXPECT_EQ(milliOf(QStringLiteral("c1")), 1000) << "the product the marked row shows";
    EXPECT_EQ(milliOf(QStringLiteral("c2")), 0);

    // On a parked row Enter adds nothing.
    field->setText(QStringLiteral("cola"));
    container->notifier(posFilterProvider).setText(QStringLiteral("cola"));
    tarlex::test::drainEvents();
    // Enter emptied the search and cleared the mark, so after the text is set again one Down lands
    // on row 0, which is parked.
    EXPECT_TRUE(type(special(Qt::Key_Down, 1000ms)));
    EXPECT_EQ(keys->markedIndex(), 0);
    // The key is consumed even though nothing is added, so the field does not submit its text
    // instead.
    EXPECT_TRUE(type(special(Qt::Key_Return, 100ms)));
    EXPECT_EQ(milliOf(QStringLiteral("c1")), 1000);
    EXPECT_EQ(milliOf(QStringLiteral("c2")), 0);
}

TEST_F(PosScreenKeysTest, InTheHiddenLayoutResultsCountOnlyOnceTheQueryIsAPersons)
{
    hidden = true;
    addProduct({ .id = QStringLiteral("c1"), .name = QStringLiteral("Cola"), .priceIqd = 500 });
    focusField();
    // The letters are left to the field. Typing them starts the settling time, after which the
    // query counts as a person's.
    EXPECT_FALSE(type({ ch('c', 1000ms), ch('o', 200ms), ch('l', 200ms), ch('a', 200ms) }));
    container->notifier(posFilterProvider).setText(QStringLiteral("cola"));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        const auto pages = container->read(posProductPagesProvider);
        return pages.hasValue() && pages.value().count() == 1;
    }));
    ASSERT_FALSE(keys->humanQuery().isHuman());
    // The match is already loaded at this point, so it is the unsettled query alone that keeps
    // Down from marking it.
    EXPECT_FALSE(type(special(Qt::Key_Down, 100ms))) << "no results on show while the text settles";
    // Moving the fake timers by exactly the settling time is enough to open the gate.
    timers->advance(HumanQueryGate::kSettle);
    ASSERT_TRUE(keys->humanQuery().isHuman());
    EXPECT_TRUE(type(special(Qt::Key_Down, 100ms)));
    EXPECT_EQ(keys->markedIndex(), 0);
}

// The line added last is the marked one, so with tea, cake and juice in the cart the first Up goes
// from juice to cake. The mark stops at the first line and does not wrap round.
TEST_F(PosScreenKeysTest, ArrowsWithAnEmptySearchMoveThroughTheCartLines)
{
    controller().add(product(QStringLiteral("p1")));
    controller().add(product(QStringLiteral("p2")));
    controller().add(product(QStringLiteral("p9")));
    const QString tea = cart()->lines[0].id;
    const QString cake = cart()->lines[1].id;
    EXPECT_TRUE(type(special(Qt::Key_Up, 1000ms)));
    EXPECT_EQ(cart()->lastLine()->id, cake);
    EXPECT_TRUE(type(special(Qt::Key_Up, 100ms)));
    EXPECT_EQ(cart()->lastLine()->id, tea);
    EXPECT_TRUE(type(special(Qt::Key_Up, 100ms)));
    EXPECT_EQ(cart()->lastLine()->id, tea) << "the first line stays marked";
    EXPECT_TRUE(type(special(Qt::Key_Down, 100ms)));
    EXPECT_EQ(cart()->lastLine()->id, cake);
}

TEST_F(PosScreenKeysTest, MinusOnTheLastPieceRemovesTheLineAndUndoBringsItBack)
{
    controller().add(product(QStringLiteral("p1")));
    controller().add(product(QStringLiteral("p2")));
    // Adding cake marked its line; selecting tea makes the minus act on the first line instead.
    controller().select(cart()->lines[0].id);
    const PosCartPtr before = cart();

    // Tea has one piece, 1000, so a step down leaves 0 and the line is removed rather than kept
    // empty. As with "+", this waits out the 40 ms.
    ASSERT_TRUE(type(ch('-', 1000ms)));
    timers->advance(40ms);
    ASSERT_EQ(cart()->lines.size(), 1U);
    EXPECT_EQ(notice(), texts().posKeysLineRemoved(QStringLiteral("Tea")));
    QToolButton* undo = noticeButton(texts().packLevelsUndo());
    ASSERT_NE(undo, nullptr);
    undo->click();
    EXPECT_EQ(cart(), before) << "nothing changed meanwhile: the cart is back exactly as it was";
}

TEST_F(PosScreenKeysTest, UndoAfterALaterAddPutsTheLineBackAtItsPlace)
{
    controller().add(product(QStringLiteral("p1")));
    controller().add(product(QStringLiteral("p2")));
    controller().select(cart()->lines[0].id);
    const QString teaLine = cart()->lines[0].id;

    // Delete is not a character a barcode contains, so it has no wait and the timers need not move
    // on.
    ASSERT_TRUE(type(special(Qt::Key_Delete, 1000ms))) << "Delete removes the marked line at once";
    ASSERT_EQ(cart()->lines.size(), 1U);
    // The cart has changed since the removal, so undo cannot simply bring back the earlier cart:
    // that would lose the juice. The tea line returns with its old id at index 0, before cake and
    // juice.
    controller().add(product(QStringLiteral("p9")));
    QToolButton* undo = noticeButton(texts().packLevelsUndo());
    ASSERT_NE(undo, nullptr);
    undo->click();
    ASSERT_EQ(cart()->lines.size(), 3U);
    EXPECT_EQ(cart()->lines[0].id, teaLine);
    EXPECT_EQ(cart()->lines[1].productId, QStringLiteral("p2"));
    EXPECT_EQ(cart()->lines[2].productId, QStringLiteral("p9")) << "the later add stays";
}

TEST_F(PosScreenKeysTest, AWedgeScanPutsBackTheSearchTheCashierHadTyped)
{
    field->setText(QStringLiteral("tea"));
    // setText() does not emit textEdited, so the till is told of the typed search here, as typing
    // would have done.
    till().codes().onSearchChanged(QStringLiteral("tea"));
    ASSERT_FALSE(field->hasFocus());
    bool done = false;
    // Called directly instead of through key events, because the field has no focus and the scan
    // arrives as a whole code. The callback has to run by the time the call returns.
    keys->onWedgeScan(kJuiceCode, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(milliOf(QStringLiteral("p9")), 1000);
    EXPECT_EQ(field->text(), QStringLiteral("tea"));
    EXPECT_EQ(till().codes().searchController().text(), QStringLiteral("tea"));
    // The filter follows later than the field, so the test processes events for up to two seconds
    // until it holds "tea" again.
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return filterText() == QStringLiteral("tea"); }, 2000))
        << "the filter follows the restored text";
}

TEST_F(PosScreenKeysTest, QuestionMarkOpensTheKeyHelpOnlyWithAnEmptyField)
{
    EXPECT_TRUE(type(ch('?', 1000ms)));
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("pos-key-help")), nullptr) << "not before the gap";
    // The question mark is held back like "+" and "-", since a scanner could type it. After the
    // wait the help is looked for from the window down, not just inside the screen.
    timers->advance(40ms);
    EXPECT_TRUE(tarlex::test::processEventsUntil(
        [&] { return screen->window()->findChild<QWidget*>(QStringLiteral("pos-key-help")) != nullptr; }, 2000));
}

TEST_F(PosScreenKeysTest, ADeferredShortcutIsDroppedOnceTheScreenIsGone)
{
    // The three ways a screen can end while a step waits: the handler is told to stop, the host
    // reports itself gone, or the handler is deleted.
    enum class End { disposed, notShown, destroyed };
    struct Case {
        const char* name;
        End end;
    };
    const Case cases[] = {
        { "disposed", End::disposed },
        { "no longer shown", End::notShown },
        { "destroyed", End::destroyed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown = true;
        controller().clear();
        controller().add(product(QStringLiteral("p1")));
        // The case before may have disposed or destroyed the handler, so each case needs its own.
        makeKeys();
        ASSERT_TRUE(type(ch('+', 1000ms)));
        switch (c.end) {
        case End::disposed:
            keys->dispose();
            break;
        case End::notShown:
            shown = false;
            break;
        case End::destroyed:
            keys.reset();
            break;
        }
        // Well past the 40 ms wait, so a step that was still alive would have made the tea 2000.
        timers->advance(100ms);
        EXPECT_EQ(milliOf(QStringLiteral("p1")), 1000);
        if (c.end == End::disposed) {
            EXPECT_FALSE(type(ch('+', 1000ms))) << "later keys are not taken";
        }
    }
}

TEST(TillSortedPages, SortsEachPageByNameAndKeepsThePagesInOrder)
{
    // The Arabic name is added only when given, so most products here have an English name alone.
    auto item = [](const char* id, const char* en, const char* ar = nullptr) {
        PosProduct p {};
        p.id = QString::fromLatin1(id);
        p.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromUtf8(en) } };
        if (ar)
            p.nameI18n.emplace_back(QStringLiteral("ar"), QString::fromUtf8(ar));
        return p;
    };
    // Joins the ids with spaces, so that one string comparison covers both the order and the
    // number of products.
    auto ids = [](const std::vector<PosProduct>& products) {
        QStringList out {};
        for (const PosProduct& p : products)
            out.push_back(p.id);
        return out.join(QLatin1Char(' '));
    };
    struct Case {
        const char* name;
        std::vector<std::vector<PosProduct>> pages;
        const char* language;
        const char* expected;
    };
    // In the case with two languages the Arabic names sort the opposite way to the English ones.
    // The expected "y x" therefore shows that the language passed in decides; by the English names
    // it would be "x y".
    const Case cases[] = {
        { "by name, whatever the case", { { item("b", "banana"), item("a", "Apple"), item("c", "cherry") } }, "en",
            "a b c" },
        { "a later page follows, whatever its names",
            { { item("b", "Banana"), item("c", "Cherry") }, { item("a", "Apple") } }, "en", "b c a" },
        { "a product on two pages shows once, at its first place",
            { { item("b", "Banana"), item("a", "Apple") }, { item("a", "Apple"), item("c", "Cherry") } }, "en",
            "a b c" },
        { "names of the language in use", { { item("x", "Apple", "\xd8\xaa"), item("y", "Banana", "\xd8\xa8") } }, "ar",
            "y x" },
        { "no pages", {}, "en", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PosProductPages pages(c.pages, false, false);
        EXPECT_EQ(ids(tillSortedPages(pages, QString::fromLatin1(c.language))), QString::fromLatin1(c.expected));
    }
}

} // namespace
} // namespace pos_screen_keys_test
} // namespace tarlex::pos
