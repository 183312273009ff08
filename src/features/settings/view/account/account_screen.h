#pragma once

// "My account" at "/settings/account": the acting member's cloud profile in cards for the
// personal details, the e-mail address, the password, the shop's partner and the deletion.
// Every visit asks the server for the current profile; a cached one is shown meanwhile.

#include "data/cloud/account_info.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <variant>

class QLabel;
class QVBoxLayout;

namespace tarlex {
struct AccountState;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class KTextField;
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::settings_account {

using AccountInfo = cloud::AccountInfo;

class AccountNote;

// The phone as the account shows it: empty without one, else grouped for display.
QString shownPhone(const AccountInfo& account);

class DetailsCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailsCard)

public:
    DetailsCard(state::ProviderContainer& container, const AccountInfo& account, QWidget* parent);
    // A newer profile: each field the user has not edited takes its new value.
    void setProfile(const AccountInfo& account);
    void save();
    bool saving() const { return m_saving; }
    bool saved() const { return m_saved; }

private:
    bool changed() const;
    void refresh();

    state::ProviderContainer& m_container;
    AccountInfo m_account;
    ui::KTextField* m_name;
    ui::KTextField* m_phone;
    AccountNote* m_error;
    ui::AppButton* m_save;
    bool m_saving = false;
    bool m_saved = false;
    // Fields are being filled from a profile, not edited.
    bool m_filling = false;
};

class EmailCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmailCard)

public:
    EmailCard(state::ProviderContainer& container, const AccountInfo& account, QWidget* parent);
    void setProfile(const AccountInfo& account);

private:
    struct Message {
        bool error = false;
        QString text {};
    };
    using Action = std::function<void(std::function<void(std::variant<std::optional<QString>, std::exception_ptr>)>)>;
    void run(Action action);
    void check();
    void rebuild();

    state::ProviderContainer& m_container;
    AccountInfo m_account;
    bool m_busy = false;
    std::optional<Message> m_message;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
};

class PasswordCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasswordCard)

public:
    explicit PasswordCard(QWidget* parent);

private:
    AccountNote* m_changed;
};

class DeleteAccountCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeleteAccountCard)

public:
    DeleteAccountCard(app_state::Router* router, bool compact, QWidget* parent);

private:
    QPointer<app_state::Router> m_router;
};

class AccountScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountScreen)

public:
    AccountScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent);
    ~AccountScreen() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // What the page shows: rebuilt only when this changes, so typed texts survive refreshes.
    QString shape(const AccountState& state) const;
    void stateChanged();
    void rebuild();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    ui::ProviderSubscriber* m_subscriber;
    QPointer<ui::SettingsPage> m_page;
    QString m_shape;
    QPointer<AccountNote> m_offline;
    QPointer<DetailsCard> m_details;
    QPointer<EmailCard> m_email;
};

} // namespace tarlex::settings_account
