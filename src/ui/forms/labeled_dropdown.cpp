/*
 * Builds a captioned combo box whose entries stand in the same order as the stored choices, so a
 * combo index is also an index into that list. A value is turned into an index on the way in, at
 * construction and in setSelected, and an index back into a value on the way out, in currentValue
 * and the change callback. Adding, removing or sorting entries in the combo box alone would break
 * this pairing and hand out wrong values.
 */
#include "ui/forms/labeled_dropdown.h"

#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::ui {

namespace {

// The first match wins when values repeat. With the values none, "a", "b", asking for "b" gives 2,
// an empty optional gives 0 by matching the first entry, and an unknown "z" falls back to 0.
int indexOfChoice(const std::vector<DropdownChoice>& choices, const std::optional<QString>& value)
{
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].value == value)
            return static_cast<int>(i);
    }
    // -1 is Qt's index for no current entry, the only one that fits an empty list.
    return choices.empty() ? -1 : 0;
}

} // namespace

LabeledDropdown::LabeledDropdown(LabeledDropdownOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    const TarlexTheme& theme = themeOf(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* caption = plainTextLabel(m_options.caption, theme.text().labelLarge.withWeight(QFont::DemiBold), this);
    caption->setObjectName(QStringLiteral("dropdown-caption"));
    layout->addWidget(caption);

    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("dropdown-field"));
    // Long labels are cut with an ellipsis rather than widening the field.
    m_field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_field->setMinimumContentsLength(12);
    m_field->setMinimumHeight(44);
    for (const DropdownChoice& choice : m_options.choices)
        m_field->addItem(choice.label);
    m_field->setCurrentIndex(indexOfChoice(m_options.choices, m_options.selected));
    // Caption and field read as one element.
    m_field->setAccessibleName(m_options.caption);
    caption->setBuddy(m_field);
    layout->addWidget(m_field);

    // Without a helper text no label is made and m_helper stays null.
    if (m_options.helperText) {
        m_helper = plainTextLabel(
            *m_options.helperText, theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
        m_helper->setObjectName(QStringLiteral("dropdown-helper"));
        m_helper->setWordWrap(true);
        m_field->setAccessibleDescription(*m_options.helperText);
        layout->addWidget(m_helper);
    }

    // activated is sent when the user picks an entry, not by setCurrentIndex, and also when the
    // entry already shown is picked again: the callback may get the same value twice running.
    connect(m_field, &QComboBox::activated, this, [this](int index) {
        if (m_quiet || index < 0 || index >= static_cast<int>(m_options.choices.size()))
            return;
        if (m_options.onChanged)
            m_options.onChanged(m_options.choices[static_cast<size_t>(index)].value);
    });
}

std::optional<QString> LabeledDropdown::currentValue() const
{
    const int index = m_field->currentIndex();
    // An empty optional has two meanings for the caller: no entry is current, or the current
    // entry's own value is none.
    if (index < 0 || index >= static_cast<int>(m_options.choices.size()))
        return std::nullopt;
    return m_options.choices[static_cast<size_t>(index)].value;
}

void LabeledDropdown::setSelected(const std::optional<QString>& value)
{
    m_quiet = true;
    m_field->setCurrentIndex(indexOfChoice(m_options.choices, value));
    m_quiet = false;
}

} // namespace tarlex::ui
