#pragma once

// The client that talks to the cloud service before the device holds credentials: it sends a
// device registration or an account sign-up over an HTTP connection of its own, without an
// authorization header, and reduces every answer to a RegisterOutcome. Nothing is stored and
// nothing is retried here; a done outcome goes to DeviceRegistrationStore.

#include "core/state/provider.h"
#include "data/cloud/registration.h"

#include <QDateTime>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tarlex {

using RegisterCallback = std::function<void(const RegisterOutcome&)>;

class RegistrationClient final {
public:
    // The device's current time in UTC stands in for an answer without "serverTime".
    explicit RegistrationClient(QUrl baseUrl, std::function<QDateTime()> nowUtc = {},
        std::chrono::milliseconds timeout = std::chrono::seconds(25));
    RegistrationClient(const RegistrationClient&) = delete;
    RegistrationClient& operator=(const RegistrationClient&) = delete;

    // POST registerUri (`register` is a keyword of C++).
    void registerDevice(const RegisterRequest& request, RegisterCallback done) const;
    // POST accountUri.
    void createAccount(const AccountRegisterRequest& request, RegisterCallback done) const;
    QUrl registerUri() const;
    QUrl accountUri() const;
    // Lets go of the HTTP connection; requests under way still finish, later ones fail as network.
    void close();

    const QUrl& baseUrl() const { return m_baseUrl; }

private:
    void post(const QUrl& url, const nlohmann::ordered_json& body, RegisterCallback done) const;

    QUrl m_baseUrl;
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::function<QDateTime()> m_nowUtc;
    std::chrono::milliseconds m_timeout;
};

// The client for the current server address; rebuilt (and the old one closed) when it changes.
extern const state::Provider<std::shared_ptr<RegistrationClient>> registrationClientProvider;

} // namespace tarlex
