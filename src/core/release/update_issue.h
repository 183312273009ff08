#pragma once

namespace tarlex {

// What went wrong on the way to an update, told in the same words wherever the updater's
// state is shown.
enum class UpdateIssue {
    checkFailed,
    checkInvalid,
    busy,
    noPackage,
    download,
    checksum,
    signature,
    backup,
    install,
    needsPermission,
    notInApplications,
    cancelled
};

// The name in log lines ("busy", "checksum", ...).
const char* updateIssueName(UpdateIssue issue);

} // namespace tarlex
