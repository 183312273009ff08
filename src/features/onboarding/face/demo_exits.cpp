#include "features/onboarding/face/demo_exits.h"

#include "app_state/router/routes.h"
#include "features/onboarding/face/demo_bar.h"
#include "features/onboarding/flow/demo_mode.h"
#include "features/onboarding/state/onboarding_state.h"
#include "ui/catalogue.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/lock/lock_overlays.h"

#include <QLoggingCategory>
#include <QPointer>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(demoExitLog, "tarlex.onboarding.demo")

// Resets the demo for a flow that answers the user: a failure is logged and shown, never
// raised into the event loop.
bool resetForFlow(QWidget* context, state::ProviderContainer& container, bool forgetContact)
{
    try {
        return resetDemoWith(onboardingPorts(container), forgetContact);
    } catch (const std::exception& error) {
        qCWarning(demoExitLog) << "Demo nicht beendet:" << error.what();
        if (context)
            ui::showNotice(context, ui::catalogueOf(context).commonErrorGeneric(), ui::NoticeKind::error);
        return false;
    }
}

} // namespace

void confirmLeaveDemo(QWidget* context, state::ProviderContainer& container, DemoGo go)
{
    if (!context)
        return;
    const AppLocalizations texts = ui::catalogueOf(context);
    // The checkbox writes here; the dialog's answer reads it once, and it goes with the last
    // of the two to let go of it.
    auto forget = std::make_shared<bool>(false);
    QPointer<QWidget> alive(context);
    ui::showConfirmDialog(context,
        { .title = texts.onboardingLeaveDemoTitle(),
            .confirmLabel = texts.onboardingLeaveDemoConfirm(),
            .message = texts.onboardingLeaveDemoText(),
            .destructive = true,
            .extra = [forget](QWidget& parent) -> QWidget* { return new DemoForgetOption(forget, &parent); } },
        [alive, &container, forget, go](bool confirmed) {
            if (!confirmed || !alive)
                return;
            if (resetForFlow(alive, container, *forget) && go)
                go(app_state::Routes::welcome().toString());
        });
}

void createAccountFromDemo(QWidget* context, state::ProviderContainer& container, DemoGo go)
{
    if (!context)
        return;
    const AppLocalizations texts = ui::catalogueOf(context);
    QPointer<QWidget> alive(context);
    ui::showConfirmDialog(context,
        { .title = texts.demoStartCreateAccountTitle(),
            .confirmLabel = texts.demoStartCreateAccountConfirm(),
            .message = texts.demoStartCreateAccountText() },
        [alive, &container, go](bool confirmed) {
            if (!confirmed || !alive)
                return;
            // Nothing opened over the sample shop may write into the next one.
            if (QWidget* window = alive->window())
                lock::closeOverlaysForLock(*window);
            if (!resetForFlow(alive, container, false))
                return;
            container.notifier(cloudEntryProvider).set(CloudEntry::signUp);
            if (go)
                go(app_state::Routes::setupCloud().toString());
        });
}

} // namespace tarlex::onboarding
