/*
 * Drives a products screen inside a seeded test window the way a user would, by typing, clicking,
 * scanning and resizing, and checks what comes out. Widgets are found by object name through the
 * window helper, and results are read back from the shown ids, the header's subtitle and the
 * filter provider. Data reaches the screen asynchronously, so a step that changes state is
 * followed by a wait for its visible effect before the next step builds on it. Clocks, timers, the
 * camera and single providers are replaced through container overrides that must be given when the
 * window is created.
 */
#include "products_window.h"

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "app_state/timer/store_day_tick.h"
#include "data/providers/catalog_providers.h"
#include "data/repositories/product_page_index.h"
#include "features/catalog/face/category_sheets.h"
#include "features/catalog/view/product_overview_screen.h"
#include "features/labels/view/label_print_screen.h"
#include "features/offers/view/offer_form_screen.h"
#include "features/products/editor/view/product_edit_screen.h"
#include "features/products/list/view/product_list_blocks.h"
#include "platform/printing/labels/label_settings_store.h"
#include "platform/scanner/camera/camera_scan.h"
#include "support/fake_camera_scanner.h"
#include "support/fake_monotonic_clock.h"
#include "support/fake_timers.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/money_text.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace tarlex::product_list::products_screen_test {
namespace {

using products_window::ProductsWindow;

// Looks the header up afresh on each call, so the answer stays right after the page has been
// rebuilt. No header and a header without a subtitle label both give an empty string; the tests on
// late counts read that as "no subtitle yet".
QString subtitleOf(ProductsWindow& w)
{
    auto* header = w.newest<ui::PageHeader>();
    return header && header->subtitleLabel() ? header->subtitleLabel()->text() : QString();
}

// The newest live screen of that type among the router's pages.
template <class T> T* newestScreen(ProductsWindow& w, const QString& name)
{
    // Later matches overwrite earlier ones, so the last one in the child order wins. With no match
    // the result is nullptr, which the offer test uses to prove that the saved form has closed.
    T* found = nullptr;
    for (QWidget* widget : w.window.findChildren<QWidget*>(name)) {
        // The cast drops widgets that carry the same object name but are of another type, so name
        // and type must both fit.
        if (auto* typed = dynamic_cast<T*>(widget))
            found = typed;
    }
    return found;
}

// Returns void because ASSERT_NE needs a function without a result. A failed assertion leaves only
// this helper; the calling test goes on.
void chooseSegment(ProductsWindow& w, const QString& key, int index)
{
    auto* choice = w.newestNamed<ui::SegmentedChoice>(key);
    ASSERT_NE(choice, nullptr) << key.toStdString();
    // The click point is the centre of the segment's rectangle, in the coordinates of the control
    // itself, so it stays right when the layout is mirrored or the widths change.
    QTest::mouseClick(choice, Qt::LeftButton, {}, choice->segmentRect(index).center());
    w.settle();
}

// One long run on a single window: the steps lean on each other, so each part has to bring the
// page back to the list before the next one starts.
TEST(ProductsScreen, FindsByTypingAndScanPrintsThreeLabelsAndPutsAnOfferOnOne)
{
    ProductsWindow w;
    // Stored before the screen opens, so that the print step further down yields a PDF which the
    // backend records and the test can decode.
    labels::saveLabelSettings(*w.container->read(kvRepositoryProvider),
        labels::LabelSettings().copyWith(
            { .language = labels::LabelLanguage::pdf, .sheet = labels::LabelSheet::a4_3x8 }));
    ProductsScreen* screen = w.open();
    const std::vector<QString> all { QStringLiteral("p-coffee"), QStringLiteral("p-rice"), QStringLiteral("p-salt"),
        QStringLiteral("p-soap"), QStringLiteral("p-tea") };
    EXPECT_EQ(w.shownIds(), all);
    EXPECT_EQ(subtitleOf(w), QStringLiteral("5 products"));

    // Typing narrows the list once the typing rests.
    QLineEdit* search = w.searchEdit();
    ASSERT_NE(search, nullptr);
    // The focus set here is part of what is tested: it has to survive the narrowed results, and
    // the scan later arrives while the field still holds it.
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("te"));
    // Has to be read before the wait below, for waiting lets the typing pause run out and the
    // query reach the provider.
    EXPECT_EQ(w.container->read(productFilterProvider).query, QString()) << "nothing is asked before the pause";
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == std::vector<QString> { QStringLiteral("p-tea") }; }));
    EXPECT_EQ(subtitleOf(w), QStringLiteral("1 of 5"));
    // Fetched again instead of using the earlier pointer, since the new results may come with a
    // new page and a new field.
    ASSERT_NE(w.searchEdit(), nullptr);
    EXPECT_TRUE(w.searchEdit()->hasFocus()) << "a new page keeps the search field's focus";

    // A scan into the focused field opens the product; the typed search stays as it was.
    w.burst(products_window::kSaltCode);
    auto* overview = newestScreen<catalog::ProductOverviewScreen>(w, QStringLiteral("product-overview-screen"));
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(w.searchEdit()->text(), QStringLiteral("te"));
    w.back();

    // With "te" still in force only tea would be listed, and the rice and salt rows ticked below
    // would have no checkboxes.
    screen->clearSearch();
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == all; }));

    // Three products chosen in the selection mode print as labels on an A4 sheet.
    auto* more = w.newestNamed<catalog::ProductsMoreMenu>(QStringLiteral("products-more"));
    ASSERT_NE(more, nullptr);
    more->choose(catalog::ProductsMenuEntry::printLabels);
    w.settle();
    ASSERT_TRUE(screen->selecting());
    auto* print = w.newestNamed<ui::AppButton>(QStringLiteral("kpage-primary"));
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isEnabled()) << "nothing chosen yet";
    // Ticked in another order than the list shows (rice, salt, tea), so the checks below can tell
    // the order of choosing from the order of the rows.
    for (const char* id : { "p-tea", "p-rice", "p-salt" }) {
        auto* check = w.newestNamed<QCheckBox>(QStringLiteral("select-") + QString::fromLatin1(id));
        ASSERT_NE(check, nullptr) << id;
        w.click(check);
    }
    EXPECT_EQ(screen->selection().ids(),
        (std::vector<QString> { QStringLiteral("p-tea"), QStringLiteral("p-rice"), QStringLiteral("p-salt") }));
    EXPECT_EQ(subtitleOf(w), QStringLiteral("3 selected"));
    // Looked up again because the header may have been rebuilt while products were ticked. The
    // number in the text is that of the ticked products, three here.
    print = w.newestNamed<ui::AppButton>(QStringLiteral("kpage-primary"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("Print labels (3)"));
    w.click(print);
    // Leaving for the label screen ends the selection mode, so the list is back to plain rows when
    // the test returns to it.
    EXPECT_FALSE(screen->selecting());
    auto* labels = newestScreen<labels::LabelPrintScreen>(w, QStringLiteral("label-print-screen"));
    ASSERT_NE(labels, nullptr);
    // The label screen exists before its product index has loaded; the picks are compared only
    // once the index is there.
    ASSERT_TRUE(test::processEventsUntil([&] { return labels->picks().index() != nullptr; }));
    w.settle();
    EXPECT_EQ(labels->picks().order(),
        (std::vector<QString> { QStringLiteral("p-tea"), QStringLiteral("p-rice"), QStringLiteral("p-salt") }));
    w.click(w.newestNamed(QStringLiteral("label-print-now")));
    // Printing goes on after the click, so the recorded calls are counted only when the screen
    // reports that it has finished.
    ASSERT_TRUE(test::processEventsUntil([&] { return !labels->printing(); }));
    w.settle();
    ASSERT_EQ(w.backend->calls.size(), 1u);
    // Both sides are compared in sorted order: the test is about which three codes are on the
    // sheet, not about where each label sits. The ticking order was already checked through the
    // picks.
    QStringList printed { products_window::kSaltCode, products_window::kTeaCode, products_window::kRiceCode };
    printed.sort();
    EXPECT_EQ(offers::offers_window::decodePdfBarcodes(w.backend->calls[0].pdf), printed);
    w.back();

    // Tea opens from its row; its overview puts a 20 % offer on it for a day.
    QWidget* teaCell = w.newestNamed(QStringLiteral("name-p-tea"));
    ASSERT_NE(teaCell, nullptr);
    w.click(teaCell);
    overview = newestScreen<catalog::ProductOverviewScreen>(w, QStringLiteral("product-overview-screen"));
    ASSERT_NE(overview, nullptr);
    // The overview opens before its offer section is filled, so the button is awaited and not just
    // looked up.
    ASSERT_TRUE(w.waitFor([&] { return w.newestNamed(QStringLiteral("product-offer-add")) != nullptr; }));
    w.click(w.newestNamed(QStringLiteral("product-offer-add")));
    auto* form = newestScreen<offers::OfferFormScreen>(w, QStringLiteral("offer-form-screen"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return form->ready(); }));
    w.settle();
    // The form was opened from tea's overview and starts with tea already chosen; nothing is
    // picked in the form itself.
    EXPECT_EQ(form->form().selected(), (std::vector<QString> { QStringLiteral("p-tea") }));
    auto* percent = w.newestNamed<ui::KTextField>(QStringLiteral("offer-percent"));
    ASSERT_NE(percent, nullptr);
    QTest::keyClicks(percent->lineEdit(), QStringLiteral("20"));
    w.settle();
    // The second click is what gives the offer an end. The day checked after it shows that the
    // form holds a definite last day before it is saved.
    chooseSegment(w, QStringLiteral("offer-start-kind"), 1);
    w.click(w.newestNamed(QStringLiteral("offer-no-end")));
    EXPECT_EQ(form->form().endDay, QStringLiteral("2026-03-08"));
    w.click(w.newestNamed(QStringLiteral("offer-save")));
    EXPECT_EQ(newestScreen<offers::OfferFormScreen>(w, QStringLiteral("offer-form-screen")), nullptr)
        << "the saved form closes";

    // The overview prices the offer; the list shows its badge and price.
    ASSERT_TRUE(w.waitFor([&] {
        return !w.window.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^product-offer-price-"))).isEmpty();
    }));
    // Matched by the beginning of the name, as the rest of it is not known to the test. The
    // overview stayed alive under the form, so the pointer taken earlier still serves, and
    // searching inside it leaves out labels elsewhere in the window.
    const QList<QLabel*> offerPrices
        = overview->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^product-offer-price-")));
    ASSERT_EQ(offerPrices.size(), 1);
    // Tea costs 10000, and 20 % off leaves 10000 - 2000 = 8000. The expected text is built with
    // the window's own catalogue and money format, so the check does not depend on the wording or
    // on the digit grouping.
    EXPECT_EQ(offerPrices.front()->text(),
        ui::catalogueOf(&w.window).promotionsPricePreview(
            ui::defaultMoneyFormat(&w.window, 10000, QStringLiteral("IQD")),
            ui::defaultMoneyFormat(&w.window, 8000, QStringLiteral("IQD"))));
    w.back();
    // The cell is looked up on each try, because the list may replace its rows when the offer
    // arrives. The badge has to be in tea's own cell, not just somewhere on the page.
    ASSERT_TRUE(w.waitFor([&] {
        QWidget* cell = w.newestNamed(QStringLiteral("name-p-tea"));
        return cell && cell->findChild<QWidget*>(QStringLiteral("row-badge-offer"));
    }));
    EXPECT_NE(w.newestNamed(QStringLiteral("row-offer-price")), nullptr);
}

// Returns nullptr when the chip is not shown, and the tests use that to check that a chip is
// missing. Ask again after each change rather than keeping the pointer, since the chips may be
// rebuilt with new counts.
ui::KChoicePill* chip(ProductsWindow& w, const char* key)
{
    return w.newestNamed<ui::KChoicePill>(QString::fromLatin1(key));
}

TEST(ProductsScreen, StatusChipsCountNarrowAndClearAgain)
{
    ProductsWindow w;
    ProductsScreen* screen = w.open();
    // The chips need the counts, which may come after the rows; once this one is there the others
    // can be read without waiting.
    ASSERT_TRUE(w.waitFor([&] { return chip(w, "filter-expiring") != nullptr; }));
    EXPECT_EQ(chip(w, "filter-low")->options().label, QStringLiteral("Low (1)"));
    EXPECT_EQ(chip(w, "filter-hidden")->options().label, QStringLiteral("Hidden (1)"));
    EXPECT_EQ(chip(w, "filter-expiring")->options().label, QStringLiteral("Expiring soon (1)"));
    // Nothing seeded has expired at the window's starting time. The chip is left out then, not
    // shown with a zero.
    EXPECT_EQ(chip(w, "filter-expired"), nullptr);
    EXPECT_EQ(chip(w, "filter-own-tax"), nullptr) << "the store charges no tax";
    EXPECT_EQ(w.newestNamed(QStringLiteral("filter-category")), nullptr) << "the store has no categories";

    w.click(chip(w, "filter-low"));
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == std::vector<QString> { QStringLiteral("p-rice") }; }));
    EXPECT_TRUE(chip(w, "filter-low")->selected());
    EXPECT_EQ(chip(w, "filter-low")->options().label, QStringLiteral("Low (1)")) << "the count stays";
    EXPECT_EQ(subtitleOf(w), QStringLiteral("1 of 5"));
    // A click on the selected chip takes its filter off again, so the list returns to all five
    // products.
    w.click(chip(w, "filter-low"));
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds().size() == 5; }));

    // A search that the low bucket lacks: "Show all" widens the status and keeps the search.
    w.click(chip(w, "filter-expiring"));
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == std::vector<QString> { QStringLiteral("p-salt") }; }));
    // The expiring bucket holds only salt, so "tea" finds nothing inside it although the catalogue
    // has tea. That is why the empty state of the filter appears here, and not the one of a search
    // without hits.
    screen->typeSearch(QStringLiteral("tea"));
    ASSERT_TRUE(w.waitFor([&] { return w.newestNamed(QStringLiteral("products-empty-filter")) != nullptr; }));
    auto* empty = w.newestNamed<ui::EmptyState>(QStringLiteral("products-empty"));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->text(), QStringLiteral("Show all"));
    w.click(empty->actionButton());
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == std::vector<QString> { QStringLiteral("p-tea") }; }));
    // Only the status went back to all. Had the query been cleared too, the list above would show
    // five products instead of tea alone.
    EXPECT_EQ(w.container->read(productFilterProvider).query, QStringLiteral("tea"));
    EXPECT_EQ(w.container->read(productFilterProvider).status, ProductStatusFilter::all);
}

// The salt's lot expires on the 10th of March, the store's day: the chips, their narrowing and
// the row's badge follow the program's clock over the days, both ways, and the store's zone,
// which moves the day while the lots stay as they are.
TEST(ProductsScreen, ExpiryChipsAndBadgesFollowTheStoreDay)
{
    ProductsWindow w;
    w.open();
    ASSERT_TRUE(w.waitFor([&] { return chip(w, "filter-expiring") != nullptr; }));
    // One step on the way through time and zones. The chip names and the badge name are object
    // names; of the two chips, the first must be there and the second must be missing at the same
    // moment.
    struct Case {
        QDateTime at;
        const char* zone;
        const char* chipShown;
        const char* chipGone;
        const char* label;
        const char* badge;
    };
    // Baghdad is three hours ahead of UTC, so its 10th of March ends at 21:00 UTC, and these two
    // instants lie on either side of that midnight, one minute apart. Berlin is one hour ahead on
    // that date, which makes the later instant 22:00 there.
    const QDateTime lastDay(QDate(2026, 3, 10), QTime(20, 59), Qt::UTC);
    const QDateTime dayAfter(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC);
    const Case cases[] = {
        // 20:59 UTC is still the 10th in Baghdad: the lot's last day.
        { lastDay, "Asia/Baghdad", "filter-expiring", "filter-expired", "Expiring soon (1)", "expiry-badge-week" },
        { dayAfter, "Asia/Baghdad", "filter-expired", "filter-expiring", "Expired (1)", "expiry-badge-expired" },
        // Berlin is still on the 10th at 21:00 UTC.
        { dayAfter, "Europe/Berlin", "filter-expiring", "filter-expired", "Expiring soon (1)", "expiry-badge-week" },
        { dayAfter, "Asia/Baghdad", "filter-expired", "filter-expiring", "Expired (1)", "expiry-badge-expired" },
        // A clock set back (the corrected time) takes the mark back with it.
        { QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC), "Asia/Baghdad", "filter-expiring", "filter-expired",
            "Expiring soon (1)", "expiry-badge-week" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.at.toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(c.zone)));
        // The clock is touched only when the instant differs. From the second case to the fourth
        // it stays the same, so there the change of zone alone has to move the chips. Setting the
        // wall tells nobody; invalidating the provider makes its readers look again.
        if (w.m_wall.nowMillis() != c.at.toMSecsSinceEpoch()) {
            w.m_wall.set(c.at);
            w.container->invalidate(appClockProvider);
        }
        Database& db = w.app().db();
        // The row is changed with plain SQL, so markWritten names the table for those who watch
        // it. The screen is already open here and has to hear of the new zone.
        db.transaction([&] {
            db.execute(
                QStringLiteral("UPDATE \"stores\" SET \"timezone\" = ?"), { SqlValue(QString::fromLatin1(c.zone)) });
            db.markWritten(QStringLiteral("stores"));
        });
        // Both conditions are in one wait, as the chip of the previous case can still be on the
        // page while the new day is being worked out.
        ASSERT_TRUE(w.waitFor([&] { return chip(w, c.chipShown) != nullptr && chip(w, c.chipGone) == nullptr; }));
        EXPECT_EQ(chip(w, c.chipShown)->options().label, QString::fromLatin1(c.label));
        w.click(chip(w, c.chipShown));
        ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == std::vector<QString> { QStringLiteral("p-salt") }; }));
        EXPECT_NE(w.newestNamed(QString::fromLatin1(c.badge)), nullptr);
        // Takes the filter off again, so each case starts from the full list and its first click
        // selects rather than clears.
        w.click(chip(w, c.chipShown));
        ASSERT_TRUE(w.waitFor([&] { return w.shownIds().size() == 5; }));
    }
}

// A till left open over the store's midnight: the program's one day tick alone moves the chips
// and the badge to the new day, for nothing else changes then, not the lots, not the store and
// not the clock's provider. Before midnight the tick changes nothing; each midnight it re-arms.
TEST(ProductsScreen, ExpiryChipsTurnToTheNewDayAtTheStoresMidnight)
{
    // Two clocks run side by side in this test: the fake timers decide when something fires, the
    // wall decides which day it then is. Each is moved by hand, and neither moves the other.
    auto timers = std::make_shared<test::FakeTimerFactory>();
    ProductsWindow w("en", "OWNER", products_window::seedProducts,
        { app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)) });
    w.setZone(QStringLiteral("Asia/Baghdad"));
    // Midnight in Baghdad is 21:00 UTC; the salt's lot expires on the 10th.
    const QDateTime midnight(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC);
    // The wall is set one hour before midnight ahead of the first use of the tick, because the
    // tick works out its wait from the time it finds when it is armed.
    w.m_wall.set(midnight.addSecs(-3600));
    w.container->invalidate(appClockProvider);
    // The listener does nothing; holding the subscription keeps the tick in use until the end of
    // the test, so it can fire and arm itself again.
    state::Subscription tick = w.container->listen(app_state::storeDayTickProvider, [](const bool*, const bool&) {});
    ASSERT_TRUE(w.container->read(app_state::storeDayTickProvider));
    EXPECT_EQ(timers->activeCount(), 1) << "one tick for the program";
    w.open();
    ASSERT_TRUE(w.waitFor([&] { return chip(w, "filter-expiring") != nullptr; }));
    // The open screen may have timers of its own, so the later check compares with this number and
    // not with one.
    const int armed = timers->activeCount();

    // The hour passes on the wall; until the tick fires nothing knows.
    w.m_wall.set(midnight.addSecs(-1));
    // The tick was armed for an hour and a margin, so 59 minutes of timer time leave it pending,
    // and the old chip has to stay.
    timers->advance(std::chrono::minutes(59));
    w.settle();
    ASSERT_NE(chip(w, "filter-expiring"), nullptr);
    // The wall goes past midnight before the timers do, so that the tick finds the new day when it
    // fires. The timers then stand at 59 min + 65 s = 1 h 0 min 5 s, beyond the hour and its
    // margin.
    w.m_wall.set(midnight.addSecs(2));
    timers->advance(std::chrono::seconds(65));
    ASSERT_TRUE(
        w.waitFor([&] { return chip(w, "filter-expired") != nullptr && chip(w, "filter-expiring") == nullptr; }));
    EXPECT_EQ(chip(w, "filter-expired")->options().label, QStringLiteral("Expired (1)"));
    w.click(chip(w, "filter-expired"));
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == std::vector<QString> { QStringLiteral("p-salt") }; }));
    EXPECT_NE(w.newestNamed(QStringLiteral("expiry-badge-expired")), nullptr);

    // Armed again for the next midnight, a day on, and for that one only.
    EXPECT_EQ(timers->activeCount(), armed);
    // Kept as a starting value, because the midnight just passed may already have been counted;
    // only the difference from here on matters.
    const int64_t turns = w.container->read(storeDayTurnsProvider);
    // The second midnight lies 25 hours after the start. This step brings the timers to 24 h 59
    // min 5 s, where nothing may fire yet; the minute after it brings them to 25 h 0 min 5 s, and
    // exactly one turn is added.
    timers->advance(std::chrono::hours(23) + std::chrono::minutes(59));
    EXPECT_EQ(w.container->read(storeDayTurnsProvider), turns);
    timers->advance(std::chrono::minutes(1));
    EXPECT_EQ(w.container->read(storeDayTurnsProvider), turns + 1);
}

// The wait to the next store day, through the zones' changes of the clock: a day of 23 or
// 25 hours ends when the zone says, and the margin puts the tick after the turn.
TEST(ProductsScreen, DayTickWaitsForTheStoresNextMidnight)
{
    using std::chrono::hours;
    using std::chrono::milliseconds;
    using std::chrono::minutes;
    struct Case {
        QDateTime now;
        const char* zone;
        milliseconds wait;
    };
    // The second row starts exactly at Baghdad's midnight and expects a whole day, not zero: that
    // instant already belongs to the new day. In the third row it is 22:00 in Berlin, hence two
    // hours. The last row starts at Berlin's midnight on the 25th of October, when the clock goes
    // back, and the day lasts 25 hours.
    const Case cases[] = {
        { QDateTime(QDate(2026, 3, 10), QTime(20, 59), Qt::UTC), "Asia/Baghdad", minutes(1) },
        { QDateTime(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC), "Asia/Baghdad", hours(24) },
        { QDateTime(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC), "Europe/Berlin", hours(2) },
        // Berlin's spring night: from noon of the 28th of March to the next midnight, then over
        // the short day of the 29th.
        { QDateTime(QDate(2026, 3, 28), QTime(11, 0), Qt::UTC), "Europe/Berlin", hours(12) },
        { QDateTime(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC), "Europe/Berlin", hours(23) },
        { QDateTime(QDate(2026, 10, 24), QTime(22, 0), Qt::UTC), "Europe/Berlin", hours(25) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.now.toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(c.zone)));
        // The table holds the bare wait to midnight and the margin is added here, so a change of
        // the margin leaves the rows as they are.
        EXPECT_EQ(app_state::untilNextStoreDay(c.now.toMSecsSinceEpoch(), ZoneSetting(QString::fromLatin1(c.zone))),
            c.wait + app_state::kStoreDayTickMargin);
    }
}

TEST(ProductsScreen, SearchesWithoutHitsOfferTheRightNewProductAndUnknownScansFillTheSearch)
{
    ProductsWindow w;
    ProductsScreen* screen = w.open();
    struct Case {
        QString typed;
        QString title;
        QString action;
    };
    // The first two rows sit on either side of a limit: seven digits are offered as a product
    // name, eight as a barcode. The third shows that a long name is shortened on the button at the
    // end of a word, while the search itself keeps all of it.
    const Case cases[] = {
        { QStringLiteral("1234567"), QStringLiteral("Nothing found"),
            QStringLiteral("Add \u201c1234567\u201d as a new product") },
        { QStringLiteral("12345678"), QStringLiteral("No product with 12345678."),
            QStringLiteral("Add with this barcode") },
        { QStringLiteral("Basmati rice extra long 5kg"), QStringLiteral("Nothing found"),
            QStringLiteral("Add \u201cBasmati rice extra\u2026\u201d as a new product") },
    };
    for (const Case& c : cases) {
        screen->typeSearch(c.typed);
        // The empty state of the previous case is still on the page when the next text is typed.
        // Without the check of the query the wait would end at once and the old button would be
        // read.
        ASSERT_TRUE(w.waitFor([&] {
            return w.newestNamed(QStringLiteral("products-empty-search")) != nullptr
                && w.container->read(productFilterProvider).query == c.typed;
        }));
        auto* action = w.newestNamed<QPushButton>(QStringLiteral("products-empty-action"));
        ASSERT_NE(action, nullptr) << c.typed.toStdString();
        EXPECT_EQ(action->text(), c.action);
        EXPECT_NE(w.newestNamed(QStringLiteral("search-clear")), nullptr);
    }
    // Without a router the editor opens on a plain page with the whole name.
    w.click(w.newestNamed(QStringLiteral("products-empty-action")));
    // The button just clicked belongs to the last case of the loop, the long name, since that
    // search is still in place.
    auto* editor = newestScreen<product_editor::ProductEditScreen>(w, QStringLiteral("product-edit-screen"));
    ASSERT_NE(editor, nullptr);
    w.back();

    // A code in Arabic-Indic digits that matches nothing lands in the search in ASCII digits.
    screen->lookup(QStringLiteral("\u0664\u0660\u0660\u0666\u0663\u0668\u0661\u0663\u0663\u0663\u0669\u0663\u0669"));
    // The Arabic-Indic digits run from U+0660 for 0 to U+0669 for 9, so the code that starts with
    // U+0664, U+0660, U+0660 becomes 400 and so on. Provider and field must both hold the ASCII
    // form.
    ASSERT_TRUE(
        w.waitFor([&] { return w.container->read(productFilterProvider).query == QStringLiteral("4006381333939"); }));
    EXPECT_EQ(w.searchEdit()->text(), QStringLiteral("4006381333939"));
    // Clearing has to empty the field as well as the query; the row count shows the one and the
    // text below the other.
    w.click(w.newestNamed(QStringLiteral("search-clear")));
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds().size() == 5; }));
    EXPECT_EQ(w.searchEdit()->text(), QString());
}

TEST(ProductsScreen, ACashierGetsNoWriteActionsAndTheEmptyCatalogSaysWhoAddsProducts)
{
    for (const bool empty : { false, true }) {
        // An empty function means that nothing is seeded, which leaves the catalogue without
        // products. The type is spelled out so that both branches of the conditional have a common
        // one.
        ProductsWindow w("en", "CASHIER", empty ? std::function<void(AppDatabase&)>() : products_window::seedProducts);
        w.open();
        EXPECT_EQ(w.newestNamed(QStringLiteral("kpage-primary")), nullptr);
        EXPECT_EQ(w.newestNamed(QStringLiteral("kpage-fab")), nullptr);
        EXPECT_EQ(w.newestNamed(QStringLiteral("products-more")), nullptr);
        EXPECT_EQ(w.newestNamed(QStringLiteral("products-quick-list")), nullptr);
        EXPECT_EQ(w.newestNamed(QStringLiteral("products-tabs")), nullptr);
        if (!empty)
            continue;
        // Reached only with the empty catalogue. The cashier sees that state without its action
        // button, and the search field is gone too, as there is nothing to search.
        ASSERT_NE(w.newestNamed(QStringLiteral("products-empty-catalog")), nullptr);
        EXPECT_EQ(w.newestNamed(QStringLiteral("products-empty-action")), nullptr);
        EXPECT_EQ(w.newestNamed(QStringLiteral("products-search")), nullptr);
    }
}

TEST(ProductsScreen, TheRouteOpensTheOwnTaxBucketAndTheTabsLeadToTheOffers)
{
    ProductsWindow w;
    // Runs before the screen has read anything, so plain SQL is enough here and no table has to be
    // marked as written.
    w.app().db().execute(QStringLiteral("UPDATE products SET tax_bp = 500 WHERE id = 'p-salt'"));
    app_state::Router router;
    router.go(QStringLiteral("/products?filter=ownTax"));
    app_state::ScreenRegistry registry;
    registerProductsScreen(registry);
    // The screen is made by the registry from the router's current page, so the filter in the
    // query has to travel through the request into the provider. The test itself never sets the
    // filter.
    QWidget* routed = registry.builderFor(router.currentPage())(
        app_state::ScreenRequest { router.currentPage(), router, *w.container }, w.window);
    w.screen = w.show(dynamic_cast<ProductsScreen*>(routed));
    ASSERT_NE(w.screen, nullptr);
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == std::vector<QString> { QStringLiteral("p-salt") }; }));
    EXPECT_EQ(w.container->read(productFilterProvider).status, ProductStatusFilter::ownTax);
    // The store still charges no tax, which hides this chip in the test of the status chips. Here
    // its filter is in force, and the chip is what shows that and lets it be taken off.
    ASSERT_NE(chip(w, "filter-own-tax"), nullptr) << "opened by the route, its chip shows without tax";
    EXPECT_TRUE(chip(w, "filter-own-tax")->selected());

    chooseSegment(w, QStringLiteral("products-tabs"), 1);
    EXPECT_EQ(router.currentLocation().path(), QStringLiteral("/products/offers"));
}

TEST(ProductsScreen, GrabsOfTheListItsBucketsAndTheSelectionMode)
{
    // The second round runs in Arabic and so from right to left. Each locale gets a window of its
    // own, so no filter, size or selection carries over.
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        ProductsWindow w(locale);
        w.window.resize(1100, 900);
        ProductsScreen* screen = w.open();
        const QString suffix = QStringLiteral("_") + QString::fromLatin1(locale);
        w.grab(QStringLiteral("products_all") + suffix);
        w.click(chip(w, "filter-low"));
        ASSERT_TRUE(w.waitFor([&] { return w.shownIds().size() == 1; }));
        w.grab(QStringLiteral("products_low") + suffix);
        // Clicked while the low bucket is still selected: the status filters replace each other
        // and do not add up, so salt alone remains and rice is gone.
        w.click(chip(w, "filter-expiring"));
        ASSERT_TRUE(w.waitFor([&] { return w.shownIds() == std::vector<QString> { QStringLiteral("p-salt") }; }));
        ASSERT_NE(w.newestNamed(QStringLiteral("expiry-badge-week")), nullptr);
        w.grab(QStringLiteral("products_expiring") + suffix);
        w.click(chip(w, "filter-expiring"));
        ASSERT_TRUE(w.waitFor([&] { return w.shownIds().size() == 5; }));
        screen->startSelecting();
        w.settle();
        // Tea is ticked before rice, against the order of the list, so the offer form further down
        // can be checked for the order of choosing.
        w.click(w.newestNamed(QStringLiteral("select-p-tea")));
        w.click(w.newestNamed(QStringLiteral("select-p-rice")));
        ASSERT_NE(w.newestNamed(QStringLiteral("products-select-discount")), nullptr);
        EXPECT_TRUE(w.newestNamed(QStringLiteral("products-select-discount"))->isEnabled());
        w.grab(QStringLiteral("products_selection") + suffix);
        // The discount of the selection: the offer form with the chosen products, in order.
        w.click(w.newestNamed(QStringLiteral("products-select-discount")));
        // As with the labels, going on to the form ends the selection mode, and the form has
        // already taken its copy of the choice.
        EXPECT_FALSE(screen->selecting());
        auto* form = newestScreen<offers::OfferFormScreen>(w, QStringLiteral("offer-form-screen"));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(test::processEventsUntil([&] { return form->ready(); }));
        EXPECT_EQ(
            form->form().selected(), (std::vector<QString> { QStringLiteral("p-tea"), QStringLiteral("p-rice") }));
        w.back();
        // The compact list rows.
        w.window.resize(420, 900);
        // The narrow width makes the page change its layout; the picture is taken only once a row
        // of the compact kind is there.
        w.settle();
        ASSERT_TRUE(w.waitFor([&] { return w.newestNamed(QStringLiteral("row-p-tea")) != nullptr; }));
        w.grab(QStringLiteral("products_compact") + suffix);
    }
}

TEST(ProductsScreen, TheCategoryChipNamesTheChosenCategoryAndClearsIt)
{
    // The seeding runs while the window is set up, before anything is shown. The category is
    // inserted first, then tea and coffee are pointed at it.
    ProductsWindow w("en", "OWNER", [](AppDatabase& app) {
        products_window::seedProducts(app);
        CategoriesCompanion drinks = CategoriesCompanion::insert(
            QStringLiteral("c-drinks"), QStringLiteral("s1"), products_window::seededAt(), products_window::seededAt());
        drinks.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Drinks") } };
        drinks.colorCode = QStringLiteral("#2E7D32");
        insert(app.db(), app.categories(), drinks);
        app.db().execute(
            QStringLiteral("UPDATE products SET category_id = 'c-drinks' WHERE id IN ('p-tea', 'p-coffee')"));
    });
    w.open();
    // The chip is there because the store now has a category; without one it is left out. As long
    // as nothing is chosen it has no clear button.
    ASSERT_NE(w.newestNamed(QStringLiteral("category-chip-choose")), nullptr);
    EXPECT_EQ(w.newestNamed(QStringLiteral("category-clear")), nullptr);

    // Set through the provider, not through the sheet, so the test covers how the chip and the
    // list follow the filter and nothing of how a category is picked.
    w.container->notifier(productFilterProvider).setCategory(QStringLiteral("c-drinks"));
    ASSERT_TRUE(w.waitFor([&] {
        return w.shownIds() == std::vector<QString> { QStringLiteral("p-coffee"), QStringLiteral("p-tea") };
    }));
    auto* name = w.newestNamed<QLabel>(QStringLiteral("category-chip-name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Drinks"));
    EXPECT_EQ(subtitleOf(w), QStringLiteral("2 of 5"));
    w.click(w.newestNamed(QStringLiteral("category-clear")));
    ASSERT_TRUE(w.waitFor([&] { return w.shownIds().size() == 5; }));
    EXPECT_EQ(w.container->read(productFilterProvider).categoryId, std::nullopt);

    // A category deleted meanwhile: the plain chip, while the list stays limited to it.
    w.container->notifier(productFilterProvider).setCategory(QStringLiteral("c-gone"));
    // No product carries this id, so the list is empty although the catalogue is not, and the page
    // shows the filter's empty state with its way back.
    ASSERT_TRUE(w.waitFor([&] { return w.newestNamed(QStringLiteral("products-empty-filter")) != nullptr; }));
    EXPECT_NE(w.newestNamed(QStringLiteral("category-chip-choose")), nullptr);
    auto* empty = w.newestNamed<ui::EmptyState>(QStringLiteral("products-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->actionButton()->text(), QStringLiteral("Show all"));
}

// The category chip's sheet counts each category's products, right when the list opens.
TEST(ProductsScreen, TheCategorySheetCountsEachCategorysProducts)
{
    ProductsWindow w("en", "OWNER", [](AppDatabase& app) {
        products_window::seedProducts(app);
        for (const auto& [id, name] : { std::pair { "c-drinks", "Drinks" }, std::pair { "c-food", "Food" } }) {
            CategoriesCompanion category = CategoriesCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
                products_window::seededAt(), products_window::seededAt());
            category.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromLatin1(name) } };
            insert(app.db(), app.categories(), category);
        }
        // Two products go to drinks and one to food. Salt and soap stay without a category and
        // must not turn up in either count.
        app.db().execute(
            QStringLiteral("UPDATE products SET category_id = 'c-drinks' WHERE id IN ('p-tea', 'p-coffee')"));
        app.db().execute(QStringLiteral("UPDATE products SET category_id = 'c-food' WHERE id = 'p-rice'"));
    });
    w.open();
    w.click(w.newestNamed(QStringLiteral("category-chip-choose")));
    const std::vector<std::pair<QString, int64_t>> expected {
        { QStringLiteral("category-c-drinks"), 2 },
        { QStringLiteral("category-c-food"), 1 },
    };
    for (const auto& [key, count] : expected) {
        // Searched from the top-level window, so that a sheet laid over the page is found as well.
        // Nothing is awaited after the click: the counts have to be there as soon as the rows are.
        auto* row = w.window.window()->findChild<catalog::CategoryOptionRow*>(key);
        ASSERT_NE(row, nullptr) << key.toStdString();
        // Compared as optionals, so a row that has no count yet fails the check instead of being
        // read as a number.
        EXPECT_EQ(row->count(), std::optional<int64_t>(count)) << key.toStdString();
    }
}

TEST(ProductsScreen, ACameraScanOpensTheProductAndAnUnknownOneFillsTheSearch)
{
    // Declared before the window and therefore destroyed after it, so the services handed over
    // below do not outlast the rig they came from.
    test::FakeCameraRig rig;
    ProductsWindow w("en", "OWNER", products_window::seedProducts,
        { scanner::cameraScanServicesProvider.overrideWithValue(rig.services()) });
    w.open();
    for (const bool known : { true, false }) {
        // Reset for each round, so that the wait below ends on the camera opened by this click and
        // not on the one left from the round before.
        rig.camera = nullptr;
        w.click(w.newestNamed(QStringLiteral("products-camera")));
        ASSERT_TRUE(test::processEventsUntil([&] { return rig.camera != nullptr; }));
        // A single reading in a 1280 by 720 frame: first tea's code, which leads to the product's
        // page, then a code that no seeded product has, which lands in the search.
        rig.camera->detect(
            { { 1280, 720 }, { { known ? products_window::kTeaCode : QStringLiteral("4006381333939"), {} } } });
        w.settle();
        if (known) {
            ASSERT_TRUE(w.waitFor([&] {
                return newestScreen<catalog::ProductOverviewScreen>(w, QStringLiteral("product-overview-screen"));
            }));
            EXPECT_EQ(w.routed.location(), QStringLiteral("/products/p-tea"));
            w.back();
        } else {
            ASSERT_TRUE(w.waitFor(
                [&] { return w.container->read(productFilterProvider).query == QStringLiteral("4006381333939"); }));
            EXPECT_NE(w.newestNamed(QStringLiteral("products-empty-search")), nullptr);
        }
    }
}

TEST(ProductsScreen, OnALargeCatalogueTheFirstRowsComeBeforeTheirCounts)
{
    // With the page indexes in place, five products are enough to get the loading in two steps
    // that the test is about.
    ProductsWindow w("en", "OWNER", [](AppDatabase& app) {
        products_window::seedProducts(app);
        ensureProductPageIndexes(app.db());
    });
    std::vector<ProductPage> pages;
    // Listening starts before the first read so that no change is missed, and the subscription is
    // kept for the whole test. Repeats of the last page are dropped, which leaves only real
    // changes in the list.
    const Subscription heard = w.container->listen(catalogProductPageProvider(QStringLiteral("en")),
        [&](const state::AsyncValue<ProductPage>*, const state::AsyncValue<ProductPage>& next) {
            if (next.hasValue() && (pages.empty() || !(pages.back() == next.value())))
                pages.push_back(next.value());
        });
    // The value the list starts from, before any change is heard.
    const state::AsyncValue<ProductPage> first = w.container->read(catalogProductPageProvider(QStringLiteral("en")));
    ASSERT_TRUE(first.hasValue());
    // Put in front, since the listener hears only what comes after this value. The list then tells
    // the whole story in order, from the first rows to the counts.
    pages.insert(pages.begin(), first.value());
    w.open();
    ASSERT_TRUE(w.waitFor([&] { return chip(w, "filter-low") != nullptr; }));
    // At least two, not exactly two: only the first and the last page are fixed, and steps between
    // them are allowed.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_TRUE(pages.front().countsPending);
    EXPECT_EQ(pages.front().items.size(), 5u);
    EXPECT_FALSE(pages.back().countsPending);
    EXPECT_EQ(pages.back().total, 5);
    // The arrival of the counts must leave the rows as they were, both in content and in order.
    EXPECT_EQ(pages.back().items, pages.front().items);
    EXPECT_EQ(subtitleOf(w), QStringLiteral("5 products"));
}

// The list bodies the products page shows, each with the subtitle it first showed under.
class ShownBodies final : public QObject {
public:
    explicit ShownBodies(ProductsWindow& w)
        : m_w(w)
    {
        // A filter on the application sees the events of widgets that do not exist yet, so the
        // first list body is caught at the moment it is shown. Create this object before the
        // screen is shown, and after the window it refers to.
        qApp->installEventFilter(this);
    }
    ~ShownBodies() override { qApp->removeEventFilter(this); }
    // One entry for each Show event, so a body that is hidden and shown again counts twice. The
    // pointers only tell bodies apart and may outlive them; do not follow them.
    std::vector<std::pair<const QObject*, QString>> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The subtitle has to be read here, during the event. A moment later the counts may have
        // come, and the state under which the rows first appeared would be lost.
        if (event->type() == QEvent::Show && qobject_cast<ProductListBody*>(watched))
            shown.emplace_back(watched, subtitleOf(m_w));
        // False lets the event go on to its widget; this object only watches.
        return false;
    }

private:
    ProductsWindow& m_w;
};

// On a large catalogue the first rows come before their counts, and the catalogue's total
// apart from both: the subtitle appears and changes as they come, in the header alone. The
// page and its rows, built once for the first rows, stay; the header is as tall as its
// present subtitle, also after the page is built again at another width.
TEST(ProductsScreen, TheCountsComingAfterTheRowsChangeTheSubtitleWithoutBuildingThePageAgain)
{
    // The sink exists only once the provider is first used, hence the optional. The lambda and the
    // test share it, and the total stays unknown until the test adds a number.
    auto total = std::make_shared<std::optional<state::StreamSink<int64_t>>>();
    ProductsWindow w("en", "OWNER",
        [](AppDatabase& app) {
            products_window::seedProducts(app);
            ensureProductPageIndexes(app.db());
        },
        { catalogProductTotalProvider.overrideWith(
            [total](state::Ref&, state::StreamSink<int64_t> sink) { *total = sink; }) });
    // Read before the screen opens, as the till's preload does: the first rows are there at
    // once, their counts not yet.
    ASSERT_TRUE(w.container->read(catalogProductPageProvider(QStringLiteral("en"))).hasValue());
    // Has to start before the next line, or the first Show of the body would be missed and the
    // check of its empty subtitle would have nothing to look at.
    ShownBodies bodies(w);
    w.show(w.routed.makeView(*w.container, w.window));
    auto* screen = w.routed.top<ProductsScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->body() != nullptr; }));
    ASSERT_FALSE(bodies.shown.empty());
    EXPECT_EQ(bodies.shown.front().second, QString()) << "the counts came with the first rows";
    // These become null when their object is deleted. A rebuilt body is thus noticed below even if
    // the new one were to lie at the old address.
    const QPointer<ProductListBody> body = screen->body();
    const QPointer<ui::KSliverPage> page = screen->sliverPage();
    // Asks the page for its header on each call, because the header changes with the subtitle and
    // is built anew at the narrow width.
    const auto header = [&] { return qobject_cast<ui::PageHeader*>(screen->sliverPage()->header()); };
    // As tall as its title and present subtitle, the rows right under it.
    const auto fitsItsSubtitle = [&] {
        ui::PageHeader* shown = header();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->height(), shown->heightForWidth(shown->width()));
        // QRect::bottom() is the last row inside the rectangle, so in a header 60 pixels high a
        // subtitle that reaches the lower edge ends at 59. Without a subtitle only the height
        // check above applies.
        if (QLabel* sub = shown->subtitleLabel())
            EXPECT_EQ(sub->geometry().bottom(), shown->height() - 1);
    };

    ASSERT_TRUE(w.waitFor([&] { return subtitleOf(w) == u"5 products"; }));
    fitsItsSubtitle();
    // The screen has asked for the total by now, so the sink must be there. Seven differs from the
    // five rows on purpose: only then does the subtitle change, from "5 products" to "5 of 7".
    ASSERT_TRUE(total->has_value());
    (*total)->add(7);
    ASSERT_TRUE(w.waitFor([&] { return subtitleOf(w) == u"5 of 7"; }));
    fitsItsSubtitle();
    // The same body and the same page are still in use, and no second Show was recorded, so the
    // new subtitle reached the header alone.
    EXPECT_EQ(screen->body(), body.data());
    EXPECT_EQ(screen->sliverPage(), page.data());
    EXPECT_EQ(bodies.shown.size(), 1u) << "the rows were built again";

    // Built again for a narrow window, the header shows the subtitle of now.
    w.window.resize(420, 900);
    w.settle();
    // Makes sure that the narrow layout really is in force; otherwise the checks below would only
    // look at the wide header again.
    ASSERT_TRUE(screen->sliverPage()->layout().compact());
    EXPECT_EQ(subtitleOf(w), u"5 of 7");
    fitsItsSubtitle();
}

} // namespace
} // namespace tarlex::product_list::products_screen_test
