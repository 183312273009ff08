#pragma once

// A drop-down list with its caption above and an optional helper text below, one element
// for screen readers. Its values are texts or none (the brand of a product, a kitchen
// station choice); choosing an entry hands that entry's value to the change callback.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace tarlex::ui {

struct DropdownChoice {
    std::optional<QString> value;
    QString label;

    friend bool operator==(const DropdownChoice&, const DropdownChoice&) = default;
};

struct LabeledDropdownOptions {
    QString caption {};
    std::optional<QString> selected {};
    std::vector<DropdownChoice> choices {};
    std::function<void(const std::optional<QString>&)> onChanged {};
    std::optional<QString> helperText {};
};

class LabeledDropdown final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabeledDropdown)

public:
    explicit LabeledDropdown(LabeledDropdownOptions options, QWidget* parent = nullptr);

    QComboBox* field() const { return m_field; }
    // The value of the entry shown; the first entry's when none matches the selected value.
    std::optional<QString> currentValue() const;
    // Shows the entry of the value without calling the change callback.
    void setSelected(const std::optional<QString>& value);
    const std::vector<DropdownChoice>& choices() const { return m_options.choices; }

private:
    LabeledDropdownOptions m_options;
    QComboBox* m_field = nullptr;
    QLabel* m_helper = nullptr;
    bool m_quiet = false;
};

} // namespace tarlex::ui
