#pragma once

// A small HTTP server on 127.0.0.1 for tests of the cloud clients: it records each request and
// answers it from its route table (method and path, the query left aside) or else from a queue
// of scripted answers (the last one repeats). An answer can be a fixture file, come after a
// delay, stall inside its body, serve byte ranges (206, 416), answer 304 to a request naming
// its entity tag, stay silent, stall after the headers, or drop the connection. The TLS
// variant serves https with a throw-away certificate that `openssl` makes when first needed.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace tarlex::test {

struct PeerRequest {
    QByteArray method;
    // Path with its query, as sent.
    QByteArray target;
    // Lower-case names.
    std::map<QByteArray, QByteArray> headers;
    QByteArray body;

    // The target without its query, and the query without its "?".
    QByteArray path() const;
    QByteArray query() const;
};

struct PeerAnswer {
    enum class Kind { respond, silent, headersOnly, close };
    Kind kind = Kind::respond;
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("application/json");
    // Extra header lines ("retry-after: 90").
    QList<QByteArray> headers {};
    QByteArray body {};
    // How long the peer waits before it answers.
    std::chrono::milliseconds delay { 0 };
    // Sends the head and only this many bytes of the body, then nothing more: the length
    // promises the whole body.
    std::optional<qsizetype> stallAfter {};
    // With a tag the answer carries "ETag", and a request whose "if-none-match" names the
    // tag gets 304 without a body.
    QByteArray etag {};
    // Answers a "range: bytes=..." request with 206 and that part of the body, or 416 when
    // the range starts past the end.
    bool ranges = false;
    // With ranges: the 206 answer names "*" as the total ("bytes 0-9/*"), as a server that
    // streams a file of a size it does not know.
    bool unknownTotal = false;

    static PeerAnswer json(int status, const QByteArray& body) { return { .status = status, .body = body }; }
    // The body of a file under tests/ ("data/fixtures/cloud/registration.json").
    static PeerAnswer fixture(int status, const QString& relativePath);
};

// A certificate for 127.0.0.1 and localhost, and its key, made once per test process.
struct ThrowAwayCertificate {
    QSslCertificate certificate;
    QSslKey key;
    bool valid() const { return !certificate.isNull() && !key.isNull(); }
};
const ThrowAwayCertificate& throwAwayCertificate();

// While it lives, the process trusts the throw-away certificate (added to the default TLS
// configuration, which requests take when they are made); the configuration before is put back.
class TrustThrowAwayCertificate final {
public:
    TrustThrowAwayCertificate();
    ~TrustThrowAwayCertificate();
    TrustThrowAwayCertificate(const TrustThrowAwayCertificate&) = delete;
    TrustThrowAwayCertificate& operator=(const TrustThrowAwayCertificate&) = delete;

private:
    QSslConfiguration m_before;
};

class HttpPeer final : public QObject {
public:
    enum class Transport { plain, tls };

    explicit HttpPeer(Transport transport = Transport::plain);
    ~HttpPeer() override;

    // "http://127.0.0.1:<port>" (https for the TLS variant) followed by `path`.
    QUrl url(const QString& path = QString()) const;
    void answer(PeerAnswer next) { m_answers = { std::move(next) }; }
    void answers(std::vector<PeerAnswer> queue) { m_answers = std::move(queue); }
    // Every request for this method and path (no query) gets this answer, before the queue.
    void route(const QByteArray& method, const QByteArray& path, PeerAnswer answer);
    // Asked first for every request: an answer made from the request, or none for the routes
    // and the queue.
    void handle(std::function<std::optional<PeerAnswer>(const PeerRequest&)> handler)
    {
        m_handler = std::move(handler);
    }
    const std::vector<PeerRequest>& requests() const { return m_requests; }
    // The requests for one path (no query), in order.
    std::vector<PeerRequest> requestsTo(const QByteArray& path) const;

private:
    void accept(QTcpSocket* peer);
    void onReadable(QTcpSocket* peer);
    void reply(QTcpSocket* peer, const PeerRequest& request);
    PeerAnswer answerFor(const PeerRequest& request);

    Transport m_transport;
    std::unique_ptr<QTcpServer> m_server;
    std::vector<PeerAnswer> m_answers { PeerAnswer::json(200, "{\"ok\":true}") };
    std::map<std::pair<QByteArray, QByteArray>, PeerAnswer> m_routes;
    std::function<std::optional<PeerAnswer>(const PeerRequest&)> m_handler;
    std::vector<PeerRequest> m_requests;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace tarlex::test
