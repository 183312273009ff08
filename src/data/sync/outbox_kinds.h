#pragma once

#include <QString>

#include <vector>

namespace tarlex {

// The entity kinds of the outbox, the push body and the pull, in push order.
const std::vector<QString>& outboxKinds();

} // namespace tarlex
