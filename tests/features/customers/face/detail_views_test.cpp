/*
 * Builds the parts of a customer's detail page from plain data and inspects them: the balance
 * card, the overview cards, the journal of ledger entries and the short animations between
 * amounts. Small helpers supply a customer, entries and wall times in the store's zone, measured
 * against one fixed "now". Journal rows are found by key through the list's model, which holds
 * their content, while sizes and positions come from the list once the window has laid itself out.
 * Motion is off in the test window by default, so values are final at once; the last test turns it
 * on.
 */
#include "features/customers/face/aging_views.h"
#include "features/customers/face/detail_overview.h"
#include "features/customers/face/ledger_timeline.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/labels.h"
#include "l10n/locale_rules.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/pager.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace detail_views_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

// Language, theme, motion and direction are set on the root before anything is built in it,
// because the widgets read these from the parent they are given. With reduced motion, checks do
// not catch a half-finished animation.
struct Window {
    explicit Window(const char* tag = "en", QSize size = { 720, 1400 })
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &root);
        applyTheme(root, TarlexTheme::forLocale(TarlexSurface::light, locale));
        setReduceMotion(root, true);
        root.setLayoutDirection(isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight);
        column = new QVBoxLayout(&root);
        column->setSpacing(12);
        root.resize(size);
        root.show();
    }
    QWidget root;
    // Belongs to root as its layout, so it is never deleted here.
    QVBoxLayout* column = nullptr;
};

// Objects marked for later deletion survive ordinary event handling until control returns to the
// loop that owns them. Sending those deletions by hand keeps later searches from finding widgets
// that have been discarded.
void endOfTurn()
{
    test::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// 2024-03-10 12:00 in Baghdad (09:00 UTC).
const QDateTime kNow(QDate(2024, 3, 10), QTime(9, 0), QTimeZone::utc());

// A store in Baghdad with IQD as its main currency, and a customer without phone, address, note or
// credit limit. Tests add what they need, so a card that appears can be traced to the field that
// caused it.
CustomerDetailData detail(OrderedBalances balances, CustomerStanding standing = CustomerStanding::open)
{
    CustomerDetailData d;
    d.env.store.name = QStringLiteral("Laden");
    d.env.store.primaryCurrencyCode = QStringLiteral("IQD");
    d.env.store.timezone = QStringLiteral("Asia/Baghdad");
    d.env.currencies = { QStringLiteral("IQD"), QStringLiteral("USD") };
    d.customer.id = QStringLiteral("c1");
    d.customer.name = QStringLiteral("Ali Hassan");
    d.balances = std::move(balances);
    d.standing = standing;
    // Entries carry just a user id; this table is how the journal turns "u1" into Sara.
    d.memberNames.insert(QStringLiteral("u1"), QStringLiteral("Sara"));
    return d;
}

TimelineEntry entry(const QString& id, const char* type, int64_t amount, const QDateTime& at)
{
    TimelineEntry e;
    e.entry.id = id;
    e.entry.typeKey = QString::fromLatin1(type);
    e.entry.currencyCode = QStringLiteral("IQD");
    e.entry.amountMinor = amount;
    e.entry.createdAt = at;
    // Fixed, whatever the amount is, so no test can expect the running balance to add up over
    // several entries.
    e.balanceAfter = 1000;
    return e;
}

// A wall time in the store's zone, Baghdad (UTC+3 all year), as a fixed offset: a machine
// without the system's zone database reads it the same.
QDateTime baghdad(int day, int hour, int minute)
{
    // The day may change on conversion: 00:30 on the 10th in Baghdad is 21:30 UTC on the 9th.
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), QTimeZone(3 * 3600)).toUTC();
}

TEST(BalanceCard, ShowsEveryBalanceInItsToneAndTheLimitLine)
{
    Window window;
    // With no balances at all the card still shows a row for the store's main currency, and
    // without a credit check there is no limit block.
    QWidget* settled = balanceCard(detail({}, CustomerStanding::settled), &window.root);
    EXPECT_EQ(settled->findChild<QLabel*>(QStringLiteral("balance-label"))->text(), QStringLiteral("Account settled"));
    auto* zero = settled->findChild<MoneyText*>(QStringLiteral("balance-IQD"));
    ASSERT_NE(zero, nullptr);
    EXPECT_FALSE(settled->findChild<QWidget*>(QStringLiteral("limit-block")));

    CustomerDetailData mixed = detail({ { QStringLiteral("IQD"), 5000 }, { QStringLiteral("USD"), -1000 } });
    QWidget* card = balanceCard(mixed, &window.root);
    // One currency is owed and the other is in credit; the debt decides the heading, and the
    // credit still gets its own row.
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("balance-label"))->text(), QStringLiteral("Owes"));
    EXPECT_NE(card->findChild<MoneyText*>(QStringLiteral("balance-USD")), nullptr);

    const AppLocalizations t = catalogueOf(&window.root);
    // The limit is 1000 in each case. 800 fills 0.8 of it and leaves 200, a warning. 1200 is 200
    // over and the fill stops at 1.0, so the bar cannot run past its end. 300 is fine; its
    // sentence is left unchecked, which the empty line stands for.
    struct Case {
        int64_t projected;
        double fill;
        ui::StatusTone tone;
        QString line;
    } cases[] = {
        { 800, 0.8, ui::StatusTone::warn,
            t.customersLimitLine(defaultMoneyFormat(&window.root, 200, QStringLiteral("IQD")),
                defaultMoneyFormat(&window.root, 1000, QStringLiteral("IQD"))) },
        { 1200, 1.0, ui::StatusTone::danger,
            t.customersLimitLineOver(defaultMoneyFormat(&window.root, 1000, QStringLiteral("IQD")),
                defaultMoneyFormat(&window.root, 200, QStringLiteral("IQD"))) },
        { 300, 0.3, ui::StatusTone::ok, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projected);
        CustomerDetailData limited = detail({ { QStringLiteral("IQD"), c.projected } });
        limited.credit = checkCredit(c.projected, 0, 1000);
        EXPECT_DOUBLE_EQ(limitFill(*limited.credit), c.fill);
        EXPECT_EQ(limitTone(*limited.credit), c.tone);
        QWidget* withLimit = balanceCard(limited, &window.root);
        auto* line = withLimit->findChild<QLabel*>(QStringLiteral("limit-line"));
        ASSERT_NE(line, nullptr);
        if (!c.line.isEmpty()) {
            EXPECT_EQ(line->text(), c.line);
        }
    }
    // The limit comes first in both sentences, whatever order the catalogue's parameters have.
    const QString over = t.customersLimitLineOver(QStringLiteral("L"), QStringLiteral("X"));
    EXPECT_LT(over.indexOf(u'L'), over.lastIndexOf(u'X'));
}

TEST(OverviewCards, FollowTheActionsTheDebtAndTheContactDetails)
{
    Window window;
    CustomerDetailData plain = detail({});
    // With no actions, no debt and no contact details just the balance card remains.
    EXPECT_EQ(overviewCards(plain, {}, &window.root).size(), 1u);

    CustomerDetailData owing = detail({ { QStringLiteral("IQD"), 5000 } });
    owing.customer.phone = QStringLiteral("+9647705558899");
    owing.customer.note = QStringLiteral("Pays on Fridays");
    int calls = 0;
    // A callback that is not set removes its button: receive and call are there, give and the chat
    // link are not, although the customer has a phone number.
    OverviewActions actions;
    actions.onCall = [&] { ++calls; };
    actions.onPay = [] {};
    const std::vector<QWidget*> cards = overviewCards(owing, actions, &window.root);
    // The order is fixed: balance, actions, aging, contact. The checks below rely on these
    // positions.
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[1]->objectName(), QStringLiteral("detail-actions"));
    EXPECT_NE(cards[1]->findChild<QWidget*>(QStringLiteral("action-receive")), nullptr);
    EXPECT_EQ(cards[1]->findChild<QWidget*>(QStringLiteral("action-give")), nullptr);
    EXPECT_EQ(cards[2]->objectName(), QStringLiteral("aging-card"));
    EXPECT_EQ(cards[3]->findChild<QWidget*>(QStringLiteral("contact-whatsapp")), nullptr);
    QTest::mouseClick(cards[3]->findChild<QWidget*>(QStringLiteral("contact-call")), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    // With no action set the result is null and not an empty card, so a caller has to test for it
    // before adding it to a layout.
    EXPECT_EQ(detailActions({}, {}, &window.root), nullptr);

    // When the amount stays the same there is nothing to compare, so the old amount is left out.
    // When it changes, the old one is shown struck through.
    QWidget* same = afterSavePreview(500, 500, QStringLiteral("IQD"), &window.root);
    EXPECT_EQ(same->findChild<QLabel*>(QStringLiteral("after-save-before")), nullptr);
    QWidget* paid = afterSavePreview(500, -200, QStringLiteral("IQD"), &window.root);
    auto* before = paid->findChild<QLabel*>(QStringLiteral("after-save-before"));
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->font().strikeOut());
    EXPECT_EQ(balanceText(&window.root, 0, QStringLiteral("IQD")), QStringLiteral("Account settled"));
    // A credit is told by words and not by a minus, so -200 has none in its text.
    EXPECT_FALSE(balanceText(&window.root, -200, QStringLiteral("IQD")).contains(u'-'));
}

TEST(Journal, GroupsByTheStoreDayAndNamesTodayAndYesterday)
{
    // The device's own zone is not the store's.
    const QByteArray zone = qgetenv("TZ");
    // Puts the device far west of the store. Entry "a" at 00:30 in Baghdad is still the day before
    // there and in UTC, so grouping by either would put it with "b" and give two days instead of
    // three.
    qputenv("TZ", "America/Los_Angeles");
    Window window;
    const std::vector<TimelineEntry> entries { entry(QStringLiteral("a"), "CHARGE", 100, baghdad(10, 0, 30)),
        entry(QStringLiteral("b"), "CHARGE", 100, baghdad(9, 23, 50)),
        entry(QStringLiteral("c"), "CHARGE", 100, baghdad(9, 8, 0)),
        entry(QStringLiteral("d"), "CHARGE", 100, baghdad(3, 8, 0)) };
    const std::vector<DayGroup> groups = groupByStoreDay(entries, QStringLiteral("Asia/Baghdad"));
    // "a" stands alone on the 10th, "b" and "c" share the 9th, and "d" is on the 3rd. Newest first
    // is the order the entries came in.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].dayKey, QStringLiteral("2024-03-10"));
    EXPECT_EQ(groups[1].entries.size(), 2u);
    const int64_t now = kNow.toMSecsSinceEpoch();
    EXPECT_EQ(
        journalDayLabel(&window.root, groups[0].dayKey, now, QStringLiteral("Asia/Baghdad")), QStringLiteral("Today"));
    EXPECT_EQ(journalDayLabel(&window.root, groups[1].dayKey, now, QStringLiteral("Asia/Baghdad")),
        QStringLiteral("Yesterday"));
    // The third group is a week back, so it gets neither of the two words but some other label.
    EXPECT_NE(journalDayLabel(&window.root, groups[2].dayKey, now, QStringLiteral("Asia/Baghdad")),
        QStringLiteral("Yesterday"));
    // The zone applies to the whole process and has to be put back. A variable that was not set
    // reads as empty, and is then removed again instead of being set to nothing.
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
}

TEST(Journal, DaySectionsTilesAndThePager)
{
    Window window;
    CustomerDetailData d = detail({ { QStringLiteral("IQD"), 1000 } });
    LedgerPage page;
    page.pageSize = 25;
    // One entry more than a page holds, the smallest total that needs a second page and therefore
    // the pager.
    page.total = 26;
    for (int i = 0; i < 25; ++i) {
        // Entries 0 to 9 fall on the 10th, 10 to 23 on the 9th and 24 alone on the 5th. This gives
        // one day with a first and middle rows, and one day with a lone row at the far end.
        const int day = i < 10 ? 10 : i < 24 ? 9 : 5;
        page.entries.push_back(
            entry(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0')), "CHARGE", 100, baghdad(day, 20 - i % 10, 0)));
    }
    // The references below point into the vector, so no entry may be added after this point.
    TimelineEntry& voided = page.entries[0];
    voided.entry.typeKey = QStringLiteral("CHARGE");
    voided.entry.refType = QStringLiteral("void");
    voided.entry.refId = QStringLiteral("o1");
    voided.entry.amountMinor = -100;
    page.orderNumbers = { { QStringLiteral("o1"), QStringLiteral("INV-42") } };
    TimelineEntry& paid = page.entries[1];
    paid.entry.typeKey = QStringLiteral("PAYMENT");
    paid.entry.methodKey = QStringLiteral("fib");
    paid.entry.userId = QStringLiteral("u1");
    // The same words as the label of a payment, which lets the test see that the note is not
    // repeated.
    paid.entry.note = catalogueOf(&window.root).commonLedgerPayment();
    TimelineEntry& charged = page.entries[2];
    // A payment method on a charge, to show further down that it is not displayed there.
    charged.entry.methodKey = QStringLiteral("cash");

    QString opened;
    int pageAsked = 0;
    JournalActions actions;
    actions.onOpenOrder = [&](const QString& id) { opened = id; };
    actions.onPage = [&](int p) { pageAsked = p; };
    QWidget* journal
        = ledgerTimeline(d, page, kNow.toMSecsSinceEpoch(), actions, QStringLiteral("journal-heading"), &window.root);
    // The list sits inside an outer scroll area, so whether a row can be seen depends on the outer
    // viewport and not on the list's own.
    auto* scroll = new QScrollArea(&window.root);
    scroll->setWidgetResizable(true);
    scroll->setWidget(journal);
    window.column->addWidget(scroll);
    // Row positions are read below, and they are known only after the layout has run.
    endOfTurn();
    EXPECT_NE(journal->findChild<QWidget*>(QStringLiteral("journal-heading")), nullptr);
    AdaptiveListView* list = journalList(journal);
    ASSERT_NE(list, nullptr);
    // Day labels and entries are rows of one model: a label has the key "day:" plus its date, an
    // entry has its own id.
    const JournalModel& rows = *journalModelOf(*list);
    const auto rowOf = [&](const char* key) { return rows.rowOf(QString::fromLatin1(key)); };
    const auto item = [&](const char* key) { return rows.itemAt(rowOf(key)); };
    EXPECT_GE(rowOf("day:2024-03-10"), 0);
    EXPECT_GE(rowOf("day:2024-03-09"), 0);
    EXPECT_EQ(rows.index(rowOf("day:2024-03-09")).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Yesterday"));
    // The first day stands in view at once; the day below the fold only once it scrolls there.
    const auto inView = [&](const char* key) {
        const QRect row = list->visualRect(rows.index(rowOf(key)));
        // The row's rectangle is in the list's coordinates, so it is moved into those of the outer
        // viewport before the two are compared. An empty rectangle means the row has no place yet
        // and counts as out of view.
        const QPoint at = list->viewport()->mapTo(scroll->viewport(), row.topLeft());
        return !row.isEmpty() && QRect(at, row.size()).intersects(scroll->viewport()->rect());
    };
    EXPECT_TRUE(inView("e00"));
    EXPECT_FALSE(inView("e24"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // The last row may get its place only after events have run, so the check waits for it instead
    // of looking once.
    EXPECT_TRUE(test::processEventsUntil([&] { return inView("e24"); }));
    const JournalItem* lone = item("e24");
    ASSERT_NE(lone, nullptr);
    // The shape follows the position within the day, not within the page: e24 is alone on its day,
    // e00 starts a day of ten and e01 lies between others.
    EXPECT_EQ(lone->segment, SegmentPosition::only);
    EXPECT_EQ(item("e00")->segment, SegmentPosition::first);
    EXPECT_EQ(item("e01")->segment, SegmentPosition::middle);

    const JournalItem* voidTile = item("e00");
    EXPECT_EQ(voidTile->label, QStringLiteral("Sale voided"));
    EXPECT_TRUE(voidTile->invoice.contains(QStringLiteral("INV-42")));
    EXPECT_TRUE(rows.index(rowOf("e00")).data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("INV-42")));
    // The order id is what makes a row open something. It comes from the entry's reference, so e00
    // has one and e03 does not.
    EXPECT_TRUE(voidTile->orderId.has_value());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.index(rowOf("e00"))).center());
    EXPECT_EQ(opened, QStringLiteral("o1"));
    EXPECT_FALSE(item("e03")->orderId.has_value());
    // Cleared so that an old "o1" can hide neither a wrong opening by e03 nor a missing one from
    // the keyboard further down.
    opened.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.index(rowOf("e03"))).center());
    EXPECT_TRUE(opened.isEmpty()) << "an entry without an order opens nothing";
    // From the keyboard: the first day's label, down to its first entry, Enter.
    list->setFocus();
    // Home lands on the day label, which is a row of its own, so one step down is needed to reach
    // the first entry.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), rowOf("e00"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opened, QStringLiteral("o1"));

    const JournalItem* payTile = item("e01");
    const QString meta = payTile->meta;
    EXPECT_TRUE(meta.contains(QStringLiteral("Sara"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(paymentMethodLabel(catalogueOf(&window.root), QStringLiteral("fib"))));
    EXPECT_TRUE(payTile->note.isEmpty()) << "a note equal to the label is shown once";
    // The note is missing from the layout as well as from the data, so the row keeps no gap for
    // it.
    EXPECT_TRUE(journalRowGeometry(*list, rowOf("e01")).note.isEmpty());
    const QString chargeMeta = item("e02")->meta;
    EXPECT_FALSE(chargeMeta.contains(paymentMethodLabel(catalogueOf(&window.root), QStringLiteral("cash"))));

    auto* pager = journal->findChild<Pager*>(QStringLiteral("journal-pager"));
    ASSERT_NE(pager, nullptr);
    // The page starts at its default number, the first, so the next button asks for page 2. The
    // journal just reports the wish; it does not load anything itself.
    QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
    EXPECT_EQ(pageAsked, 2);

    // Exactly one full page: 25 entries of 25 need no pager.
    page.total = 25;
    QWidget* single = ledgerTimeline(d, page, kNow.toMSecsSinceEpoch(), actions, QStringLiteral("h"), &window.root);
    EXPECT_EQ(single->findChild<Pager*>(QStringLiteral("journal-pager")), nullptr);
    // No page at all means it is still loading, while a page without entries means the account has
    // none. The two show different content, so a caller must not pass an empty page while it
    // waits.
    QWidget* loading = ledgerTimeline(d, std::nullopt, 0, actions, QStringLiteral("h"), &window.root);
    EXPECT_NE(loading->findChild<QWidget*>(QStringLiteral("journal-loading")), nullptr);
    bool opening = false;
    actions.onOpening = [&] { opening = true; };
    QWidget* empty = ledgerTimeline(d, LedgerPage {}, 0, actions, QStringLiteral("h"), &window.root);
    EXPECT_NE(empty->findChild<QWidget*>(QStringLiteral("journal-empty")), nullptr);
    // These three were never put into the layout but are children of the window, so they are
    // removed by hand.
    delete single;
    delete loading;
    delete empty;
}

TEST(DetailOverview, TheOverviewAndJournalInBothDirections)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        Window window(tag, { 620, 1500 });
        CustomerDetailData d = detail(
            { { QStringLiteral("IQD"), 185'000 }, { QStringLiteral("USD"), -2500 } }, CustomerStanding::overLimit);
        d.customer.name = QStringLiteral("علي حسن");
        d.customer.phone = QStringLiteral("+9647705558899");
        d.customer.address = QStringLiteral("Karrada, Baghdad");
        // The debt of 185'000 is above the limit of 150'000, which matches the standing given
        // above. The four aging amounts below add up to the same 185'000.
        d.credit = checkCredit(185'000, 0, 150'000);
        d.aging = { 60'000, 45'000, 20'000, 60'000 };
        OverviewActions actions;
        actions.onCall = [] {};
        actions.onWhatsApp = [] {};
        actions.onPay = [] {};
        actions.onGive = [] {};
        for (QWidget* card : overviewCards(d, actions, &window.root))
            window.column->addWidget(card);
        LedgerPage page;
        page.total = 3;
        // One entry today and two yesterday make two day labels and three entries, which is the
        // count checked at the end.
        page.entries = { entry(QStringLiteral("x1"), "PAYMENT", -15'000, baghdad(10, 8, 15)),
            entry(QStringLiteral("x2"), "CHARGE", 40'000, baghdad(9, 19, 40)),
            entry(QStringLiteral("x3"), "MANUAL_CHARGE", 25'000, baghdad(9, 10, 5)) };
        page.entries[0].entry.methodKey = QStringLiteral("cash");
        page.entries[1].entry.refType = QStringLiteral("order");
        page.entries[1].entry.refId = QStringLiteral("o7");
        page.orderNumbers = { { QStringLiteral("o7"), QStringLiteral("INV-1007") } };
        window.column->addWidget(
            ledgerTimeline(d, page, kNow.toMSecsSinceEpoch(), {}, QStringLiteral("journal-heading"), &window.root));
        window.column->addWidget(afterSavePreview(185'000, 170'000, QStringLiteral("IQD"), &window.root));
        window.column->addStretch(1);
        endOfTurn();
        for (QLabel* label : window.root.findChildren<QLabel*>()) {
            // Hidden, empty and wrapping labels are passed over, as their preferred width says
            // nothing about cut text. Two pixels of slack are allowed for rounding.
            if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty() && label->width() > 0) {
                EXPECT_GE(label->width() + 2, label->sizeHint().width())
                    << "cut: " << label->objectName().toStdString() << " " << label->text().toStdString();
            }
        }
        // Every line of an entry keeps to the start side, a time or an amount alone included,
        // the icon before them and the amount after, and none of them is cut.
        const bool rtl = QLatin1String(tag) == QLatin1String("ar");
        const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
        for (QLabel* label : window.root.findChildren<QLabel*>(QStringLiteral("contact-address")))
            EXPECT_TRUE(label->alignment() & start) << label->text().toStdString();
        AdaptiveListView* list = journalList(window.root.findChild<QWidget*>(QStringLiteral("journal")));
        ASSERT_NE(list, nullptr);
        const JournalModel& rows = *journalModelOf(*list);
        int entries = 0;
        for (int row = 0; row < rows.rowCount(); ++row) {
            // Day labels are checked for cut text too; the checks on sides below apply just to
            // entries, since a label has no icon or amount to place.
            const JournalRowGeometry g = journalRowGeometry(*list, row);
            EXPECT_TRUE(g.uncut) << "cut: row " << row;
            if (rows.itemAt(row)->kind != JournalItem::Kind::entry)
                continue;
            ++entries;
            // The start edge is the left one in English and the right one in Arabic. Comparing
            // edges, not alignment flags, shows where the lines really stand.
            const auto startOf = [rtl](const QRect& r) { return rtl ? r.right() : r.left(); };
            for (const QRect& line : { g.meta, g.after })
                EXPECT_EQ(startOf(line), startOf(g.title)) << "row " << row;
            EXPECT_TRUE(rtl ? g.icon.left() > g.title.right() : g.icon.right() < g.title.left()) << "row " << row;
            EXPECT_TRUE(rtl ? g.amount.right() < g.title.left() : g.amount.left() > g.title.right()) << "row " << row;
            EXPECT_TRUE(g.row.contains(g.amount) && g.row.contains(g.after)) << "row " << row;
        }
        // Guards the loop itself: with no entry rows the checks in it would pass without having
        // looked at anything.
        EXPECT_EQ(entries, 3);
        tarlex::testing::saveScreenGrab(
            window.root, QStringLiteral("customers-detail-overview-%1").arg(QString::fromLatin1(tag)));
    }
}

TEST(CustomerMotion, BalancesFadeFromWhatStoodThereAndSegmentsChangeShape)
{
    Window window;
    // The window turned motion off; without this the fades below would be finished as soon as they
    // are created.
    setReduceMotion(window.root, false);

    // A balance that changed fades from the old amount; an unchanged one does not fade.
    MoneyTextOptions changed;
    changed.minor = 2500;
    changed.currency = QStringLiteral("IQD");
    changed.tone = MoneyTone::negative;
    changed.fadeFrom = MoneyFadeFrom { 5000, QStringLiteral("IQD"), MoneyTone::negative };
    auto* fading = new MoneyText(changed, &window.root);
    // No events have run since the widget was made, so the fade from 5000 to 2500 cannot have
    // finished. The old text must still be there and differ from the new.
    EXPECT_LT(fading->fadeProgress(), 1);
    EXPECT_NE(fading->fadedText(), fading->firstText());
    MoneyTextOptions same = changed;
    same.fadeFrom = MoneyFadeFrom { 2500, QStringLiteral("IQD"), MoneyTone::negative };
    // From 2500 to 2500 in the same currency and tone there is nothing to fade, so the progress is
    // at its end from the start.
    EXPECT_EQ((new MoneyText(same, &window.root))->fadeProgress(), 1);
    EXPECT_TRUE(test::processEventsUntil([&] { return fading->fadeProgress() == 1; }, 2000)) << "done after 140 ms";

    // The preview goes from 0 to 2500 each time; what varies is the amount and currency that were
    // on screen before it.
    const auto progressOf = [&](const QString& currency, int64_t shownBefore, const QString& shownCurrency) {
        return afterSaveFadeProgress(
            afterSavePreview(0, 2500, currency, &window.root, ShownBalance { shownBefore, shownCurrency }));
    };
    EXPECT_LT(progressOf(QStringLiteral("IQD"), 0, QStringLiteral("IQD")), 1);
    // The amount already shown is the new one, so nothing moves. In the next check the number is
    // again 2500 but the currency is not, and that alone starts a fade.
    EXPECT_EQ(progressOf(QStringLiteral("IQD"), 2500, QStringLiteral("IQD")), 1);
    EXPECT_LT(progressOf(QStringLiteral("USD"), 2500, QStringLiteral("IQD")), 1) << "a new currency fades too";

    // The balance card rebuilt after a booking fades each amount from the one shown before.
    const auto cardFade = [&](const OrderedBalances& before) {
        // The third argument holds the balances shown before the rebuild. The new amount is always
        // 2500, so a former 5000 fades and a former 2500 does not.
        QWidget* card = balanceCard(detail({ { QStringLiteral("IQD"), 2500 } }), &window.root, before);
        return card->findChild<MoneyText*>(QStringLiteral("balance-IQD"))->fadeProgress();
    };
    EXPECT_LT(cardFade({ { QStringLiteral("IQD"), 5000 } }), 1);
    EXPECT_EQ(cardFade({ { QStringLiteral("IQD"), 2500 } }), 1);

    // A middle row that becomes a lone one rounds its corners over 200 ms.
    auto* segment = new CardSegment(SegmentPosition::middle, {}, nullptr, &window.root);
    EXPECT_EQ(segment->topRadius(), 0);
    // Changing the position starts the animation and does not jump: right after the call the top
    // radius is still under its final 12. Both ends have to reach 12, since a lone row is rounded
    // above and below.
    segment->setPosition(SegmentPosition::only);
    EXPECT_LT(segment->topRadius(), 12);
    EXPECT_TRUE(
        test::processEventsUntil([&] { return segment->topRadius() == 12 && segment->bottomRadius() == 12; }, 2000));
    EXPECT_FALSE(segment->hasDivider());

    // With reduced motion everything is at its end at once.
    setReduceMotion(window.root, true);
    // The same options that started a fade above now give a finished one, so the setting is read
    // when the widget is created.
    EXPECT_EQ((new MoneyText(changed, &window.root))->fadeProgress(), 1);
    // From a lone row to the first of several: the bottom corners lose their rounding at once and
    // the top ones keep it. No wait is needed, because the segment reads the new setting although
    // it was created before.
    segment->setPosition(SegmentPosition::first);
    EXPECT_EQ(segment->bottomRadius(), 0);
    EXPECT_EQ(segment->topRadius(), 12);
}

} // namespace

} // namespace detail_views_test
