#pragma once

// The device's store of picture bytes, over the image folder. A load gives the file that holds
// a value's picture, from the folder or, for a server value, fetched once from the cloud
// service; a put writes new bytes. Loads of one value share one fetch and keep its result for
// the store's life; a value whose load failed is left alone for a while. All calls come from
// the UI thread; disk scans run on a worker, downloads stream through Qt's asynchronous client.

#include "data/images/image_folder_prune.h"
#include "data/images/image_path.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace tarlex {

class AppDatabase;

// The file holding the picture, or none for no picture.
using ProductImageLoaded = std::function<void(const std::optional<QString>& file)>;
// None on success, else the file system's error.
using ProductImagePutDone = std::function<void(const std::optional<QString>& error)>;

class ProductImageStore {
public:
    virtual ~ProductImageStore() = default;
    // Never fails: every failure is no picture. A result known already is given at once.
    virtual void load(const QString& value, ProductImageLoaded done) = 0;
    // Writes the bytes under the value's file; later loads of the value give it at once.
    virtual void put(const QString& value, const QByteArray& bytes, ProductImagePutDone done) = 0;
    // Ends the downloads under way (their loads give none) and the HTTP client.
    virtual void close() = 0;
};

struct ProductImageStoreConfig {
    QUrl baseUrl {};
    QString folder {};
    // The values that must never be pruned; asked on the UI thread, only when the folder is
    // over its limit. A failure counts as an empty set.
    std::function<std::set<QString>()> valuesInUse {};
    ImageFolderLimits limits {};
    std::chrono::milliseconds downloadTimeout { 20000 };
    std::chrono::milliseconds failureWindow { 120000 };
    // A download that announces or brings more bytes than this is dropped.
    int64_t downloadLimit = kProductImageDownloadLimit;
    // A monotonic clock in ms for the failure window; a stopwatch from creation when unset.
    std::function<int64_t()> nowMillis {};
};

// Made with std::make_shared: the folder scan reports back through a weak reference.
class FileProductImageStore final : public ProductImageStore,
                                    public std::enable_shared_from_this<FileProductImageStore> {
public:
    explicit FileProductImageStore(ProductImageStoreConfig config);
    ~FileProductImageStore() override;
    FileProductImageStore(const FileProductImageStore&) = delete;
    FileProductImageStore& operator=(const FileProductImageStore&) = delete;

    void load(const QString& value, ProductImageLoaded done) override;
    void put(const QString& value, const QByteArray& bytes, ProductImagePutDone done) override;
    void close() override;

    const QString& folder() const { return m_config.folder; }

private:
    struct Pending {
        bool finished = false;
        std::optional<QString> file;
        std::vector<ProductImageLoaded> waiting;
    };
    enum class FolderState { unresolved, resolving, ready };

    void fetch(const QString& value, ProductImageLoaded done);
    void download(const QUrl& url, const QString& file, ProductImageLoaded done);
    void withFolder(std::function<void()> then);
    void folderResolved();
    int64_t now() const;

    ProductImageStoreConfig m_config;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::set<QNetworkReply*> m_replies;
    std::map<QString, std::shared_ptr<Pending>> m_memory;
    std::map<QString, int64_t> m_failures;
    FolderState m_folderState = FolderState::unresolved;
    std::vector<std::function<void()>> m_folderWaiting;
    int64_t m_startedAt = 0;
    bool m_closed = false;
};

// The values that are never pruned: every local product picture (all stores, deleted
// products too) and every store's logo.
std::set<QString> localImagePaths(AppDatabase& database);

} // namespace tarlex
