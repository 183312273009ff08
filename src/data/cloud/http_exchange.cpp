#include "data/cloud/http_exchange.h"

#include "core/json_text.h"
#include "core/support/on_worker.h"
#include "data/cloud/server_url.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <cstring>

namespace tarlex {

namespace {

// A connection that failed or broke. Qt reports some HTTP statuses in its protocol range as well
// (400 is ProtocolInvalidOperationError): with a status those are answers.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return code >= 1 && code < 200;
}

// The body of a request, readable once. Qt's HTTP client sends a request again by itself when
// the connection closes before an answer (no request attribute turns that off), and to do so
// it reads the body a second time: a body that cannot be rewound turns that resend into a
// failure of the exchange, so that a request with a body reaches the server at most once per
// send. The callers decide about sending again, under their own rules (a push under the same
// idempotency key in the next cycle).
class OnceReadBody final : public QIODevice {
public:
    OnceReadBody(QByteArray bytes, QObject* parent)
        : QIODevice(parent)
        , m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_read);
        if (n <= 0)
            return m_read >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_read, static_cast<size_t>(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// One request under way. It owns its timer and its body; the reply and the client are released
// (the client possibly for good) once the callback has run.
class Exchange final : public QObject {
public:
    Exchange(std::shared_ptr<QNetworkAccessManager> network, HttpRequest request, HttpDone done)
        : m_network(std::move(network))
        , m_request(std::move(request))
        , m_done(std::move(done))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Exchange::onTimeout);
    }

    void start()
    {
        QNetworkRequest request(m_request.url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : m_request.headers)
            request.setRawHeader(name, value);
        if (m_request.body) {
            // Left unbuffered, Qt reads the body from the device as it sends; that needs the length.
            request.setHeader(QNetworkRequest::ContentLengthHeader, m_request.body->size());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            m_reply = m_network->sendCustomRequest(request, m_request.method, new OnceReadBody(*m_request.body, this));
        } else {
            m_reply = m_network->sendCustomRequest(request, m_request.method);
        }
        // Qt would otherwise take in whatever the server sends ahead of our reads.
        m_reply->setReadBufferSize(kReadBuffer);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
            if (!m_headersSeen) {
                m_headersSeen = true;
                if (m_request.bodyTimeout) {
                    m_timer.start(*m_request.bodyTimeout);
                    m_deadline = QDeadlineTimer(*m_request.bodyTimeout);
                }
                const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
                if (length.isValid() && length.toLongLong() > m_request.maxBodyBytes)
                    tooLarge();
            }
        });
        connect(m_reply, &QNetworkReply::readyRead, this, &Exchange::take);
        connect(m_reply, &QNetworkReply::finished, this, &Exchange::onFinished);
        m_timer.start(m_request.headerTimeout);
        m_deadline = QDeadlineTimer(m_request.headerTimeout);
    }

private:
    static constexpr qint64 kReadBuffer = 1024 * 1024;

    // The body as it comes, checked against the cap and the deadline at every piece: a body that
    // streams in steadily keeps the event loop busy, and the timer alone could come too late.
    void take()
    {
        if (m_finished || !m_reply)
            return;
        if (m_deadline.hasExpired()) {
            onTimeout();
            return;
        }
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return;
        if (m_body.size() + available > m_request.maxBodyBytes) {
            tooLarge();
            return;
        }
        m_body.append(m_reply->read(available));
    }

    void tooLarge()
    {
        HttpAnswer answer;
        answer.outcome = HttpAnswer::Outcome::tooLarge;
        answer.status = m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        answer.failure = QStringLiteral("answer body over %1 bytes").arg(m_request.maxBodyBytes);
        finish(answer);
    }

    void onTimeout()
    {
        HttpAnswer answer;
        answer.outcome = HttpAnswer::Outcome::timeout;
        answer.failure = QStringLiteral("timeout");
        finish(answer);
    }

    void onFinished()
    {
        if (m_finished)
            return;
        QNetworkReply* reply = m_reply;
        HttpAnswer answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || isTransportError(reply->error())) {
            answer.outcome = HttpAnswer::Outcome::network;
            answer.failure = reply->errorString();
            finish(answer);
            return;
        }
        take();
        if (m_finished)
            return;
        if (m_deadline.hasExpired()) {
            onTimeout();
            return;
        }
        answer.outcome = HttpAnswer::Outcome::answered;
        answer.status = status.toInt();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            answer.headers[name.toLower()] = value;
        answer.body = std::move(m_body);
        answer.text = decodeBodyText(answer.body, answer.header(QByteArrayLiteral("content-type")).value_or(""));
        finish(answer);
    }

    void finish(const HttpAnswer& answer)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timer.stop();
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            if (m_reply->isRunning())
                m_reply->abort();
            m_reply->deleteLater();
        }
        HttpDone done = std::move(m_done);
        // The client is released with this object, after the reply's deferred delete.
        deleteLater();
        if (done)
            done(answer);
    }

    std::shared_ptr<QNetworkAccessManager> m_network;
    HttpRequest m_request;
    HttpDone m_done;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QDeadlineTimer m_deadline { QDeadlineTimer::Forever };
    QByteArray m_body;
    bool m_headersSeen = false;
    bool m_finished = false;
};

QByteArray charsetOf(const QByteArray& contentType, QByteArray& mime)
{
    const QList<QByteArray> parts = contentType.split(';');
    mime = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        if (part.toLower().startsWith("charset=")) {
            QByteArray name = part.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return {};
}

} // namespace

std::optional<QByteArray> HttpAnswer::header(const QByteArray& lowerName) const
{
    const auto found = headers.find(lowerName);
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

std::optional<nlohmann::ordered_json> HttpAnswer::jsonObject() const
{
    if (text.isEmpty())
        return std::nullopt;
    std::optional<nlohmann::ordered_json> value = readJsonText(text);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

void readJsonObjectOffThread(const HttpAnswer& answer, std::function<void(std::optional<nlohmann::ordered_json>)> then)
{
    // Only the text goes to the worker (shared, not copied).
    HttpAnswer read;
    read.text = answer.text;
    onWorker([read = std::move(read)] { return read.jsonObject(); },
        [then = std::move(then)](std::optional<nlohmann::ordered_json> object) {
            if (then)
                then(std::move(object));
        });
}

QString decodeBodyText(const QByteArray& body, const QByteArray& contentType)
{
    QByteArray mime;
    const QByteArray charset = charsetOf(contentType, mime);
    if (charset.isEmpty() && mime != "application/json")
        return QString::fromLatin1(body);
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.constData());
    if (!decoder.isValid())
        return {};
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return {};
    return text;
}

QUrl endpointUrl(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString basePath = base.path(QUrl::FullyEncoded);
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // The path is taken as written, so that a segment can carry an encoded "/".
    url.setPath(basePath + path, QUrl::TolerantMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void sendHttp(std::shared_ptr<QNetworkAccessManager> network, HttpRequest request, HttpDone done)
{
    // Credentials and passwords never travel in the clear beyond this machine.
    if (isPlainHttpToOtherHost(request.url)) {
        HttpAnswer refused;
        refused.outcome = HttpAnswer::Outcome::network;
        refused.failure = QStringLiteral("plain http to a host that is not loopback");
        if (done)
            done(refused);
        return;
    }
    auto* exchange = new Exchange(std::move(network), std::move(request), std::move(done));
    exchange->start();
}

const state::Provider<std::shared_ptr<QNetworkAccessManager>> syncHttpClientProvider(
    [](state::Ref&) { return std::make_shared<QNetworkAccessManager>(); }, { .name = "syncHttpClientProvider" });

} // namespace tarlex
