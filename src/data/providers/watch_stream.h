#pragma once

// A repository's watched read as a StreamProvider's values, for as long as the provider
// lives: each result is its value, a heavy re-run that is due marks it loading with the last
// value kept, and a failed run is an error that keeps the last value, so that the screen's
// error view shows until a later good run replaces it.

#include "core/state/async_provider.h"
#include "core/state/ref.h"
#include "data/db/watched_query.h"

#include <memory>
#include <utility>

namespace tarlex {

// The listener whose results go to `handle` (which adds to `sink` what it makes of them),
// and whose due re-runs and failures go to `sink`.
template <class Result, class T, class Handle>
WatchListener<Result> streamHandler(state::StreamSink<T> sink, Handle handle)
{
    return WatchListener<Result>(
        std::move(handle), [sink] { sink.markLoading(); },
        [sink](std::exception_ptr error) { sink.addError(std::move(error)); });
}

// The listener that feeds `sink` with each result, or with `map` of it.
template <class T> WatchListener<T> streamListener(state::StreamSink<T> sink)
{
    return streamHandler<T>(sink, [sink](const T& value) { sink.add(value); });
}
template <class Result, class T, class Map> WatchListener<Result> streamListener(state::StreamSink<T> sink, Map map)
{
    return streamHandler<Result>(sink, [sink, map = std::move(map)](const Result& result) { sink.add(map(result)); });
}

// Keeps `watch` until the provider is re-created or disposed, and with it what it reads
// through (`keep`: the repository, the database).
template <class Handle, class... Keep> void keepWatch(state::Ref& ref, Handle watch, Keep... keep)
{
    auto held = std::shared_ptr(std::move(watch));
    ref.onDispose([held, keep...]() mutable {
        held.reset();
        (keep.reset(), ...);
    });
}

// `start(owner, listener)` makes the watch over `owner` (a repository), which lives as long
// as the watch.
template <class T, class Owner, class Start>
void followWatch(state::Ref& ref, std::shared_ptr<Owner> owner, state::StreamSink<T> sink, Start&& start)
{
    keepWatch(ref, std::forward<Start>(start)(*owner, streamListener(std::move(sink))), owner);
}

// The same for a provider whose value is `map` of each `Result`.
template <class Result, class T, class Owner, class Start, class Map>
void followWatch(state::Ref& ref, std::shared_ptr<Owner> owner, state::StreamSink<T> sink, Map map, Start&& start)
{
    keepWatch(ref, std::forward<Start>(start)(*owner, streamListener<Result>(std::move(sink), std::move(map))), owner);
}

} // namespace tarlex
