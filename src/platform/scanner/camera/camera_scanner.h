#pragma once

// The camera barcode scanner as the camera scan page sees it: a state that changes, a
// preview to show, start and stop, torch, zoom and camera switch, the detections of the live
// picture, and the reading of a picture file. The program's scanner runs on Qt Multimedia and
// zxing-cpp; tests drive a scripted one.

#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QWidget;

namespace tarlex::scanner {

enum class TorchState { off, on, automatic, unavailable };
enum class CameraErrorCode { permissionDenied, other };

struct CameraScannerState {
    bool initialized = false;
    bool starting = false;
    bool running = false;
    std::optional<CameraErrorCode> error {};
    TorchState torch = TorchState::unavailable;
    // Unknown until the scanner has looked.
    std::optional<int> cameraCount {};
    bool landscape = false;
    friend bool operator==(const CameraScannerState&, const CameraScannerState&) = default;
};

struct DetectedBarcode {
    std::optional<QString> rawValue {};
    // The symbol's corners in image pixels.
    std::vector<QPointF> corners {};
    friend bool operator==(const DetectedBarcode&, const DetectedBarcode&) = default;
};

struct BarcodeCapture {
    QSize imageSize {};
    std::vector<DetectedBarcode> barcodes {};
    friend bool operator==(const BarcodeCapture&, const BarcodeCapture&) = default;
};

// Raised by `analyzeImage` where pictures cannot be read at all.
class UnsupportedScanOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CameraScanner {
public:
    virtual ~CameraScanner() = default;

    virtual CameraScannerState state() const = 0;
    // Every change of the state, and every capture with at least one barcode; both on the UI
    // thread. Set once by the page.
    void setOnState(std::function<void()> onState) { m_onState = std::move(onState); }
    void setOnDetect(std::function<void(const BarcodeCapture&)> onDetect) { m_onDetect = std::move(onDetect); }

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void switchCamera() = 0;
    virtual void toggleTorch() = 0;
    // 0.0 (widest) … 1.0.
    virtual void setZoomScale(double zoom) = 0;
    // The live picture, filling its area cropped to cover it; black without a picture. Made
    // once, as a child of `parent`.
    virtual QWidget* createPreview(QWidget* parent) = 0;
    // The barcodes of a picture file; none when the file is no picture.
    virtual std::optional<BarcodeCapture> analyzeImage(const QString& path) = 0;

protected:
    void stateChanged() const
    {
        if (m_onState)
            m_onState();
    }
    void detected(const BarcodeCapture& capture) const
    {
        if (m_onDetect)
            m_onDetect(capture);
    }

private:
    std::function<void()> m_onState;
    std::function<void(const BarcodeCapture&)> m_onDetect;
};

// Makes the page's scanner; none where this device has no camera barcode scanner.
using CameraScannerFactory = std::function<std::unique_ptr<CameraScanner>()>;

} // namespace tarlex::scanner
