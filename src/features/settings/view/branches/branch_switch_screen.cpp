/*
 * Leads the owner through a branch switch as a row of steps: look for blockers, prove identity
 * with a PIN or password, pick a branch, confirm, run. m_step holds the position, and rebuild()
 * replaces the whole page with the view sections() chooses for it, so a change of step sets the
 * state first and rebuilds afterwards. The secret is exchanged for a ticket, which carries the
 * branch list and is later passed to the switch itself. m_busy spans the requests and the confirm
 * dialog, and callbacks hold guarded pointers because the screen may close before they arrive.
 */
#include "features/settings/view/branches/branch_switch_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/repositories/store_models.h"
#include "features/settings/face/business_type_grid.h"
#include "features/settings/state/settings_ports.h"
#include "features/settings/view/hub/hub_icons.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_group.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::settings_branches {

namespace {

// The waiting, blocked and refused views share one height, so the page does not jump when one
// replaces another.
constexpr int kStateHeight = 360;

// Takes the child over from whatever parent it was built with; the box, and through it the child,
// then belongs to the given parent.
QWidget* stateBox(QWidget* child, QWidget& parent)
{
    auto* box = new QWidget(&parent);
    box->setFixedHeight(kStateHeight);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    child->setParent(box);
    layout->addWidget(child);
    return box;
}

QLabel* hintLabel(const QString& text, QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    QLabel* label
        = ui::plainTextLabel(text, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), &parent);
    label->setWordWrap(true);
    return label;
}

// Codes after which the ticket is of no use and the owner proves who they are again.
bool needsNewTicket(const QString& code)
{
    // The last two codes speak of the account and not of the ticket, yet they send the owner back
    // to the secret as well. Codes such as "branchUnknown" are not listed, so the ticket is kept
    // and another branch can be picked.
    return code == QLatin1String("branchTicketInvalid") || code == QLatin1String("branchTicketExpired")
        || code == QLatin1String("branchTicketUsed") || code == QLatin1String("branchOwnerOnly")
        || code == QLatin1String("branchNotCloud");
}

} // namespace

// Serves both failures of fetching the branches and failures of the switch. The codes are compared
// one by one, and one that matches none of them gets the general failure text.
QString branchSwitchErrorText(const AppLocalizations& l, const BranchSwitchFailure& failure)
{
    const QString& code = failure.code;
    if (code == QLatin1String(kSwitchOffline))
        return l.settingsBranchOffline();
    if (code == QLatin1String(kSwitchUploadFailed))
        return l.settingsBranchUploadFailed();
    if (code == QLatin1String(kSwitchOpenItems))
        return l.settingsBranchOpenItems();
    if (code == QLatin1String(kSwitchNewRejected))
        return l.settingsBranchNewRejected();
    if (code == QLatin1String("branchOwnerOnly"))
        return l.settingsBranchOwnerOnly();
    if (code == QLatin1String("branchSecretWrong"))
        return l.settingsBranchSecretWrong();
    // The waiting time is filled into the text: with 7 minutes in the failure it says 7, and
    // without a value it says 15.
    if (code == QLatin1String("branchSwitchRate"))
        return l.settingsBranchRate(static_cast<int>(failure.minutes.value_or(15)));
    if (code == QLatin1String("branchUnknown"))
        return l.settingsBranchUnknown();
    if (code == QLatin1String("branchNotCloud"))
        return l.settingsBranchNotCloud();
    if (code == QLatin1String("branchAlreadyCurrent"))
        return l.settingsBranchAlreadyCurrent();
    if (code == QLatin1String("branchTicketInvalid"))
        return l.settingsBranchTicketInvalid();
    if (code == QLatin1String("branchTicketExpired"))
        return l.settingsBranchTicketExpired();
    if (code == QLatin1String("branchTicketUsed"))
        return l.settingsBranchTicketUsed();
    return l.settingsBranchFailed();
}

// A service can be passed in; otherwise one is built on the container's settings ports. It is
// shared because runSwitch() gives its callback a copy, which keeps the service alive when the
// screen closes during a switch.
BranchSwitchScreen::BranchSwitchScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent,
    std::shared_ptr<BranchSwitchService> service)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_service(service ? std::move(service)
                        : std::make_shared<BranchSwitchService>(store_settings::settingsPorts(container)))
{
    setObjectName(QStringLiteral("branch-switch-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container,
        [this] {
            // The session changes under a running switch when it ends; the step views stay.
            if (m_step != Step::working)
                rebuild();
        },
        this);
    m_subscriber->watch(app_state::sessionProvider);
    // The page is drawn even when the switch is not allowed, as sections() then explains why. Only
    // an allowed session goes on to the check, which draws the page again in its loading state.
    rebuild();
    if (allowed())
        check();
}

BranchSwitchScreen::~BranchSwitchScreen() = default;

// Reads the session anew at each call, so a change of mode, user or role takes effect at the next
// rebuild. All three conditions must hold: cloud mode, a signed-in user and the owner role.
bool BranchSwitchScreen::allowed() const
{
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    return session.appMode == QStringLiteral("cloud") && session.user && session.user->role == QStringLiteral("OWNER");
}

void BranchSwitchScreen::check()
{
    m_step = Step::checking;
    m_error.clear();
    // The loading view is drawn before the service is asked, so that even an immediate answer is
    // drawn after it and not covered by it.
    rebuild();
    // Numbers the checks so that only the newest answer counts. When a second check starts before
    // the first has answered, m_checks is 2, and the answer carrying number 1 is dropped.
    const int checkNumber = ++m_checks;
    QPointer<BranchSwitchScreen> self(this);
    m_service->blocker([self, checkNumber](std::optional<BranchSwitchBlock> block) {
        if (!self || checkNumber != self->m_checks)
            return;
        const std::optional<MemberRow> member = store_settings::signedInMember(self->m_container);
        self->m_block = block;
        // Starts with the PIN pad only if the signed-in member has a PIN stored; otherwise the
        // password field comes first. This is just the starting choice, and toggleSecretMode() can
        // change it.
        self->m_pinMode = member && member->pinHash && !member->pinHash->isEmpty();
        self->m_step = block ? Step::blocked : Step::secret;
        self->rebuild();
    });
}

// Updates the widgets in place and does not rebuild, so the field keeps its text. The text is
// stored too, because a later rebuild creates the view from m_error. In PIN mode the pad shows the
// error and the label pointers are null; in password mode it is the other way round.
void BranchSwitchScreen::setError(const QString& error)
{
    m_error = error;
    if (m_pin)
        m_pin->setError(error);
    if (m_errorLabel && m_errorNote) {
        m_errorLabel->setText(error);
        m_errorNote->setVisible(!error.isEmpty());
        if (!error.isEmpty()) {
            // The label changes without taking focus, so assistive technology is told of the new
            // text explicitly.
            QAccessibleEvent event(m_errorLabel, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

// Used by both the pad and the password field. The pad passes a function that must hear the
// outcome, so every path calls it when it is set; the password field passes none and relies on
// setError() and the busy button.
void BranchSwitchScreen::submitSecret(const QString& secret, std::function<void(bool)> answer)
{
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    // An empty secret or a second submit during a request is turned down without a message and
    // without touching the request under way.
    if (!session.user || secret.isEmpty() || m_busy) {
        if (answer)
            answer(false);
        return;
    }
    m_busy = true;
    setError(QString());
    if (m_submit)
        m_submit->setBusy(true);
    if (m_toggle)
        m_toggle->setEnabled(false);
    QPointer<BranchSwitchScreen> self(this);
    m_service->fetchBranches(
        secret, session.user->userId, [self, answer](const std::variant<BranchTicket, BranchSwitchFailure>& result) {
            // The caller still gets its answer when the screen is gone; nothing else may be
            // touched here.
            if (!self) {
                if (answer)
                    answer(false);
                return;
            }
            self->m_busy = false;
            if (const auto* failure = std::get_if<BranchSwitchFailure>(&result)) {
                // The pointers are tested at this moment because they depend on the view: PIN mode
                // has no submit button, and a rebuild during the request has put new widgets in
                // their place.
                if (self->m_submit)
                    self->m_submit->setBusy(false);
                if (self->m_toggle)
                    self->m_toggle->setEnabled(true);
                self->setError(branchSwitchErrorText(ui::catalogueOf(self), *failure));
                if (answer)
                    answer(false);
                return;
            }
            // From here on the ticket stands for the secret, so the typed password is cleared and
            // not left in the field until the view goes.
            if (self->m_password)
                self->m_password->setText(QString());
            // Ticket and step are set before the answer is given, so the delayed rebuild finds
            // both in place.
            self->m_ticket = std::get<BranchTicket>(result);
            self->m_step = Step::pick;
            if (answer)
                answer(true);
            // The PIN pad hears its answer before it goes with the step.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->rebuild();
            });
        });
}

// Blocked during a request, since its answer belongs to the view that sent the secret. The error
// is dropped because it concerned the other kind of secret.
void BranchSwitchScreen::toggleSecretMode()
{
    if (m_busy)
        return;
    m_pinMode = !m_pinMode;
    m_error.clear();
    if (m_password)
        m_password->setText(QString());
    rebuild();
}

void BranchSwitchScreen::choose(const QString& branchId)
{
    // Without a ticket there is no list to choose from. The busy flag keeps a second tap from
    // opening another dialog while one is open or a switch is running.
    if (!m_ticket || m_busy)
        return;
    const auto found = std::find_if(m_ticket->branches.begin(), m_ticket->branches.end(),
        [&](const BranchEntry& entry) { return entry.id == branchId; });
    if (found == m_ticket->branches.end() || found->current)
        return;
    // A copy, because the dialog answers later and the ticket holding the entry may have been
    // reset by then.
    const BranchEntry branch = *found;
    m_busy = true;
    // The number of rejected records shown in the dialog is the same one handed to the switch, so
    // the owner's consent covers exactly that count. With 0 the message stays at the plain
    // question; with 3 a second paragraph names the 3.
    const int rejected = m_service->rejectedCount();
    const AppLocalizations l = ui::catalogueOf(this);
    QString message = l.settingsBranchConfirm(branch.name);
    if (rejected > 0)
        message += QStringLiteral("\n\n") + l.settingsBranchRejected(rejected);
    QPointer<BranchSwitchScreen> self(this);
    ui::showConfirmDialog(this,
        { .title = l.settingsBranchConfirmTitle(branch.name),
            .confirmLabel = l.settingsBranchConfirmButton(),
            .message = message },
        [self, branch, rejected](bool confirmed) {
            if (!self)
                return;
            if (!confirmed) {
                // Cancelling is the only place where the dialog frees the screen again. After a
                // confirmation m_busy stays set until runSwitch() gets a failure.
                self->m_busy = false;
                return;
            }
            self->runSwitch(branch, rejected);
        });
}

// Called from choose() with m_busy already set. Moving to the working step first also stops the
// session subscriber from rebuilding while the switch changes the session.
void BranchSwitchScreen::runSwitch(const BranchEntry& branch, int rejected)
{
    m_step = Step::working;
    m_error.clear();
    rebuild();
    QPointer<BranchSwitchScreen> self(this);
    // Router, window and service are captured apart from the screen, because a switch that
    // succeeds has to be completed even if the screen has closed meanwhile. The first two are
    // guarded, as they may go as well.
    QPointer<app_state::Router> router = m_router;
    QPointer<QWidget> window = this->window();
    const std::shared_ptr<BranchSwitchService> service = m_service;
    // Copied out because the call needs the text itself, whatever happens to m_ticket afterwards.
    const QString ticket = m_ticket ? m_ticket->ticket : QString();
    service->run(rejected, branch.id, ticket,
        [self, router, window, service, branch](const std::variant<BranchSwitchDone, BranchSwitchFailure>& result) {
            if (const auto* done = std::get_if<BranchSwitchDone>(&result)) {
                // This branch does not use the screen at all. The message is prepared first, then
                // the router leaves for the settings, then the service finishes the switch, and
                // the notice is shown last on the window, which does not go away with the screen.
                const QString message
                    = window ? ui::catalogueOf(window).settingsBranchDone(done->registration.storeName) : QString();
                if (router)
                    router->go(app_state::Routes::settings());
                service->finish(*done);
                if (window)
                    ui::showNotice(window, message, ui::NoticeKind::success);
                return;
            }
            // A failure matters only to a screen that is still there to show it.
            if (!self)
                return;
            const BranchSwitchFailure& failure = std::get<BranchSwitchFailure>(result);
            self->m_busy = false;
            self->m_error = branchSwitchErrorText(ui::catalogueOf(self), failure);
            // Decides where the owner lands. A spent or refused ticket leads back to the secret,
            // open items lead to the blocked view, and anything else returns to the list with the
            // error above it.
            if (needsNewTicket(failure.code)) {
                self->m_ticket.reset();
                self->m_step = Step::secret;
            } else if (failure.code == QLatin1String(kSwitchOpenItems)) {
                // The blocked view offers a new check, and a check that passes leads to the
                // secret, so the old ticket is not kept.
                self->m_ticket.reset();
                self->m_block = BranchSwitchBlock::openItems;
                self->m_step = Step::blocked;
            } else {
                // The ticket stays, so the owner can try again or pick another branch without
                // entering the secret once more.
                self->m_step = Step::pick;
            }
            self->rebuild();
            // More records were refused during the upload: the owner confirms the new count.
            if (failure.code == QLatin1String(kSwitchNewRejected))
                self->choose(branch.id);
        });
}

void BranchSwitchScreen::changeEvent(QEvent* event)
{
    // Texts are read from the catalogue when a view is built, so a new language or direction needs
    // a new page. The step, the error and the ticket are kept in members, and the same step is
    // drawn again.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

void BranchSwitchScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    if (m_page) {
        // The call can come from a button inside this page, such as the one that toggles the
        // secret, so the old page is retired and not deleted while its handler is still running.
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    m_page = new ui::SettingsPage(
        { .title = l.settingsSwitchBranch(),
            .subtitle = l.settingsSwitchBranchHint(),
            .children = [this](QWidget& parent, const ui::KPageLayout&) { return sections(parent); },
            .storageKey = QStringLiteral("branch-switch-screen") },
        this);
    layout()->addWidget(m_page);
}

std::vector<QWidget*> BranchSwitchScreen::sections(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    // Permission comes before the step: an owner who loses the role halfway sees the explanation
    // at the next rebuild, whichever step was reached.
    if (!allowed()) {
        // Picks between two reasons. Outside cloud mode the text says so; in cloud mode the user
        // is missing or is not the owner, and both get the owner text.
        const bool cloud = m_container.read(app_state::sessionProvider).appMode == QStringLiteral("cloud");
        auto* empty
            = new ui::EmptyState({ .icon = settings_hub::icons::branch.codePoint,
                                     .message = cloud ? l.settingsBranchOwnerOnly() : l.settingsBranchNotCloud() },
                &parent);
        empty->setObjectName(QStringLiteral("branch-not-allowed"));
        return { stateBox(empty, parent) };
    }
    switch (m_step) {
    case Step::checking: {
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300), &parent);
        loading->setObjectName(QStringLiteral("branch-checking"));
        return { stateBox(loading, parent) };
    }
    case Step::blocked: {
        // Everything other than offline is shown as open items, so a new kind of block would need
        // its own text and icon here.
        const bool offline = m_block == BranchSwitchBlock::offline;
        auto* blocked = new ui::EmptyState(
            { .icon = offline ? settings_hub::icons::offline.codePoint : settings_hub::icons::warning.codePoint,
                .message = offline ? l.settingsBranchOffline() : l.settingsBranchOpenItems(),
                .actionLabel = l.commonRetry(),
                .onAction = [this] { check(); } },
            &parent);
        blocked->setObjectName(QStringLiteral("branch-blocked"));
        return { stateBox(blocked, parent) };
    }
    case Step::secret:
        return { secretView(parent) };
    case Step::pick:
        return { pickView(parent) };
    case Step::working: {
        auto* working = new ui::LoadingView(l.settingsBranchWorking(), std::chrono::milliseconds(0), &parent);
        working->setObjectName(QStringLiteral("branch-working"));
        return { stateBox(working, parent) };
    }
    }
    // Reached only by a step the switch does not name; the page then has no sections.
    return {};
}

QWidget* BranchSwitchScreen::secretView(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* view = new QWidget(&parent);
    view->setObjectName(QStringLiteral("branch-secret"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // These still point at widgets of the page being replaced. Clearing them first means that
    // setError() and submitSecret() see only what the current mode creates below.
    m_pin = nullptr;
    m_password = nullptr;
    m_errorLabel = nullptr;
    m_errorNote = nullptr;
    m_submit = nullptr;
    if (m_pinMode) {
        column->addWidget(hintLabel(l.settingsBranchPinHint(), *view));
        QPointer<BranchSwitchScreen> self(this);
        // The pad waits for an answer to each PIN, so one is given even when the screen no longer
        // exists.
        m_pin = new ui::PinPad({ .onSubmit =
                                       [self](const QString& pin, std::function<void(bool)> answer) {
                                           if (self)
                                               self->submitSecret(pin, std::move(answer));
                                           else
                                               answer(false);
                                       },
                                   .onChanged =
                                       [self](const QString&) {
                                           // The first change after an error removes the message;
                                           // without an error there is nothing to update.
                                           if (self && !self->m_error.isEmpty())
                                               self->setError(QString());
                                       },
                                   .title = l.settingsBranchPin(),
                                   .error = m_error },
            view);
        m_pin->setObjectName(QStringLiteral("branch-pin"));
        column->addWidget(m_pin, 0, Qt::AlignHCenter);
    } else {
        QLabel* title = ui::plainTextLabel(l.settingsBranchPin(), theme.text().titleMedium, view);
        column->addWidget(title);
        QLabel* hint = hintLabel(l.settingsBranchNoPinHint(), *view);
        hint->setObjectName(QStringLiteral("branch-no-pin-hint"));
        column->addWidget(hint);
        QPointer<BranchSwitchScreen> self(this);
        m_password = new ui::KTextField({ .label = l.settingsBranchPassword(),
                                            .onSubmitted =
                                                [self](const QString& text) {
                                                    if (self)
                                                        self->submitSecret(text);
                                                },
                                            .textInputAction = ui::TextInputAction::done,
                                            .obscureText = true,
                                            .ltr = true,
                                            .autofocus = true,
                                            .maxLength = 200 },
            view);
        m_password->setObjectName(QStringLiteral("branch-password"));
        column->addWidget(m_password);
        // The note is created even without an error and merely hidden, so setError() can show it
        // later without a rebuild that would empty the password field.
        m_errorNote = new QWidget(view);
        m_errorNote->setObjectName(QStringLiteral("branch-error"));
        auto* note = new QVBoxLayout(m_errorNote);
        note->setContentsMargins(0, 0, 0, 0);
        m_errorLabel
            = ui::plainTextLabel(m_error, theme.text().bodyMedium.withColor(theme.palette().danger), m_errorNote);
        m_errorLabel->setWordWrap(true);
        note->addWidget(m_errorLabel);
        m_errorNote->setVisible(!m_error.isEmpty());
        column->addWidget(m_errorNote);
        // The busy state is taken from m_busy because a language change can rebuild the view
        // during a request; the new button then still shows it. The toggle below is disabled for
        // the same reason.
        m_submit = new ui::AppButton({ .label = l.commonNext(),
                                         .onPressed =
                                             [self] {
                                                 if (self && self->m_password)
                                                     self->submitSecret(self->m_password->text());
                                             },
                                         .busy = m_busy },
            view);
        m_submit->setObjectName(QStringLiteral("branch-password-submit"));
        column->addWidget(m_submit, 0, Qt::AlignLeading);
    }
    // The label names the mode a press would switch to, not the one in use.
    m_toggle = new ui::AppButton({ .label = m_pinMode ? l.settingsBranchUsePassword() : l.settingsBranchUsePin(),
                                     .onPressed = [this] { toggleSecretMode(); },
                                     .variant = ui::AppButtonVariant::tertiary },
        view);
    m_toggle->setObjectName(QStringLiteral("branch-toggle-secret"));
    m_toggle->setEnabled(!m_busy);
    column->addWidget(m_toggle, 0, Qt::AlignHCenter);
    return view;
}

QWidget* BranchSwitchScreen::pickView(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* view = new QWidget(&parent);
    view->setObjectName(QStringLiteral("branch-pick"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // None of the widgets of the secret step exist in this view. With the pointers cleared, a late
    // setError() changes only the stored text.
    m_pin = nullptr;
    m_password = nullptr;
    m_submit = nullptr;
    m_toggle = nullptr;
    m_errorLabel = nullptr;
    m_errorNote = nullptr;
    if (!m_error.isEmpty()) {
        auto* error = new ui::DangerNote(settings_hub::icons::error.codePoint, m_error, view);
        error->setObjectName(QStringLiteral("branch-error"));
        column->addWidget(error);
    }
    std::vector<QWidget*> tiles;
    bool other = false;
    // The loop runs over a copy of the list, which is empty without a ticket.
    for (const BranchEntry& branch : m_ticket ? m_ticket->branches : std::vector<BranchEntry> {}) {
        QWidget* badge = nullptr;
        if (branch.current)
            badge = new ui::StatusBadge(ui::StatusTone::info, l.settingsBranchCurrent(), std::nullopt, view);
        else
            other = true;
        // The handler keeps the id alone, and choose() looks the entry up again in the ticket that
        // is valid at the time of the tap.
        const QString id = branch.id;
        // The current branch carries a badge and gets an empty onTap; choose() refuses it as well,
        // so the rule does not rest on the tile alone.
        auto* tile = new ui::SettingsTile(
            { .icon = ui::businessTypeIcon(branch.businessTypeKey),
                .title = branch.name,
                .badge = badge,
                .onTap = branch.current ? std::function<void()>() : std::function<void()>([this, id] { choose(id); }) },
            view);
        tile->setObjectName(QStringLiteral("branch-") + branch.id);
        tiles.push_back(tile);
    }
    auto* group = new ui::SettingsGroup(l.settingsBranchPick(), std::move(tiles), view);
    column->addWidget(group);
    // Shown when no entry differs from the current branch. With one current branch the hint
    // appears under the list; a second branch sets the flag and the hint is left out.
    if (!other) {
        QLabel* only = ui::plainTextLabel(
            l.settingsBranchOnlyOne(), theme.text().bodyMedium.withColor(theme.palette().info), view);
        only->setWordWrap(true);
        only->setObjectName(QStringLiteral("branch-only-one"));
        column->addWidget(only);
    }
    return view;
}

} // namespace tarlex::settings_branches
