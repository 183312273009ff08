#pragma once

// The list of a multi scan beside or below the camera: one line per code, newest first, with
// its count, what the caller's lookup made of it, a stepper, remove and (for unknown codes)
// add-as-product, and the button that takes the whole list. It keeps no state of its own.

#include "platform/scanner/camera/camera_page_model.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::scanner {

struct ScanListInput {
    std::vector<ScanLine> lines; // newest first
    std::optional<QString> lastCode {};
    bool allowCreate = false;
    CameraStatus status = CameraStatus::starting;
    bool atSide = true;
    std::function<void()> typeCode {};
    std::function<void(const QString&)> less {};
    std::function<void(const QString&)> more {};
    std::function<void(const QString&)> remove {};
    std::function<void()> confirm {};
    std::function<void(const QString&)> create {};
};

// What assistive technology reads for a line: the quantity with its name.
QString scanLineSpokenName(const ScanLine& line, const QString& unknown);

class ScanListPanel final : public QWidget {
public:
    explicit ScanListPanel(ScanListInput input, QWidget* parent = nullptr);
    int total() const { return m_total; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* lineTile(const ScanLine& line, QWidget* parent);

    ScanListInput m_input;
    int m_total = 0;
};

} // namespace tarlex::scanner
