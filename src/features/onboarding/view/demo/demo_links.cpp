/*
 * Copies the server's address, drops its query and fragment and overwrites the path: "de" gives
 * "/de/privacy".
 */
#include "features/onboarding/view/demo/demo_links.h"

namespace tarlex::onboarding {

QUrl demoPrivacyUrl(const QUrl& server, const QString& languageCode)
{
    QUrl url = server;
    url.setQuery(QString());
    url.setFragment(QString());
    url.setPath(QLatin1Char('/') + languageCode + QStringLiteral("/privacy"));
    return url;
}

} // namespace tarlex::onboarding
