#pragma once

// The e-mail and password sheets of the account screen, and the form the partner code sheet
// shares with them: the fields are checked when the user submits, a refusal shows one error
// note with the typed values kept, and the sheet closes with true once the server agreed.
// Passwords live only in their fields and go to the server as typed.

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveSheet;
class AppButton;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::settings_account {

class AccountNote;
class SecretFields;

// Completes with true after a success, false after "Cancel", none when dismissed.
using SheetDone = std::function<void(std::optional<bool>)>;

class AccountSheetBody : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountSheetBody)

public:
    AccountSheetBody(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent);

    // The sheet's two buttons, which follow the busy flag.
    void attach(ui::AppButton* cancel, ui::AppButton* primary);
    void submit();
    bool busy() const { return m_busy; }
    QString errorShown() const;

protected:
    // Validates every field (each shows its own message); false stops the submission.
    virtual bool validateFields() = 0;
    // Starts the request; `done` gets none on success.
    virtual bool send(std::function<void(std::exception_ptr)> done) = 0;
    virtual QString errorText(std::exception_ptr error) const;
    // Adds the error note under the fields built so far.
    void addErrorNote(const QString& objectName);
    QVBoxLayout* column() const { return m_column; }
    SecretFields* secrets() const { return m_secrets; }

    state::ProviderContainer& m_container;

private:
    void setBusy(bool busy);

    QPointer<ui::AdaptiveSheet> m_sheet;
    QVBoxLayout* m_column;
    SecretFields* m_secrets;
    AccountNote* m_error = nullptr;
    QPointer<ui::AppButton> m_cancel;
    QPointer<ui::AppButton> m_primary;
    bool m_busy = false;
};

class ChangeEmailBody final : public AccountSheetBody {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangeEmailBody)

public:
    ChangeEmailBody(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent);

protected:
    bool validateFields() override;
    bool send(std::function<void(std::exception_ptr)> done) override;

private:
    ui::KTextField* m_email;
    ui::KTextField* m_password;
};

class ChangePasswordBody final : public AccountSheetBody {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangePasswordBody)

public:
    ChangePasswordBody(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent);

protected:
    bool validateFields() override;
    bool send(std::function<void(std::exception_ptr)> done) override;

private:
    ui::KTextField* m_current;
    ui::KTextField* m_next;
    ui::KTextField* m_repeat;
};

// Opens a sheet whose body `make` builds inside the page's providers, with "Cancel" and the
// primary button of `primaryKey`.
struct AccountSheetShape {
    QString title {};
    double maxWidth = 440;
    QString primaryLabel {};
    QString primaryKey {};
    std::function<AccountSheetBody*(state::ProviderContainer&, ui::AdaptiveSheet&, QWidget&)> make {};
};
void showAccountSheet(const QWidget* context, AccountSheetShape shape, SheetDone done);

void showChangeEmailSheet(const QWidget* context, SheetDone done);
void showChangePasswordSheet(const QWidget* context, SheetDone done);

// The shared password check: anything typed passes, nothing typed is refused.
std::optional<QString> accountPasswordError(const QWidget* context, const QString& text);

} // namespace tarlex::settings_account
