#pragma once

// The account desk of the loopback cloud: the partner and deletion endpoints for the members
// made known here, answering as the service does. The partner is readable by every member,
// set once, by an owner only, with the member's password and a known referral code. A
// deletion checks the acting member's password, refuses while a recent change blocks it, and,
// when a code is asked for, mails one (kept here for the test to read), counts wrong attempts
// and lets a code expire.

#include "support/http_peer.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>

namespace tarlex::test {

class LoopbackAccountDesk final {
public:
    using Json = nlohmann::ordered_json;

    struct Member {
        QString userId;
        QString role = QStringLiteral("OWNER");
        QString password;
        QString email;
        bool emailVerified = true;
    };
    struct DeletePolicy {
        bool needsCode = true;
        int resendInSeconds = 60;
        int attempts = 3;
        // A recent change of the address or the owner blocks the deletion until then.
        std::optional<QString> blockedUntil {};
        // The blocking answer names no day.
        bool blockWithoutDay = false;
        // The mail cannot go out now.
        bool mailFails = false;
    };

    void addMember(Member member) { m_members[member.userId] = std::move(member); }
    // A referral code the server knows ("KX7-P4Q"), and the partner it stands for.
    void addReferral(const QString& code, Json partner) { m_referrals[code] = std::move(partner); }
    void setPartner(std::optional<Json> partner) { m_partner = std::move(partner); }
    const std::optional<Json>& partner() const { return m_partner; }
    void setDeletePolicy(DeletePolicy policy) { m_policy = std::move(policy); }
    // The last code mailed to the member, none before one went out.
    std::optional<QString> mailedCode(const QString& userId) const;
    int codesMailed() const { return m_mailed; }
    // The codes mailed so far stop being valid.
    void expireCodes() { m_expired = true; }
    bool deleted(const QString& userId) const { return m_deleted.count(userId) > 0; }

    // The answer for a path of the desk, none for any other path.
    std::optional<PeerAnswer> answer(const PeerRequest& request);

private:
    PeerAnswer readPartner(const PeerRequest& request);
    PeerAnswer setPartnerCode(const Json& body);
    PeerAnswer deleteInfo(const PeerRequest& request);
    PeerAnswer deleteAccount(const Json& body);
    const Member* member(const QString& userId) const;

    std::map<QString, Member> m_members;
    std::map<QString, Json> m_referrals;
    std::optional<Json> m_partner;
    DeletePolicy m_policy;
    std::map<QString, QString> m_codes; // member -> code
    std::map<QString, int> m_attemptsLeft;
    int m_mailed = 0;
    bool m_expired = false;
    std::set<QString> m_deleted;
};

} // namespace tarlex::test
