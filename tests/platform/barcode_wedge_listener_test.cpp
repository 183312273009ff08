#include "platform/scanner/barcode_wedge_listener.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::scanner {
namespace barcode_wedge_listener_test {
namespace {

// A focusable control that notes the keys it sees and, like most controls, leaves them
// unaccepted, so that they travel on to its parents.
class KeyRecorder final : public QWidget {
public:
    explicit KeyRecorder(QWidget* parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    std::vector<int> presses;
    std::vector<int> releases;
    QString typed;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        presses.push_back(event->key());
        if (event->key() != Qt::Key_Return)
            typed += event->text();
        event->ignore();
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        releases.push_back(event->key());
        event->ignore();
    }
};

// One key of a burst: the logical key, its text and the time since the key before.
struct Stroke {
    int key;
    QString text;
    int afterMs;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 scanCode = 0;
};

int keyOf(QChar c)
{
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    if (c.isLetter())
        return Qt::Key_A + (c.toUpper().unicode() - 'A');
    return c.unicode();
}

std::vector<Stroke> strokesOf(const QString& code, int intervalMs, int firstAfterMs = 1000)
{
    std::vector<Stroke> strokes;
    for (const QChar c : code)
        strokes.push_back({ keyOf(c), QString(c), strokes.empty() ? firstAfterMs : intervalMs });
    return strokes;
}

class WedgeListener : public ::testing::Test {
protected:
    WedgeListener()
    {
        window.resize(320, 200);
        auto* layout = new QVBoxLayout(&window);
        content = new QWidget(&window);
        layout->addWidget(content);
        auto* inner = new QVBoxLayout(content);
        control = new KeyRecorder(content);
        field = new QLineEdit(content);
        inner->addWidget(control);
        inner->addWidget(field);
        listen({});
        window.show();
        control->setFocus();
    }

    // A listener with the fixture's recorders and the given extra options.
    void listen(BarcodeWedgeListener::Options options)
    {
        listener.reset();
        options.onScan = [this](const QString& code) { codes.push_back(code); };
        options.scanSound = [this] { ++sounds; };
        options.onRecord = [this](const QString& code, ScanSource source) { records.emplace_back(code, source); };
        options.hub = hub;
        // The monotonic clock runs with the key stamps.
        listener = std::make_unique<BarcodeWedgeListener>(
            content, [this] { return settings; }, std::move(options),
            [this] { return BarcodeWedgeListener::Time(static_cast<int64_t>(now) * 1000); });
    }

    // The window that has the keys: the test's window unless a case gives another one.
    QWidget* target()
    {
        QWidget* keyWindow = keysTo ? keysTo : &window;
        return keyWindow->focusWidget() ? keyWindow->focusWidget() : keyWindow;
    }

    // Sends the event as the window system does: to the focused widget first.
    bool send(QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
        bool autoRepeat = false, quint32 scanCode = 0)
    {
        QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text, autoRepeat);
        event.setTimestamp(now);
        QCoreApplication::sendEvent(target(), &event);
        return event.isAccepted();
    }
    void press(const Stroke& stroke)
    {
        now += static_cast<quint64>(stroke.afterMs);
        send(QEvent::KeyPress, stroke.key, stroke.text, stroke.modifiers, false, stroke.scanCode);
        send(QEvent::KeyRelease, stroke.key, stroke.text, stroke.modifiers, false, stroke.scanCode);
    }
    void type(const std::vector<Stroke>& strokes)
    {
        for (const Stroke& stroke : strokes)
            press(stroke);
    }
    void enter(int afterMs) { press({ Qt::Key_Return, QStringLiteral("\r"), afterMs }); }
    int enterPressesSeen() const
    {
        return static_cast<int>(std::count(control->presses.begin(), control->presses.end(), int(Qt::Key_Return)));
    }
    int enterReleasesSeen() const
    {
        return static_cast<int>(std::count(control->releases.begin(), control->releases.end(), int(Qt::Key_Return)));
    }

    ScannerSettings settings;
    QWidget window;
    QWidget* content = nullptr;
    KeyRecorder* control = nullptr;
    QLineEdit* field = nullptr;
    std::unique_ptr<BarcodeWedgeListener> listener;

    // Whether a timer of the listener still runs (the end pause, a hub code's wait): the only
    // ways a code can still come without a key. Waited for until none runs.
    bool listenerWaits() const
    {
        const QList<QTimer*> timers = listener->findChildren<QTimer*>();
        return std::any_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); });
    }
    bool listenerDone()
    {
        return test::processEventsUntil([this] { return !listenerWaits(); }, 10000);
    }
    std::shared_ptr<ExternalScanHub> hub = std::make_shared<ExternalScanHub>();
    std::vector<QString> codes;
    std::vector<std::pair<QString, ScanSource>> records;
    int sounds = 0;
    quint64 now = 1'000'000;
    QWidget* keysTo = nullptr;
};

TEST_F(WedgeListener, TellsAScannerOfEachSpeedFromAPerson)
{
    struct Case {
        const char* name;
        ScanSpeed speed;
        std::vector<Stroke> strokes;
        int enterAfterMs;
        std::optional<QString> code;
    };
    const QString ean = QStringLiteral("4006381333931");
    const QString wrongCheck = QStringLiteral("4006381333932");
    std::vector<Stroke> hesitating = strokesOf(ean, 10);
    hesitating[1].afterMs = 100;
    std::vector<Stroke> hesitatingWrong = strokesOf(wrongCheck, 10);
    hesitatingWrong[1].afterMs = 100;
    const std::vector<Case> cases = {
        { "normal scanner at normal speed", ScanSpeed::normal, strokesOf(ean, 10), 10, ean },
        { "slow scanner at slow speed", ScanSpeed::slow, strokesOf(ean, 60), 60, ean },
        { "slow scanner at normal speed", ScanSpeed::normal, strokesOf(ean, 60), 60, std::nullopt },
        { "fast scanner at fast speed", ScanSpeed::fast, strokesOf(ean, 5), 5, ean },
        { "normal scanner at fast speed", ScanSpeed::fast, strokesOf(ean, 35), 35, std::nullopt },
        { "a person typing four digits", ScanSpeed::normal, strokesOf(QStringLiteral("1234"), 150), 150, std::nullopt },
        { "three keys however fast", ScanSpeed::normal, strokesOf(QStringLiteral("123"), 5), 5, std::nullopt },
        { "Enter after the restart gap", ScanSpeed::normal, strokesOf(ean, 10), 500, std::nullopt },
        { "letters and signs", ScanSpeed::normal, strokesOf(QStringLiteral("ab-12/x"), 8), 8,
            QStringLiteral("ab-12/x") },
        { "a pause after the first digit of a retail code", ScanSpeed::normal, hesitating, 10, ean },
        { "the same pause before a wrong check digit", ScanSpeed::normal, hesitatingWrong, 10, wrongCheck.mid(1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = ScannerSettings {}.copyWith({ .speed = c.speed });
        codes.clear();
        control->presses.clear();
        control->releases.clear();
        control->typed.clear();
        now += 5000;
        type(c.strokes);
        enter(c.enterAfterMs);
        if (c.code) {
            EXPECT_EQ(codes, std::vector<QString> { *c.code });
        } else {
            EXPECT_TRUE(codes.empty());
        }
        EXPECT_EQ(enterPressesSeen(), c.code ? 0 : 1) << "only the end key of a scan is kept from the control";
        EXPECT_EQ(enterReleasesSeen(), c.code ? 0 : 1);
        EXPECT_EQ(control->typed.size(), static_cast<qsizetype>(c.strokes.size()))
            << "the characters of a burst reach the focused control";
    }
    EXPECT_EQ(sounds, 6) << "its own sound plays once per code";
}

TEST_F(WedgeListener, TakesNoKeysWhileItMayNotListen)
{
    const QString code = QStringLiteral("12345678");
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<void()> after;
    };
    auto* dialog = new QWidget(&window, Qt::Window);
    const Case cases[] = {
        { "disabled", [this] { listener->setEnabled(false); }, [this] { listener->setEnabled(true); } },
        { "a text field has the focus", [this] { field->setFocus(); }, [this] { control->setFocus(); } },
        { "its screen is hidden", [this] { content->hide(); },
            [this] {
                content->show();
                control->setFocus();
            } },
        { "another window has the keys",
            [this, dialog] {
                dialog->show();
                keysTo = dialog;
            },
            [this, dialog] {
                dialog->hide();
                keysTo = nullptr;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        now += 5000;
        type(strokesOf(code, 10));
        enter(10);
        EXPECT_TRUE(codes.empty());
        c.after();
        // Listening again, the next burst is a scan.
        now += 5000;
        type(strokesOf(code, 10));
        enter(10);
        EXPECT_EQ(codes, std::vector<QString> { code });
        codes.clear();
    }
    EXPECT_EQ(field->text(), code) << "the burst went into the text field unchanged";
}

TEST_F(WedgeListener, DisablingInTheMiddleOfABurstDropsItsKeys)
{
    type(strokesOf(QStringLiteral("1234"), 10));
    listener->setEnabled(false);
    listener->setEnabled(true);
    type(strokesOf(QStringLiteral("56"), 10, 10));
    enter(10);
    EXPECT_TRUE(codes.empty());
}

TEST_F(WedgeListener, ModifierKeysKeepTheBurstAndShortcutsBreakIt)
{
    const std::vector<Stroke> shifted {
        { Qt::Key_A, QStringLiteral("a"), 1000 },
        { Qt::Key_Shift, QString(), 4, Qt::ShiftModifier },
        { Qt::Key_B, QStringLiteral("B"), 4, Qt::ShiftModifier },
        { Qt::Key_1, QStringLiteral("1"), 8 },
        { Qt::Key_2, QStringLiteral("2"), 8 },
        { Qt::Key_CapsLock, QString(), 4 },
        { Qt::Key_3, QStringLiteral("3"), 4 },
    };
    type(shifted);
    enter(8);
    EXPECT_EQ(codes, std::vector<QString> { QStringLiteral("aB123") });

    codes.clear();
    std::vector<Stroke> chord = strokesOf(QStringLiteral("12345"), 8);
    chord.insert(chord.begin() + 3, Stroke { Qt::Key_C, QStringLiteral("\x03"), 8, Qt::ControlModifier });
    type(chord);
    enter(8);
    EXPECT_TRUE(codes.empty()) << "Ctrl+C leaves two keys after it";

    // AltGr (Control with Alt) types a character.
    std::vector<Stroke> altGr = strokesOf(QStringLiteral("1234"), 8);
    altGr.push_back({ Qt::Key_At, QStringLiteral("@"), 8, Qt::ControlModifier | Qt::AltModifier });
    type(altGr);
    enter(8);
    EXPECT_EQ(codes, std::vector<QString> { QStringLiteral("1234@") });
}

TEST_F(WedgeListener, AHeldKeyIsNoBurst)
{
    type(strokesOf(QStringLiteral("12"), 8));
    for (int i = 0; i < 4; ++i) {
        now += 8;
        send(QEvent::KeyPress, Qt::Key_3, QStringLiteral("3"), Qt::NoModifier, true);
    }
    type(strokesOf(QStringLiteral("45"), 8, 8));
    enter(8);
    EXPECT_TRUE(codes.empty());
}

TEST_F(WedgeListener, TheSuffixSettingChoosesTheEndOfACode)
{
    settings = ScannerSettings {}.copyWith({ .suffix = ScanSuffix::tab });
    type(strokesOf(QStringLiteral("98765"), 8));
    press({ Qt::Key_Tab, QStringLiteral("\t"), 8 });
    EXPECT_EQ(codes, std::vector<QString> { QStringLiteral("98765") });
    EXPECT_TRUE(
        std::find(control->presses.begin(), control->presses.end(), int(Qt::Key_Tab)) == control->presses.end());

    codes.clear();
    type(strokesOf(QStringLiteral("98765"), 8));
    press({ Qt::Key_Backtab, QStringLiteral("\t"), 8, Qt::ShiftModifier });
    control->setFocus(); // the unclaimed Tab moved the focus on
    enter(8);
    EXPECT_TRUE(codes.empty()) << "Shift+Tab breaks the burst";

    type(strokesOf(QStringLiteral("4321"), 8));
    enter(8);
    EXPECT_EQ(codes, std::vector<QString> { QStringLiteral("4321") }) << "Enter always ends a code";

    // With suffix enter a Tab is a key that breaks the burst.
    codes.clear();
    settings = ScannerSettings {};
    type(strokesOf(QStringLiteral("98765"), 8));
    press({ Qt::Key_Tab, QStringLiteral("\t"), 8 });
    control->setFocus();
    enter(8);
    EXPECT_TRUE(codes.empty());
}

TEST_F(WedgeListener, WithoutAnEndKeyThePauseEndsTheCode)
{
    settings = ScannerSettings {}.copyWith({ .suffix = ScanSuffix::none, .speed = ScanSpeed::fast, .endPauseMs = 50 });
    type(strokesOf(QStringLiteral("55512"), 5));
    EXPECT_TRUE(codes.empty());
    ASSERT_TRUE(test::processEventsUntil([this] { return !codes.empty(); }, 2000));
    EXPECT_EQ(codes, std::vector<QString> { QStringLiteral("55512") });

    // A pause that ends while the listener is off delivers nothing.
    codes.clear();
    type(strokesOf(QStringLiteral("55512"), 5));
    content->hide();
    ASSERT_TRUE(listenerDone()) << "the end pause never ended";
    test::drainEvents();
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(listener->buffered(), 0);
}

TEST_F(WedgeListener, TheEndKeyOfAScanIsClaimedBeforeShortcuts)
{
    const auto overrideAccepted = [this] {
        QKeyEvent event(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        event.setTimestamp(now + 8);
        event.ignore();
        QCoreApplication::sendEvent(target(), &event);
        return event.isAccepted();
    };
    type(strokesOf(QStringLiteral("1234"), 150));
    EXPECT_FALSE(overrideAccepted()) << "typed keys leave Enter to its shortcut";
    type(strokesOf(QStringLiteral("5678"), 8, 1000));
    EXPECT_TRUE(overrideAccepted());
    enter(8);
    EXPECT_EQ(codes, std::vector<QString> { QStringLiteral("5678") });
}

TEST_F(WedgeListener, AnEndKeyWhoseReleaseWentElsewhereHoldsBackNoLaterRelease)
{
    type(strokesOf(QStringLiteral("24680"), 8));
    now += 8;
    send(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(codes, std::vector<QString> { QStringLiteral("24680") });
    // The release never came here; a person's Enter later is the control's, press and release.
    enter(2000);
    EXPECT_EQ(enterPressesSeen(), 1);
    EXPECT_EQ(enterReleasesSeen(), 1);
}

TEST_F(WedgeListener, ASpeedChangeStartsAFreshBuffer)
{
    type(strokesOf(QStringLiteral("1234"), 8));
    settings = ScannerSettings {}.copyWith({ .speed = ScanSpeed::slow });
    type(strokesOf(QStringLiteral("56"), 8, 8));
    enter(8);
    EXPECT_TRUE(codes.empty()) << "two keys since the change are no code";
}

TEST_F(WedgeListener, ScansReachTheScreenWhileATextFieldHasTheFocusWhenItAsks)
{
    struct Case {
        const char* name;
        ScanSpeed speed;
        int intervalMs;
        bool scan;
    };
    const Case cases[] = {
        { "fast", ScanSpeed::fast, 5, true },
        { "normal", ScanSpeed::normal, 12, true },
        { "slow", ScanSpeed::slow, 50, true },
        { "typing at fast", ScanSpeed::fast, 45, false },
        { "typing at normal", ScanSpeed::normal, 120, false },
        { "typing at slow", ScanSpeed::slow, 240, false },
    };
    listen({ .captureInTextFields = true });
    field->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = ScannerSettings {}.copyWith({ .speed = c.speed });
        codes.clear();
        field->clear();
        now += 5000;
        type(strokesOf(QStringLiteral("7350053850019"), c.intervalMs));
        enter(c.intervalMs);
        EXPECT_EQ(codes.size(), c.scan ? 1u : 0u);
        EXPECT_EQ(field->text(), QStringLiteral("7350053850019")) << "the field still gets the characters";
    }
}

TEST_F(WedgeListener, OneCodeFromBothSourcesIsOneScan)
{
    const QString code = QStringLiteral("4006381333931");
    struct Case {
        const char* name;
        bool keyboardFirst;
        int secondAfterMs;
        int delivered;
    };
    const Case cases[] = {
        { "keyboard, then the hub at once", true, 100, 1 },
        { "hub, then the keyboard at once", false, 0, 1 },
        { "keyboard, then the hub at 800 ms", true, 800, 1 },
        { "keyboard, then the hub after 800 ms", true, 950, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listen({});
        records.clear();
        now += 5000;
        // The keys take 112 ms in all.
        const auto fromKeyboard = [&] {
            type(strokesOf(code, 8, 8));
            enter(8);
        };
        if (c.keyboardFirst) {
            fromKeyboard();
            now += static_cast<quint64>(c.secondAfterMs);
            hub->add(code);
        } else {
            hub->add(code);
            fromKeyboard();
        }
        ASSERT_EQ(static_cast<int>(records.size()), c.delivered);
        EXPECT_EQ(records[0].second, c.keyboardFirst ? ScanSource::keyboard : ScanSource::builtIn);
    }
    // The same code twice from one source is two scans of one item.
    records.clear();
    hub->add(code);
    now += 100;
    hub->add(code);
    type(strokesOf(QStringLiteral("96385074"), 8));
    enter(8);
    type(strokesOf(QStringLiteral("96385074"), 8, 50));
    enter(8);
    EXPECT_EQ(records.size(), 4u);
}

TEST_F(WedgeListener, HubCodesWaitWhileATextFieldHasTheFocus)
{
    field->setFocus();
    hub->add(QStringLiteral("111"));
    EXPECT_TRUE(records.empty()) << "not at once";
    ASSERT_TRUE(test::processEventsUntil([this] { return !records.empty(); }, 2000));
    EXPECT_EQ(records[0], std::make_pair(QStringLiteral("111"), ScanSource::builtIn));

    // A key shortly before the code: the scanner typed it into the field too.
    records.clear();
    now += 5000;
    press({ Qt::Key_2, QStringLiteral("2"), 0 });
    now += 250;
    hub->add(QStringLiteral("222"));
    ASSERT_TRUE(listenerDone()) << "the hub code's wait never ended";
    test::drainEvents();
    EXPECT_TRUE(records.empty());

    // Without the focus in a field the code is taken at once; over a sheet it is not taken.
    control->setFocus();
    hub->add(QStringLiteral("333"));
    EXPECT_EQ(records.size(), 1u);
    auto* sheet = new QLineEdit(&window);
    sheet->show();
    sheet->setFocus();
    hub->add(QStringLiteral("444"));
    ASSERT_TRUE(listenerDone()) << "the hub code's wait never ended";
    test::drainEvents();
    EXPECT_EQ(records.size(), 1u) << "a sheet over the screen holds the focus outside it";
    delete sheet;
}

TEST_F(WedgeListener, ReadsTheScannersKeysUnderEitherWritingDirection)
{
    // The physical keys of "Ab3-" on a US keyboard: A (38), B (56), 3 (12), minus (20).
    const std::vector<Stroke> latin {
        { Qt::Key_A, QStringLiteral("A"), 1000, Qt::ShiftModifier, 38 },
        { Qt::Key_B, QStringLiteral("b"), 8, Qt::NoModifier, 56 },
        { Qt::Key_3, QStringLiteral("3"), 8, Qt::NoModifier, 12 },
        { Qt::Key_Minus, QStringLiteral("-"), 8, Qt::NoModifier, 20 },
    };
    // The same keys under an Arabic layout, with the Arabic-Indic three of a digit row.
    const std::vector<Stroke> arabic {
        { 0x0634, QStringLiteral("\u0634"), 1000, Qt::ShiftModifier, 38 },
        { 0x0644, QStringLiteral("\u0644\u0627"), 8, Qt::NoModifier, 56 },
        { 0x0663, QStringLiteral("\u0663"), 8, Qt::NoModifier, 12 },
        { Qt::Key_Minus, QStringLiteral("-"), 8, Qt::NoModifier, 20 },
    };
    std::vector<Stroke> kurdish = arabic;
    kurdish[1] = { 0x06D5, QStringLiteral("\u06D5"), 8, Qt::NoModifier, 56 };
    kurdish[2] = { 0x06F3, QStringLiteral("\u06F3"), 8, Qt::NoModifier, 12 };
    struct Case {
        const char* name;
        Qt::LayoutDirection direction;
        std::vector<Stroke> strokes;
        std::optional<QString> code;
    };
    const Case cases[] = {
        { "English, left to right", Qt::LeftToRight, latin, QStringLiteral("Ab3-") },
        { "Kurdish, right to left", Qt::RightToLeft, kurdish, QStringLiteral("Ab3-") },
        // A key typing two characters (lam-alef) is no scanner key.
        { "Arabic, right to left", Qt::RightToLeft, arabic, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.setLayoutDirection(c.direction);
        codes.clear();
        now += 5000;
        type(c.strokes);
        enter(8);
        if (c.code)
            EXPECT_EQ(codes, std::vector<QString> { *c.code });
        else
            EXPECT_TRUE(codes.empty());
    }
}

TEST_F(WedgeListener, TellsWhereABurstStartsAndDropsAnEndlessOne)
{
    int starts = 0;
    listen({ .onBurstStart = [&starts] { ++starts; } });
    type(strokesOf(QStringLiteral("12345678"), 8));
    enter(8);
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].second, ScanSource::keyboard);

    // More keys than the buffer holds are no code, and the next burst is read again.
    codes.clear();
    type(strokesOf(QString(WedgeBuffer::kCapacity + 10, QLatin1Char('5')), 1));
    enter(1);
    EXPECT_TRUE(codes.empty());
    type(strokesOf(QStringLiteral("87654321"), 8));
    enter(8);
    EXPECT_EQ(codes, std::vector<QString> { QStringLiteral("87654321") });
}

} // namespace
} // namespace barcode_wedge_listener_test
} // namespace tarlex::scanner
