/*
 * Checks the rules behind update notices and the sync indicator as plain functions, without
 * widgets or a database. The tier derived from an update state decides whether a start reminder
 * can open at all, and the record of an earlier "later" decides whether it is still held back.
 * Points in time are passed in as arguments, so the limits can be tested to the second. The last
 * test maps a sync status and an optional outbox count to an indicator and to a need for
 * attention.
 */
#include "features/shell/state/update_reminder.h"
#include "features/sync/face/sync_indicator.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "services/sync/sync_status.h"
#include "services/update/update_state.h"

#include <gtest/gtest.h>

namespace update_notice_rules_test {

namespace {

using namespace tarlex;
using namespace tarlex::shell;

// Expects ISO 8601 text; a trailing Z makes the result independent of the zone the test runs in.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

TEST(UpdateState, TierByPhaseAndOffer)
{
    struct Case {
        const char* name;
        UpdateState state;
        UpdateTier tier;
    };
    // Declared as an optional to match the field it initializes in the rows below.
    const std::optional<QString> version = QStringLiteral("2.4.0");
    // The phase decides first: idle and installing give none even with a version. A failed phase
    // keeps its tier only while a version is on offer, so a failed check without one tells
    // nothing. The required phase needs no version. Among the flags mandatory beats important, and
    // a missing package takes the tier away altogether.
    const Case cases[] = {
        { "nothing offered", { .phase = UpdatePhase::idle, .version = version }, UpdateTier::none },
        { "a plain offer", { .phase = UpdatePhase::available, .version = version }, UpdateTier::normal },
        { "an important offer", { .phase = UpdatePhase::available, .version = version, .important = true },
            UpdateTier::important },
        { "a mandatory offer outranks important",
            { .phase = UpdatePhase::available, .version = version, .mandatory = true, .important = true },
            UpdateTier::required },
        { "the required phase", { .phase = UpdatePhase::required }, UpdateTier::required },
        { "a failed install keeps its offer", { .phase = UpdatePhase::failed, .version = version },
            UpdateTier::normal },
        { "a failed check without an offer", { .phase = UpdatePhase::failed }, UpdateTier::none },
        { "no package for this platform",
            { .phase = UpdatePhase::available, .version = version, .packageForPlatform = false }, UpdateTier::none },
        { "installing tells nothing more", { .phase = UpdatePhase::installing, .version = version }, UpdateTier::none },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state.tier(), c.tier);
    }
}

// The deadline is read in UTC: 2 March 23:00 UTC is the 2nd whatever the zone, and the
// sentence turns to the overdue text only after that instant.
TEST(UpdateNotice, DeadlineSentence)
{
    const AppLocalizations texts = english();
    UpdateState required { .phase = UpdatePhase::required, .version = QStringLiteral("3.0.0") };
    // No deadline is set yet, so the sentence can only ask for the update soon, without a date.
    EXPECT_EQ(updateDeadlineSentence(texts, required, utc("2027-03-01T10:00:00Z")), texts.updateNoticeRequiredSoon());

    // 02:00 on 3 March at +03:00 is 23:00 UTC on 2 March, so the sentence has to name "02.03" and
    // not the local date.
    required.deadline = QDateTime::fromString(QStringLiteral("2027-03-03T02:00:00+03:00"), Qt::ISODate);
    struct Case {
        const char* name;
        const char* now;
        QString sentence;
    };
    // The deadline itself still belongs to the time allowed: 23:00:00 names the date, and 23:00:01
    // is overdue.
    const Case cases[] = {
        { "days before", "2027-02-20T08:00:00Z", texts.updateNoticeRequiredUntil(QStringLiteral("02.03")) },
        { "at the deadline itself", "2027-03-02T23:00:00Z", texts.updateNoticeRequiredUntil(QStringLiteral("02.03")) },
        { "a second after", "2027-03-02T23:00:01Z", texts.updateNoticeRequiredOverdue() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(updateDeadlineSentence(texts, required, utc(c.now)), c.sentence);
    }
    // One hour past the deadline, on a state in the required phase.
    EXPECT_TRUE(required.overdueAt(utc("2027-03-03T00:00:00Z")));
    // The copy keeps the deadline, so only the phase and the flag differ. Four weeks later it is
    // still not overdue, which shows that the tier counts and not the date alone.
    UpdateState important = required;
    important.phase = UpdatePhase::available;
    important.important = true;
    EXPECT_FALSE(important.overdueAt(utc("2027-04-01T00:00:00Z"))) << "only a required update is ever overdue";
}

TEST(UpdateNotice, ReminderRecordRoundTripAndBadText)
{
    const QDateTime at = utc("2027-05-01T12:30:00Z");
    // The plus sign in the version must survive the trip through the text. The parentheses around
    // the expected record are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(decodeReminderDismissed(encodeReminderDismissed(QStringLiteral("2.4.0+7"), at)),
        (ReminderDismissed { at, QStringLiteral("2.4.0+7") }));
    // A record without a version is valid and comes back with its time alone.
    EXPECT_EQ(decodeReminderDismissed(encodeReminderDismissed(std::nullopt, at)), (ReminderDismissed { at }));

    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<ReminderDismissed> record;
    };
    // The time is what makes a record: without a readable one the result is nullopt. A version of
    // the wrong type is dropped and the time kept. An offset is converted, so 15:30 at +03:00
    // equals 12:30 UTC.
    const Case cases[] = {
        { "no entry", std::nullopt, std::nullopt },
        { "an empty text", QString(), std::nullopt },
        { "no JSON", QStringLiteral("later"), std::nullopt },
        { "an empty object", QStringLiteral("{}"), std::nullopt },
        { "a list", QStringLiteral("[1]"), std::nullopt },
        { "an unreadable time", QStringLiteral(R"({"version":"1","at":"soon"})"), std::nullopt },
        { "a version that is no text", QStringLiteral(R"({"version":5,"at":"2027-05-01T12:30:00Z"})"),
            ReminderDismissed { at } },
        { "a time with an offset", QStringLiteral(R"({"version":"1","at":"2027-05-01T15:30:00+03:00"})"),
            ReminderDismissed { at, QStringLiteral("1") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeReminderDismissed(c.text), c.record);
    }
}

TEST(UpdateNotice, WhenTheStartReminderOpens)
{
    const QDateTime now = utc("2027-05-10T09:00:00Z");
    const QString version = QStringLiteral("2.4.0");
    // Builds a record that lies the given number of seconds before now, so the rows can state an
    // age instead of a date.
    const auto putOff = [&](int64_t secondsAgo, std::optional<QString> v) {
        return std::optional<ReminderDismissed>(ReminderDismissed { now.addSecs(-secondsAgo), std::move(v) });
    };
    struct Case {
        const char* name;
        std::optional<ReminderDismissed> record;
        UpdateTier tier;
        bool remind;
    };
    // An important update rests for three days and a required one for a single day. The limit
    // itself already reminds: 259199 seconds are one too few, and 259200 are enough. The rest
    // holds only for the version that was put off, so a record for 2.3.0 from an hour ago does not
    // silence 2.4.0, and neither does one without a version. The tiers normal and none never open
    // the reminder here.
    const Case cases[] = {
        { "a normal update is never reminded", std::nullopt, UpdateTier::normal, false },
        { "nothing to tell", std::nullopt, UpdateTier::none, false },
        { "important, never put off", std::nullopt, UpdateTier::important, true },
        { "important, put off 2 days ago", putOff(2 * 86400, version), UpdateTier::important, false },
        { "important, put off just under 3 days ago", putOff(259199, version), UpdateTier::important, false },
        { "important, put off exactly 3 days ago", putOff(259200, version), UpdateTier::important, true },
        { "important, an older version was put off", putOff(3600, QStringLiteral("2.3.0")), UpdateTier::important,
            true },
        { "required, put off an hour ago", putOff(3600, version), UpdateTier::required, false },
        { "required, put off a day ago", putOff(86400, version), UpdateTier::required, true },
        { "a record without a version for a named one", putOff(60, std::nullopt), UpdateTier::required, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offered version is 2.4.0 in each case, so a mismatch can come only from the record.
        EXPECT_EQ(shouldRemindAtStart(c.record, now, c.tier, version), c.remind);
    }
}

TEST(SyncStatus, IndicatorAndAttention)
{
    // The base for the cases: switched on, connected and with no errors, which counts as synced.
    const SyncStatus online { .enabled = true, .online = true };
    struct Case {
        const char* name;
        SyncStatus status;
        // The outbox count. Nullopt leaves the status's own count in force, while a 0 is a real
        // count and overrides it.
        std::optional<int64_t> pending;
        ui::SyncIndicator indicator;
        bool attention;
    };
    // The status is taken by value, so each case changes its own copy and the shared base stays as
    // it is. The second parameter is auto because each lambda has a type of its own.
    const auto with = [](SyncStatus status, auto change) {
        change(status);
        return status;
    };
    // Not each error asks for attention: "timeout" and "rate_limited" leave an online device
    // synced, while "server" does not. Rejected records ask for it even without an error text.
    const Case cases[] = {
        { "all sent", online, std::nullopt, ui::SyncIndicator::synced, false },
        { "the status's own count", with(online, [](SyncStatus& s) { s.pending = 3; }), std::nullopt,
            ui::SyncIndicator::pending, false },
        { "the outbox count wins over the status's", with(online, [](SyncStatus& s) { s.pending = 3; }), 0,
            ui::SyncIndicator::synced, false },
        { "syncing", with(online, [](SyncStatus& s) { s.syncing = true; }), std::nullopt, ui::SyncIndicator::syncing,
            false },
        { "offline with a network error",
            with(online,
                [](SyncStatus& s) {
                    // Being offline explains the network error, so the indicator shows offline and
                    // no attention is needed.
                    s.online = false;
                    s.lastError = QStringLiteral("network");
                }),
            std::nullopt, ui::SyncIndicator::offline, false },
        { "online, the server was not reached",
            with(online, [](SyncStatus& s) { s.lastError = QStringLiteral("timeout"); }), std::nullopt,
            ui::SyncIndicator::synced, false },
        { "online, rate limited", with(online, [](SyncStatus& s) { s.lastError = QStringLiteral("rate_limited"); }),
            std::nullopt, ui::SyncIndicator::synced, false },
        { "online, another failure", with(online, [](SyncStatus& s) { s.lastError = QStringLiteral("server"); }),
            std::nullopt, ui::SyncIndicator::attention, true },
        { "rejected records", with(online, [](SyncStatus& s) { s.rejected = 2; }), std::nullopt,
            ui::SyncIndicator::attention, true },
        { "revoked while offline",
            with(online,
                [](SyncStatus& s) {
                    // A revoked device outranks being offline, as waiting for the connection would
                    // not help.
                    s.online = false;
                    s.deviceRevoked = true;
                }),
            std::nullopt, ui::SyncIndicator::attention, true },
        { "sync switched off never needs attention",
            with(online,
                [](SyncStatus& s) {
                    // Switched off wins over everything else in this row: the four rejected
                    // records are not reported.
                    s.enabled = false;
                    s.rejected = 4;
                }),
            std::nullopt, ui::SyncIndicator::synced, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the indicator takes the outbox count; the need for attention follows from the
        // status alone. In the table it is true exactly where the indicator shows attention, so
        // the two functions have to stay in step.
        EXPECT_EQ(syncIndicatorOf(c.status, c.pending), c.indicator);
        EXPECT_EQ(syncNeedsAttention(c.status), c.attention);
    }
}

} // namespace

} // namespace update_notice_rules_test
