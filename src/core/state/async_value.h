#pragma once

#include "core/state/provider_error.h"

#include <concepts>
#include <optional>
#include <utility>

namespace tarlex::state {

/// The value of a provider that arrives later: loading, data or error. A reload (re-create
/// after invalidate or a watched change) is loading *with* the previous value or error kept,
/// so a screen can keep showing the old data while the new one comes (`isRefreshing()`).
/// An error keeps the last value, too.
template <class T> class AsyncValue {
public:
    using ValueType = T;

    static AsyncValue loading() { return AsyncValue(true, std::nullopt, std::nullopt); }
    static AsyncValue data(T value) { return AsyncValue(false, std::optional<T>(std::move(value)), std::nullopt); }
    static AsyncValue error(ProviderError error) { return AsyncValue(false, std::nullopt, std::move(error)); }

    /// This state with what it lacks taken from `previous`: loading keeps the previous value
    /// and error, an error keeps the previous value, data stays as it is.
    AsyncValue copyWithPrevious(const AsyncValue& previous) const
    {
        AsyncValue result = *this;
        if (m_loading) {
            result.m_value = previous.m_value;
            result.m_error = previous.m_error;
        } else if (m_error && !m_value) {
            result.m_value = previous.m_value;
        }
        return result;
    }

    /// A (re)load is in progress.
    bool isLoading() const { return m_loading; }
    /// Loading while a previous value or error is still at hand.
    bool isRefreshing() const { return m_loading && (m_value || m_error); }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error.has_value(); }

    /// The value (possibly the previous one while loading or after an error). Throws the
    /// error, or a ProviderError, when there is no value.
    const T& value() const
    {
        if (m_value) {
            return *m_value;
        }
        if (m_error) {
            throw *m_error;
        }
        throw ProviderError({}, "Der Wert wird noch geladen");
    }
    const T* valueOrNull() const { return m_value ? &*m_value : nullptr; }
    const ProviderError* error() const { return m_error ? &*m_error : nullptr; }

    /// Picks one of three callbacks: loading() only while nothing is at hand yet (a refresh
    /// shows the previous value or error), then error(const ProviderError&), else data(const T&).
    template <class OnData, class OnError, class OnLoading>
    decltype(auto) when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const
    {
        if (m_loading && !isRefreshing()) {
            return std::forward<OnLoading>(onLoading)();
        }
        if (m_error) {
            return std::forward<OnError>(onError)(*m_error);
        }
        return std::forward<OnData>(onData)(*m_value);
    }

    bool operator==(const AsyncValue& other) const requires std::equality_comparable<T>
    {
        return m_loading == other.m_loading && m_value == other.m_value && m_error == other.m_error;
    }

private:
    AsyncValue(bool loading, std::optional<T> value, std::optional<ProviderError> error)
        : m_loading(loading)
        , m_value(std::move(value))
        , m_error(std::move(error))
    {
    }

    bool m_loading;
    std::optional<T> m_value;
    std::optional<ProviderError> m_error;
};

} // namespace tarlex::state
