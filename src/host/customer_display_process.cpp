/*
 * Recognises the customer display process from its environment and runs it from the QApplication
 * to the exit code. The decoded launch data feeds both prepareWindow, which finds a screen through
 * displayWindowBounds, and the link client, whose sink hands states to the window. The window is
 * shown before the client connects, and full screen follows only when prepareWindow reports a
 * target screen.
 */
#include "host/customer_display_process.h"

#include "features/customer_display/view/customer_display_app.h"
#include "platform/customer_display/customer_display_link.h"
#include "platform/customer_display/desktop_screens.h"
#include "platform/customer_display/display_link_client.h"
#include "ui/fonts.h"
#include "ui/tarlex_style.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPalette>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QtGlobal>

namespace tarlex::host {

namespace {

// Off unless asked for (QT_LOGGING_RULES="tarlex.customerdisplay.debug=true").
Q_LOGGING_CATEGORY(displayLog, "tarlex.customerdisplay", QtInfoMsg)

constexpr QSize kWindowedSize(1024, 640);

// Judges by the window background: lightness runs from 0 to 255, so 40 counts as dark and 128
// already as light.
bool systemPrefersDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

bool isCustomerDisplayProcess(const std::function<std::optional<QString>(const char*)>& environment)
{
    // A reader that is passed in decides alone: a missing or empty value from it means false,
    // without falling back to the process environment.
    if (environment) {
        const std::optional<QString> value = environment(platform::kCustomerDisplayVariable);
        return value && !value->isEmpty();
    }
    return platform::customerDisplayEnvironment().has_value();
}

std::optional<QRect> displayWindowBounds(const platform::ScreenListing& listing, const std::optional<QString>& screen)
{
    const platform::PlatformScreen* target = nullptr;
    if (screen) {
        for (const platform::PlatformScreen& candidate : listing.screens) {
            if (candidate.id == *screen)
                target = &candidate;
        }
    }
    // Reached without a screen id and also when the id matches no listed screen, such as one
    // unplugged since. With an unknown primary the first listed screen is taken; if the primary is
    // the only screen, there is no target.
    if (!target) {
        for (const platform::PlatformScreen& candidate : listing.screens) {
            if (!listing.primaryId || candidate.id != *listing.primaryId) {
                target = &candidate;
                break;
            }
        }
    }
    if (!target)
        return std::nullopt;
    if (target->visibleFrame && target->visibleFrame->isValid())
        return *target->visibleFrame;
    return QRect(QPoint(0, 0), target->size.toSize());
}

bool prepareWindow(QWidget& window, const platform::CustomerDisplayLaunch& launch)
{
    try {
        window.setWindowTitle(QStringLiteral("Tarlex · Display"));
        const std::optional<QRect> bounds = displayWindowBounds(platform::qtScreenListing(), launch.screen);
        if (!bounds) {
            window.resize(kWindowedSize);
            if (const QScreen* primary = QGuiApplication::primaryScreen()) {
                const QRect area = primary->availableGeometry();
                // The window's half size is taken off the centre: an area of 1920 × 1040 at 0,0
                // has its centre at 959,519, which puts the corner at 447,199.
                window.move(area.center() - QPoint(kWindowedSize.width() / 2, kWindowedSize.height() / 2));
            }
            return false;
        }
        window.setGeometry(*bounds);
        return true;
    } catch (const std::exception& error) {
        qDebug().noquote() << "Kundenanzeige: Fenster nicht platziert: " << error.what();
    } catch (...) {
        qDebug().noquote() << "Kundenanzeige: Fenster nicht platziert: unbekannter Fehler";
    }
    // Reached after a caught error; the caller then treats the window as not placed and leaves out
    // full screen.
    return false;
}

QString customerDisplaySupportFolder()
{
    // The folder the till keeps its database in, read without creating anything.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

int runCustomerDisplayProcess(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    const std::optional<platform::CustomerDisplayLaunch> launch
        = platform::CustomerDisplayLaunch::decode(platform::customerDisplayEnvironment());
    // Launch data that does not decode ends the process with code 0 before any window is made.
    if (!launch)
        return 0;
    ui::registerTarlexFonts();
    ui::installTarlexStyle(app);

    customer_display::CustomerDisplayApp window(systemPrefersDark());
    const bool placed = prepareWindow(window, *launch);

    platform::DisplayLinkOptions options;
    options.appSupportDir = customerDisplaySupportFolder();
    // The sink holds the window by reference, so the window is declared before the client and
    // outlives it.
    options.sink = [&window](const DisplayState& state) {
        if (window.setState(state))
            qCDebug(displayLog).noquote()
                << "Kundenanzeige: Zustand" << displayPhaseName(state.phase) << state.totalMinor;
    };
    options.quit = [] { QCoreApplication::exit(0); };
    platform::DisplayLinkClient client(*launch, std::move(options));

    window.show();
    client.connectToHost();
    if (placed) {
        // After the first frame, once the window manager has placed the window.
        QTimer::singleShot(0, &window, [&window] {
            // The 400 ms count from the event loop's first turn, not from show(). With the window
            // as context, both timers lapse if it is destroyed.
            QTimer::singleShot(400, &window, [&window] {
                try {
                    window.showFullScreen();
                } catch (const std::exception& error) {
                    // Caught here because an exception must not escape into Qt's event loop.
                    qDebug().noquote() << "Kundenanzeige: Vollbild/Fokus: " << error.what();
                }
            });
        });
    }
    qCDebug(displayLog).noquote() << "Kundenanzeige: bereit";
    return QApplication::exec();
}

} // namespace tarlex::host
