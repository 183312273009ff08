#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace tarlex::ui {

// The key left of the "0": a double zero, a decimal point, a submit key, or nothing.
enum class NumPadExtraKey { doubleZero, decimal, submit, none };

struct NumPadOptions {
    // A digit ("0" to "9"), "00" or "." was pressed.
    std::function<void(const QString&)> onKey {};
    std::function<void()> onBackspace {};
    // Backspace held down.
    std::function<void()> onClear {};
    // The submit key.
    std::function<void()> onExtra {};
    NumPadExtraKey extraKey = NumPadExtraKey::none;
    int keyHeight = 56;
    bool enabled = true;
};

// One key of the pad. Keys never take the keyboard focus, so it stays on the field or PIN
// pad that owns the keyboard.
class PadKey final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PadKey)

public:
    struct Look {
        QString text {};
        std::optional<char32_t> icon {};
        QString label {};
        bool primary = false;
        bool muted = false;
    };
    PadKey(Look look, int height, std::function<void()> onTap, std::function<void()> onLongPress,
        QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    QColor fillColor() const;
    QColor contentColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Look m_look;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer* m_hold = nullptr;
    bool m_held = false;
};

// The on-screen keypad: ten digits, backspace and one extra key, laid out left to right in
// every language. It only reports presses; the owner keeps the text.
class NumPad final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumPad)

public:
    explicit NumPad(NumPadOptions options, QWidget* parent = nullptr);

    void setEnabledPad(bool enabled);
    void setExtraEnabled(bool enabled);
    // "numpad-0" .. "numpad-9", "numpad-extra", "numpad-backspace"; none for an empty cell.
    PadKey* key(const QString& name) const;
    // The keys row by row, as they stand on the screen from left to right.
    QList<QList<QWidget*>> rows() const;

private:
    void build();

    NumPadOptions m_options;
    bool m_extraEnabled = true;
};

} // namespace tarlex::ui
