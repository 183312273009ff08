#pragma once

#include <QTcpServer>
#include <QTcpSocket>

namespace tarlex::test {

// A peer still connected when a loopback fixture goes reports its disconnect while the server deletes it,
// after the fixture's other members are gone: a fixture whose peer slots touch its members calls this
// from its destructor first.
inline void cutPeerConnections(QTcpServer& server)
{
    for (QTcpSocket* peer : server.findChildren<QTcpSocket*>()) {
        QObject::disconnect(peer, nullptr, nullptr, nullptr);
    }
}

// A peer that accepts and never reads. Qt's sockets read whatever arrives into a buffer of unlimited
// size, so a connection merely left unread still swallows a large job as fast as loopback carries it:
// each accepted socket keeps a one-byte read buffer, so that the kernel's buffers fill and the
// sender's writes stall however fast the machine is.
inline void stopReadingPeers(QTcpServer& server)
{
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* peer = server.nextPendingConnection()) {
            peer->setReadBufferSize(1);
        }
    });
}

} // namespace tarlex::test
