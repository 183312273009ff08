/*
 * Downloads a file into a partial file beside its final name, continuing an earlier partial file
 * where the server allows it, and renames it once it is complete. Each fetch is one FetchRun:
 * request sends, onHead judges the status and opens the file, onChunk writes and hashes, and
 * onFinished decides the outcome. A problem met on the way is noted in m_failure or m_abandon and
 * the reply is aborted, so that onFinished alone turns it into a retry or an error. The checksum
 * is handed to the caller, not compared here.
 */
#include "platform/updater/artifact_downloader.h"

#include "core/release/artifact_checksum.h"
#include "data/cloud/server_url.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace tarlex::updater {

namespace {

// One fetch: at most two requests (the second without a range, after a range answer that
// does not continue the partial file). It deletes itself once it has answered.
class FetchRun final : public QObject {
public:
    // m_partial is built from the member m_target, because the parameter has been moved from by
    // then; m_target must therefore stay declared before m_partial.
    FetchRun(std::shared_ptr<QNetworkAccessManager> network, ArtifactDownloader::Limits limits, QUrl url,
        QString target, ArtifactDownloader::Progress progress, ArtifactDownloader::Done done)
        : m_network(std::move(network))
        , m_limits(limits)
        , m_url(std::move(url))
        , m_target(std::move(target))
        , m_partial(ArtifactDownloader::partialPath(m_target))
        , m_progress(std::move(progress))
        , m_done(std::move(done))
    {
        // One timer limits the wait for an accepted head, the other the silence between two
        // chunks. The download as a whole has no time limit.
        m_headTimer.setSingleShot(true);
        m_idleTimer.setSingleShot(true);
        connect(&m_headTimer, &QTimer::timeout, this, [this] { abandon(Abandon::head); });
        connect(&m_idleTimer, &QTimer::timeout, this, [this] { abandon(Abandon::idle); });
    }

    // An error before the request goes through finish as well, so the caller can be answered
    // before fetch returns.
    void start()
    {
        try {
            if (isPlainHttpToOtherHost(m_url))
                throw DownloadException(QStringLiteral("Unsichere Adresse: ") + m_url.toString());
            if (!QDir().mkpath(QFileInfo(m_target).absolutePath()))
                throw StateError(QStringLiteral("Ordner nicht angelegt: ") + QFileInfo(m_target).absolutePath());
            const QFileInfo partial(m_partial);
            // The size of the partial file is the resume point: with 1000 bytes on disk the
            // request asks for "bytes=1000-". An empty or missing file asks for no range.
            m_received = partial.exists() ? partial.size() : 0;
            request(m_received > 0);
        } catch (...) {
            finish(std::current_exception());
        }
    }

private:
    // Why the run itself gave up on a reply. After an abort the reply only reports an error, so
    // the reason has to be kept here.
    enum class Abandon { none, head, idle, retry };

    void request(bool withRange)
    {
        m_askedRange = withRange;
        m_headSeen = false;
        m_abandon = Abandon::none;
        QNetworkRequest request(m_url);
        // Never trade https for http on a redirect of the CDN.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // Byte offsets must be those of the file, not of a compressed stream.
        request.setRawHeader("accept-encoding", "identity");
        if (withRange)
            request.setRawHeader("range", "bytes=" + QByteArray::number(m_received) + "-");
        m_reply = m_network->get(request);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onHead(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { onChunk(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        m_headTimer.start(m_limits.head);
    }

    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    void onHead()
    {
        // The signal can come more than once for one reply; only the first usable head is judged.
        if (m_headSeen || m_abandon != Abandon::none)
            return;
        const int code = status();
        // 304 is not followed as a redirect; it goes on and fails below as "HTTP 304".
        if (code == 0 || (code >= 300 && code < 400 && code != 304))
            return; // no status yet, or a redirect Qt follows
        m_headSeen = true;
        m_headTimer.stop();
        try {
            const std::optional<ContentRange> range = parseContentRange(m_reply->hasRawHeader("content-range")
                    ? std::optional<QString>(QString::fromLatin1(m_reply->rawHeader("content-range")))
                    : std::nullopt);
            bool append = false;
            if (code == 200) {
                // The server sends the whole file, even if a range was asked for, so counting
                // starts again at zero and the partial file is truncated.
                m_received = 0;
            } else if (code == 206 && m_askedRange && m_received > 0 && range && range->start == m_received) {
                // With 1000 bytes on disk, "bytes 1000-4999/5000" continues exactly where the file
                // ends. Any other start would leave a hole or a repeated part.
                append = true;
            } else if ((code == 206 || code == 416) && m_askedRange && m_received > 0) {
                // The server's part does not continue ours: start over without a range.
                m_abandon = Abandon::retry;
                abortLater();
                return;
            } else {
                throw DownloadException(QStringLiteral("HTTP ") + QString::number(code));
            }
            // The content length of a partial answer covers only the rest: 1000 bytes on disk plus
            // a length of 4000 gives 5000. With no total known, the completeness check at the end
            // is skipped.
            if (range && range->total) {
                m_total = range->total;
            } else if (const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
                       length.isValid()) {
                m_total = m_received + length.toLongLong();
            } else {
                m_total.reset();
            }
            openPartial(append);
            report();
            m_idleTimer.start(m_limits.idle);
        } catch (...) {
            m_failure = std::current_exception();
            m_abandon = Abandon::none;
            abortLater();
        }
    }

    // Qt refuses an abort from inside the reply's own head signal; the body that arrives
    // meanwhile is ignored (no file is open).
    void abortLater()
    {
        // The copied QPointer turns null if the reply is deleted before the queued call runs.
        QMetaObject::invokeMethod(
            this,
            [reply = m_reply] {
                if (reply && !reply->isFinished())
                    reply->abort();
            },
            Qt::QueuedConnection);
    }

    // Starts the hash afresh for each request, so that it covers exactly the bytes in the file.
    // Reading in blocks of 256 KiB keeps a large partial file out of memory.
    void openPartial(bool append)
    {
        m_hash = Sha256Stream();
        m_file.setFileName(m_partial);
        if (append) {
            // The bytes already there count into the checksum first.
            if (!m_file.open(QIODevice::ReadOnly))
                throw StateError(QStringLiteral("Teildatei nicht lesbar: ") + m_file.errorString());
            QByteArray chunk(256 * 1024, Qt::Uninitialized);
            qint64 read = 0;
            while ((read = m_file.read(chunk.data(), chunk.size())) > 0)
                m_hash.add(chunk.constData(), static_cast<qsizetype>(read));
            m_file.close();
            if (read < 0)
                throw StateError(QStringLiteral("Teildatei nicht lesbar: ") + m_file.errorString());
        }
        if (!m_file.open(
                append ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate)))
            throw StateError(QStringLiteral("Teildatei nicht beschreibbar: ") + m_file.errorString());
    }

    void onChunk()
    {
        // The file is open only after an accepted head, so the body of an error answer never
        // reaches the disk.
        if (!m_file.isOpen() || m_failure)
            return;
        const QByteArray chunk = m_reply->readAll();
        if (chunk.isEmpty())
            return;
        m_idleTimer.start(m_limits.idle);
        if (m_file.write(chunk) != chunk.size()) {
            // The failure is stored before the abort, because abort can run onFinished before it
            // returns.
            m_failure
                = std::make_exception_ptr(StateError(QStringLiteral("Schreiben gescheitert: ") + m_file.errorString()));
            m_reply->abort();
            return;
        }
        // Hash and count move on only after a full write, so both match what is in the file.
        m_hash.add(chunk.constData(), chunk.size());
        m_received += chunk.size();
        report();
    }

    void report()
    {
        if (m_progress)
            m_progress(m_received, m_total);
    }

    void abandon(Abandon why)
    {
        if (!m_reply || m_reply->isFinished())
            return;
        // Set before the abort for the same reason as a write failure: onFinished reads it.
        m_abandon = why;
        m_reply->abort();
    }

    void onFinished()
    {
        m_headTimer.stop();
        m_idleTimer.stop();
        // Kept in a local, since a retry puts the next reply into m_reply. deleteLater leaves this
        // one usable until control is back in the event loop.
        QNetworkReply* reply = m_reply;
        reply->deleteLater();
        if (!m_headSeen && m_abandon == Abandon::none && !m_failure && reply->error() == QNetworkReply::NoError)
            onHead(); // a short answer can finish before its head was seen
        if (m_abandon == Abandon::none && reply->error() == QNetworkReply::NoError && !m_failure)
            onChunk(); // what is left in the buffer
        // Closed on every outcome, as the file is about to be removed, renamed or left for a later
        // fetch to continue.
        if (m_file.isOpen()) {
            m_file.flush();
            m_file.close();
        }
        try {
            // Checked first: after an abort the reply's own error would hide the real cause.
            if (m_failure)
                std::rethrow_exception(m_failure);
            switch (m_abandon) {
            case Abandon::retry:
                // The second request asks for no range, and onHead retries only after a range was
                // asked for, so this can't loop. Returning without finish keeps the run alive.
                QFile::remove(m_partial);
                m_received = 0;
                m_total.reset();
                request(false);
                return;
            case Abandon::head:
                throw StateError(QStringLiteral("Zeitüberschreitung: keine Antwort von ") + m_url.host());
            case Abandon::idle:
                throw DownloadException(QStringLiteral("Verbindung eingeschlafen"));
            case Abandon::none:
                break;
            }
            if (reply->error() != QNetworkReply::NoError) {
                // Without a head the server was not reached in a usable way, which is a
                // StateError; a break after the head is a DownloadException.
                if (!m_headSeen)
                    throw StateError(reply->errorString());
                throw DownloadException(reply->errorString());
            }
            if (!m_headSeen)
                throw DownloadException(QStringLiteral("HTTP ") + QString::number(status()));
            // 4000 of 5000 bytes fails here, and the partial file stays for the next fetch to
            // continue.
            if (m_total && m_received != *m_total)
                throw DownloadException(QStringLiteral("unvollständig: ") + QString::number(m_received)
                    + QStringLiteral(" von ") + QString::number(*m_total) + QStringLiteral(" Bytes"));
            // QFile::rename does not overwrite, so the old file has to go first.
            if (QFile::exists(m_target) && !QFile::remove(m_target))
                throw StateError(QStringLiteral("Alte Datei nicht löschbar: ") + m_target);
            if (!QFile::rename(m_partial, m_target))
                throw StateError(QStringLiteral("Datei nicht umbenannt: ") + m_target);
            finish(nullptr);
        } catch (...) {
            finish(std::current_exception());
        }
    }

    // Ends the run. The callback must be callable, as it is not tested the way m_progress is.
    // Deletion is deferred because this can run inside a signal of the reply.
    void finish(std::exception_ptr error)
    {
        ArtifactDownloader::Done done = std::move(m_done);
        if (error)
            done(std::nullopt, error);
        else
            done(DownloadedArtifact { m_target, m_hash.hex() }, nullptr);
        deleteLater();
    }

    std::shared_ptr<QNetworkAccessManager> m_network;
    ArtifactDownloader::Limits m_limits;
    QUrl m_url;
    QString m_target;
    QString m_partial;
    ArtifactDownloader::Progress m_progress;
    ArtifactDownloader::Done m_done;
    QPointer<QNetworkReply> m_reply;
    QTimer m_headTimer;
    QTimer m_idleTimer;
    QFile m_file;
    Sha256Stream m_hash;
    // Bytes in the partial file, including those from earlier fetches, so progress does not start
    // at zero after a resume.
    int64_t m_received = 0;
    std::optional<int64_t> m_total;
    bool m_askedRange = false;
    bool m_headSeen = false;
    Abandon m_abandon = Abandon::none;
    std::exception_ptr m_failure;
};

} // namespace

std::optional<ContentRange> parseContentRange(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*")));
    const QRegularExpressionMatch match = pattern.match(*value);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    ContentRange range;
    range.start = match.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (match.captured(3) != QLatin1String("*")) {
        range.total = match.captured(3).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return range;
}

ArtifactDownloader::ArtifactDownloader(std::shared_ptr<QNetworkAccessManager> network, Limits limits)
    : m_network(std::move(network))
    , m_limits(limits)
{
}

// The run owns itself and shares the network manager, so it can outlive this downloader.
void ArtifactDownloader::fetch(const QUrl& url, const QString& targetPath, Progress progress, Done done)
{
    auto* run = new FetchRun(m_network, m_limits, url, targetPath, std::move(progress), std::move(done));
    run->start();
}

} // namespace tarlex::updater
