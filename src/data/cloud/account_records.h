#pragma once

// What the account endpoints answer beyond an account: the shop's partner (adviser), what the
// delete sheet shows before the member confirms, and the outcome of one delete attempt.

#include "data/cloud/device_api_exception.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <variant>

namespace tarlex {

struct PartnerInfo {
    // Not blank; as sent.
    QString name {};
    // International E.164 form.
    std::optional<QString> phoneE164 {};

    // None unless an object whose "name" is text that is not blank.
    static std::optional<PartnerInfo> fromJson(const nlohmann::ordered_json& value);
    bool operator==(const PartnerInfo&) const = default;
};

struct AccountPartner {
    std::optional<PartnerInfo> partner {};
    // Whether this member may enter a referral code now (it can be set only once).
    bool canSet = false;

    static AccountPartner fromJson(const nlohmann::ordered_json& body);
    bool operator==(const AccountPartner&) const = default;
};

struct DeleteInfo {
    bool needsCode = false;
    std::optional<QString> maskedEmail {};
    bool emailVerified = false;
    // Deletion is refused until then.
    std::optional<QDateTime> blockedUntil {};

    static DeleteInfo fromJson(const nlohmann::ordered_json& body);
    bool operator==(const DeleteInfo&) const = default;
};

struct AccountDeleted {
    bool operator==(const AccountDeleted&) const = default;
};
struct AccountDeleteCodeRequired {
    std::optional<QString> maskedEmail {};
    bool emailVerified = false;
    int64_t resendInSeconds = 60;
    // Whether a code went out with this answer.
    bool sent = false;
    bool operator==(const AccountDeleteCodeRequired&) const = default;
};
struct AccountDeleteCodeWrong {
    int64_t attemptsLeft = 0;
    bool operator==(const AccountDeleteCodeWrong&) const = default;
};
struct AccountDeleteCodeExpired {
    bool operator==(const AccountDeleteCodeExpired&) const = default;
};
// The e-mail address or the shop's owner changed too recently.
struct AccountDeleteRecentChange {
    std::optional<QDateTime> until {};
    bool operator==(const AccountDeleteRecentChange&) const = default;
};

using AccountDeleteResult = std::variant<AccountDeleted, AccountDeleteCodeRequired, AccountDeleteCodeWrong,
    AccountDeleteCodeExpired, AccountDeleteRecentChange>;

// The result a delete failure stands for by its label ("code_required", "code_wrong",
// "code_expired", "delete_recent_change"); none for any other failure.
std::optional<AccountDeleteResult> accountDeleteResultFromError(const DeviceApiException& failure);

} // namespace tarlex
