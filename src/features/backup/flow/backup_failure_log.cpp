/*
 * Rethrows a stored exception to reach its message and logs it under the caller's category.
 */
#include "features/backup/flow/backup_failure_log.h"

#include <QLoggingCategory>

namespace tarlex::backup {

void logBackupFailure(const QLoggingCategory& (*category)(), const char* what, std::exception_ptr error)
{
    // `error` must not be null: rethrow_exception needs a stored exception.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qCWarning(category) << what << e.what();
    } catch (...) {
        qCWarning(category) << what;
    }
}

} // namespace tarlex::backup
