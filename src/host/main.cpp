#include "data/db/app_database.h"
#include "host/app_root.h"
#include "host/customer_display_process.h"
#include "host/desktop_host.h"
#include "host/desktop_integration.h"
#include "platform/customer_display/customer_display_host.h"
#include "platform/platform_registry.h"
#include "ui/fonts.h"
#include "ui/tarlex_style.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QThreadPool>
#include <QWidget>

int main(int argc, char** argv)
{
    // The customer display is this executable started again by the till; none of the till's
    // start-up runs in that process, only its own window.
    if (tarlex::host::isCustomerDisplayProcess())
        return tarlex::host::runCustomerDisplayProcess(argc, argv);

    QApplication app(argc, argv);
    // Closing the last window (the main window, or the customer display's in its own
    // process) ends the process.
    QApplication::setQuitOnLastWindowClosed(true);
    tarlex::ui::registerTarlexFonts();
    tarlex::ui::installTarlexStyle(app);

    // The customer display host is chosen once, before the screen tree is built.
    tarlex::platform::setActiveCustomerDisplayHost(tarlex::platform::platformCustomerDisplayHost());
    tarlex::platform::PlatformRegistry registry;
    const std::unique_ptr<QWidget> window = tarlex::host::createMainWindow();
    tarlex::host::setUpMainWindow(*window, tarlex::host::primaryScreenGeometry(), registry);
    tarlex::host::configureDesktopWindow(*window);

    // Before anything opens the database: an older macOS build's data is taken over.
    tarlex::host::takeOverOlderData(QFileInfo(tarlex::AppDatabase::defaultPath()).absolutePath());

    QWidget* root = static_cast<QMainWindow*>(window.get())->centralWidget();
    tarlex::host::TarlexApp tarlexApp(*root, tarlex::host::desktopServiceOverrides());
    tarlex::host::startAutostart(tarlexApp.container());
    window->show();
    const int result = QApplication::exec();
    // Work still on the pool ends while the screens, the database and the application's fonts
    // are still there; tearing them down under it could leave a worker drawing with a font
    // that is gone.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
