#pragma once

// The sheet that voids one receipt: a reason, then, when the member needs it, the owner who
// approves and that owner's PIN; then the caller's void action, after which it closes with
// the result. PIN attempts pass the step-up guard, so a pause earned here, at the lock screen
// or in an earlier sheet shows as a countdown instead of the pad until it has run out.

#include "app_state/lock/pin_check.h"
#include "data/db/generated/store_tables.g.h"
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

namespace tarlex::app_state {
class AppTimer;
}

namespace tarlex::ui {
class KTextField;
class PinPad;
} // namespace tarlex::ui

namespace tarlex::orders {

// Voids with the trimmed reason and the approving owner (none for a direct void).
using VoidAction = std::function<VoidResult(const QString& reason, const std::optional<QString>& approverId)>;

// "1:00" below an hour, "1:00:00" from one hour on.
QString pauseCountdownText(int64_t seconds);

class VoidSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VoidSheet)

public:
    enum class Step { reason, approver, pin };

    VoidSheet(state::ProviderContainer& container, VoidAccess access, std::vector<MemberRow> approvers,
        app_state::PinVerifier verify, std::shared_ptr<StepUpGuard> guard, VoidAction onVoid,
        std::function<void(std::optional<VoidResult>)> close, QWidget* parent = nullptr);
    ~VoidSheet() override;

    Step step() const { return m_step; }
    bool paused() const;
    bool busy() const { return m_busy; }
    const QString& reason() const { return m_reason; }
    // The pad of the PIN step; none elsewhere and while a pause is shown.
    ui::PinPad* pinPad() const;
    // The countdown shown while paused; empty otherwise.
    QString pauseText() const;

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
    void runVoid(const std::optional<QString>& approverId);
    QString trimmedReason() const { return m_reason.trimmed(); }

    state::ProviderContainer& m_container;
    VoidAccess m_access;
    std::vector<MemberRow> m_approvers;
    app_state::PinVerifier m_verify;
    std::shared_ptr<StepUpGuard> m_guard;
    VoidAction m_onVoid;
    std::function<void(std::optional<VoidResult>)> m_close;
    StepUpClock m_now;
    QString m_reason;
    Step m_step = Step::reason;
    bool m_reasonError = false;
    bool m_busy = false;
    std::optional<MemberRow> m_approver;
    bool m_wrongPin = false;
    // End of the pause being shown, epoch milliseconds by the guard's clock.
    std::optional<int64_t> m_pausedUntil;
    std::unique_ptr<app_state::AppTimer> m_ticker;
    QWidget* m_body = nullptr;
    QPointer<ui::PinPad> m_pad;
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
