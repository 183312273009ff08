#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QLabel;

namespace tarlex::ui {

class MotionValue;
class NumPad;

// The dots of a PIN: one more than the digits entered, at least `minLength` and at most
// `maxLength`, so they never tell the final length in advance.
int pinDotCount(int entered, int minLength, int maxLength);

struct PinPadOptions {
    // Checks or uses the PIN and answers through the callback (at once or later) whether it
    // was accepted.
    std::function<void(const QString& pin, std::function<void(bool)> answer)> onSubmit {};
    std::function<void(const QString&)> onChanged {};
    QString title {};
    QString error {};
    int minLength = 4;
    int maxLength = 6;
    bool autofocus = true;
};

// The one control through which a PIN is typed: title, dots, an error line and the number
// pad, with the digit keys of the physical keyboard as well. Reaching the longest length
// submits at once; a rejected PIN empties the entry without telling onChanged, so the
// owner's error text stays until the user types again.
class PinPad final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinPad)

public:
    explicit PinPad(PinPadOptions options, QWidget* parent = nullptr);

    const QString& entry() const { return m_entry; }
    bool busy() const { return m_busy; }
    int dotCount() const { return pinDotCount(int(m_entry.size()), m_options.minLength, m_options.maxLength); }
    void setError(const QString& error);
    NumPad* numPad() const { return m_pad; }
    // How far dot `index` has turned from empty (0) to filled (1); its change eases over 140 ms.
    double dotFill(int index) const;
    MotionValue* dotMotion(int index) const;
    // As wide as the column may be (360) where the space allows, so that the keys share that
    // width rather than the dots' row.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void input(const QString& digits);
    void backspace();
    void clear();
    void set(const QString& value);
    void submit();
    bool maySubmit() const { return !m_busy && m_entry.size() >= m_options.minLength; }
    void refresh();

    PinPadOptions m_options;
    QString m_entry;
    bool m_busy = false;
    bool m_autofocusDone = false;
    QWidget* m_dots = nullptr;
    QLabel* m_error = nullptr;
    void showError();
    NumPad* m_pad = nullptr;
    std::array<MotionValue*, 6> m_dotFills {};
};

} // namespace tarlex::ui
