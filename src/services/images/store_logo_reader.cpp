#include "services/images/store_logo_reader.h"

#include "data/images/image_path.h"
#include "data/sync/media_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <future>
#include <memory>
#include <thread>

namespace tarlex {

namespace {

QImage readerDecode(const QString& file, int allocationLimitMb, std::optional<int> width)
{
    QImageReader reader(file);
    reader.setAllocationLimit(allocationLimitMb);
    if (width && *width > 0) {
        const QSize size = reader.size();
        if (size.isValid() && size.width() > 0)
            reader.setScaledSize(QSize(*width, std::max(1, size.height() * *width / size.width())));
    }
    return reader.read();
}

// Runs the decode on a thread of its own. A decode that outlives its caller's wait only
// finishes into the shared state, which the thread keeps alive.
std::shared_future<QImage> startDecode(const QString& file, const StoreLogoLimits& limits, std::optional<int> width)
{
    auto promise = std::make_shared<std::promise<QImage>>();
    std::shared_future<QImage> result = promise->get_future().share();
    std::thread([promise, file, limits, width] {
        try {
            promise->set_value(limits.decode ? limits.decode(file, limits.allocationLimitMb)
                                             : readerDecode(file, limits.allocationLimitMb, width));
        } catch (...) {
            promise->set_value(QImage());
        }
    }).detach();
    return result;
}

std::optional<QImage> usable(QImage image)
{
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

const state::Provider<StoreLogoLimits> storeLogoLimitsProvider(
    [](state::Ref&) { return StoreLogoLimits {}; }, { .name = "storeLogoLimitsProvider" });

std::optional<QString> storeLogoFileIn(const QString& folder, const std::optional<QString>& logoPath)
{
    if (!logoPath || folder.isEmpty())
        return std::nullopt;
    const QString value = logoPath->trimmed();
    // Our local form and the relative paths the service gives are the only values kept.
    if (value.isEmpty() || !pulledMediaPath(value))
        return std::nullopt;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    QString candidate = QDir(root).filePath(cacheFileName(value));
    if (!QFileInfo(candidate).isFile())
        candidate = QDir(root).filePath(value);
    // Resolved with every link followed, so that nothing outside the folder is opened.
    const QString file = QFileInfo(candidate).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    const QFileInfo info(file);
    if (!info.isFile() || info.size() <= 0 || info.size() > kProductImageDownloadLimit)
        return std::nullopt;
    QFile bytes(file);
    if (!bytes.open(QIODevice::ReadOnly) || !imageExtensionOf(bytes.read(12)))
        return std::nullopt;
    return file;
}

std::optional<QImage> decodeStoreLogo(const QString& file, const StoreLogoLimits& limits, std::optional<int> width)
{
    if (file.isEmpty())
        return std::nullopt;
    const std::shared_future<QImage> decoded = startDecode(file, limits, width);
    if (decoded.wait_for(limits.timeLimit) != std::future_status::ready)
        return std::nullopt;
    return usable(decoded.get());
}

void decodeStoreLogoLater(const QString& file, StoreLogoLimits limits, QObject* context,
    std::function<void(const std::optional<QImage>&)> done)
{
    QPointer<QObject> guard(context);
    // The wait runs on a thread of its own too, so that the caller's loop never stops.
    std::thread([file, limits, guard, done] {
        std::optional<QImage> image = decodeStoreLogo(file, limits);
        // Answered through the application object, which outlives every screen; whether the
        // context is still there is asked on its own thread.
        QCoreApplication* target = QCoreApplication::instance();
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target,
            [guard, done, image] {
                if (guard && done)
                    done(image);
            },
            Qt::QueuedConnection);
    }).detach();
}

std::optional<QImage> readStoreLogo(const QString& folder, const QString& logoPath, const StoreLogoLimits& limits)
{
    const std::optional<QString> file = storeLogoFileIn(folder, logoPath);
    return file ? decodeStoreLogo(*file, limits) : std::nullopt;
}

} // namespace tarlex
