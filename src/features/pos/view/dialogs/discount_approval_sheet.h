#pragma once

// The sheet through which an owner approves a discount beyond the cashier's own rule, and the
// texts that describe a member's rule and a refusal. PIN attempts go through the step-up
// guard: wrong PINs count in the device's PIN attempts like wrong PINs at the lock screen and
// in the owner's own approval count, so a pause started anywhere on the device, or earned by
// this owner in earlier approvals, replaces the PIN pad with a countdown until it is over.

#include "core/sale/discount_policy.h"
#include "data/db/generated/store_tables.g.h"
#include "features/orders/state/step_up_guard.h"
#include "features/pos/actions/pos_dialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
class AppLocalizations;
class StoreRepository;
} // namespace tarlex

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class AppTimer;
}

namespace tarlex::ui {
class PinPad;
} // namespace tarlex::ui

namespace tarlex::pos {

// The percentage of the basis points between U+2066 and U+2069, a whole one without
// decimals, else with at most two, then a space and "%": 1000 gives "10 %", 1250 "12.5 %".
QString discountPercentLabel(int64_t basisPoints);

// Why the verdict refuses the discount; empty for a verdict without denial.
QString discountDenialText(const AppLocalizations& texts, const DiscountVerdict& verdict);

// What the member may give, for the line above the discount entry; none when the rule
// leaves every discount open.
std::optional<QString> discountRuleHint(const AppLocalizations& texts, const DiscountPolicy& policy, int64_t usedToday);

// A pause as a clock: "1:30" below an hour, "1:02:05" from an hour on.
QString approvalPauseClock(int64_t seconds);

enum class ApproverMode { pin, tap, mixed };
// pin when every approver needs a PIN, tap when none does, mixed otherwise.
ApproverMode approverModeOf(const std::vector<MemberRow>& approvers);
// A stored PIN hash, or no hash and no permission to approve without one.
bool approverNeedsPin(const MemberRow& member);
// The active owners with a PIN hash or the right to approve without one, in the
// repository's order.
std::vector<MemberRow> voidApprovers(StoreRepository& store);
// Whether a member with this rule may grant a discount of `percentBp` for someone else.
bool policyCoversApproval(const DiscountPolicy& policy, int64_t percentBp);

// The body of the approval sheet: reason, then the approver (with two or more), then the
// PIN (or the one-tap approval). `grant` is handed the approver once their PIN was right or
// they tapped; `cancel` closes the sheet without one. `guard` decides whether a PIN may be
// tried and counts the outcome.
class DiscountApprovalSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountApprovalSheet)

public:
    enum class Step { reason, approver, pin };

    DiscountApprovalSheet(state::ProviderContainer& container, std::shared_ptr<orders::StepUpGuard> guard,
        QString denialText, std::vector<MemberRow> approvers, std::function<void(const MemberRow&)> grant,
        std::function<void()> cancel, QWidget* parent = nullptr);
    ~DiscountApprovalSheet() override;

    Step step() const { return m_step; }
    const std::optional<MemberRow>& chosen() const { return m_chosen; }
    bool wrongPin() const { return m_wrong; }
    // A pause is being shown for the chosen approver.
    bool paused() const;
    // The pad of the PIN step; none in the other steps and during a pause.
    ui::PinPad* pinPad() const;

private:
    void rebuild();
    QWidget* reasonStep();
    QWidget* approverStep();
    QWidget* pinStep();
    void next();
    void toPin(const MemberRow& approver);
    void back();
    void checkPin(const QString& pin, std::function<void(bool)> answer);
    void pauseFor(std::chrono::milliseconds left);
    void tick();
    void stopTicker();
    QString pauseText() const;

    state::ProviderContainer& m_container;
    std::shared_ptr<orders::StepUpGuard> m_guard;
    orders::StepUpClock m_now;
    QString m_denial;
    std::vector<MemberRow> m_approvers;
    std::function<void(const MemberRow&)> m_grant;
    std::function<void()> m_cancel;
    Step m_step = Step::reason;
    std::optional<MemberRow> m_chosen;
    bool m_wrong = false;
    // End of the pause being shown, epoch milliseconds by the guard's clock.
    std::optional<int64_t> m_pausedUntil;
    std::unique_ptr<app_state::AppTimer> m_ticker;
    QWidget* m_body = nullptr;
    QPointer<ui::PinPad> m_pad;
};

// Shows the approval sheet for a refused discount. `done` gets the approving owner, or none
// when nobody approved (cancelled, dismissed, the context gone).
// An owner whose own rule does not cover the percentage is not offered, and the approver is
// read again before the answer, so a member deactivated meanwhile approves nothing.
void showDiscountApprovalSheet(
    QWidget* context, state::ProviderContainer& container, DiscountVerdict verdict, PosDone<DiscountApproval> done);

} // namespace tarlex::pos
