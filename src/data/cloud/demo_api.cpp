/*
 * Sends the demo requests and turns whatever comes back into one result value. Each public call
 * builds a JSON body and hands it to post, which sends it and passes the answer's status and text
 * to parseDemoResponse on a worker. The public call's own callback then narrows that generic
 * result to its typed one. The callbacks hold the caller's function but not the client, so an
 * answer can still be delivered after the client is gone. An empty callback is allowed throughout.
 */
#include "data/cloud/demo_api.h"

#include "core/json_text.h"
#include "core/support/on_worker.h"
#include "data/cloud/http_exchange.h"
#include "data/cloud/server_url.h"

#include <QNetworkAccessManager>

namespace tarlex {

namespace {

// A JSON scalar as text, the way the server's details name fields (numbers included).
QString scalarText(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    // The number 3 becomes "3". The replace handler puts a substitute character for invalid UTF-8,
    // where the default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<QString> textMember(const nlohmann::ordered_json& object, const char* key)
{
    // On a value that is not an object find gives end(), so this too reads as none.
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

DemoApiFailure networkFailure()
{
    return { .error = DemoApiError::network, .status = 0, .details = {} };
}

} // namespace

std::variant<nlohmann::ordered_json, DemoApiFailure> parseDemoResponse(int status, const QString& text)
{
    // Text that is not JSON and JSON that is not an object are treated alike from here on: there
    // is no body, and the status alone decides the failure.
    std::optional<nlohmann::ordered_json> body = readJsonText(text);
    if (body && !body->is_object())
        body.reset();
    if (status == 200 && body) {
        const auto ok = body->find("ok");
        // The type is checked before get, since get<bool> throws on any other type. An "ok" of 1
        // or "true" therefore does not count as success.
        const bool okTrue = ok != body->end() && ok->is_boolean() && ok->get<bool>();
        if (okTrue || textMember(*body, "demoId"))
            return *body;
    }
    // A status 200 also gets here when the body shows no success: {"ok":false} has no error name
    // and 200 is below 500, so it becomes unexpected.
    const std::optional<QString> error = body ? textMember(*body, "error") : std::nullopt;
    DemoApiFailure failure;
    failure.status = status;
    // The order matters: a known error name wins over the status. A 404 with "demo_unknown" is
    // demoUnknown, while a bare 404 is notSupported; a bare 429 is rateLimited and a bare 503 is
    // server.
    if (error == QStringLiteral("demo_unknown"))
        failure.error = DemoApiError::demoUnknown;
    else if (error == QStringLiteral("validation"))
        failure.error = DemoApiError::validation;
    else if (error == QStringLiteral("rate_limited") || status == 429)
        failure.error = DemoApiError::rateLimited;
    else if (status == 404)
        failure.error = DemoApiError::notSupported;
    else if (status < 500)
        failure.error = DemoApiError::unexpected;
    else
        failure.error = DemoApiError::server;
    // Details are collected for every kind of failure, not just validation. Damaged entries are
    // skipped one by one, so the readable ones survive.
    if (body) {
        const auto details = body->find("details");
        if (details != body->end() && details->is_array()) {
            for (const nlohmann::ordered_json& entry : *details) {
                if (!entry.is_object())
                    continue;
                const auto path = entry.find("path");
                // A message without a field to attach it to is dropped, while a path without a
                // message is kept with an empty text.
                if (path == entry.end() || path->is_null())
                    continue;
                const auto message = entry.find("message");
                failure.details.push_back({ .message = message == entry.end() ? QString() : scalarText(*message),
                    .path = scalarText(*path) });
            }
        }
    }
    return failure;
}

DemoApi::DemoApi(QUrl baseUrl, std::shared_ptr<QNetworkAccessManager> network, std::chrono::milliseconds timeout)
    : m_baseUrl(std::move(baseUrl))
    , m_network(std::move(network))
    , m_timeout(timeout)
{
}

// Shared path of the three requests. It reports through done exactly one outcome: the parsed
// object or a failure.
void DemoApi::post(const QString& path, const nlohmann::ordered_json& body,
    std::function<void(const std::variant<nlohmann::ordered_json, DemoApiFailure>&)> done) const
{
    // True after close, or when no client was given. In this case done runs before post returns,
    // so a caller must be ready for its callback during the call itself.
    if (!m_network) {
        if (done)
            done(networkFailure());
        return;
    }
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = endpointUrl(m_baseUrl, path);
    request.headers = { { QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json") },
        { QByteArrayLiteral("accept"), QByteArrayLiteral("application/json") } };
    // The body is turned into bytes here, so the caller's JSON object need not outlive the call.
    // Invalid UTF-8 in a text is replaced and does not throw.
    request.body
        = QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    request.headerTimeout = m_timeout;
    // The time limit covers the wait for the headers; the body gets none, so a long answer that
    // has begun is not cut off by m_timeout.
    request.bodyTimeout.reset();
    sendHttp(m_network, std::move(request), [done = std::move(done)](const HttpAnswer& answer) {
        if (!done)
            return;
        // Without an answer there is no status or text to judge, so parsing is skipped and the
        // status stays 0.
        if (!answer.answered()) {
            done(networkFailure());
            return;
        }
        // An answer may hold megabytes: it is read on a worker, not on the screens' thread.
        onWorker([status = answer.status, text = answer.text] { return parseDemoResponse(status, text); },
            [done](const std::variant<nlohmann::ordered_json, DemoApiFailure>& result) { done(result); });
    });
}

void DemoApi::registerDemo(
    const DemoRegisterRequest& request, std::function<void(const DemoRegisterResult&)> done) const
{
    post(QStringLiteral("/api/v1/demo/register"), request.toJson(),
        [done = std::move(done)](const std::variant<nlohmann::ordered_json, DemoApiFailure>& result) {
            if (!done)
                return;
            if (const auto* failure = std::get_if<DemoApiFailure>(&result)) {
                done(*failure);
                return;
            }
            const nlohmann::ordered_json& body = std::get<nlohmann::ordered_json>(result);
            const std::optional<QString> demoId = textMember(body, "demoId");
            const std::optional<QString> token = textMember(body, "token");
            // parseDemoResponse also accepts {"ok":true} without an id, which is enough for ping
            // and forget. A registration needs both id and token for the later calls, so their
            // absence turns the success into a failure.
            if (!demoId || !token || token->isEmpty()) {
                done(DemoApiFailure { .error = DemoApiError::unexpected, .status = 0, .details = {} });
                return;
            }
            DemoRegistered registered { .demoId = *demoId, .token = *token };
            const std::optional<QString> referral = textMember(body, "referral");
            // Any other verdict, or none, leaves the default "none", so the field holds one of
            // three known values.
            if (referral == QStringLiteral("ok") || referral == QStringLiteral("unknown"))
                registered.referral = *referral;
            done(registered);
        });
}

void DemoApi::ping(const DemoPingRequest& request, std::function<void(const DemoResult&)> done) const
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["demoId"] = request.demoId.toStdString();
    body["token"] = request.token.toStdString();
    body["appVersion"] = request.appVersion.toStdString();
    body["osVersion"] = request.osVersion.toStdString();
    // The key is left out when there is no business type, not sent as null.
    if (request.businessTypeKey)
        body["businessTypeKey"] = request.businessTypeKey->toStdString();
    body["counters"] = request.counters.toJson();
    post(QStringLiteral("/api/v1/demo/ping"), body,
        [done = std::move(done)](const std::variant<nlohmann::ordered_json, DemoApiFailure>& result) {
            if (!done)
                return;
            // The content of a successful answer is not used; reaching success in
            // parseDemoResponse is the whole result.
            if (const auto* failure = std::get_if<DemoApiFailure>(&result))
                done(*failure);
            else
                done(DemoOk {});
        });
}

void DemoApi::forget(const QString& demoId, const QString& token, std::function<void(const DemoResult&)> done) const
{
    // A list of pairs that each start with a string becomes a JSON object, not an array.
    const nlohmann::ordered_json body { { "demoId", demoId.toStdString() }, { "token", token.toStdString() } };
    post(QStringLiteral("/api/v1/demo/forget"), body,
        [done = std::move(done)](const std::variant<nlohmann::ordered_json, DemoApiFailure>& result) {
            if (!done)
                return;
            if (const auto* failure = std::get_if<DemoApiFailure>(&result))
                done(*failure);
            else
                done(DemoOk {});
        });
}

void DemoApi::close()
{
    m_network.reset();
}

const state::Provider<std::shared_ptr<DemoApi>> demoApiProvider(
    [](state::Ref& ref) {
        auto api
            = std::make_shared<DemoApi>(ref.watch(serverBaseUrlProvider), std::make_shared<QNetworkAccessManager>());
        // Closing matters for holders of the old pointer: their later calls fail as network
        // instead of going to the previous address.
        ref.onDispose([api] { api->close(); });
        return api;
    },
    { .name = "demoApiProvider" });

} // namespace tarlex
