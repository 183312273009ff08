/*
 * Turns an UpdateIssue into a localized text and a status tone, and an UpdateDelivery into an
 * optional action label, through switches that keep no state. Text and tone are chosen separately,
 * so a new issue needs a case in both functions.
 */
#include "services/update/update_texts.h"

namespace tarlex {

QString updateIssueText(const AppLocalizations& texts, UpdateIssue issue)
{
    switch (issue) {
    case UpdateIssue::checkFailed:
        return texts.updateIssueCheckFailed();
    case UpdateIssue::checkInvalid:
        return texts.updateIssueCheckInvalid();
    case UpdateIssue::busy:
        return texts.updateIssueBusy();
    case UpdateIssue::noPackage:
        return texts.updateIssueNoPackage();
    case UpdateIssue::download:
        return texts.updateIssueDownload();
    case UpdateIssue::checksum:
        return texts.updateIssueChecksum();
    case UpdateIssue::signature:
        return texts.updateIssueSignature();
    case UpdateIssue::backup:
        return texts.updateIssueBackup();
    case UpdateIssue::install:
        return texts.updateIssueInstall();
    case UpdateIssue::needsPermission:
        return texts.updateIssueNeedsPermission();
    case UpdateIssue::notInApplications:
        return texts.updateIssueNotInApplications();
    case UpdateIssue::cancelled:
        return texts.updateIssueCancelled();
    }
    // Reached only by a value without a case above; it then reads like a failed installation, so
    // the caller gets a text in any event.
    return texts.updateIssueInstall();
}

ui::StatusTone updateIssueTone(UpdateIssue issue)
{
    // The tone follows the kind of issue, not the step: a failed download only warns, while a
    // downloaded package with a wrong checksum or signature is shown as danger.
    switch (issue) {
    case UpdateIssue::checkFailed:
    case UpdateIssue::checkInvalid:
    case UpdateIssue::download:
    case UpdateIssue::notInApplications:
        return ui::StatusTone::warn;
    case UpdateIssue::checksum:
    case UpdateIssue::signature:
    case UpdateIssue::backup:
    case UpdateIssue::install:
        return ui::StatusTone::danger;
    case UpdateIssue::busy:
    case UpdateIssue::noPackage:
    case UpdateIssue::needsPermission:
    case UpdateIssue::cancelled:
        return ui::StatusTone::info;
    }
    return ui::StatusTone::info;
}

std::optional<QString> updateActionLabel(const AppLocalizations& texts, UpdateDelivery delivery)
{
    switch (delivery) {
    case UpdateDelivery::store:
        return texts.updateActionStore();
    case UpdateDelivery::download:
        return texts.updateActionDownload();
    case UpdateDelivery::inApp:
        // An empty result is a regular answer here, so callers have to test it before using the
        // label.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tarlex
