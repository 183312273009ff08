#pragma once

// The one failure of every authenticated cloud request: its kind decides what the callers do
// (retry later, probe the network, halt sync, sign the device in again, show a message). Its
// texts carry the kind, the status and the server's error label, never a credential.

#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarlex {

// The names are part of the contract: `label` exposes them.
enum class DeviceApiErrorKind {
    network,
    timeout,
    notRegistered,
    revoked,
    rateLimited,
    validation,
    forbidden,
    unexpected,
    server
};

QString deviceApiErrorKindName(DeviceApiErrorKind kind);

class DeviceApiException final : public std::exception {
public:
    explicit DeviceApiException(DeviceApiErrorKind kind, int status = 0, std::optional<QString> error = std::nullopt,
        std::optional<std::chrono::seconds> retryAfter = std::nullopt, std::vector<nlohmann::ordered_json> details = {},
        std::optional<QString> key = std::nullopt, std::optional<int64_t> minutes = std::nullopt,
        std::optional<nlohmann::ordered_json> body = std::nullopt);

    DeviceApiErrorKind kind() const { return m_kind; }
    // 0 when no answer arrived.
    int status() const { return m_status; }
    // The server's "error", or the client's own label ("timeout", "network", "unexpected",
    // "http_<status>").
    const std::optional<QString>& error() const { return m_error; }
    // Only for rateLimited.
    const std::optional<std::chrono::seconds>& retryAfter() const { return m_retryAfter; }
    // The server's "details" entries that are JSON objects.
    const std::vector<nlohmann::ordered_json>& details() const { return m_details; }
    const std::optional<QString>& key() const { return m_key; }
    const std::optional<int64_t>& minutes() const { return m_minutes; }
    const std::optional<nlohmann::ordered_json>& body() const { return m_body; }

    // `error`, else the kind's name.
    QString label() const;
    // A detail concerns the credentials header ("path" "authorization"), not the data sent.
    bool isAuthTransport() const;
    // "DeviceApiException(<kind>, status <status>, <label>)".
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    DeviceApiErrorKind m_kind;
    int m_status;
    std::optional<QString> m_error;
    std::optional<std::chrono::seconds> m_retryAfter;
    std::vector<nlohmann::ordered_json> m_details;
    std::optional<QString> m_key;
    std::optional<int64_t> m_minutes;
    std::optional<nlohmann::ordered_json> m_body;
    std::string m_what;
};

// The body of a success, or the failure.
using DeviceApiResult = std::variant<nlohmann::ordered_json, DeviceApiException>;

// The wait a 429 answer asks for: the body's "retryAfterSeconds" (an integer, or a finite real
// rounded up), else the "retry-after" header as whole seconds, else 30; clamped to 1..3600.
std::chrono::seconds retryAfterOf(
    const std::optional<nlohmann::ordered_json>& body, const std::optional<QByteArray>& retryAfterHeader);

// Judges an answer: 200 with "ok" true gives the body; everything else the failure its status,
// "error" and "ok" name.
DeviceApiResult interpretDeviceAnswer(int status, const std::optional<nlohmann::ordered_json>& body,
    const std::optional<QByteArray>& retryAfterHeader = std::nullopt);

} // namespace tarlex
