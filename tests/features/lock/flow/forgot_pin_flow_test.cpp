#include "features/lock/flow/forgot_pin_flow.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace forgot_pin_flow_test {

namespace {

using namespace tarlex;
using namespace tarlex::lock;

// The name is the same for each id, so two rows built here differ only in user id and active flag;
// the tests compare whole rows on that basis.
MemberRow memberOf(const char* userId, bool active)
{
    MemberRow member;
    member.userId = QString::fromLatin1(userId);
    member.name = QStringLiteral("Dana");
    member.isActive = active;
    return member;
}

// How the member port behaves in a case: it returns a row for the first two, an empty optional for
// `none`, and throws for `unreadable`.
enum class Stored { active, inactive, none, unreadable };

// The check's answer and the member this store has decide the failure, and only a member this
// device does not have (yet) asks the sync for them.
TEST(ForgotPinFlow, TheAnswerAndTheStoredMemberDecideTheFailure)
{
    using Kind = PasswordCheckFailure::Kind;
    struct Case {
        const char* name;
        PasswordCheckAnswer reply;
        Stored stored;
        // Empty means the check succeeds, and then the answer must carry the member.
        std::optional<ForgotFailure> failure;
        bool nudged;
    };
    // The error code outranks the kind of failure: `rateLimited` with `invalid_credentials` still
    // counts as a wrong password, while `rateLimited` with `rate_limited` is reported as too many
    // tries. An inactive member gives the same `notHere` and nudge as an absent one, but a failed
    // read gives `failed` without a nudge.
    const Case cases[] {
        { "member here", { .userId = QStringLiteral("u1") }, Stored::active, std::nullopt, false },
        { "member deactivated", { .userId = QStringLiteral("u1") }, Stored::inactive, ForgotFailure::notHere, true },
        { "member not synced yet", { .userId = QStringLiteral("u1") }, Stored::none, ForgotFailure::notHere, true },
        { "members unreadable", { .userId = QStringLiteral("u1") }, Stored::unreadable, ForgotFailure::failed, false },
        { "empty user id", { .userId = QString() }, Stored::active, ForgotFailure::failed, false },
        { "wrong password", { .failure = { Kind::rejected, QStringLiteral("invalid_credentials") } }, Stored::active,
            ForgotFailure::wrong, false },
        { "wrong password, limited", { .failure = { Kind::rateLimited, QStringLiteral("invalid_credentials") } },
            Stored::active, ForgotFailure::wrong, false },
        { "too many tries", { .failure = { Kind::rateLimited, QStringLiteral("rate_limited") } }, Stored::active,
            ForgotFailure::rateLimited, false },
        { "no network", { .failure = { Kind::network } }, Stored::active, ForgotFailure::offline, false },
        { "no answer in time", { .failure = { Kind::timeout } }, Stored::active, ForgotFailure::offline, false },
        { "refused otherwise", { .failure = { Kind::rejected, QStringLiteral("device_revoked") } }, Stored::active,
            ForgotFailure::failed, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int nudges = 0;
        QString askedFor;
        ForgotPinPorts ports;
        ports.checkPassword = [&](const QString& identifier, const QString& password,
                                  std::function<void(const PasswordCheckAnswer&)> done) {
            EXPECT_EQ(identifier, QStringLiteral("dana@example.com"));
            EXPECT_EQ(password, QStringLiteral("secret"));
            done(c.reply);
        };
        ports.member = [&](const QString& userId) -> std::optional<MemberRow> {
            // Noted before the switch, so a lookup that throws still counts as asked.
            askedFor = userId;
            switch (c.stored) {
            case Stored::active:
                return memberOf("u1", true);
            case Stored::inactive:
                return memberOf("u1", false);
            case Stored::none:
                return std::nullopt;
            case Stored::unreadable:
                break;
            }
            throw std::runtime_error("database is locked");
        };
        ports.nudgeSync = [&] { ++nudges; };
        std::optional<ForgotCheck> answer;
        ForgotPinFlow(ports).check(QStringLiteral("dana@example.com"), QStringLiteral("secret"),
            [&](const ForgotCheck& result) { answer = result; });
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->failure, c.failure);
        EXPECT_EQ(answer->member.has_value(), !c.failure);
        if (answer->member) {
            EXPECT_EQ(answer->member->userId, QStringLiteral("u1"));
        }
        EXPECT_EQ(nudges, c.nudged ? 1 : 0);
        // The lookup must be skipped when the reply has no user id or an empty one. For "empty
        // user id" the stored member is active, yet the port is never asked and the check fails.
        EXPECT_EQ(askedFor.isEmpty(), !c.reply.userId || c.reply.userId->isEmpty());
    }
}

TEST(ForgotPinFlow, WithoutACheckOrASyncItFailsOrStaysQuiet)
{
    // `checkPassword` and `nudgeSync` stay empty here. Calling an empty `std::function` throws
    // `std::bad_function_call`, so the flow has to test for them first.
    ForgotPinPorts ports;
    ports.member = [](const QString&) -> std::optional<MemberRow> { return std::nullopt; };
    std::optional<ForgotCheck> answer;
    ForgotPinFlow(ports).check(
        QStringLiteral("a@b.c"), QStringLiteral("x"), [&](const ForgotCheck& result) { answer = result; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->failure, ForgotFailure::failed);

    // The check now succeeds for an id the store lacks, which is the path that would nudge the
    // sync; with that port still unset, the answer must be `notHere` all the same.
    ports.checkPassword = [](const QString&, const QString&, std::function<void(const PasswordCheckAnswer&)> done) {
        done({ .userId = QStringLiteral("gone") });
    };
    // Cleared so that the first answer can't satisfy the assertion if the second check never calls
    // back.
    answer.reset();
    ForgotPinFlow(ports).check(
        QStringLiteral("a@b.c"), QStringLiteral("x"), [&](const ForgotCheck& result) { answer = result; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->failure, ForgotFailure::notHere);
}

// After the new PIN is saved the lock screen signs in the member as stored now; when that
// read fails, the member the check found.
TEST(ForgotPinFlow, TheStoredMemberIsReadAgainAfterTheSave)
{
    MemberRow found = memberOf("u1", true);
    MemberRow saved = found;
    // The new hash is the only difference between `saved` and `found`, so the comparisons below
    // tell a fresh read from the fallback.
    saved.pinHash = QStringLiteral("$argon2id$new");
    bool readable = true;
    ForgotPinPorts ports;
    // `readable` is captured by reference, so changing it later alters what the already built flow
    // sees.
    ports.member = [&](const QString& userId) -> std::optional<MemberRow> {
        if (!readable)
            throw std::runtime_error("database is locked");
        return userId == found.userId ? std::optional(saved) : std::nullopt;
    };
    const ForgotPinFlow flow(ports);
    EXPECT_EQ(flow.stored(found), saved);
    readable = false;
    EXPECT_EQ(flow.stored(found), found);
    readable = true;
    // The port finds nothing for `u2`, and the row passed in comes back unchanged, as it does
    // after a failed read.
    EXPECT_EQ(flow.stored(memberOf("u2", true)), memberOf("u2", true)) << "a member removed meanwhile";
}

} // namespace

} // namespace forgot_pin_flow_test
