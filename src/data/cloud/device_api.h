#pragma once

// The authenticated HTTP client through which a registered device talks to the cloud service.
// Every request is built under the server base address, carries the device's secret as a
// bearer token (read afresh each time; none means nothing is sent), waits at most the time-out
// for the answer and again for its body, measures the server's clock from the answer, and
// ends in the answer's body or one DeviceApiException. No retries, no cache, no state.

#include "core/state/provider.h"
#include "data/cloud/device_api_exception.h"

#include <QByteArray>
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

struct DeviceApiConfig {
    QUrl baseUrl {};
    std::shared_ptr<QNetworkAccessManager> network {};
    // The device secret, or none while the device is not registered.
    std::function<std::optional<QString>()> deviceSecret {};
    // Stores a measured server clock offset (server minus device, ms).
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
};

// An answer before it is judged.
struct DeviceRawAnswer {
    int status = 0;
    std::map<QByteArray, QByteArray> headers {};
    std::optional<nlohmann::ordered_json> body {};
};

using DeviceApiDone = std::function<void(const DeviceApiResult&)>;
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

    const QUrl& baseUrl() const { return m_config.baseUrl; }

private:
    void measure(const std::optional<nlohmann::ordered_json>& body, int64_t sentAt, int64_t receivedAt) const;

    DeviceApiConfig m_config;
};

// The client over the server base address, the key-value store and the shared HTTP client;
// rebuilt when one of them changes.
extern const state::Provider<std::shared_ptr<DeviceApi>> deviceApiProvider;

} // namespace tarlex
