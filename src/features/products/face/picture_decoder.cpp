/*
 * Turns picture files and bytes into images scaled down towards the width they are drawn at, and
 * remembers the outcome per file and width. decoded() answers from the kept images and failures,
 * or else starts one pool job per key and queues the caller's callback. The job only decodes; its
 * result returns through a queued call to the application object's thread, where State is updated
 * and the callbacks run. State has no lock because it is touched on that thread alone, so
 * decoded() has to be called there.
 */
#include "features/products/face/picture_decoder.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QImageReader>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace tarlex::ui {

// A 40 by 40 box at ratio 1.5 gives 40 * 1.5 * 2 = 120. The floor of 1 matters because
// decodePicture takes a width of 0 as "do not scale".
int pictureDecodeWidth(const QSizeF& box, double devicePixelRatio)
{
    const double side = std::max(box.width(), box.height());
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    return std::max(1, int(std::lround(side * ratio * 2)));
}

QImage decodePicture(QImageReader& reader, int pixelWidth)
{
    // The allocation limit of QImageReader (Qt's default) stays as it is: a header that
    // claims a huge picture fails here instead of allocating for it.
    const QSize size = reader.size();
    // Only ever scales down: 4000 by 3000 asked at 120 becomes 120 by 90, while a picture 100 wide
    // is read as it is, and so is one whose header gives no size.
    if (size.isValid() && pixelWidth > 0 && size.width() > pixelWidth) {
        const int height = std::max(1, int(std::lround(double(size.height()) * pixelWidth / size.width())));
        reader.setScaledSize(QSize(pixelWidth, height));
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QImage decodePictureBytes(const QByteArray& bytes, int pixelWidth)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return decodePicture(reader, pixelWidth);
}

QImage decodePictureFile(const QString& file, int pixelWidth)
{
    QImageReader reader(file);
    return decodePicture(reader, pixelWidth);
}

struct PictureDecoder::State {
    // Costs are counted in KiB: a budget of 64 MiB becomes 65536 units.
    explicit State(int64_t budget)
        : images(qsizetype(std::max<int64_t>(1, budget / 1024)))
    {
    }
    QCache<QString, QImage> images;
    QSet<QString> failed;
    QSet<QString> running;
    std::map<QString, std::vector<std::function<void()>>> waiting;
    int64_t started = 0;
};

PictureDecoder::PictureDecoder(int64_t budgetBytes)
    : m_state(std::make_shared<State>(budgetBytes))
{
}

// Dropping m_state is enough to call off results still on their way, since the jobs hold it only
// weakly.
PictureDecoder::~PictureDecoder() = default;

int64_t PictureDecoder::decodesStarted() const
{
    return m_state->started;
}

std::optional<DecodedPicture> PictureDecoder::decoded(const QString& file, int pixelWidth, std::function<void()> done)
{
    const QString key = file + u'@' + QString::number(pixelWidth);
    if (const QImage* image = m_state->images.object(key))
        return DecodedPicture { *image, false };
    if (m_state->failed.contains(key))
        return DecodedPicture { {}, true };
    // Queued before the running check, so that a second asker joins the job already under way.
    if (done)
        m_state->waiting[key].push_back(std::move(done));
    if (m_state->running.contains(key))
        return std::nullopt;
    m_state->running.insert(key);
    ++m_state->started;
    const std::weak_ptr<State> weak = m_state;
    QThreadPool::globalInstance()->start([weak, file, pixelWidth, key] {
        QImage image = decodePictureFile(file, pixelWidth);
        // Back on the UI thread; the decoder may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, key, image = std::move(image)]() mutable {
                const std::shared_ptr<State> state = weak.lock();
                if (!state)
                    return;
                state->running.remove(key);
                if (image.isNull()) {
                    state->failed.insert(key);
                } else {
                    const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
                    auto* kept = new QImage(std::move(image));
                    // Too big for the whole budget: kept as a failure would not be true, so the
                    // next ask decodes again; a thumbnail never comes near the budget.
                    state->images.insert(key, kept, cost);
                }
                auto it = state->waiting.find(key);
                if (it == state->waiting.end())
                    return;
                // Taken out of the map before any call, because a callback may ask decoded() again
                // and change the map.
                std::vector<std::function<void()>> callbacks = std::move(it->second);
                state->waiting.erase(it);
                for (const std::function<void()>& callback : callbacks)
                    callback();
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

} // namespace tarlex::ui
