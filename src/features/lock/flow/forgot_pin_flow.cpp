/*
 * Turns a password check into either a member who may set a new PIN or one failure. The cloud's
 * answer gives a user id, the member port looks it up in the local store, and only an active
 * member passes; a missing or inactive one sets off the sync nudge. Afterwards the member is read
 * again, with the caller's copy as fallback.
 */
#include "features/lock/flow/forgot_pin_flow.h"

#include <exception>

namespace tarlex::lock {

ForgotFailure forgotFailureOf(const PasswordCheckFailure& failure)
{
    // The code is tested before the kind: passwordCheckAnswerOf leaves wrong credentials at kind
    // `unexpected`, which the switch alone would turn into `failed`.
    if (failure.code == QStringLiteral("invalid_credentials"))
        return ForgotFailure::wrong;
    switch (failure.kind) {
    case PasswordCheckFailure::Kind::rateLimited:
        return ForgotFailure::rateLimited;
    case PasswordCheckFailure::Kind::network:
    case PasswordCheckFailure::Kind::timeout:
        return ForgotFailure::offline;
    case PasswordCheckFailure::Kind::rejected:
    case PasswordCheckFailure::Kind::unexpected:
        break;
    }
    return ForgotFailure::failed;
}

ForgotPinFlow::ForgotPinFlow(ForgotPinPorts ports)
    : m_ports(std::move(ports))
{
}

void ForgotPinFlow::check(
    const QString& identifier, const QString& password, std::function<void(const ForgotCheck&)> done) const
{
    // The ports are captured by copy, so the reply can still be handled when the flow object, a
    // temporary in the sheet, is gone.
    auto answer = [member = m_ports.member, nudge = m_ports.nudgeSync, done = std::move(done)](
                      const PasswordCheckAnswer& reply) {
        ForgotCheck result;
        if (!reply.userId || reply.userId->isEmpty()) {
            result.failure = forgotFailureOf(reply.failure);
        } else {
            try {
                result.member = member(*reply.userId);
            } catch (const std::exception&) {
                result.failure = ForgotFailure::failed;
            }
            // A lookup that threw keeps `failed` and sends no nudge.
            if (!result.failure && (!result.member || !result.member->isActive)) {
                result.member.reset();
                result.failure = ForgotFailure::notHere;
                if (nudge)
                    nudge();
            }
        }
        if (done)
            done(result);
    };
    if (!m_ports.checkPassword) {
        answer({ .failure = { .kind = PasswordCheckFailure::Kind::unexpected } });
        return;
    }
    m_ports.checkPassword(identifier, password, answer);
}

MemberRow ForgotPinFlow::stored(const MemberRow& member) const
{
    std::optional<MemberRow> fresh;
    try {
        fresh = m_ports.member(member.userId);
    } catch (const std::exception&) {
    }
    return fresh.value_or(member);
}

} // namespace tarlex::lock
