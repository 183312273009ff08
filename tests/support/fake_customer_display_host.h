/*
 * Stands in for the customer display by recording requests and answering their callbacks directly,
 * before the call returns. The exception is a show made while holdShows is set: its callback waits
 * in heldShows until finishShow hands it a result. Show, hide and send share one call list, so a
 * test can check their order across kinds.
 */
#pragma once

#include "core/pos/customer_display.h"
#include "platform/customer_display/customer_display_host.h"

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::test {

// A customer display host that records what it is asked and answers as the test says:
// `show` at once with `showResult`, or (with `holdShows`) when the test calls finishShow.
class FakeCustomerDisplayHost final : public platform::CustomerDisplayHost {
public:
    struct Show {
        std::optional<QString> screen;
        bool force = false;
        // Lets a test compare recorded shows whole, screen and force together.
        friend bool operator==(const Show&, const Show&) = default;
    };

    explicit FakeCustomerDisplayHost(bool supported = true)
        : supported(supported)
    {
    }

    bool isSupported() const override { return supported; }
    void show(std::optional<QString> screen, bool force, std::function<void(bool)> done) override
    {
        calls.push_back(QStringLiteral("show"));
        shows.push_back({ std::move(screen), force });
        // The show is already recorded here, so a held one appears in calls and shows before it is
        // answered.
        if (holdShows) {
            heldShows.push_back(std::move(done));
            return;
        }
        if (done)
            done(showResult);
    }
    void hide(std::function<void()> done) override
    {
        calls.push_back(QStringLiteral("hide"));
        ++hides;
        if (done)
            done();
    }
    void send(const DisplayState& state, std::function<void()> done) override
    {
        calls.push_back(QStringLiteral("send"));
        sent.push_back(state);
        if (done)
            done();
    }
    void screens(std::function<void(std::vector<platform::DisplayScreen>)> done) override
    {
        // Only counted, not added to calls, so screen queries do not disturb the recorded order.
        ++screenRequests;
        if (done)
            done(screenList);
    }
    // Answers the oldest held show.
    void finishShow(bool result)
    {
        if (heldShows.empty())
            return;
        // Taken out of the list before it runs, so the callback may itself ask for another show.
        auto done = std::move(heldShows.front());
        heldShows.erase(heldShows.begin());
        if (done)
            done(result);
    }

    bool supported = true;
    bool showResult = true;
    bool holdShows = false;
    std::vector<platform::DisplayScreen> screenList;
    std::vector<QString> calls;
    std::vector<Show> shows;
    std::vector<DisplayState> sent;
    std::vector<std::function<void(bool)>> heldShows;
    int hides = 0;
    int screenRequests = 0;
};

} // namespace tarlex::test
