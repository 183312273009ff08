#pragma once

// The add feedback of a device: the program's beeps through the device's player and, where
// the device has one, a haptic impact, both only while the scanner settings' feedback is on.

#include "core/state/provider.h"
#include "platform/audio/beep_player.h"
#include "platform/scanner/add_feedback.h"

#include <functional>
#include <memory>

namespace tarlex::audio {

// The device's haptic impacts; unset on devices without haptics.
struct AddHaptics {
    std::function<void()> medium {};
    std::function<void()> heavy {};
};

class PlatformAddFeedback final : public scanner::AddFeedback {
public:
    using Haptics = AddHaptics;
    PlatformAddFeedback(std::shared_ptr<BeepPlayer> player, std::function<bool()> feedbackOn, Haptics haptics = {});

    void added() override;
    void unknown() override;
    // The hit sound whatever the switch says: true when it started.
    bool sample() override;
    bool soundMuted() override;

private:
    bool on() const;

    std::shared_ptr<BeepPlayer> m_player;
    std::function<bool()> m_feedbackOn;
    Haptics m_haptics;
};

// The device's player, made once for the program from the platform it runs on.
extern const state::Provider<std::shared_ptr<BeepPlayer>> beepPlayerProvider;

// Plays a sound file with Qt Multimedia; one loaded effect per file is kept.
bool playSoundFileWithQt(const QString& path);

} // namespace tarlex::audio
