#pragma once

// What the reading of a row's JSON form and the mapping of a stored row share: every failure
// reaches the caller as the one error type of the reading, and a value that must be there
// fails with that reading's own text.

#include "core/errors.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace tarlex::db {

// Runs `run`: any failure of it other than an `Error` (a RangeError of a converter, an error
// of the JSON library) becomes one, so that a caller catching the row error sees every failure.
template <class Error, class Run> auto asRowError(Run&& run) -> decltype(run())
{
    try {
        return run();
    } catch (const Error&) {
        throw;
    } catch (const TarlexError& e) {
        throw Error(e.message());
    } catch (const nlohmann::ordered_json::exception& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

// What the optional form `read` gives for `input` under `name`; `missing(name)` throws when
// that is none.
template <auto read, auto missing, class Input> auto required(const Input& input, const char* name)
{
    auto value = read(input, name);
    if (!value)
        missing(name);
    return std::move(*value);
}

} // namespace tarlex::db
