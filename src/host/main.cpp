#include "host/customer_display_process.h"
#include "host/program.h"

#include <QApplication>
#include <QThreadPool>
#include <QWidget>

int main(int argc, char** argv)
{
    // The customer display is this executable started again by the till; none of the till's
    // start-up runs in that process, only its own window.
    if (tarlex::host::isCustomerDisplayProcess())
        return tarlex::host::runCustomerDisplayProcess(argc, argv);

    QApplication app(argc, argv);
    tarlex::host::prepareApplication(app);
    int result = 0;
    {
        tarlex::host::Program program;
        program.window().show();
        // A till started in a session without a window manager (a kiosk's) has nobody else
        // to give the new window the keys: the cashier's first key or the scanner's first
        // burst would go nowhere until someone clicked into the window.
        program.window().activateWindow();
        result = QApplication::exec();
        // Work still on the pool ends while the screens, the database and the application's
        // fonts are still there; tearing them down under it could leave a worker drawing with a
        // font that is gone.
        QThreadPool::globalInstance()->waitForDone();
    }
    return result;
}
