#pragma once

// The three lengths of a roll label typed in millimetres: each accepted value is reported
// alone; a value outside its range, or no number, is left as typed and not reported. A field
// that does not have the focus shows the stored length, so leaving a field shows what was
// stored, rounded.

#include "platform/printing/labels/label_settings_rules.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace tarlex::labels {

class LabelSizeFields final : public QWidget {
    Q_DISABLE_COPY_MOVE(LabelSizeFields)

public:
    // `onLeft` runs after the focus left the three fields.
    LabelSizeFields(const LabelSettings& settings, std::function<void(LabelSizeChange)> onChanged,
        std::function<void()> onLeft, QWidget* parent);
    // Whether one of the fields has the focus.
    bool typing() const;

    // New stored lengths: fields without the focus follow them.
    void setSettings(const LabelSettings& settings);
    QLineEdit* width() const { return m_width; }
    QLineEdit* height() const { return m_height; }
    QLineEdit* gap() const { return m_gap; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field(const QString& key, const QString& label, double lowest, double highest,
        std::function<LabelSizeChange(double)> change);
    void resync();

    LabelSettings m_settings;
    std::function<void(LabelSizeChange)> m_onChanged;
    std::function<void()> m_onLeft;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_gap = nullptr;
};

} // namespace tarlex::labels
