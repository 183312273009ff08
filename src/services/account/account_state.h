#pragma once

// The cloud account of the acting member as this device knows it: the profile kept in the
// key-value store (shown offline), its refresh from the server, and the account's operations.
// Outside the cloud mode nothing is loaded. A result that arrives after the acting member or
// the app mode changed is dropped.

#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "data/cloud/account_info.h"
#include "data/cloud/account_records.h"
#include "data/cloud/device_api_exception.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace tarlex {

using AccountInfo = cloud::AccountInfo;

struct AccountState {
    std::optional<AccountInfo> account {};
    // A refresh from the server runs.
    bool refreshing = false;
    // The server said the member has no cloud account; remembered on the device.
    bool noAccount = false;
    // The last refresh could not reach the server.
    bool offline = false;
    // The cache has been read (or there is nothing to read).
    bool loaded = false;
    // The last refresh failed for another reason.
    bool failed = false;

    // The same account, loaded, every flag cleared.
    static AccountState of(const AccountInfo& account) { return AccountState { .account = account, .loaded = true }; }
    // Another refreshing flag, and optionally the offline and failed flags; the rest is kept.
    AccountState copyWith(bool nextRefreshing, std::optional<bool> nextOffline = std::nullopt,
        std::optional<bool> nextFailed = std::nullopt) const;
    bool operator==(const AccountState&) const = default;
};

using AccountDone = std::function<void(std::exception_ptr)>;

class AccountNotifier final : public state::Notifier<AccountState> {
public:
    AccountState build(state::Ref& ref) override;

    // Reads the profile from the server again; never fails (the flags say how it went).
    void refresh(std::function<void()> done = {});
    void saveProfile(const QString& name, const QString& phone, AccountDone done);
    void resend(AccountDone done);
    void cancelChange(AccountDone done);
    // The password is sent as typed and kept nowhere.
    void changeEmail(const QString& email, const QString& password, AccountDone done);
    void changePassword(const QString& current, const QString& next, AccountDone done);
    // None on any failure, or without an account.
    void deleteInfo(std::function<void(std::optional<DeleteInfo>)> done);
    void deleteAccount(const std::optional<QString>& code, const QString& password,
        std::function<void(const std::variant<AccountDeleteResult, std::exception_ptr>&)> done);

    // Puts a state in place (previews and tests).
    void set(AccountState next) { setState(std::move(next)); }

private:
    void load(int generation, QString userId);
    void onResume();
    // The result of an operation started in `generation` for `userId` still applies.
    bool applies(int generation, const std::optional<QString>& userId) const;
    void store(int generation, const AccountInfo& account);
    QString actor() const;

    int m_generation = 0;
    std::optional<QString> m_userId;
    // Gone with the notifier: a load queued by a build is then dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const state::NotifierProvider<AccountNotifier> accountProvider;
// In the cloud mode, with an acting member who has an account and does not sign in with a
// PIN only.
// Worked out from those sources; a value put in place (previews and tests) holds until one of
// them changes.
extern const state::StateProvider<bool> accountAvailableProvider;

} // namespace tarlex
