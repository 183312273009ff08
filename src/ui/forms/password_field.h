#pragma once

// A password input with the eye button that shows or hides what was typed. The text lives
// only in the field: nothing copies it beyond the form that owns the field.

#include "ui/controls/text_field.h"

#include <functional>

namespace tarlex::sync_screen {

struct PasswordFieldOptions {
    QString label {};
    QString helperText {};
    std::function<std::optional<QString>(const QString&)> validator {};
    std::function<void(const QString&)> onChanged {};
    std::function<void(const QString&)> onSubmitted {};
    QStringList autofillHints { QStringLiteral("password") };
    QString initialValue {};
    QString objectName {};
};

// The field and its reveal button ("<objectName>-reveal"); the reveal's tooltip follows the
// state: show while hidden, hide while shown.
ui::KTextField* makePasswordField(PasswordFieldOptions options, QWidget* parent);

} // namespace tarlex::sync_screen
