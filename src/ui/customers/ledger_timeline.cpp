/*
 * Builds a customer's journal as a tree of widgets: ledgerTimeline makes the heading, then a
 * loading box, an empty state, or one section per run of entries from the same store day, with a
 * pager if there are several pages. groupByStoreDay cuts the page into those runs and ledgerTile
 * draws one entry. The first section gets its rows at once; each later one holds a closure that
 * runs after its first paint or when buildJournalSections asks. Those closures outlive the call
 * that made them, so they own copies of what they read.
 */
#include "ui/customers/ledger_timeline.h"

#include "core/format/datetime.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/responsive_list.h"
#include "ui/controls/state_views.h"
#include "ui/customers/aging_views.h"
#include "ui/customers/customer_chrome.h"
#include "ui/customers/customer_texts.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace tarlex::ui {

namespace {

// 24 hours in milliseconds, the step back from now that finds yesterday's key.
constexpr int64_t kDayMs = 86'400'000;

struct TypeLook {
    StatusTone tone;
    char32_t icon;
};

// Picks an entry's tone and icon. The void test has to come first, because refType overrides
// typeKey: a CHARGE entry whose refType is "void" gets the info tone and the close icon, not the
// cart. A typeKey that matches none of the names falls through to the info tone with a receipt, so
// an unknown type still draws.
TypeLook typeLook(const LedgerEntryRow& entry)
{
    if (entry.refType == QStringLiteral("void"))
        return { StatusTone::info, icons::close.codePoint };
    const QString& type = entry.typeKey;
    if (type == u"CHARGE")
        return { StatusTone::danger, icons::cart.codePoint };
    if (type == u"PAYMENT")
        return { StatusTone::ok, icons::handCoins.codePoint };
    if (type == u"MANUAL_CHARGE")
        return { StatusTone::warn, icons::wallet.codePoint };
    if (type == u"CASH_OUT")
        return { StatusTone::warn, icons::banknote.codePoint };
    if (type == u"OPENING")
        return { StatusTone::pending, icons::bookOpen.codePoint };
    if (type == u"WRITE_OFF")
        return { StatusTone::pending, icons::trash.codePoint };
    return { StatusTone::info, icons::receipt.codePoint };
}

// A circle 36 across in the tone's fill with the icon in its ink.
class TypeIcon final : public QWidget {
public:
    TypeIcon(TypeLook look, QWidget* parent)
        : QWidget(parent)
        , m_look(look)
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colours are looked up at each paint and only the tone is stored.
        const StatusColors colors = statusColors(paletteOf(this), m_look.tone);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.background);
        painter.drawEllipse(rect());
        painter.setPen(colors.foreground);
        // The icon is drawn as a character, so it needs the icon font; the pen set just above
        // gives it its colour.
        painter.setFont(iconFont(16));
        painter.drawText(rect(), Qt::AlignCenter, iconText(m_look.icon));
    }

private:
    TypeLook m_look;
};

// An empty name selects the default ZoneSetting rather than one made from the empty name.
ZoneSetting zoneOf(const QString& timeZone)
{
    return timeZone.isEmpty() ? ZoneSetting() : ZoneSetting(timeZone);
}

} // namespace

std::vector<DayGroup> groupByStoreDay(const std::vector<TimelineEntry>& entries, const QString& timeZone)
{
    std::vector<DayGroup> groups;
    for (const TimelineEntry& entry : entries) {
        const QString key = storeDayKey(entry.entry.createdAt, zoneOf(timeZone));
        // Only the last group is compared, so the entries of a day must arrive next to each other.
        // Entries on days A, A, B, A give three groups: A with two entries, B with one, then a
        // second A with one.
        if (groups.empty() || groups.back().dayKey != key)
            groups.push_back(DayGroup { key, {} });
        groups.back().entries.push_back(entry);
    }
    return groups;
}

QString journalDayLabel(const QWidget* context, const QString& dayKey, int64_t nowMs, const QString& timeZone)
{
    const AppLocalizations t = catalogueOf(context);
    // Both keys come from storeDayKey, like the group keys, so comparing strings compares calendar
    // days. That holds only when timeZone is the zone the entries were grouped with.
    if (dayKey == storeDayKey(nowMs, zoneOf(timeZone)))
        return t.commonToday();
    if (dayKey == storeDayKey(nowMs - kDayMs, zoneOf(timeZone)))
        return t.commonYesterday();
    return formatDayKey(dayKey, moneyLocaleTag(context));
}

// Lays out the type icon, a text column that takes the spare width, and the amount. The parent
// must not be null: its layout direction is read here, and the theme and texts are looked up
// through it.
QWidget* ledgerTile(const TimelineEntry& line, const std::optional<QString>& invoiceNumber,
    const std::optional<QString>& memberName, const QString& timeZone, QWidget* parent)
{
    const AppLocalizations t = catalogueOf(parent);
    const TarlexTheme& theme = themeOf(parent);
    const LedgerEntryRow& entry = line.entry;
    const TarlexTextStyle muted = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    // A label aligns its text by the text's own direction; a time or an amount alone would
    // stand at the far side of a right-to-left tile, so every line keeps to the start side.
    const Qt::Alignment start = startAlignment(parent->layoutDirection()) | Qt::AlignVCenter;
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("ledger-") + entry.id);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new TypeIcon(typeLook(entry), tile), 0, Qt::AlignTop);

    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    auto* title = new QHBoxLayout();
    title->setSpacing(6);
    const QString label = ledgerRowLabel(t, entry);
    QLabel* name = plainTextLabel(label, theme.text().bodyMedium.withWeight(600), tile);
    name->setObjectName(QStringLiteral("ledger-title"));
    name->setAlignment(start);
    title->addWidget(name);
    if (invoiceNumber) {
        LtrTextOptions numberStyle;
        numberStyle.style = theme.text().bodyMedium.withWeight(500).withColor(theme.palette().primary);
        auto* number = new LtrText(*invoiceNumber, numberStyle, tile);
        number->setObjectName(QStringLiteral("ledger-invoice"));
        number->setToolTip(t.customersOpenInvoice());
        title->addWidget(number);
        // The chevron hints that the row opens something, so a number alone is not enough: the
        // entry must also refer to an order, which ledgerTimeline requires too before it makes the
        // row tappable.
        if (refersToOrder(entry)) {
            QLabel* chevron = new QLabel(iconText(forwardChevron(parent)), tile);
            chevron->setFont(iconFont(16));
            chevron->setToolTip(t.customersOpenInvoice());
            chevron->setStyleSheet(QStringLiteral("color: %1;").arg(theme.palette().primary.name()));
            title->addWidget(chevron);
        }
    }
    // The stretch takes the spare width, so the title, number and chevron stay together at the
    // start side.
    title->addStretch(1);
    text->addLayout(title);

    // The time is always there; the member and the method join it only when known, so the line has
    // one to three parts. A methodKey on an entry that is not a PAYMENT is left out.
    QStringList meta { formatTime(QVariant(entry.createdAt), zoneOf(timeZone)) };
    if (memberName && !memberName->isEmpty())
        meta << *memberName;
    if (entry.typeKey == u"PAYMENT" && entry.methodKey)
        meta << paymentMethodLabel(t, *entry.methodKey);
    QLabel* metaLine = plainTextLabel(meta.join(QStringLiteral(" · ")), muted, tile);
    metaLine->setObjectName(QStringLiteral("ledger-meta"));
    metaLine->setAlignment(start);
    text->addWidget(metaLine);
    // The note is skipped when it equals the title, so the same words do not stand twice in one
    // tile.
    if (entry.note && !entry.note->isEmpty() && *entry.note != label) {
        QLabel* note = plainTextLabel(*entry.note, theme.text().bodySmall, tile);
        note->setObjectName(QStringLiteral("ledger-note"));
        note->setWordWrap(true);
        note->setAlignment(start);
        text->addWidget(note);
    }
    // The balance comes from the timeline line, the currency from the ledger entry inside it.
    QLabel* after = plainTextLabel(t.customersBalanceAfter() + QLatin1Char(' ')
            + isolated(defaultMoneyFormat(parent, line.balanceAfter, entry.currencyCode)),
        muted, tile);
    after->setObjectName(QStringLiteral("ledger-after"));
    after->setAlignment(start);
    text->addWidget(after);
    row->addLayout(text, 1);

    MoneyTextOptions amount;
    amount.minor = entry.amountMinor;
    amount.currency = entry.currencyCode;
    amount.showSign = true;
    // The tone runs against the sign: an amount of 500 is shown with the negative tone, and -500
    // or 0 with the positive one.
    amount.tone = entry.amountMinor > 0 ? MoneyTone::negative : MoneyTone::positive;
    amount.style.weight = 600;
    auto* money = new MoneyText(amount, tile);
    money->setObjectName(QStringLiteral("ledger-amount"));
    row->addWidget(money, 0, Qt::AlignTop);
    return tile;
}

namespace {

// Rows a day section is guessed to need before it is built: the day label and its tiles.
constexpr int kGuessedLabelHeight = 22;
constexpr int kGuessedTileHeight = 64;

// A day of the journal that builds its rows the first time it is drawn, that is once it
// scrolls into view (a scroll area draws only what its viewport shows); until then it
// keeps the room the rows are guessed to need, so the scroll bar stays put.
class LazyDaySection final : public QWidget {
public:
    // The closure must put its rows into the column it is handed, with the section as their
    // parent. It runs at most once, and the section owns it until then.
    LazyDaySection(int rows, std::function<void(QWidget& section, QVBoxLayout& column)> build, QWidget* parent)
        : QWidget(parent)
        , m_build(std::move(build))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        // For three entries the guess is 22 + 3 * 64 = 214 pixels. It need not be exact, but
        // without it unbuilt sections would collapse and many would come into view together.
        setMinimumHeight(kGuessedLabelHeight + rows * kGuessedTileHeight);
    }
    // The closure doubles as the state: it is present until the rows are made and empty
    // afterwards.
    bool built() const { return !m_build; }
    void ensureBuilt()
    {
        if (!m_build)
            return;
        const auto build = std::move(m_build);
        // A moved-from std::function has no specified content, so it is cleared by hand. Doing so
        // before the build makes a nested ensureBuilt return at once. The local copy keeps the
        // closure alive while it runs and releases its captured data when this method returns.
        m_build = nullptr;
        // Drops the guess so that the layout's own minimum counts; otherwise a day shorter than
        // guessed would keep empty room below its rows.
        setMinimumHeight(0);
        // The cast relies on the constructor having installed a QVBoxLayout as this widget's
        // layout.
        build(*this, *static_cast<QVBoxLayout*>(layout()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Not built inside the paint itself: widgets are made right after it.
        if (m_build && !m_queued) {
            // Several paints may come before the event loop reaches the posted call, so only the
            // first one posts it. If buildJournalSections gets there earlier, ensureBuilt finds no
            // closure and does nothing; if the section is deleted first, Qt discards the call
            // because the section is its context object.
            m_queued = true;
            QMetaObject::invokeMethod(
                this, [this] { ensureBuilt(); }, Qt::QueuedConnection);
        }
    }

private:
    std::function<void(QWidget& section, QVBoxLayout& column)> m_build;
    bool m_queued = false;
};

} // namespace

void buildJournalSections(QWidget* journal)
{
    if (!journal)
        return;
    // The day sections are direct children of the journal, so a flat search finds them.
    // LazyDaySection has no Q_OBJECT, which is why dynamic_cast tells it from the heading and the
    // pager. The list is taken before the loop, so widgets made during a build do not disturb it.
    // A journal that is loading or empty has no sections and stays as it is.
    for (QWidget* child : journal->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* section = dynamic_cast<LazyDaySection*>(child))
            section->ensureBuilt();
    }
}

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

    // An absent page means the data has not arrived, while a page with a total of 0 means there
    // are no entries. This test must stay first, since everything below dereferences the page.
    if (!page) {
        auto* loading = new LoadingView({}, std::chrono::milliseconds(300), journal);
        loading->setObjectName(QStringLiteral("journal-loading"));
        loading->setFixedHeight(160);
        column->addWidget(loading);
        return journal;
    }
    if (page->total == 0) {
        EmptyState::Options empty;
        empty.icon = icons::bookOpen.codePoint;
        empty.title = t.customersNoEntry();
        empty.message = t.customersNoEntryHint();
        empty.compact = true;
        // Without the callback the empty state keeps its texts but gets no button.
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

    const QString& zone = detail.env.timeZone();
    const TarlexTextStyle dayStyle = theme.text().labelMedium.withColor(theme.palette().mutedForeground);
    // The first day is built at once (it is what the screen opens on); the others as they
    // come into view, each whole.
    bool first = true;
    // The page and the names are references that may be gone when a later section is built, so
    // each is copied once. Sharing the copies keeps each closure from carrying its own page and
    // name table; they are freed with the last closure that holds them.
    const auto shownPage = std::make_shared<const LedgerPage>(*page);
    const auto names = std::make_shared<const decltype(detail.memberNames)>(detail.memberNames);
    for (const DayGroup& group : groupByStoreDay(page->entries, zone)) {
        // Worked out now and captured, so a section built later still says "Today" relative to
        // this call's nowMs.
        const QString label = journalDayLabel(parent, group.dayKey, nowMs, zone);
        auto build
            = [group, label, dayStyle, shownPage, names, actions, zone](QWidget& section, QVBoxLayout& sectionColumn) {
                  QLabel* day = plainTextLabel(label, dayStyle, &section);
                  day->setObjectName(QStringLiteral("day-label"));
                  sectionColumn.addWidget(day);
                  auto* card = new QVBoxLayout();
                  card->setSpacing(0);
                  const int count = int(group.entries.size());
                  for (int i = 0; i < count; ++i) {
                      const TimelineEntry& line = group.entries[std::size_t(i)];
                      const LedgerEntryRow& entry = line.entry;
                      // A reference or a user that is not in its table leaves the optional empty,
                      // and ledgerTile then omits the number or the name.
                      std::optional<QString> invoice;
                      if (entry.refId) {
                          const auto found = shownPage->orderNumbers.find(*entry.refId);
                          if (found != shownPage->orderNumbers.end())
                              invoice = found->second;
                      }
                      std::optional<QString> member;
                      if (entry.userId) {
                          const auto found = names->find(*entry.userId);
                          if (found != names->end())
                              member = found.value();
                      }
                      std::function<void()> onTap;
                      // Dereferencing refId relies on refersToOrder being true only for entries
                      // that have one. The callback and the id are captured by value because the
                      // entry lives in this closure's group, which is destroyed once the section
                      // is built, while the tap comes later.
                      if (refersToOrder(entry) && actions.onOpenOrder)
                          onTap = [open = actions.onOpenOrder, id = *entry.refId] { open(id); };
                      auto* segment = new CardSegment(segmentPositionOf(i, count), std::move(onTap),
                          ledgerTile(line, invoice, member, zone, &section), &section);
                      segment->setObjectName(QStringLiteral("segment-") + entry.id);
                      card->addWidget(segment);
                  }
                  sectionColumn.addLayout(card);
                  // Made after the section was shown: shown with it now, not on the next turn.
                  if (section.isVisible()) {
                      for (QWidget* made : section.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                          made->show();
                  }
              };
        // The closure holds its own copy of the group, so it does not depend on the list this loop
        // walks.
        auto* section = new LazyDaySection(int(group.entries.size()), std::move(build), journal);
        section->setObjectName(QStringLiteral("day-") + group.dayKey);
        if (first)
            section->ensureBuilt();
        first = false;
        column->addWidget(section);
    }
    if (page->pages() > 1) {
        auto* pager = new Pager(int(page->page), int(page->pages()), actions.onPage, journal);
        pager->setObjectName(QStringLiteral("journal-pager"));
        column->addWidget(pager);
    }
    return journal;
}

} // namespace tarlex::ui
