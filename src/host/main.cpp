#include "host/desktop_host.h"

#include "platform/platform_registry.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Closing the last window (the main window, or the customer display's in its own
    // process) ends the process.
    QApplication::setQuitOnLastWindowClosed(true);

    tarlex::platform::PlatformRegistry registry;
    const std::unique_ptr<QWidget> window = tarlex::host::createMainWindow();
    tarlex::host::setUpMainWindow(*window, tarlex::host::primaryScreenGeometry(), registry);
    window->show();
    return QApplication::exec();
}
