/*
 * Turns whatever exception a provider raised into one error type by rethrowing it and sorting it
 * by class, and compares such errors by origin and text.
 */
#include "core/state/provider_error.h"

#include <cstring>

namespace tarlex::state {

ProviderError::ProviderError(std::string providerName, const std::string& message, std::exception_ptr cause)
    : std::runtime_error(message)
    , m_providerName(std::move(providerName))
    , m_cause(std::move(cause))
{
}

ProviderError ProviderError::fromCurrentException(const std::string& providerName)
{
    std::exception_ptr current = std::current_exception();
    try {
        // Needs an exception in flight: called outside a handler, this ends the program through
        // std::terminate.
        throw;
    } catch (const ProviderError& error) {
        return error;
    } catch (const std::exception& error) {
        return ProviderError(providerName, error.what(), current);
    } catch (...) {
        return ProviderError(providerName, "Unbekannter Fehler beim Erzeugen des Providers", current);
    }
}

bool ProviderError::operator==(const ProviderError& other) const
{
    // The cause takes no part in the comparison.
    return m_providerName == other.m_providerName && std::strcmp(what(), other.what()) == 0;
}

} // namespace tarlex::state
