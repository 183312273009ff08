/*
 * Turns one loaded page of a customer's ledger into the widget that shows it. ledgerTimeline()
 * builds the heading and then one of three bodies: a loading view, an empty state, or a list with
 * an optional pager. For the list, journalItems() groups the entries by store day and flattens the
 * groups into ready-made text rows, which journalModel() then serves to the view by role. The
 * current time and the store's zone are passed down throughout, so grouping and day labels agree
 * on where a day begins.
 */
#include "features/customers/face/ledger_timeline.h"

#include "core/customers/ledger_kinds.h"
#include "core/format/datetime.h"
#include "features/customers/face/customer_texts.h"
#include "features/customers/face/journal_rows.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/icons.h"
#include "ui/kind_look.h"
#include "ui/kit_icons.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/pager.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::ui {

namespace {

constexpr int64_t kDayMs = 86'400'000;

struct TypeLook {
    StatusTone tone;
    char32_t icon;
};

// A reference type of "void" is tested first and wins over the entry's own type key. A type key
// without a known kind falls back to the shared tone and icon for other entries.
TypeLook typeLook(const LedgerEntryRow& entry)
{
    if (entry.refType == QStringLiteral("void"))
        return { StatusTone::info, icons::close.codePoint };
    const LedgerKind* kind = ledgerKindOf(entry.typeKey);
    return { kindStatusTone(kind ? kind->tone : kOtherLedgerTone), kindIcon(kind ? kind->icon : kOtherLedgerIcon) };
}

// The row's text as one line: each part between first-strong isolates, so that an invoice
// number, a time or an amount beside right-to-left words keeps its own direction, and no
// part reads as if it ran on into the next.
QString spokenEntry(const JournalItem& item)
{
    QStringList parts;
    // The order here is the order in which the parts are read out. Blank parts are dropped, and
    // simplified() folds line breaks inside a note into single spaces so the result stays one
    // line.
    for (const QString& part : { item.label, item.invoice, item.meta, item.note, item.after, item.amount }) {
        if (!part.trimmed().isEmpty())
            parts << QChar(0x2068) + part.simplified() + QChar(0x2069);
    }
    return parts.join(u' ');
}

// An empty zone name selects the default ZoneSetting instead of being passed on as a name.
ZoneSetting zoneOf(const QString& timeZone)
{
    return timeZone.isEmpty() ? ZoneSetting() : ZoneSetting(timeZone);
}

} // namespace

// Compares each entry only with the last group, so it relies on entries of one day being adjacent.
// Days 5, 5, 4 give two groups of two and one; days 5, 4, 5 would give three groups, two of them
// with the same key.
std::vector<DayGroup> groupByStoreDay(const std::vector<TimelineEntry>& entries, const QString& timeZone)
{
    std::vector<DayGroup> groups;
    for (const TimelineEntry& entry : entries) {
        const QString key = storeDayKey(entry.entry.createdAt, zoneOf(timeZone));
        if (groups.empty() || groups.back().dayKey != key)
            groups.push_back(DayGroup { key, {} });
        groups.back().entries.push_back(entry);
    }
    return groups;
}

// Compares day keys, not timestamps, so an entry from any hour of the store's current day counts
// as today.
QString journalDayLabel(const QWidget* context, const QString& dayKey, int64_t nowMs, const QString& timeZone)
{
    const AppLocalizations t = catalogueOf(context);
    if (dayKey == storeDayKey(nowMs, zoneOf(timeZone)))
        return t.commonToday();
    if (dayKey == storeDayKey(nowMs - kDayMs, zoneOf(timeZone)))
        return t.commonYesterday();
    return formatDayKey(dayKey, moneyLocaleTag(context));
}

// Emits each day as one label row followed by its entry rows, keeping the page's order. No entries
// give no rows.
std::vector<JournalItem> journalItems(
    const QWidget& context, const CustomerDetailData& detail, const LedgerPage& page, int64_t nowMs)
{
    const AppLocalizations t = catalogueOf(&context);
    const QString& zone = detail.env.timeZone();
    std::vector<JournalItem> items;
    for (const DayGroup& group : groupByStoreDay(page.entries, zone)) {
        JournalItem day;
        day.kind = JournalItem::Kind::day;
        day.day = group.dayKey;
        day.label = journalDayLabel(&context, group.dayKey, nowMs, zone);
        // Must be read before the push below, since it is true only while no row exists yet.
        day.firstDay = items.empty();
        items.push_back(std::move(day));
        const int count = int(group.entries.size());
        for (int i = 0; i < count; ++i) {
            const TimelineEntry& line = group.entries[size_t(i)];
            const LedgerEntryRow& entry = line.entry;
            JournalItem item;
            item.day = group.dayKey;
            item.line = line;
            // The position counts this day's entries on this page only: with three entries, i runs
            // 0, 1, 2 against a count of 3. A day that continues on another page therefore gets a
            // complete card on both.
            item.segment = segmentPositionOf(i, count);
            const TypeLook look = typeLook(entry);
            item.tone = look.tone;
            item.icon = look.icon;
            item.label = ledgerRowLabel(t, entry);
            // An order number the page does not carry leaves the invoice text empty, and the row
            // simply goes without it.
            if (entry.refId) {
                const auto found = page.orderNumbers.find(*entry.refId);
                if (found != page.orderNumbers.end())
                    item.invoice = found->second;
            }
            // The dereference relies on refersToOrder() holding only for entries that have a
            // refId.
            if (refersToOrder(entry))
                item.orderId = *entry.refId;
            QStringList meta { formatTime(QVariant(entry.createdAt), zoneOf(zone)) };
            // An unknown member or an empty name is left out, so the line has no dangling
            // separator.
            if (entry.userId) {
                const auto member = detail.memberNames.find(*entry.userId);
                if (member != detail.memberNames.end() && !member.value().isEmpty())
                    meta << member.value();
            }
            if (entry.typeKey == u"PAYMENT" && entry.methodKey)
                meta << paymentMethodLabel(t, *entry.methodKey);
            item.meta = meta.join(QStringLiteral(" · "));
            // A note that repeats the label is shown once.
            if (entry.note && *entry.note != item.label)
                item.note = *entry.note;
            // The amount is isolated so that its digits and currency keep their own direction
            // inside the translated phrase.
            item.after = t.customersBalanceAfter() + QLatin1Char(' ')
                + isolated(defaultMoneyFormat(&context, line.balanceAfter, entry.currencyCode));
            item.amount = defaultMoneyFormat(&context, entry.amountMinor, entry.currencyCode, true);
            items.push_back(std::move(item));
        }
    }
    return items;
}

// The first function answers the view's roles, the second gives each row its identity across
// updates.
std::unique_ptr<JournalModel> journalModel()
{
    return std::make_unique<JournalModel>(
        [](const JournalItem& item, int role) -> QVariant {
            // Day labels answer the entry, order and segment roles with an invalid QVariant, which
            // is how a caller can tell them from entries.
            const bool entry = item.kind == JournalItem::Kind::entry;
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return entry ? spokenEntry(item) : item.label;
            case JournalEntryRole:
                return entry ? QVariant(item.line.entry.id) : QVariant();
            case JournalDayRole:
                return item.day;
            case JournalOrderRole:
                return entry && item.orderId ? QVariant(*item.orderId) : QVariant();
            case JournalSegmentRole:
                return entry ? QVariant(int(item.segment)) : QVariant();
            default:
                return {};
            }
        },
        [](const JournalItem& item) {
            // The prefix keeps a day's key apart from entry ids, which share the same key space.
            return item.kind == JournalItem::Kind::entry ? item.line.entry.id : QStringLiteral("day:") + item.day;
        });
}

AdaptiveListView* journalList(const QWidget* journal)
{
    return journal ? journal->findChild<AdaptiveListView*>(QStringLiteral("journal-list")) : nullptr;
}

// Gives null when the list shows some other kind of model.
const JournalModel* journalModelOf(const AdaptiveListView& list)
{
    return dynamic_cast<const JournalModel*>(list.model());
}

// Needs a non-null parent, which is dereferenced once there are rows to make. The widgets and the
// model belong to the returned journal through Qt parenting.
QWidget* ledgerTimeline(const CustomerDetailData& detail, const std::optional<LedgerPage>& page, int64_t nowMs,
    const JournalActions& actions, const QString& headingKey, QWidget* parent)
{
    const AppLocalizations t = catalogueOf(parent);
    const TarlexTheme& theme = themeOf(parent);
    auto* journal = new QWidget(parent);
    journal->setObjectName(QStringLiteral("journal"));
    auto* column = new QVBoxLayout(journal);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* heading = new QWidget(journal);
    heading->setObjectName(headingKey);
    auto* headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    headingColumn->setSpacing(2);
    headingColumn->addWidget(plainTextLabel(t.customersJournal(), theme.text().titleMedium, heading));
    QLabel* hint = plainTextLabel(
        t.customersJournalHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), heading);
    hint->setWordWrap(true);
    headingColumn->addWidget(hint);
    column->addWidget(heading);

    if (!page) {
        auto* loading = new LoadingView({}, std::chrono::milliseconds(300), journal);
        loading->setObjectName(QStringLiteral("journal-loading"));
        loading->setFixedHeight(160);
        column->addWidget(loading);
        return journal;
    }
    // Tests the total and not this page's entries, so a page without rows still gets the list and
    // pager when the total is above zero.
    if (page->total == 0) {
        EmptyState::Options empty;
        empty.icon = icons::bookOpen.codePoint;
        empty.title = t.customersNoEntry();
        empty.message = t.customersNoEntryHint();
        empty.compact = true;
        // Without an opening callback the empty state offers no button.
        if (actions.onOpening) {
            empty.actionLabel = t.customersOpeningAction();
            empty.actionIcon = icons::bookOpen.codePoint;
            empty.onAction = actions.onOpening;
        }
        auto* state = new EmptyState(std::move(empty), journal);
        state->setObjectName(QStringLiteral("journal-empty"));
        column->addWidget(new CardSegment(SegmentPosition::only, {}, state, journal));
        return journal;
    }

    // The model goes before the view that shows it.
    JournalModel* model = journalModel().release();
    // release() gave up the unique_ptr's ownership, so this parent is what deletes the model.
    model->setParent(journal);
    // Filled before the list is made, because the list takes its height from its rows.
    model->setRows(journalItems(*parent, detail, *page, nowMs));
    AdaptiveListView* list = journalRowList(*model, actions.onOpenOrder, journal);
    list->setAccessibleName(t.customersJournal());
    column->addWidget(list);
    if (page->pages() > 1) {
        auto* pager = new Pager(int(page->page), int(page->pages()), actions.onPage, journal);
        pager->setObjectName(QStringLiteral("journal-pager"));
        column->addWidget(pager);
    }
    return journal;
}

} // namespace tarlex::ui
