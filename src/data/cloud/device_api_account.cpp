// The account endpoints of the cloud API client: the acting member's profile, e-mail,
// password, partner code and the deletion of the account. Passwords go only into request
// bodies, never into a failure's texts.

#include "data/cloud/cloud_json.h"
#include "data/cloud/device_api.h"
#include "data/cloud/device_api_reading.h"

namespace tarlex {

namespace {

using device_api_reading::reading;
using device_api_reading::unreadable;
using json = nlohmann::ordered_json;

json actorBody(const QString& actorUserId)
{
    json body = json::object();
    body["actorUserId"] = jsonString(actorUserId);
    return body;
}

DeviceQuery actorQuery(const QString& actorUserId)
{
    return { { QStringLiteral("actorUserId"), actorUserId } };
}

DeviceApiAnswer<cloud::AccountInfo> accountOf(const json& body)
{
    const auto account = body.find("account");
    std::optional<cloud::AccountInfo> info
        = account == body.end() ? std::nullopt : cloud::AccountInfo::tryParse(*account);
    if (!info)
        return unreadable(body);
    return *info;
}

} // namespace

void DeviceApi::getAccount(const QString& actorUserId, DeviceApiCallback<cloud::AccountInfo> done) const
{
    get(QStringLiteral("/api/v1/device/account"), actorQuery(actorUserId),
        reading<cloud::AccountInfo>(std::move(done), accountOf));
}

void DeviceApi::updateAccountProfile(const QString& actorUserId, const QString& name,
    const std::optional<QString>& phone, DeviceApiCallback<cloud::AccountInfo> done) const
{
    json body = actorBody(actorUserId);
    body["name"] = jsonString(name);
    body["phone"] = phone ? json(jsonString(*phone)) : json(nullptr);
    post(QStringLiteral("/api/v1/device/account/profile"), body,
        reading<cloud::AccountInfo>(std::move(done), accountOf));
}

void DeviceApi::resendAccountEmail(const QString& actorUserId, const QString& what, DeviceApiDone done) const
{
    json body = actorBody(actorUserId);
    body["what"] = jsonString(what);
    post(QStringLiteral("/api/v1/device/account/email/resend"), body, std::move(done));
}

void DeviceApi::cancelAccountEmailChange(const QString& actorUserId, DeviceApiDone done) const
{
    post(QStringLiteral("/api/v1/device/account/email/cancel"), actorBody(actorUserId), std::move(done));
}

void DeviceApi::changeAccountEmail(const QString& actorUserId, const QString& newEmail, const QString& password,
    DeviceApiCallback<std::optional<QString>> done) const
{
    json body = actorBody(actorUserId);
    body["newEmail"] = jsonString(newEmail);
    body["password"] = jsonString(password);
    post(QStringLiteral("/api/v1/device/account/email"), body,
        reading<std::optional<QString>>(
            std::move(done), [](const json& answer) -> DeviceApiAnswer<std::optional<QString>> {
                std::optional<QString> pending = jsonText(answer, "pendingEmail");
                if (pending && pending->isEmpty())
                    pending.reset();
                return DeviceApiAnswer<std::optional<QString>>(std::in_place_index<0>, pending);
            }));
}

void DeviceApi::changeAccountPassword(
    const QString& actorUserId, const QString& currentPassword, const QString& newPassword, DeviceApiDone done) const
{
    json body = actorBody(actorUserId);
    body["currentPassword"] = jsonString(currentPassword);
    body["newPassword"] = jsonString(newPassword);
    post(QStringLiteral("/api/v1/device/account/password"), body, std::move(done));
}

void DeviceApi::accountPartner(const QString& actorUserId, DeviceApiCallback<AccountPartner> done) const
{
    get(QStringLiteral("/api/v1/device/account/partner"), actorQuery(actorUserId),
        reading<AccountPartner>(std::move(done),
            [](const json& answer) -> DeviceApiAnswer<AccountPartner> { return AccountPartner::fromJson(answer); }));
}

void DeviceApi::setAccountPartner(const QString& actorUserId, const QString& code, const QString& password,
    DeviceApiCallback<std::optional<PartnerInfo>> done) const
{
    json body = actorBody(actorUserId);
    body["password"] = jsonString(password);
    body["code"] = jsonString(code);
    post(QStringLiteral("/api/v1/device/account/partner"), body,
        reading<std::optional<PartnerInfo>>(std::move(done), [](const json& answer) {
            const auto partner = answer.find("partner");
            return DeviceApiAnswer<std::optional<PartnerInfo>>(
                std::in_place_index<0>, partner == answer.end() ? std::nullopt : PartnerInfo::fromJson(*partner));
        }));
}

void DeviceApi::deleteInfo(const QString& actorUserId, DeviceApiCallback<DeleteInfo> done) const
{
    get(QStringLiteral("/api/v1/device/account/delete-info"), actorQuery(actorUserId),
        reading<DeleteInfo>(std::move(done),
            [](const json& answer) -> DeviceApiAnswer<DeleteInfo> { return DeleteInfo::fromJson(answer); }));
}

void DeviceApi::deleteAccount(
    const QString& actorUserId, const std::optional<QString>& code, const QString& password, DeviceApiDone done) const
{
    json body = actorBody(actorUserId);
    body["password"] = jsonString(password);
    body["codeCapable"] = true;
    if (code)
        body["code"] = jsonString(*code);
    post(QStringLiteral("/api/v1/device/account/delete"), body, std::move(done));
}

void DeviceApi::deleteOwnAccount(const QString& actorUserId, const std::optional<QString>& code,
    const QString& password, DeviceApiCallback<AccountDeleteResult> done) const
{
    deleteAccount(actorUserId, code, password, [done = std::move(done)](const DeviceApiResult& result) {
        if (!done)
            return;
        const auto* failure = std::get_if<DeviceApiException>(&result);
        if (!failure) {
            done(AccountDeleteResult(AccountDeleted {}));
            return;
        }
        if (std::optional<AccountDeleteResult> mapped = accountDeleteResultFromError(*failure))
            done(*mapped);
        else
            done(*failure);
    });
}

} // namespace tarlex
