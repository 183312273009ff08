/*
 * Drives the scanner settings screen in a real window over a seeded store and checks what it
 * shows, what it saves and which key bursts it takes for a scan. ScannerWindow builds the window
 * and sends it key events that carry their own timestamps, so the pace of a scanner is simulated
 * without waiting. Its scan() and click() end in settle(), which lets assertions run on a window
 * at rest. Camera scans come from a fake scanner handed out through a provider override, built-in
 * scans through the external scan hub. The tests then compare labels, the screen's current result
 * and the stored value.
 */
#include "app_state/session/app_session.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/scanner_settings/view/scanner_settings_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/scanner/camera/camera_scan.h"
#include "platform/scanner/external_scan_hub.h"
#include "platform/scanner/scanner_settings.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/fake_camera_scanner.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"
#include "ui/container_scope.h"
#include "ui/controls/choice_pill.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace tarlex::scanner_settings {
namespace scanner_settings_screen_test {
namespace {

// The seeded store with one product, the tea "p1" under its barcode.
void seedTea(AppDatabase& app)
{
    using tarlex::testing::seededStoreTime;
    ProductsCompanion tea
        = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), seededStoreTime(), seededStoreTime());
    // Two names, so that the test can tell from the product name on the card which locale the
    // screen used.
    tea.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Black tea 500 g") },
        { QStringLiteral("ar"), QStringLiteral("شاي أسود ٥٠٠ غ") } };
    // A valid EAN-13: with weights 1 and 3 in turn the first twelve digits add up to 89, and the
    // check digit 1 brings that to 90. The tests scan this very code to get a product found.
    tea.barcode = std::optional<QString>(QStringLiteral("4006381333931"));
    insert(app.db(), app.products(), tea);
}

// A store, a window and the screen for one role and one locale. Window and camera state live in
// this class and the container in the base, so the window goes first when the fixture is
// destroyed.
class ScannerWindow : public tarlex::testing::SeededStore {
public:
    // The override captures this while the base is still being built, before calls and camera
    // exist. The camera provider may therefore be read only after construction has reached this
    // class's own members.
    explicit ScannerWindow(const char* role, const char* locale = "en")
        : SeededStore(role, "offline", seedTea,
            { scanner::cameraScanServicesProvider.overrideWith([this](state::Ref&) { return cameraServices(); }) })
    {
        // The container scope, the localizations, the theme and the layout direction are all on
        // the window before the screen is built as its child, so they are already in place for it.
        ui::attachContainerScope(window, *container);
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(locale));
        new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        const QString tag = QString::fromLatin1(locale);
        // Of the locales only "ar" is laid out right to left; another right-to-left locale would
        // need its own case here.
        window.setLayoutDirection(tag == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // With motion reduced, animations do not keep the window from coming to rest in settle().
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new ScannerSettingsScreen(*container, nullptr, &window);
        layout->addWidget(screen);
        window.resize(800, 1100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Key events go to the window's focus widget, so the window is made active before the
        // first settle().
        QApplication::setActiveWindow(&window);
        settle();
    }
    // The child widgets are deleted here, while the container they were built on is still alive in
    // the base, and the drain then runs what their deletion has queued. The list of children is a
    // snapshot, so deleting them does not disturb the loop.
    ~ScannerWindow()
    {
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    // Drains queued events, waits for the scene to stop changing, and drains again for what that
    // wait has queued. Pool jobs are left out of the wait. A window that never rests is reported
    // as a failure, but the test goes on.
    void settle()
    {
        test::drainEvents();
        EXPECT_TRUE(test::atRest([] { return test::scene(); }, 5000, 1, test::PoolJobs::ignore))
            << "the window never came to rest";
        test::drainEvents();
    }

    // A scanner's burst: the code's keys 8 ms apart, then Enter, sent as the window system does.
    void scan(const QString& code)
    {
        // sendEvent does no focus routing of its own, so the receiver is picked here. It is picked
        // once and stays the same for the whole burst, even if focus moves in between.
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        // The stamp carries on from the last burst and first jumps ahead, so that two scans in one
        // test are not read as a single long one.
        m_stamp += 5000;
        for (const QChar c : code) {
            m_stamp += 8;
            // '4' becomes Key_4 and 'b' becomes Key_B, while the event's text keeps the character
            // as given.
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            // The loop itself runs without pause; only these stamps space the keys. For a code of
            // 13 digits Enter is stamped 13 * 8 = 104 ms after the first key.
            press.setTimestamp(m_stamp);
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            release.setTimestamp(m_stamp);
            QCoreApplication::sendEvent(target, &release);
        }
        m_stamp += 8;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        enter.setTimestamp(m_stamp);
        QCoreApplication::sendEvent(target, &enter);
        settle();
    }

    // Returns the first visible widget of that name and type. A hidden one counts as missing, so a
    // null result means either that it does not exist or that it is not on display.
    template <typename T = QWidget> T* find(const QString& name)
    {
        for (T* widget : window.findChildren<T*>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }
    // The label's text without the isolate marks that keep codes left to right.
    QString text(const QString& name)
    {
        auto* label = find<QLabel>(name);
        // A missing label gives a text that names it, so a comparison fails with a readable
        // message instead of a null dereference.
        if (!label)
            return QStringLiteral("<missing %1>").arg(name);
        QString shown = label->text();
        shown.remove(QChar(0x2066)).remove(QChar(0x2069));
        return shown;
    }
    // Returns false when the button is missing, hidden or disabled, so a test can use it both to
    // require a click and to prove that one is refused.
    bool click(const QString& name)
    {
        auto* button = find<QAbstractButton>(name);
        if (!button || !button->isEnabled())
            return false;
        button->click();
        settle();
        return true;
    }
    // Reads the repository directly, past the screen, so it shows whether a save really reached
    // the store. It is empty until something has been saved.
    std::optional<QString> stored()
    {
        return container->read(kvRepositoryProvider)->read(QStringLiteral("scannerSettings"));
    }
    // A camera that is always there, timed by the store's stopwatch; the one it opens is kept
    // in `camera`.
    scanner::CameraScanServices cameraServices()
    {
        scanner::CameraScanServices services;
        // Each scanner made here shares the same calls record, and camera points to the newest
        // one.
        services.scanners = [this]() -> std::unique_ptr<scanner::CameraScanner> {
            auto fake = std::make_unique<test::FakeCameraScanner>(calls);
            // The raw pointer is taken before ownership passes to the caller. It stays valid only
            // as long as the receiver keeps the scanner.
            camera = fake.get();
            return fake;
        };
        services.available = [] { return true; };
        // A pointer into the fixture, so these services must not outlive it.
        services.clock = &m_elapsed;
        return services;
    }

    QWidget window;
    // Owned by the window through its parent; the destructor deletes it with the other children.
    ScannerSettingsScreen* screen = nullptr;
    std::shared_ptr<test::FakeCameraScanner::Calls> calls = std::make_shared<test::FakeCameraScanner::Calls>();
    // Null until a scanner has been requested, so tests assert it before they use it.
    test::FakeCameraScanner* camera = nullptr;
    quint64 m_stamp = 1'000'000;
};

// Runs the whole path from key burst to test card once in each locale. States and codes are
// compared in both, the wording of labels only in English.
TEST(ScannerSettingsScreen, AScanShowsItsTestCard)
{
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        ScannerWindow w("OWNER", locale);
        EXPECT_TRUE(w.find(QStringLiteral("scanner-test-title")));
        EXPECT_FALSE(w.find(QStringLiteral("scanner-read-only")));
        w.scan(QStringLiteral("4006381333931"));
        EXPECT_EQ(w.text(QStringLiteral("scanner-test-code")), QStringLiteral("4006381333931"));
        EXPECT_EQ(w.text(QStringLiteral("scanner-test-kind-value")), QStringLiteral("EAN-13"));
        // The source is derived from how the code came in: these were key events, so neither the
        // camera nor the hub is named.
        EXPECT_EQ(w.screen->test().current()->source, scanner::ScanSource::keyboard);
        EXPECT_EQ(w.screen->test().current()->state, ScanLookupState::found);
        EXPECT_EQ(w.text(QStringLiteral("scanner-test-product-name")),
            QByteArray(locale) == "ar" ? QStringLiteral("شاي أسود ٥٠٠ غ") : QStringLiteral("Black tea 500 g"));
        if (QByteArray(locale) == "en") {
            EXPECT_EQ(w.text(QStringLiteral("scanner-test-source-value")),
                QStringLiteral("Keyboard scanner (USB or Bluetooth)"));
            EXPECT_EQ(w.text(QStringLiteral("scanner-test-product-via")), QStringLiteral("by its barcode"));
        }
        testing::saveScreenGrab(w.window, QStringLiteral("scanner_settings_found_") + QString::fromLatin1(locale));

        // An unknown scale label: its own kind, no product, and the owner may add it.
        w.scan(QStringLiteral("2999990012345"));
        EXPECT_EQ(w.screen->test().current()->state, ScanLookupState::none);
        EXPECT_TRUE(w.find(QStringLiteral("scanner-test-product-none")));
        if (QByteArray(locale) == "en") {
            EXPECT_EQ(w.text(QStringLiteral("scanner-test-kind-value")), QStringLiteral("Scale label (EAN-13)"));
        }
        testing::saveScreenGrab(w.window, QStringLiteral("scanner_settings_unknown_") + QString::fromLatin1(locale));
    }
}

// Without the right to change settings the screen still tests scans. The controls are present but
// disabled, which is why the pill must be found first and then be disabled.
TEST(ScannerSettingsScreen, ACashierTestsButChangesNothing)
{
    ScannerWindow w("CASHIER");
    EXPECT_TRUE(w.find(QStringLiteral("scanner-read-only")));
    auto* pill = w.find<ui::KChoicePill>(QStringLiteral("scanner-speed-slow"));
    ASSERT_TRUE(pill);
    EXPECT_FALSE(pill->isEnabled());
    EXPECT_FALSE(w.click(QStringLiteral("scanner-feedback")));
    // A valid EAN-8 that the seeded store does not hold, so the lookup ends with none, the state
    // in which an owner may add a product.
    w.scan(QStringLiteral("96385074"));
    EXPECT_EQ(w.screen->test().current()->state, ScanLookupState::none);
    EXPECT_FALSE(w.find(QStringLiteral("scanner-test-create"))) << "no product.write, no create";
    EXPECT_FALSE(w.stored());
}

// The steps build on each other in one window: an unchanged choice, a changed one, settings saved
// from outside, and then choices made on top of those.
TEST(ScannerSettingsScreen, EachChoiceIsSavedAtOnceAndOnlyWhenItChanges)
{
    ScannerWindow w("OWNER");
    EXPECT_TRUE(w.find<ui::KChoicePill>(QStringLiteral("scanner-speed-normal"))->selected());
    ASSERT_TRUE(w.click(QStringLiteral("scanner-speed-normal")));
    // Normal is already the default, so the click works but the store must still be empty.
    EXPECT_FALSE(w.stored()) << "choosing what is selected saves nothing";
    EXPECT_FALSE(w.find(QStringLiteral("scanner-pause"))) << "the pause only matters without an end key";

    ASSERT_TRUE(w.click(QStringLiteral("scanner-speed-slow")));
    ASSERT_TRUE(w.stored());
    EXPECT_EQ(w.screen->shown().speed, scanner::ScanSpeed::slow);
    EXPECT_TRUE(w.find<ui::KChoicePill>(QStringLiteral("scanner-speed-slow"))->selected());

    // A pause set elsewhere shows no pill; choosing Short stores 100 ms.
    scanner::saveScannerSettings(*w.container->read(kvRepositoryProvider),
        scanner::ScannerSettings {}.copyWith({ .suffix = scanner::ScanSuffix::none, .endPauseMs = 150 }));
    w.settle();
    // The screen was not touched here: the pause row appears because the screen follows the store,
    // where the suffix is now none.
    ASSERT_TRUE(w.find(QStringLiteral("scanner-pause")));
    // 150 lies between the choices 100 and 250; it must not be rounded to either of them.
    for (const char* key : { "scanner-pause-100", "scanner-pause-250", "scanner-pause-500" })
        EXPECT_FALSE(w.find<ui::KChoicePill>(QString::fromLatin1(key))->selected()) << key;
    ASSERT_TRUE(w.click(QStringLiteral("scanner-pause-100")));
    EXPECT_EQ(w.screen->shown().endPauseMs, 100);
    // The click must change the pause alone. Had it started from the defaults instead of the
    // stored settings, the suffix saved from outside would be lost.
    EXPECT_EQ(w.screen->shown().suffix, scanner::ScanSuffix::none);

    ASSERT_TRUE(w.click(QStringLiteral("scanner-feedback")));
    EXPECT_FALSE(w.screen->shown().feedback);
}

// Sets the stored settings and the active ones apart, then scans at a pace that only the stored
// ones accept. A result proves that the test card follows what the screen displays.
TEST(ScannerSettingsScreen, TheTestRunsWithTheSettingsOnDisplay)
{
    ScannerWindow w("OWNER");
    // Stored slow speed reaches the screen while the settings in force still say normal.
    w.container->notifier(scanner::activeScannerSettingsProvider).set(scanner::ScannerSettings {});
    scanner::saveScannerSettings(*w.container->read(kvRepositoryProvider),
        scanner::ScannerSettings {}.copyWith({ .speed = scanner::ScanSpeed::slow }));
    // Set once more after the save, so that the active settings say normal even if saving has
    // updated them.
    w.container->notifier(scanner::activeScannerSettingsProvider).set(scanner::ScannerSettings {});
    w.settle();
    // 50 ms between keys is too slow for normal speed, right for slow.
    QWidget* target = w.window.focusWidget() ? w.window.focusWidget() : &w.window;
    quint64 stamp = 9'000'000;
    // The burst is sent by hand because scan() has a fixed pace of 8 ms. Here the eight keys span
    // 7 * 50 = 350 ms, and Enter follows another 50 ms later.
    for (const QChar c : QStringLiteral("96385074")) {
        stamp += 50;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        press.setTimestamp(stamp);
        QCoreApplication::sendEvent(target, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    enter.setTimestamp(stamp + 50);
    QCoreApplication::sendEvent(target, &enter);
    w.settle();
    // Keys that are too slow for the speed in use would leave no current result, so this line
    // decides the test and also guards the dereference below.
    ASSERT_TRUE(w.screen->test().current());
    EXPECT_EQ(w.screen->test().current()->code, QStringLiteral("96385074"));
}

// Takes one scan from the hub and then one from the camera in the same window, so the source label
// has to change with each result.
TEST(ScannerSettingsScreen, CameraAndBuiltInScansShowWhereTheyCameFrom)
{
    ScannerWindow w("OWNER");
    w.container->read(scanner::externalScanHubProvider)->add(QStringLiteral("4006381333931"));
    w.settle();
    ASSERT_TRUE(w.screen->test().current());
    EXPECT_EQ(w.text(QStringLiteral("scanner-test-source-value")), QStringLiteral("Built-in scanner"));

    ASSERT_TRUE(w.click(QStringLiteral("scanner-test-camera")));
    // Pressing the camera button must have asked the services for a scanner; otherwise there is
    // nothing to detect with.
    ASSERT_TRUE(w.camera);
    w.camera->detect({ { 1280, 720 }, { { QStringLiteral("96385074"), {} } } });
    // The result arrives through the event loop. The hub's scan is still current until then, so
    // the wait compares the code and does not stop at the first result it sees.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return w.screen->test().current() && w.screen->test().current()->code == QStringLiteral("96385074"); },
        3000));
    w.settle();
    EXPECT_EQ(w.text(QStringLiteral("scanner-test-source-value")), QStringLiteral("Camera"));
}

} // namespace
} // namespace scanner_settings_screen_test
} // namespace tarlex::scanner_settings
