#pragma once

// The full-window page of camera scanning. It runs the camera scanner, turns detections
// into a single code or into the multi-scan list, asks the caller's lookup what each code
// is, and offers the ways round a camera that fails: typing the code, reading it from a
// picture, switching camera, the torch and zoom. It derives the status and every control
// from the scanner's state and hands them to the overlay, which draws everything.

#include "platform/scanner/camera/camera_page_model.h"
#include "platform/scanner/camera/camera_scan_types.h"
#include "platform/scanner/camera/camera_scanner.h"
#include "platform/scanner/camera/multi_scan_session.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tarlex {
class MonotonicClock;
}

namespace tarlex::scanner {

class ScannerOverlay;

// What the page needs of the device.
struct CameraScanServices {
    // Unset, or answering none: this device has no camera barcode scanner.
    CameraScannerFactory scanners {};
    // Whether the device has a camera now (for screens that offer a camera test).
    std::function<bool()> available {};
    const MonotonicClock* clock = nullptr;
    // The system's file dialog for one picture; answers the chosen path or none.
    std::function<void(QWidget* context, std::function<void(std::optional<QString>)> chosen)> pickImage {};
    std::function<void()> playAdded {};
    std::function<void()> playUnknown {};
};

struct CameraPageResult {
    std::optional<QString> code {}; // single mode
    std::optional<MultiScanResult> multi {}; // multi mode
};

struct CameraPageOptions {
    CameraScanStrings strings {};
    ScanMode mode = ScanMode::single;
    ScanLookup lookup {}; // multi mode only
    bool allowCreate = false; // multi mode only
};

class CameraScanPage final : public QWidget {
public:
    static constexpr int kOutlineMs = 500;
    static constexpr int kChipMs = 3000;
    static constexpr int kFinishMs = 600;

    // `leave` is called once with the result (none: closed); the page then deletes itself.
    CameraScanPage(CameraPageOptions options, CameraScanServices services,
        std::function<void(std::optional<CameraPageResult>)> leave, QWidget* parent);
    ~CameraScanPage() override;

    ScannerOverlay* overlay() const { return m_overlay; }
    CameraScanner* controller() const { return m_controller.get(); }
    const MultiScanSession& session() const { return m_session; }
    CameraStatus status() const;
    bool done() const { return m_done; }

    // The page's actions, also reached through the overlay.
    void close();
    // Leaves with nothing and without asking, as when the page it was opened from has gone:
    // what was scanned is not the caller's any more.
    void dismiss();
    void typeCode();
    void pickPhoto();
    void confirm();
    void create(const QString& code);
    void setZoom(double zoom);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onDetect(const BarcodeCapture& capture);
    void finishSingle(const QString& code, std::vector<ScanOutline> outlines);
    void counted(const QString& code);
    void resolve(const QString& code);
    void message(const QString& text);
    void showOutlines(std::vector<ScanOutline> outlines);
    void start();
    void leaveWith(std::optional<CameraPageResult> result);
    void refresh();
    bool onTop() const;
    int64_t now() const;
    void applicationState(Qt::ApplicationState state);
    template <typename F> void guard(F&& call);

    CameraPageOptions m_options;
    CameraScanServices m_services;
    std::function<void(std::optional<CameraPageResult>)> m_leave;
    std::unique_ptr<CameraScanner> m_controller;
    MultiScanSession m_session;
    QHash<QString, ScanPreview> m_previews;
    QSet<QString> m_pending;
    std::vector<ScanOutline> m_outlines;
    std::optional<DetectionChipData> m_chip;
    QTimer* m_outlineTimer;
    QTimer* m_chipTimer;
    QTimer* m_finishTimer;
    double m_zoom = 0;
    bool m_done = false;
    bool m_busy = false;
    ScannerOverlay* m_overlay = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarlex::scanner
