/*
 * Turns the state of a shared CloudSetupController into one page at a time. Two triggers, the
 * controller's listener and a watch on cloudEntryProvider, both end in stateChanged, which
 * compares the phase and entry now with those last built. It then either refreshes the open form
 * in place, leaves the page alone or has rebuild replace it. Buttons on the pages call back into
 * the controller, whose next notice starts the round again. Once the phase is done, the screen
 * hands a route to the Go callback a single time.
 */
#include "features/onboarding/view/cloud/setup_cloud_screen.h"

#include "app_state/router/routes.h"
#include "core/state/provider_container.h"
#include "features/onboarding/flow/cloud_setup_controller.h"
#include "features/onboarding/view/cloud/cloud_login_form.h"
#include "features/onboarding/view/cloud/signup_form.h"
#include "features/onboarding/view/frame/choice_card.h"
#include "features/onboarding/view/frame/onboarding_scaffold.h"
#include "features/onboarding/view/frame/pin_setup_view.h"
#include "features/settings/face/business_type_grid.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/inline_alert.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/shell/brand_mark.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::onboarding {

SetupCloudScreen::SetupCloudScreen(state::ProviderContainer& container, Go go, QWidget* parent,
    std::function<OnboardingPorts(state::ProviderContainer&)> ports)
    : QWidget(parent)
    , m_container(container)
    , m_go(std::move(go))
{
    setObjectName(QStringLiteral("setup-cloud-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty `ports` function falls back to onboardingPorts; a caller that passes its own
    // decides what the controller works with.
    m_controller = std::make_shared<CloudSetupController>(ports ? ports(container) : onboardingPorts(container));
    QPointer<SetupCloudScreen> self(this);
    // The controller is shared with the forms, so it does not hold the screen itself: the guarded
    // pointer turns a late notice into a no-op.
    m_controller->setListener([self](const CloudSetupState&) {
        if (self)
            self->stateChanged();
    });
    // The choice between sign-in and sign-up lives in a provider outside the controller's state,
    // so it needs its own watch to swap the forms.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { stateChanged(); }, this);
    m_subscriber->watch(cloudEntryProvider);
    // Builds the first page at once, since neither trigger need fire before something changes.
    rebuild();
}

SetupCloudScreen::~SetupCloudScreen()
{
    // Child widgets such as the sign-up form hold the controller too and are deleted later, in
    // QWidget's destructor. Without the listener, nothing the controller does in between reaches
    // this half-destroyed screen.
    m_controller->setListener({});
}

// Decides how much of the screen has to change. Rebuilding a form would lose what was typed, so
// rebuild is the last resort, reached when the phase or the entry differs from what is shown, or
// when the page draws on state that changes within its phase.
void SetupCloudScreen::stateChanged()
{
    const CloudSetupState& state = m_controller->state();
    if (state.phase == CloudPhase::done) {
        // More notices may arrive while the queued call waits; m_left keeps them from navigating a
        // second time.
        if (!m_left && m_go) {
            m_left = true;
            const QString target
                = state.openGuide ? app_state::Routes::startGuide().toString() : app_state::Routes::home().toString();
            QPointer<SetupCloudScreen> self(this);
            // Navigating replaces this screen: leave after the controller's call has returned.
            QMetaObject::invokeMethod(
                this,
                [self, target] {
                    // The screen may be gone by the time the event loop gets here, and m_go with
                    // it.
                    if (self)
                        self->m_go(target);
                },
                Qt::QueuedConnection);
        }
    }
    const int phase = static_cast<int>(state.phase);
    const int entry = static_cast<int>(m_container.read(cloudEntryProvider));
    if (phase == m_shownPhase) {
        // Example: on the sign-up form a request starts, so busy turns true while phase and entry
        // stay the same. The form is refreshed, back is closed and the typed text survives. A
        // switch to sign-in changes the entry and falls through to rebuild.
        if (state.phase == CloudPhase::form && entry == m_shownEntry) {
            // The form keeps what was typed; only its alert and buttons follow the state, and
            // the way back is closed while a request runs.
            if (auto* login = dynamic_cast<CloudLoginForm*>(m_form.data()))
                login->refresh();
            else if (auto* signUp = dynamic_cast<SignupForm*>(m_form.data()))
                signUp->refresh();
            if (auto* scaffold = qobject_cast<OnboardingScaffold*>(m_page.data()))
                scaffold->setBackEnabled(!state.busy);
            return;
        }
        // These pages show nothing that changes within their phase, and a rebuild would restart
        // the PIN entry. The store list is left out on purpose of this test: its error, busy mark
        // and tap handlers are fixed when it is built, so it has to be built anew.
        if (state.phase == CloudPhase::syncing || state.phase == CloudPhase::pin || state.phase == CloudPhase::done)
            return;
    }
    rebuild();
}

// Replaces the whole page with the one for the current phase. It records phase and entry first, as
// stateChanged relies on them to describe what is on show.
void SetupCloudScreen::rebuild()
{
    const CloudSetupState& state = m_controller->state();
    const CloudEntry entry = m_container.read(cloudEntryProvider);
    m_shownPhase = static_cast<int>(state.phase);
    m_shownEntry = static_cast<int>(entry);
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    // Stays null outside the form phase, so stateChanged cannot refresh a form that belongs to a
    // retired page.
    m_form = nullptr;
    const AppLocalizations l = ui::catalogueOf(this);
    const auto toWelcome = [this] {
        // The step is set before navigating, so that the welcome page finds it when it opens.
        m_container.notifier(welcomeStepProvider).set(WelcomeStep::mode);
        if (m_go)
            m_go(app_state::Routes::welcome().toString());
    };
    // An empty function means no way back while a request runs.
    const std::function<void()> back = state.busy ? std::function<void()>() : std::function<void()>(toWelcome);
    switch (state.phase) {
    case CloudPhase::form:
        if (entry == CloudEntry::signUp) {
            auto* form = new SignupForm(m_container, m_controller, this);
            m_form = form;
            m_page = new OnboardingScaffold(
                { .title = l.onboardingCreateAccount(), .subtitle = l.onboardingSignupSubtitle(), .onBack = back },
                form, this);
        } else {
            auto* form = new CloudLoginForm(m_container, m_controller, this);
            m_form = form;
            m_page = new OnboardingScaffold(
                { .title = l.onboardingSignInTitle(), .subtitle = l.onboardingSignInSubtitle(), .onBack = back }, form,
                this);
        }
        break;
    // Back from here stays on this screen: the controller returns to the form phase, and its
    // notice brings the form up again.
    case CloudPhase::chooseStore:
        m_page = new OnboardingScaffold(
            { .title = l.onboardingChooseStoreTitle(),
                .subtitle = l.onboardingChooseStoreText(),
                .onBack = state.busy ? std::function<void()>()
                                     : std::function<void()>([this] { m_controller->backToForm(); }) },
            storeList(), this);
        break;
    // Leaving is queued, so the waiting page also fills the short time between done and the
    // navigation.
    case CloudPhase::syncing:
    case CloudPhase::done:
        m_page = syncProgress();
        break;
    // No onBack here or for the PIN; the buttons inside the page are the ways on.
    case CloudPhase::syncFailed:
        m_page = new OnboardingScaffold({ .title = l.onboardingSyncTitle() }, syncFailed(), this);
        break;
    case CloudPhase::pin:
        m_page = new OnboardingScaffold(
            { .title = l.onboardingPinTitle(), .subtitle = l.onboardingPinText(), .centered = true }, pinStep(), this);
        break;
    }
    // A phase added to the enum needs a case that sets m_page, because it is used here without a
    // check.
    m_page->setObjectName(QStringLiteral("setup-cloud-page"));
    layout()->addWidget(m_page);
}

QWidget* SetupCloudScreen::storeList()
{
    const CloudSetupState& state = m_controller->state();
    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("cloud-store-list"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (state.error)
        column->addWidget(makeCloudErrorAlert(*state.error, std::nullopt, {}, list));
    for (const StoreChoice& store : state.stores) {
        // Copied, because the tap comes after this loop and `store` refers into the controller's
        // list.
        const QString id = store.id;
        // While a store is being opened no card can be tapped, and the one whose id equals
        // pickingStoreId shows as busy.
        auto* card = new ChoiceCard(
            { .icon = ui::businessTypeIcon(store.businessTypeKey),
                .title = store.name,
                .subtitle = store.organizationName,
                .onTap = state.busy ? std::function<void()>()
                                    : std::function<void()>([this, id] { m_controller->chooseStore(id); }),
                .busy = state.pickingStoreId == id },
            list);
        card->setObjectName(QStringLiteral("cloud-store-") + id);
        column->addWidget(card);
    }
    return list;
}

QWidget* SetupCloudScreen::syncProgress()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    // Equal stretches above and below keep the column in the vertical middle.
    outer->addStretch(1);
    auto* column = new QWidget(page);
    column->setMaximumWidth(420);
    auto* inner = new QVBoxLayout(column);
    inner->setSpacing(16);
    inner->addWidget(new shell::BrandMark(64, {}, column), 0, Qt::AlignHCenter);
    inner->addWidget(new ui::LoadingView(QString(), std::chrono::milliseconds(0), column), 0, Qt::AlignHCenter);
    QLabel* title = ui::plainTextLabel(l.onboardingSyncTitle(), theme.text().titleLarge, column);
    title->setObjectName(QStringLiteral("cloud-sync-title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    inner->addWidget(title);
    QLabel* text = ui::plainTextLabel(
        l.onboardingSyncText(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), column);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // Title and text are joined, so that a screen reader on this label gives the whole message.
    text->setAccessibleName(l.onboardingSyncTitle() + QLatin1Char(' ') + l.onboardingSyncText());
    inner->addWidget(text);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return page;
}

QWidget* SetupCloudScreen::syncFailed()
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new ui::InlineAlert(
        { .tone = ui::StatusTone::warn, .message = l.onboardingSyncFailed(), .icon = 0xE1AF }, box));
    // Retry runs the first sync again, while the button below goes on without the data.
    auto* retry = new ui::AppButton({ .label = l.commonRetry(),
                                        .onPressed = [this] { m_controller->runFirstSync(); },
                                        .icon = char32_t(0xE145),
                                        .expand = true },
        box);
    retry->setObjectName(QStringLiteral("cloud-sync-retry"));
    column->addWidget(retry);
    auto* skip = new ui::AppButton({ .label = l.onboardingSyncSkip(),
                                       .onPressed = [this] { m_controller->continueWithoutData(); },
                                       .variant = ui::AppButtonVariant::tertiary },
        box);
    skip->setObjectName(QStringLiteral("cloud-sync-skip"));
    column->addWidget(skip, 0, Qt::AlignHCenter);
    return box;
}

QWidget* SetupCloudScreen::pinStep()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const CloudSetupState& state = m_controller->state();
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The PIN view's callback holds the controller weakly, so the view does not prolong its life.
    std::weak_ptr<CloudSetupController> weak = m_controller;
    column->addWidget(new PinSetupView({ .onPin =
                                               [weak](const QString& pin, std::function<void(bool)> answer) {
                                                   if (const auto controller = weak.lock())
                                                       controller->setPin(pin);
                                                   // The view gets its answer even when the controller
                                                   // is already gone, so it is not left waiting.
                                                   answer(true);
                                               },
                                           .name = state.registration ? state.registration->userName : QString() },
        box));
    column->addWidget(
        makeSkipPinButton([this] { m_controller->continueWithoutPin(); }, l.onboardingPinSkipHintCloud(), box));
    return box;
}

} // namespace tarlex::onboarding
