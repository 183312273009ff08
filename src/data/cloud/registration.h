#pragma once

// The exchanges that turn a person's cloud credentials into a registered device: the device
// registration (sign-in with an existing account) and the account sign-up, their request
// bodies, and the reading of an answer into one of three outcomes (done with the
// registration to store, choose a store, or failed with a code). The branch switch reads its
// answer with the same Registration::tryParse.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tarlex {

// What a successful registration, sign-up or store switch hands to the device. It carries the
// device's credential: it has no text form and is never logged.
struct Registration {
    QString deviceId {};
    QString secret {};
    QString code {};
    QString terminalId {};
    QString profile = QStringLiteral("terminal");
    QString storeId {};
    QString storeName {};
    QString organizationId {};
    QString organizationName {};
    QString businessTypeKey = QStringLiteral("SUPERMARKET");
    QString userId {};
    QString userName {};
    QString roleKey = QStringLiteral("OWNER");
    // In UTC; the device's time when the answer had none.
    QDateTime serverTime {};
    std::optional<QString> email {};
    std::optional<bool> emailVerified {};

    // None unless "device", "store" and "user" are objects with text ids (and a text secret).
    static std::optional<Registration> tryParse(const nlohmann::ordered_json& body, const QDateTime& nowUtc);
    bool operator==(const Registration&) const = default;
};

struct StoreChoice {
    QString id {};
    QString name {};
    QString businessTypeKey = QStringLiteral("SUPERMARKET");
    QString organizationName {};

    static std::optional<StoreChoice> tryParse(const nlohmann::ordered_json& value);
    bool operator==(const StoreChoice&) const = default;
};

enum class RegisterErrorCode {
    invalidCredentials,
    roleNotAllowed,
    rateLimited,
    validation,
    serverError,
    emailTaken,
    weakPassword,
    referralUnknown,
    network,
    serverNotReady,
    unexpected
};
// The text of the answer's "error" field for the code.
QString registerErrorWireCode(RegisterErrorCode code);
std::optional<RegisterErrorCode> registerErrorCodeFrom(const nlohmann::ordered_json& value);

struct RegisterDetail {
    // The request field that was rejected, and the reason key.
    QString path {};
    QString message {};
    bool operator==(const RegisterDetail&) const = default;
};

struct RegisterDone {
    Registration registration;
    bool operator==(const RegisterDone&) const = default;
};
struct RegisterChooseStore {
    // At least one, in the order of the answer.
    std::vector<StoreChoice> stores;
    bool operator==(const RegisterChooseStore&) const = default;
};
struct RegisterFailed {
    RegisterErrorCode code = RegisterErrorCode::unexpected;
    // None when no answer arrived.
    std::optional<int> status {};
    // Seconds to wait; only for rateLimited.
    std::optional<int64_t> retryAfter {};
    std::optional<QString> reason {};
    std::vector<RegisterDetail> details {};

    std::optional<QString> detailFor(const QString& path) const;
    // "RegisterFailed(<wire code>, status <status>)".
    QString toString() const;
    bool operator==(const RegisterFailed&) const = default;
};
using RegisterOutcome = std::variant<RegisterDone, RegisterChooseStore, RegisterFailed>;

// Reads one answer (lower-case header names); no side effects.
RegisterOutcome parseRegisterResponse(
    int status, const QString& body, const std::map<QByteArray, QByteArray>& headers, const QDateTime& nowUtc);

struct RegisterRequest {
    QString email {};
    QString password {};
    // The profile held so far; given on re-registration.
    std::optional<QString> profile {};
    nlohmann::ordered_json device = nlohmann::ordered_json::object();
    // The store chosen after a choose-store answer.
    std::optional<QString> storeId {};

    RegisterRequest withStore(const QString& store) const;
    nlohmann::ordered_json toJson() const;
};

struct AccountRegisterRequest {
    QString name {};
    QString shopName {};
    QString businessTypeKey {};
    bool reservationsEnabled = false;
    std::optional<QString> phone {};
    QString email {};
    QString password {};
    QString locale {};
    nlohmann::ordered_json device = nlohmann::ordered_json::object();
    std::optional<QString> referralCode {};
    std::optional<QString> sourceKey {};
    std::optional<QString> sourceNote {};
    // This device's demo registration ("demo.id") when it ran the demo before.
    std::optional<QString> demoId {};

    // "countryCode" is always "IQ".
    nlohmann::ordered_json toJson() const;
};

} // namespace tarlex
