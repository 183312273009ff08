/*
 * Turns the account endpoints' JSON answers and failures into typed records. Fields go through the
 * shared readers of cloud_json, so a missing or mistyped one becomes none, false or a set default
 * without spoiling the rest of the record. A partner without a usable name is the exception: it is
 * dropped whole.
 */
#include "data/cloud/account_records.h"

#include "data/cloud/cloud_json.h"

namespace tarlex {

std::optional<PartnerInfo> PartnerInfo::fromJson(const nlohmann::ordered_json& value)
{
    const std::optional<QString> name = jsonFilledText(value, "name");
    if (!name)
        return std::nullopt;
    std::optional<QString> phone = jsonText(value, "phoneE164");
    // An empty number counts as absent, so a phone that is present is never empty. The partner is
    // kept without it.
    if (phone && phone->isEmpty())
        phone.reset();
    return PartnerInfo { .name = *name, .phoneE164 = phone };
}

AccountPartner AccountPartner::fromJson(const nlohmann::ordered_json& body)
{
    // For a body that is not an object both sides of the comparison below are end(), so the
    // partner is none and nothing is dereferenced.
    const auto partner = body.is_object() ? body.find("partner") : body.end();
    return { .partner = partner != body.end() ? PartnerInfo::fromJson(*partner) : std::nullopt,
        .canSet = jsonIsTrue(body, "canSet") };
}

DeleteInfo DeleteInfo::fromJson(const nlohmann::ordered_json& body)
{
    return { .needsCode = jsonIsTrue(body, "needsCode"),
        .maskedEmail = jsonText(body, "maskedEmail"),
        .emailVerified = jsonIsTrue(body, "emailVerified"),
        .blockedUntil = jsonTime(body, "blockedUntil") };
}

std::optional<AccountDeleteResult> accountDeleteResultFromError(const DeviceApiException& failure)
{
    // A failure without a body reads from this object, so "code_required" then gives 60 seconds
    // and "code_wrong" 0 attempts left.
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
    const nlohmann::ordered_json& body = failure.body() ? *failure.body() : empty;
    const QString label = failure.label();
    if (label == u"code_required")
        return AccountDeleteCodeRequired { .maskedEmail = jsonText(body, "maskedEmail"),
            .emailVerified = jsonIsTrue(body, "emailVerified"),
            .resendInSeconds = jsonRoundedInteger(body, "resendInSeconds").value_or(60),
            .sent = jsonIsTrue(body, "sent") };
    if (label == u"code_wrong")
        return AccountDeleteCodeWrong { .attemptsLeft = jsonRoundedInteger(body, "attemptsLeft").value_or(0) };
    if (label == u"code_expired")
        return AccountDeleteCodeExpired {};
    if (label == u"delete_recent_change")
        return AccountDeleteRecentChange { .until = jsonTime(body, "until") };
    return std::nullopt;
}

} // namespace tarlex
