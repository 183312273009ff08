/*
 * Renders the camera page in an English and an Arabic window, checks that its named widgets are
 * visible and on the expected side, and saves a picture of each. GrabWindow prepares the window, a
 * hand-moved clock and the camera services; a test then opens the page on it, feeds codes through
 * detect and looks widgets up with find. The pictures are only saved here, not compared.
 */
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/scanner/camera/camera_scan.h"
#include "platform/scanner/camera/scanner_overlay.h"
#include "support/event_loop.h"
#include "support/fake_camera_scanner.h"
#include "support/fake_monotonic_clock.h"
#include "support/screen_grab.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <chrono>
#include <memory>

namespace tarlex::scanner {
namespace camera_page_grabs_test {
namespace {

// The camera page in a window of the given language, over a scripted camera.
struct GrabWindow {
    // Language, theme, direction and reduced motion are set before the window is shown, so the
    // page opens into its final look. With withCamera false, services.scanners stays as
    // default-constructed and camera stays null.
    GrabWindow(const char* locale, QSize size, bool withCamera)
    {
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(locale));
        new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        window.setLayoutDirection(QByteArray(locale) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        clock.advance(std::chrono::seconds(10));
        if (withCamera) {
            // The page receives ownership of the fake; camera keeps just a raw pointer to it, so
            // it is usable only after the page has asked for a scanner and while that scanner
            // lives.
            services.scanners = [this]() -> std::unique_ptr<CameraScanner> {
                auto fake = std::make_unique<test::FakeCameraScanner>(calls);
                camera = fake.get();
                return fake;
            };
        }
        services.clock = &clock;
    }
    // Members are destroyed in reverse order, so the window, declared first, would go last, after
    // the clock and services its page was given. Deleting the child widgets here, then draining
    // events, ends the page while those still exist.
    ~GrabWindow()
    {
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }
    // Needs a camera the page has already created. The code's outline is a slightly tilted
    // quadrilateral in a 1280 by 720 frame: x = 300 gives the corners (300,260), (620,250),
    // (630,420) and (310,430).
    void detect(const QString& code, double x)
    {
        camera->detect(
            { { 1280, 720 }, { { code, { { x, 260 }, { x + 320, 250 }, { x + 330, 420 }, { x + 10, 430 } } } } });
        test::drainEvents();
    }
    // The shown one: the overlay rebuilds its parts and drops the old ones later.
    QWidget* find(const QString& name)
    {
        for (QWidget* widget : window.findChildren<QWidget*>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    QWidget window;
    FakeMonotonicClock clock;
    CameraScanServices services;
    std::shared_ptr<test::FakeCameraScanner::Calls> calls = std::make_shared<test::FakeCameraScanner::Calls>();
    test::FakeCameraScanner* camera = nullptr;
};

TEST(CameraPageGrabs, LivePageWithChipAndListInBothDirections)
{
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        GrabWindow w(locale, { 1000, 600 }, true);
        scanManyWithCamera(
            &w.window, w.services, true,
            [](const QString& code, std::function<void(std::optional<ScanPreview>)> answer) {
                // Both branches answer at once, inside the call. One code gets a preview without
                // name or price, so the list shows both sorts of entry.
                if (code == QStringLiteral("2900000000016"))
                    answer(ScanPreview { false });
                else
                    answer(ScanPreview { true, QStringLiteral("Black tea 500 g"), QStringLiteral("3,250 IQD") });
            },
            {}, [](std::optional<MultiScanResult>) {});
        test::drainEvents();
        // The clock moves only when told, so the detections are two seconds apart; the third
        // repeats the first code at its old place.
        w.detect(QStringLiteral("4006381333931"), 300);
        w.clock.advance(std::chrono::seconds(2));
        w.detect(QStringLiteral("2900000000016"), 500);
        w.clock.advance(std::chrono::seconds(2));
        w.detect(QStringLiteral("4006381333931"), 300);
        QWidget* panel = w.find(QStringLiteral("scanner-list"));
        ASSERT_TRUE(panel);
        if (QByteArray(locale) == "ar")
            EXPECT_EQ(panel->geometry().left(), 0) << "right to left: the list stands on the left";
        else
            EXPECT_EQ(panel->geometry().right(), w.window.width() - 1);
        EXPECT_TRUE(w.find(QStringLiteral("scanner-chip")));
        EXPECT_TRUE(w.find(QStringLiteral("scanner-zoom")));
        EXPECT_TRUE(w.find(QStringLiteral("scanner-torch")));
        testing::saveScreenGrab(w.window, QStringLiteral("camera_live_multi_") + QString::fromLatin1(locale));
    }
}

TEST(CameraPageGrabs, StatusViewWithoutACameraInBothDirections)
{
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        GrabWindow w(locale, { 600, 900 }, false);
        scanWithCamera(&w.window, w.services, {}, [](std::optional<QString>) {});
        test::drainEvents();
        ASSERT_TRUE(w.find(QStringLiteral("scanner-status")));
        testing::saveScreenGrab(w.window, QStringLiteral("camera_status_") + QString::fromLatin1(locale));
    }
}

} // namespace
} // namespace camera_page_grabs_test
} // namespace tarlex::scanner
