/*
 * Builds the account deletion sheet and takes a member from password and typed challenge, through
 * an optional one-time code, to the server-side deletion and then the wipe of this device. Flags
 * on DeleteAccountBody hold the whole state: stage() derives the current step from them and
 * refresh() redraws every control from them. Buttons lead to submit(), whose answers reach
 * received(), which moves the stage, starts the resend countdown or calls wipe(). The server
 * deletion comes before the wipe, so a failed wipe leaves a retry that no longer talks to the
 * account service. Callbacks hold QPointers, because the sheet can close while a request is
 * running.
 */
#include "features/settings/view/account/delete_account_sheet.h"

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/security/confirm_challenge.h"
#include "core/state/provider_container.h"
#include "core/support/support_contact.h"
#include "core/support/support_contact_providers.h"
#include "features/onboarding/state/external_actions.h"
#include "features/settings/flow/device/device_reset.h"
#include "features/settings/view/account/account_parts.h"
#include "l10n/gen/app_localizations.h"
#include "services/account/account_state.h"
#include "services/account/account_texts.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/notices.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/text_field.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace tarlex::settings_account {

namespace {

Q_LOGGING_CATEGORY(deleteLog, "tarlex.settings.account.delete")

constexpr int kDeleteCodeLength = 6;

// The masked address reads left to right inside right-to-left text.
QString isolatedEmail(const std::optional<QString>& email)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Both marks are needed, as an
    // unclosed isolate would run on to the end of the paragraph. Without an address the result is
    // just the empty pair.
    return QChar(0x2066) + email.value_or(QString()) + QChar(0x2069);
}

QLabel* deleteSheetLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setWordWrap(true);
    return label;
}

// Each stage lives in a widget of its own so that refresh() can show or hide it as a whole. The
// margins are zero because the outer layout already spaces the rows; `layout` is handed back for
// the caller to fill.
QWidget* deleteSheetColumn(QWidget* parent, QVBoxLayout*& layout)
{
    auto* widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return widget;
}

} // namespace

// Rewrites the input instead of rejecting it, so a pasted code with separators still goes in. Even
// an empty or short text is Acceptable here; refresh() checks the full length before it enables
// the delete button. The cursor moves to the end because the old position may lie beyond the
// shortened text.
QValidator::State CodeDigits::validate(QString& input, int& position) const
{
    fixup(input);
    position = int(input.size());
    return Acceptable;
}

void CodeDigits::fixup(QString& input) const
{
    // Normalising has to come first, since the loop keeps only ASCII 0 to 9 and drops other
    // characters. If the normalised text is "12-34 567", the result is "123456": the separators
    // are skipped and the loop stops before the 7.
    const QString normal = confirm_challenge::normalizeDigits(input);
    QString digits;
    for (const QChar c : normal) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        if (digits.size() == kDeleteCodeLength)
            break;
    }
    input = digits;
}

DeleteAccountBody::DeleteAccountBody(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_sheet(&sheet)
    , m_secrets(new SecretFields(this))
{
    setObjectName(QStringLiteral("account-delete-sheet"));
    // The member is fixed when the sheet opens, and submit() compares the session and the loaded
    // account with this id. With nobody signed in it stays empty and submit() refuses to send.
    if (const std::optional<app_state::SessionUser> user = container.read(app_state::sessionProvider).user)
        m_actor = user->userId;
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexTextStyle muted = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    QPointer<DeleteAccountBody> self(this);

    auto* warning = new AccountNote(ui::StatusTone::danger, l.accountDeleteText(), this);
    warning->setObjectName(QStringLiteral("account-delete-warning"));
    rows->addWidget(warning);

    // The notes for block, sent code, unverified address and error start without text; refresh(),
    // or setError() for the last one, fills them when their case applies.
    m_blockNote = new AccountNote(ui::StatusTone::info, QString(), this);
    m_blockNote->setObjectName(QStringLiteral("account-delete-recent-change"));
    rows->addWidget(m_blockNote);
    // Used twice, for the blocked stage and for the code stage. The helper captures by reference
    // because it is called only inside this constructor, while the stored press handler keeps just
    // the QPointer.
    const auto supportButton = [&](const char* key, QWidget* owner) {
        auto* button = new ui::AppButton({ .label = l.deleteCodeHelpButton(),
                                             .onPressed =
                                                 [self] {
                                                     if (self)
                                                         self->support();
                                                 },
                                             .variant = ui::AppButtonVariant::tertiary },
            owner);
        button->setObjectName(QString::fromLatin1(key));
        return button;
    };
    m_blockSupport = supportButton("account-delete-recent-support", this);
    rows->addWidget(m_blockSupport, 0, Qt::AlignLeading);

    QVBoxLayout* passwordRows = nullptr;
    m_passwordStage = deleteSheetColumn(this, passwordRows);
    // The reveal button must exist before the field, which takes it as its suffix; the field is
    // then registered with the same SecretFields.
    QToolButton* reveal = m_secrets->makeReveal(QStringLiteral("account-delete-password-reveal"), m_passwordStage);
    m_password = new ui::KTextField({ .label = l.accountDeletePassword(),
                                        .validator = [this](const QString& text) -> std::optional<QString> {
                                            if (text.isEmpty())
                                                return ui::catalogueOf(this).accountDeletePasswordEmpty();
                                            return std::nullopt;
                                        },
                                        .textInputAction = ui::TextInputAction::next,
                                        .keyboardType = ui::KeyboardType::visiblePassword,
                                        .autofillHints = { QStringLiteral("password") },
                                        .obscureText = true,
                                        .ltr = true,
                                        .suffix = reveal },
        m_passwordStage);
    m_password->setObjectName(QStringLiteral("account-delete-password"));
    m_secrets->add(m_password);
    passwordRows->addWidget(m_password);
    // The challenge reports on changes only through m_confirmed, which refresh() uses to enable
    // the buttons of the password stage.
    m_challenge = new ui::ConfirmChallenge({ .onChanged =
                                                   [this](bool right) {
                                                       m_confirmed = right;
                                                       refresh();
                                                   } },
        m_passwordStage);
    m_challenge->setObjectName(QStringLiteral("account-delete-challenge"));
    passwordRows->addWidget(m_challenge);
    m_announce = deleteSheetLabel(QString(), theme.text().bodySmall, m_passwordStage);
    m_announce->setObjectName(QStringLiteral("account-delete-announce"));
    passwordRows->addWidget(m_announce);
    rows->addWidget(m_passwordStage);

    QVBoxLayout* codeRows = nullptr;
    m_codeStage = deleteSheetColumn(this, codeRows);
    m_codeSent = new AccountNote(ui::StatusTone::info, QString(), m_codeStage);
    m_codeSent->setObjectName(QStringLiteral("account-delete-code-sent"));
    codeRows->addWidget(m_codeSent);
    // Each edit runs refresh(), because the delete button of the code stage depends on the number
    // of digits typed.
    m_code = new ui::KTextField({ .label = l.deleteCodeLabel(),
                                    .onChanged = [this](const QString&) { refresh(); },
                                    .textInputAction = ui::TextInputAction::done,
                                    .keyboardType = ui::KeyboardType::number,
                                    .inputFilter = new CodeDigits(this),
                                    .autofillHints = { QStringLiteral("oneTimeCode") },
                                    .ltr = true },
        m_codeStage);
    m_code->setObjectName(QStringLiteral("account-delete-code"));
    codeRows->addWidget(m_code);
    m_resend
        = new ui::AppButton({ .label = l.deleteCodeResend(), .variant = ui::AppButtonVariant::tertiary }, m_codeStage);
    m_resend->setObjectName(QStringLiteral("account-delete-resend"));
    codeRows->addWidget(m_resend, 0, Qt::AlignLeading);
    codeRows->addWidget(deleteSheetLabel(l.deleteCodeHelp(), muted, m_codeStage));
    m_unverified = new AccountNote(ui::StatusTone::warn, QString(), m_codeStage);
    m_unverified->setObjectName(QStringLiteral("account-delete-unverified"));
    codeRows->addWidget(m_unverified);
    codeRows->addWidget(supportButton("account-delete-support", m_codeStage), 0, Qt::AlignLeading);
    rows->addWidget(m_codeStage);

    m_error = new AccountNote(ui::StatusTone::danger, QString(), this);
    m_error->setObjectName(QStringLiteral("account-delete-error"));
    rows->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // The cancel, send and delete buttons, like the resend button above, are built without an
    // action. refresh() assigns one whenever the state allows it.
    m_cancel = new ui::AppButton({ .label = l.commonCancel(), .variant = ui::AppButtonVariant::secondary }, this);
    m_cancel->setObjectName(QStringLiteral("account-delete-cancel"));
    m_sendCode = new ui::AppButton({ .label = l.deleteCodeSend(), .variant = ui::AppButtonVariant::primary }, this);
    m_sendCode->setObjectName(QStringLiteral("account-delete-send-code"));
    m_submit = new ui::AppButton({ .label = l.accountDeleteConfirm(), .variant = ui::AppButtonVariant::danger }, this);
    m_submit->setObjectName(QStringLiteral("account-delete-submit"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_sendCode);
    buttons->addWidget(m_submit);
    rows->addLayout(buttons);
    m_deletedLabel = deleteSheetLabel(l.accountDeleted(), theme.text().bodyMedium, this);
    m_deletedLabel->setObjectName(QStringLiteral("account-deleted"));
    m_deletedLabel->setAlignment(Qt::AlignCenter);
    rows->addWidget(m_deletedLabel);

    // Must stay after the last widget is created, since refresh() dereferences all of them.
    refresh();
    // The request starts from the event loop, after construction has finished. With `this` as
    // context object, the call is dropped if the body is destroyed first.
    QTimer::singleShot(0, this, [this] { loadInfo(); });
}

// The timer comes from a provider, so it is stopped explicitly rather than left to tick for a body
// that no longer exists.
DeleteAccountBody::~DeleteAccountBody()
{
    if (m_countdown)
        m_countdown->stop();
}

// The order is the precedence of the flags. A finished deletion outranks a block, and a block
// outranks the code step: with both m_blocked and m_codeStageOn set, the blocked stage shows. The
// password stage is what remains when no flag is set.
DeleteAccountBody::Stage DeleteAccountBody::stage() const
{
    if (m_deleted)
        return Stage::deleted;
    if (m_blocked)
        return Stage::blocked;
    if (m_codeStageOn)
        return Stage::code;
    return Stage::password;
}

QString DeleteAccountBody::errorShown() const
{
    return m_error->text();
}

// Asks whether the deletion needs a code and whether it is currently blocked. An answer of none
// also ends the loading state: the sheet then offers the plain delete button, and the server's
// reply to submit() can still switch to the code stage.
void DeleteAccountBody::loadInfo()
{
    QPointer<DeleteAccountBody> self(this);
    m_container.notifier(accountProvider).deleteInfo([self](std::optional<DeleteInfo> info) {
        if (!self)
            return;
        self->m_info = info;
        self->m_loadingInfo = false;
        self->m_maskedEmail = info ? info->maskedEmail : std::nullopt;
        // Without info the address counts as confirmed, so the warning about an unverified address
        // appears only when the server reported one.
        self->m_emailConfirmed = info ? info->emailVerified : true;
        if (info && info->blockedUntil) {
            self->m_blocked = true;
            self->m_blockedUntil = info->blockedUntil;
        }
        self->refresh();
    });
}

void DeleteAccountBody::setError(const QString& text)
{
    m_error->setText(text);
}

// Serves all the action buttons: "send code" and "resend" call it without a code, the code stage
// passes the typed digits, and after a deletion it only repeats the wipe.
void DeleteAccountBody::submit(std::optional<QString> code)
{
    if (m_busy)
        return;
    // Only the password stage validates the field. In the code stage it is hidden but keeps its
    // text, which is sent again together with the code.
    if (stage() == Stage::password && !m_password->validate())
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    if (!m_deleted) {
        // Only the member the sheet was opened for, while still signed in, deletes this account.
        const std::optional<app_state::SessionUser> user = m_container.read(app_state::sessionProvider).user;
        const AccountState account = m_container.read(accountProvider);
        if (m_actor.isEmpty() || !user || user->userId != m_actor || !account.account
            || account.account->userId != m_actor) {
            setError(l.accountFailed());
            return;
        }
    }
    // Set before refresh() so that the inputs and buttons are disabled while the request runs, and
    // a second call returns at the top.
    m_busy = true;
    setError(QString());
    refresh();
    if (m_deleted) {
        wipe();
        return;
    }
    QPointer<DeleteAccountBody> self(this);
    // The answer may arrive after the body is gone, and the wipe still needs the container then.
    // The callback therefore holds it by pointer, and it must outlive the request.
    state::ProviderContainer* container = &m_container;
    m_container.notifier(accountProvider)
        .deleteAccount(code, m_password->text(),
            [self, container](const std::variant<AccountDeleteResult, std::exception_ptr>& outcome) {
                // Success is tested before the check for a closed sheet, because the wipe is due
                // in both cases. m_busy stays set on this path, so the retry button remains busy
                // until wipe() reports a failure.
                if (const auto* result = std::get_if<AccountDeleteResult>(&outcome);
                    result && std::holds_alternative<AccountDeleted>(*result)) {
                    if (self) {
                        self->received(*result);
                        return;
                    }
                    // The account is gone even though the sheet was dismissed: the device is
                    // still wiped.
                    settings_device::wipeDeviceAfterAccountDeletion(
                        store_settings::settingsPorts(*container), [](std::exception_ptr error) {
                            if (error)
                                qCWarning(deleteLog) << "Konto gelöscht, Gerät konnte nicht geleert werden";
                        });
                    return;
                }
                if (!self)
                    return;
                // Any other outcome needs the user again. The flag is cleared before refresh() or
                // received() runs, otherwise the controls would be redrawn as disabled.
                self->m_busy = false;
                if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) {
                    self->setError(accountDeleteErrorText(ui::catalogueOf(self), *error));
                    self->refresh();
                    return;
                }
                self->received(std::get<AccountDeleteResult>(outcome));
            });
}

// Turns the server's answer into state. A deletion goes on to the wipe, a recent change blocks the
// sheet, a code request opens or renews the code step, and other answers leave the stage as it is
// and show their text.
void DeleteAccountBody::received(const AccountDeleteResult& result)
{
    const AppLocalizations l = ui::catalogueOf(this);
    if (std::holds_alternative<AccountDeleted>(result)) {
        m_deleted = true;
        // Neither secret is needed any more: a failed wipe is retried without them.
        m_password->setText(QString());
        m_code->setText(QString());
        if (m_countdown)
            m_countdown->stop();
        refresh();
        wipe();
        return;
    }
    if (const auto* block = std::get_if<AccountDeleteRecentChange>(&result)) {
        // Nothing in this body clears m_blocked again, so from here on only cancelling and the
        // support button remain.
        m_blocked = true;
        // An answer without a time keeps the one that loadInfo() may have stored.
        if (block->until)
            m_blockedUntil = block->until;
        m_codeStageOn = false;
        refresh();
        return;
    }
    // An answer that has no text of its own clears the error note.
    setError(accountDeleteCodeText(l, result).value_or(QString()));
    if (const auto* required = std::get_if<AccountDeleteCodeRequired>(&result)) {
        // Remembers whether this is the first code request. A resend comes through here too and
        // must not move the focus again.
        const bool began = !m_codeStageOn;
        m_codeStageOn = true;
        if (required->maskedEmail)
            m_maskedEmail = required->maskedEmail;
        m_emailConfirmed = required->emailVerified;
        // Clamped as a 64-bit value before the cast to int: 86400 becomes 3600, and -5 becomes 0,
        // which allows a resend at once.
        startCountdown(int(std::clamp<int64_t>(required->resendInSeconds, 0, 3600)));
        // Focus waits for the event loop because the code field only becomes visible in the
        // refresh() below. The field is the context object, so the call is dropped if it is
        // destroyed.
        if (began)
            QTimer::singleShot(0, m_code, [code = m_code] { code->setFocus(Qt::OtherFocusReason); });
    }
    refresh();
}

// Empties the device after the account is gone and closes the sheet with true. On failure the
// sheet stays open in the deleted stage, where the retry button leads through submit() back to
// here.
void DeleteAccountBody::wipe()
{
    QPointer<DeleteAccountBody> self(this);
    // Held apart from the body, so that closing the sheet depends only on the sheet still
    // existing.
    QPointer<ui::AdaptiveSheet> sheet = m_sheet;
    settings_device::wipeDeviceAfterAccountDeletion(
        store_settings::settingsPorts(m_container), [self, sheet](std::exception_ptr error) {
            // The failure is logged before the check on the body, so it leaves a trace even when
            // no sheet is left to show it. For an exception not derived from std::exception the
            // logged text stays empty.
            if (error) {
                QString what;
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    what = QString::fromUtf8(e.what());
                } catch (...) {
                }
                qCWarning(deleteLog) << "Konto gelöscht, Gerät konnte nicht geleert werden:" << what;
                if (!self)
                    return;
                self->m_busy = false;
                self->setError(ui::catalogueOf(self).accountDeleteLocalFailed());
                self->refresh();
                return;
            }
            if (sheet)
                sheet->close(QVariant(true));
        });
}

// Starts the wait before another code can be requested. A running countdown is stopped first, so
// that a resend starts over instead of ticking twice as fast; zero seconds needs no timer and
// leaves the resend button available.
void DeleteAccountBody::startCountdown(int seconds)
{
    if (m_countdown)
        m_countdown->stop();
    m_resendWait = seconds;
    if (seconds <= 0)
        return;
    // Created on first need and reused for later countdowns.
    if (!m_countdown)
        m_countdown = m_container.read(app_state::timerFactoryProvider)->createTimer();
    QPointer<DeleteAccountBody> self(this);
    m_countdown->start(std::chrono::seconds(1), true, [self] {
        if (self)
            self->tick();
    });
}

// Runs once a second: from 30, the label counts down through 29, and after 30 ticks the value is
// 0, the timer stops and refresh() enables the resend button. The lower bound keeps a late tick
// from going below zero.
void DeleteAccountBody::tick()
{
    m_resendWait = std::max(0, m_resendWait - 1);
    if (m_resendWait == 0 && m_countdown)
        m_countdown->stop();
    refresh();
}

// Opens the support chat through the external actions provider. If that fails, a notice shows the
// phone number, so the user can still make contact by hand.
void DeleteAccountBody::support()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const SupportContact contact = m_container.read(supportContactProvider);
    const bool opened
        = m_container.read(onboarding::externalActionsProvider)->openUrl(contact.whatsappUri(l.accountDeleteTitle()));
    if (!opened)
        ui::showNotice(this, l.licenseWhatsappFailed(displaySupportPhone(contact.whatsappE164)), ui::NoticeKind::error);
}

// The only place that maps state to controls. It sets each one from the flags without relying on
// what was shown before, so it can be called repeatedly and must be called after any change to a
// flag.
void DeleteAccountBody::refresh()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const Stage now = stage();
    const bool codeNeeded = m_info && m_info->needsCode;
    QPointer<DeleteAccountBody> self(this);
    // A button without an action is disabled.
    const auto when = [](bool enabled, std::function<void()> action) {
        return enabled ? std::move(action) : std::function<void()>();
    };
    const std::function<void()> resubmit = [self] {
        if (self)
            self->submit();
    };

    m_blockNote->setText(now == Stage::blocked ? accountDeleteRecentChangeText(l, m_blockedUntil) : QString());
    m_blockSupport->setVisible(now == Stage::blocked);

    m_passwordStage->setVisible(now == Stage::password);
    m_password->setEnabled(!m_busy);
    m_challenge->setEnabledInput(!m_busy);
    m_announce->setText(l.deleteCodeAnnounce(isolatedEmail(m_maskedEmail)));
    m_announce->setVisible(codeNeeded);

    m_codeStage->setVisible(now == Stage::code);
    m_codeSent->setText(now == Stage::code ? l.deleteCodeSent(isolatedEmail(m_maskedEmail)) : QString());
    m_code->setEnabled(!m_busy);
    m_resend->setLabel(m_resendWait == 0 ? l.deleteCodeResend() : l.deleteCodeResendIn(QString::number(m_resendWait)));
    // A resend is a submission without a code. It stays disabled while a request runs or the
    // countdown is above 0.
    m_resend->setOnPressed(when(!m_busy && m_resendWait == 0, resubmit));
    m_unverified->setText(now == Stage::code && !m_emailConfirmed ? l.deleteCodeUnverified() : QString());

    // Cancelling is withdrawn once the account is deleted, since closing with false would report
    // that nothing had happened.
    m_cancel->setOnPressed(when(!m_busy && !m_deleted, [self] {
        if (self && self->m_sheet)
            self->m_sheet->close(QVariant(false));
    }));

    // When a code is known to be needed, the password stage offers "send code" in place of the
    // delete button. At most one of the two is visible, and in the blocked stage neither is.
    const bool sendCode = now == Stage::password && codeNeeded;
    m_sendCode->setVisible(sendCode);
    m_sendCode->setBusy(m_busy);
    m_sendCode->setOnPressed(when(sendCode && m_confirmed && !m_busy, resubmit));

    m_submit->setVisible(now != Stage::blocked && !sendCode);
    switch (now) {
    case Stage::deleted:
        m_submit->setLabel(l.commonRetry());
        m_submit->setBusy(m_busy);
        m_submit->setOnPressed(when(!m_busy, resubmit));
        break;
    case Stage::code:
        m_submit->setLabel(l.accountDeleteConfirm());
        m_submit->setBusy(m_busy);
        // The digits are read when the button is pressed, not when the handler is set.
        m_submit->setOnPressed(when(!m_busy && m_code->text().size() == kDeleteCodeLength, [self] {
            if (self)
                self->submit(self->m_code->text());
        }));
        break;
    default:
        m_submit->setLabel(l.accountDeleteConfirm());
        // While the deletion info is loading the button shows as busy and has no action, because
        // it is not yet known whether a code will be needed. The blocked stage also lands here,
        // but its button is hidden.
        m_submit->setBusy(m_busy || m_loadingInfo);
        m_submit->setOnPressed(when(!m_busy && m_confirmed && !m_loadingInfo, resubmit));
        break;
    }
    m_deletedLabel->setVisible(m_deleted);
}

// Reports true only when the sheet closed after a completed wipe. A missing context, "Cancel" and
// a dismissal all arrive as false.
void showDeleteAccountSheet(const QWidget* context, std::function<void(bool)> done)
{
    if (!context) {
        if (done)
            done(false);
        return;
    }
    ui::AdaptiveSheetOptions options;
    options.title = ui::catalogueOf(context).accountDeleteTitle();
    options.maxWidth = 480;
    // The body is built within the providers of `context`, so it reads the same session and
    // account state as the page that opened it.
    options.builder = ui::withProviders(
        context, [](state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            return new DeleteAccountBody(container, sheet, &parent);
        });
    // A dismissed sheet yields no value, which is tested before toBool() is called.
    ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (done)
            done(value && value->toBool());
    });
}

} // namespace tarlex::settings_account
