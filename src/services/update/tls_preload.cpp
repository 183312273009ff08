#include "services/update/tls_preload.h"

#include <QSslSocket>
#include <QThreadPool>

namespace tarlex::services {

void preloadTlsBackend()
{
    // The backend's registry locks its loading: a request on the interface thread that comes
    // before the load has ended waits for the rest of it, never loads it a second time.
    QThreadPool::globalInstance()->start([] { QSslSocket::supportsSsl(); });
}

} // namespace tarlex::services
