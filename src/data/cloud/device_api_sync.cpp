// The sync exchanges of the cloud API client that the engine and the head checks use beyond
// push and pull: the server's head and the heartbeat.

#include "data/cloud/device_api.h"
#include "data/cloud/heartbeat_records.h"

#include <QRegularExpression>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

// Reports a 200 whose body lacks a usable head as an unexpected failure, keeping the body so the
// caller can still see what arrived.
DeviceApiException headUnreadable(const Json& body)
{
    return DeviceApiException(DeviceApiErrorKind::unexpected, 200, QStringLiteral("unexpected"), std::nullopt, {},
        std::nullopt, std::nullopt, body);
}

} // namespace

// Asks for the head under the caller's last entity tag and calls `done` once for each result: a
// failure, a not-modified answer or a full head. The lambda keeps its own copy of `previousEtag`,
// because the answer comes after the caller's reference may have ended.
void DeviceApi::syncHead(const std::optional<QString>& previousEtag, DeviceApiCallback<HeadAnswer> done) const
{
    DeviceHeaders headers;
    // An empty tag counts as no tag, so the request goes out unconditionally.
    if (previousEtag && !previousEtag->isEmpty())
        headers.emplace_back(QByteArrayLiteral("if-none-match"), previousEtag->toUtf8());
    DeviceSendOptions options;
    options.allowNotModified = true;
    sendRaw("GET", QStringLiteral("/api/v1/sync/head"), headers, options,
        [previousEtag, done = std::move(done)](const std::variant<DeviceRawAnswer, DeviceApiException>& result) {
            if (!done)
                return;
            if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
                done(*failure);
                return;
            }
            const DeviceRawAnswer& raw = std::get<DeviceRawAnswer>(result);
            const auto tag = raw.headers.find(QByteArrayLiteral("etag"));
            const std::optional<QString> etag
                = tag == raw.headers.end() ? std::nullopt : std::optional<QString>(QString::fromUtf8(tag->second));
            // Handled before the body is judged, since a 304 carries no JSON to read. When the
            // server repeats no tag, the one that was sent stays in the answer, so a caller that
            // stores `etag` does not lose it.
            if (raw.status == 304) {
                done(HeadAnswer { .notModified = true, .etag = etag ? etag : previousEtag });
                return;
            }
            const auto retryAfter = raw.headers.find(QByteArrayLiteral("retry-after"));
            const DeviceApiResult judged = interpretDeviceAnswer(raw.status, raw.body,
                retryAfter == raw.headers.end() ? std::nullopt : std::optional<QByteArray>(retryAfter->second));
            if (const auto* failure = std::get_if<DeviceApiException>(&judged)) {
                done(*failure);
                return;
            }
            const Json& body = std::get<Json>(judged);
            HeadAnswer answer;
            answer.etag = etag;
            const auto head = body.find("head");
            if (head != body.end() && head->is_string()) {
                // The whole text has to match, and it is kept as text: "007" stays "007", while
                // "-1", "12a" or twenty digits leave the head empty and end in the failure below.
                static const QRegularExpression digits(
                    QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,19}")));
                const QString text = QString::fromStdString(head->get<std::string>());
                if (digits.match(text).hasMatch())
                    answer.head = text;
            } else if (head != body.end() && head->is_number_unsigned()) {
                // The JSON parser stores non-negative integers as unsigned, so a parsed 42 takes
                // this branch and becomes "42". The signed branch serves values built as signed; a
                // negative number or a fraction such as 4.5 matches neither.
                answer.head = QString::number(head->get<uint64_t>());
            } else if (head != body.end() && head->is_number_integer() && head->get<int64_t>() >= 0) {
                answer.head = QString::number(head->get<int64_t>());
            }
            // Only the head is mandatory. A missing or malformed ref merely stays empty, as with
            // "AB12", whose capitals the pattern rejects.
            if (!answer.head) {
                done(headUnreadable(body));
                return;
            }
            if (const auto ref = body.find("ref"); ref != body.end() && ref->is_string()) {
                static const QRegularExpression hex(
                    QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{1,64}")));
                const QString text = QString::fromStdString(ref->get<std::string>());
                if (hex.match(text).hasMatch())
                    answer.ref = text;
            }
            if (const auto presence = body.find("presence"); presence != body.end())
                answer.presence = Presence::tryParse(*presence);
            done(answer);
        });
}

// Optional fields that are not set are left out of the body altogether, not sent as null.
void DeviceApi::heartbeat(const HeartbeatRequest& request, DeviceApiDone done) const
{
    Json body = Json::object();
    if (request.appVersion)
        body["appVersion"] = request.appVersion->toStdString();
    if (request.osVersion)
        body["osVersion"] = request.osVersion->toStdString();
    if (request.hwid)
        body["hwid"] = request.hwid->toStdString();
    if (request.hwidSource)
        body["hwidSource"] = request.hwidSource->toStdString();
    body["capabilities"] = Json::array({ "deleteCode" });
    if (request.stats)
        body["stats"] = request.stats->toJson();
    // At most the first 20 records go out: with 25 queued, indexes 0 to 19 are sent and the last
    // five are not in this body. The ids in the answer's "activityAck" list, read by
    // activityAckOf, tell which were accepted. With no records the key is absent.
    if (!request.activity.empty()) {
        Json items = Json::array();
        for (size_t i = 0; i < request.activity.size() && i < 20; ++i)
            items.push_back(request.activity[i].toJson());
        body["activity"] = std::move(items);
    }
    DeviceSendOptions options;
    options.body = std::move(body);
    send("POST", QStringLiteral("/api/v1/license/heartbeat"), {}, options, std::move(done));
}

} // namespace tarlex
