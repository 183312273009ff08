/*
 * Writes the start guide's choices and its done mark through the ports, following a cloud write
 * that changed something with a sync request.
 */
#include "features/onboarding/flow/start_guide_flow.h"

#include <QLoggingCategory>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(guideFlowLog, "tarlex.onboarding.guide")

} // namespace

StartGuideFlow::StartGuideFlow(OnboardingPorts ports)
    : m_ports(std::move(ports))
{
}

void StartGuideFlow::save(const std::map<GuideField, bool>& changes)
{
    if (changes.empty())
        return;
    const bool cloud = m_ports.cloudMode();
    const QStringList changed = m_ports.saveGuideSettings(changes, cloud);
    // An empty list means no setting was altered, and syncNow may be unset, so it is tested before
    // the call.
    if (cloud && !changed.isEmpty() && m_ports.syncNow)
        m_ports.syncNow();
}

void StartGuideFlow::finish()
{
    try {
        m_ports.finishGuide();
    } catch (const std::exception& error) {
        qCWarning(guideFlowLog) << "Startleitfaden-Markierung nicht entfernt:" << error.what();
    }
}

} // namespace tarlex::onboarding
