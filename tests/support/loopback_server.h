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

} // namespace tarlex::test
