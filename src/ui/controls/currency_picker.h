#pragma once

// The currency choice of the money forms: nothing with fewer than two currencies, else a
// caption over one segment per currency. The form owns the selection.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace tarlex::ui {

class SegmentedChoice;

struct CurrencyPickerOptions {
    std::vector<QString> codes {};
    QString selected {};
    std::function<void(const QString&)> onSelect {};
    std::function<QString(const QString&)> labelOf {}; // the code itself when none
    QString caption {};
};

class CurrencyPicker final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CurrencyPicker)

public:
    explicit CurrencyPicker(CurrencyPickerOptions options, QWidget* parent = nullptr);
    // None with fewer than two currencies.
    SegmentedChoice* segments() const { return m_segments; }
    void setSelected(const QString& code);

private:
    SegmentedChoice* m_segments = nullptr;
};

} // namespace tarlex::ui
