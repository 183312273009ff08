/*
 * Assembles a text field with a reveal button as its suffix and wires the button to the field's
 * line edit. The line edit's echo mode is the only record of whether the text is shown: a click
 * reads it, flips it and then sets glyph, tooltip and accessible name to match. No separate flag
 * exists that could drift from it.
 */
#include "ui/forms/password_field.h"

#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace tarlex::sync_screen {

ui::KTextField* makePasswordField(PasswordFieldOptions options, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* reveal = new QToolButton();
    // The name is derived from the field's: "pin" gives "pin-reveal".
    reveal->setObjectName(options.objectName + QStringLiteral("-reveal"));
    reveal->setAutoRaise(true);
    // Reachable by Tab, but a mouse click leaves the focus where it is, so typing can go on after
    // revealing.
    reveal->setFocusPolicy(Qt::TabFocus);
    reveal->setFont(ui::iconFont(20));
    // Glyph and texts start in the "show" state, in agreement with obscureText below.
    reveal->setText(ui::iconText(0xE0BA));
    reveal->setToolTip(l.syncShowPassword());
    reveal->setAccessibleName(l.syncShowPassword());
    // The callbacks are moved out of options, so they are empty afterwards; objectName is not
    // moved, as it is still read below.
    auto* field = new ui::KTextField({ .label = options.label,
                                         .initialValue = options.initialValue,
                                         .helperText = options.helperText,
                                         .validator = std::move(options.validator),
                                         .onChanged = std::move(options.onChanged),
                                         .onSubmitted = std::move(options.onSubmitted),
                                         .textInputAction = ui::TextInputAction::done,
                                         .keyboardType = ui::KeyboardType::visiblePassword,
                                         .autofillHints = options.autofillHints,
                                         .obscureText = true,
                                         .ltr = true,
                                         .prefixIcon = char32_t(0xE10B),
                                         .suffix = reveal },
        parent);
    field->setObjectName(options.objectName);
    // The handler lives as long as the button, its context object; the guarded pointer turns null
    // if the field is destroyed first.
    QPointer<ui::KTextField> guard(field);
    QObject::connect(reveal, &QToolButton::clicked, reveal, [guard, reveal] {
        if (!guard || !guard->lineEdit())
            return;
        QLineEdit* line = guard->lineEdit();
        // Taken before the flip: a click on hidden text has hidden true, sets Normal, and offers
        // glyph 0xE0BB with the hide text.
        const bool hidden = line->echoMode() == QLineEdit::Password;
        line->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        // Looked up at each click, not captured, so the texts come from the catalogue in force
        // then.
        const AppLocalizations texts = ui::catalogueOf(guard);
        reveal->setText(ui::iconText(hidden ? 0xE0BB : 0xE0BA));
        reveal->setToolTip(hidden ? texts.syncHidePassword() : texts.syncShowPassword());
        reveal->setAccessibleName(reveal->toolTip());
    });
    return field;
}

} // namespace tarlex::sync_screen
