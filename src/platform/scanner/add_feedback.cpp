/*
 * Answers a scan with a signal: SystemAddFeedback stays quiet for an added item and alerts on an
 * unknown code, while addFeedbackProvider supplies the audio player's version, which the two play
 * functions read from the container and call.
 */
#include "platform/scanner/add_feedback.h"

#include "core/state/provider_container.h"
#include "platform/audio/platform_add_feedback.h"
#include "platform/scanner/scanner_settings.h"

#include <QApplication>

#include <utility>

namespace tarlex::scanner {

SystemAddFeedback::SystemAddFeedback(std::function<bool()> feedbackOn, std::function<void()> alert)
    : m_feedbackOn(std::move(feedbackOn))
    , m_alert(alert ? std::move(alert) : std::function<void()>([] { QApplication::beep(); }))
{
}

void SystemAddFeedback::added()
{
    // The desktop has no short click of its own, and its alert would sound like an error at
    // every item.
}

void SystemAddFeedback::unknown()
{
    // The switch is asked again for each unknown code, so a changed setting takes effect at once;
    // an empty m_feedbackOn counts as off.
    if (m_feedbackOn && m_feedbackOn())
        m_alert();
}

const state::Provider<std::shared_ptr<AddFeedback>> addFeedbackProvider(
    [](state::Ref& ref) -> std::shared_ptr<AddFeedback> {
        // The lambda below keeps this reference, so the container must outlive the feedback
        // object.
        state::ProviderContainer& container = ref.container();
        return std::make_shared<audio::PlatformAddFeedback>(
            ref.read(audio::beepPlayerProvider), [&container] { return activeScannerSettings(container).feedback; });
    },
    { .name = "addFeedbackProvider" });

void playScanFeedback(state::ProviderContainer& container)
{
    if (const std::shared_ptr<AddFeedback> feedback = container.read(addFeedbackProvider))
        feedback->added();
}

void playUnknownFeedback(state::ProviderContainer& container)
{
    if (const std::shared_ptr<AddFeedback> feedback = container.read(addFeedbackProvider))
        feedback->unknown();
}

} // namespace tarlex::scanner
