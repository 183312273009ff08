// The device endpoints of the cloud API client: the device's profile, the branch ticket, the
// switch to another branch and a product's stock movements as the server knows them.

#include "data/cloud/cloud_json.h"
#include "data/cloud/device_api.h"
#include "data/cloud/device_api_reading.h"

#include <QUrl>

namespace tarlex {

namespace {

using device_api_reading::reading;
using device_api_reading::unreadable;
using json = nlohmann::ordered_json;

} // namespace

void DeviceApi::setProfile(
    const QString& actorUserId, const QString& profile, DeviceApiCallback<DeviceProfileAnswer> done) const
{
    json body = json::object();
    body["profile"] = jsonString(profile);
    body["actorUserId"] = jsonString(actorUserId);
    post(QStringLiteral("/api/v1/device/profile"), body,
        reading<DeviceProfileAnswer>(std::move(done), [](const json& answer) -> DeviceApiAnswer<DeviceProfileAnswer> {
            return DeviceProfileAnswer::fromJson(answer);
        }));
}

void DeviceApi::branches(const QString& secret, const QString& userId, DeviceApiCallback<BranchTicket> done) const
{
    json body = json::object();
    body["userId"] = jsonString(userId);
    body["secret"] = jsonString(secret);
    post(QStringLiteral("/api/v1/device/branches"), body,
        reading<BranchTicket>(std::move(done), [](const json& answer) -> DeviceApiAnswer<BranchTicket> {
            std::optional<BranchTicket> ticket = BranchTicket::tryParse(answer);
            if (!ticket)
                return unreadable(answer);
            return *ticket;
        }));
}

void DeviceApi::switchStore(const QString& fingerprint, const QString& storeId, const QString& ticket,
    DeviceApiCallback<Registration> done) const
{
    json body = json::object();
    body["ticket"] = jsonString(ticket);
    body["storeId"] = jsonString(storeId);
    body["fingerprint"] = jsonString(fingerprint);
    const QDateTime now = nowUtc();
    post(QStringLiteral("/api/v1/device/switch-store"), body,
        reading<Registration>(std::move(done), [storeId, now](const json& answer) -> DeviceApiAnswer<Registration> {
            std::optional<Registration> registration = Registration::tryParse(answer, now);
            if (!registration || registration->storeId != storeId)
                return unreadable(answer);
            return *registration;
        }));
}

void DeviceApi::productMovements(const QString& actorUserId, const QString& productId,
    DeviceApiCallback<std::vector<nlohmann::ordered_json>> done) const
{
    // One path segment, whatever the id holds.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(productId));
    get(QStringLiteral("/api/v1/products/") + segment + QStringLiteral("/movements"),
        { { QStringLiteral("actorUserId"), actorUserId }, { QStringLiteral("limit"), QStringLiteral("50") } },
        reading<std::vector<json>>(std::move(done), [](const json& answer) -> DeviceApiAnswer<std::vector<json>> {
            std::vector<json> movements;
            const auto list = answer.find("movements");
            if (list != answer.end() && list->is_array())
                movements.assign(list->begin(), list->end());
            return movements;
        }));
}

} // namespace tarlex
