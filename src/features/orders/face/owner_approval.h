#pragma once

// An owner's approval on this device, as a manager's void and a till discount beyond the
// cashier's rule both ask for it: which owners approve and how (with their PIN, or with one
// tap for an owner who signs in without one), and the steps of the sheet in which one of them
// approves: the choice of the owner (with two or more), then that owner's PIN pad or tap
// button. PIN attempts go through the step-up guard, so a pause earned here, at the lock
// screen or in an earlier approval shows as a countdown instead of the pad until it is over.

#include "data/db/generated/store_tables.g.h"
#include "features/orders/state/step_up_guard.h"
#include "features/orders/state/void_approvers.h"
#include "ui/controls/app_button.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class AppTimer;
}

namespace tarlex::ui {
class PinPad;
}

namespace tarlex::approval {

// How the approvers of a list confirm: every one with a PIN (also the empty list), none, or
// some of them.
enum class ApproverMode { pin, tap, mixed };

// How an approver confirmed.
enum class ApprovalProof { pin, tap };

// pin when every approver needs a PIN (the empty list too), tap when none does, mixed otherwise.
ApproverMode approverModeOf(const std::vector<MemberRow>& approvers);
// "1:30" below an hour, "1:02:05" from an hour on; what a pause's countdown reads.
QString pauseCountdownText(int64_t seconds);

// Checks the typed PIN of `approver`; hands true when it is right, false or none otherwise,
// to `right`, exactly once, now or later.
using ApproverPinCheck = std::function<void(
    const MemberRow& approver, const QString& pin, std::function<void(std::optional<bool>)> right)>;

// The element keys of the steps, so that each sheet keeps its own; an empty key names nothing.
struct OwnerApprovalKeys {
    QString approverStep {};
    QString pinStep {};
    QString ownerPrefix {}; // + the owner's user id, on each owner's tile
    QString noOwner {};
    QString pad {};
    QString paused {};
    QString busy {};
    QString reminder {};
    QString back {};
    QString tap {};
};

struct OwnerApprovalOptions {
    std::vector<MemberRow> approvers;
    std::shared_ptr<orders::StepUpGuard> guard;
    ApproverPinCheck checkPin;
    QString pinTitle; // the heading of the PIN step
    QString reminder; // the small text under the pad: why the approval is asked for
    QString noOwnerTitle; // the empty approver step
    QString noOwnerMessage;
    ui::AppButtonVariant tapVariant = ui::AppButtonVariant::primary;
    OwnerApprovalKeys keys;
    // The row with the back button; none gives one full-width secondary button. An empty
    // `onBack` shows the button disabled.
    std::function<QWidget*(QWidget* parent, const QString& label, std::function<void()> onBack)> backRow;
    // The approver's PIN was right, or the approver tapped.
    std::function<void(const MemberRow& approver, ApprovalProof proof)> approved;
    // Back from the first step shown: the sheet returns to its own first step.
    std::function<void()> leave;
};

class OwnerApprovalSteps final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OwnerApprovalSteps)

public:
    enum class Step { approver, pin };

    // Starts with the approver list or, with exactly one approver, at that approver's step.
    OwnerApprovalSteps(state::ProviderContainer& container, OwnerApprovalOptions options, QWidget* parent = nullptr);
    ~OwnerApprovalSteps() override;

    Step step() const { return m_step; }
    const std::optional<MemberRow>& approver() const { return m_approver; }
    bool wrongPin() const { return m_wrongPin; }
    // A pause is being shown for the chosen approver.
    bool paused() const;
    // The countdown shown while paused; empty otherwise.
    QString pauseText() const;
    // The pad of the PIN step; none elsewhere, during a pause and while busy.
    ui::PinPad* pinPad() const;
    // The approved action runs: a progress indicator instead of the pad, back disabled.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }

private:
    void rebuild();
    QWidget* approverStep();
    QWidget* pinStep();
    QWidget* backButtons(QWidget* parent, bool enabled);
    void toPin(const MemberRow& approver);
    void back();
    void checkPin(const QString& pin, std::function<void(bool)> answer);
    void pauseFor(std::chrono::milliseconds left);
    void tick();
    void stopTicker();
    void name(QWidget* widget, const QString& key) const;

    state::ProviderContainer& m_container;
    OwnerApprovalOptions m_options;
    orders::StepUpClock m_now;
    Step m_step = Step::approver;
    std::optional<MemberRow> m_approver;
    bool m_wrongPin = false;
    bool m_busy = false;
    // End of the pause being shown, epoch milliseconds by the guard's clock.
    std::optional<int64_t> m_pausedUntil;
    std::unique_ptr<app_state::AppTimer> m_ticker;
    QWidget* m_body = nullptr;
    QPointer<ui::PinPad> m_pad;
};

// The step of a sheet that asks for its own first step (a reason) before the owner approval
// steps: its own, or the approval's.
enum class SheetStep { reason, approver, pin };
SheetStep sheetStepOf(const OwnerApprovalSteps* steps);
// Retires `current` (when there is one) and shows `next` in its place in the sheet's layout.
void swapSheetBody(QWidget& sheet, QWidget*& current, QWidget* next);

} // namespace tarlex::approval
