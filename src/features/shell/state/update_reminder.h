#pragma once

// The rules of the update notice: the deadline sentence and when the start reminder opens.

#include "services/update/update_state.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarlex {
class AppClock;
class AppLocalizations;
}

namespace tarlex::shell {

// The sentence on the deadline of a required update; the day and month are those of UTC.
QString updateDeadlineSentence(const AppLocalizations& texts, const UpdateState& state, const QDateTime& now);

// The setting that keeps the put-off start reminder.
inline constexpr char kUpdateReminderKey[] = "update.reminderDismissed";

// A put-off start reminder: when, and for which version.
struct ReminderDismissed {
    QDateTime at {};
    std::optional<QString> version {};
    bool operator==(const ReminderDismissed&) const = default;
};

QString encodeReminderDismissed(const std::optional<QString>& version, const QDateTime& at);
// None for no text, an empty one, one that is no JSON object, or one without a readable "at".
std::optional<ReminderDismissed> decodeReminderDismissed(const std::optional<QString>& text);

// Whether the start reminder opens: never for a tier without snooze, always without a record
// or for another version, otherwise once the tier's snooze has passed.
bool shouldRemindAtStart(const std::optional<ReminderDismissed>& record, const QDateTime& now, UpdateTier tier,
    const std::optional<QString>& version);

// The time an update deadline is read against: the server's time once this run has measured
// it, the device's own time otherwise.
QDateTime updateDeadlineNow(const AppClock& clock);

// Whether the start reminder has been decided in this run of the program: it opens at most once.
extern const state::StateProvider<bool> startReminderDecidedProvider;

} // namespace tarlex::shell
