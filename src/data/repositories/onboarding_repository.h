#pragma once

// The device-side writes that the set-up paths share: emptying the local data before another
// shop (or a demo) moves in, and the marker of a start guide still due.

#include <QDateTime>
#include <QSet>
#include <QString>

namespace tarlex {

class AppDatabase;
class KvRepository;

// The settings that survive a wipe: language, theme, the install's identity and the server.
const QSet<QString>& defaultWipeKeep();
// The default set and the demo's own keys.
const QSet<QString>& demoWipeKeep();

// In one transaction: every row of every table but the settings goes, and of the settings
// every key outside `keep`.
void wipeLocalData(AppDatabase& database, const QSet<QString>& keep = defaultWipeKeep());

inline constexpr auto kGuidePendingKey = "setup.guidePending";
inline constexpr auto kGuideDoneAtKey = "setup.guideDoneAt";

// The guide is due for a shop made in `mode` ("offline", "cloud" or "demo").
void markStartGuidePending(KvRepository& kv, const QString& mode);
// The marker goes first, then the end time is written as UTC epoch milliseconds: a failure of
// the second write leaves the guide done.
void finishStartGuide(KvRepository& kv, const QDateTime& at);

} // namespace tarlex
