#pragma once

// The sheet behind the lock screen's "Forgot PIN?": in cloud mode a member proves who they
// are with the password of their cloud account and sets a new PIN (or continues without one
// where the staff rules allow); in every other mode it tells whom to ask.

#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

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

// `done` gets the member to sign in, or none when the sheet was dismissed.
void showForgotPinSheet(
    QWidget* context, state::ProviderContainer& container, std::function<void(std::optional<MemberRow>)> done);

} // namespace tarlex::lock
