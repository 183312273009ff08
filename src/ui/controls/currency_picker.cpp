/*
 * Fills the widget once, in the constructor, and afterwards only passes new selections on. A
 * choice by the user goes from the segments straight to the given action, past the picker.
 */
#include "ui/controls/currency_picker.h"

#include "ui/controls/segmented_choice.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::ui {

CurrencyPicker::CurrencyPicker(CurrencyPickerOptions options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("currency-picker"));
    // Returns before any child is made, so m_segments stays null: setSelected relies on that for
    // its check. One code gives a picker of 0 by 0 without caption or layout.
    if (options.codes.size() < 2) {
        setFixedSize(0, 0);
        return;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const TarlexTheme& theme = themeOf(parent);
    layout->addWidget(
        plainTextLabel(options.caption, theme.text().labelLarge.withColor(theme.palette().mutedForeground), this));
    std::vector<SegmentedChoiceItem> items;
    for (const QString& code : options.codes)
        items.push_back({ code, options.labelOf ? options.labelOf(code) : code });
    m_segments = new SegmentedChoice(std::move(items), options.selected, std::move(options.onSelect), this);
    m_segments->setObjectName(QStringLiteral("currency-segments"));
    layout->addWidget(m_segments);
}

void CurrencyPicker::setSelected(const QString& code)
{
    if (m_segments)
        m_segments->setSelected(code);
}

} // namespace tarlex::ui
