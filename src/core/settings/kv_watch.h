#pragma once

#include "core/subscription.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarlex {

// The watch side of the key-value settings store: a listener receives the entry's text
// (none when the entry is absent), first its present value, then again after every write
// or removal of that key.
class KvWatch {
public:
    using Listener = std::function<void(const std::optional<QString>& text)>;

    virtual ~KvWatch() = default;
    [[nodiscard]] virtual Subscription watch(const QString& key, Listener listener) = 0;
};

} // namespace tarlex
