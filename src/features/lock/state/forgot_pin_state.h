#pragma once

// What the forgot-PIN sheet reads: the check of a member's cloud account password, the
// opener of outside links, the device id for the support message, and the member as stored.

#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::lock {

// Why the account check failed, as the cloud client reports it.
struct PasswordCheckFailure {
    enum class Kind { rejected, rateLimited, network, timeout, unexpected };
    Kind kind = Kind::unexpected;
    // The server's error code, "invalid_credentials" for a wrong identifier or password.
    QString code {};
};

// Either the member's user id or the failure.
struct PasswordCheckAnswer {
    std::optional<QString> userId {};
    PasswordCheckFailure failure {};
};

// Checks (identifier, password) with the cloud service (the device's member-password request);
// `done` runs on the UI thread.
using MemberPasswordCheck = std::function<void(
    const QString& identifier, const QString& password, std::function<void(const PasswordCheckAnswer&)> done)>;
extern const state::Provider<MemberPasswordCheck> memberPasswordCheckProvider;

// Opens a link in an outside application; false when it could not be opened.
using OpenExternalUrl = std::function<bool(const QUrl& url)>;
extern const state::Provider<OpenExternalUrl> openExternalUrlProvider;
// The device id shown in the support message (the hardware id of the device information);
// none while it loads.
extern const state::Provider<std::optional<QString>> forgotPinDeviceIdProvider;

// The member with this user id as stored now, none when there is none; the store
// repository's errors otherwise.
std::optional<MemberRow> storedMember(state::ProviderContainer& container, const QString& userId);

// What the forgot-PIN workflow needs: the account check, the member as stored, and the nudge
// that asks the sync for members this device does not have yet (empty when none).
struct ForgotPinPorts {
    MemberPasswordCheck checkPassword;
    std::function<std::optional<MemberRow>(const QString& userId)> member;
    std::function<void()> nudgeSync;
};
ForgotPinPorts forgotPinPortsOf(state::ProviderContainer& container);

} // namespace tarlex::lock
