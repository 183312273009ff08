/*
 * Answers loads from memory, then from the image folder, then from the network. load gathers the
 * callers of one value in a shared entry and hands the work to fetch, which waits in withFolder
 * until the folder is created, measured and, if need be, pruned, and then finds the file or starts
 * a download. put waits the same way, writes the file and replaces the memory entry. The maps and
 * lists have no locks and belong to the UI thread; workers get copies and a weak reference and
 * post back. Bytes go to a ".part" file that is renamed only when complete.
 */
#include "data/images/product_image_store.h"

#include "data/db/app_database.h"
#include "data/db/database.h"
#include "data/db/statement.h"
#include "data/sync/media_path.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimer>

#include <filesystem>

namespace tarlex {

namespace {

// Runs `work` on the UI thread's event loop (posted from a worker).
void postToUiThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// Writes the bytes to "<file>.part", flushes and moves it onto `file`; the error text, or none.
std::optional<QString> writeImageFileInPlace(const QString& file, const QByteArray& bytes)
{
    QFile part(file + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return part.errorString();
    // A short write, as on a full disk, counts as a failure too. The error text is read before
    // close and remove, which may reset it.
    if (part.write(bytes) != bytes.size() || !part.flush()) {
        const QString error = part.errorString();
        part.close();
        part.remove();
        return error;
    }
    part.close();
    std::error_code failure;
    // This rename replaces an existing target, while QFile::rename refuses to; putting a value a
    // second time needs the replacement.
    std::filesystem::rename(
        QFile::encodeName(part.fileName()).toStdString(), QFile::encodeName(file).toStdString(), failure);
    if (failure) {
        QFile::remove(part.fileName());
        return QString::fromStdString(failure.message());
    }
    return std::nullopt;
}

// The state of one download while its answer streams into the ".part" file.
struct ImageDownload {
    std::unique_ptr<QFile> part;
    QByteArray head;
    int64_t received = 0;
    bool refused = false;
};

} // namespace

FileProductImageStore::FileProductImageStore(ProductImageStoreConfig config)
    : m_config(std::move(config))
    , m_context(std::make_unique<QObject>())
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_startedAt(QDateTime::currentMSecsSinceEpoch())
{
}

FileProductImageStore::~FileProductImageStore()
{
    close();
}

int64_t FileProductImageStore::now() const
{
    if (m_config.nowMillis)
        return m_config.nowMillis();
    return QDateTime::currentMSecsSinceEpoch() - m_startedAt;
}

void FileProductImageStore::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Every reply ends as a failed load; its handlers run once more while it aborts.
    const std::set<QNetworkReply*> replies = m_replies;
    // A copy is walked because each abort runs the finished handler, which erases its reply from
    // m_replies.
    for (QNetworkReply* reply : replies)
        reply->abort();
    m_replies.clear();
    m_network.reset();
}

void FileProductImageStore::load(const QString& value, ProductImageLoaded done)
{
    if (const auto it = m_memory.find(value); it != m_memory.end()) {
        if (it->second->finished)
            done(it->second->file);
        else
            it->second->waiting.push_back(std::move(done));
        return;
    }
    // With the default window of 120000 ms, a value that failed at 10000 is answered with none
    // until 129999 and fetched again from 130000.
    if (const auto failed = m_failures.find(value);
        failed != m_failures.end() && now() - failed->second < m_config.failureWindow.count()) {
        done(std::nullopt);
        return;
    }
    auto entry = std::make_shared<Pending>();
    entry->waiting.push_back(std::move(done));
    // Stored before fetch starts, because fetch can answer before it returns, for instance for a
    // refused value or a file already in a ready folder, and the callback must find the entry
    // then.
    m_memory[value] = entry;
    // Already expired during destruction, when close aborts the downloads: the waiting loads still
    // get their answer, and the maps are left alone.
    std::weak_ptr<FileProductImageStore> weak = weak_from_this();
    fetch(value, [this, weak, value, entry](const std::optional<QString>& file) {
        entry->finished = true;
        entry->file = file;
        // A put meanwhile replaced the entry: its picture stands, this result only answers
        // the loads that waited for it.
        if (!weak.expired()) {
            const auto current = m_memory.find(value);
            if (current != m_memory.end() && current->second == entry) {
                if (file) {
                    m_failures.erase(value);
                } else {
                    // A failure leaves the memory and is kept only with its time, so that the
                    // value can be tried again after the window.
                    m_memory.erase(current);
                    m_failures[value] = now();
                }
            }
        }
        std::vector<ProductImageLoaded> waiting = std::move(entry->waiting);
        for (const ProductImageLoaded& callback : waiting)
            callback(file);
    });
}

void FileProductImageStore::fetch(const QString& value, ProductImageLoaded done)
{
    // Checked before anything is read or sent: a value that could point out of the folder's
    // names or the media address never reaches the disk or the network.
    if (!pulledMediaPath(value.trimmed()) || m_closed) {
        done(std::nullopt);
        return;
    }
    withFolder([this, value, done = std::move(done)] {
        const QString file = QDir(m_config.folder).filePath(cacheFileName(value));
        const QFileInfo info(file);
        // An empty file counts as missing, so a server value is fetched anew.
        if (info.isFile() && info.size() > 0) {
            done(file);
            return;
        }
        const std::optional<QUrl> url = productImageUri(m_config.baseUrl, value);
        // A local value has no copy on the service, so a missing file means no picture. m_closed
        // is asked again because close may have come during the wait for the folder, and it
        // destroys m_network.
        if (isLocalImagePath(value) || !url || m_closed) {
            done(std::nullopt);
            return;
        }
        download(*url, file, done);
    });
}

void FileProductImageStore::download(const QUrl& url, const QString& file, ProductImageLoaded done)
{
    auto state = std::make_shared<ImageDownload>();
    state->part = std::make_unique<QFile>(file + QStringLiteral(".part"));
    if (!state->part->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        done(std::nullopt);
        return;
    }
    QNetworkRequest request(url);
    // A plain GET: no credentials, and no redirect that could lead elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // What is not taken yet stays bounded while a refused answer waits for its abort.
    reply->setReadBufferSize(64 * 1024);
    m_replies.insert(reply);
    // The timer covers the whole transfer, not the pause between chunks: by default a download
    // still running after 20 seconds is aborted. As the reply's child it goes when the reply goes.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] { reply->abort(); });
    deadline->start(m_config.downloadTimeout);

    const int64_t limit = m_config.downloadLimit;
    // Aborted from the event loop, never from inside the reply's own signal: Qt is still
    // finishing the answer then. Until that turn nothing more is read or written.
    const auto refuse = [state, reply] {
        if (state->refused)
            return;
        state->refused = true;
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                if (!reply->isFinished())
                    reply->abort();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, m_context.get(), [reply, state, limit, refuse] {
        if (state->refused)
            return;
        // Under the manual policy a redirect arrives as a 3xx status and is refused here like an
        // error page. With the default limit an announced length of 8388608 bytes passes and
        // 8388609 is refused; a missing length is left to the count in receive.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((status.isValid() && status.toInt() != 200) || (length.isValid() && length.toLongLong() > limit))
            refuse();
    });
    const auto receive = [reply, state, limit, refuse] {
        if (state->refused)
            return;
        const QByteArray chunk = reply->readAll();
        state->received += chunk.size();
        // The type is judged only once 12 bytes are in, however they arrive: chunks of 5 and 100
        // bytes give head 5 and then 7.
        if (state->head.size() < 12)
            state->head += chunk.left(12 - state->head.size());
        // Streamed to the disk, so the cap holds whatever the server announced.
        if (state->received > limit || (state->head.size() >= 12 && !looksLikeImage(state->head))
            || state->part->write(chunk) != chunk.size()) {
            refuse();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, m_context.get(), receive);
    QObject::connect(reply, &QNetworkReply::finished, m_context.get(), [this, reply, state, file, done, receive] {
        m_replies.erase(reply);
        reply->disconnect(m_context.get());
        // The last bytes may still wait in the reply, so receive is called once more. It can still
        // refuse the answer, which is why refused is tested again below.
        if (!state->refused && reply->error() == QNetworkReply::NoError)
            receive();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An answer of fewer than 12 bytes gets past receive but fails looksLikeImage here. flush
        // belongs to the test because buffered bytes can still fail to reach the file.
        bool stored = !state->refused && reply->error() == QNetworkReply::NoError && status == 200
            && looksLikeImage(state->head) && state->part->flush();
        state->part->close();
        if (stored) {
            std::error_code failure;
            std::filesystem::rename(QFile::encodeName(state->part->fileName()).toStdString(),
                QFile::encodeName(file).toStdString(), failure);
            stored = !failure;
        }
        if (!stored)
            state->part->remove();
        reply->deleteLater();
        done(stored ? std::optional<QString>(file) : std::nullopt);
    });
}

void FileProductImageStore::put(const QString& value, const QByteArray& bytes, ProductImagePutDone done)
{
    if (value.trimmed().isEmpty()) {
        done(QStringLiteral("no image path"));
        return;
    }
    withFolder([this, value, bytes, done = std::move(done)] {
        const QString file = QDir(m_config.folder).filePath(cacheFileName(value));
        if (const std::optional<QString> error = writeImageFileInPlace(file, bytes)) {
            done(error);
            return;
        }
        m_failures.erase(value);
        // Loads already waiting on an older entry keep waiting for its fetch; only later ones see
        // this entry.
        auto entry = std::make_shared<Pending>();
        entry->finished = true;
        entry->file = file;
        m_memory[value] = entry;
        done(std::nullopt);
    });
}

void FileProductImageStore::withFolder(std::function<void()> then)
{
    // Once the folder is ready, the callback runs before withFolder returns; until then it is
    // queued, so callers must allow for both. The state never goes back to unresolved, so one
    // store scans the folder at most once.
    if (m_folderState == FolderState::ready) {
        then();
        return;
    }
    m_folderWaiting.push_back(std::move(then));
    if (m_folderState == FolderState::resolving)
        return;
    m_folderState = FolderState::resolving;
    // Weak, so that a scan neither keeps the store alive nor lets its destructor run on the worker
    // thread.
    std::weak_ptr<FileProductImageStore> weak = weak_from_this();
    const QString folder = m_config.folder;
    const ImageFolderLimits limits = m_config.limits;
    // Creating the folder and adding up its files touch the disk: a worker does it.
    QThreadPool::globalInstance()->start([weak, folder, limits] {
        QDir().mkpath(folder);
        ImageFolderListing listing = listImageFolder(folder);
        postToUiThread([weak, folder, limits, listing = std::move(listing)]() mutable {
            const std::shared_ptr<FileProductImageStore> self = weak.lock();
            if (!self)
                return;
            if (listing.total <= limits.pruneAbove) {
                self->folderResolved();
                return;
            }
            std::set<QString> kept;
            try {
                if (self->m_config.valuesInUse) {
                    // The folder holds only file names, so each value is turned into the name its
                    // file has.
                    for (const QString& value : self->m_config.valuesInUse())
                        kept.insert(cacheFileName(value));
                }
            } catch (...) {
                kept.clear();
            }
            // Waiting loads and puts are let go only after pruning has ended, so this store writes
            // no file while old ones are being removed.
            QThreadPool::globalInstance()->start(
                [weak, folder, limits, listing = std::move(listing), kept = std::move(kept)]() mutable {
                    pruneImageFolder(folder, std::move(listing), kept, limits);
                    postToUiThread([weak] {
                        if (const std::shared_ptr<FileProductImageStore> store = weak.lock())
                            store->folderResolved();
                    });
                });
        });
    });
}

void FileProductImageStore::folderResolved()
{
    // Set before the callbacks run, so that one calling withFolder again is served at once instead
    // of joining a list that nothing would empty.
    m_folderState = FolderState::ready;
    std::vector<std::function<void()>> waiting = std::move(m_folderWaiting);
    m_folderWaiting.clear();
    for (const std::function<void()>& then : waiting)
        then();
}

std::set<QString> localImagePaths(AppDatabase& database)
{
    std::set<QString> values;
    Database& db = database.db();
    // Server pictures of products are left out, since they can be fetched again, while logos count
    // whatever their form. A product's "local/ab.png" is in the set and its "shop/ab.png" is not,
    // but a store logo "shop/ab.png" is.
    for (const QString& sql :
        { QStringLiteral("SELECT DISTINCT image_path FROM products WHERE image_path LIKE 'local/%'"),
            QStringLiteral("SELECT logo_path FROM stores WHERE logo_path IS NOT NULL AND logo_path <> ''") }) {
        Statement statement = db.prepare(sql);
        while (statement.step()) {
            if (!statement.isNull(0))
                values.insert(statement.text(0));
        }
    }
    return values;
}

} // namespace tarlex
