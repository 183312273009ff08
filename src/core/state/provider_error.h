#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tarlex::state {

/// The error of a provider whose create function (or notifier build) threw, and the error
/// the container raises for its own refusals (a cycle, a change during a build, use after
/// dispose). `what()` is the original message; `providerName()` names the provider where
/// the error arose, so an error that travels through watching providers keeps its origin.
class ProviderError : public std::runtime_error {
public:
    ProviderError(std::string providerName, const std::string& message, std::exception_ptr cause = nullptr);

    const std::string& providerName() const noexcept { return m_providerName; }
    /// The exception the create function threw; empty for the container's own errors.
    std::exception_ptr cause() const noexcept { return m_cause; }

    /// Wraps the exception being handled (call inside a catch block). A ProviderError is
    /// kept as it is; any other exception keeps its message and becomes the cause.
    static ProviderError fromCurrentException(const std::string& providerName);

    bool operator==(const ProviderError& other) const;

private:
    std::string m_providerName;
    std::exception_ptr m_cause;
};

} // namespace tarlex::state
