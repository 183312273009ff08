#pragma once

#include <QString>

#include <optional>

namespace tarlex {

// The member on whose behalf outbox marks are made: the one who last unlocked the session.
// Unlock sets it, a session reset clears it, locking the screen leaves it. A mark reads it
// at the moment it is made.
class SessionActor {
public:
    const std::optional<QString>& userId() const { return m_userId; }
    void set(const QString& userId) { m_userId = userId; }
    void clear() { m_userId.reset(); }

    // While onboarding creates the first owner nobody is signed in yet; that owner's own PIN
    // write is then made on the owner's behalf. Any other PIN written with nobody signed in
    // keeps no actor.
    const std::optional<QString>& onboardingOwner() const { return m_onboardingOwner; }
    void setOnboardingOwner(std::optional<QString> userId) { m_onboardingOwner = std::move(userId); }

private:
    std::optional<QString> m_userId;
    std::optional<QString> m_onboardingOwner;
};

} // namespace tarlex
