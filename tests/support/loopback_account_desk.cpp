/*
 * Answers partner and account-deletion requests from state held in memory. answer() parses the
 * body, picks a handler by path, and the handler resolves the acting member before anything else.
 * The checks run in a fixed order and the first one that fails decides the status and error key.
 * Deletion with a code takes two requests: one without a code, which creates it and is refused
 * with "code_required", and one that carries it. A deleted member is unknown to all handlers from
 * then on.
 */
#include "support/loopback_account_desk.h"

#include <QUrlQuery>

namespace tarlex::test {

namespace {

using Json = nlohmann::ordered_json;

// The replace handler turns invalid UTF-8 into the replacement character; the default handler
// would throw while dumping.
PeerAnswer answerWith(int status, const Json& body)
{
    return PeerAnswer::json(
        status, QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

// The fields of `body` land beside "ok" at the top level, not in a nested object.
PeerAnswer okWith(Json body)
{
    Json answer = Json { { "ok", true } };
    for (auto it = body.begin(); it != body.end(); ++it)
        answer[it.key()] = it.value();
    return answerWith(200, answer);
}

// `extra` is merged last, so a key it shares with the base fields would win.
PeerAnswer refused(int status, const char* error, Json extra = Json::object())
{
    Json body = Json { { "ok", false }, { "error", error } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body[it.key()] = it.value();
    return answerWith(status, body);
}

// A body that failed to parse is not an object, so it reads like one without the key: an empty
// string. Handlers can therefore call this without checking the body first.
QString textOf(const Json& body, const char* key)
{
    const auto found = body.is_object() ? body.find(key) : body.end();
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// "o***@example.com"
QString masked(const QString& email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // An address without "@", or starting with it, has no first letter to show.
    if (at < 1)
        return QStringLiteral("***");
    return email.left(1) + QStringLiteral("***") + email.mid(at);
}

} // namespace

std::optional<QString> LoopbackAccountDesk::mailedCode(const QString& userId) const
{
    const auto found = m_codes.find(userId);
    return found == m_codes.end() ? std::nullopt : std::optional<QString>(found->second);
}

// The pointer leads into m_members and stays valid while the entry exists, as a std::map does not
// move its nodes.
const LoopbackAccountDesk::Member* LoopbackAccountDesk::member(const QString& userId) const
{
    const auto found = m_members.find(userId);
    if (found == m_members.end() || m_deleted.count(userId))
        return nullptr;
    return &found->second;
}

std::optional<PeerAnswer> LoopbackAccountDesk::answer(const PeerRequest& request)
{
    const QByteArray path = request.path();
    // With exceptions off, malformed or empty text gives a discarded value instead of a throw; GET
    // requests come through here too.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    if (path == "/api/v1/device/account/partner")
        return request.method == "GET" ? readPartner(request) : setPartnerCode(body);
    if (path == "/api/v1/device/account/delete-info")
        return deleteInfo(request);
    if (path == "/api/v1/device/account/delete")
        return deleteAccount(body);
    return std::nullopt;
}

PeerAnswer LoopbackAccountDesk::readPartner(const PeerRequest& request)
{
    const QString actor = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("actorUserId"));
    const Member* who = member(actor);
    if (!who)
        return refused(403, "no_account");
    Json answer = Json::object();
    // The key is present even without a partner, then as null.
    answer["partner"] = m_partner ? *m_partner : Json(nullptr);
    // The same conditions that setPartnerCode() enforces: an owner, and no partner yet.
    answer["canSet"] = !m_partner && who->role == QStringLiteral("OWNER");
    return okWith(answer);
}

// Role comes before password, and both before the partner's state, so a non-owner gets
// "role_not_allowed" even with a wrong password.
PeerAnswer LoopbackAccountDesk::setPartnerCode(const Json& body)
{
    const Member* who = member(textOf(body, "actorUserId"));
    if (!who)
        return refused(403, "no_account");
    if (who->role != QStringLiteral("OWNER"))
        return refused(403, "role_not_allowed");
    if (textOf(body, "password") != who->password)
        return refused(401, "invalid_credentials");
    if (m_partner)
        return refused(409, "partner_already_set");
    const auto referral = m_referrals.find(textOf(body, "code"));
    if (referral == m_referrals.end())
        return refused(400, "referral_unknown");
    m_partner = referral->second;
    return okWith(Json { { "partner", *m_partner } });
}

PeerAnswer LoopbackAccountDesk::deleteInfo(const PeerRequest& request)
{
    const QString actor = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue(QStringLiteral("actorUserId"));
    const Member* who = member(actor);
    if (!who)
        return refused(403, "no_account");
    Json answer = Json::object();
    answer["needsCode"] = m_policy.needsCode;
    answer["maskedEmail"] = masked(who->email).toStdString();
    answer["emailVerified"] = who->emailVerified;
    answer["blockedUntil"] = m_policy.blockedUntil ? Json(m_policy.blockedUntil->toStdString()) : Json(nullptr);
    return okWith(answer);
}

PeerAnswer LoopbackAccountDesk::deleteAccount(const Json& body)
{
    const QString actor = textOf(body, "actorUserId");
    const Member* who = member(actor);
    if (!who)
        return refused(403, "no_account");
    if (textOf(body, "password") != who->password)
        return refused(401, "invalid_credentials");
    // Checked after the password and before the code, so a blocked deletion mails nothing. "until"
    // is added only when a day is set.
    if (m_policy.blockedUntil || m_policy.blockWithoutDay) {
        Json extra = Json::object();
        if (m_policy.blockedUntil)
            extra["until"] = m_policy.blockedUntil->toStdString();
        return refused(403, "delete_recent_change", extra);
    }
    if (m_policy.needsCode) {
        // A missing code and one that is not a string both count as a request to mail one.
        const auto code = body.find("code");
        if (code == body.end() || !code->is_string()) {
            // A failed mail leaves the counter, any earlier code and its attempts untouched.
            if (m_policy.mailFails)
                return refused(400, "code_required",
                    Json { { "maskedEmail", masked(who->email).toStdString() }, { "emailVerified", who->emailVerified },
                        { "resendInSeconds", 0 }, { "sent", false } });
            ++m_mailed;
            // The code follows from the running count, so tests are repeatable: the first mail
            // gives 107919, the second 115838. The remainder stays below 900000, which keeps the
            // code at six digits.
            m_codes[actor] = QString::number(100000 + (m_mailed * 7919) % 900000);
            // A new mail replaces the member's earlier code, refills the attempts and lifts an
            // earlier expireCodes().
            m_attemptsLeft[actor] = m_policy.attempts;
            m_expired = false;
            return refused(400, "code_required",
                Json { { "maskedEmail", masked(who->email).toStdString() }, { "emailVerified", who->emailVerified },
                    { "resendInSeconds", m_policy.resendInSeconds }, { "sent", true }, { "expiresInSeconds", 900 } });
        }
        const auto sent = m_codes.find(actor);
        // Used-up attempts look the same as an expired code. With three attempts, wrong codes
        // report 2, 1 and 0 left, and the next try gets "code_expired" even if it is right.
        if (sent == m_codes.end() || m_expired || m_attemptsLeft[actor] <= 0)
            return refused(400, "code_expired");
        if (QString::fromStdString(code->get<std::string>()) != sent->second) {
            const int left = --m_attemptsLeft[actor];
            return refused(400, "code_wrong", Json { { "attemptsLeft", left } });
        }
        m_codes.erase(actor);
    }
    m_deleted.insert(actor);
    // `who` is still valid here: deletion only adds the id to m_deleted and leaves the member's
    // entry in place.
    return okWith(Json { { "scope", who->role == QStringLiteral("OWNER") ? "organization" : "user" } });
}

} // namespace tarlex::test
