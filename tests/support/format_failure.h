#pragma once

#include <QString>

#include <functional>

namespace tarlex::test {

// The message of the FormatException that `read` throws, or "<no failure>" when it throws
// none; any other exception goes on to the test.
QString formatFailureOf(const std::function<void()>& read);

} // namespace tarlex::test
