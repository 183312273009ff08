#pragma once

// The till's keypad entry: the value typed so far in a framed display, an optional strip
// above the pad and footer under it, the number pad and the submit button. It also takes
// digits from the keyboard (Arabic-Indic ones too) and, with a burst guard, undoes what a
// keyboard-wedge scanner types into it. The quantity, amount, rate and discount dialogs are
// built on it.

#include "ui/controls/num_pad.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace tarlex::ui {
class AppButton;
}

namespace tarlex::scanner {
class KeyBurstGuard;
}

namespace tarlex::pos {

// A key of one character among the Arabic-Indic or Eastern Arabic-Indic digits becomes the
// ASCII digit of the same value; ",", "٫" and "،" become "."; anything else (and every text
// that is not exactly one character) stays as it is.
QString westernKey(const QString& key);

// Thousandths as a decimal text: 1500 gives "1.5", 2000 gives "2", 1005 gives "1.005".
QString decimalTextOf(int64_t milli);

// A typed quantity of at most four whole digits and three decimals in thousandths (".25"
// gives 250, "3." gives 3000); none for anything else, the empty text and "." alone.
std::optional<int64_t> decimalMilliOf(const QString& text);

// The price of `milli` thousandths at `unitPriceMinor` a unit, rounded as the till rounds.
int64_t runningTotalMinor(int64_t unitPriceMinor, int64_t milli);

// Decimal keys: at most one point ("0." on an empty text), four whole digits and three
// decimals, leading zeros dropped; local digits are read as ASCII ones.
std::optional<QString> appendDecimal(const QString& text, const QString& key);

// A part of the entry drawn from the present text: the widget, and what redraws it.
struct NumberEntryPart {
    QWidget* widget = nullptr;
    std::function<void(const QString& text)> update {};
};

struct NumberEntryOptions {
    QString initial {};
    // The value area inside the framed box.
    std::function<NumberEntryPart(QWidget& parent)> display {};
    QString submitLabel {};
    std::function<void(const QString& text)> onSubmit {};
    // How one key changes the text; none refuses the key.
    std::function<std::optional<QString>(const QString& text, const QString& key)> append {};
    ui::NumPadExtraKey extraKey = ui::NumPadExtraKey::none;
    // Between the display and the pad; the setter replaces the text.
    std::function<NumberEntryPart(QWidget& parent, std::function<void(const QString&)> set)> middle {};
    // Under the pad.
    std::function<NumberEntryPart(QWidget& parent)> footer {};
    // Submit (button and Enter) works only while it holds.
    std::function<bool(const QString& text)> isValid {};
    std::function<void(const QString& text)> onChanged {};
    // Owned by the caller and outliving the entry.
    scanner::KeyBurstGuard* burstGuard = nullptr;
    std::function<void()> onScanIgnored {};
};

class NumberEntry final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumberEntry)

public:
    explicit NumberEntry(NumberEntryOptions options, QWidget* parent = nullptr);

    // Whole numbers: no point, leading zeros dropped, at most seven characters.
    static std::optional<QString> appendDigits(const QString& text, const QString& key);

    const QString& text() const { return m_text; }
    // The untouched initial value is shown: the next key replaces it.
    bool fresh() const { return m_fresh; }
    ui::NumPad* pad() const { return m_pad; }
    ui::AppButton* submitButton() const { return m_submit; }
    QWidget* displayBox() const { return m_box; }

    // A key of the pad (or a typed one): "0" to "9", "00" or ".".
    void key(const QString& key);
    void back();
    void clear();
    void submit();
    // Replaces the text (no longer fresh).
    void setText(const QString& text);
    // Draws every part and the submit button again, for owners whose own state changed.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void set(const QString& text);
    void restore(const QString& text, bool fresh);
    void dropScan();
    bool valid() const;

    NumberEntryOptions m_options;
    QString m_text;
    bool m_fresh;
    struct Snapshot {
        QString text;
        bool fresh;
    };
    std::optional<Snapshot> m_beforeBurst;
    bool m_focused = false;
    QWidget* m_box = nullptr;
    NumberEntryPart m_display;
    NumberEntryPart m_middle;
    NumberEntryPart m_footer;
    ui::NumPad* m_pad = nullptr;
    ui::AppButton* m_submit = nullptr;
};

} // namespace tarlex::pos
