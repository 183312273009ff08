/*
 * Keeps its stage in m_first: empty while the first entry is typed, filled while the repetition is
 * awaited. makePad builds a pad for the current stage, the pad hands what it submits to submitted,
 * and submitted changes the stage and has makePad run again from the event loop. The error text
 * lives in the view rather than in the pad, so it outlasts the pad on which it arose.
 */
#include "features/onboarding/view/frame/pin_setup_view.h"

#include "features/onboarding/state/onboarding_state.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/pin_pad.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::onboarding {

PinSetupView::PinSetupView(PinSetupOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("pin-setup"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (!m_options.name.isEmpty()) {
        auto* avatar = new ui::KAvatar(m_options.name, 56, false, std::nullopt, this);
        avatar->setObjectName(QStringLiteral("pin-setup-avatar"));
        m_column->addWidget(avatar, 0, Qt::AlignHCenter);
        m_column->addSpacing(12);
    }
    makePad();
}

PinSetupView::~PinSetupView()
{
    if (m_first)
        m_first->fill(QLatin1Char('0'));
}

void PinSetupView::makePad()
{
    const AppLocalizations l = ui::catalogueOf(this);
    if (m_pad) {
        ui::retireFromLayout(*m_column, m_pad);
    }
    ui::PinPadOptions pad;
    // Title and error are read from the members now, so both must be settled before this call:
    // after a mismatch m_first is empty and the new pad asks for a first entry with the mismatch
    // text on it.
    pad.title = m_first ? l.staffPinRepeat() : l.onboardingPinEnter();
    pad.error = m_error;
    pad.onChanged = [this](const QString&) {
        if (!m_error.isEmpty()) {
            m_error.clear();
            m_pad->setError({});
        }
    };
    pad.onSubmit = [this](const QString& pin, std::function<void(bool)> answer) { submitted(pin, std::move(answer)); };
    m_pad = new ui::PinPad(std::move(pad), this);
    m_pad->setObjectName(m_first ? QStringLiteral("pin-setup-repeat") : QStringLiteral("pin-setup-first"));
    m_column->addWidget(m_pad, 0, Qt::AlignHCenter);
    // A child added to a parent already on screen starts hidden and has to be shown before it can
    // take the keys. During construction the view is not visible yet, so nothing is focused then.
    if (isVisible()) {
        m_pad->show();
        m_pad->setFocus(Qt::OtherFocusReason);
    }
}

void PinSetupView::submitted(const QString& pin, std::function<void(bool)> answer)
{
    const AppLocalizations l = ui::catalogueOf(this);
    if (!m_first) {
        if (isBuiltInDemoPin(pin)) {
            m_error = l.onboardingPinDemoRefused();
            m_pad->setError(m_error);
            answer(false);
            return;
        }
        m_first = pin;
        m_error.clear();
        answer(true);
        // The pad is replaced after it has taken the answer.
        QTimer::singleShot(0, this, [this] { makePad(); });
        return;
    }
    if (pin != *m_first) {
        m_first->fill(QLatin1Char('0'));
        m_first.reset();
        // Meant for the next pad: the present one gets just the refusal and is replaced on the
        // next turn of the event loop.
        m_error = l.staffPinMismatch();
        answer(false);
        QTimer::singleShot(0, this, [this] { makePad(); });
        return;
    }
    // Without a handler a matching PIN counts as taken.
    if (!m_options.onPin) {
        answer(true);
        return;
    }
    // m_first stays set, so if the handler refuses, the same pad waits for another entry, which
    // must still equal the first one.
    m_options.onPin(pin, std::move(answer));
}

QWidget* makeSkipPinButton(std::function<void()> onSkip, const QString& hint, QWidget* parent)
{
    auto* box = new QWidget(parent);
    const ui::TarlexTheme& theme = ui::themeOf(box);
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* button = new ui::AppButton({ .label = l.onboardingPinSkip(),
                                         .onPressed = std::move(onSkip),
                                         .variant = ui::AppButtonVariant::tertiary,
                                         .expand = true },
        box);
    button->setObjectName(QStringLiteral("onboarding-skip-pin"));
    column->addWidget(button);
    QLabel* text = ui::plainTextLabel(hint.isEmpty() ? l.onboardingPinSkipHint() : hint,
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    return box;
}

} // namespace tarlex::onboarding
