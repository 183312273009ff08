#pragma once

// What the till does by itself when the state changes under it: a product that could only
// be sold from expired lots is reported in the till's notices, and a cart whose table left
// the floor plan leaves the table too. The till screen holds one for its life.

#include "core/subscription.h"

#include <functional>
#include <vector>

namespace tarlex::pos {

class TillContext;
struct ExpiredOnlyNotice;

class TillReactions final {
public:
    // `afterFrame` runs a step after the current event-loop turn, while the screen is there.
    TillReactions(TillContext& till, std::function<void(std::function<void()>)> afterFrame);

private:
    void reportExpiredOnly(const ExpiredOnlyNotice& notice);

    TillContext& m_till;
    std::function<void(std::function<void()>)> m_afterFrame;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tarlex::pos
