#pragma once

// One customer's journal: every ledger entry, newest first, grouped by the store's calendar
// day, each with the balance after it, and a pager; the journal's heading and its empty and
// loading states.

#include "data/customers/customer_queries.h"
#include "data/customers/customers_env.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {

struct DayGroup {
    QString dayKey;
    std::vector<TimelineEntry> entries;

    friend bool operator==(const DayGroup&, const DayGroup&) = default;
};

// Neighbouring entries of one store day share a group, in the entries' order.
std::vector<DayGroup> groupByStoreDay(const std::vector<TimelineEntry>& entries, const QString& timeZone);

// "Today" for the day of now, "Yesterday" for the day of now minus 86,400 seconds, else the
// long date of the key, all in the store's zone.
QString journalDayLabel(const QWidget* context, const QString& dayKey, int64_t nowMs, const QString& timeZone);

// The entry's icon, label, time, member and method, note, balance after and amount.
QWidget* ledgerTile(const TimelineEntry& entry, const std::optional<QString>& invoiceNumber,
    const std::optional<QString>& memberName, const QString& timeZone, QWidget* parent);

struct JournalActions {
    std::function<void(const QString&)> onOpenOrder {};
    std::function<void()> onOpening {}; // none: the member may not enter an opening balance
    std::function<void(int)> onPage {};
};

// The heading (objectName `headingKey`), then a loading box before the first page, the
// empty state without entries, or the day sections and the pager.
QWidget* ledgerTimeline(const CustomerDetailData& detail, const std::optional<LedgerPage>& page, int64_t nowMs,
    const JournalActions& actions, const QString& headingKey, QWidget* parent);

// Builds every day section of a journal made by ledgerTimeline that has not come into view
// yet (keyboard walks, printing a grab of the whole journal, tests).
void buildJournalSections(QWidget* journal);

} // namespace tarlex::ui
