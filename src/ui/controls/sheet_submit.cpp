/*
 * Guards a form's action with a busy flag that the button mirrors. A press goes through submit to
 * run, which refuses while busy or without an action, and each flag change is passed on as
 * changed.
 */
#include "ui/controls/sheet_submit.h"

#include "ui/controls/app_button.h"

#include <QPointer>

namespace tarlex::ui {

SheetSubmit::SheetSubmit(QObject* parent)
    : QObject(parent)
{
    connect(&m_busy, &BoolNotifier::changed, this, [this](bool) { Q_EMIT changed(); });
}

void SheetSubmit::setSubmitAction(SubmitAction action)
{
    if (!action) {
        m_action = {};
        return;
    }
    // The wrapper returns an empty QVariant, so run still yields a value and not the nullopt of a
    // refused run.
    m_action = [action = std::move(action)]() -> std::optional<QVariant> {
        action();
        return QVariant();
    };
}

std::optional<QVariant> SheetSubmit::run()
{
    if (m_busy.value() || !m_action)
        return std::nullopt;
    m_busy.setValue(true);
    // Idle again whether the action returns or throws; the action is copied so that it may
    // replace itself while it runs.
    struct Idle {
        BoolNotifier& busy;
        ~Idle() { busy.setValue(false); }
    } idle { m_busy };
    const Action action = m_action;
    return action();
}

void SheetSubmit::submit()
{
    run();
}

AppButton* SheetSubmit::button(QWidget& parent, std::optional<char32_t> icon, const QString& label)
{
    AppButtonOptions options;
    options.label = label;
    options.icon = icon;
    options.busy = busy();
    // The button belongs to another parent and may outlive this object; a press then does nothing.
    QPointer<SheetSubmit> self(this);
    options.onPressed = [self] {
        if (self)
            self->submit();
    };
    auto* button = new AppButton(std::move(options), &parent);
    // With the button as context, the connection ends when the button is destroyed.
    connect(&m_busy, &BoolNotifier::changed, button, [button](bool value) { button->setBusy(value); });
    return button;
}

} // namespace tarlex::ui
