/*
 * Sends a PDF to a network printer as one hand-built IPP request over HTTP and reports the outcome
 * through a callback. A self-deleting object carries each job: it posts to the first path, moves
 * on to the next only after a 404, and ends in a single finishing step. One timer guards
 * connecting, waiting for the answer and reading it in turn, and a time-out aborts the reply so
 * that it takes the same way out as any other result. The work runs on Qt signals, so the calling
 * thread needs an event loop.
 */
#include "platform/printing/ipp_print.h"

#include "core/errors.h"
#include "core/js_string.h"
#include "platform/printing/printer_failure.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <array>
#include <utility>

namespace tarlex::printing {

namespace {

constexpr char kTagCharset = 0x47;
constexpr char kTagNaturalLanguage = 0x48;
constexpr char kTagUri = 0x45;
constexpr char kTagNameWithoutLanguage = 0x42;
constexpr char kTagMimeMediaType = 0x49;
constexpr char kTagKeyword = 0x44;

void appendShort(QByteArray& out, qsizetype value)
{
    // A longer value would lose its upper bits and shift everything the printer reads after it:
    // 65536 would be written as length 0. Lengths go out high byte first, 300 as 01 2C.
    if (value > 0xFFFF) {
        throw ArgumentError(
            QStringLiteral("value"), QString::number(value), QStringLiteral("IPP-Attribut ist länger als 65535 Bytes"));
    }
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

// Writes the tag, the name's length, the name, the value's length and the value. For "media" with
// the A4 keyword that is 44, 00 05, the name, 00 10 and the 16 bytes of the value.
void appendAttribute(QByteArray& out, char tag, const char* name, const QString& value)
{
    const QByteArray nameBytes(name);
    // The length field counts bytes, so the value is encoded before it is measured; an "ü" counts
    // as two.
    const QByteArray valueBytes = value.toUtf8();
    out.append(tag);
    appendShort(out, nameBytes.size());
    out.append(nameBytes);
    appendShort(out, valueBytes.size());
    out.append(valueBytes);
}

bool isSocketError(QNetworkReply::NetworkError error)
{
    // Cancelling lies inside the numeric range of the network errors but says nothing about
    // whether the printer can be reached, so it is taken out.
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError
               && error != QNetworkReply::OperationCanceledError)
        || (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError);
}

bool isProtocolError(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure;
}

// Tried in this order; m_pathIndex points into this list and a job starts at its first entry.
const std::array<QString, 3> kPaths { QStringLiteral("/ipp/print"), QStringLiteral("/ipp"),
    QStringLiteral("/ipp/printer") };

// One job: the paths in turn over one HTTP client, which goes (dropping its connections) with
// the job on every way out.
class IppSend final : public QObject {
public:
    IppSend(QString host, int port, QByteArray pdf, QString media, QString title, PrintDone done, IppTimeouts timeouts,
        QObject* context)
        : QObject(context)
        , m_host(std::move(host))
        , m_port(port)
        , m_pdf(std::move(pdf))
        , m_media(std::move(media))
        , m_title(std::move(title))
        , m_done(std::move(done))
        , m_timeouts(timeouts)
        , m_network(new QNetworkAccessManager(this))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &IppSend::onTimeout);
    }

    void start() { post(); }

private:
    QString authority() const { return m_host + QLatin1Char(':') + QString::number(m_port); }

    // Runs once per path. The body is built anew each time because it contains the printer URI,
    // which ends in the path.
    void post()
    {
        const QString path = kPaths[m_pathIndex];
        QByteArray body;
        try {
            body = buildIppPrintJob(m_title, m_media, m_pdf, QStringLiteral("ipp://") + authority() + path);
        } catch (...) {
            // An attribute that is too long ends the job here, before anything is sent. On the
            // first path the callback then runs before sendPdfViaIpp has returned.
            finish(std::current_exception());
            return;
        }
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(m_host);
        url.setPort(m_port);
        url.setPath(path);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/ipp"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        // A printer that redirects is not followed: its answer is read like any other.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Each path starts with the connect limit again, so the flag must be cleared before the
        // signals of the new reply arrive.
        m_sent = false;
        m_reply = m_network->post(request, body);
        m_timer.start(m_timeouts.connectMs);
        connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0) {
                requestOnItsWay();
            }
        });
        connect(m_reply, &QNetworkReply::requestSent, this, &IppSend::requestOnItsWay);
        // The answer's head has arrived; restarting the timer gives the body the full response
        // time.
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { m_timer.start(m_timeouts.responseMs); });
        connect(m_reply, &QNetworkReply::finished, this, &IppSend::onFinished);
    }

    // Called by whichever signal comes first, upload progress or request sent. Only the first call
    // switches to the response limit, so further upload progress does not extend it.
    void requestOnItsWay()
    {
        if (!m_sent) {
            m_sent = true;
            m_timer.start(m_timeouts.responseMs);
        }
    }

    void onTimeout()
    {
        // Set before abort(), because the handler of finished() reads it to tell a time-out from
        // other failures.
        m_timedOut = true;
        if (m_reply) {
            m_reply->abort(); // finished() follows and reports the time-out
        }
    }

    void onFinished()
    {
        QNetworkReply* reply = m_reply;
        // Cleared before anything else can happen, as post() may store the next reply in it
        // further down.
        m_reply = nullptr;
        m_timer.stop();
        // The reply is still emitting its signal, so it may only be deleted later; until then its
        // status and body can be read below.
        reply->deleteLater();
        const QString path = kPaths[m_pathIndex];
        // Must come before the error checks: an aborted reply without a status would otherwise be
        // reported as rejected.
        if (m_timedOut) {
            finish(std::make_exception_ptr(PrinterException(PrinterFailureKind::timeout,
                m_sent ? QStringLiteral("Zeitüberschreitung beim Warten auf die Antwort des Druckers")
                       : QStringLiteral("Zeitüberschreitung beim Verbinden mit dem Drucker"))));
            return;
        }
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // Without an HTTP status no answer came back, and the network error alone decides the kind
        // of failure.
        if (!statusAttribute.isValid()) {
            if (isSocketError(error)) {
                finish(std::make_exception_ptr(PrinterException(PrinterFailureKind::notFound, reply->errorString())));
            } else if (isProtocolError(error) || error != QNetworkReply::NoError) {
                finish(std::make_exception_ptr(PrinterException(PrinterFailureKind::rejected, reply->errorString())));
            } else {
                finish(std::make_exception_ptr(
                    PrinterException(PrinterFailureKind::rejected, QStringLiteral("keine HTTP-Antwort"))));
            }
            return;
        }
        const int status = statusAttribute.toInt();
        // Looked at before the body, so a 404 moves on to the next path whatever it contains.
        // After the third one the index equals the list's size and the last path is reported, as
        // "HTTP 404 /ipp/printer".
        if (status == 404) {
            m_last404 = QStringLiteral("HTTP 404 ") + path;
            if (++m_pathIndex < static_cast<int>(kPaths.size())) {
                post();
                return;
            }
            finish(std::make_exception_ptr(PrinterException(PrinterFailureKind::notFound, m_last404)));
            return;
        }
        const QByteArray body = reply->readAll();
        const std::optional<int> ippStatus = ippStatusOf(body);
        // Other HTTP statuses are not judged by themselves; the number only appears in this
        // message when the body is too short for an IPP answer.
        if (!ippStatus) {
            finish(std::make_exception_ptr(PrinterException(PrinterFailureKind::rejected,
                QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(", keine IPP-Antwort"))));
            return;
        }
        if (*ippStatus <= 0x00FF) {
            finish(nullptr);
            return;
        }
        PrinterFailureKind kind = PrinterFailureKind::rejected;
        if (*ippStatus == 0x040A) {
            kind = PrinterFailureKind::unsupported;
        } else if (*ippStatus == 0x0506 || *ippStatus == 0x0507) {
            kind = PrinterFailureKind::busy;
        }
        // The code is written in hex without leading zeros, so 0x0400 reads "IPP 0x400".
        finish(std::make_exception_ptr(
            PrinterException(kind, QStringLiteral("IPP 0x") + QString::number(*ippStatus, 16))));
    }

    // The single way out: a null pointer means success. The flag keeps the callback from running
    // twice.
    void finish(std::exception_ptr error)
    {
        if (m_finished) {
            return;
        }
        m_finished = true;
        m_timer.stop();
        // Deletion is deferred because this runs inside signal handlers of objects the job owns.
        deleteLater();
        // Moved to a local first, so the callback stays valid even if it destroys the context and
        // this job with it.
        auto done = std::move(m_done);
        if (done) {
            done(error);
        }
    }

    QString m_host;
    int m_port;
    QByteArray m_pdf;
    QString m_media;
    QString m_title;
    PrintDone m_done;
    IppTimeouts m_timeouts;
    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
    QTimer m_timer;
    int m_pathIndex = 0;
    QString m_last404;
    bool m_sent = false;
    bool m_timedOut = false;
    bool m_finished = false;
};

} // namespace

QString ippJobName(const QString& title)
{
    QString name = jsTrim(title);
    if (name.isEmpty()) {
        return QStringLiteral("TARLEX");
    }
    // The limit counts UTF-16 units. A character occupying units 99 and 100 is dropped whole,
    // leaving 99. A hundred units take at most 300 bytes in UTF-8, so a title cannot overflow the
    // length field.
    if (name.size() > 100) {
        // Never half a surrogate pair: the name goes out as UTF-8.
        name.truncate(name.at(99).isHighSurrogate() ? 99 : 100);
    }
    return name;
}

QByteArray buildIppPrintJob(
    const QString& title, const QString& media, const QByteArray& pdf, const QString& printerUri)
{
    QByteArray out;
    out.reserve(pdf.size() + 256);
    out.append("\x01\x01", 2); // IPP/1.1
    out.append("\x00\x02", 2); // Print-Job
    out.append("\x00\x00\x00\x01", 4); // request id 1
    out.append('\x01'); // operation attributes
    // IPP wants the charset and the language first in the group, in this order.
    appendAttribute(out, kTagCharset, "attributes-charset", QStringLiteral("utf-8"));
    appendAttribute(out, kTagNaturalLanguage, "attributes-natural-language", QStringLiteral("en"));
    appendAttribute(out, kTagUri, "printer-uri", printerUri);
    appendAttribute(out, kTagNameWithoutLanguage, "requesting-user-name", QStringLiteral("tarlex"));
    appendAttribute(out, kTagNameWithoutLanguage, "job-name", ippJobName(title));
    appendAttribute(out, kTagMimeMediaType, "document-format", QStringLiteral("application/pdf"));
    out.append('\x02'); // job attributes
    appendAttribute(out, kTagKeyword, "media", media);
    out.append('\x03'); // end of attributes
    // The document follows without a length of its own; it ends where the HTTP body ends.
    out.append(pdf);
    return out;
}

std::optional<int> ippStatusOf(const QByteArray& response)
{
    if (response.size() < 8) {
        return std::nullopt;
    }
    // High byte first: 04 0A gives 4 * 256 + 10 = 0x040A. The casts keep bytes above 127 from
    // turning negative.
    return static_cast<unsigned char>(response.at(2)) * 256 + static_cast<unsigned char>(response.at(3));
}

void sendPdfViaIpp(const QString& host, int port, const QByteArray& pdf, const QString& media, const QString& title,
    PrintDone done, QObject* context, IppTimeouts timeouts)
{
    // No one else holds the pointer; the job deletes itself on finishing or goes with its context.
    auto* send = new IppSend(host, port, pdf, media, title, std::move(done), timeouts, context);
    send->start();
}

} // namespace tarlex::printing
