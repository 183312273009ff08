#pragma once

// The sheet that voids one receipt: a reason, then, when the member needs it, the owner's
// approval (the shared owner approval steps: the owner, then that owner's PIN or, for an
// owner who signs in without one, one tap); then the caller's void action, after which it
// closes with the result.

#include "app_state/lock/pin_check.h"
#include "data/db/generated/store_tables.g.h"
#include "features/orders/face/owner_approval.h"
#include "features/orders/state/step_up_guard.h"
#include "features/orders/state/void_access.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class KTextField;
class PinPad;
} // namespace tarlex::ui

namespace tarlex::orders {

// Voids with the trimmed reason and the approving owner (none for a direct void).
using VoidAction = std::function<VoidResult(const QString& reason, const std::optional<QString>& approverId)>;

class VoidSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VoidSheet)

public:
    using Step = approval::SheetStep;

    VoidSheet(state::ProviderContainer& container, VoidAccess access, std::vector<MemberRow> approvers,
        app_state::PinVerifier verify, std::shared_ptr<StepUpGuard> guard, VoidAction onVoid,
        std::function<void(std::optional<VoidResult>)> close, QWidget* parent = nullptr);

    Step step() const { return approval::sheetStepOf(m_approval.data()); }
    bool paused() const { return m_approval && m_approval->paused(); }
    bool busy() const { return m_busy; }
    const QString& reason() const { return m_reason; }
    // The pad of the PIN step; none elsewhere and while a pause is shown.
    ui::PinPad* pinPad() const { return m_approval ? m_approval->pinPad() : nullptr; }
    // The countdown shown while paused; empty otherwise.
    QString pauseText() const { return m_approval ? m_approval->pauseText() : QString(); }

private:
    void showReason();
    QWidget* reasonStep();
    void next();
    void showApproval();
    void approved(const MemberRow& approver, approval::ApprovalProof proof);
    void runVoid(const std::optional<QString>& approverId);
    QString trimmedReason() const { return m_reason.trimmed(); }

    state::ProviderContainer& m_container;
    VoidAccess m_access;
    std::vector<MemberRow> m_approvers;
    app_state::PinVerifier m_verify;
    std::shared_ptr<StepUpGuard> m_guard;
    VoidAction m_onVoid;
    std::function<void(std::optional<VoidResult>)> m_close;
    QString m_reason;
    bool m_reasonError = false;
    bool m_busy = false;
    QWidget* m_body = nullptr;
    QPointer<approval::OwnerApprovalSteps> m_approval;
    QPointer<ui::KTextField> m_reasonField;
};

// Opens the sheet (a bottom sheet on compact windows, a dialog on wider ones); `done` gets the
// result it closed with, or none when it was dismissed or cancelled.
void showVoidSheet(QWidget* context, state::ProviderContainer& container, VoidAccess access,
    std::vector<MemberRow> approvers, std::shared_ptr<StepUpGuard> guard, VoidAction onVoid,
    app_state::PinVerifier verify, std::function<void(std::optional<VoidResult>)> done);

struct OrderDetailData;

// The notice under the detail's header for a voided receipt: when and by whom, the reason
// (a merged table round named as such), the approving owner and what the void did.
QWidget* voidedBanner(QWidget* parent, const OrderDetailData& data);

} // namespace tarlex::orders
