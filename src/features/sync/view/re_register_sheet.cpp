/*
 * Shows the form that signs a revoked device in again and turns the outcome into a banner or a
 * closed sheet. The button and the submit key of the password field both end in submit, which
 * validates, marks the form busy and hands the trimmed address and the password to the
 * registration. Its answer comes back through finished: a refusal is stored in m_failure and drawn
 * by rebuildBanner, while a success resumes syncing first and then closes the sheet with true.
 * showReRegisterSheet turns that value, or its absence, into the bool its caller hears.
 */
#include "features/sync/view/re_register_sheet.h"

#include "core/state/provider_container.h"
#include "features/sync/flow/sync_actions.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/inline_alert.h"
#include "ui/controls/notices.h"
#include "ui/controls/text_field.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/password_field.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tarlex::sync_screen {

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// error. The two general errors leave the switch and share the server text with any value outside
// the enum.
QString reRegisterErrorText(const AppLocalizations& l, ReRegisterError error)
{
    switch (error) {
    case ReRegisterError::invalidCredentials:
        return l.syncReErrCredentials();
    case ReRegisterError::roleNotAllowed:
        return l.syncReErrRole();
    case ReRegisterError::rateLimited:
        return l.syncReErrRate();
    case ReRegisterError::network:
        return l.syncReErrNetwork();
    case ReRegisterError::otherStore:
        return l.syncReErrOtherStore();
    case ReRegisterError::server:
    case ReRegisterError::unexpected:
        break;
    }
    return l.syncReErrServer();
}

// The sheet may be null, in which case a success only shows the notice. The banner starts hidden
// with an empty layout, since rebuildBanner expects that layout to exist.
ReRegisterForm::ReRegisterForm(state::ProviderContainer& container, ui::AdaptiveSheet* sheet, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_sheet(sheet)
{
    setObjectName(QStringLiteral("reregister-form"));
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QLabel* intro = ui::plainTextLabel(
        l.syncReRegisterText(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    m_banner = new QWidget(this);
    m_banner->setLayout(new QVBoxLayout());
    m_banner->layout()->setContentsMargins(0, 0, 0, 0);
    m_banner->hide();
    column->addWidget(m_banner);
    m_email = new ui::KTextField({ .label = l.syncEmail(),
                                     .validator = [this](const QString& text) -> std::optional<QString> {
                                         static const QRegularExpression kEmail(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
                                         if (kEmail.match(text.trimmed()).hasMatch())
                                             return std::nullopt;
                                         return ui::catalogueOf(this).syncEmailInvalid();
                                     },
                                     .textInputAction = ui::TextInputAction::next,
                                     .keyboardType = ui::KeyboardType::emailAddress,
                                     .autofillHints = { QStringLiteral("email") },
                                     .ltr = true,
                                     .prefixIcon = char32_t(0xE10F) },
        this);
    m_email->setObjectName(QStringLiteral("reregister-email"));
    column->addWidget(m_email);
    m_password = makePasswordField({ .label = l.syncPassword(),
                                       .validator = [this](const QString& text) -> std::optional<QString> {
                                           // Only an empty password is refused. It is not trimmed
                                           // here or in submit, because spaces can be part of a
                                           // password.
                                           if (!text.isEmpty())
                                               return std::nullopt;
                                           return ui::catalogueOf(this).commonValidationRequired();
                                       },
                                       .onSubmitted = [this](const QString&) { submit(); },
                                       .objectName = QStringLiteral("reregister-password") },
        this);
    column->addWidget(m_password);
    m_send = new ui::AppButton(
        { .label = l.syncReRegister(), .onPressed = [this] { submit(); }, .icon = char32_t(0xE10D), .expand = true },
        this);
    m_send->setObjectName(QStringLiteral("reregister-submit"));
    column->addWidget(m_send);
}

void ReRegisterForm::rebuildBanner()
{
    QLayout* layout = m_banner->layout();
    // The old alert goes at once, so a second refusal never stands beside the first.
    ui::clearLayout(*layout, ui::Retire::immediately);
    if (!m_failure) {
        m_banner->hide();
        return;
    }
    auto* alert = new ui::InlineAlert(
        { .tone = ui::StatusTone::danger, .message = reRegisterErrorText(ui::catalogueOf(this), m_failure->error) },
        m_banner);
    alert->setObjectName(QStringLiteral("reregister-error"));
    layout->addWidget(alert);
    m_banner->show();
}

void ReRegisterForm::submit()
{
    // The submit key reaches this method without passing the button, so the flag and not the
    // button's busy look prevents a second request.
    if (m_busy)
        return;
    if (!ui::validateForm(*this))
        return;
    // Set only after validation has passed; a form with a bad field would otherwise stay busy with
    // no answer to end it.
    m_busy = true;
    m_failure.reset();
    rebuildBanner();
    m_send->setBusy(true);
    const std::shared_ptr<DeviceReRegistration> registration = m_container.read(deviceReRegistrationProvider);
    // The sheet can be closed while the request runs, and the answer then finds a null pointer
    // instead of a deleted form.
    QPointer<ReRegisterForm> self(this);
    registration->run(m_email->text().trimmed(), m_password->text(), [self](const ReRegisterOutcome& outcome) {
        if (self)
            self->finished(outcome);
    });
}

void ReRegisterForm::finished(const ReRegisterOutcome& outcome)
{
    if (const auto* failed = std::get_if<ReRegisterFailed>(&outcome)) {
        // Only a refusal ends the busy state. After a success it stays on, so nothing can be sent
        // again while syncing resumes and the sheet closes.
        m_busy = false;
        m_failure = *failed;
        m_send->setBusy(false);
        rebuildBanner();
        return;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    const QString notice
        = std::get<ReRegistered>(outcome).costsRemoved ? l.syncReRegisteredCostsRemoved() : l.syncReRegistered();
    QPointer<QWidget> window = this->window();
    QPointer<ReRegisterForm> self(this);
    const SyncRunner runner = m_container.read(syncRunnerProvider);
    // The window is held apart from the form because closing the sheet may delete the form before
    // the notice is shown.
    const auto closeWith = [self, window, notice] {
        if (!self)
            return;
        if (self->m_sheet)
            self->m_sheet->close(QVariant(true));
        if (window)
            ui::showNotice(window, notice, ui::NoticeKind::success);
    };
    // Closing waits for resume to report back; without a resume function the sheet closes straight
    // away.
    if (runner.resume)
        runner.resume(closeWith);
    else
        closeWith();
}

void showReRegisterSheet(QWidget* context, state::ProviderContainer& container, std::function<void(bool)> done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    state::ProviderContainer* c = &container;
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(context,
        { .builder
            = [c](QWidget& parent, ui::AdaptiveSheet& s) -> QWidget* { return new ReRegisterForm(*c, &s, &parent); },
            .title = l.syncReRegisterTitle() },
        [done](std::optional<QVariant> value) {
            // A sheet dismissed without a value counts as false, the same as an explicit false.
            if (done)
                done(value && value->toBool());
        });
    // With no sheet there is no close to report, so the caller gets its answer here.
    if (!sheet && done)
        done(false);
}

} // namespace tarlex::sync_screen
