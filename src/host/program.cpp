#include "host/program.h"

#include "app_state/preferences/full_screen.h"
#include "data/db/app_database.h"
#include "host/app_root.h"
#include "host/desktop_integration.h"
#include "platform/customer_display/customer_display_host.h"
#include "platform/printing/print_dialog.h"
#include "platform/screen/screen_saver.h"
#include "services/update/tls_preload.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/return_key.h"
#include "ui/scroll_input.h"
#include "ui/tarlex_style.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>

namespace tarlex::host {

namespace {

// Keeping the display awake while the till is open, through the desktop's screen saver.
class DesktopScreenAwake final : public app_state::ScreenAwake {
public:
    DesktopScreenAwake()
        : m_saver(platform::desktopScreenSaver())
    {
    }
    void keepAwake(bool on) override
    {
        m_saver->setInhibited(on, [](const QString& error) {
            qDebug().noquote() << QStringLiteral("Bildschirm wach halten nicht möglich: ") + error;
        });
    }

private:
    std::shared_ptr<platform::ScreenSaverInhibitor> m_saver;
};

} // namespace

void prepareApplication(QApplication& application)
{
    // Closing the last window (the main window, or the customer display's in its own process)
    // ends the process.
    QApplication::setQuitOnLastWindowClosed(true);
    // Long before the first update check asks the server, and off the interface thread.
    services::preloadTlsBackend();
    ui::registerTarlexFonts();
    ui::installTarlexStyle(application);
    ui::installScrollInput(application);
    // Watches from the first key on whether the user works with the keyboard (rings show then).
    ui::FocusHighlight::install();
    ui::installReturnPressesButtons(application);
}

std::vector<state::Override> programOverrides(QWidget& window)
{
    QPointer<QWidget> host(window.window());
    return {
        app_state::fullScreenPlatformProvider.overrideWithValue(app_state::windowFullScreen(window)),
        app_state::screenAwakeProvider.overrideWithValue(
            std::shared_ptr<app_state::ScreenAwake>(std::make_shared<DesktopScreenAwake>())),
        printing::printDialogProvider.overrideWithValue(
            printing::systemPrintDialog([host]() -> QWidget* { return host.data(); })),
    };
}

Program::Program(ProgramOptions options)
{
    // The customer display host is chosen once, before the screen tree is built.
    platform::setActiveCustomerDisplayHost(platform::platformCustomerDisplayHost());
    m_window = createMainWindow();
    setUpMainWindow(*m_window, options.screen);
    configureDesktopWindow(*m_window);
    // Pills, buttons and the sidebar's items cannot paint outside themselves: the window's one
    // overlay draws the ring around whichever of them has the keys.
    new ui::FocusRingOverlay(*m_window);

    // Before anything opens the database: an older macOS build's data is taken over.
    takeOverOlderData(QFileInfo(AppDatabase::defaultPath()).absolutePath());

    QWidget* root = static_cast<QMainWindow*>(m_window.get())->centralWidget();
    std::vector<state::Override> overrides = programOverrides(*m_window);
    for (state::Override& override : options.overrides)
        overrides.push_back(std::move(override));
    m_app = std::make_unique<TarlexApp>(*root, std::move(overrides));
    startAutostart(m_app->container());
}

Program::~Program()
{
    // The root goes before the window it fills.
    m_app.reset();
    m_window.reset();
    // The font engines the window loaded stay cached after it; a window built later in this
    // process starts with a cache of its own.
    ui::dropCachedFontEngines();
}

} // namespace tarlex::host
