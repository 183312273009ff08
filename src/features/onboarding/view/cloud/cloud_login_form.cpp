/*
 * Signs a user in to the cloud and shows how the attempt went. Submitting checks the fields,
 * stores the typed server address, waits for the device description and then hands the request to
 * the shared CloudSetupController. The outcome comes back as that controller's state, which
 * refresh turns into the alert, the buttons and the focus. During a rate-limit wait a RetryTicker
 * calls refresh each second, so the countdown and the release of the button need no event from the
 * controller. The free functions hold no state of the form and take what they need as arguments.
 */
#include "features/onboarding/view/cloud/cloud_login_form.h"

#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/cloud/server_url.h"
#include "data/device/device_info.h"
#include "data/providers/data_providers.h"
#include "features/onboarding/flow/cloud_setup_controller.h"
#include "features/onboarding/state/external_actions.h"
#include "features/onboarding/state/signup_checks.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/inline_alert.h"
#include "ui/controls/notices.h"
#include "ui/controls/text_field.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/password_field.h"

#include <QVBoxLayout>

#include <array>

namespace tarlex::onboarding {

QString passwordProblemText(const AppLocalizations& l, const std::optional<QString>& reason)
{
    if (reason == QStringLiteral("passwordTooLong"))
        return l.onboardingPasswordTooLong();
    // Any other reason, or none at all, ends here with the minimum of 8 characters.
    return l.onboardingPasswordTooShort(8);
}

QUrl webPageUri(const QUrl& base, const QString& languageCode)
{
    QUrl page = base;
    QString path = base.path();
    // A path of "/app/" with language "ar" becomes "/app/ar/forgot-password", and an empty path
    // becomes "/ar/forgot-password". Without the chop the first would hold a double slash. Scheme,
    // host and port stay those of the base.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    page.setPath(path + QLatin1Char('/') + languageCode + QStringLiteral("/forgot-password"));
    return page;
}

// Picks tone, text and icon by error code and returns one alert under `parent`, which also
// supplies the language. An empty `signIn` leaves out the button that the taken-email case can
// carry.
QWidget* makeCloudErrorAlert(
    const RegisterFailed& failure, std::optional<int64_t> seconds, std::function<void()> signIn, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    ui::InlineAlertOptions options;
    switch (failure.code) {
    case RegisterErrorCode::invalidCredentials:
        options = { .tone = ui::StatusTone::danger, .message = l.syncReErrCredentials() };
        break;
    case RegisterErrorCode::roleNotAllowed:
        options = { .tone = ui::StatusTone::danger, .message = l.onboardingErrRoleNotAllowed(), .icon = 0xE15A };
        break;
    case RegisterErrorCode::rateLimited:
        // The live countdown wins over the server's original figure: with retryAfter 30 and
        // `seconds` 12 the text says 12. If neither is known it says 0.
        options = { .tone = ui::StatusTone::warn,
            .message = l.onboardingErrRateLimited(QString::number(seconds.value_or(failure.retryAfter.value_or(0)))),
            .icon = 0xE087 };
        break;
    case RegisterErrorCode::emailTaken:
        options = { .tone = ui::StatusTone::info, .message = l.onboardingErrEmailTaken(), .icon = 0xE10F };
        // An action is attached only when the caller has a sign-in form to lead to.
        if (signIn) {
            auto* button = new ui::AppButton({ .label = l.onboardingSignInTitle(),
                .onPressed = signIn,
                .variant = ui::AppButtonVariant::secondary });
            button->setObjectName(QStringLiteral("cloud-alert-sign-in"));
            options.action = button;
        }
        break;
    case RegisterErrorCode::weakPassword:
        options = { .tone = ui::StatusTone::danger, .message = passwordProblemText(l, failure.reason), .icon = 0xE10B };
        break;
    case RegisterErrorCode::network:
        options = { .tone = ui::StatusTone::warn,
            .title = l.onboardingErrNetworkTitle(),
            .message = l.onboardingErrNetworkText(),
            .icon = 0xE1AF };
        break;
    case RegisterErrorCode::serverNotReady:
        options = { .tone = ui::StatusTone::warn, .message = l.onboardingErrServerNotReady(), .icon = 0xE087 };
        break;
    case RegisterErrorCode::validation:
    case RegisterErrorCode::referralUnknown:
        options = { .tone = ui::StatusTone::danger, .message = l.onboardingErrCheckFields() };
        break;
    case RegisterErrorCode::serverError:
    case RegisterErrorCode::unexpected:
        // Both codes share the general server message, except when the reason says that the
        // account belongs to another shop.
        options = { .tone = ui::StatusTone::danger,
            .message
            = failure.reason == QStringLiteral("otherShop") ? l.onboardingCloudOtherShop() : l.onboardingErrServer() };
        break;
    }
    auto* alert = new ui::InlineAlert(options, parent);
    alert->setObjectName(QStringLiteral("cloud-error-alert"));
    return alert;
}

// `use` may run before this returns, when the description is already loaded, or later from the
// listener. Callers must be ready for both and guard whatever they capture.
void withDeviceJson(state::ProviderContainer& container, QWidget* owner, const QString& name,
    std::function<void(nlohmann::ordered_json)> use)
{
    // A name of spaces only counts as none, which leaves the choice of name to toRegisterJson.
    const std::optional<QString> chosen
        = name.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(name.trimmed());
    const state::AsyncValue<DeviceInfo> info = container.read(deviceInfoProvider);
    if (const DeviceInfo* known = info.valueOrNull()) {
        use(known->toRegisterJson(chosen));
        return;
    }
    QPointer<QWidget> guard(owner);
    // Held in shared pointers because the callbacks outlive this call. `used` makes the delivery
    // happen once, however often the provider changes afterwards.
    auto subscription = std::make_shared<std::optional<state::Subscription>>();
    auto used = std::make_shared<bool>(false);
    *subscription = container.listen(deviceInfoProvider,
        [guard, chosen, use, used](const state::AsyncValue<DeviceInfo>*, const state::AsyncValue<DeviceInfo>& next) {
            // States without a value, such as loading, are passed over and the wait goes on. The
            // listener can fire inside listen, before the subscription has been assigned, so it
            // marks itself used rather than ending the subscription.
            if (*used || !next.hasValue())
                return;
            *used = true;
            if (guard)
                use(next.value().toRegisterJson(chosen));
        },
        { .fireImmediately = true });
    // Ties the subscription to the owner, so a form closed early stops listening.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, owner, [subscription] { subscription->reset(); });
}

CloudLoginForm::CloudLoginForm(
    state::ProviderContainer& container, std::shared_ptr<CloudSetupController> controller, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_controller(std::move(controller))
    , m_advanced(makeAdvancedFields(container))
{
    setObjectName(QStringLiteral("cloud-login-form"));
    const AppLocalizations l = ui::catalogueOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_alert = new QWidget(this);
    m_alert->setLayout(new QVBoxLayout());
    m_alert->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_alert);

    // An address handed over by the controller comes first; the one from the last sign-in only
    // fills a gap.
    QString email = m_controller->prefillEmail().value_or(QString());
    if (const auto last = m_controller->lastSignIn()) {
        if (email.isEmpty())
            email = last->email;
        // The JSON is checked for a text value first, since get<std::string> throws on any other
        // type.
        if (last->device.contains("name") && last->device["name"].is_string())
            m_advanced.deviceName = QString::fromStdString(last->device["name"].get<std::string>());
    }
    m_email = new ui::KTextField({ .label = l.onboardingEmail(),
                                     .initialValue = email,
                                     .validator = [this](const QString& text) -> std::optional<QString> {
                                         if (looksLikeEmail(text))
                                             return std::nullopt;
                                         return ui::catalogueOf(this).onboardingEmailInvalid();
                                     },
                                     .textInputAction = ui::TextInputAction::next,
                                     .keyboardType = ui::KeyboardType::emailAddress,
                                     .autofillHints = { QStringLiteral("email") },
                                     .ltr = true,
                                     .prefixIcon = char32_t(0xE10F) },
        this);
    m_email->setObjectName(QStringLiteral("cloud-email"));
    column->addWidget(m_email);
    // Return in this field submits directly, without passing through the button.
    m_password = sync_screen::makePasswordField({ .label = l.syncPassword(),
                                                    .validator = [this](const QString& text) -> std::optional<QString> {
                                                        if (!text.isEmpty())
                                                            return std::nullopt;
                                                        return ui::catalogueOf(this).commonValidationRequired();
                                                    },
                                                    .onSubmitted = [this](const QString&) { submit(); },
                                                    .objectName = QStringLiteral("cloud-password") },
        this);
    column->addWidget(m_password);
    auto* forgotLink = new ui::AppButton({ .label = l.onboardingForgotPassword(),
                                             .onPressed = [this] { forgot(); },
                                             .variant = ui::AppButtonVariant::tertiary },
        this);
    forgotLink->setObjectName(QStringLiteral("cloud-forgot"));
    column->addWidget(forgotLink, 0, Qt::AlignTrailing);
    m_send = new ui::AppButton({ .label = l.onboardingSignInTitle(),
                                   .onPressed = [this] { submit(); },
                                   .icon = char32_t(0xE10D),
                                   .expand = true },
        this);
    m_send->setObjectName(QStringLiteral("cloud-sign-in"));
    column->addWidget(m_send);
    m_signUp = new ui::AppButton({ .label = l.onboardingNoAccountLink(),
                                     .onPressed = [this] { m_controller->switchEntry(CloudEntry::signUp); },
                                     .variant = ui::AppButtonVariant::tertiary },
        this);
    m_signUp->setObjectName(QStringLiteral("cloud-to-sign-up"));
    column->addWidget(m_signUp, 0, Qt::AlignHCenter);
    // The section edits m_advanced in place, so submit reads the current values there without
    // asking the section.
    m_advancedSection = new CloudAdvancedSection(container, m_advanced, this);
    column->addWidget(m_advancedSection);

    // Must exist before the refresh at the end of the constructor, which calls sync on it.
    m_ticker
        = std::make_unique<RetryTicker>(this, container.read(app_state::timerFactoryProvider), [this] { refresh(); });
    if (m_advanced.deviceName.trimmed().isEmpty()) {
        QPointer<CloudLoginForm> self(this);
        withDeviceJson(container, this, QString(), [self](nlohmann::ordered_json device) {
            // Checked again on arrival, because the user may have typed a name while the
            // description was loading. A missing "name" reads as null here and is skipped.
            if (self && self->m_advanced.deviceName.trimmed().isEmpty() && device["name"].is_string())
                self->m_advanced.deviceName = QString::fromStdString(device["name"].get<std::string>());
        });
    }
    refresh();
}

CloudLoginForm::~CloudLoginForm() = default;

// Draws everything from the controller's present state, so it can be called at any time and as
// often as needed. It runs at the end of construction and on each tick of the ticker.
void CloudLoginForm::refresh()
{
    const CloudSetupState& state = m_controller->state();
    const AppClock& clock = *m_container.read(appClockProvider);
    const std::optional<int64_t> left = secondsLeft(state.retryUntil, clock.now());
    // True from the start of a wait until its last fraction of a second is over; no deadline also
    // counts as not waiting.
    const bool counting = left && *left >= 1;
    std::shared_ptr<CloudSetupController> controller = m_controller;
    // The ticker gets functions rather than values, because its later ticks need the deadline and
    // the clock as they are then.
    m_ticker->sync(
        state.retryUntil, clock.now(), [controller] { return controller->state().retryUntil; },
        [c = &m_container] { return c->read(appClockProvider)->now(); });

    QLayout* layout = m_alert->layout();
    ui::clearLayout(*layout, ui::Retire::immediately);
    // A rate-limit error stays in the state after its wait ends, so it is hidden by the countdown:
    // shown at 1 second left, gone at 0. Other errors stay until the state drops them.
    if (state.error && (state.error->code != RegisterErrorCode::rateLimited || counting)) {
        // No sign-in action is passed, since this already is the sign-in form.
        layout->addWidget(makeCloudErrorAlert(*state.error, left, {}, m_alert));
        m_alert->show();
    } else {
        m_alert->hide();
    }
    m_send->setBusy(state.busy);
    // An empty function takes the action away while a request runs or the wait lasts.
    m_send->setOnPressed(
        counting || state.busy ? std::function<void()>() : std::function<void()>([this] { submit(); }));
    m_signUp->setOnPressed(state.busy ? std::function<void()>() : std::function<void()>([this] {
        m_controller->switchEntry(CloudEntry::signUp);
    }));
    // Does nothing while busy, so the focus returns with the first refresh after the answer.
    m_keys.giveBack(state.busy);
}

void CloudLoginForm::submit()
{
    const CloudSetupState& state = m_controller->state();
    const std::optional<int64_t> left = secondsLeft(state.retryUntil, m_container.read(appClockProvider)->now());
    // Repeats the button's own condition, because Return in the password field gets here even when
    // the button has no action.
    if (state.busy || (left && *left >= 1))
        return;
    // Comes before the check, so that the field's own validation on losing focus is done by then.
    // The password field is the place to return to when nothing in the form has the focus.
    m_keys.letGo(*this, *m_password);
    const bool fieldsOk = ui::validateForm(*this);
    if (!fieldsOk || !m_advancedSection->validate()) {
        m_keys.toFirstError(std::array { m_email, m_password });
        return;
    }
    // A folded section passes validation unseen, so a malformed address can surface only here.
    // Unfolding shows the user the field to correct, and nothing is sent.
    if (!commitServerUrl(m_container, m_advanced)) {
        m_advancedSection->open();
        return;
    }
    QPointer<CloudLoginForm> self(this);
    // The fields are read when the description arrives, not when the button is pressed, and the
    // form may have been closed by then.
    withDeviceJson(m_container, this, m_advanced.deviceName, [self](nlohmann::ordered_json device) {
        if (!self)
            return;
        RegisterRequest request;
        // Spaces around the address are dropped, while the password goes out exactly as typed.
        request.email = self->m_email->text().trimmed();
        request.password = self->m_password->text();
        request.device = std::move(device);
        self->m_controller->submit(request);
    });
}

void CloudLoginForm::forgot()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // Built on the server in force, not on an address typed in the advanced section but not yet
    // sent.
    const QUrl page = webPageUri(m_container.read(serverBaseUrlProvider), l.localeName());
    // When no page can be opened, the notice gives its address for the user to open by hand.
    if (!m_container.read(externalActionsProvider)->openUrl(page))
        ui::showNotice(this, l.onboardingLinkFailed(page.toString()), ui::NoticeKind::error);
}

} // namespace tarlex::onboarding
