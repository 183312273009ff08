#pragma once

// Small parts of the camera scan page: the round icon buttons of the camera area and the
// plain white texts over the dark picture.

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <functional>

class QLabel;

namespace tarlex::scanner {

namespace camera_icons {
inline constexpr char32_t close = 0xE1B2; // x
inline constexpr char32_t torchOn = 0xE0D3; // flashlight
inline constexpr char32_t torchOff = 0xE0D4; // flashlight-off
inline constexpr char32_t keyboard = 0xE284;
inline constexpr char32_t photo = 0xE0F6; // image
inline constexpr char32_t switchCamera = 0xE17C;
inline constexpr char32_t zoomIn = 0xE1B6;
inline constexpr char32_t zoomOut = 0xE1B7;
inline constexpr char32_t minus = 0xE11C;
inline constexpr char32_t plus = 0xE13D;
inline constexpr char32_t trash = 0xE18E;
inline constexpr char32_t scanBarcode = 0xE535;
inline constexpr char32_t warning = 0xE193; // triangle-alert
inline constexpr char32_t detected = 0xE226; // circle-check
inline constexpr char32_t message = 0xE0F9; // info
inline constexpr char32_t cameraOff = 0xE065;
inline constexpr char32_t desktop = 0xE11D; // monitor
} // namespace camera_icons

struct RoundButtonOptions {
    char32_t icon = 0;
    // Tooltip and accessible name.
    QString label {};
    int diameter = 56;
    // The switched-on look of a toggle (white with a dark icon).
    bool active = false;
    bool toggle = false;
    // Drawn on the dark camera area (white on translucent black) or on a light surface
    // (outlined, in the given colours).
    bool onDark = true;
    QColor foreground = Qt::white;
    QColor outline {};
    std::function<void()> onPressed {};
};

// A round icon button; disabled without a callback (its icon at half opacity).
class RoundIconButton final : public QAbstractButton {
public:
    explicit RoundIconButton(RoundButtonOptions options, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const RoundButtonOptions& options() const { return m_options; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoundButtonOptions m_options;
};

// A plain-text label in the given colour, pixel size and weight.
QLabel* makeCameraText(const QString& text, QColor color, int pixelSize, int weight, QWidget* parent);

} // namespace tarlex::scanner
