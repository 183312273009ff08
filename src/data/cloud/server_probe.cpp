/*
 * Sends one GET to a candidate address and reduces the answer to one of four results for the
 * callback. The provider wraps the same call with the default client and time limit, so its users
 * pass only an address and a callback.
 */
#include "data/cloud/server_probe.h"

#include "data/cloud/http_exchange.h"

#include <QDebug>
#include <QNetworkAccessManager>

namespace tarlex {

void probeServer(const QUrl& candidate, ServerProbeDone done, std::shared_ptr<QNetworkAccessManager> client,
    std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.url = endpointUrl(candidate, QStringLiteral("/api/v1/health"));
    request.headers = { { QByteArrayLiteral("accept"), QByteArrayLiteral("application/json") } };
    request.headerTimeout = timeout;
    request.bodyTimeout.reset();
    sendHttp(client ? std::move(client) : std::make_shared<QNetworkAccessManager>(), std::move(request),
        [done = std::move(done)](const HttpAnswer& answer) {
            ServerProbeResult result = ServerProbeResult::error;
            // The two failure outcomes are ruled out first; only then do status and text decide.
            if (answer.outcome == HttpAnswer::Outcome::timeout) {
                result = ServerProbeResult::unreachable;
            } else if (answer.outcome == HttpAnswer::Outcome::network) {
                qDebug().noquote() << QStringLiteral("Server nicht erreichbar: ") + answer.failure;
                result = ServerProbeResult::unreachable;
            } else if (answer.status == 200 && answer.text.contains(QStringLiteral("\"ok\""))) {
                // The body is searched as text: {"status":"ok"} passes, while a 200 without the
                // quoted word stays error.
                result = ServerProbeResult::ok;
            } else if (answer.status == 404) {
                result = ServerProbeResult::notReady;
            }
            // Calling an empty std::function would throw, so a missing callback is skipped.
            if (done)
                done(result);
        });
}

const state::Provider<ServerProbe> serverProbeProvider(
    [](state::Ref&) -> ServerProbe {
        return [](const QUrl& candidate, ServerProbeDone done) { probeServer(candidate, std::move(done)); };
    },
    { .name = "serverProbeProvider" });

} // namespace tarlex
