#pragma once

// What the stock flows need from the program: the stock repository of the open database, the
// signed-in member who signs each movement, whether the store keeps lot numbers and the
// store's day. Made once per flow from the provider container; tests fill it by hand.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class StockRepository;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::stock {

struct StockPorts {
    // Read at each call, so that a flow kept by a sheet writes to the database open now.
    std::function<std::shared_ptr<StockRepository>()> stock;
    // The member's id; none when nobody is signed in (or the id is empty).
    std::function<std::optional<QString>()> actor;
    // The store's profile has the lots module: lot numbers are kept.
    std::function<bool()> lotsModule;
    // The store's day key now, to judge a typed expiry day.
    std::function<QString()> storeToday;
};

StockPorts stockPorts(state::ProviderContainer& container);

} // namespace tarlex::stock
