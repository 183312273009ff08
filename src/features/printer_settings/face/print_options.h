#pragma once

// The option sections of the printer being edited: paper, cutting and feed, what happens at
// checkout, and the receipt language. Each control shows one field of the printer and hands a
// changed copy to the save callback; without a callback every control shows its value and
// none reacts.

#include "platform/printing/printer_settings.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QToolButton;

namespace tarlex::ui {
class KSwitch;
}

namespace tarlex::ui {
class KChoicePill;
}

namespace tarlex::printer_settings {

using SavePrinter = std::function<void(const printing::SavedPrinter& printer)>;

// A title over a smaller, muted hint.
QWidget* makePrinterTexts(const QString& title, const QString& hint, QWidget* parent);

// A row at least 48 high whose tap anywhere (or on its switch) asks for the opposite value;
// without a callback the row and its switch are disabled.
class PrinterSwitchRow final : public QAbstractButton {
    Q_DISABLE_COPY_MOVE(PrinterSwitchRow)

public:
    PrinterSwitchRow(const QString& title, const QString& hint, bool value, std::function<void(bool)> onChanged,
        QWidget* parent = nullptr);
    bool value() const { return m_value; }
    ui::KSwitch* toggle() const { return m_switch; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override { }
    void nextCheckState() override { }

private:
    bool m_value;
    ui::KSwitch* m_switch;
};

// A segmented single choice: one exclusive pill per option, the current one selected.
QWidget* makeSegmentedChoice(const std::vector<std::pair<QString, QString>>& options,
    const std::optional<QString>& current, std::function<void(const QString& key)> onChosen, const QString& keyPrefix,
    QWidget* parent);

QWidget* makePaperPicker(printing::PaperSize paper, bool escPos, bool a4,
    std::function<void(printing::PaperSize)> onChanged, QWidget* parent);
QWidget* makeCutOptions(const printing::SavedPrinter& printer, const SavePrinter& save, QWidget* parent);
QWidget* makeSaleOptions(const printing::SavedPrinter& printer, bool canOpenDrawer, const SavePrinter& save,
    bool storeHasLogo, QWidget* parent);
// The drop-down of the receipt language ("printer-language"); its first entry is the store's
// language, which the callback receives as none.
QComboBox* makePrintLanguagePicker(const std::optional<QString>& locale, const QString& storeLanguage,
    std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent);

// The copies control: minus, the value, plus; each button only while the step stays in 1..3.
class CopiesStepper final : public QWidget {
    Q_DISABLE_COPY_MOVE(CopiesStepper)

public:
    CopiesStepper(int value, const QString& lessTip, const QString& moreTip, std::function<void(int)> onChanged,
        QWidget* parent = nullptr);
    QToolButton* less() const { return m_less; }
    QToolButton* more() const { return m_more; }
    QLabel* valueLabel() const { return m_value; }

private:
    QToolButton* m_less;
    QLabel* m_value;
    QToolButton* m_more;
};

} // namespace tarlex::printer_settings
