#pragma once

// The authenticated HTTP client through which a registered device talks to the cloud service.
// Every request is built under the server base address, carries the device's secret as a
// bearer token (read afresh each time; none means nothing is sent), waits at most the time-out
// for the answer and again for its body, measures the server's clock from the answer, and
// ends in the answer's body or one DeviceApiException. No retries, no cache, no state.

#include "core/state/provider.h"
#include "data/cloud/account_info.h"
#include "data/cloud/account_records.h"
#include "data/cloud/device_api_exception.h"
#include "data/cloud/device_records.h"
#include "data/cloud/heartbeat_records.h"
#include "data/cloud/registration.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QNetworkAccessManager;

namespace tarlex {

// What a heartbeat carries; absent values are left out of the request.
struct HeartbeatRequest {
    std::vector<HeartbeatActivity> activity {};
    std::optional<QString> appVersion {};
    std::optional<QString> hwid {};
    std::optional<QString> hwidSource {};
    std::optional<QString> osVersion {};
    std::optional<HeartbeatStats> stats {};
};

struct DeviceApiConfig {
    QUrl baseUrl {};
    std::shared_ptr<QNetworkAccessManager> network {};
    // The device secret, or none while the device is not registered.
    std::function<std::optional<QString>()> deviceSecret {};
    // Hands on a measured server clock offset (server minus device, ms); the program's
    // client gives it to its ServerOffsetRecorder.
    std::function<void(int64_t)> recordOffset {};
    // The device's own wall clock (never the corrected time), epoch ms.
    std::function<int64_t()> nowMillis {};
    std::chrono::milliseconds timeout { 20000 };
};

using DeviceQuery = std::map<QString, QString>;
using DeviceHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

struct DeviceSendOptions {
    DeviceQuery query {};
    std::optional<nlohmann::ordered_json> body {};
    bool auth = true;
    bool allowNotModified = false;
    // A 200 answer's body is handed over as text, unread and unmeasured, for a reader on
    // another thread (a pulled page is large); other answers are read as usual.
    bool deferBody = false;
};

// An answer before it is judged.
struct DeviceRawAnswer {
    int status = 0;
    std::map<QByteArray, QByteArray> headers {};
    std::optional<nlohmann::ordered_json> body {};
    // With deferBody, the text of a 200 answer's body (body stays none), and when the request
    // went and the answer came, for measureAnswer once the text has been read.
    QString text {};
    int64_t sentAt = 0;
    int64_t receivedAt = 0;
};

using DeviceApiDone = std::function<void(const DeviceApiResult&)>;
// The answer of an endpoint read into its record, or the failure.
template <class T> using DeviceApiAnswer = std::variant<T, DeviceApiException>;
template <class T> using DeviceApiCallback = std::function<void(const DeviceApiAnswer<T>&)>;
using DeviceRawDone = std::function<void(const std::variant<DeviceRawAnswer, DeviceApiException>&)>;

class DeviceApi final {
public:
    explicit DeviceApi(DeviceApiConfig config);
    DeviceApi(const DeviceApi&) = delete;
    DeviceApi& operator=(const DeviceApi&) = delete;

    // The base address's path (one trailing "/" dropped) followed by `path`, with the query.
    QUrl uri(const QString& path, const DeviceQuery& query = {}) const;
    // Sends and decodes; never judges the status. A 304 with allowNotModified has no body and
    // no measurement.
    void sendRaw(const QByteArray& method, const QString& path, const DeviceHeaders& headers,
        const DeviceSendOptions& options, DeviceRawDone done) const;
    // sendRaw, then interpretDeviceAnswer.
    void send(const QByteArray& method, const QString& path, const DeviceHeaders& headers,
        const DeviceSendOptions& options, DeviceApiDone done) const;

    // GET "/api/v1/health" without credentials: true for a success, false for any failure.
    void health(std::function<void(bool)> done) const;
    // POST "/api/v1/device/member-password": a member's cloud account identifier and password.
    void memberPassword(const QString& identifier, const QString& password, DeviceApiDone done) const;

    // The account of the acting member (`actorUserId`, the cloud user id of the member signed
    // in on the device). An answer without a readable "account" fails as unexpected.
    void getAccount(const QString& actorUserId, DeviceApiCallback<cloud::AccountInfo> done) const;
    void updateAccountProfile(const QString& actorUserId, const QString& name, const std::optional<QString>& phone,
        DeviceApiCallback<cloud::AccountInfo> done) const;
    // `what` is "change" (confirm the pending address again) or "verify" (the current one).
    void resendAccountEmail(const QString& actorUserId, const QString& what, DeviceApiDone done) const;
    void cancelAccountEmailChange(const QString& actorUserId, DeviceApiDone done) const;
    // The address now waiting for confirmation, none when the answer names none.
    void changeAccountEmail(const QString& actorUserId, const QString& newEmail, const QString& password,
        DeviceApiCallback<std::optional<QString>> done) const;
    void changeAccountPassword(const QString& actorUserId, const QString& currentPassword, const QString& newPassword,
        DeviceApiDone done) const;
    void accountPartner(const QString& actorUserId, DeviceApiCallback<AccountPartner> done) const;
    void setAccountPartner(const QString& actorUserId, const QString& code, const QString& password,
        DeviceApiCallback<std::optional<PartnerInfo>> done) const;
    void deleteInfo(const QString& actorUserId, DeviceApiCallback<DeleteInfo> done) const;
    // Always says it can handle the code step; sends "code" only when given.
    void deleteAccount(const QString& actorUserId, const std::optional<QString>& code, const QString& password,
        DeviceApiDone done) const;
    // deleteAccount with the code-step failures read as results; other failures pass on.
    void deleteOwnAccount(const QString& actorUserId, const std::optional<QString>& code, const QString& password,
        DeviceApiCallback<AccountDeleteResult> done) const;

    // The device's profile, "owner" or "terminal", as the acting member asks.
    void setProfile(
        const QString& actorUserId, const QString& profile, DeviceApiCallback<DeviceProfileAnswer> done) const;
    // The branch ticket, proven by the member's PIN or account password (`secret`). An answer
    // without a ticket or a branch list fails as unexpected.
    void branches(const QString& secret, const QString& userId, DeviceApiCallback<BranchTicket> done) const;
    // The registration for the chosen branch; one that does not parse or names another store
    // fails as unexpected, so that nothing of it is stored.
    void switchStore(const QString& fingerprint, const QString& storeId, const QString& ticket,
        DeviceApiCallback<Registration> done) const;
    // The server's 50 newest stock movements of the product, as sent.
    void productMovements(const QString& actorUserId, const QString& productId,
        DeviceApiCallback<std::vector<nlohmann::ordered_json>> done) const;

    // GET "/api/v1/sync/head" with the previous entity tag as "if-none-match" (when not
    // empty). A success without a usable "head" fails as unexpected.
    void syncHead(const std::optional<QString>& previousEtag, DeviceApiCallback<HeadAnswer> done) const;
    // POST "/api/v1/license/heartbeat"; the first 20 activity items go out.
    void heartbeat(const HeartbeatRequest& request, DeviceApiDone done) const;

    const QUrl& baseUrl() const { return m_config.baseUrl; }

    // The server clock's offset from a body read later (see deferBody), as sendRaw records it.
    void measureAnswer(const std::optional<nlohmann::ordered_json>& body, int64_t sentAt, int64_t receivedAt) const
    {
        measure(body, sentAt, receivedAt);
    }

private:
    void measure(const std::optional<nlohmann::ordered_json>& body, int64_t sentAt, int64_t receivedAt) const;
    void post(const QString& path, const nlohmann::ordered_json& body, DeviceApiDone done) const;
    void get(const QString& path, const DeviceQuery& query, DeviceApiDone done) const;
    QDateTime nowUtc() const;

    DeviceApiConfig m_config;
};

// The client over the server base address, the key-value store and the shared HTTP client;
// rebuilt when one of them changes.
extern const state::Provider<std::shared_ptr<DeviceApi>> deviceApiProvider;

} // namespace tarlex
