/*
 * Rethrows a captured exception to learn its type, giving a repository refusal's code and nothing
 * for other failures.
 */
#include "features/offers/state/offer_refusal.h"

#include "data/repositories/repo_support.h"

namespace tarlex::offers {

std::optional<QString> offerRefusalCode(const std::exception_ptr& error)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so null falls through to
        // nullopt.
        if (error)
            std::rethrow_exception(error);
    } catch (const RepositoryException& refusal) {
        return refusal.code();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace tarlex::offers
