/*
 * Clicks through the add printer sheet as a user would and saves a picture at each of eight steps.
 * A local TCP server plays the raw printer, so the test print really goes over a socket before the
 * question about the paper appears. Each combination of language and theme gets its own window,
 * and the steps must run in order because each click starts from the step before it.
 */
#include "add_printer_window.h"

#include "ui/controls/adaptive_sheet.h"

#include "support/at_rest.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

namespace tarlex::printer_settings {
namespace add_printer_grabs_test {

// Every step of the flow, in Arabic and English, light and dark, for review.
TEST(AddPrinterGrabs, EachStepOfTheFlow)
{
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    // One signal may stand for several waiting connections, so the loop takes them all. The bytes
    // are read and dropped, and each socket is deleted when its peer disconnects instead of
    // staying until the server goes.
    QObject::connect(&printer, &QTcpServer::newConnection, &printer, [&printer] {
        while (QTcpSocket* peer = printer.nextPendingConnection()) {
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] { peer->readAll(); });
            QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    for (const char* locale : { "en", "ar" }) {
        for (const bool dark : { false, true }) {
            // Two languages and two themes give four rounds of eight pictures, with names such as
            // add_printer_1_type_en_light.
            const QString suffix = QStringLiteral("_%1_%2").arg(
                QString::fromLatin1(locale), dark ? QStringLiteral("dark") : QStringLiteral("light"));
            SCOPED_TRACE(suffix.toStdString());
            test::AddPrinterWindow w({ .locale = locale, .dark = dark });
            w.open();
            test::drainEvents();
            EXPECT_TRUE(w.grab(QStringLiteral("add_printer_1_type") + suffix));
            ASSERT_TRUE(w.click(QStringLiteral("printer-type-receipt")));
            // Waits until the sheet has settled, so the picture does not catch it halfway between
            // two steps.
            ASSERT_TRUE(test::sceneAtRest()) << "the sheet never came to rest";
            EXPECT_TRUE(w.grab(QStringLiteral("add_printer_2_list") + suffix));
            ASSERT_TRUE(w.click(QStringLiteral("printer-manual-ip")));
            // An impossible address is submitted first, so that the picture of the manual step
            // shows the field refused.
            w.type(QStringLiteral("printer-host"), QStringLiteral("300.1.1.1"));
            ASSERT_TRUE(w.click(QStringLiteral("printer-manual-next")));
            EXPECT_TRUE(w.grab(QStringLiteral("add_printer_3_manual") + suffix));
            w.type(QStringLiteral("printer-host"), QStringLiteral("127.0.0.1"));
            // The system chose the server's port, so the offered port has to be replaced with the
            // real one.
            w.type(QStringLiteral("printer-port"), QString::number(printer.serverPort()));
            ASSERT_TRUE(w.click(QStringLiteral("printer-manual-next")));
            EXPECT_TRUE(w.grab(QStringLiteral("add_printer_4_candidate") + suffix));
            ASSERT_TRUE(w.click(QStringLiteral("candidate-test-print")));
            // The question appears after the print has been sent over the socket, which takes an
            // unknown time; the wait gives up after 15 seconds.
            ASSERT_TRUE(
                test::processEventsUntil([&] { return w.find(QStringLiteral("test-came-out-no")) != nullptr; }, 15000));
            EXPECT_TRUE(w.grab(QStringLiteral("add_printer_5_question") + suffix));
            ASSERT_TRUE(w.click(QStringLiteral("test-came-out-no")));
            EXPECT_TRUE(w.grab(QStringLiteral("add_printer_6_came_out_no") + suffix));
            ASSERT_TRUE(w.click(QStringLiteral("switch-to-a4")));
            EXPECT_TRUE(w.grab(QStringLiteral("add_printer_7_a4_candidate") + suffix));
            ASSERT_TRUE(w.click(QStringLiteral("printer-back")));
            ASSERT_TRUE(test::sceneAtRest()) << "the sheet never came to rest";
            EXPECT_TRUE(w.grab(QStringLiteral("add_printer_8_a4_list") + suffix));
            // The sheet is closed and the events drained while the window still exists, so the
            // next round starts with nothing pending.
            w.sheet()->close();
            test::drainEvents();
        }
    }
}

} // namespace add_printer_grabs_test
} // namespace tarlex::printer_settings
