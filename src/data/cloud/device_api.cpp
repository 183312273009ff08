/*
 * Sends requests to the cloud service for a device and reports each outcome as a value. The public
 * calls go through send, which has sendRaw do the exchange and then lets interpretDeviceAnswer
 * judge the status and body. sendRaw adds the headers and the device secret, notes the clock
 * before and after the exchange, and has the body read on a worker. Each answer read that way also
 * passes through measure, which works out from "serverTime" how far the server's clock is from the
 * device's. The secret, the clock and the offset recorder are functions in the config, so they are
 * asked anew for every request.
 */
#include "data/cloud/device_api.h"

#include "data/cloud/http_exchange.h"
#include "data/cloud/server_offset_recorder.h"
#include "data/cloud/server_url.h"
#include "data/providers/kv_repository_provider.h"

#include <QDateTime>
#include <QUrlQuery>

namespace tarlex {

namespace {

void setHeader(DeviceHeaders& headers, const QByteArray& name, const QByteArray& value)
{
    // Names are stored in lower case, so "Accept" and "accept" are one header and the later value
    // wins. The comparison relies on every header entering the list through here.
    const QByteArray lower = name.toLower();
    for (auto& [key, existing] : headers) {
        if (key == lower) {
            existing = value;
            return;
        }
    }
    headers.emplace_back(lower, value);
}

} // namespace

DeviceApi::DeviceApi(DeviceApiConfig config)
    : m_config(std::move(config))
{
}

QUrl DeviceApi::uri(const QString& path, const DeviceQuery& query) const
{
    QUrl url = endpointUrl(m_config.baseUrl, path);
    // Without parameters the address is left as endpointUrl made it, with no trailing question
    // mark.
    if (!query.empty()) {
        QUrlQuery items;
        // Names and values are encoded beforehand because QUrlQuery leaves a plus sign as it is,
        // and servers commonly read that as a space: "a+b" goes out as "a%2Bb". The strict mode
        // below takes the finished text as it stands.
        for (const auto& [name, value] : query)
            items.addQueryItem(
                QString::fromUtf8(QUrl::toPercentEncoding(name)), QString::fromUtf8(QUrl::toPercentEncoding(value)));
        url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

void DeviceApi::sendRaw(const QByteArray& method, const QString& path, const DeviceHeaders& extra,
    const DeviceSendOptions& options, DeviceRawDone done) const
{
    DeviceHeaders headers;
    // Defaults come first, so the caller's headers in the loop below can replace them.
    setHeader(headers, QByteArrayLiteral("accept"), QByteArrayLiteral("application/json"));
    if (options.body)
        setHeader(headers, QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json"));
    for (const auto& [name, value] : extra)
        setHeader(headers, name, value);
    if (options.auth) {
        const std::optional<QString> secret = m_config.deviceSecret ? m_config.deviceSecret() : std::nullopt;
        // A device without a secret is answered at once as notRegistered and nothing is sent. This
        // is tested before the network client, so it is the failure reported when both are
        // missing.
        if (!secret || secret->isEmpty()) {
            if (done)
                done(DeviceApiException(DeviceApiErrorKind::notRegistered));
            return;
        }
        // Set after the caller's headers, so that no caller can replace it.
        setHeader(headers, QByteArrayLiteral("authorization"), QByteArrayLiteral("Bearer ") + secret->toUtf8());
    }
    if (!m_config.network) {
        if (done)
            done(DeviceApiException(DeviceApiErrorKind::network, 0, QStringLiteral("network")));
        return;
    }
    HttpRequest request;
    request.method = method;
    request.url = uri(path, options.query);
    request.headers = std::move(headers);
    if (options.body)
        request.body = QByteArray::fromStdString(
            options.body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    request.headerTimeout = m_config.timeout;
    request.bodyTimeout = m_config.timeout;
    // Read as late as possible, right before sending, so that preparing the request does not count
    // as travel time in the offset.
    const int64_t sentAt = m_config.nowMillis ? m_config.nowMillis() : QDateTime::currentMSecsSinceEpoch();
    // The exchange may end after this client was replaced: it keeps its own copy of what it needs.
    const DeviceApiConfig config = m_config;
    const bool allowNotModified = options.allowNotModified;
    const bool deferBody = options.deferBody;
    sendHttp(m_config.network, std::move(request),
        [config, allowNotModified, deferBody, sentAt, done = std::move(done)](const HttpAnswer& answer) {
            if (answer.outcome == HttpAnswer::Outcome::timeout) {
                if (done)
                    done(DeviceApiException(DeviceApiErrorKind::timeout, 0, QStringLiteral("timeout")));
                return;
            }
            if (answer.outcome == HttpAnswer::Outcome::network) {
                if (done)
                    done(DeviceApiException(DeviceApiErrorKind::network, 0, QStringLiteral("network")));
                return;
            }
            // No page or answer of the service is anywhere near the cap: the server is at fault,
            // and the sync reports it and tries again later.
            if (answer.outcome == HttpAnswer::Outcome::tooLarge) {
                if (done)
                    done(DeviceApiException(
                        DeviceApiErrorKind::unexpected, answer.status, QStringLiteral("answer_too_large")));
                return;
            }
            // Taken before the body is parsed; otherwise the time spent on the worker would shift
            // the midpoint that measure computes.
            const int64_t receivedAt = config.nowMillis ? config.nowMillis() : QDateTime::currentMSecsSinceEpoch();
            DeviceRawAnswer raw { .status = answer.status, .headers = answer.headers, .body = std::nullopt };
            // The caller gets the unread text and both times, since measure is not run on this
            // path. Only status 200 is deferred: an error answer is still parsed here, so its body
            // is at hand.
            if (deferBody && answer.status == 200) {
                raw.text = answer.text;
                raw.sentAt = sentAt;
                raw.receivedAt = receivedAt;
            } else if (!(allowNotModified && answer.status == 304)) {
                // An answer may hold megabytes: it is read on a worker, not on the screens' thread.
                readJsonObjectOffThread(answer,
                    [config, sentAt, receivedAt, raw = std::move(raw), done](
                        std::optional<nlohmann::ordered_json> body) mutable {
                        raw.body = std::move(body);
                        // The callback does not hold the client that sent the request, which may
                        // be gone by now, so a temporary one is made from the copied config. The
                        // offset is recorded before done runs, and for error answers too when they
                        // carry "serverTime".
                        DeviceApi(config).measure(raw.body, sentAt, receivedAt);
                        if (done)
                            done(raw);
                    });
                return;
            }
            // Reached by a deferred answer and by an accepted 304, both with no parsed body. The
            // worker path has returned above, so done is not called twice.
            if (done)
                done(raw);
        });
}

void DeviceApi::send(const QByteArray& method, const QString& path, const DeviceHeaders& headers,
    const DeviceSendOptions& options, DeviceApiDone done) const
{
    DeviceSendOptions judged = options;
    // A 304 has no meaning for callers of send, so it is read and judged like any other status.
    judged.allowNotModified = false;
    sendRaw(method, path, headers, judged,
        [done = std::move(done)](const std::variant<DeviceRawAnswer, DeviceApiException>& result) {
            if (!done)
                return;
            if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
                done(*failure);
                return;
            }
            const DeviceRawAnswer& raw = std::get<DeviceRawAnswer>(result);
            // The header is handed on as raw bytes, or none when absent; this function does not
            // interpret it.
            const auto retryAfter = raw.headers.find(QByteArrayLiteral("retry-after"));
            done(interpretDeviceAnswer(raw.status, raw.body,
                retryAfter == raw.headers.end() ? std::nullopt : std::optional<QByteArray>(retryAfter->second)));
        });
}

void DeviceApi::measure(const std::optional<nlohmann::ordered_json>& body, int64_t sentAt, int64_t receivedAt) const
{
    // An answer without a usable "serverTime" is no error: the offset recorded earlier simply
    // stays.
    if (!body || !m_config.recordOffset)
        return;
    const auto found = body->find("serverTime");
    if (found == body->end() || !found->is_string())
        return;
    // Without a zone designator the text reads as local time.
    const QDateTime serverTime
        = QDateTime::fromString(QString::fromStdString(found->get<std::string>()), Qt::ISODateWithMs);
    if (!serverTime.isValid())
        return;
    // The server is taken to have stamped its answer halfway through the exchange. Sent at 1000
    // and received at 1400 gives 1200; a server time of 5200 then records 4000, so a positive
    // offset means the server's clock is ahead.
    const int64_t midpoint = sentAt + (receivedAt - sentAt) / 2;
    m_config.recordOffset(serverTime.toMSecsSinceEpoch() - midpoint);
}

void DeviceApi::health(std::function<void(bool)> done) const
{
    // Sent without the secret, so the check also works on a device that is not registered yet.
    // Every kind of failure comes out as false.
    send(QByteArrayLiteral("GET"), QStringLiteral("/api/v1/health"), {}, { .auth = false },
        [done = std::move(done)](const DeviceApiResult& result) {
            if (done)
                done(std::holds_alternative<nlohmann::ordered_json>(result));
        });
}

void DeviceApi::post(const QString& path, const nlohmann::ordered_json& body, DeviceApiDone done) const
{
    send(QByteArrayLiteral("POST"), path, {}, { .body = body }, std::move(done));
}

void DeviceApi::get(const QString& path, const DeviceQuery& query, DeviceApiDone done) const
{
    send(QByteArrayLiteral("GET"), path, {}, { .query = query }, std::move(done));
}

QDateTime DeviceApi::nowUtc() const
{
    // Uses the same clock as the request times, so a clock given in the config governs both.
    return m_config.nowMillis ? QDateTime::fromMSecsSinceEpoch(m_config.nowMillis(), Qt::UTC)
                              : QDateTime::currentDateTimeUtc();
}

void DeviceApi::memberPassword(const QString& identifier, const QString& password, DeviceApiDone done) const
{
    const nlohmann::ordered_json body { { "identifier", identifier.toStdString() },
        { "password", password.toStdString() } };
    send(QByteArrayLiteral("POST"), QStringLiteral("/api/v1/device/member-password"), {}, { .body = body },
        std::move(done));
}

const state::Provider<std::shared_ptr<DeviceApi>> deviceApiProvider(
    [](state::Ref& ref) {
        const std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        // The functions below hold the store weakly, so a request under way does not keep it
        // alive.
        std::weak_ptr<KvRepository> weakKv = kv;
        // One recorder for the client's life: it remembers what it stored last.
        auto recorder = std::make_shared<ServerOffsetRecorder>(weakKv);
        return std::make_shared<DeviceApi>(DeviceApiConfig {
            .baseUrl = ref.watch(serverBaseUrlProvider),
            .network = ref.watch(syncHttpClientProvider),
            .deviceSecret = [weakKv]() -> std::optional<QString> {
                const std::shared_ptr<KvRepository> store = weakKv.lock();
                // The secret is looked up at each request, so one stored or removed later takes
                // effect without a rebuild. Once the store is gone there is none, and requests
                // that need it end as notRegistered.
                return store ? store->identity().deviceSecret().get() : std::nullopt;
            },
            .recordOffset = [recorder](int64_t offsetMs) { recorder->record(offsetMs); },
            .nowMillis = [weakKv]() -> int64_t {
                const std::shared_ptr<KvRepository> store = weakKv.lock();
                // When the store is gone the system clock steps in, so an exchange that ends late
                // can still take its receive time.
                return store ? wallMillis(store->clock()) : QDateTime::currentMSecsSinceEpoch();
            },
        });
    },
    { .name = "deviceApiProvider" });

} // namespace tarlex
