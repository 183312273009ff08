#pragma once

// The small rows of the label settings screen: the printer line, the printer language rows,
// switch rows, hints, and the six content switches.

#include "l10n/gen/app_localizations.h"
#include "platform/printing/labels/label_settings.h"

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace tarlex::labels {

// One content switch: the flag's name, its title and hint, its value and how it is changed.
struct LabelContentRow {
    QString contentKey;
    QString title;
    QString hint;
    bool value = false;
    std::function<LabelContent(const LabelContent&, bool)> apply;
};

// "name", "price", "barcode", "store", "pack", "expiry", in that order.
std::vector<LabelContentRow> labelContentRows(const AppLocalizations& l, const LabelContent& content);

// The printer's icon, name ("label-printer-name") and subtitle; without a printer "No label
// printer chosen yet" when one is needed, else the device print dialog.
QWidget* printerLine(const LabelSettings& settings, bool needed, QWidget* parent);

QLabel* labelHint(const QString& text, QWidget* parent);
QWidget* labelSwitchRow(const QString& key, const QString& title, const QString& hint, bool value,
    std::function<void(bool)> onChanged, QWidget* parent);

// A printer language: title, hint, a check mark when selected; faded and deaf when disabled.
class LabelLanguageRow final : public QAbstractButton {
    Q_DISABLE_COPY_MOVE(LabelLanguageRow)

public:
    LabelLanguageRow(const QString& title, const QString& hint, bool selected, bool enabled,
        std::function<void()> onTap, QWidget* parent);
    bool selected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    bool m_selected;
    QLabel* m_check = nullptr;
};

} // namespace tarlex::labels
