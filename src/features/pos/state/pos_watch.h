#pragma once

// Feeds a watched repository read into a stream provider: every result goes to the sink, and
// the watch stops when the provider is re-created or disposed. The repository is kept alive
// as long as its watch.

#include "core/state/async_provider.h"
#include "core/state/ref.h"

#include <memory>
#include <utility>

namespace tarlex::pos {

// `start(repository, listener)` makes the watch (a unique_ptr to a WatchedQuery<T>).
template <class T, class Repository, class Start>
void followWatch(state::Ref& ref, std::shared_ptr<Repository> repository, state::StreamSink<T> sink, Start&& start)
{
    auto watch = std::shared_ptr(std::forward<Start>(start)(*repository, [sink](const T& value) { sink.add(value); }));
    ref.onDispose([watch, repository]() mutable {
        watch.reset();
        repository.reset();
    });
}

} // namespace tarlex::pos
