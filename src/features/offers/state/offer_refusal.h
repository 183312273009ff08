#pragma once

// The code of an offer write's refusal, which the offer screens word: the repository's code
// (a code taken, a rule broken, no right), none for any other failure.

#include <QString>

#include <exception>
#include <optional>

namespace tarlex::offers {

std::optional<QString> offerRefusalCode(const std::exception_ptr& error);

} // namespace tarlex::offers
