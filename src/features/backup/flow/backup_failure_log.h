#pragma once

// How the backup flows log a failed step.

#include <exception>

class QLoggingCategory;

namespace tarlex::backup {

// Logs a failed step as a warning of `category`: `what`, then the failure's message when it
// has one.
void logBackupFailure(const QLoggingCategory& (*category)(), const char* what, std::exception_ptr error);

} // namespace tarlex::backup
