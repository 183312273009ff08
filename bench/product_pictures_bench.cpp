// Product pictures in long lists. A phone photo (2000 × 1500) is decoded at the size a 40-pixel
// list thumbnail needs and at its full size; 500 rows ask for their thumbnails, first with
// nothing decoded (what the UI thread spends before the workers take over, and how long until
// every row has its picture) and then scrolled back (everything from the decoder's cache); and
// the image folder is listed and pruned with 2,000 files in it.
#include "core/state/provider_container.h"
#include "data/images/image_folder_prune.h"
#include "data/images/image_path.h"
#include "data/images/product_image_providers.h"
#include "data/images/product_image_store.h"
#include "data/providers/data_providers.h"
#include "features/products/face/picture_decoder.h"
#include "features/products/face/product_picture_loader.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace tarlex;

constexpr int kRows = 500;
constexpr int kFolderFiles = 2000;
// A 40-pixel thumbnail on a screen of ratio 1: twice its device pixels.
const int kThumbWidth = ui::pictureDecodeWidth(QSizeF(40, 40), 1.0);

// A photo-like picture: a gradient, shapes and some noise, so that JPEG gives a photo's size.
QByteArray photo(int width, int height, const char* format, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 180, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random { quint32(seed) };
    for (int i = 0; i < 400; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(random.generate() | 0xff000000U));
        const int side = int(random.bounded(width / 8)) + 4;
        painter.drawEllipse(int(random.bounded(width)), int(random.bounded(height)), side, side);
    }
    painter.end();
    for (int i = 0; i < width * height / 200; ++i)
        image.setPixel(int(random.bounded(width)), int(random.bounded(height)), random.generate() | 0xff000000U);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

void pump(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct PhotoFile {
    QTemporaryDir dir;
    QString jpeg;
    QString png;
    PhotoFile()
    {
        jpeg = dir.filePath(QStringLiteral("photo.jpg"));
        png = dir.filePath(QStringLiteral("photo.png"));
        for (const auto& [path, format] : { std::pair { jpeg, "jpg" }, std::pair { png, "png" } }) {
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(photo(2000, 1500, format, 3));
        }
    }
};

PhotoFile& photoFile()
{
    static PhotoFile file;
    return file;
}

void BM_DecodeJpegAtThumbnailSize(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::decodePictureFile(photoFile().jpeg, kThumbWidth));
    state.counters["file_kib"] = double(QFileInfo(photoFile().jpeg).size()) / 1024;
}
BENCHMARK(BM_DecodeJpegAtThumbnailSize)->Unit(benchmark::kMillisecond);

void BM_DecodeJpegAtFullSize(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::decodePictureFile(photoFile().jpeg, 4000));
}
BENCHMARK(BM_DecodeJpegAtFullSize)->Unit(benchmark::kMillisecond);

void BM_DecodePngAtThumbnailSize(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::decodePictureFile(photoFile().png, kThumbWidth));
    state.counters["file_kib"] = double(QFileInfo(photoFile().png).size()) / 1024;
}
BENCHMARK(BM_DecodePngAtThumbnailSize)->Unit(benchmark::kMillisecond);

// 500 products, each with a local picture (800 × 600 JPEG) in the image folder, asked for
// through the loader that list rows and the till's tiles use.
struct PictureList {
    QTemporaryDir dir;
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<QString> values;

    PictureList()
    {
        const QString folder = dir.filePath(QStringLiteral("product_images"));
        QDir().mkpath(folder);
        for (int i = 0; i < kRows; ++i) {
            const QString value = QStringLiteral("local/%1.jpg").arg(i, 32, 16, QLatin1Char('0'));
            QFile out(QDir(folder).filePath(cacheFileName(value)));
            out.open(QIODevice::WriteOnly);
            out.write(photo(800, 600, "jpg", i));
            values.push_back(value);
        }
        fresh();
    }
    // A new container: a new store and decoder, nothing loaded or decoded yet.
    void fresh()
    {
        const QString folder = dir.filePath(QStringLiteral("product_images"));
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> { productImageFolderProvider.overrideWithValue(folder),
                databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("bench.sqlite"))) });
    }
    // Asks every row once; the number of rows that have their picture now.
    int askAll(ui::ProductPictureLoader& loader)
    {
        int shown = 0;
        for (const QString& value : values) {
            if (loader.look(value, kThumbWidth, {}).state == ui::PictureState::shown)
                ++shown;
        }
        return shown;
    }
};

PictureList& pictureList()
{
    static PictureList list;
    return list;
}

// The UI thread's part of a first look at 500 rows: every ask answers at once with "loading"
// while the file checks and decodes run elsewhere. The time until all 500 pictures have come
// is reported as "all_shown_ms".
void BM_FirstLookAt500Rows(benchmark::State& state)
{
    PictureList& list = pictureList();
    double allShownMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.fresh();
        ui::ProductPictureLoader loader(*list.container);
        state.ResumeTiming();
        QElapsedTimer wall;
        wall.start();
        int shown = 0;
        benchmark::DoNotOptimize(shown = list.askAll(loader));
        state.PauseTiming();
        pump([&] { return (shown = list.askAll(loader)) == kRows; });
        allShownMs += double(wall.elapsed());
        if (shown != kRows)
            state.SkipWithError("not every picture came");
        state.ResumeTiming();
    }
    state.counters["all_shown_ms"] = benchmark::Counter(allShownMs / double(state.iterations()));
}
BENCHMARK(BM_FirstLookAt500Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

// Scrolling back over 500 rows whose thumbnails are decoded: nothing is read or decoded again.
void BM_ScrollBackOver500Rows(benchmark::State& state)
{
    PictureList& list = pictureList();
    list.fresh();
    ui::ProductPictureLoader loader(*list.container);
    pump([&] { return list.askAll(loader) == kRows; });
    const int64_t decodes = list.container->read(ui::pictureDecoderProvider)->decodesStarted();
    for (auto _ : state) {
        if (list.askAll(loader) != kRows)
            state.SkipWithError("a decoded picture was dropped");
    }
    if (list.container->read(ui::pictureDecoderProvider)->decodesStarted() != decodes)
        state.SkipWithError("pictures were decoded again");
    state.counters["decodes"] = benchmark::Counter(double(decodes));
}
BENCHMARK(BM_ScrollBackOver500Rows)->Unit(benchmark::kMicrosecond);

// The prune a store runs once on a worker, over 2,000 files: of 1 KiB here, with the limits
// scaled to match (over 1,500 files' worth it prunes down to 1,000); every tenth is in use.
void BM_ListAndPruneFolderOf2000Files(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("product_images"));
    QDir().mkpath(folder);
    const QByteArray bytes(1024, 'x');
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000);
    const ImageFolderLimits limits { .pruneAbove = 1500LL * 1024, .pruneTo = 1000LL * 1024 };
    std::set<QString> kept;
    for (int i = 0; i < kFolderFiles; i += 10)
        kept.insert(QStringLiteral("f%1.img").arg(i));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kFolderFiles; ++i) {
            QFile file(QDir(folder).filePath(QStringLiteral("f%1.img").arg(i)));
            if (file.exists())
                continue;
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            file.flush();
            file.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime);
        }
        state.ResumeTiming();
        ImageFolderListing listing = listImageFolder(folder);
        const int64_t left = pruneImageFolder(folder, std::move(listing), kept, limits);
        if (left > limits.pruneTo)
            state.SkipWithError("the prune stopped early");
    }
}
BENCHMARK(BM_ListAndPruneFolderOf2000Files)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
