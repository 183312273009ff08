/*
 * Turns an update issue into a fixed word through a switch with one case for each enumerator and
 * no default.
 */
#include "core/release/update_issue.h"

namespace tarlex {

const char* updateIssueName(UpdateIssue issue)
{
    switch (issue) {
    case UpdateIssue::checkFailed:
        return "checkFailed";
    case UpdateIssue::checkInvalid:
        return "checkInvalid";
    case UpdateIssue::busy:
        return "busy";
    case UpdateIssue::noPackage:
        return "noPackage";
    case UpdateIssue::download:
        return "download";
    case UpdateIssue::checksum:
        return "checksum";
    case UpdateIssue::signature:
        return "signature";
    case UpdateIssue::backup:
        return "backup";
    case UpdateIssue::install:
        return "install";
    case UpdateIssue::needsPermission:
        return "needsPermission";
    case UpdateIssue::notInApplications:
        return "notInApplications";
    case UpdateIssue::cancelled:
        return "cancelled";
    }
    // Reached only by a value outside the enumerators, for instance one cast from an integer; the
    // caller then gets an empty text, not a null pointer.
    return "";
}

} // namespace tarlex
