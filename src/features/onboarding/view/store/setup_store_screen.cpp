/*
 * Shows the local shop set-up one page at a time and swaps the page whenever the flow object
 * reports a change. The flow holds the current step, the store values and the owner's name, and
 * the pages are built from it, so a page can be dropped and made again. A button calls the flow,
 * and the flow's changed hook leads back to showStep, which picks the next page. The created hook
 * leaves for the start guide, while the page for an existing shop leaves for the lock screen; both
 * go through m_go.
 */
#include "features/onboarding/view/store/setup_store_screen.h"

#include "app_state/router/routes.h"
#include "features/backup/face/backup_flows.h"
#include "features/onboarding/flow/setup_store_flow.h"
#include "features/onboarding/view/frame/onboarding_scaffold.h"
#include "features/onboarding/view/frame/pin_setup_view.h"
#include "features/onboarding/view/store/store_form.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/inline_alert.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::onboarding {

namespace {

// The page body, made first so that its parts find the theme and catalogue of the screen.
QWidget* newBody(QWidget* screen)
{
    auto* body = new QWidget(screen);
    auto* column = new QVBoxLayout(body);
    // The column adds no space of its own, so the gaps passed to stackParts are the whole spacing.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return body;
}

// Fills a body made by newBody from top to bottom and returns it, so the call can sit inside a
// scaffold's arguments. The cast is unchecked and relies on newBody's QVBoxLayout. The number
// beside each part is the gap below it: { form, 24 }, { hint, 12 }, { restore, 0 } puts 24 pixels
// under the form, 12 under the hint and none under the button.
QWidget* stackParts(QWidget* body, std::initializer_list<std::pair<QWidget*, int>> parts)
{
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    for (const auto& [widget, gapAfter] : parts) {
        column->addWidget(widget);
        if (gapAfter > 0)
            column->addSpacing(gapAfter);
    }
    return body;
}

} // namespace

SetupStoreScreen::SetupStoreScreen(
    state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_go(std::move(go))
{
    setObjectName(QStringLiteral("setup-store-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Becomes null when the screen is destroyed; the changed and created hooks test it and then do
    // nothing.
    QPointer<SetupStoreScreen> self(this);
    m_flow = std::make_unique<SetupStoreFlow>(onboardingPorts(container),
        SetupStoreFlow::Hooks { .changed =
                                    [self] {
                                        if (self)
                                            self->showStep();
                                    },
            .created =
                [self] {
                    if (self)
                        self->m_go(app_state::Routes::startGuide().toString());
                },
            .language =
                [self] {
                    const AppLocalizations l = ui::catalogueOf(self.data());
                    return std::pair { l.localeName(), l.onboardingTerminalName() };
                } });
    // The first page is built by hand, and only now, because showStep reads m_flow and that is not
    // set until make_unique has returned.
    showStep();
}

// Defined here because the header only forward-declares SetupStoreFlow, and unique_ptr needs the
// complete type to delete it.
SetupStoreScreen::~SetupStoreScreen() = default;

// The total is fixed at 3 for the store, owner and PIN pages; the creating, failed and exists
// pages show no step label. Another numbered page means changing this 3 as well as the numbers
// passed in.
QString SetupStoreScreen::stepOf(int step) const
{
    return ui::catalogueOf(this).onboardingStepOf(QString::number(step), QStringLiteral("3"));
}

// Replaces the current page with a new one for the flow's step. Nothing is kept in the old
// widgets, so whatever must survive the swap has to be in the flow first.
void SetupStoreScreen::showStep()
{
    // Back on the owner page does not store the name itself, so the typed text is saved here
    // before the field goes. The pointer is then cleared, and only ownerStep sets it again.
    if (m_owner)
        m_flow->setOwnerName(m_owner->text());
    m_owner = nullptr;
    if (m_page) {
        ui::retireFromLayout(*layout(), m_page);
    }
    switch (m_flow->step()) {
    case SetupStep::store:
        m_page = storeStep();
        break;
    case SetupStep::owner:
        m_page = ownerStep();
        break;
    case SetupStep::pin:
        m_page = pinStep();
        break;
    case SetupStep::creating:
        m_page = creatingStep();
        break;
    case SetupStep::failed:
        m_page = failedStep();
        break;
    case SetupStep::exists:
        m_page = existsStep();
        break;
    }
    // The name ends in the enum's number, so reordering SetupStep renames the pages for whatever
    // looks them up.
    m_page->setObjectName(QStringLiteral("setup-step-") + QString::number(int(m_flow->step())));
    layout()->addWidget(m_page);
    // A child made under an already visible parent starts hidden, so the page is shown explicitly.
    m_page->QWidget::show();
}

QWidget* SetupStoreScreen::storeStep()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QWidget* page = newBody(this);
    // The form starts from the flow's values, so coming back to this page shows what was submitted
    // before.
    auto* form = new StoreForm(
        m_flow->values(), [this](const StoreFormValues& values) { m_flow->submitStore(values); }, page);
    QLabel* hint = ui::plainTextLabel(
        l.backupOnboardingHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), page);
    hint->setWordWrap(true);
    auto* restore
        = new ui::AppButton({ .label = l.backupOnboardingRestore(),
                                .onPressed = [this] { backup::pickAndRestore(this, m_container, { .go = m_go }); },
                                .variant = ui::AppButtonVariant::secondary,
                                .expand = true },
            page);
    restore->setObjectName(QStringLiteral("setup-restore"));
    QWidget* body = stackParts(page, { { form, 24 }, { hint, 12 }, { restore, 0 } });
    return new OnboardingScaffold({ .title = l.onboardingStoreTitle(),
                                      .subtitle = l.onboardingStoreSubtitle(),
                                      .stepLabel = stepOf(1),
                                      .maxWidth = 560,
                                      .card = true },
        body, this);
}

QWidget* SetupStoreScreen::ownerStep()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // Shared by the Next button and the Return key, so both validate in the same way. The name is
    // stored before submitOwner, so the flow has the latest text when it moves on.
    const auto advance = [this] {
        if (!m_owner || !m_owner->validate())
            return;
        m_flow->setOwnerName(m_owner->text());
        m_flow->submitOwner();
    };
    QWidget* page = newBody(this);
    m_owner = new ui::KTextField({ .label = l.onboardingOwnerName(),
                                     .initialValue = m_flow->ownerName(),
                                     .validator = [l](const QString& text) -> std::optional<QString> {
                                         // A name of spaces alone counts as missing. The text is
                                         // stored as typed, and the PIN page asks the flow for the
                                         // trimmed form.
                                         if (text.trimmed().isEmpty())
                                             return l.accountNameRequired();
                                         return std::nullopt;
                                     },
                                     .onSubmitted = [advance](const QString&) { advance(); },
                                     .textInputAction = ui::TextInputAction::done,
                                     .keyboardType = ui::KeyboardType::name,
                                     .autofillHints = { QStringLiteral("name") },
                                     .autofocus = true },
        page);
    m_owner->setObjectName(QStringLiteral("setup-owner-name"));
    auto* next = new ui::AppButton({ .label = l.commonNext(), .onPressed = advance, .expand = true }, page);
    next->setObjectName(QStringLiteral("setup-owner-next"));
    ui::KTextField* owner = m_owner;
    QWidget* body = stackParts(page, { { owner, 32 }, { next, 0 } });
    return new OnboardingScaffold({ .title = l.onboardingOwnerTitle(),
                                      .subtitle = l.onboardingOwnerText(),
                                      .onBack = [this] { m_flow->back(); },
                                      .stepLabel = stepOf(2),
                                      .maxWidth = 560,
                                      .card = true },
        body, this);
}

QWidget* SetupStoreScreen::pinStep()
{
    const AppLocalizations l = ui::catalogueOf(this);
    QWidget* page = newBody(this);
    // The view hands over the entered PIN with an answer callback, which is moved on to the flow;
    // the flow reports back to the view through that bool. The skip button below takes the other
    // way to creation, without a PIN.
    auto* pin = new PinSetupView(
        { .onPin = [this](const QString& entered,
                       std::function<void(bool)> answer) { m_flow->createWithPin(entered, std::move(answer)); },
            .name = m_flow->trimmedOwnerName() },
        page);
    QWidget* skip = makeSkipPinButton([this] { m_flow->createWithoutPin(); }, {}, page);
    QWidget* body = stackParts(page, { { pin, 16 }, { skip, 0 } });
    return new OnboardingScaffold({ .title = l.onboardingPinTitle(),
                                      .subtitle = l.onboardingPinText(),
                                      .onBack = [this] { m_flow->back(); },
                                      .stepLabel = stepOf(3),
                                      .maxWidth = 560,
                                      .card = true,
                                      .centered = true },
        body, this);
}

// Has no scaffold and so no Back button: the user cannot step away from here while the shop is
// being made.
QWidget* SetupStoreScreen::creatingStep()
{
    return new ui::LoadingView(ui::catalogueOf(this).onboardingStoreCreating(), std::chrono::milliseconds(0), this);
}

QWidget* SetupStoreScreen::failedStep()
{
    const AppLocalizations l = ui::catalogueOf(this);
    QWidget* page = newBody(this);
    // Two ways out: the error view's action retries the creation, and the scaffold's Back returns
    // to the flow's earlier step.
    auto* error = new ui::ErrorView(
        l.onboardingStoreFailed(), {}, [this] { m_flow->retry(); }, page);
    error->setObjectName(QStringLiteral("setup-failed"));
    return new OnboardingScaffold(
        { .title = l.onboardingStoreTitle(), .onBack = [this] { m_flow->back(); }, .maxWidth = 560, .card = true },
        stackParts(page, { { error, 0 } }), this);
}

QWidget* SetupStoreScreen::existsStep()
{
    const AppLocalizations l = ui::catalogueOf(this);
    QWidget* page = newBody(this);
    auto* alert = new ui::InlineAlert({ .tone = ui::StatusTone::info, .message = l.onboardingStoreExists() }, page);
    alert->setObjectName(QStringLiteral("setup-exists"));
    // The only control on this page. It does not touch the flow, and no Back is offered.
    auto* next = new ui::AppButton({ .label = l.commonNext(),
                                       .onPressed = [this] { m_go(app_state::Routes::lock().toString()); },
                                       .expand = true },
        page);
    next->setObjectName(QStringLiteral("setup-exists-next"));
    return new OnboardingScaffold({ .title = l.onboardingStoreTitle(), .maxWidth = 560, .card = true },
        stackParts(page, { { alert, 24 }, { next, 0 } }), this);
}

} // namespace tarlex::onboarding
