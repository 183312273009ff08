#pragma once

#include <type_traits>
#include <utility>

namespace tarlex {

// One column slot of a companion: absent (a write leaves the column alone, an insert takes
// its default) or present with a value. For a nullable column T is std::optional<X>, so a
// present none (std::nullopt) is a third state that writes NULL.
template <class T> class Value {
public:
    Value() = default;
    Value(T value)
        : m_present(true)
        , m_value(std::move(value))
    {
    }
    template <class U>
    requires(!std::is_same_v<std::decay_t<U>,
                 Value> && !std::is_same_v<std::decay_t<U>, T> && std::is_constructible_v<T, U&&>) Value(U&& value)
        : m_present(true)
        , m_value(std::forward<U>(value))
    {
    }

    static Value absent() { return Value(); }

    bool present() const { return m_present; }
    const T& value() const { return m_value; }

    bool operator==(const Value& other) const
    {
        return m_present == other.m_present && (!m_present || m_value == other.m_value);
    }

private:
    bool m_present = false;
    T m_value {};
};

} // namespace tarlex
