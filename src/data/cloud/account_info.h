#pragma once

// A member's cloud account as the cloud service returns it and as the device keeps it: the
// account settings show it offline, and the registration stores the signed-in member's.
// It lives in its own namespace beside the account settings' summary of the same name.

#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>

namespace tarlex::cloud {

struct AccountInfo {
    QString userId {};
    QString name {};
    std::optional<QString> phone {};
    QString email {};
    bool emailVerified = false;
    std::optional<QString> pendingEmail {};
    QString locale = QStringLiteral("ar");
    QString roleKey = QStringLiteral("OWNER");

    // All eight keys in this order, nulls included.
    nlohmann::ordered_json toJson() const;
    // An object whose "userId" is non-empty text and whose "email" is text; none otherwise.
    static std::optional<AccountInfo> tryParse(const nlohmann::ordered_json& value);
    // The same account with another pending e-mail, or none when `clearPending`.
    AccountInfo copyWith(const std::optional<QString>& pendingEmail, bool clearPending = false) const;

    bool operator==(const AccountInfo&) const = default;
};

// Combines the user id, e-mail, its confirmation and the pending e-mail (equal accounts hash alike).
std::size_t qHash(const AccountInfo& account, std::size_t seed = 0);

} // namespace tarlex::cloud
