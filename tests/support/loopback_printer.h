#pragma once

// A loopback ESC/POS printer for tests that print through the program's print service.

#include "platform/printing/network_printer.h"
#include "platform/printing/printer_settings.h"
#include "support/loopback_server.h"

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <vector>

namespace tarlex::testing {

// A loopback ESC/POS printer that keeps the bytes of each connection.
class LoopbackPrinter {
public:
    LoopbackPrinter()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = server.nextPendingConnection();
            jobs.emplace_back();
            const size_t index = jobs.size() - 1;
            QObject::connect(peer, &QTcpSocket::readyRead, [this, peer, index] { jobs[index] += peer->readAll(); });
            QObject::connect(peer, &QTcpSocket::disconnected, [this, peer, index] {
                jobs[index] += peer->readAll();
                ++closed;
                peer->deleteLater();
            });
        });
    }
    ~LoopbackPrinter() { test::cutPeerConnections(server); }
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    QString id() const { return printing::NetworkPrinterTransport::idFor(QStringLiteral("127.0.0.1"), port()); }
    quint16 port() const { return server.serverPort(); }
    // A receipt roll on this printer, reached over the network, without the logo: what a
    // test saves as the device's printer before it prints.
    printing::SavedPrinter receiptRoll(const QString& label) const
    {
        printing::SavedPrinter roll;
        roll.id = id();
        roll.kind = printing::PrinterKind::escPos;
        roll.type = printing::PrinterType::receipt;
        roll.label = label;
        roll.connection = printing::PrinterConnection::network;
        roll.printLogo = false;
        return roll;
    }

    QTcpServer server;
    std::vector<QByteArray> jobs;
    int closed = 0;
};

} // namespace tarlex::testing
