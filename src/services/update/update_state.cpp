/*
 * Derives from an UpdateState how pressing its offer is, whether its deadline has passed, and a
 * one-line diagnostic text. overdueAt() builds on tier(), so a state that offers nothing is never
 * overdue. The two providers at the end start out empty and are filled from outside.
 */
#include "services/update/update_state.h"

#include <cmath>

namespace tarlex {

UpdateTier UpdateState::tier() const
{
    // A failure keeps its offer while a version is known; a failed first check without one gives
    // none. While checking or downloading the tier is none too, even for a mandatory version.
    const bool offered = phase == UpdatePhase::available || phase == UpdatePhase::required
        || (phase == UpdatePhase::failed && version.has_value());
    if (!offered || !packageForPlatform) {
        return UpdateTier::none;
    }
    // Mandatory outranks important: with both flags set the tier is required.
    if (mandatory || phase == UpdatePhase::required) {
        return UpdateTier::required;
    }
    return important ? UpdateTier::important : UpdateTier::normal;
}

bool UpdateState::overdueAt(const QDateTime& now) const
{
    // The deadline itself is not yet overdue: for 12:00 at +02:00 this turns true just after 10:00
    // UTC.
    return tier() == UpdateTier::required && deadline && now.toUTC() > deadline->toUTC();
}

QString UpdateState::toString() const
{
    QString text = QStringLiteral("UpdateState(") + QString::fromLatin1(updatePhaseName(phase)) + QStringLiteral(", ")
        + currentVersion.value_or(QStringLiteral("null")) + QStringLiteral(" → ")
        + version.value_or(QStringLiteral("null"));
    if (mandatory)
        text += QStringLiteral(", Pflicht");
    if (issue)
        text += QStringLiteral(", ") + QString::fromLatin1(updateIssueName(*issue));
    // Rounded to the nearest whole number, so 0.404 prints "40 %" and 0.996 already prints "100
    // %".
    if (progress)
        text += QStringLiteral(", ") + QString::number(std::lround(*progress * 100)) + QStringLiteral(" %");
    return text + QLatin1Char(')');
}

bool isInstallingPhase(UpdatePhase phase)
{
    return phase == UpdatePhase::downloading || phase == UpdatePhase::verifying || phase == UpdatePhase::backingUp
        || phase == UpdatePhase::installing || phase == UpdatePhase::handedOver;
}

const char* updatePhaseName(UpdatePhase phase)
{
    switch (phase) {
    case UpdatePhase::idle:
        return "idle";
    case UpdatePhase::checking:
        return "checking";
    case UpdatePhase::upToDate:
        return "upToDate";
    case UpdatePhase::available:
        return "available";
    case UpdatePhase::required:
        return "required";
    case UpdatePhase::downloading:
        return "downloading";
    case UpdatePhase::verifying:
        return "verifying";
    case UpdatePhase::backingUp:
        return "backingUp";
    case UpdatePhase::installing:
        return "installing";
    case UpdatePhase::handedOver:
        return "handedOver";
    case UpdatePhase::failed:
        return "failed";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

const state::StateProvider<std::optional<UpdateState>> updateStateProvider(
    [](state::Ref&) { return std::optional<UpdateState>(); }, { .name = "updateStateProvider" });

const state::StateProvider<std::shared_ptr<UpdateService>> updateServiceProvider(
    [](state::Ref&) { return std::shared_ptr<UpdateService>(); }, { .name = "updateServiceProvider" });

} // namespace tarlex
