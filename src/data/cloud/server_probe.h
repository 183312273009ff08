#pragma once

// The connection test of a typed-in server address: does a cloud service answer its health
// check there? No credentials, no JSON decoding, no clock measurement.

#include "core/state/provider.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tarlex {

enum class ServerProbeResult { ok, notReady, unreachable, error };

using ServerProbeDone = std::function<void(ServerProbeResult)>;

// GET of the address's path (one trailing "/" dropped) plus "/api/v1/health", waiting at most
// `timeout` for the whole answer: 200 whose text holds "ok" in double quotes is ok, 404 is
// notReady, a time-out or a failed connection is unreachable, any other answer error. Without
// a client the probe makes one of its own and lets it go at the end.
void probeServer(const QUrl& candidate, ServerProbeDone done, std::shared_ptr<QNetworkAccessManager> client = {},
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

using ServerProbe = std::function<void(const QUrl& candidate, ServerProbeDone done)>;
extern const state::Provider<ServerProbe> serverProbeProvider;

} // namespace tarlex
