/*
 * Runs the account sheets in which a member enters a current password to change the e-mail address
 * or the password itself. A shared body class drives submission: it validates, locks the buttons,
 * sends, and then either closes the sheet or shows the error and unlocks. Each concrete body
 * supplies its fields, its validation and the call to the account notifier. The sheet builds
 * content and buttons through separate callbacks, so the opening function joins them through
 * shared pointers, and the body must exist by the time the primary button is built. The caller's
 * callback receives true, false or no value.
 */
#include "features/settings/view/account/account_sheets.h"

#include "core/state/provider_container.h"
#include "features/onboarding/state/signup_checks.h"
#include "features/settings/view/account/account_parts.h"
#include "l10n/gen/app_localizations.h"
#include "services/account/account_state.h"
#include "services/account/account_texts.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/text_field.h"
#include "ui/forms/unsaved_input.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::settings_account {

namespace {

// Minimum for a new password, used both in the hint under the field and in its validator, so the
// two cannot drift apart.
constexpr int kMinPassword = 8;

} // namespace

// Checks a current password before sending, and rejects nothing but an empty text. A text shorter
// than kMinPassword passes here, because that limit applies to newly chosen passwords; whether the
// password is right is learnt from the result of the send.
std::optional<QString> accountPasswordError(const QWidget* context, const QString& text)
{
    if (text.isEmpty())
        return ui::catalogueOf(context).accountWrongPassword();
    return std::nullopt;
}

AccountSheetBody::AccountSheetBody(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_sheet(&sheet)
    , m_column(new QVBoxLayout(this))
    , m_secrets(new SecretFields(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
}

// Appends the note at the current end of the column, so subclasses call it after adding their
// fields to have errors appear below them. It starts empty and is filled by submit().
void AccountSheetBody::addErrorNote(const QString& objectName)
{
    m_error = new AccountNote(ui::StatusTone::danger, QString(), this);
    m_error->setObjectName(objectName);
    m_column->addWidget(m_error);
}

// Empty when no note was added as well as when there is no error to show.
QString AccountSheetBody::errorShown() const
{
    return m_error ? m_error->text() : QString();
}

QString AccountSheetBody::errorText(std::exception_ptr error) const
{
    return accountErrorText(ui::catalogueOf(this), error);
}

// Called once the buttons exist, which is after the body's constructor. Either pointer may be
// null; the rest of the class checks before using them. The handlers hold a QPointer because the
// buttons are not children of the body and may outlive it.
void AccountSheetBody::attach(ui::AppButton* cancel, ui::AppButton* primary)
{
    m_cancel = cancel;
    m_primary = primary;
    QPointer<AccountSheetBody> self(this);
    if (m_cancel)
        m_cancel->setOnPressed([self] {
            // A running request cannot be cancelled from here: the press is ignored while busy, in
            // addition to the button being disabled. Closing with false is what tells the caller
            // that the member cancelled.
            if (self && self->m_sheet && !self->m_busy)
                self->m_sheet->close(QVariant(false));
        });
    if (m_primary)
        m_primary->setOnPressed([self] {
            if (self)
                self->submit();
        });
}

void AccountSheetBody::setBusy(bool busy)
{
    m_busy = busy;
    if (m_cancel)
        m_cancel->setEnabled(!busy);
    if (m_primary)
        m_primary->setBusy(busy);
}

// Reached from the primary button and also from the last field's onSubmitted, which bypasses the
// button's own state. The m_busy test is therefore what stops a second request when the member
// submits from the keyboard during the first.
void AccountSheetBody::submit()
{
    if (m_busy || !validateFields())
        return;
    setBusy(true);
    // Removes the message of the previous attempt, so an old error isn't shown while the new
    // request runs.
    if (m_error)
        m_error->setText(QString());
    // The answer may arrive after the sheet and this body are gone; the guarded pointer turns the
    // callback into a no-op then.
    QPointer<AccountSheetBody> self(this);
    const bool started = send([self](std::exception_ptr error) {
        if (!self)
            return;
        if (!error) {
            // Busy stays set: the sheet is on its way out.
            if (self->m_sheet)
                self->m_sheet->close(QVariant(true));
            return;
        }
        self->setBusy(false);
        if (self->m_error)
            self->m_error->setText(self->errorText(error));
    });
    // A send() that returns false has not begun a request, so the lock is released here instead of
    // in the callback.
    if (!started)
        setBusy(false);
}

ChangeEmailBody::ChangeEmailBody(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent)
    : AccountSheetBody(container, sheet, parent)
{
    setObjectName(QStringLiteral("account-email-sheet"));
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* hint = ui::plainTextLabel(
        l.accountEmailChangeHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    hint->setWordWrap(true);
    column()->addWidget(hint);
    m_email = new ui::KTextField({ .label = l.accountEmailNew(),
                                     .validator = [this](const QString& text) -> std::optional<QString> {
                                         if (onboarding::looksLikeEmail(text.trimmed()))
                                             return std::nullopt;
                                         return ui::catalogueOf(this).onboardingEmailInvalid();
                                     },
                                     .textInputAction = ui::TextInputAction::next,
                                     .keyboardType = ui::KeyboardType::emailAddress,
                                     .ltr = true,
                                     .autofocus = true,
                                     .maxLength = 254 },
        this);
    m_email->setObjectName(QStringLiteral("account-new-email"));
    column()->addWidget(m_email);
    QToolButton* reveal = secrets()->makeReveal(QStringLiteral("account-email-password-reveal"), this);
    m_password
        = new ui::KTextField({ .label = l.accountEmailPassword(),
                                 .validator = [this](const QString& text) { return accountPasswordError(this, text); },
                                 .onSubmitted = [this](const QString&) { submit(); },
                                 .textInputAction = ui::TextInputAction::done,
                                 .keyboardType = ui::KeyboardType::visiblePassword,
                                 .obscureText = true,
                                 .ltr = true,
                                 .suffix = reveal },
            this);
    m_password->setObjectName(QStringLiteral("account-email-password"));
    secrets()->add(m_password);
    column()->addWidget(m_password);
    addErrorNote(QStringLiteral("account-sheet-error"));
    // Blanks alone in the address don't count as input, but a single blank in the password does,
    // since blanks can be part of a password.
    ui::declareUnsavedInput(*this, ui::unsaved_input::accountEmail,
        [this] { return !m_email->text().trimmed().isEmpty() || !m_password->text().isEmpty(); });
}

// Both results are taken before they are combined. Writing the calls directly into the && would
// skip the password field whenever the address is invalid, and the member would see one error at a
// time.
bool ChangeEmailBody::validateFields()
{
    const bool email = m_email->validate();
    const bool password = m_password->validate();
    return email && password;
}

// The outcome arrives through done, where a null exception pointer means success. True reports
// that the request was handed over, not that it succeeded.
bool ChangeEmailBody::send(std::function<void(std::exception_ptr)> done)
{
    m_container.notifier(accountProvider).changeEmail(m_email->text(), m_password->text(), std::move(done));
    return true;
}

ChangePasswordBody::ChangePasswordBody(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent)
    : AccountSheetBody(container, sheet, parent)
{
    setObjectName(QStringLiteral("account-password-sheet"));
    const AppLocalizations l = ui::catalogueOf(parent);
    QToolButton* reveal = secrets()->makeReveal(QStringLiteral("account-current-password-reveal"), this);
    m_current
        = new ui::KTextField({ .label = l.accountPasswordCurrent(),
                                 .validator = [this](const QString& text) { return accountPasswordError(this, text); },
                                 .textInputAction = ui::TextInputAction::next,
                                 .keyboardType = ui::KeyboardType::visiblePassword,
                                 .obscureText = true,
                                 .ltr = true,
                                 .autofocus = true,
                                 .suffix = reveal },
            this);
    m_current->setObjectName(QStringLiteral("account-current-password"));
    m_next = new ui::KTextField({ .label = l.accountPasswordNew(),
                                    .helperText = l.onboardingPasswordHint(kMinPassword),
                                    .validator = [this](const QString& text) -> std::optional<QString> {
                                        // size() counts UTF-16 units and nothing is trimmed:
                                        // "abcdefg" has 7 and is rejected, "abcdefgh" has 8 and
                                        // passes, and blanks count too.
                                        if (text.size() < kMinPassword)
                                            return ui::catalogueOf(this).onboardingPasswordTooShort(kMinPassword);
                                        return std::nullopt;
                                    },
                                    .textInputAction = ui::TextInputAction::next,
                                    .keyboardType = ui::KeyboardType::visiblePassword,
                                    .obscureText = true,
                                    .ltr = true },
        this);
    m_next->setObjectName(QStringLiteral("account-new-password"));
    m_repeat = new ui::KTextField({ .label = l.accountPasswordRepeat(),
                                      .validator = [this](const QString& text) -> std::optional<QString> {
                                          // Compares with the new password as it stands when
                                          // validation runs. Two empty fields match here; the
                                          // length check on m_next is what rejects that case.
                                          if (text != m_next->text())
                                              return ui::catalogueOf(this).accountPasswordMismatch();
                                          return std::nullopt;
                                      },
                                      .onSubmitted = [this](const QString&) { submit(); },
                                      .textInputAction = ui::TextInputAction::done,
                                      .keyboardType = ui::KeyboardType::visiblePassword,
                                      .obscureText = true,
                                      .ltr = true },
        this);
    m_repeat->setObjectName(QStringLiteral("account-repeat-password"));
    // The order of this list is the order of the fields on the sheet. All three join the same
    // SecretFields, while the one reveal button made above sits in the first field.
    for (ui::KTextField* field : { m_current, m_next, m_repeat }) {
        secrets()->add(field);
        column()->addWidget(field);
    }
    addErrorNote(QStringLiteral("account-sheet-error"));
    ui::declareUnsavedInput(*this, ui::unsaved_input::accountPassword,
        [this] { return !m_current->text().isEmpty() || !m_next->text().isEmpty() || !m_repeat->text().isEmpty(); });
}

bool ChangePasswordBody::validateFields()
{
    bool valid = true;
    // validate() stands to the left of && so that it runs for each field even after a failure.
    // With an empty current password and "abc" as both new entries, the first two fields fail, the
    // third passes, and the result stays false.
    for (ui::KTextField* field : { m_current, m_next, m_repeat })
        valid = field->validate() && valid;
    return valid;
}

bool ChangePasswordBody::send(std::function<void(std::exception_ptr)> done)
{
    m_container.notifier(accountProvider).changePassword(m_current->text(), m_next->text(), std::move(done));
    return true;
}

// Opens a sheet around the body that shape.make creates. done receives true after a successful
// request, false after Cancel, and nullopt when the sheet closes without a value or there is no
// context to open it on.
void showAccountSheet(const QWidget* context, AccountSheetShape shape, SheetDone done)
{
    if (!context) {
        if (done)
            done(std::nullopt);
        return;
    }
    const AppLocalizations l = ui::catalogueOf(context);
    // The builders below are stored and run apart from each other, so they share these slots
    // through shared_ptr. The inner QPointer becomes null if the widget is destroyed, without
    // keeping it alive.
    auto body = std::make_shared<QPointer<AccountSheetBody>>();
    auto cancel = std::make_shared<QPointer<ui::AppButton>>();
    ui::AdaptiveSheetOptions options;
    options.title = shape.title;
    options.maxWidth = shape.maxWidth;
    options.builder = ui::withProviders(context,
        [make = shape.make, body](state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) {
            AccountSheetBody* made = make(container, sheet, parent);
            *body = made;
            return static_cast<QWidget*>(made);
        });
    // Cancel gets no handler here; it is left in the shared slot for the primary action's builder
    // to pass to attach(). This action must therefore stay ahead of the primary one in the list.
    options.actions.push_back([cancel, label = l.commonCancel()](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        auto* button = new ui::AppButton({ .label = label, .variant = ui::AppButtonVariant::secondary }, &parent);
        button->setObjectName(QStringLiteral("account-sheet-cancel"));
        *cancel = button;
        return button;
    });
    options.actions.push_back([body, cancel, label = shape.primaryLabel, key = shape.primaryKey](
                                  QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        auto* button = new ui::AppButton({ .label = label, .variant = ui::AppButtonVariant::primary }, &parent);
        button->setObjectName(key);
        // Needs the content builder to have filled the slot already, since this is the one place
        // where both buttons are connected to the body.
        if (*body)
            (*body)->attach(cancel->data(), button);
        return button;
    });
    ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (!done)
            return;
        // A missing value is kept apart from false, so callers can tell a dismissed sheet from a
        // pressed Cancel.
        if (!value)
            done(std::nullopt);
        else
            done(value->toBool());
    });
}

// On true the request for the change was accepted, so the caller can react to that; the texts
// typed into the sheet are not handed back.
void showChangeEmailSheet(const QWidget* context, SheetDone done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    showAccountSheet(context,
        { .title = l.accountEmailChange(),
            .primaryLabel = l.accountEmailSend(),
            .primaryKey = QStringLiteral("account-email-submit"),
            .make = [](state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget& parent)
                -> AccountSheetBody* { return new ChangeEmailBody(container, sheet, &parent); } },
        std::move(done));
}

// Same flow as the e-mail sheet with a different body; title and primary button share one label
// here.
void showChangePasswordSheet(const QWidget* context, SheetDone done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    showAccountSheet(context,
        { .title = l.accountPasswordChange(),
            .primaryLabel = l.accountPasswordChange(),
            .primaryKey = QStringLiteral("account-password-submit"),
            .make = [](state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget& parent)
                -> AccountSheetBody* { return new ChangePasswordBody(container, sheet, &parent); } },
        std::move(done));
}

} // namespace tarlex::settings_account
