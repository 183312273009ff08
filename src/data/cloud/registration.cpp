#include "data/cloud/registration.h"

#include "core/json_text.h"
#include "data/cloud/cloud_json.h"
#include "data/cloud/device_api_exception.h"

#include <array>
#include <utility>

namespace tarlex {

namespace {

constexpr std::array<std::pair<RegisterErrorCode, const char*>, 11> kWireCodes { {
    { RegisterErrorCode::invalidCredentials, "invalid_credentials" },
    { RegisterErrorCode::roleNotAllowed, "role_not_allowed" },
    { RegisterErrorCode::rateLimited, "rate_limited" },
    { RegisterErrorCode::validation, "validation" },
    { RegisterErrorCode::serverError, "server_error" },
    { RegisterErrorCode::emailTaken, "email_taken" },
    { RegisterErrorCode::weakPassword, "weak_password" },
    { RegisterErrorCode::referralUnknown, "referral_unknown" },
    { RegisterErrorCode::network, "network" },
    { RegisterErrorCode::serverNotReady, "server_not_ready" },
    { RegisterErrorCode::unexpected, "unexpected" },
} };

// A JSON scalar as text, the way details name fields (numbers included).
QString registerDetailText(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::vector<RegisterDetail> registerDetailsOf(const nlohmann::ordered_json& body)
{
    std::vector<RegisterDetail> details;
    const auto list = body.find("details");
    if (list == body.end() || !list->is_array())
        return details;
    for (const nlohmann::ordered_json& entry : *list) {
        if (!entry.is_object())
            continue;
        const auto path = entry.find("path");
        if (path == entry.end() || path->is_null())
            continue;
        const auto message = entry.find("message");
        details.push_back({ .path = registerDetailText(*path),
            .message = message == entry.end() ? QString() : registerDetailText(*message) });
    }
    return details;
}

RegisterErrorCode codeByStatus(int status)
{
    if (status == 429)
        return RegisterErrorCode::rateLimited;
    if (status == 401)
        return RegisterErrorCode::invalidCredentials;
    if (status == 404)
        return RegisterErrorCode::serverNotReady;
    return status < 500 ? RegisterErrorCode::unexpected : RegisterErrorCode::serverError;
}

RegisterOutcome registerSuccessOf(int status, const nlohmann::ordered_json& body, const QDateTime& nowUtc)
{
    if (jsonText(body, "step") == QStringLiteral("choose_store")) {
        std::vector<StoreChoice> stores;
        const auto list = body.find("stores");
        if (list != body.end() && list->is_array()) {
            for (const nlohmann::ordered_json& entry : *list) {
                if (std::optional<StoreChoice> store = StoreChoice::tryParse(entry))
                    stores.push_back(std::move(*store));
            }
        }
        if (stores.empty())
            return RegisterFailed { .code = RegisterErrorCode::unexpected, .status = status };
        return RegisterChooseStore { std::move(stores) };
    }
    if (std::optional<Registration> registration = Registration::tryParse(body, nowUtc))
        return RegisterDone { std::move(*registration) };
    return RegisterFailed { .code = RegisterErrorCode::unexpected, .status = status };
}

// An optional text sent only when, trimmed, it is not empty; then trimmed.
void putTrimmedText(nlohmann::ordered_json& body, const char* key, const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        body[key] = jsonString(text->trimmed());
}

} // namespace

QString registerErrorWireCode(RegisterErrorCode code)
{
    for (const auto& [value, wire] : kWireCodes) {
        if (value == code)
            return QString::fromLatin1(wire);
    }
    return QStringLiteral("unexpected");
}

std::optional<RegisterErrorCode> registerErrorCodeFrom(const nlohmann::ordered_json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string text = value.get<std::string>();
    for (const auto& [code, wire] : kWireCodes) {
        if (text == wire)
            return code;
    }
    return std::nullopt;
}

std::optional<Registration> Registration::tryParse(const nlohmann::ordered_json& body, const QDateTime& nowUtc)
{
    const nlohmann::ordered_json& device = jsonObjectOf(body, "device");
    const nlohmann::ordered_json& store = jsonObjectOf(body, "store");
    const nlohmann::ordered_json& user = jsonObjectOf(body, "user");
    const std::optional<QString> deviceId = jsonText(device, "id");
    const std::optional<QString> secret = jsonText(device, "secret");
    const std::optional<QString> storeId = jsonText(store, "id");
    const std::optional<QString> userId = jsonText(user, "id");
    if (!deviceId || !secret || !storeId || !userId)
        return std::nullopt;
    const auto text = [](const nlohmann::ordered_json& object, const char* key, const QString& fallback) {
        return jsonFilledText(object, key).value_or(fallback);
    };
    const nlohmann::ordered_json& account = jsonObjectOf(body, "account");
    const bool hasAccount = body.contains("account") && body.at("account").is_object();
    return Registration {
        .deviceId = *deviceId,
        .secret = *secret,
        .code = text(device, "code", QString()),
        .terminalId = text(device, "terminalId", QString()),
        .profile = text(device, "profile", QStringLiteral("terminal")),
        .storeId = *storeId,
        .storeName = text(store, "name", QString()),
        .organizationId = text(store, "organizationId", QString()),
        .organizationName = text(store, "organizationName", QString()),
        .businessTypeKey = text(store, "businessTypeKey", QStringLiteral("SUPERMARKET")),
        .userId = *userId,
        .userName = text(user, "name", QString()),
        .roleKey = text(user, "roleKey", QStringLiteral("OWNER")),
        .serverTime = jsonTime(body, "serverTime").value_or(nowUtc.toUTC()),
        .email = hasAccount ? jsonText(account, "email") : std::nullopt,
        .emailVerified = hasAccount ? jsonBool(account, "emailVerified") : std::nullopt,
    };
}

std::optional<StoreChoice> StoreChoice::tryParse(const nlohmann::ordered_json& value)
{
    const std::optional<QString> id = jsonText(value, "id");
    const std::optional<QString> name = jsonText(value, "name");
    if (!id || !name)
        return std::nullopt;
    return StoreChoice { .id = *id,
        .name = *name,
        .businessTypeKey = jsonFilledText(value, "businessTypeKey").value_or(QStringLiteral("SUPERMARKET")),
        .organizationName = jsonFilledText(value, "organizationName").value_or(QString()) };
}

std::optional<QString> RegisterFailed::detailFor(const QString& path) const
{
    for (const RegisterDetail& detail : details) {
        if (detail.path == path)
            return detail.message;
    }
    return std::nullopt;
}

QString RegisterFailed::toString() const
{
    return QStringLiteral("RegisterFailed(") + registerErrorWireCode(code) + QStringLiteral(", status ")
        + (status ? QString::number(*status) : QStringLiteral("null")) + QLatin1Char(')');
}

RegisterOutcome parseRegisterResponse(
    int status, const QString& text, const std::map<QByteArray, QByteArray>& headers, const QDateTime& nowUtc)
{
    std::optional<nlohmann::ordered_json> body = text.isEmpty() ? std::nullopt : readJsonText(text);
    if (body && !body->is_object())
        body.reset();
    if (body && jsonIsTrue(*body, "ok"))
        return registerSuccessOf(status, *body, nowUtc);
    static const nlohmann::ordered_json kNoBody = nlohmann::ordered_json::object();
    const nlohmann::ordered_json& object = body ? *body : kNoBody;
    RegisterFailed failed;
    const auto error = object.find("error");
    failed.code = (error != object.end() ? registerErrorCodeFrom(*error) : std::nullopt).value_or(codeByStatus(status));
    failed.status = status;
    failed.details = registerDetailsOf(object);
    failed.reason = jsonText(object, "reason");
    if (failed.code == RegisterErrorCode::rateLimited) {
        const auto header = headers.find(QByteArrayLiteral("retry-after"));
        failed.retryAfter
            = retryAfterOf(body, header == headers.end() ? std::nullopt : std::optional(header->second)).count();
    }
    return failed;
}

RegisterRequest RegisterRequest::withStore(const QString& store) const
{
    RegisterRequest copy = *this;
    copy.storeId = store;
    return copy;
}

nlohmann::ordered_json RegisterRequest::toJson() const
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["email"] = jsonString(email.trimmed());
    body["password"] = jsonString(password);
    body["storeId"] = storeId ? nlohmann::ordered_json(jsonString(*storeId)) : nlohmann::ordered_json(nullptr);
    if (profile)
        body["profile"] = jsonString(*profile);
    body["device"] = device;
    return body;
}

nlohmann::ordered_json AccountRegisterRequest::toJson() const
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["name"] = jsonString(name.trimmed());
    body["shopName"] = jsonString(shopName.trimmed());
    body["businessTypeKey"] = jsonString(businessTypeKey);
    body["countryCode"] = "IQ";
    putTrimmedText(body, "phone", phone);
    body["email"] = jsonString(email.trimmed());
    body["password"] = jsonString(password);
    body["locale"] = jsonString(locale);
    body["reservationsEnabled"] = reservationsEnabled;
    body["device"] = device;
    putTrimmedText(body, "referralCode", referralCode);
    putTrimmedText(body, "sourceKey", sourceKey);
    if (sourceKey && *sourceKey == u"other")
        putTrimmedText(body, "sourceNote", sourceNote);
    putTrimmedText(body, "demoId", demoId);
    return body;
}

} // namespace tarlex
