#pragma once

// The sheet that deletes the member's cloud account for good: the account password, a small
// sum, and, when the server asks for it, a 6-digit code sent by e-mail (with a wait before a
// new one may be asked for). Once the server has deleted the account this device is wiped
// through the device reset's own wipe; a failed wipe is retried without another request. The
// password and the code live only in their fields.

#include "data/cloud/account_records.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace tarlex::app_state {
class AppTimer;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveSheet;
class AppButton;
class ConfirmChallenge;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::settings_account {

class AccountNote;
class SecretFields;

// The code field's filter, for typing and pasting alike: direction marks and spaces go,
// Arabic-script digits become ASCII, anything else is dropped, six digits at most.
class CodeDigits final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};

class DeleteAccountBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeleteAccountBody)

public:
    enum class Stage { password, code, blocked, deleted };

    DeleteAccountBody(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent);
    ~DeleteAccountBody() override;

    Stage stage() const;
    bool busy() const { return m_busy; }
    bool loadingInfo() const { return m_loadingInfo; }
    int resendWait() const { return m_resendWait; }
    QString errorShown() const;

private:
    void loadInfo();
    void submit(std::optional<QString> code = std::nullopt);
    void received(const AccountDeleteResult& result);
    void wipe();
    void startCountdown(int seconds);
    void tick();
    void support();
    void setError(const QString& text);
    void refresh();

    state::ProviderContainer& m_container;
    QPointer<ui::AdaptiveSheet> m_sheet;
    // The member the sheet was opened for; nothing is sent for anyone else.
    QString m_actor;

    SecretFields* m_secrets;
    AccountNote* m_blockNote;
    ui::AppButton* m_blockSupport;
    QWidget* m_passwordStage;
    ui::KTextField* m_password;
    ui::ConfirmChallenge* m_challenge;
    QLabel* m_announce;
    QWidget* m_codeStage;
    AccountNote* m_codeSent;
    ui::KTextField* m_code;
    ui::AppButton* m_resend;
    AccountNote* m_unverified;
    AccountNote* m_error;
    ui::AppButton* m_cancel;
    ui::AppButton* m_sendCode;
    ui::AppButton* m_submit;
    QLabel* m_deletedLabel;

    bool m_busy = false;
    bool m_confirmed = false;
    std::optional<DeleteInfo> m_info;
    bool m_loadingInfo = true;
    bool m_codeStageOn = false;
    std::optional<QString> m_maskedEmail;
    bool m_emailConfirmed = true;
    int m_resendWait = 0;
    std::unique_ptr<app_state::AppTimer> m_countdown;
    bool m_deleted = false;
    bool m_blocked = false;
    std::optional<QDateTime> m_blockedUntil;
};

// Completes with true only when the account was deleted and the device wiped; false after
// "Cancel" or when dismissed.
void showDeleteAccountSheet(const QWidget* context, std::function<void(bool)> done);

} // namespace tarlex::settings_account
