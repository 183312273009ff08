#pragma once

#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::home {

// The signed-in member and the store as the session has them.
struct HomeSession {
    QString userId {};
    QString memberName {};
    QString roleKey {};
    std::optional<StoreRow> store {};
    QString appMode {};
    bool operator==(const HomeSession&) const = default;
};

// The session as the dashboard shows it, read from the session and the store context.
HomeSession homeSessionOf(state::ProviderContainer& container);

} // namespace tarlex::home
