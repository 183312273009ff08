#include "support/http_peer.h"

#include "support/loopback_server.h"

#include <QTcpSocket>

namespace tarlex::test {

HttpPeer::HttpPeer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* peer = m_server.nextPendingConnection()) {
            QObject::connect(peer, &QTcpSocket::readyRead, this, [this, peer] { onReadable(peer); });
            QObject::connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
                m_buffers.erase(peer);
                peer->deleteLater();
            });
        }
    });
}

HttpPeer::~HttpPeer()
{
    cutPeerConnections(m_server);
}

QUrl HttpPeer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort()) + path);
}

void HttpPeer::onReadable(QTcpSocket* peer)
{
    QByteArray& buffer = m_buffers[peer];
    buffer += peer->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    PeerRequest request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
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
    if (buffer.size() < end + 4 + length)
        return;
    request.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    m_requests.push_back(std::move(request));
    reply(peer);
}

void HttpPeer::reply(QTcpSocket* peer)
{
    const PeerAnswer answer = m_answers.size() > 1 ? m_answers.front() : m_answers.back();
    if (m_answers.size() > 1)
        m_answers.erase(m_answers.begin());
    switch (answer.kind) {
    case PeerAnswer::Kind::silent:
        return;
    case PeerAnswer::Kind::close:
        peer->disconnectFromHost();
        return;
    case PeerAnswer::Kind::respond:
    case PeerAnswer::Kind::headersOnly:
        break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    for (const QByteArray& line : answer.headers)
        head += line + "\r\n";
    // A stalled body promises more than it sends.
    const qsizetype length
        = answer.kind == PeerAnswer::Kind::headersOnly ? answer.body.size() + 100 : answer.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
    peer->write(head + answer.body);
    peer->flush();
}

} // namespace tarlex::test
