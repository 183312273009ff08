#pragma once

// The frame of every form sheet: a titled sheet with the form, a Cancel button and a submit
// button that stays busy while the form saves, closing with the form's result.

#include "ui/controls/sheet_submit.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::ui {

class AdaptiveSheet;

struct FormSheetOptions {
    QString title {};
    QString submitLabel {};
    std::optional<char32_t> submitIcon {};
    // Builds the form as a child of `parent`; the form registers its save action.
    std::function<QWidget*(QWidget& parent, SheetSubmit& submit)> builder {};
};

// Opens the sheet over the window of `context`; `done` gets the save action's result, or
// nothing when the sheet was cancelled or dismissed. The submit button is "form-save", the
// cancel button "form-cancel".
AdaptiveSheet* showFormSheet(
    const QWidget* context, FormSheetOptions options, std::function<void(std::optional<QVariant>)> done = {});

// Presses the submit button of the form sheet that holds `form`, as Return in the form's last
// field does; nothing when `form` is in no form sheet.
void pressFormSheetSave(QWidget* form);

} // namespace tarlex::ui
