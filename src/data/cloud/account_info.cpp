/*
 * Turns an account into JSON and back, and provides changed copies and a hash. toJson and tryParse
 * share their key names, so a new field or a renamed key has to be changed in both. Parsing
 * insists on the user id and email alone; the other fields have a fallback.
 */
#include "data/cloud/account_info.h"

#include "data/cloud/cloud_json.h"

#include <QHashFunctions>

namespace tarlex::cloud {

namespace {

nlohmann::ordered_json accountOptionalText(const std::optional<QString>& text)
{
    // Both branches are built as JSON because the conditional needs one type. An absent text is
    // written as null, so its key is still present.
    return text ? nlohmann::ordered_json(jsonString(*text)) : nlohmann::ordered_json(nullptr);
}

} // namespace

nlohmann::ordered_json AccountInfo::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["userId"] = jsonString(userId);
    json["name"] = jsonString(name);
    json["phone"] = accountOptionalText(phone);
    json["email"] = jsonString(email);
    json["emailVerified"] = emailVerified;
    json["pendingEmail"] = accountOptionalText(pendingEmail);
    json["locale"] = jsonString(locale);
    json["roleKey"] = jsonString(roleKey);
    return json;
}

std::optional<AccountInfo> AccountInfo::tryParse(const nlohmann::ordered_json& value)
{
    const std::optional<QString> userId = jsonText(value, "userId");
    const std::optional<QString> email = jsonText(value, "email");
    // An empty user id is refused, but an empty email passes as long as it is there.
    if (!userId || userId->isEmpty() || !email)
        return std::nullopt;
    return AccountInfo {
        .userId = *userId,
        .name = jsonText(value, "name").value_or(QString()),
        .phone = jsonFilledText(value, "phone"),
        .email = *email,
        .emailVerified = jsonIsTrue(value, "emailVerified"),
        .pendingEmail = jsonFilledText(value, "pendingEmail"),
        .locale = jsonFilledText(value, "locale").value_or(QStringLiteral("ar")),
        .roleKey = jsonFilledText(value, "roleKey").value_or(QStringLiteral("OWNER")),
    };
}

AccountInfo AccountInfo::copyWith(const std::optional<QString>& pending, bool clearPending) const
{
    AccountInfo copy = *this;
    // clearPending wins: when it is true, whatever `pending` holds is ignored.
    copy.pendingEmail = clearPending ? std::nullopt : pending;
    return copy;
}

std::size_t qHash(const AccountInfo& account, std::size_t seed)
{
    // An absent and an empty pending email both hash as an empty string, so has_value() tells them
    // apart. Accounts differing only in fields left out here, such as name, share a hash.
    return qHashMulti(seed, account.userId, account.email, account.emailVerified,
        account.pendingEmail.value_or(QString()), account.pendingEmail.has_value());
}

} // namespace tarlex::cloud
