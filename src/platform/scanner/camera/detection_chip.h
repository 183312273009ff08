#pragma once

// The two parts of the camera page that speak in words: the chip that says what was just
// read (or shows a short message) and may offer to add an unknown code as a product, and the
// status view that stands in for the viewfinder whenever the camera is not live.

#include "platform/scanner/camera/camera_page_model.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tarlex::scanner {

enum class ChipTone { message, unknown, detected };
ChipTone chipToneOf(const DetectionChipData& chip);

// The chip's parts in order, each with whether it is bold; joined by " · ".
struct ChipPart {
    QString text;
    bool bold = false;
    friend bool operator==(const ChipPart&, const ChipPart&) = default;
};
std::vector<ChipPart> chipParts(const DetectionChipData& chip, const QString& detected, const QString& unknown);

class DetectionChip final : public QWidget {
public:
    static constexpr int kMaxWidth = 520;
    // `create` may be empty: no create button.
    DetectionChip(DetectionChipData chip, std::function<void(const QString&)> create, QWidget* parent = nullptr);
    ChipTone tone() const { return m_tone; }
    // The text as shown (parts joined), for tests and assistive technology.
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChipTone m_tone;
    QString m_text;
};

struct StatusViewInput {
    CameraStatus status = CameraStatus::unsupported;
    std::optional<QString> statusTitle {};
    std::optional<DetectionChipData> chip {};
    // False once a multi scan has lines: the list's confirm button keeps the emphasis.
    bool emphasis = true;
    std::function<void()> retry {};
    std::function<void()> typeCode {};
    std::function<void(const QString&)> create {};
};

// Title, body and buttons for a camera that is not live ("scanner-status").
class CameraStatusView final : public QWidget {
public:
    explicit CameraStatusView(StatusViewInput input, QWidget* parent = nullptr);
};

} // namespace tarlex::scanner
