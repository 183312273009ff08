#pragma once

// One customer's journal: every ledger entry, newest first, grouped by the store's calendar
// day, each with the balance after it, and a pager; the journal's heading and its empty and
// loading states. The entries are rows of the list kit, painted: a busy account builds no
// widget per entry, and a grab of the journal shows every row of the page.

#include "data/customers/customer_queries.h"
#include "data/customers/customers_env.h"
#include "features/customers/face/aging_views.h"
#include "ui/controls/state_views.h"
#include "ui/lists/list_model.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::ui {

class AdaptiveListView;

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

// One line of the journal: a day's label, or one entry of that day's card, its texts made
// for the screen's language.
struct JournalItem {
    enum class Kind { day, entry };

    Kind kind = Kind::entry;
    QString day; // the store day, of both kinds
    QString label; // a day: "Today", "Yesterday" or the date; an entry: what it was
    bool firstDay = false; // a day label with no day above it
    TimelineEntry line {}; // an entry only
    SegmentPosition segment = SegmentPosition::only;
    StatusTone tone = StatusTone::info;
    char32_t icon = 0;
    QString invoice; // the invoice number of the order it refers to, when known
    std::optional<QString> orderId {}; // the order a tap opens
    QString meta; // time, member and method
    QString note; // only when it says more than the label
    QString after; // "Balance after" and the balance
    QString amount; // signed, in the entry's currency

    friend bool operator==(const JournalItem&, const JournalItem&) = default;
};

// The lines of a page of the journal; `nowMs` names today and yesterday.
std::vector<JournalItem> journalItems(
    const QWidget& context, const CustomerDetailData& detail, const LedgerPage& page, int64_t nowMs);

// The lines' model: an entry is named by its id, a day's label by its day, so that lines
// come, go and change in place.
using JournalModel = ListModel<JournalItem>;
enum JournalRole { JournalEntryRole = Qt::UserRole + 1, JournalDayRole, JournalOrderRole, JournalSegmentRole };
std::unique_ptr<JournalModel> journalModel();

// Where the parts of a painted entry stand in the list's viewport: each text's own extent
// (the room it is drawn in, narrowed to the text), empty for a part the entry has not.
struct JournalRowGeometry {
    QRect row;
    QRect icon;
    QRect title;
    QRect invoice;
    QRect meta;
    QRect note;
    QRect after;
    QRect amount;
    // Whether every single-line text fits its room uncut.
    bool uncut = true;
};
JournalRowGeometry journalRowGeometry(const AdaptiveListView& list, int row);

struct JournalActions {
    std::function<void(const QString&)> onOpenOrder {};
    std::function<void()> onOpening {}; // none: the member may not enter an opening balance
    std::function<void(int)> onPage {};
};

// The heading (objectName `headingKey`), then a loading box before the first page, the
// empty state without entries, or the list of the days (objectName "journal-list", as tall
// as its rows, the wheel to the page) and the pager. A click on an entry that refers to an
// order, or Enter or Space on it, opens the order.
QWidget* ledgerTimeline(const CustomerDetailData& detail, const std::optional<LedgerPage>& page, int64_t nowMs,
    const JournalActions& actions, const QString& headingKey, QWidget* parent);

// The list of a journal made by ledgerTimeline, none while it loads or has no entry.
AdaptiveListView* journalList(const QWidget* journal);
const JournalModel* journalModelOf(const AdaptiveListView& list);

} // namespace tarlex::ui
