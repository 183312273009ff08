#pragma once

// A small HTTP server on 127.0.0.1 for tests of the cloud clients: it records each request and
// answers it from a queue of scripted answers (the last one repeats), or stays silent, stalls
// after the headers, or drops the connection.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <map>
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
};

struct PeerAnswer {
    enum class Kind { respond, silent, headersOnly, close };
    Kind kind = Kind::respond;
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("application/json");
    // Extra header lines ("retry-after: 90").
    QList<QByteArray> headers {};
    QByteArray body {};

    static PeerAnswer json(int status, const QByteArray& body) { return { .status = status, .body = body }; }
};

class HttpPeer final : public QObject {
public:
    HttpPeer();
    ~HttpPeer() override;

    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString& path = QString()) const;
    void answer(PeerAnswer next) { m_answers = { std::move(next) }; }
    void answers(std::vector<PeerAnswer> queue) { m_answers = std::move(queue); }
    const std::vector<PeerRequest>& requests() const { return m_requests; }

private:
    void onReadable(QTcpSocket* peer);
    void reply(QTcpSocket* peer);

    QTcpServer m_server;
    std::vector<PeerAnswer> m_answers { PeerAnswer::json(200, "{\"ok\":true}") };
    std::vector<PeerRequest> m_requests;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace tarlex::test
