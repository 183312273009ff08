#pragma once

#include "core/state/async_provider.h"
#include "data/db/watched_query.h"

#include <memory>

namespace tarlex {

// Feeds a StreamProvider from a watched read, for as long as the provider lives: each
// result becomes its value; while a heavy re-run is under way it is loading with the last
// value kept, so a screen goes on showing it; a failed run is an error that keeps the last
// value.
//
//     inline const auto lowStockCountProvider = state::StreamProvider<int64_t>(
//         [](state::Ref& ref, state::StreamSink<int64_t> sink) {
//             streamWatchedQuery(ref, std::move(sink), ref.watch(databaseProvider)->db(),
//                 { "products" }, countLowStock, ReadWeight::heavy);
//         });
template <class T, class Query>
void streamWatchedQuery(state::Ref& ref, state::StreamSink<T> sink, Database& db, TableSet tables, Query query,
    ReadWeight weight = ReadWeight::light)
{
    auto watch = std::make_shared<WatchedQuery<T>>(
        db, std::move(tables), std::move(query), [sink](const T& value) { sink.add(value); },
        WatchOptions { .weight = weight,
            .onPending = [sink] { sink.markLoading(); },
            .onError = [sink](std::exception_ptr error) { sink.addError(std::move(error)); } });
    ref.onDispose([watch]() mutable { watch.reset(); });
}

} // namespace tarlex
