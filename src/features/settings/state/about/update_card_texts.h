#pragma once

// The rules of the update card's texts: the direction of a line of release notes, how an
// update is applied on a platform, and the download's percentage.

#include "core/state/provider.h"
#include "data/device/device_platform.h"

#include <QString>

#include <optional>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::settings_about {

// The platform the program runs on, for the sentence on how an update is applied.
extern const state::Provider<DevicePlatform> updatePlatformProvider;

// The direction of one paragraph by its first strong letter: Hebrew and Arabic right to
// left, Latin letters left to right; none when no letter decides.
std::optional<Qt::LayoutDirection> paragraphDirection(const QString& text);

// How an update is applied on the platform.
QString updatePlatformSentence(const AppLocalizations& texts, DevicePlatform platform);

// The download's share in whole percent, 0 to 100; 0 while unknown.
int downloadPercent(std::optional<double> progress);

} // namespace tarlex::settings_about
