/*
 * Asks for a new PIN in two steps with one pad at a time. Whether a first entry is held decides
 * the step: it selects the pad's title and object name, and how a submitted PIN is treated. State
 * is therefore changed first and the pad rebuilt afterwards, because the new pad reads the entry
 * and the error while it is made.
 */
#include "ui/staff/pin_entry_flow.h"

#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/avatar.h"
#include "ui/controls/pin_pad.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::staff {

PinEntryFlow::PinEntryFlow(QString name, bool showName, PinEntryDone onDone, QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_showName(showName)
    , m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("pin-entry-flow"));
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ui::KAvatar(m_name, 48, false, std::nullopt, this), 0, Qt::AlignHCenter);
    if (m_showName) {
        column->addSpacing(8);
        QLabel* label = ui::plainTextLabel(m_name, theme.text().titleSmall, this);
        label->setObjectName(QStringLiteral("pin-entry-name"));
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label, 0, Qt::AlignHCenter);
    }
    column->addSpacing(16);
    m_padHolder = new QWidget(this);
    auto* holder = new QVBoxLayout(m_padHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_padHolder, 0, Qt::AlignHCenter);
    // The holder and its layout must exist by now, as the pad is placed in them.
    rebuildPad();
}

PinEntryFlow::~PinEntryFlow()
{
    // The first entry is not kept beyond the control.
    m_first.reset();
}

void PinEntryFlow::rebuildPad()
{
    // A fresh pad for each step, so the repeat step starts empty.
    if (m_pad) {
        // This can run inside the old pad's own onSubmit callback, by way of submit(), so deleting
        // the pad on the spot would destroy an object still in use.
        ui::retireWidget(m_pad);
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    QPointer<PinEntryFlow> self(this);
    m_pad = new ui::PinPad({ .onSubmit =
                                   [self](const QString& pin, std::function<void(bool)> answer) {
                                       if (!self) {
                                           // The pad gets its answer even when the flow is gone.
                                           answer(false);
                                           return;
                                       }
                                       self->submit(pin, std::move(answer));
                                   },
                               .onChanged =
                                   [self](const QString&) {
                                       // The first change after an error clears it, both here and
                                       // on the pad; later changes find it empty and do nothing.
                                       if (self && !self->m_error.isEmpty()) {
                                           self->m_error.clear();
                                           self->m_pad->setError(QString());
                                       }
                                   },
                               .title = m_first ? texts.staffPinRepeat() : texts.staffPinEnter(),
                               .error = m_error,
                               .minLength = 4,
                               .maxLength = 6,
                               .autofocus = true },
        m_padHolder);
    m_pad->setObjectName(m_first ? QStringLiteral("pin-entry-repeat") : QStringLiteral("pin-entry-enter"));
    m_padHolder->layout()->addWidget(m_pad);
    // False during construction, where only the pad's autofocus option applies.
    if (isVisible()) {
        m_pad->setFocus(Qt::OtherFocusReason);
    }
}

// Entering 1234 stores it and shows the repeat pad. Then 1235 drops the stored entry and returns
// to the first step with an error, while 1234 goes to m_onDone.
void PinEntryFlow::submit(const QString& pin, std::function<void(bool)> answer)
{
    if (!m_first) {
        m_first = pin;
        m_error.clear();
        // The answer belongs to the pad that submitted, so it is given before that pad is
        // replaced.
        answer(true);
        rebuildPad();
        return;
    }
    if (pin != *m_first) {
        m_first.reset();
        m_error = ui::catalogueOf(this).staffPinMismatch();
        answer(false);
        rebuildPad();
        return;
    }
    if (!m_onDone) {
        answer(false);
        return;
    }
    // The receiver may answer later, for instance after saving, when the flow may no longer exist.
    // The first entry is left in place, so a refused PIN can be repeated without starting over.
    QPointer<PinEntryFlow> self(this);
    m_onDone(pin, [self, answer](bool accepted, std::optional<QString> error) {
        if (self && error) {
            self->m_error = *error;
            if (self->m_pad) {
                self->m_pad->setError(*error);
            }
        }
        answer(accepted);
    });
}

} // namespace tarlex::staff
