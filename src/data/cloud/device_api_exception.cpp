#include "data/cloud/device_api_exception.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarlex {

namespace {

constexpr int64_t kDefaultRetrySeconds = 30;
constexpr int64_t kMaxRetrySeconds = 3600;

std::optional<QString> textMember(const std::optional<nlohmann::ordered_json>& body, const char* key)
{
    if (!body || !body->is_object())
        return std::nullopt;
    const auto found = body->find(key);
    if (found == body->end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

bool boolMember(const std::optional<nlohmann::ordered_json>& body, const char* key, bool expected)
{
    if (!body || !body->is_object())
        return false;
    const auto found = body->find(key);
    return found != body->end() && found->is_boolean() && found->get<bool>() == expected;
}

// A real number rounded up to a whole number that fits; none for anything else.
std::optional<int64_t> ceilOf(const nlohmann::ordered_json& value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(
                   value.get<uint64_t>(), static_cast<uint64_t>(std::numeric_limits<int64_t>::max())))
                                          : value.get<int64_t>();
    if (!value.is_number_float())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    const double up = std::ceil(number);
    // Out of range of int64: clamp instead of converting (undefined behaviour).
    if (up >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (up <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(up);
}

} // namespace

QString deviceApiErrorKindName(DeviceApiErrorKind kind)
{
    switch (kind) {
    case DeviceApiErrorKind::network:
        return QStringLiteral("network");
    case DeviceApiErrorKind::timeout:
        return QStringLiteral("timeout");
    case DeviceApiErrorKind::notRegistered:
        return QStringLiteral("notRegistered");
    case DeviceApiErrorKind::revoked:
        return QStringLiteral("revoked");
    case DeviceApiErrorKind::rateLimited:
        return QStringLiteral("rateLimited");
    case DeviceApiErrorKind::validation:
        return QStringLiteral("validation");
    case DeviceApiErrorKind::forbidden:
        return QStringLiteral("forbidden");
    case DeviceApiErrorKind::unexpected:
        return QStringLiteral("unexpected");
    case DeviceApiErrorKind::server:
        return QStringLiteral("server");
    }
    return QStringLiteral("unexpected");
}

DeviceApiException::DeviceApiException(DeviceApiErrorKind kind, int status, std::optional<QString> error,
    std::optional<std::chrono::seconds> retryAfter, std::vector<nlohmann::ordered_json> details,
    std::optional<QString> key, std::optional<int64_t> minutes, std::optional<nlohmann::ordered_json> body)
    : m_kind(kind)
    , m_status(status)
    , m_error(std::move(error))
    , m_retryAfter(retryAfter)
    , m_details(std::move(details))
    , m_key(std::move(key))
    , m_minutes(minutes)
    , m_body(std::move(body))
    , m_what(toString().toStdString())
{
}

QString DeviceApiException::label() const
{
    return m_error ? *m_error : deviceApiErrorKindName(m_kind);
}

bool DeviceApiException::isAuthTransport() const
{
    for (const nlohmann::ordered_json& detail : m_details) {
        const auto path = detail.find("path");
        if (path == detail.end())
            continue;
        const QString text = path->is_string()
            ? QString::fromStdString(path->get<std::string>())
            : QString::fromStdString(path->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        if (text.toLower() == QStringLiteral("authorization"))
            return true;
    }
    return false;
}

QString DeviceApiException::toString() const
{
    return QStringLiteral("DeviceApiException(") + deviceApiErrorKindName(m_kind) + QStringLiteral(", status ")
        + QString::number(m_status) + QStringLiteral(", ") + label() + QLatin1Char(')');
}

std::chrono::seconds retryAfterOf(
    const std::optional<nlohmann::ordered_json>& body, const std::optional<QByteArray>& retryAfterHeader)
{
    std::optional<int64_t> seconds;
    if (body && body->is_object()) {
        const auto found = body->find("retryAfterSeconds");
        if (found != body->end())
            seconds = ceilOf(*found);
    }
    if (!seconds && retryAfterHeader) {
        const QByteArray text = retryAfterHeader->trimmed();
        bool ok = !text.isEmpty();
        for (const char c : text)
            ok = ok && c >= '0' && c <= '9';
        if (ok) {
            const qlonglong value = text.toLongLong(&ok);
            // All digits but too long for a number: far beyond the clamp.
            seconds = ok ? value : kMaxRetrySeconds;
        }
    }
    return std::chrono::seconds(std::clamp<int64_t>(seconds.value_or(kDefaultRetrySeconds), 1, kMaxRetrySeconds));
}

DeviceApiResult interpretDeviceAnswer(
    int status, const std::optional<nlohmann::ordered_json>& body, const std::optional<QByteArray>& retryAfterHeader)
{
    const std::optional<QString> error = textMember(body, "error");
    if (status == 200 && boolMember(body, "ok", true))
        return *body;
    DeviceApiErrorKind kind = DeviceApiErrorKind::unexpected;
    std::optional<std::chrono::seconds> retryAfter;
    if (status == 401 && error == QStringLiteral("device_revoked")) {
        kind = DeviceApiErrorKind::revoked;
    } else if (status == 429) {
        kind = DeviceApiErrorKind::rateLimited;
        retryAfter = retryAfterOf(body, retryAfterHeader);
    } else if (status == 400 && error == QStringLiteral("validation") && boolMember(body, "ok", false)) {
        kind = DeviceApiErrorKind::validation;
    } else if (status == 403) {
        kind = DeviceApiErrorKind::forbidden;
    } else if (status < 500) {
        kind = DeviceApiErrorKind::unexpected;
    } else {
        kind = DeviceApiErrorKind::server;
    }
    const QString label = error
        ? *error
        : (status == 200 ? QStringLiteral("unexpected") : QStringLiteral("http_") + QString::number(status));
    std::vector<nlohmann::ordered_json> details;
    std::optional<int64_t> minutes;
    if (body && body->is_object()) {
        const auto list = body->find("details");
        if (list != body->end() && list->is_array()) {
            for (const nlohmann::ordered_json& entry : *list) {
                if (entry.is_object())
                    details.push_back(entry);
            }
        }
        const auto found = body->find("minutes");
        if (found != body->end() && found->is_number())
            minutes = ceilOf(*found);
    }
    return DeviceApiException(kind, status, label, retryAfter, std::move(details), textMember(body, "key"), minutes,
        body && body->is_object() ? body : std::nullopt);
}

} // namespace tarlex
