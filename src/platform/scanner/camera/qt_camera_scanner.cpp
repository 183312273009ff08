/*
 * Feeds the video of a Qt camera to an on-screen preview and to a barcode decoder on a worker
 * thread. Frames reach onFrame() on the scanner's own thread, which paints them and now and then
 * posts one to the worker; codes found there are queued back and leave through detected(). Camera
 * signals and control calls update m_state first and then call stateChanged(), so listeners read
 * the new values. The camera itself is created by the first start() and kept across stop().
 */
#include "platform/scanner/camera/qt_camera_scanner.h"

#include "platform/scanner/camera/barcode_decoder.h"

#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace tarlex::scanner {

namespace {

constexpr int kDetectionIntervalMs = 250;

// Paints the newest frame so that it covers the widget, centred; black before the first.
class CameraPreviewView final : public QWidget {
public:
    explicit CameraPreviewView(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("scanner-preview"));
        // Qt no longer erases the background, so paintEvent must cover every pixel; the black fill
        // does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setFrame(QImage frame)
    {
        m_frame = std::move(frame);
        update();
    }
    void clear()
    {
        m_frame = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull() || width() <= 0 || height() <= 0)
            return;
        // The larger ratio wins, so the frame overflows one side instead of leaving bars. A 1280 ×
        // 720 frame in a 400 × 800 widget scales by 1.11 to about 1422 × 800 and starts at x =
        // -511.
        const double scale = std::max(double(width()) / m_frame.width(), double(height()) / m_frame.height());
        const QSizeF shown(m_frame.width() * scale, m_frame.height() * scale);
        const QRectF target(
            (width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
    }

private:
    QImage m_frame;
};

// Lives on the worker thread; decodes one picture at a time.
class FrameDecoder final : public QObject {
public:
    // Set before a decode is posted and cleared on the worker when it ends; atomic because two
    // threads touch it.
    std::atomic<bool> busy { false };
};

// Picks the smallest sum of width and height differences; on a tie the first listed stays. 640 ×
// 480 scores 880 and so beats 1920 × 1080 with 1000. The result is null when the device lists no
// formats.
QCameraFormat formatNear720p(const QCameraDevice& device)
{
    const QList<QCameraFormat> formats = device.videoFormats();
    QCameraFormat best;
    int bestDistance = 0;
    for (const QCameraFormat& format : formats) {
        const QSize size = format.resolution();
        const int distance = std::abs(size.width() - 1280) + std::abs(size.height() - 720);
        if (best.isNull() || distance < bestDistance) {
            best = format;
            bestDistance = distance;
        }
    }
    return best;
}

class QtCameraScanner final : public CameraScanner {
public:
    QtCameraScanner()
        : m_anchor(std::make_unique<QObject>())
        , m_sink(new QVideoSink(m_anchor.get()))
    {
        m_thread.setObjectName(QStringLiteral("camera-decoder"));
        // Calls posted to m_decoder run on the thread it lives in, which is what moves decoding
        // off this one.
        m_decoder.moveToThread(&m_thread);
        m_thread.start();
        m_session.setVideoSink(m_sink);
        QObject::connect(m_sink, &QVideoSink::videoFrameChanged, m_anchor.get(),
            [this](const QVideoFrame& frame) { onFrame(frame); });
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        m_state.cameraCount = static_cast<int>(devices.size());
        m_deviceIndex = 0;
        // The first back-facing camera wins; without one, index 0 stays.
        for (int i = 0; i < devices.size(); ++i) {
            if (devices[i].position() == QCameraDevice::BackFace) {
                m_deviceIndex = i;
                break;
            }
        }
        // Must run before a frame is handled, since elapsed() on a timer never started is
        // undefined.
        m_throttle.start();
    }

    ~QtCameraScanner() override
    {
        // The camera goes first so that it delivers no more frames. Waiting for the thread then
        // lets a running decode finish while the members it uses still exist.
        m_session.setCamera(nullptr);
        m_camera.reset();
        m_thread.quit();
        m_thread.wait();
    }

    CameraScannerState state() const override { return m_state; }

    void start() override
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        if (devices.isEmpty()) {
            m_state.initialized = true;
            m_state.error = CameraErrorCode::other;
            stateChanged();
            return;
        }
        if (!m_camera) {
            // The device list may have shrunk since the index was chosen, so the index is clamped
            // to it.
            const QCameraDevice device = devices.at(std::clamp(m_deviceIndex, 0, int(devices.size()) - 1));
            m_camera = std::make_unique<QCamera>(device);
            const QCameraFormat format = formatNear720p(device);
            if (!format.isNull())
                m_camera->setCameraFormat(format);
            m_session.setCamera(m_camera.get());
            QObject::connect(m_camera.get(), &QCamera::activeChanged, m_anchor.get(), [this](bool active) {
                m_state.starting = false;
                m_state.running = active;
                refreshTorch();
                stateChanged();
            });
            QObject::connect(
                m_camera.get(), &QCamera::errorOccurred, m_anchor.get(), [this](QCamera::Error error, const QString&) {
                    if (error == QCamera::NoError)
                        return;
                    m_state.error = CameraErrorCode::other;
                    m_state.running = false;
                    m_state.starting = false;
                    stateChanged();
                });
        }
        m_state.initialized = true;
        m_state.error.reset();
        // Published before the camera starts, so an activeChanged arriving during start() has the
        // last word on starting and running.
        m_state.starting = true;
        stateChanged();
        m_camera->start();
    }

    void stop() override
    {
        if (m_camera)
            m_camera->stop();
        m_state.running = false;
        m_state.starting = false;
        if (m_preview)
            m_preview->clear();
        stateChanged();
    }

    void switchCamera() override
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        if (devices.size() < 2)
            return;
        // Wraps around: with three cameras, index 2 is followed by 0. Dropping the camera below
        // makes start() build one for the new device.
        m_deviceIndex = (m_deviceIndex + 1) % int(devices.size());
        m_session.setCamera(nullptr);
        m_camera.reset();
        start();
    }

    void toggleTorch() override
    {
        if (!m_camera || !m_camera->isTorchModeSupported(QCamera::TorchOn))
            return;
        // Automatic counts as not on, so the first toggle from it switches the torch on.
        m_camera->setTorchMode(m_camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff : QCamera::TorchOn);
        refreshTorch();
        stateChanged();
    }

    void setZoomScale(double zoom) override
    {
        if (!m_camera)
            return;
        const double widest = m_camera->minimumZoomFactor();
        const double closest = m_camera->maximumZoomFactor();
        // Maps 0 to 1 linearly onto the camera's range: with factors 1 to 5, a zoom of 0.25 gives
        // 2.
        m_camera->setZoomFactor(float(widest + std::clamp(zoom, 0.0, 1.0) * (closest - widest)));
    }

    QWidget* createPreview(QWidget* parent) override
    {
        auto* view = new CameraPreviewView(parent);
        // The parent owns the view; the QPointer turns null once the view is destroyed, and frames
        // then skip it.
        m_preview = view;
        return view;
    }

    std::optional<BarcodeCapture> analyzeImage(const QString& path) override { return decodeBarcodeFile(path); }

private:
    void refreshTorch()
    {
        if (!m_camera || !m_camera->isTorchModeSupported(QCamera::TorchOn)) {
            m_state.torch = TorchState::unavailable;
            return;
        }
        switch (m_camera->torchMode()) {
        case QCamera::TorchOn:
            m_state.torch = TorchState::on;
            break;
        case QCamera::TorchAuto:
            m_state.torch = TorchState::automatic;
            break;
        default:
            m_state.torch = TorchState::off;
        }
    }

    void onFrame(const QVideoFrame& frame)
    {
        if (!frame.isValid())
            return;
        const QImage image = frame.toImage();
        if (m_preview)
            m_preview->setFrame(image);
        if (m_decoder.busy.load() || m_throttle.elapsed() < kDetectionIntervalMs)
            return;
        m_throttle.restart();
        m_decoder.busy.store(true);
        // The worker answers through the anchor with a queued call, so detected() runs on the
        // anchor's thread, and the answer is dropped if the anchor is gone.
        QPointer<QObject> anchor(m_anchor.get());
        QMetaObject::invokeMethod(&m_decoder, [this, anchor, image] {
            BarcodeCapture capture = decodeBarcodes(image);
            m_decoder.busy.store(false);
            if (capture.barcodes.empty() || !anchor)
                return;
            QMetaObject::invokeMethod(
                anchor.data(), [this, capture] { detected(capture); }, Qt::QueuedConnection);
        });
    }

    // Declared first and so destroyed last: it owns m_sink, which the session refers to, and is
    // the context of the connections.
    std::unique_ptr<QObject> m_anchor;
    QThread m_thread;
    FrameDecoder m_decoder;
    QMediaCaptureSession m_session;
    QVideoSink* m_sink;
    std::unique_ptr<QCamera> m_camera;
    QPointer<CameraPreviewView> m_preview;
    CameraScannerState m_state;
    int m_deviceIndex = 0;
    QElapsedTimer m_throttle;
};

} // namespace

bool qtCameraAvailable()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

CameraScannerFactory qtCameraScannerFactory()
{
    return []() -> std::unique_ptr<CameraScanner> {
        // Checked on each call of the factory, so a camera plugged in later is found.
        if (QMediaDevices::videoInputs().isEmpty())
            return nullptr;
        return std::make_unique<QtCameraScanner>();
    };
}

} // namespace tarlex::scanner
