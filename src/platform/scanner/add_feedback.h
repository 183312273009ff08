#pragma once

// The signal a cashier hears when the cart takes an item, and the different one for a code
// the till does not know. The feedback switch of the scanner settings turns both off.

#include "core/state/provider.h"

#include <functional>
#include <memory>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::scanner {

class AddFeedback {
public:
    virtual ~AddFeedback() = default;
    // Something was added to the cart (by scan, tap or key). Never waits for the sound.
    virtual void added() = 0;
    // A scanned code matched nothing.
    virtual void unknown() = 0;
    // The add sound whatever the feedback switch says, to test it: true when it started.
    virtual bool sample() { return true; }
    // True when the device's sound is known to be off.
    virtual bool soundMuted() { return false; }
};

// Makes no sound at all.
class SilentAddFeedback final : public AddFeedback {
public:
    void added() override { }
    void unknown() override { }
};

// The feedback of a desktop without a sound of its own for an added item: an addition stays
// quiet and an unknown code sounds the system's alert, both only while `feedbackOn` says so.
class SystemAddFeedback final : public AddFeedback {
public:
    // `alert` defaults to the system's alert sound.
    explicit SystemAddFeedback(std::function<bool()> feedbackOn, std::function<void()> alert = {});
    void added() override;
    void unknown() override;

private:
    std::function<bool()> m_feedbackOn;
    std::function<void()> m_alert;
};

// The program's feedback, switched by the feedback flag of the scanner settings in force:
// the program's beeps through the device's player.
extern const state::Provider<std::shared_ptr<AddFeedback>> addFeedbackProvider;

// The add sound and the unknown-code sound of the program's feedback; neither waits.
void playScanFeedback(state::ProviderContainer& container);
void playUnknownFeedback(state::ProviderContainer& container);

} // namespace tarlex::scanner
