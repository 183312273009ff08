#pragma once

// The customer display of an Android till: a presentation window that the platform side of
// the app puts on the secondary display. There is no process and no link; the host asks the
// platform side over the method channel and re-opens a presentation that went away, at most
// once every five seconds, driven by the states it is handed.

#include "platform/customer_display/customer_display_host.h"

#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>

namespace tarlex::platform {

class DisplayMethodChannel;

class AndroidCustomerDisplayHost final : public CustomerDisplayHost {
public:
    // `now` is a monotonic clock; the steady clock when not given.
    explicit AndroidCustomerDisplayHost(
        std::shared_ptr<DisplayMethodChannel> channel, std::function<std::chrono::milliseconds()> now = {});

    bool isSupported() const override { return true; }
    void show(std::optional<QString> screen, bool force, std::function<void(bool)> done) override;
    void hide(std::function<void()> done) override;
    void send(const DisplayState& state, std::function<void()> done) override;
    void screens(std::function<void(std::vector<DisplayScreen>)> done) override;

    bool showing() const { return m_state->showing; }
    bool wanted() const { return m_state->wanted; }

    // One entry of the "displays" answer, or none for one without an "id".
    static std::optional<DisplayScreen> screenFrom(const QVariant& entry);

private:
    struct State {
        bool showing = false;
        bool wanted = false;
        std::optional<QString> screen;
        std::optional<std::chrono::milliseconds> lastReshow;
    };

    void frame(const DisplayState& state, std::function<void(bool)> done);

    std::shared_ptr<DisplayMethodChannel> m_channel;
    std::function<std::chrono::milliseconds()> m_now;
    // Shared with the channel's callbacks, which may answer after the host is gone.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tarlex::platform
