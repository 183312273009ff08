/*
 * Runs the given reader and turns a FormatException into its message, which a test can compare.
 */
#include "support/format_failure.h"

#include "core/errors.h"

namespace tarlex::test {

QString formatFailureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const FormatException& e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace tarlex::test
