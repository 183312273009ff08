/*
 * Drives the camera scan page end to end in visible Qt widgets, with a scripted camera, a
 * hand-advanced clock and counting callbacks in place of the services. A test builds a
 * CameraWindow, opens the page through scanWithCamera or scanManyWithCamera, feeds it detections
 * or photos, and reads the outcome from widgets found by object name, the overlay's model, the
 * page's session and the result callback. Two kinds of time run side by side: the cooldown between
 * counts follows the fake clock, while waits such as the pause on the chip pass in the event loop.
 * Pending events are drained after opening or feeding the page, before its widgets are looked at.
 */
#include "core/state/provider_container.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/scanner/camera/camera_scan.h"
#include "platform/scanner/camera/detection_chip.h"
#include "platform/scanner/camera/scan_list_panel.h"
#include "platform/scanner/camera/scanner_overlay.h"
#include "support/event_loop.h"
#include "support/fake_camera_scanner.h"
#include "support/fake_monotonic_clock.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/page_overlays.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

namespace tarlex::scanner {
namespace camera_page_test {
namespace {

using test::FakeCameraScanner;

// Holds the window, the fake services and their counters for one test. The callbacks handed out by
// services() capture this object, so it has to outlive the page that uses them.
class CameraWindow {
public:
    // Language, theme, direction and reduced motion are all set before show(), so a page opened
    // later starts out with them.
    explicit CameraWindow(const char* locale = "en", QSize size = { 1000, 600 })
    {
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(locale));
        new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        const QString tag = QString::fromLatin1(locale);
        // Arabic and Central Kurdish ("ckb") are written from right to left; the other tags get
        // left to right.
        window.setLayoutDirection(tag == u"ar" || tag == u"ckb" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        window.resize(size);
        window.show();
        // ASSERT_TRUE works only in functions returning void, which a constructor is not, so a
        // window that fails to appear is recorded as a failure and the test runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Moves the clock on before a page exists, so the first detection does not fall on the
        // clock's initial reading.
        clock.advance(std::chrono::seconds(10));
    }
    // Members are destroyed after this body, in reverse order of declaration, so window, declared
    // first, would go last, after the clock and counters that the page reaches through its
    // services. Deleting the children here takes the page down while those members still stand,
    // and the drain lets the events left over from that run in time too.
    ~CameraWindow()
    {
        // findChildren returns a list of its own, so deleting a child does not disturb the loop.
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    // Without a camera the scanners factory stays empty, which the page reports as
    // CameraStatus::unsupported. The other services are filled in either way.
    CameraScanServices services(bool withCamera = true)
    {
        CameraScanServices s;
        if (withCamera) {
            // The caller of the factory owns the scanner; camera only borrows it. The pointer is
            // null until the page has asked for a scanner and must not be used after the page is
            // gone. Fill in script before opening the page, because the scanner is built from it
            // here.
            s.scanners = [this]() -> std::unique_ptr<CameraScanner> {
                auto scanner = std::make_unique<FakeCameraScanner>(calls, script);
                camera = scanner.get();
                return scanner;
            };
        }
        s.clock = &clock;
        // Answers within the call with whatever photo holds at that moment, so a test can change
        // photo between two picks.
        s.pickImage = [this](QWidget*, std::function<void(std::optional<QString>)> chosen) { chosen(photo); };
        s.playAdded = [this] { ++added; };
        s.playUnknown = [this] { ++unknown; };
        return s;
    }

    // Returns the first visible match or null. Hidden widgets are skipped, so null means "not on
    // screen" and does not prove that the widget was deleted. A null QString matches every name,
    // which lets a test search by type alone.
    template <typename T = QWidget> T* find(const QString& name)
    {
        for (T* widget : window.findChildren<T*>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }
    // Drains events before the search, so a button that is still being built or enabled is found,
    // and again after the click, so the caller sees its effect. The result belongs in an
    // ASSERT_TRUE.
    bool click(const QString& name)
    {
        test::drainEvents();
        auto* button = find<QAbstractButton>(name);
        // QAbstractButton::click() does nothing on a disabled button; returning false makes that
        // visible to the test.
        if (!button || !button->isEnabled())
            return false;
        button->click();
        test::drainEvents();
        return true;
    }
    // Puts all the codes into one capture, as if they were in the picture together. The page must
    // have been opened first, since camera is null before that.
    void detect(std::vector<QString> codes)
    {
        BarcodeCapture capture { { 1280, 720 }, {} };
        int x = 100;
        for (const QString& code : codes) {
            // Each outline is 200 wide and 120 high, its corners running clockwise from the top
            // left. With a step of 400 the codes start at 100, 500 and 900; a fourth would start
            // at 1300, outside the 1280 wide picture.
            capture.barcodes.push_back({ code,
                { { double(x), 300 }, { double(x + 200), 300 }, { double(x + 200), 420 }, { double(x), 420 } } });
            x += 400;
        }
        camera->detect(capture);
        test::drainEvents();
    }

    QWidget window;
    FakeMonotonicClock clock;
    // Shared with the scanner, so the counts can still be read after the page has destroyed it.
    std::shared_ptr<FakeCameraScanner::Calls> calls = std::make_shared<FakeCameraScanner::Calls>();
    FakeCameraScanner::Script script;
    FakeCameraScanner* camera = nullptr;
    std::optional<QString> photo;
    int added = 0;
    int unknown = 0;
};

TEST(CameraScanPage, SingleScanLeavesWithTheFirstCodeAfterAMoment)
{
    CameraWindow w;
    // The outer optional tells whether the callback ran, the inner one whether it brought a code.
    // "Closed with nothing" is therefore a set outer optional around an empty inner one, and
    // differs from "not answered yet".
    std::optional<std::optional<QString>> result;
    CameraScanPage* page
        = scanWithCamera(&w.window, w.services(), {}, [&](std::optional<QString> code) { result = code; });
    ASSERT_TRUE(page);
    test::drainEvents();
    EXPECT_EQ(w.calls->start, 1) << "the page starts the camera itself";
    EXPECT_EQ(page->status(), CameraStatus::running);
    EXPECT_TRUE(w.find(QStringLiteral("scanner-torch")));
    EXPECT_TRUE(w.find(QStringLiteral("scanner-switch")));
    EXPECT_TRUE(w.find(QStringLiteral("scanner-hint")));
    EXPECT_FALSE(w.find(QStringLiteral("scanner-list")));
    // The first barcode has no value; the second one is the code.
    BarcodeCapture capture { { 1280, 720 }, { { std::nullopt, {} }, { QStringLiteral(" \u06F4\u06F2 "), {} } } };
    // The spaces are trimmed and the Persian digits U+06F4 and U+06F2 become ASCII 4 and 2, which
    // gives the "42" expected below.
    w.camera->detect(capture);
    w.detect({ QStringLiteral("999") });
    EXPECT_FALSE(result) << "it waits a moment on the chip";
    EXPECT_TRUE(w.find(QStringLiteral("scanner-chip")));
    // Nothing advances the fake clock here, so the pause has to pass in the event loop. The 3000
    // ms are the upper limit of the wait, not its length.
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, 3000));
    EXPECT_EQ(*result, QStringLiteral("42")) << "a second detection during the wait is ignored";
    // The ignored 999 must not sound either, so one sound stands for both detections.
    EXPECT_EQ(w.added, 1);
}

// Nothing has been scanned that could be lost, so Escape closes the page without a question. In
// multi mode with lines in the list the same key brings up a ConfirmDialog.
TEST(CameraScanPage, EscapeInSingleModeLeavesAtOnceWithNothing)
{
    CameraWindow w;
    std::optional<std::optional<QString>> result;
    CameraScanPage* page
        = scanWithCamera(&w.window, w.services(), {}, [&](std::optional<QString> code) { result = code; });
    test::drainEvents();
    QTest::keyClick(page, Qt::Key_Escape);
    test::drainEvents();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

// The camera page covers the window, yet it is the page's that opened it: when another page is
// shown in that page's place it goes without asking, the camera stops and the caller hears
// "closed", with scanned lines or without.
TEST(CameraScanPage, ItGoesWithThePageItWasOpenedFrom)
{
    for (const bool multi : { false, true }) {
        SCOPED_TRACE(multi ? "multi" : "single");
        CameraWindow w;
        auto* opener = new QWidget(&w.window);
        auto* next = new QWidget(&w.window);
        opener->setGeometry(w.window.rect());
        next->setGeometry(w.window.rect());
        opener->show();
        // Brings the two callback types down to one value: empty until the caller hears back, then
        // true if the page closed without a result.
        std::optional<bool> answeredWithNothing;
        CameraScanPage* page = multi
            ? scanManyWithCamera(opener, w.services(), false, {}, {},
                [&](std::optional<MultiScanResult> scanned) { answeredWithNothing = !scanned.has_value(); })
            : scanWithCamera(opener, w.services(), {},
                [&](std::optional<QString> code) { answeredWithNothing = !code.has_value(); });
        ASSERT_TRUE(page);
        // A QPointer turns null when its object is destroyed, so it can be tested after the page
        // has deleted itself, where the raw pointer could not.
        QPointer<CameraScanPage> guarded(page);
        test::drainEvents();
        // With two lines in the list, closing by Escape would ask first; this gives the "nothing
        // asked" check below its meaning.
        if (multi)
            w.detect({ QStringLiteral("A"), QStringLiteral("B") });
        opener->hide();
        next->show();
        ui::leavePage(*opener, *next);
        test::drainEvents();
        EXPECT_EQ(answeredWithNothing, std::optional<bool>(true));
        EXPECT_FALSE(guarded) << "the page deleted itself";
        // Read from the shared record, because the borrowed camera pointer may no longer point to
        // a living scanner.
        EXPECT_EQ(w.calls->stop, 1) << "the camera stopped";
        EXPECT_FALSE(w.find<ui::ConfirmDialog>(QString())) << "nothing asked";
    }
}

// One session runs through the whole test, so each block builds on the counts before it. The
// camera brings A to 2 and UNKNOWN to 2, the stepper brings B to 2, and together they make the 6
// items on the OK button.
TEST(CameraScanPage, MultiScanCountsLooksUpAndConfirms)
{
    CameraWindow w;
    std::optional<std::optional<MultiScanResult>> result;
    int lookups = 0;
    // Answers within the call, so name and price are known by the time detect() returns.
    // ScanPreview { false } means "looked up and not found", which differs from having no answer
    // yet.
    ScanLookup lookup = [&lookups](const QString& code, std::function<void(std::optional<ScanPreview>)> answer) {
        ++lookups;
        if (code == QStringLiteral("UNKNOWN"))
            answer(ScanPreview { false });
        else
            answer(ScanPreview { true, QStringLiteral("Tea ") + code, QStringLiteral("1,000 IQD") });
    };
    scanManyWithCamera(
        &w.window, w.services(), true, lookup, {}, [&](std::optional<MultiScanResult> scanned) { result = scanned; });
    test::drainEvents();
    EXPECT_TRUE(w.find(QStringLiteral("scanner-list-empty")));
    EXPECT_TRUE(w.find(QStringLiteral("scanner-list-type-code")));
    EXPECT_FALSE(w.find(QStringLiteral("scanner-ok")));
    // The list stands at the end side of a wide window, 420 wide.
    QWidget* panel = w.find(QStringLiteral("scanner-list"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 420);
    // QRect::right() is left + width - 1, so a panel flush with the edge of the 1000 wide window
    // ends at 999 and starts at 580.
    EXPECT_EQ(panel->geometry().right(), w.window.width() - 1);

    // Two codes in one picture count both, with two sounds.
    w.detect({ QStringLiteral("A"), QStringLiteral("B") });
    EXPECT_EQ(w.added, 2);
    EXPECT_EQ(lookups, 2);
    // Held in view: further sightings within 1.2 s count nothing, their outlines are faint.
    for (int i = 0; i < 5; ++i) {
        // Five rounds make 2.5 s in all, well over the cooldown, yet none counts: each sighting
        // restarts the 1.2 s, and the gaps are only 500 ms.
        w.clock.advance(std::chrono::milliseconds(500));
        w.detect({ QStringLiteral("A") });
    }
    EXPECT_EQ(w.added, 2);
    auto* overlay = w.find<ScannerOverlay>(QStringLiteral("scanner-overlay"));
    ASSERT_TRUE(overlay);
    // Outlines belong to the newest capture alone, so B, which is no longer in the picture, has
    // none.
    ASSERT_EQ(overlay->model().outlines.size(), 1u);
    EXPECT_FALSE(overlay->model().outlines[0].fresh);
    // Away for more than 1.2 s, A counts again and leads the list as the last accepted code.
    w.clock.advance(std::chrono::milliseconds(1300));
    w.detect({ QStringLiteral("A") });
    // A came before B in their shared capture, so B stands in front. The second count of A moves
    // the highlight and lastCode but not the order.
    EXPECT_EQ(overlay->model().lines.front().code, QStringLiteral("B")) << "ordered by first scan";
    EXPECT_EQ(overlay->model().lastCode, QStringLiteral("A"));
    EXPECT_EQ(overlay->model().chip->count, 2);
    QWidget* lineA = w.find(QStringLiteral("scanner-line-A"));
    ASSERT_TRUE(lineA);
    EXPECT_TRUE(lineA->property("highlighted").toBool());
    EXPECT_EQ(lineA->accessibleName(), QStringLiteral("Tea A, quantity 2"));

    // An unknown code turns amber, sounds once and offers no stepper.
    w.detect({ QStringLiteral("UNKNOWN") });
    EXPECT_EQ(w.unknown, 1);
    // Long enough for a second count, which shows up as quantity 2 in the final result; only the
    // unknown sound is not repeated.
    w.clock.advance(std::chrono::milliseconds(1300));
    w.detect({ QStringLiteral("UNKNOWN") });
    EXPECT_EQ(w.unknown, 1) << "the answer is kept";
    EXPECT_EQ(overlay->model().outlines[0].tone, ScanTone::unknown);
    QWidget* unknownLine = w.find(QStringLiteral("scanner-line-UNKNOWN"));
    ASSERT_TRUE(unknownLine);
    // The search stays inside this line because the lines use the same button names. Unlike
    // find(), findChild also returns hidden widgets, so a null result means that the line has no
    // stepper at all.
    EXPECT_FALSE(unknownLine->findChild<QWidget*>(QStringLiteral("scanner-more")));
    EXPECT_TRUE(unknownLine->findChild<QWidget*>(QStringLiteral("scanner-line-create")));

    // The stepper: B at 1 cannot go lower.
    QWidget* lineB = w.find(QStringLiteral("scanner-line-B"));
    ASSERT_TRUE(lineB);
    EXPECT_FALSE(lineB->findChild<QAbstractButton*>(QStringLiteral("scanner-less"))->isEnabled());
    lineB->findChild<QAbstractButton*>(QStringLiteral("scanner-more"))->click();
    test::drainEvents();
    // The button adds up quantities, not lines, and includes the unknown code: 2 + 2 + 2 = 6.
    // Reading the text as a property works without knowing the button's class.
    EXPECT_EQ(w.find(QStringLiteral("scanner-ok"))->property("text").toString(), QStringLiteral("OK · Add 6 items"));
    ASSERT_TRUE(w.click(QStringLiteral("scanner-ok")));
    ASSERT_TRUE(result && *result);
    // The result lists the codes by first scan, oldest first, the reverse of the list on screen.
    // Unknown codes are handed over like the others.
    EXPECT_EQ((*result)->codes,
        (std::vector<ScannedCode> {
            { QStringLiteral("A"), 2 }, { QStringLiteral("B"), 2 }, { QStringLiteral("UNKNOWN"), 2 } }));
    // Set only when the page is left through create(), not through OK.
    EXPECT_FALSE((*result)->createCode);
}

// The question holds the page in between: the caller has heard nothing, the lines are kept and new
// detections are turned away until the user chooses.
TEST(CameraScanPage, ClosingAMultiScanAsksBeforeDiscarding)
{
    CameraWindow w;
    std::optional<std::optional<MultiScanResult>> result;
    CameraScanPage* page = scanManyWithCamera(
        &w.window, w.services(), false, {}, {}, [&](std::optional<MultiScanResult> scanned) { result = scanned; });
    test::drainEvents();
    w.detect({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    QTest::keyClick(page, Qt::Key_Escape);
    test::drainEvents();
    auto* dialog = w.find<ui::ConfirmDialog>(QString());
    ASSERT_TRUE(dialog);
    bool sawMessage = false;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        sawMessage = sawMessage || label->text() == QStringLiteral("3 items are not in the cart yet.");
    EXPECT_TRUE(sawMessage);
    // A detection while the question is open is refused.
    w.clock.advance(std::chrono::seconds(5));
    // D is new to the session, so no cooldown could hold it back; the open question alone keeps
    // the list at three lines.
    w.detect({ QStringLiteral("D") });
    EXPECT_EQ(page->session().lines().size(), 3u);
    // Keep scanning: the list stays.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        // Found by its English text, which ties this test to the fixture's default locale.
        if (button->text() == QStringLiteral("Keep scanning")) {
            button->click();
            // The click may take the dialog and its buttons down, so the loop ends before it
            // touches another pointer from the list.
            break;
        }
    }
    test::drainEvents();
    EXPECT_FALSE(result);
    EXPECT_EQ(page->session().totalQuantity(), 3);
    EXPECT_FALSE(page->done());
}

TEST(CameraScanPage, TypedAndPhotoCodesCountAtOnce)
{
    CameraWindow w;
    QTemporaryDir dir;
    // The scripted answer ignores its path, so shelf.png need not exist. It must be in place
    // before the page is opened.
    w.script.analyze = [](const QString&) {
        return std::optional<BarcodeCapture>(BarcodeCapture { { 100, 100 },
            { { QStringLiteral("P1"), {} }, { QStringLiteral("P1"), {} }, { QStringLiteral("P2"), {} } } });
    };
    w.photo = dir.filePath(QStringLiteral("shelf.png"));
    std::optional<std::optional<MultiScanResult>> result;
    CameraScanPage* page = scanManyWithCamera(
        &w.window, w.services(), true, {}, {}, [&](std::optional<MultiScanResult> scanned) { result = scanned; });
    test::drainEvents();
    // The clock stands still from here on, so a second camera sighting of 123 would fall within
    // the cooldown. The typed 123 has to count all the same.
    w.detect({ QStringLiteral("123") });
    page->typeCode();
    test::drainEvents();
    auto* field = w.find<ui::KTextField>(QStringLiteral("scanner-manual-field"));
    ASSERT_TRUE(field);
    auto* submit = w.find<ui::AppButton>(QStringLiteral("scanner-manual-submit"));
    ASSERT_TRUE(submit);
    auto* line = qobject_cast<QLineEdit*>(field->input());
    // Spaces alone leave nothing after trimming, so there is no code to submit; with " 123 " the
    // button becomes enabled.
    line->setText(QStringLiteral("   "));
    EXPECT_FALSE(submit->isEnabled());
    line->setText(QStringLiteral(" 123 "));
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(submit->text(), QStringLiteral("Add"));
    submit->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return page->session().totalQuantity() == 2; }, 3000))
        << "a typed code counts even right after the camera counted it";

    page->pickPhoto();
    test::drainEvents();
    // The session now holds 123 twice, P1 once and P2 once.
    EXPECT_EQ(page->session().lineOf(QStringLiteral("P1"))->quantity, 1)
        << "the same code twice in a photo counts once";
    EXPECT_TRUE(page->session().lineOf(QStringLiteral("P2")));

    // A photo without codes shows a message on the chip.
    w.script.analyze = {};
    w.photo.reset();
    page->pickPhoto();
    EXPECT_FALSE(page->done());
    // Leaves the page and answers within the call. P2 moves into createCode and is left out of
    // codes, so only 123 and P1 remain there, hence the size of 2 below.
    page->create(QStringLiteral("P2"));
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->createCode, QStringLiteral("P2"));
    EXPECT_EQ((*result)->codes.size(), 2u);
}

TEST(CameraScanPage, AFailedPhotoReadShowsAMessage)
{
    CameraWindow w;
    QTemporaryDir dir;
    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // The fake picker hands this path over at once, so the picture has to be saved before
    // pickPhoto() runs.
    w.photo = dir.filePath(QStringLiteral("blank.png"));
    blank.save(*w.photo);
    CameraScanPage* page = scanWithCamera(&w.window, w.services(), {}, [](std::optional<QString>) {});
    test::drainEvents();
    page->pickPhoto();
    test::drainEvents();
    auto* overlay = w.find<ScannerOverlay>(QStringLiteral("scanner-overlay"));
    // Checks the optional chip as well, because the next line reads through it.
    ASSERT_TRUE(overlay && overlay->model().chip);
    EXPECT_EQ(overlay->model().chip->message, QStringLiteral("No barcode in this photo."));
    EXPECT_FALSE(w.find(QStringLiteral("scanner-chip-create")));
    EXPECT_FALSE(w.find(QStringLiteral("scanner-hint"))) << "the chip replaces the hint";
}

// The photo picked through the program's own open dialog: it opens in the user's folder, names
// its type group in the program's language, takes the keys, and the path typed into it and
// confirmed with Return is read. Qt's bare dialog opened in the folder the program was started
// from, its group named "Images" in every language.
TEST(CameraScanPage, ThePhotoIsPickedInTheUsersFolderThroughTheProgramsDialog)
{
    // Neither locale is the default English, so a text left untranslated would show; Arabic also
    // runs the dialog from right to left.
    for (const char* locale : { "de", "ar" }) {
        SCOPED_TRACE(locale);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // A failing ASSERT returns from the test at once, so restoring HOME is left to a
        // destructor. Declared after home, it runs before the temporary folder is removed, and the
        // next round or test finds the old value again.
        struct HomeBack {
            QByteArray path;
            ~HomeBack() { qputenv("HOME", path); }
        } homeBack { savedHome };
        QImage blank(100, 100, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QString photo = QDir(home.path()).filePath(QStringLiteral("shelf.png"));
        ASSERT_TRUE(blank.save(photo));

        CameraWindow w(locale);
        // The expected texts come from the window's own catalogue, so the checks hold for each
        // locale without repeating translations here.
        const AppLocalizations l = ui::catalogueOf(&w.window);
        CameraScanServices services = w.services();
        // Swaps the fixture's instant answer for the real dialog.
        services.pickImage = &pickImageWithDialog;
        CameraScanPage* page = scanWithCamera(&w.window, services, {}, [](std::optional<QString>) {});
        ASSERT_TRUE(page);
        ASSERT_TRUE(w.click(QStringLiteral("scanner-photo-button")));
        // The dialog may be deleted once it is confirmed; the QPointer then turns null, which the
        // wait after Return accepts as closed.
        QPointer<QFileDialog> dialog;
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (auto* files = qobject_cast<QFileDialog*>(top); files && files->isVisible())
                        dialog = files;
                }
                return dialog != nullptr;
            },
            3000));
        // Both sides pass through QDir::absolutePath(), so they are written alike, and std::string
        // prints readably when a check fails.
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), QDir(home.path()).absolutePath().toStdString());
        ASSERT_EQ(dialog->nameFilters().size(), 1);
        const QString group = dialog->nameFilters().front();
        // A Qt name filter reads "name (*.a *.b)", so the translated name has to stand directly
        // before the bracket.
        EXPECT_TRUE(group.startsWith(l.scannerPhotoFileType() + QStringLiteral(" ("))) << group.toStdString();
        for (const char* type : { "*.jpg", "*.png", "*.heic" })
            EXPECT_TRUE(group.contains(QString::fromLatin1(type))) << group.toStdString();
        EXPECT_EQ(dialog->labelText(QFileDialog::Reject).toStdString(), l.commonCancel().toStdString());
        // QTest sends keys straight to the widget it is given, focused or not. Asking for the
        // focus first shows that a user's typing would reach the dialog too.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys && dialog->isAncestorOf(keys)) << "the keys are not in the dialog";
        QTest::keyClicks(keys, photo);
        QTest::keyClick(keys, Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); }, 3000));
        auto* overlay = w.find<ScannerOverlay>(QStringLiteral("scanner-overlay"));
        ASSERT_TRUE(test::processEventsUntil([&] { return overlay && overlay->model().chip.has_value(); }, 3000))
            << "the picked photo was not read";
        // The blank picture holds no code, so the "none found" message is the sign that the typed
        // path reached the reader.
        EXPECT_EQ(overlay->model().chip->message.value_or(QString()).toStdString(), l.scannerPhotoNone().toStdString());
    }
}

TEST(CameraScanPage, WithoutACameraTheStatusViewLeadsToTyping)
{
    // error takes effect only together with withCamera; without a camera there is no scanner to
    // report it.
    struct Case {
        const char* locale;
        bool withCamera;
        CameraErrorCode error;
        const char* name;
    };
    const Case cases[] = {
        { "en", false, CameraErrorCode::other, "unsupported in English" },
        { "ar", false, CameraErrorCode::other, "unsupported in Arabic" },
        { "en", true, CameraErrorCode::permissionDenied, "permission denied" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraWindow w(c.locale, { 600, 1000 });
        if (c.withCamera)
            w.script.afterStart = { true, false, false, c.error, TorchState::unavailable, 1, false };
        CameraScanStrings strings;
        strings.denied = QStringLiteral("No access to the camera. Allow it in the settings, or type the number.");
        std::optional<std::optional<MultiScanResult>> result;
        CameraScanPage* page = scanManyWithCamera(&w.window, w.services(c.withCamera), false, {}, strings,
            [&](std::optional<MultiScanResult> scanned) { result = scanned; });
        test::drainEvents();
        EXPECT_EQ(page->status(), c.withCamera ? CameraStatus::permissionDenied : CameraStatus::unsupported);
        ASSERT_TRUE(w.find(QStringLiteral("scanner-status")));
        EXPECT_TRUE(w.find(QStringLiteral("scanner-blackout")));
        EXPECT_FALSE(w.find(QStringLiteral("scanner-bottom")));
        // The list panel stands below the camera in a high window.
        QWidget* panel = w.find(QStringLiteral("scanner-list"));
        ASSERT_TRUE(panel);
        // In the 1000 high window the panel takes the lowest 420 pixels, from 580 to 999;
        // QRect::bottom() is top + height - 1.
        EXPECT_EQ(panel->geometry().bottom(), w.window.height() - 1);
        EXPECT_EQ(panel->height(), 420);
        auto* title = w.find<QLabel>(QStringLiteral("scanner-status-title"));
        ASSERT_TRUE(title);
        if (c.withCamera) {
            // The caller's own text is shown for a refused camera.
            EXPECT_EQ(title->text(), strings.denied);
            auto* retry = w.find<ui::AppButton>(QStringLiteral("scanner-retry"));
            ASSERT_TRUE(retry);
            // The primary button is the way forward that is left: trying again when a camera
            // exists, typing the code when there is none.
            EXPECT_EQ(retry->variant(), ui::AppButtonVariant::primary);
        } else {
            EXPECT_FALSE(w.find(QStringLiteral("scanner-retry")));
            auto* type = w.find<ui::AppButton>(QStringLiteral("scanner-type-code"));
            ASSERT_TRUE(type);
            EXPECT_EQ(type->variant(), ui::AppButtonVariant::primary);
        }
        page->close();
        // With an empty list close() asks nothing and answers within the call, so no events are
        // drained first.
        ASSERT_TRUE(result);
        EXPECT_FALSE(*result);
    }
}

TEST(CameraScanPage, ALowWindowShowsIconOnlyTools)
{
    // The two heights lie on either side of the limit: at 520 the label is shown, at 500 only the
    // button remains.
    for (const int height : { 500, 520 }) {
        SCOPED_TRACE(height);
        CameraWindow w("en", { 800, height });
        scanWithCamera(&w.window, w.services(), {}, [](std::optional<QString>) {});
        test::drainEvents();
        ASSERT_TRUE(w.find(QStringLiteral("scanner-type-code-button")));
        EXPECT_EQ(w.find(QStringLiteral("scanner-type-code-label")) != nullptr, height >= 520);
    }
}

} // namespace
} // namespace camera_page_test
} // namespace tarlex::scanner
