#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>

namespace tarlex::state::detail {

/// A family argument with its type erased. Two arguments are only compared when their
/// keys have the same origin, which implies the same argument type.
class ArgBase {
public:
    virtual ~ArgBase() = default;
    virtual bool equals(const ArgBase& sameType) const = 0;
    virtual std::size_t hash() const = 0;
};

template <class A> class ArgHolder final : public ArgBase {
public:
    explicit ArgHolder(A argument)
        : value(std::move(argument))
    {
    }

    bool equals(const ArgBase& sameType) const override
    {
        return static_cast<const ArgHolder&>(sameType).value == value;
    }

    std::size_t hash() const override
    {
        if constexpr (requires(const A& a) {
                          {
                              std::hash<A> {}(a)
                              } -> std::convertible_to<std::size_t>;
                      }) {
            return std::hash<A> {}(value);
        } else if constexpr (requires(const A& a) {
                                 {
                                     qHash(a)
                                     } -> std::convertible_to<std::size_t>;
                             }) {
            return qHash(value);
        } else {
            return 0; // no hash: equal buckets, operator== still decides
        }
    }

    const A value;
};

/// Identity of a provider inside a container: the definition it comes from (origin) and,
/// for a family member, its argument.
struct ProviderKey {
    const void* origin = nullptr;
    std::shared_ptr<const ArgBase> arg;

    bool operator==(const ProviderKey& other) const
    {
        if (origin != other.origin || bool(arg) != bool(other.arg)) {
            return false;
        }
        return !arg || arg->equals(*other.arg);
    }
};

struct ProviderKeyHash {
    std::size_t operator()(const ProviderKey& key) const
    {
        const std::size_t h = std::hash<const void*> {}(key.origin);
        return key.arg ? h ^ (key.arg->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)) : h;
    }
};

template <class A> const A& argumentOf(const ProviderKey& key)
{
    return static_cast<const ArgHolder<A>&>(*key.arg).value;
}

} // namespace tarlex::state::detail
