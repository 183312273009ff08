#pragma once

// A camera barcode scanner that a test scripts: its state, its detections and the pictures
// it reads; it notes every call the page makes. Header only, for the GUI tests.

#include "platform/scanner/camera/barcode_decoder.h"
#include "platform/scanner/camera/camera_scan_page.h"
#include "platform/scanner/camera/camera_scanner.h"
#include "support/fake_monotonic_clock.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::test {

struct FakeCameraScript {
    // What start() turns the state into; running with a torch and two cameras by default.
    scanner::CameraScannerState afterStart { true, false, true, std::nullopt, scanner::TorchState::off, 2, false };
    // Pictures are read with the real decoder unless this is set.
    std::function<std::optional<scanner::BarcodeCapture>(const QString&)> analyze {};
};

class FakeCameraScanner final : public scanner::CameraScanner {
public:
    using Script = FakeCameraScript;
    struct Calls {
        int start = 0;
        int stop = 0;
        int switchCamera = 0;
        int torch = 0;
        std::vector<double> zoom;
    };

    explicit FakeCameraScanner(std::shared_ptr<Calls> calls, Script script = {})
        : m_calls(std::move(calls))
        , m_script(std::move(script))
    {
    }

    scanner::CameraScannerState state() const override { return m_state; }
    void setState(const scanner::CameraScannerState& state)
    {
        m_state = state;
        stateChanged();
    }
    void detect(const scanner::BarcodeCapture& capture) { detected(capture); }

    void start() override
    {
        ++m_calls->start;
        setState(m_script.afterStart);
    }
    void stop() override
    {
        ++m_calls->stop;
        m_state.running = false;
        stateChanged();
    }
    void switchCamera() override { ++m_calls->switchCamera; }
    void toggleTorch() override
    {
        ++m_calls->torch;
        m_state.torch = m_state.torch == scanner::TorchState::on ? scanner::TorchState::off : scanner::TorchState::on;
        stateChanged();
    }
    void setZoomScale(double zoom) override { m_calls->zoom.push_back(zoom); }
    QWidget* createPreview(QWidget* parent) override
    {
        auto* preview = new QWidget(parent);
        preview->setObjectName(QStringLiteral("scanner-preview"));
        preview->setAutoFillBackground(true);
        QPalette p = preview->palette();
        p.setColor(QPalette::Window, QColor(0x33, 0x41, 0x55));
        preview->setPalette(p);
        return preview;
    }
    std::optional<scanner::BarcodeCapture> analyzeImage(const QString& path) override
    {
        if (m_script.analyze)
            return m_script.analyze(path);
        return scanner::decodeBarcodeFile(path);
    }

private:
    std::shared_ptr<Calls> m_calls;
    Script m_script;
    scanner::CameraScannerState m_state;
};

// The camera behind a screen's camera button: every scan the screen starts opens a fresh
// fake, and `camera` is the newest (null until one opens).
class FakeCameraRig final {
public:
    FakeCameraRig() = default;
    FakeCameraRig(const FakeCameraRig&) = delete;
    FakeCameraRig& operator=(const FakeCameraRig&) = delete;

    // The services refer to this rig: it outlives the screens that use them.
    scanner::CameraScanServices services()
    {
        scanner::CameraScanServices services;
        services.scanners = [this]() -> std::unique_ptr<scanner::CameraScanner> {
            auto fake = std::make_unique<FakeCameraScanner>(calls);
            camera = fake.get();
            return fake;
        };
        services.available = [] { return true; };
        services.clock = &elapsed;
        return services;
    }

    std::shared_ptr<FakeCameraScanner::Calls> calls = std::make_shared<FakeCameraScanner::Calls>();
    FakeCameraScanner* camera = nullptr;
    FakeMonotonicClock elapsed;
};

} // namespace tarlex::test
