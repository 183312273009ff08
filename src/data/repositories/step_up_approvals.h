#pragma once

// The owners' approvals given on this device a moment ago. When an owner's PIN has just been
// verified for an approval, the guard that checked it records a grant here; a guarded write
// that needs that approval redeems it inside its transaction. A grant is good for one write
// and for a short time only, so a bare user id handed to a repository approves nothing.

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace tarlex {

class StepUpApprovals final {
public:
    // How long after the PIN check a grant can still be redeemed.
    static constexpr std::chrono::milliseconds kGrantLifetime { std::chrono::seconds(120) };

    // `monotonicMs` reads a clock that never jumps (the default is the process's steady clock).
    explicit StepUpApprovals(std::function<int64_t()> monotonicMs = {});

    // The approver's PIN was verified just now; an earlier grant of the same approver is replaced.
    void grant(const QString& approverId);
    // True once for a grant made within the lifetime; the grant is gone afterwards either way.
    bool redeem(const QString& approverId);
    // Forgets every grant (the device was locked, the session changed).
    void clear();

private:
    std::function<int64_t()> m_now;
    std::map<QString, int64_t> m_granted;
};

} // namespace tarlex
