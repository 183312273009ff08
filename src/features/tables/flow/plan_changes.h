#pragma once

// Every change of the floor plan goes through here: written through the floor plan
// repository, followed by an early sync push in cloud mode, and a refusal or failure turned
// into the notice the screen shows. A failure is never passed on.

#include "ui/controls/notices.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tarlex {
class AppLocalizations;
class FloorPlanRepository;
}
namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::tables_screens {

struct PlanNotice {
    QString message;
    ui::NoticeKind kind = ui::NoticeKind::warning;
    friend bool operator==(const PlanNotice&, const PlanNotice&) = default;
};

// The notice of a failed plan change: the three known refusals as warnings, anything else as
// the generic error (and logged).
PlanNotice planFailureNotice(const AppLocalizations& l, std::exception_ptr error);

// Asks the sync service for an early push, only in cloud mode.
void nudgeSyncInCloud(state::ProviderContainer& container);

class PlanChanges {
public:
    using Toast = std::function<void(const QString&, ui::NoticeKind)>;
    // `context` names the catalogue of the notices.
    PlanChanges(state::ProviderContainer& container, const QObject* context, Toast toast);

    // Runs the change; true when it succeeded.
    bool run(const std::function<void(FloorPlanRepository&)>& change);
    // The same for a change that yields a value; none after a failure.
    template <class T> std::optional<T> run(const std::function<T(FloorPlanRepository&)>& change)
    {
        std::optional<T> result;
        if (!run([&](FloorPlanRepository& plan) { result = change(plan); }))
            return std::nullopt;
        return result;
    }

private:
    state::ProviderContainer& m_container;
    const QObject* m_context;
    Toast m_toast;
};

} // namespace tarlex::tables_screens
