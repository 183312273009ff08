/*
 * Finds the fields of a form by casting its descendant widgets, at any depth, to the validation
 * interface.
 */
#include "ui/forms/field_validation.h"

#include <QWidget>

namespace tarlex::ui {

bool validateForm(QWidget& form)
{
    bool valid = true;
    for (QWidget* child : form.findChildren<QWidget*>()) {
        if (auto* field = dynamic_cast<ValidatedField*>(child)) {
            // validate() stands left of && so that it still runs after an earlier field has
            // failed.
            valid = field->validate() && valid;
        }
    }
    return valid;
}

} // namespace tarlex::ui
