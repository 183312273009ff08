#pragma once

// One HTTP exchange with the cloud service, shared by the cloud API client, the demo client
// and the server probe: the request goes out on the UI thread through Qt's asynchronous
// client, the answer's headers must begin within one time-out and its body must be read
// within a second one (a deadline from the headers on, however steadily it comes), its body
// may not pass a cap, and the outcome comes back through a callback exactly once. Redirects
// are never followed: a redirect could carry the device's credential to another host.

#include "core/state/provider.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace tarlex {

struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url {};
    // Lower-case names; later entries replace earlier ones of the same name.
    std::vector<std::pair<QByteArray, QByteArray>> headers {};
    // Sent as the request body when present.
    std::optional<QByteArray> body {};
    // For the answer to begin, then again for its body; without a body time-out the first
    // one bounds the whole answer.
    std::chrono::milliseconds headerTimeout { 20000 };
    std::optional<std::chrono::milliseconds> bodyTimeout { std::chrono::milliseconds(20000) };
    // The most a body may hold: a larger one (declared or read) ends the exchange as tooLarge,
    // so that a server cannot fill the memory of the till. A pull page of 500 records is a few
    // megabytes.
    qint64 maxBodyBytes = qint64 { 32 } * 1024 * 1024;
};

struct HttpAnswer {
    enum class Outcome { answered, timeout, network, tooLarge };
    Outcome outcome = Outcome::network;
    // The HTTP status; 0 without an answer.
    int status = 0;
    // Lower-case header names.
    std::map<QByteArray, QByteArray> headers {};
    QByteArray body {};
    // The body as text in its declared charset (UTF-8 for JSON without one, Latin-1 for
    // other types without one); empty when it is not valid text in that charset.
    QString text {};
    // The client's own description of a transport failure, for debug lines.
    QString failure {};

    bool answered() const { return outcome == Outcome::answered; }
    std::optional<QByteArray> header(const QByteArray& lowerName) const;
    // The body's JSON object, read through readJsonText; none for an empty body, a body that
    // is not JSON, or JSON that is not an object.
    std::optional<nlohmann::ordered_json> jsonObject() const;
};

using HttpDone = std::function<void(const HttpAnswer&)>;

// The answer's jsonObject(), read on a worker thread and handed to `then` on the application's
// thread: an answer may be megabytes, and reading it on the screens' thread would hold them.
// Without an application both run at once.
void readJsonObjectOffThread(const HttpAnswer& answer, std::function<void(std::optional<nlohmann::ordered_json>)> then);

// Sends the request over `network` (kept alive until the exchange ends) and calls `done` on
// the UI thread once. Plain http to a host that is not loopback is never sent: it fails as a
// network failure at once.
void sendHttp(std::shared_ptr<QNetworkAccessManager> network, HttpRequest request, HttpDone done);

// The text of a body in the charset its content type names (see HttpAnswer::text).
QString decodeBodyText(const QByteArray& body, const QByteArray& contentType);

// The base address's path with one trailing "/" dropped, followed by `path` in its encoded form
// (percent escapes kept); scheme, host and port kept, no query.
QUrl endpointUrl(const QUrl& base, const QString& path);

// The shared HTTP client of the authenticated cloud requests, made on the UI thread; it goes
// with the container (requests under way keep it alive until they end).
extern const state::Provider<std::shared_ptr<QNetworkAccessManager>> syncHttpClientProvider;

} // namespace tarlex
