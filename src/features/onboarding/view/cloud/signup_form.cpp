/*
 * Collects the details of a new account and sends them through the shared CloudSetupController.
 * The form starts from the last request, or else from what was kept of a demo, and submit
 * validates it, waits for the device data and calls createAccount. The answer comes back as
 * controller state, which refresh turns into an alert, errors at the fields and the state of the
 * buttons. m_touched links the two directions: a field edited since the last send no longer shows
 * the server's error. The optional referral and source section is torn down and rebuilt by
 * buildExtra, so its values live in members and not in its widgets.
 */
#include "features/onboarding/view/cloud/signup_form.h"

#include "app_state/timer/app_timer.h"
#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/cloud/demo_contact.h"
#include "data/providers/data_providers.h"
#include "features/onboarding/flow/cloud_setup_controller.h"
#include "features/onboarding/state/demo_state.h"
#include "features/onboarding/state/signup_checks.h"
#include "features/onboarding/view/cloud/cloud_login_form.h"
#include "features/onboarding/view/frame/reservations_choice.h"
#include "features/settings/face/business_type_grid.h"
#include "l10n/gen/app_localizations.h"
#include "platform/store_rules.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/expand_header.h"
#include "ui/controls/reveal.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/password_field.h"
#include "ui/motion.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>

namespace tarlex::onboarding {

namespace {

// Counts digits and skips spaces, plus signs and dashes: "+964 770 123 4567" gives 13.
// QChar::isDigit also accepts digits of other scripts, such as Arabic-Indic ones.
int signupDigits(const QString& text)
{
    int digits = 0;
    for (const QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    return digits;
}

// The store rules of the platform decide which wording the source labels use; pickSource and
// buildExtra both ask here, so that the button and the pills agree.
SignupSourceStore signupStore(state::ProviderContainer& container)
{
    return container.read(platform::appStoreRulesProvider) ? SignupSourceStore::apple : SignupSourceStore::both;
}

} // namespace

SignupForm::SignupForm(
    state::ProviderContainer& container, std::shared_ptr<CloudSetupController> controller, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_controller(std::move(controller))
    , m_advanced(makeAdvancedFields(container))
{
    setObjectName(QStringLiteral("signup-form"));
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // Present when a request was already made, for example after coming back to this form; its
    // values then win over the demo's.
    const std::optional<AccountRegisterRequest> last = m_controller->lastSignup();
    if (last) {
        // An empty key in the old request keeps the member's default trade.
        m_businessType = last->businessTypeKey.isEmpty() ? m_businessType : last->businessTypeKey;
        m_referralText = last->referralCode.value_or(QString());
        m_sourceKey = last->sourceKey;
        m_sourceNoteText = last->sourceNote.value_or(QString());
        m_demoId = last->demoId;
        // The check with contains comes first because operator[] on a const JSON object must not
        // be used with a missing key.
        if (last->device.contains("name") && last->device["name"].is_string())
            m_advanced.deviceName = QString::fromStdString(last->device["name"].get<std::string>());
        // Opens the section when it holds something, so that restored values are not hidden from
        // the user.
        m_extraOpen = !m_referralText.isEmpty() || m_sourceKey;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_alert = new QWidget(this);
    m_alert->setLayout(new QVBoxLayout());
    m_alert->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_alert);

    const auto required = [this](const QString& text) -> std::optional<QString> {
        // Blanks alone count as empty. The text is looked up when the check runs, so it follows
        // the language in use then.
        if (!text.trimmed().isEmpty())
            return std::nullopt;
        return ui::catalogueOf(this).onboardingStoreNameRequired();
    };
    m_name = new ui::KTextField({ .label = l.onboardingOwnerName(),
                                    .initialValue = last ? last->name : QString(),
                                    .validator = required,
                                    .autofillHints = { QStringLiteral("name") },
                                    .maxLength = 120,
                                    .prefixIcon = char32_t(0xE1A2) },
        this);
    m_name->setObjectName(QStringLiteral("signup-name"));
    column->addWidget(m_name);
    m_shop = new ui::KTextField({ .label = l.onboardingShopName(),
                                    .initialValue = last ? last->shopName : QString(),
                                    .hint = l.onboardingShopNamePlaceholder(),
                                    .validator = [this](const QString& text) -> std::optional<QString> {
                                        // Two characters are needed after trimming: " A " fails
                                        // with one, "AB" passes.
                                        if (text.trimmed().size() >= 2)
                                            return std::nullopt;
                                        return ui::catalogueOf(this).onboardingShopNameRequired();
                                    },
                                    .onChanged = [this](const QString&) { touch(QStringLiteral("shopName")); },
                                    .maxLength = 120,
                                    .prefixIcon = char32_t(0xE3E4) },
        this);
    m_shop->setObjectName(QStringLiteral("signup-shop"));
    column->addWidget(m_shop);
    QLabel* legend = ui::plainTextLabel(l.onboardingTypeLegend(), theme.text().titleSmall, this);
    column->addWidget(legend);
    m_types = new ui::BusinessTypeGrid({ .selected = m_businessType,
                                           .onPick =
                                               [this](const QString& key) {
                                                   // The grid, the reservations block and
                                                   // m_businessType have to move together, since submit
                                                   // takes the trade from the member and the
                                                   // reservations from the block.
                                                   m_businessType = key;
                                                   m_types->setSelected(key);
                                                   m_reservations->setBusinessType(key);
                                               } },
        this);
    column->addWidget(m_types);
    QLabel* typeHint = ui::plainTextLabel(
        l.onboardingTypeHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    typeHint->setWordWrap(true);
    column->addWidget(typeHint);
    m_reservations = new ReservationsChoice(last && last->reservationsEnabled, m_businessType, {}, this);
    column->addWidget(m_reservations);
    m_phone = new ui::KTextField({ .label = l.onboardingPhone(),
                                     .initialValue = last ? last->phone.value_or(QString()) : QString(),
                                     .hint = QStringLiteral("+964 770 123 4567"),
                                     .helperText = l.onboardingPhoneHint(),
                                     .validator = [this](const QString& text) -> std::optional<QString> {
                                         // The field is optional, so a text without digits passes,
                                         // and submit then sends no phone. Otherwise at least 8
                                         // digits are needed, counted in the normalized number if
                                         // there is one. Where normalizePhone gives nothing,
                                         // "1234567" counts 7 and is refused, while "12345678"
                                         // counts 8 and passes.
                                         const int digits = signupDigits(text);
                                         const std::optional<QString> normal = normalizePhone(text);
                                         const int normalDigits = normal ? signupDigits(*normal) : digits;
                                         if (digits == 0 || normalDigits > 7)
                                             return std::nullopt;
                                         return ui::catalogueOf(this).onboardingPhoneInvalid();
                                     },
                                     .onChanged = [this](const QString&) { touch(QStringLiteral("phone")); },
                                     .keyboardType = ui::KeyboardType::phone,
                                     .autofillHints = { QStringLiteral("telephoneNumber") },
                                     .optional = true,
                                     .ltr = true,
                                     .maxLength = 40,
                                     .prefixIcon = char32_t(0xE133) },
        this);
    m_phone->setObjectName(QStringLiteral("signup-phone"));
    // Qt emits editingFinished both on Enter and on losing the focus; tidyPhone acts on the
    // second, when the field no longer has the focus.
    if (m_phone->lineEdit())
        connect(m_phone->lineEdit(), &QLineEdit::editingFinished, this, [this] { tidyPhone(); });
    column->addWidget(m_phone);
    m_email = new ui::KTextField({ .label = l.onboardingEmail(),
                                     .initialValue = last ? last->email : QString(),
                                     .validator = [this](const QString& text) -> std::optional<QString> {
                                         if (looksLikeEmail(text))
                                             return std::nullopt;
                                         return ui::catalogueOf(this).onboardingEmailInvalid();
                                     },
                                     .onChanged = [this](const QString&) { touch(QStringLiteral("email")); },
                                     .keyboardType = ui::KeyboardType::emailAddress,
                                     .autofillHints = { QStringLiteral("email") },
                                     .ltr = true,
                                     .prefixIcon = char32_t(0xE10F) },
        this);
    m_email->setObjectName(QStringLiteral("signup-email"));
    column->addWidget(m_email);
    m_password
        = sync_screen::makePasswordField({ .label = l.syncPassword(),
                                             .helperText = l.onboardingPasswordHint(8),
                                             .validator = [this](const QString& text) -> std::optional<QString> {
                                                 const AppLocalizations texts = ui::catalogueOf(this);
                                                 // Lengths from 8 to 200 pass, both ends included.
                                                 // Nothing is trimmed, so blanks count as part of the
                                                 // password.
                                                 if (text.size() < 8)
                                                     return texts.onboardingPasswordTooShort(8);
                                                 if (text.size() > 200)
                                                     return texts.onboardingPasswordTooLong();
                                                 return std::nullopt;
                                             },
                                             .onChanged = [this](const QString&) { touch(QStringLiteral("password")); },
                                             .onSubmitted = [this](const QString&) { submit(); },
                                             .autofillHints = { QStringLiteral("newPassword") },
                                             .objectName = QStringLiteral("signup-password") },
            this);
    column->addWidget(m_password);

    // An empty holder at this place in the column; buildExtra fills it and may refill it without
    // moving the fields around it.
    m_extra = new QWidget(this);
    m_extra->setLayout(new QVBoxLayout());
    m_extra->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_extra);

    m_send = new ui::AppButton({ .label = l.onboardingCreateAccount(),
                                   .onPressed = [this] { submit(); },
                                   .icon = char32_t(0xE0A1),
                                   .expand = true },
        this);
    m_send->setObjectName(QStringLiteral("signup-submit"));
    column->addWidget(m_send);
    // Made without a handler: refresh sets it, and takes it away while a request runs.
    m_signIn = new ui::AppButton(
        { .label = l.onboardingHaveAccountLink(), .variant = ui::AppButtonVariant::tertiary }, this);
    m_signIn->setObjectName(QStringLiteral("signup-to-sign-in"));
    column->addWidget(m_signIn, 0, Qt::AlignHCenter);
    m_advancedSection = new CloudAdvancedSection(container, m_advanced, this);
    column->addWidget(m_advancedSection);

    // Calls refresh as the wait after a rate limit runs down. It has to exist before the first
    // refresh, which uses it without a check.
    m_ticker
        = std::make_unique<RetryTicker>(this, container.read(app_state::timerFactoryProvider), [this] { refresh(); });
    // Comes before buildExtra, because it sets the members from which that section is built.
    if (!last)
        prefillFromDemo();
    buildExtra();
    // The device's own name arrives through a callback. It is tested again there, so that a name
    // entered in the meantime is not overwritten, and the form may be gone by then.
    if (m_advanced.deviceName.trimmed().isEmpty()) {
        QPointer<SignupForm> self(this);
        withDeviceJson(container, this, QString(), [self](nlohmann::ordered_json device) {
            if (self && self->m_advanced.deviceName.trimmed().isEmpty() && device["name"].is_string())
                self->m_advanced.deviceName = QString::fromStdString(device["name"].get<std::string>());
        });
    }
    // Brings alert, errors and button handlers in line with the controller, which may already hold
    // an error or a running wait.
    refresh();
}

SignupForm::~SignupForm() = default;

// Fills gaps from the contact details left with the demo; whatever already has a value stays as it
// is.
void SignupForm::prefillFromDemo()
{
    DemoKept kept;
    try {
        kept = readDemoKept(m_container);
    } catch (const std::exception&) {
        // Prefilling is a convenience: if the kept demo cannot be read, the form simply starts
        // without it.
        return;
    }
    const DemoContactDraft& draft = kept.contact;
    if (kept.demoId && !kept.demoId->isEmpty())
        m_demoId = kept.demoId;
    // Writes only into a blank field and only a value that is not blank, trimmed.
    const auto fill = [](ui::KTextField* field, const std::optional<QString>& value) {
        if (field->text().trimmed().isEmpty() && value && !value->trimmed().isEmpty())
            field->setText(value->trimmed());
    };
    fill(m_name, draft.contact.name);
    fill(m_phone, draft.contact.phone);
    fill(m_email, draft.contact.email);
    if (m_referralText.trimmed().isEmpty() && draft.referralCode && !draft.referralCode->trimmed().isEmpty())
        m_referralText = draft.referralCode->trimmed();
    // A key that is not in the current list is ignored, as the picker could not show it. The note
    // is taken along with its key, not on its own.
    if (!m_sourceKey && draft.sourceKey && signupSourceKeys().contains(*draft.sourceKey)) {
        m_sourceKey = draft.sourceKey;
        if (m_sourceNoteText.trimmed().isEmpty() && draft.sourceNote)
            m_sourceNoteText = draft.sourceNote->trimmed();
    }
    // A code without a source implies a partner. With the code "KX7-P4Q" and no source kept,
    // m_sourceKey becomes "partner" and m_sourceAuto true, so that clearing the code later also
    // drops the source.
    if (!m_sourceKey && !m_referralText.trimmed().isEmpty()) {
        m_sourceKey = QStringLiteral("partner");
        m_sourceAuto = true;
    }
    m_extraOpen = !m_referralText.isEmpty() || m_sourceKey;
    // The demo's own prefill is no edit of the user's: no field counts as touched.
    m_touched.clear();
}

// Rewrites the number in its spaced form. It stays out of the way while the user is typing, since
// replacing the text would move the cursor, and it leaves alone a number that does not normalize
// to one starting with "+".
void SignupForm::tidyPhone()
{
    if (m_phone->lineEdit() && m_phone->lineEdit()->hasFocus())
        return;
    const std::optional<QString> normal = normalizePhone(m_phone->text());
    if (normal && normal->startsWith(QLatin1Char('+')))
        m_phone->setText(formatPhone(*normal));
}

// The first edit after a send hides the server's error at that field, as it spoke of the old text.
// Later edits return early because nothing more can change; submit empties the set again.
void SignupForm::touch(const QString& field)
{
    if (m_touched.contains(field))
        return;
    m_touched.insert(field);
    showServerErrors();
}

// Keeps the source in step with the code as long as the user has not picked one. Typing "K" with
// no source set gives "partner"; emptying the field takes it back. A source picked by hand has
// m_sourceAuto false and survives the emptying.
void SignupForm::codeChanged(const QString& text)
{
    m_referralText = text;
    const bool wasTouched = m_touched.contains(QStringLiteral("referralCode"));
    m_touched.insert(QStringLiteral("referralCode"));
    bool sourceChanged = false;
    if (!text.trimmed().isEmpty() && !m_sourceKey) {
        m_sourceKey = QStringLiteral("partner");
        m_sourceAuto = true;
        sourceChanged = true;
    } else if (text.trimmed().isEmpty() && m_sourceAuto) {
        m_sourceKey.reset();
        m_sourceAuto = false;
        sourceChanged = true;
    }
    // The rebuild deletes the very field whose change handler is running, so it has to wait until
    // that handler has returned. It ends in showServerErrors, which is why the other branch calls
    // it alone.
    if (sourceChanged)
        QMetaObject::invokeMethod(
            this, [this] { buildExtra(); }, Qt::QueuedConnection);
    else if (!wasTouched)
        showServerErrors();
}

// Rebuilds everything below the header from m_referralText, m_sourceKey and m_sourceNoteText. Any
// value a field here lets the user edit must therefore be written to its member on change, or the
// next rebuild loses it.
void SignupForm::buildExtra()
{
    // Has to be read before the clearing, which removes the field; codeChanged causes a rebuild in
    // the middle of typing.
    const bool referralFocused = m_referral && m_referral->lineEdit() && m_referral->lineEdit()->hasFocus();
    QLayout* layout = m_extra->layout();
    // The header stays, so that its chevron turns rather than starting anew.
    ui::clearLayout(*layout, ui::Retire::immediately, m_more);
    // The old fields are gone. Null tells fieldsInOrder's callers and showServerErrors to skip
    // them, and both stay null while the section is closed.
    m_referral = nullptr;
    m_sourceNote = nullptr;
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    if (!m_more) {
        m_more = new ui::ExpandHeader(
            std::nullopt, l.signupExtraMore(), m_extraOpen, std::chrono::milliseconds(180), m_extra);
        m_more->setObjectName(QStringLiteral("signup-more"));
        connect(m_more, &QAbstractButton::clicked, this, [this] {
            m_extraOpen = !m_extraOpen;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The height is taken before the rebuild, as the starting point for growExtra;
                    // afterwards it can no longer be known.
                    const int from = m_extra->height();
                    buildExtra();
                    growExtra(from);
                },
                Qt::QueuedConnection);
        });
    }
    m_more->setOpen(m_extraOpen);
    layout->addWidget(m_more);
    // Closing removes the fields but not their values: submit reads the members and still sends a
    // code entered earlier.
    if (!m_extraOpen)
        return;
    auto* referralFilter = new ReferralCodeFilter(m_extra);
    m_referral = new ui::KTextField(
        { .label = l.signupExtraReferralCode(),
            .initialValue = m_referralText,
            .hint = QStringLiteral("KX7-P4Q"),
            .helperText = l.signupExtraReferralHelp(),
            .validator = [this](const QString& text) { return referralCodeFieldError(ui::catalogueOf(this), text); },
            .onChanged = [this](const QString& text) { codeChanged(text); },
            .inputFilter = referralFilter,
            .optional = true,
            .ltr = true },
        m_extra);
    m_referral->setObjectName(QStringLiteral("signup-referral"));
    layout->addWidget(m_referral);
    // Gives the new field the focus its predecessor had and puts the cursor at the end, so that
    // typing goes on without a break.
    if (referralFocused && m_referral->lineEdit()) {
        m_referral->lineEdit()->setFocus();
        m_referral->lineEdit()->end(false);
    }
    layout->addWidget(ui::plainTextLabel(l.signupExtraSource(), theme.text().labelLarge, m_extra));
    auto* source
        = new ui::AppButton({ .label = m_sourceKey ? signupSourceLabel(l, *m_sourceKey, signupStore(m_container))
                                                   : l.signupExtraSourcePick(),
                                .onPressed = [this] { pickSource(); },
                                .variant = ui::AppButtonVariant::secondary,
                                .expand = true },
            m_extra);
    source->setObjectName(QStringLiteral("signup-source"));
    layout->addWidget(source);
    // The note belongs to "other". Its text stays in the member when another source is picked and
    // comes back if "other" is chosen again, but submit sends it with "other" alone.
    if (m_sourceKey == QStringLiteral("other")) {
        m_sourceNote = new ui::KTextField({ .label = l.signupExtraSourceNote(),
                                              .initialValue = m_sourceNoteText,
                                              .onChanged = [this](const QString& text) { m_sourceNoteText = text; },
                                              .optional = true,
                                              .maxLength = 120 },
            m_extra);
        m_sourceNote->setObjectName(QStringLiteral("signup-source-note"));
        layout->addWidget(m_sourceNote);
    }
    // The new code field starts without an error, so a refusal still in force has to be set on it
    // again.
    showServerErrors();
}

// Animates the maximum height and not the height itself, so the layout keeps control of the size.
// For instance, a section that was 40 high and now wants 240 is capped at 40 and released step by
// step.
void SignupForm::growExtra(int fromHeight)
{
    // The section grows from (or shrinks to) the height it had, anchored at its top.
    const std::chrono::milliseconds duration = ui::motion(this, std::chrono::milliseconds(200));
    const int to = m_extra->sizeHint().height();
    // No duration, as when motion is off, or no difference: the layout's own change is enough.
    if (duration.count() <= 0 || fromHeight == to)
        return;
    auto* grow = new QVariantAnimation(m_extra);
    grow->setObjectName(QStringLiteral("signup-extra-grow"));
    grow->setStartValue(fromHeight);
    grow->setEndValue(to);
    grow->setDuration(static_cast<int>(duration.count()));
    grow->setEasingCurve(QEasingCurve::InOutCubic);
    QPointer<QWidget> extra(m_extra);
    connect(grow, &QVariantAnimation::valueChanged, m_extra, [extra](const QVariant& value) {
        if (extra)
            extra->setMaximumHeight(value.toInt());
    });
    // The cap has to go at the end; otherwise a later, taller content such as the source note
    // would be cut off.
    connect(grow, &QVariantAnimation::finished, m_extra, [extra] {
        if (extra)
            extra->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    // Set before the start, so that the section is not shown at its full new height first.
    m_extra->setMaximumHeight(fromHeight);
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

// Lets the user choose a source in a sheet, which reports through its closing value: a key for a
// pill, an empty string for the clear button and no value when nothing was chosen. The last one
// leaves the form untouched.
void SignupForm::pickSource()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const std::optional<QString> current = m_sourceKey;
    const SignupSourceStore store = signupStore(m_container);
    QPointer<SignupForm> self(this);
    ui::showAdaptiveSheet(this,
        { .builder = [l, current, store](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
             auto* box = new QWidget(&parent);
             auto* column = new QVBoxLayout(box);
             column->setContentsMargins(0, 0, 0, 0);
             auto* pills = new QWidget(box);
             auto* wrap = new ui::WrapLayout(pills, 8, 8, Qt::AlignLeading);
             // The buttons outlive this builder call, so they reach the sheet through a guarded
             // pointer.
             QPointer<ui::AdaptiveSheet> open(&sheet);
             for (const QString& key : signupSourceKeys()) {
                 auto* pill = new ui::KChoicePill({ .selected = current == key,
                                                      .onTap =
                                                          [open, key] {
                                                              if (open)
                                                                  open->close(QVariant(key));
                                                          },
                                                      .label = signupSourceLabel(l, key, store),
                                                      .exclusive = true },
                     pills);
                 pill->setObjectName(QStringLiteral("signup-source-") + key);
                 wrap->addWidget(pill);
             }
             column->addWidget(pills);
             // Clearing is offered only when there is a choice to clear.
             if (current) {
                 auto* clear = new ui::AppButton({ .label = l.signupExtraSourceClear(),
                                                     .onPressed =
                                                         [open] {
                                                             if (open)
                                                                 open->close(QVariant(QString()));
                                                         },
                                                     .variant = ui::AppButtonVariant::tertiary },
                     box);
                 clear->setObjectName(QStringLiteral("signup-source-clear"));
                 column->addWidget(clear, 0, Qt::AlignLeading);
             }
             return box;
         },
            .maxWidth = 480,
            .title = l.signupExtraSource() },
        [self](std::optional<QVariant> picked) {
            if (!self || !picked)
                return;
            const QString key = picked->toString();
            self->m_sourceKey = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
            // From here on the source is the user's own: emptying the code no longer resets it,
            // even if the pick was "partner".
            self->m_sourceAuto = false;
            self->buildExtra();
        });
}

// Picks the text to show at one field for the last refusal, or nothing. An edited field yields
// nothing, and codes that concern no single field are left to the alert. For a validation refusal
// with the detail "phoneInvalid" for "phone", the phone field gets its text and the others get
// none.
std::optional<QString> SignupForm::serverError(const QString& field) const
{
    const CloudSetupState& state = m_controller->state();
    if (!state.error || m_touched.contains(field))
        return std::nullopt;
    const AppLocalizations l = ui::catalogueOf(this);
    const RegisterFailed& failure = *state.error;
    // These two codes name their field by themselves, so they are handled before the details of a
    // validation refusal are looked at.
    if (field == QStringLiteral("password") && failure.code == RegisterErrorCode::weakPassword)
        return passwordProblemText(l, failure.reason);
    if (field == QStringLiteral("referralCode") && failure.code == RegisterErrorCode::referralUnknown)
        return l.signupExtraReferralUnknown();
    if (failure.code != RegisterErrorCode::validation)
        return std::nullopt;
    const std::optional<QString> detail = failure.detailFor(field);
    if (!detail)
        return std::nullopt;
    if (*detail == QStringLiteral("emailInvalid"))
        return l.onboardingEmailInvalid();
    if (*detail == QStringLiteral("phoneInvalid"))
        return l.onboardingPhoneInvalid();
    if (*detail == QStringLiteral("storeNameRequired"))
        return l.onboardingShopNameRequired();
    // A detail this form does not know still marks its field, with a general text.
    return l.onboardingErrCheckField();
}

void SignupForm::showServerErrors()
{
    // The names are keys shared with m_touched and with the details of a refusal; a differing
    // spelling would silently lose the error.
    const std::pair<const char*, ui::KTextField*> fields[] = { { "shopName", m_shop }, { "phone", m_phone },
        { "email", m_email }, { "password", m_password }, { "referralCode", m_referral } };
    for (const auto& [name, field] : fields) {
        // Fields without an error are set too, with an empty text, so that an earlier message does
        // not linger.
        if (field)
            field->setErrorText(serverError(QString::fromLatin1(name)).value_or(QString()));
    }
}

// Brings the form in line with the controller's state without touching what was typed. It runs
// from the constructor, from the screen's stateChanged while the form stays up, and from the
// ticker during a wait, so it has to bear being repeated.
void SignupForm::refresh()
{
    const CloudSetupState& state = m_controller->state();
    const QDateTime now = m_container.read(appClockProvider)->now();
    const std::optional<int64_t> left = secondsLeft(state.retryUntil, now);
    // A wait counts while at least one whole second is left; submit uses the same limit, so button
    // and check agree.
    const bool counting = left && *left >= 1;
    std::shared_ptr<CloudSetupController> controller = m_controller;
    // The ticker reads the end of the wait and the clock anew through these functions, as both can
    // change after this call.
    m_ticker->sync(
        state.retryUntil, now, [controller] { return controller->state().retryUntil; },
        [c = &m_container] { return c->read(appClockProvider)->now(); });
    // The error belongs to a field that does not exist while the section is closed, so the section
    // is opened before the errors are handed out.
    if (state.error && state.error->code == RegisterErrorCode::referralUnknown && !m_extraOpen) {
        m_extraOpen = true;
        buildExtra();
    }
    QLayout* layout = m_alert->layout();
    ui::clearLayout(*layout, ui::Retire::immediately);
    bool atFields = false;
    if (state.error) {
        const RegisterErrorCode code = state.error->code;
        // Errors that can be shown at a field do not also raise the alert. A validation refusal
        // without details names no field and so falls to the alert.
        atFields = code == RegisterErrorCode::weakPassword || code == RegisterErrorCode::referralUnknown
            || (code == RegisterErrorCode::validation && !state.error->details.empty());
    }
    // A rate limit is worth an alert only while its wait lasts; when the last second is over, the
    // ticker's refresh takes it down.
    if (state.error && !atFields && (state.error->code != RegisterErrorCode::rateLimited || counting)) {
        QPointer<SignupForm> self(this);
        layout->addWidget(makeCloudErrorAlert(
            *state.error, left,
            [self] {
                if (self)
                    self->m_controller->switchEntry(CloudEntry::signIn, self->m_email->text());
            },
            m_alert));
        m_alert->show();
    } else {
        m_alert->hide();
    }
    // Has to come before the block below, which looks for the first field that shows an error.
    showServerErrors();
    // The flag is set by submit and used up once. Refreshes during the request find busy true and
    // leave it set; later ones, such as the ticker's, find it cleared and do not move the focus or
    // the scroll position again.
    if (m_revealAnswer && !state.busy) {
        // The answer to the last send: a refused referral code opens its section, any other
        // refusal its alert; either is scrolled into view, after the keys went to the field the
        // server refused or back to where the user was typing.
        m_revealAnswer = false;
        if (!m_keys.toFirstError(fieldsInOrder()))
            m_keys.giveBack(false);
        if (state.error && state.error->code == RegisterErrorCode::referralUnknown)
            ui::revealInScroll(m_extra);
        else if (state.error && !m_alert->isHidden())
            ui::revealInScroll(m_alert);
    }
    m_send->setBusy(state.busy);
    // During the wait sending is off, but signing in stays possible; a running request closes
    // both.
    m_send->setOnPressed(
        counting || state.busy ? std::function<void()>() : std::function<void()>([this] { submit(); }));
    // The address typed here goes along, so that it need not be entered again on the other form.
    m_signIn->setOnPressed(state.busy ? std::function<void()>() : std::function<void()>([this] {
        m_controller->switchEntry(CloudEntry::signIn, m_email->text());
    }));
}

// The order is that of the screen, top to bottom, so that "first error" means the topmost one. The
// last two may be null, so callers have to check.
std::array<ui::KTextField*, 7> SignupForm::fieldsInOrder() const
{
    return { m_name, m_shop, m_phone, m_email, m_password, m_referral, m_sourceNote };
}

// Checks the form, then sends it. Nothing is sent if a check fails, and the request itself is put
// together in the device callback, from the values the fields have at that moment.
void SignupForm::submit()
{
    const CloudSetupState& state = m_controller->state();
    const std::optional<int64_t> left = secondsLeft(state.retryUntil, m_container.read(appClockProvider)->now());
    // Enter in the password field comes here without passing the button, so a disabled button
    // alone would not stop a second request.
    if (state.busy || (left && *left >= 1))
        return;
    m_keys.letGo(*this, *m_password);
    // Comes after letGo, because tidyPhone does nothing while the phone field has the focus.
    tidyPhone();
    // The advanced fields are checked only once the main form is in order, so the user is led to
    // the main errors first.
    if (!ui::validateForm(*this) || !m_advancedSection->validate()) {
        for (ui::KTextField* field : fieldsInOrder()) {
            if (field && !field->errorShown().isEmpty()) {
                ui::revealInScroll(field);
                break;
            }
        }
        m_keys.toFirstError(fieldsInOrder());
        return;
    }
    // If the server address is not accepted, its section is opened so that the field can be seen,
    // and nothing is sent.
    if (!commitServerUrl(m_container, m_advanced)) {
        m_advancedSection->open();
        return;
    }
    const QString language = ui::catalogueOf(this).localeName();
    QPointer<SignupForm> self(this);
    withDeviceJson(m_container, this, m_advanced.deviceName, [self, language](nlohmann::ordered_json device) {
        if (!self)
            return;
        // A new send makes the next answer apply to all fields again, including those edited since
        // the last one.
        self->m_touched.clear();
        AccountRegisterRequest request;
        request.name = self->m_name->text().trimmed();
        request.shopName = self->m_shop->text().trimmed();
        request.businessTypeKey = self->m_businessType;
        // Only trades with tables take reservations.
        request.reservationsEnabled = self->m_reservations->effective();
        const QString phone = self->m_phone->text();
        // The same digit test as in the validator: a text without digits counts as no phone. If
        // normalizing fails, the trimmed text is sent as typed.
        if (signupDigits(phone) > 0)
            request.phone = normalizePhone(phone).value_or(phone.trimmed());
        request.email = self->m_email->text().trimmed();
        // Not trimmed, unlike the other texts: a blank at either end is part of the password.
        request.password = self->m_password->text();
        request.locale = language;
        request.device = std::move(device);
        if (!self->m_referralText.trimmed().isEmpty())
            request.referralCode = self->m_referralText.trimmed();
        request.sourceKey = self->m_sourceKey;
        if (self->m_sourceKey == QStringLiteral("other") && !self->m_sourceNoteText.trimmed().isEmpty())
            request.sourceNote = self->m_sourceNoteText.trimmed();
        request.demoId = self->m_demoId;
        // Set before the call, so that refresh finds it even if the answer comes while
        // createAccount is still running.
        self->m_revealAnswer = true;
        self->m_controller->createAccount(request);
    });
}

} // namespace tarlex::onboarding
