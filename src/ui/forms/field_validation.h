#pragma once

class QWidget;

namespace tarlex::ui {

// A field that takes part in the validation of the form around it.
class ValidatedField {
public:
    virtual ~ValidatedField() = default;
    // Runs the field's validator, shows or removes its error and tells whether it passed.
    virtual bool validate() = 0;

protected:
    ValidatedField() = default;
    ValidatedField(const ValidatedField&) = default;
    ValidatedField& operator=(const ValidatedField&) = default;
};

// Validates every field below `form` (all of them, so that each shows its error) and tells
// whether all passed.
bool validateForm(QWidget& form);

} // namespace tarlex::ui
