#pragma once

// A PDF sent to an IPP printer with one Print-Job request (IPP/1.1, RFC 8010/8011), built by
// hand and posted over HTTP.

#include "platform/printing/printer_transport.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QObject;

namespace tarlex::printing {

inline const QString kMediaA4 = QStringLiteral("iso_a4_210x297mm");
inline const QString kMediaA5 = QStringLiteral("iso_a5_148x210mm");

// The document title trimmed, "TARLEX" when empty, at most 100 characters.
QString ippJobName(const QString& title);
QByteArray buildIppPrintJob(
    const QString& title, const QString& media, const QByteArray& pdf, const QString& printerUri);
// Bytes 2 and 3 of a response; none for fewer than 8 bytes.
std::optional<int> ippStatusOf(const QByteArray& response);

struct IppTimeouts {
    int connectMs = 5000; // until the request is on its way
    int responseMs = 30000; // for the answer's head, then again for its body
};

// Tries "/ipp/print", "/ipp" and "/ipp/printer" until one does not answer 404. Reports null
// for an IPP status up to 0xFF, else a PrinterException: notFound (unreachable, 404 on every
// path), timeout, rejected (protocol error, not IPP, refused), busy, unsupported (format).
void sendPdfViaIpp(const QString& host, int port, const QByteArray& pdf, const QString& media, const QString& title,
    PrintDone done, QObject* context, IppTimeouts timeouts = {});

} // namespace tarlex::printing
