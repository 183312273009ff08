#pragma once

// The sheet through which an owner approves a discount beyond the cashier's own rule, and the
// texts that describe a member's rule and a refusal. After the refusal's reason the shared
// owner approval steps follow (the owner, then the PIN or one tap), whose PIN attempts go
// through the step-up guard like every approval's.

#include "core/sale/discount_policy.h"
#include "data/db/generated/store_tables.g.h"
#include "features/orders/face/owner_approval.h"
#include "features/orders/state/step_up_guard.h"
#include "features/pos/flow/pos_dialogs.h"
#include "features/pos/state/discount_approvers.h"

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
}

namespace tarlex::state {
class ProviderContainer;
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

// The body of the approval sheet: the refusal's reason, then the shared owner approval steps.
// `grant` is handed the approver once their PIN was right or they tapped; `cancel` closes the
// sheet without one. `guard` decides whether a PIN may be tried and counts the outcome.
class DiscountApprovalSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountApprovalSheet)

public:
    using Step = approval::SheetStep;

    DiscountApprovalSheet(state::ProviderContainer& container, std::shared_ptr<orders::StepUpGuard> guard,
        QString denialText, std::vector<MemberRow> approvers, std::function<void(const MemberRow&)> grant,
        std::function<void()> cancel, QWidget* parent = nullptr);

    Step step() const { return approval::sheetStepOf(m_approval.data()); }
    std::optional<MemberRow> chosen() const;
    bool wrongPin() const { return m_approval && m_approval->wrongPin(); }
    // A pause is being shown for the chosen approver.
    bool paused() const { return m_approval && m_approval->paused(); }
    // The pad of the PIN step; none in the other steps and during a pause.
    ui::PinPad* pinPad() const { return m_approval ? m_approval->pinPad() : nullptr; }

private:
    void showReason();
    QWidget* reasonStep();
    void showApproval();

    state::ProviderContainer& m_container;
    std::shared_ptr<orders::StepUpGuard> m_guard;
    QString m_denial;
    std::vector<MemberRow> m_approvers;
    std::function<void(const MemberRow&)> m_grant;
    std::function<void()> m_cancel;
    QWidget* m_body = nullptr;
    QPointer<approval::OwnerApprovalSteps> m_approval;
};

// Shows the approval sheet for a refused discount. `done` gets the approving owner, or none
// when nobody approved (cancelled, dismissed, the context gone).
// An owner whose own rule does not cover the percentage is not offered, and the approver is
// read again before the answer, so a member deactivated meanwhile approves nothing.
void showDiscountApprovalSheet(
    QWidget* context, state::ProviderContainer& container, DiscountVerdict verdict, PosDone<DiscountApproval> done);

} // namespace tarlex::pos
