/*
 * Decides when the start reminder opens and words the deadline of a required update. Putting the
 * reminder off is kept as a small JSON record of time and version; encodeReminderDismissed writes
 * it, decodeReminderDismissed reads it back, and shouldRemindAtStart weighs it against the tier's
 * snooze. An unreadable record counts as none, so the reminder opens rather than staying silent.
 */
#include "features/shell/state/update_reminder.h"

#include "core/json_text.h"
#include "core/time/app_clock.h"
#include "l10n/gen/app_localizations.h"

namespace tarlex::shell {

namespace {

// In seconds: 259200 is three days and 86400 is one day, so a required update returns sooner. No
// value means that the tier has no start reminder.
std::optional<int64_t> reminderSnoozeSeconds(UpdateTier tier)
{
    switch (tier) {
    case UpdateTier::important:
        return 259200;
    case UpdateTier::required:
        return 86400;
    case UpdateTier::none:
    case UpdateTier::normal:
        break;
    }
    return std::nullopt;
}

} // namespace

const state::StateProvider<bool> startReminderDecidedProvider(
    [](state::Ref&) { return false; }, { .name = "startReminderDecidedProvider" });

QString updateDeadlineSentence(const AppLocalizations& texts, const UpdateState& state, const QDateTime& now)
{
    if (!state.deadline) {
        return texts.updateNoticeRequiredSoon();
    }
    if (state.overdueAt(now)) {
        return texts.updateNoticeRequiredOverdue();
    }
    // Converted before the day is taken, since the date may differ by zone: 01:30 on 6 March at
    // UTC+2 is 23:30 on 5 March in UTC and gives "05.03".
    const QDate day = state.deadline->toUTC().date();
    return texts.updateNoticeRequiredUntil(
        QStringLiteral("%1.%2").arg(day.day(), 2, 10, QLatin1Char('0')).arg(day.month(), 2, 10, QLatin1Char('0')));
}

QString encodeReminderDismissed(const std::optional<QString>& version, const QDateTime& at)
{
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    // A missing version is written as null, which decoding turns back into no version.
    record["version"] = version ? nlohmann::ordered_json(version->toStdString()) : nlohmann::ordered_json(nullptr);
    record["at"] = at.toUTC().toString(Qt::ISODateWithMs).toStdString();
    // The replace handler substitutes invalid UTF-8, where the library's default would throw.
    return QString::fromStdString(record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<ReminderDismissed> decodeReminderDismissed(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    const std::optional<nlohmann::ordered_json> json = readJsonText(*text);
    if (!json || !json->is_object() || !json->contains("at")) {
        return std::nullopt;
    }
    const nlohmann::ordered_json& at = (*json)["at"];
    // Calling get for a string on another type would throw. Such a value is taken as its JSON text
    // instead: null becomes the text "null", fails the date parse and yields no record.
    const QString atText = at.is_string()
        ? QString::fromStdString(at.get<std::string>())
        : QString::fromStdString(at.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    const QDateTime instant = QDateTime::fromString(atText, Qt::ISODateWithMs);
    if (!instant.isValid()) {
        return std::nullopt;
    }
    ReminderDismissed record { .at = instant.toUTC() };
    if (json->contains("version") && (*json)["version"].is_string()) {
        record.version = QString::fromStdString((*json)["version"].get<std::string>());
    }
    return record;
}

bool shouldRemindAtStart(const std::optional<ReminderDismissed>& record, const QDateTime& now, UpdateTier tier,
    const std::optional<QString>& version)
{
    const std::optional<int64_t> snooze = reminderSnoozeSeconds(tier);
    if (!snooze) {
        return false;
    }
    if (!record) {
        return true;
    }
    // Both must hold to stay quiet. For a required update of the same version, 86399 seconds after
    // the put-off gives false and 86400 gives true. Two missing versions count as the same.
    if (record->version == version && record->at.secsTo(now) < *snooze) {
        return false;
    }
    return true;
}

QDateTime updateDeadlineNow(const AppClock& clock)
{
    const int64_t ms = clock.hasServerTime() ? clock.nowMillis() : wallMillis(clock);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace tarlex::shell
