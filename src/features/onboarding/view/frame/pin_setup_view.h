#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tarlex::ui {
class PinPad;
}

namespace tarlex::onboarding {

struct PinSetupOptions {
    // Gets the PIN once it was typed twice alike; answers whether it was taken.
    std::function<void(const QString& pin, std::function<void(bool)> answer)> onPin {};
    // Shown as an avatar above the pad.
    QString name {};
};

// The two-step entry of a new PIN: typed once, then repeated. A repetition that differs starts
// over with the mismatch shown; the demo shop's built-in PINs are refused at once. The first
// entry lives only here, and each stage gets a fresh pad.
class PinSetupView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinSetupView)

public:
    explicit PinSetupView(PinSetupOptions options, QWidget* parent = nullptr);
    ~PinSetupView() override;

    ui::PinPad* pad() const { return m_pad; }
    bool repeating() const { return m_first.has_value(); }
    const QString& error() const { return m_error; }

private:
    void makePad();
    void submitted(const QString& pin, std::function<void(bool)> answer);

    PinSetupOptions m_options;
    QVBoxLayout* m_column = nullptr;
    ui::PinPad* m_pad = nullptr;
    std::optional<QString> m_first;
    QString m_error;
};

// "Skip — no PIN" with the hint under it.
QWidget* makeSkipPinButton(std::function<void()> onSkip, const QString& hint, QWidget* parent);

} // namespace tarlex::onboarding
