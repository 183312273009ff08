/*
 * Serves HTTP on a loopback port, plain or over TLS. onReadable gathers the bytes of a connection
 * until a whole request is there, records it and passes it to reply; answerFor picks the answer,
 * shapeAnswer fits it to the request's tag and range headers, and reply writes it out. The TLS
 * side uses one self-signed certificate per process, which clients on the default configuration
 * accept while a TrustThrowAwayCertificate lives. The work is driven by socket signals, so the
 * peer's thread must run an event loop.
 */
#include "support/http_peer.h"

#include "support/loopback_server.h"
#include "support/test_paths.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace tarlex::test {

namespace {

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Has the openssl program write both files into a temporary directory, which is deleted on return,
// so they are read before that. If the program does not start, takes over 30 seconds or exits with
// an error, the certificate and key are null.
ThrowAwayCertificate makeCertificate()
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString certificate = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate, QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
            QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost") });
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return { .certificate = QSslCertificate(), .key = QSslKey() };
    return { .certificate = QSslCertificate(readAll(certificate), QSsl::Pem),
        .key = QSslKey(readAll(key), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey) };
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" against a body of `size` bytes: the first and last
// byte, or none for a range that cannot be served (also a malformed one).
std::optional<std::pair<qsizetype, qsizetype>> byteRange(const QByteArray& header, qsizetype size)
{
    if (!header.startsWith("bytes="))
        return std::nullopt;
    const QByteArray spec = header.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    // Several ranges in one header are turned down like a malformed one.
    if (dash < 0 || spec.contains(','))
        return std::nullopt;
    bool ok = true;
    if (dash == 0) {
        const qsizetype tail = spec.mid(1).toLongLong(&ok);
        if (!ok || tail <= 0 || size == 0)
            return std::nullopt;
        // "bytes=-30" of 100 bytes gives 70 to 99; a tail longer than the body gives the whole
        // body.
        return std::pair(std::max<qsizetype>(0, size - tail), size - 1);
    }
    const qsizetype first = spec.left(dash).toLongLong(&ok);
    // This also turns down any range of an empty body, where even first = 0 is too large.
    if (!ok || first >= size)
        return std::nullopt;
    qsizetype last = size - 1;
    if (dash + 1 < spec.size()) {
        // An end past the body is cut to the last byte: "bytes=90-200" of 100 bytes gives 90 to
        // 99.
        last = std::min(spec.mid(dash + 1).toLongLong(&ok), size - 1);
        if (!ok || last < first)
            return std::nullopt;
    }
    return std::pair(first, last);
}

// Goes through the comma-separated If-None-Match list. The weak form W/ of the tag matches too, as
// this header asks for a weak comparison.
bool namesTag(const QByteArray& ifNoneMatch, const QByteArray& etag)
{
    for (const QByteArray& part : ifNoneMatch.split(',')) {
        const QByteArray tag = part.trimmed();
        if (tag == "*" || tag == etag || tag == "W/" + etag)
            return true;
    }
    return false;
}

// Applies the entity tag and the byte ranges of the answer to what the request asks.
void shapeAnswer(PeerAnswer& answer, const PeerRequest& request)
{
    // Names must be given in lower case, because onReadable stores them that way.
    const auto header = [&request](const char* name) {
        const auto found = request.headers.find(QByteArray(name));
        return found == request.headers.end() ? std::optional<QByteArray>() : std::optional(found->second);
    };
    if (!answer.etag.isEmpty()) {
        answer.headers.append("ETag: " + answer.etag);
        // Checked before the range, since a 304 has no body to cut.
        if (const auto ifNoneMatch = header("if-none-match"); ifNoneMatch && namesTag(*ifNoneMatch, answer.etag)) {
            answer.status = 304;
            answer.body.clear();
            return;
        }
    }
    // Only a 200 is cut into ranges; an answer with another status goes out whole, whatever the
    // request asks.
    if (!answer.ranges || answer.status != 200)
        return;
    answer.headers.append("Accept-Ranges: bytes");
    const std::optional<QByteArray> range = header("range");
    if (!range)
        return;
    const qsizetype size = answer.body.size();
    const auto part = byteRange(*range, size);
    if (!part) {
        answer.status = 416;
        answer.headers.append("Content-Range: bytes */" + QByteArray::number(size));
        answer.body.clear();
        return;
    }
    answer.status = 206;
    answer.headers.append("Content-Range: bytes " + QByteArray::number(part->first) + "-"
        + QByteArray::number(part->second) + "/" + (answer.unknownTotal ? QByteArray("*") : QByteArray::number(size)));
    answer.body = answer.body.mid(part->first, part->second - part->first + 1);
}

} // namespace

QByteArray PeerRequest::path() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray PeerRequest::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

PeerAnswer PeerAnswer::fixture(int status, const QString& relativePath)
{
    const QByteArray body = readAll(testing::testDataPath(relativePath));
    Q_ASSERT_X(!body.isEmpty(), "PeerAnswer::fixture", "missing fixture file");
    return json(status, body);
}

const ThrowAwayCertificate& throwAwayCertificate()
{
    // Made on the first call and then kept, so the server and the clients' trust refer to the same
    // certificate.
    static const ThrowAwayCertificate made = makeCertificate();
    return made;
}

// Changes the default configuration of the whole process. Each object puts back the default it
// found, so nested ones must end in the reverse order of their creation.
TrustThrowAwayCertificate::TrustThrowAwayCertificate()
    : m_before(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration trusting = m_before;
    trusting.addCaCertificate(throwAwayCertificate().certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustThrowAwayCertificate::~TrustThrowAwayCertificate()
{
    QSslConfiguration::setDefaultConfiguration(m_before);
}

HttpPeer::HttpPeer(Transport transport)
    : m_transport(transport)
{
    if (transport == Transport::tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(throwAwayCertificate().certificate);
        config.setPrivateKey(throwAwayCertificate().key);
        // The server asks the client for no certificate.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // Port 0 lets the system pick a free port, which url reads back from the server.
    m_server->listen(QHostAddress::LocalHost, 0);
    // A TLS connection is pending only once its handshake is done.
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* peer = m_server->nextPendingConnection())
            accept(peer);
    });
}

HttpPeer::~HttpPeer()
{
    cutPeerConnections(*m_server);
}

QUrl HttpPeer::url(const QString& path) const
{
    const QString scheme = m_transport == Transport::tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_server->serverPort()) + path);
}

// A second route for the same method and path replaces the first. Give the path without a query,
// since answerFor looks it up by request.path().
void HttpPeer::route(const QByteArray& method, const QByteArray& path, PeerAnswer answer)
{
    m_routes.insert_or_assign(std::pair(method, path), std::move(answer));
}

std::vector<PeerRequest> HttpPeer::requestsTo(const QByteArray& path) const
{
    std::vector<PeerRequest> found;
    for (const PeerRequest& request : m_requests) {
        if (request.path() == path)
            found.push_back(request);
    }
    return found;
}

void HttpPeer::accept(QTcpSocket* peer)
{
    QObject::connect(peer, &QTcpSocket::readyRead, this, [this, peer] { onReadable(peer); });
    QObject::connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
        // The map is keyed by the socket's address; a leftover entry could pass old bytes to a
        // later socket at the same address.
        m_buffers.erase(peer);
        peer->deleteLater();
    });
    // Bytes that came before readyRead was connected would otherwise lie unread until more arrive.
    if (peer->bytesAvailable() > 0)
        onReadable(peer);
}

// A request may come in pieces, so each call adds to the connection's buffer and returns early
// until the headers and the announced body are complete.
void HttpPeer::onReadable(QTcpSocket* peer)
{
    QByteArray& buffer = m_buffers[peer];
    buffer += peer->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    PeerRequest request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Splitting at the line feed leaves a carriage return at the end of each line, which trimmed
    // removes.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers[name] = value;
        if (name == "content-length")
            length = value.toLongLong();
    }
    // With the blank line found at 60 and a Content-Length of 20, 84 bytes are needed: 60 of
    // headers, 4 for the separator and 20 of body.
    if (buffer.size() < end + 4 + length)
        return;
    request.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    m_requests.push_back(request);
    // The buffer must not be used after this call: closing the connection in reply can run the
    // disconnected handler, which erases it.
    reply(peer, request);
}

// Asks the handler first, which may pass by returning none, then the routes, then the queue of
// answers, which must not be empty when it is reached.
PeerAnswer HttpPeer::answerFor(const PeerRequest& request)
{
    if (m_handler) {
        if (std::optional<PeerAnswer> made = m_handler(request))
            return *made;
    }
    const auto routed = m_routes.find(std::pair(request.method, request.path()));
    if (routed != m_routes.end())
        return routed->second;
    // The last answer repeats: with A and B queued, three requests get A, B and B.
    const PeerAnswer answer = m_answers.size() > 1 ? m_answers.front() : m_answers.back();
    if (m_answers.size() > 1)
        m_answers.erase(m_answers.begin());
    return answer;
}

void HttpPeer::reply(QTcpSocket* peer, const PeerRequest& request)
{
    PeerAnswer answer = answerFor(request);
    switch (answer.kind) {
    // The connection stays open without a byte sent, so the client is left waiting.
    case PeerAnswer::Kind::silent:
        return;
    case PeerAnswer::Kind::close:
        peer->disconnectFromHost();
        return;
    case PeerAnswer::Kind::respond:
    case PeerAnswer::Kind::headersOnly:
        break;
    }
    shapeAnswer(answer, request);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
    if (!answer.contentType.isEmpty() && answer.status != 304)
        head += "Content-Type: " + answer.contentType + "\r\n";
    for (const QByteArray& line : answer.headers)
        head += line + "\r\n";
    // A stalled body promises more than it sends.
    const qsizetype length
        = answer.kind == PeerAnswer::Kind::headersOnly ? answer.body.size() + 100 : answer.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
    // Only the bytes sent are cut, not the announced length: a 50-byte body with stallAfter 10
    // still promises 50, and the client waits for the other 40.
    const QByteArray sent = answer.stallAfter ? answer.body.left(*answer.stallAfter) : answer.body;
    // The client may hang up during the delay, and the socket is then deleted; the QPointer turns
    // null and the write is skipped.
    const auto write = [peer = QPointer<QTcpSocket>(peer), data = head + sent] {
        if (!peer)
            return;
        peer->write(data);
        peer->flush();
    };
    if (answer.delay.count() > 0)
        QTimer::singleShot(answer.delay, this, write);
    else
        write();
}

} // namespace tarlex::test
