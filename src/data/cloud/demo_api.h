#pragma once

// The cloud service's demo endpoints: a device trying the program registers its demo, pings
// it while in use and asks the service to forget it on leaving. No credentials are sent and
// nothing throws for a network or server problem: every outcome is a result value.

#include "core/state/provider.h"
#include "data/cloud/demo_contact.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QNetworkAccessManager;

namespace tarlex {

// The request succeeded (ping, forget).
struct DemoOk {
    bool operator==(const DemoOk&) const = default;
};

struct DemoRegistered {
    QString demoId {};
    QString token {};
    // The server's verdict on the referral code sent: "ok", "unknown" or "none".
    QString referral = QStringLiteral("none");
    bool operator==(const DemoRegistered&) const = default;
};

enum class DemoApiError { network, demoUnknown, validation, rateLimited, notSupported, unexpected, server };

// What the server rejected: a field path and its message.
struct DemoApiDetail {
    QString message {};
    QString path {};
    bool operator==(const DemoApiDetail&) const = default;
};

struct DemoApiFailure {
    DemoApiError error = DemoApiError::unexpected;
    // 0 when no answer arrived.
    int status = 0;
    std::vector<DemoApiDetail> details {};
    bool operator==(const DemoApiFailure&) const = default;
};

using DemoRegisterResult = std::variant<DemoRegistered, DemoApiFailure>;
using DemoResult = std::variant<DemoOk, DemoApiFailure>;

// A success is status 200 with a JSON object whose "ok" is true or whose "demoId" is text;
// anything else is the failure its "error" and status name.
std::variant<nlohmann::ordered_json, DemoApiFailure> parseDemoResponse(int status, const QString& text);

struct DemoPingRequest {
    QString appVersion {};
    std::optional<QString> businessTypeKey {};
    DemoCounters counters {};
    QString demoId {};
    QString osVersion {};
    QString token {};
};

class DemoApi final {
public:
    DemoApi(QUrl baseUrl, std::shared_ptr<QNetworkAccessManager> network,
        std::chrono::milliseconds timeout = std::chrono::seconds(20));
    DemoApi(const DemoApi&) = delete;
    DemoApi& operator=(const DemoApi&) = delete;

    // POST "/api/v1/demo/register" (`register` is a keyword of C++).
    void registerDemo(const DemoRegisterRequest& request, std::function<void(const DemoRegisterResult&)> done) const;
    // POST "/api/v1/demo/ping".
    void ping(const DemoPingRequest& request, std::function<void(const DemoResult&)> done) const;
    // POST "/api/v1/demo/forget".
    void forget(const QString& demoId, const QString& token, std::function<void(const DemoResult&)> done) const;
    // Lets go of the HTTP client; requests under way still finish, later ones fail as network.
    void close();

    const QUrl& baseUrl() const { return m_baseUrl; }

private:
    void post(const QString& path, const nlohmann::ordered_json& body,
        std::function<void(const std::variant<nlohmann::ordered_json, DemoApiFailure>&)> done) const;

    QUrl m_baseUrl;
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::chrono::milliseconds m_timeout;
};

// The demo client for the current server address, with an HTTP client of its own; rebuilt when
// the address changes, the old client closed.
extern const state::Provider<std::shared_ptr<DemoApi>> demoApiProvider;

} // namespace tarlex
