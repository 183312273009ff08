#pragma once

// Draws the camera scan page from what the page hands it: the preview with the viewfinder
// and the outlines of detected symbols, the top bar, the bottom tools and, in multi mode,
// the list beside the camera (wider than high) or below it. Every control calls one of the
// page's callbacks; the overlay keeps nothing but the pinch gesture.

#include "platform/scanner/camera/camera_page_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::scanner {

struct OverlayModel {
    ScanMode mode = ScanMode::single;
    QString title {};
    QString hint {};
    CameraStatus status = CameraStatus::starting;
    std::optional<QString> statusTitle {};
    ScannerControls controls {};
    std::vector<ScanOutline> outlines {};
    std::optional<DetectionChipData> chip {};
    std::vector<ScanLine> lines {}; // newest first
    std::optional<QString> lastCode {};
    bool allowCreate = false;
    QString torchOn {};
    QString torchOff {};
};

struct OverlayActions {
    std::function<void()> close {};
    std::function<void()> torch {};
    std::function<void()> switchCamera {};
    std::function<void(double)> zoom {};
    std::function<void()> typeCode {};
    std::function<void()> photo {};
    std::function<void()> retry {};
    std::function<void(const QString&)> less {};
    std::function<void(const QString&)> more {};
    std::function<void(const QString&)> remove {};
    std::function<void()> confirm {};
    // Empty: no product creation.
    std::function<void(const QString&)> create {};
};

// The overlay is compact below this height: icon-only tools.
inline constexpr int kCompactOverlayHeight = 520;
// The zoom a pinch of `scale` sets from `base`.
double pinchZoom(double base, double scale);
// One zoom step of the wider and closer buttons.
double zoomStep(double zoom, double delta);

class ScannerOverlay final : public QWidget {
public:
    // Takes the preview over (it stays for the overlay's life).
    ScannerOverlay(QWidget* preview, OverlayActions actions, QWidget* parent = nullptr);
    void setModel(OverlayModel model);
    const OverlayModel& model() const { return m_model; }
    bool compact() const { return height() < kCompactOverlayHeight; }
    // The camera area and the list panel (none in single mode).
    QWidget* cameraArea() const { return m_camera; }
    QWidget* listPanel() const { return m_panel; }
    QWidget* preview() const { return m_preview; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    void place();
    QWidget* buildChrome(QWidget* parent);
    QWidget* buildBottom(QWidget* parent);

    OverlayActions m_actions;
    OverlayModel m_model;
    QWidget* m_camera;
    QPointer<QWidget> m_preview;
    QWidget* m_cover;
    QWidget* m_outlines;
    QWidget* m_chrome = nullptr;
    QWidget* m_panel = nullptr;
    bool m_wasCompact = false;
    double m_pinchBase = 0;
};

} // namespace tarlex::scanner
