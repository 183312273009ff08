/*
 * Picks the notes for the device settings from a status and tries out the add sound. The two note
 * functions only choose a text, with an empty optional meaning no note, and the sound test shows
 * its own notice.
 */
#include "features/settings/state/device/device_rules.h"

#include "core/state/provider_container.h"
#include "l10n/gen/app_localizations.h"
#include "platform/scanner/add_feedback.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"

namespace tarlex::settings_device {

std::optional<QString> autostartNote(
    const AppLocalizations& l, const autostart::AutostartStatus& status, DevicePlatform platform)
{
    // An issue is looked at before `enabled`, so it is told whether autostart is on or off and
    // replaces the note on active autostart.
    if (status.issue) {
        switch (*status.issue) {
        case autostart::AutostartIssue::needsOverlayPermission:
            return l.autostartNeedsOverlay();
        case autostart::AutostartIssue::disabledInSystem:
            return l.autostartDisabledWindows();
        case autostart::AutostartIssue::notInApplications:
            return l.autostartNotInApplications();
        case autostart::AutostartIssue::failed:
            return l.autostartFailed();
        }
    }
    if (!status.enabled)
        return std::nullopt;
    switch (platform) {
    case DevicePlatform::windows:
        return l.autostartActiveWindows();
    case DevicePlatform::macos:
        return l.autostartActiveMac();
    case DevicePlatform::android:
        return l.autostartActiveAndroid();
    // Named without a default branch, so that a compiler warning on unhandled values can point to
    // a platform added later.
    case DevicePlatform::ios:
    case DevicePlatform::linux:
    case DevicePlatform::web:
        break;
    }
    return std::nullopt;
}

std::optional<QString> costsNote(const AppLocalizations& l, std::optional<DeviceProfileChange> lastChange, bool online)
{
    // The last change decides alone: `online` is read only when there is none, and a change that
    // went through leaves no note.
    if (lastChange) {
        switch (*lastChange) {
        case DeviceProfileChange::offline:
            return l.settingsCostsOffline();
        case DeviceProfileChange::notAllowed:
            return l.settingsCostsNotAllowed();
        case DeviceProfileChange::failed:
            return l.commonErrorGeneric();
        case DeviceProfileChange::done:
            break;
        }
        return std::nullopt;
    }
    if (!online)
        return l.settingsCostsOffline();
    return std::nullopt;
}

void testAddSound(QWidget* context, state::ProviderContainer& container)
{
    const std::shared_ptr<scanner::AddFeedback> feedback = container.read(scanner::addFeedbackProvider);
    if (!feedback)
        return;
    const bool played = feedback->sample();
    const bool muted = feedback->soundMuted();
    const AppLocalizations l = ui::catalogueOf(context);
    // Muting is checked first because a sample can be played and still not be heard; the failure
    // notice is left for a sound that is not muted.
    if (muted)
        ui::showNotice(context, l.settingsSoundVolumeOff(), ui::NoticeKind::warning);
    else if (!played)
        ui::showNotice(context, l.settingsSoundFailed(), ui::NoticeKind::warning);
}

} // namespace tarlex::settings_device
