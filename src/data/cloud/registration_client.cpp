#include "data/cloud/registration_client.h"

#include "core/support/on_worker.h"
#include "data/cloud/http_exchange.h"
#include "data/cloud/server_url.h"

#include <QNetworkAccessManager>

namespace tarlex {

RegistrationClient::RegistrationClient(
    QUrl baseUrl, std::function<QDateTime()> nowUtc, std::chrono::milliseconds timeout)
    : m_baseUrl(std::move(baseUrl))
    , m_network(std::make_shared<QNetworkAccessManager>())
    , m_nowUtc(nowUtc ? std::move(nowUtc) : [] { return QDateTime::currentDateTimeUtc(); })
    , m_timeout(timeout)
{
}

QUrl RegistrationClient::registerUri() const
{
    return endpointUrl(m_baseUrl, QStringLiteral("/api/v1/device/register"));
}

QUrl RegistrationClient::accountUri() const
{
    return endpointUrl(m_baseUrl, QStringLiteral("/api/v1/account/register"));
}

void RegistrationClient::registerDevice(const RegisterRequest& request, RegisterCallback done) const
{
    post(registerUri(), request.toJson(), std::move(done));
}

void RegistrationClient::createAccount(const AccountRegisterRequest& request, RegisterCallback done) const
{
    post(accountUri(), request.toJson(), std::move(done));
}

void RegistrationClient::close()
{
    m_network.reset();
}

void RegistrationClient::post(const QUrl& url, const nlohmann::ordered_json& body, RegisterCallback done) const
{
    const auto networkFailure = [] { return RegisterFailed { .code = RegisterErrorCode::network }; };
    if (!m_network) {
        if (done)
            done(networkFailure());
        return;
    }
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.headers = { { QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json") },
        { QByteArrayLiteral("accept"), QByteArrayLiteral("application/json") } };
    request.body
        = QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // One limit for the whole answer.
    request.headerTimeout = m_timeout;
    request.bodyTimeout = std::nullopt;
    sendHttp(m_network, std::move(request),
        [nowUtc = m_nowUtc, networkFailure, done = std::move(done)](const HttpAnswer& answer) {
            if (!done)
                return;
            if (!answer.answered()) {
                done(networkFailure());
                return;
            }
            // An answer may hold megabytes: it is read on a worker, not on the screens' thread.
            onWorker([status = answer.status, text = answer.text, headers = answer.headers,
                         now = nowUtc()] { return parseRegisterResponse(status, text, headers, now); },
                [done](const RegisterOutcome& outcome) { done(outcome); });
        });
}

const state::Provider<std::shared_ptr<RegistrationClient>> registrationClientProvider(
    [](state::Ref& ref) {
        auto client = std::make_shared<RegistrationClient>(ref.watch(serverBaseUrlProvider));
        ref.onDispose([client] { client->close(); });
        return client;
    },
    { .name = "registrationClientProvider" });

} // namespace tarlex
