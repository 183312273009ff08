/*
 * Checks how a report snapshot turns into key figure tiles, CSV columns, hints, charts and revenue
 * cards. Small builders make fixed snapshots and day buckets, and most tests run a table of cases
 * over them, with the case name in the failure trace. Tests that need a language, a theme or real
 * geometry build a `Stage` first, put widgets into its column, call `show()` and only then read
 * positions or send mouse presses. The figure tests compare the tiles with the exported text,
 * since both are built from the same list of `ReportFigure` entries.
 */
#include "core/format/datetime.h"
#include "features/reports/face/chart_format.h"
#include "features/reports/face/column_chart.h"
#include "features/reports/face/report_kpis.h"
#include "features/reports/face/revenue_cards.h"
#include "features/reports/flow/report_csv.h"
#include "features/reports/state/report_figures.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "ui/catalogue.h"
#include "ui/controls/note_box.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/drawn_text.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace report_figures_test {

namespace {

using namespace tarlex;
using namespace tarlex::reports;
using namespace tarlex::ui;

// A themed window in a language, holding what a test puts into it.
struct Stage {
    // The window gets its texts, theme, direction and motion setting before a test creates a
    // widget in it, so a widget that reads them from its parent while being built finds them in
    // place.
    explicit Stage(const char* tag = "en", int width = 900)
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        // The direction is set on the window itself, and "ar" is the one tag that gives right to
        // left. The mirrored cases below read it back through `layoutDirection()`.
        window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // With motion reduced, a check made right after a selection or a resize need not wait for
        // an animation to run out.
        ui::setReduceMotion(window, true);
        column = new QVBoxLayout(&window);
        window.resize(width, 600);
    }
    // Call this after the widgets are in `column`. It waits until the window is exposed and then
    // drains the event queue, so pending layout work is done before a test reads sizes. A window
    // that never appears is reported, but the test goes on.
    void show()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        tarlex::test::drainEvents();
    }

    // Held by value, so it goes with the stage at the end of the test and deletes the widgets that
    // were created with it as their parent. That is why the tests use plain `new` without a
    // matching delete.
    QWidget window;
    QVBoxLayout* column = nullptr;
};

// A dinar report with fixed sales. `discount` is the whole and `promo` and `code` are its parts.
// They are not added up here, so the caller passes a matching total, as in `snapshot(true, 300, 0,
// 300)`: 300 in all, nothing from offers, 300 from coupons.
ReportSnapshot snapshot(bool profit, int64_t discount, int64_t promo = 0, int64_t code = 0)
{
    ReportSnapshot s;
    s.currencyCode = QStringLiteral("IQD");
    s.orderCount = 1234;
    s.revenueMinor = 250000;
    s.avgTicketMinor = 2026;
    if (profit) {
        // The profit is a loss on purpose: it brings out the negative tone, and a margin of -250
        // basis points gives a text with both a minus and a decimal, "-2.5 %".
        s.profit = ProfitSummary { .revenueMinor = 250000, .grossProfitMinor = -5000, .marginBp = -250 };
    } else {
        // Without a profit the report has to say why, and the note stands in for the missing
        // summary.
        s.profitNote = ProfitNote::ownerOnly;
    }
    s.discountMinor = discount;
    s.promoDiscountMinor = promo;
    s.codeDiscountMinor = code;
    return s;
}

// Keeps the order of the tiles, so comparing the result checks presence and sequence in one step.
std::vector<QString> keysOf(const std::vector<KpiTile>& tiles)
{
    std::vector<QString> keys;
    for (const KpiTile& tile : tiles)
        keys.push_back(tile.key);
    return keys;
}

TEST(ReportKpis, OrderAndPresence)
{
    Stage stage;
    const KpiTexts texts { QStringLiteral("Revenue today"), QStringLiteral("Receipts today"),
        QStringLiteral("Gross profit today"), QStringLiteral("No sale yet today.") };
    const QString revenue = QStringLiteral("report-revenue");
    const QString receipts = QStringLiteral("report-receipts");
    const QString average = QStringLiteral("report-avg-ticket");
    const QString profit = QStringLiteral("report-profit");
    const QString discounts = QStringLiteral("report-discounts");
    struct Case {
        const char* name;
        ReportSnapshot snapshot;
        std::vector<QString> keys;
        QString discountHint;
    };
    // U+2066 and U+2069 open and close a left-to-right isolate. Amounts inside a sentence are
    // expected to be wrapped in them, so that their digits and signs keep their order when the
    // sentence around them runs right to left.
    const QString lri = QString(QChar(0x2066));
    const QString pdi = QString(QChar(0x2069));
    const auto money = [&](int64_t minor) {
        return lri + ui::defaultMoneyFormat(&stage.window, minor, QStringLiteral("IQD")) + pdi;
    };
    // The first three tiles are there in each case, while profit and discounts appear only when
    // the snapshot has them. The discount hint names just the part that is not zero: 300 from
    // coupons with no offers reads "of which coupons" and leaves offers out.
    const Case cases[] = {
        { "no profit, no discount", snapshot(false, 0), { revenue, receipts, average }, {} },
        { "no profit, with offers", snapshot(false, 700, 700), { revenue, receipts, average, discounts },
            QStringLiteral("of which offers ") + money(700) },
        { "profit without discounts", snapshot(true, 0), { revenue, receipts, average, profit }, {} },
        { "profit and discounts from coupons only", snapshot(true, 300, 0, 300),
            { revenue, receipts, average, profit, discounts }, QStringLiteral("of which coupons ") + money(300) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<KpiTile> tiles = reportKpis(stage.window, c.snapshot, texts);
        EXPECT_EQ(keysOf(tiles), c.keys);
        EXPECT_EQ(tiles[0].title, texts.revenueTitle);
        // The hint is the text passed in by the caller. It comes through unchanged even though
        // this snapshot has revenue, so choosing a fitting text is up to the caller.
        EXPECT_EQ(tiles[0].hint, QStringLiteral("No sale yet today."));
        EXPECT_EQ(tiles[1].value.count, QStringLiteral("1,234"));
        EXPECT_EQ(tiles[2].title, QStringLiteral("Average receipt"));
        // Discounts come last when they are present, so the last key tells whether this case has a
        // hint to compare.
        if (c.keys.back() == discounts) {
            EXPECT_EQ(tiles.back().hint, c.discountHint);
        }
    }
    // With a profit and no discount the tiles are revenue, receipts, average and profit, which
    // puts the profit at index 3.
    const std::vector<KpiTile> withProfit = reportKpis(stage.window, snapshot(true, 0), texts);
    EXPECT_EQ(withProfit[3].title, texts.profitTitle);
    EXPECT_EQ(withProfit[3].value.money->tone, ui::MoneyTone::negative) << "a loss";
    EXPECT_EQ(withProfit[3].hint, QStringLiteral("Margin ") + lri + QStringLiteral("-2.5 %") + pdi);
    // 1234 basis points are 12.34 percent, shown with one decimal. The locale decides the decimal
    // sign: a point in English, a comma in German.
    EXPECT_EQ(marginText(1234, QStringLiteral("en")), QStringLiteral("12.3 %"));
    EXPECT_EQ(marginText(1234, QStringLiteral("de")), QStringLiteral("12,3 %"));

    // The revenue carries its amount in the second currency under it once a rate converts it.
    ReportSnapshot converted = snapshot(false, 0);
    // A second currency code alone gives no converted amount; the rate has to be there too.
    converted.secondaryCurrencyCode = QStringLiteral("USD");
    EXPECT_FALSE(reportKpis(stage.window, converted, texts)[0].value.money->approxMinor) << "no rate";
    // The rate is scaled by a million, so this is 1310 dinars to the dollar. 250000 / 1310 =
    // 190.8397 dollars, which rounds to the 19084 cents expected below.
    converted.rate = RateContext { QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000 };
    EXPECT_EQ(reportKpis(stage.window, converted, texts)[0].value.money->approxMinor, std::optional<int64_t>(19084));
}

// The report figures are one list: the key figures and the tiles of their own, the columns of
// the exported file and (in the home screen's test) the dashboard show what it declares, so
// that a figure added to it shows in each of them.
// Two days of a dollar shop with tax and profit, one product sold.
ReportSnapshot twoDays()
{
    // The parts agree with the totals: 1100 + 987 = 2087 revenue, 2 + 1 = 3 receipts, 2087 / 3
    // rounded is 696, and the first day holds the whole tax of 100. Change a day and the totals
    // have to follow. There is no discount and no service charge, so those tiles stay away.
    ReportSnapshot s;
    s.currencyCode = QStringLiteral("USD");
    s.range.fromDay = QStringLiteral("2025-03-01");
    s.range.toDay = QStringLiteral("2025-03-02");
    s.orderCount = 3;
    s.revenueMinor = 2087;
    s.avgTicketMinor = 696;
    s.profit = ProfitSummary { .revenueMinor = 2087, .grossProfitMinor = 500, .marginBp = 2500, .orderCount = 3 };
    s.taxMinor = 100;
    s.taxByRate = { { 1000, 100 } };
    // Each day is its key, revenue, receipts and tax, in that order. The file writes receipts
    // before revenue, so the first day comes out as "2025-03-01,2,11.00,1.00".
    s.byDay = { { QStringLiteral("2025-03-01"), 1100, 2, 100 }, { QStringLiteral("2025-03-02"), 987, 1, 0 } };
    s.products = { { QStringLiteral("p1"), { { QStringLiteral("en"), QStringLiteral("Tea") } }, 2.5, 600, 225 } };
    return s;
}

// These are the figures' own keys, such as "revenue". The tiles made from them carry a prefix, as
// in "report-revenue", so the two kinds of key are not compared directly.
std::vector<QString> figureKeys(const std::vector<const ReportFigure*>& figures)
{
    std::vector<QString> keys;
    for (const ReportFigure* figure : figures)
        keys.push_back(figure->key);
    return keys;
}

// The file's rows from the one that starts with `first` to the next empty one.
std::vector<QString> csvSection(const QString& csv, const QString& first)
{
    // The split relies on the file ending its rows with CR LF. With another line end the sections
    // would not be found.
    const QStringList rows = csv.split(QStringLiteral("\r\n"));
    std::vector<QString> out;
    bool in = false;
    // `in` is both the state and the filter. Outside a section a row has to start with `first` and
    // a comma to open one, and that header row is kept; inside, rows are taken until an empty one,
    // which is dropped. A later row with the same start would open the section again and add to
    // the same result.
    for (const QString& row : rows) {
        in = in ? !row.isEmpty() : row.startsWith(first + QLatin1Char(','));
        if (in)
            out.push_back(row);
    }
    return out;
}

// The labels come from the catalogue for no widget, and the tests expect those to be English:
// "Date", "Receipts", "Product". Numbers are written for "en" as well, so no stage is needed for
// the file.
QString csvOf(const ReportSnapshot& snapshot, const std::vector<ReportFigure>& figures)
{
    return buildReportCsv(
        snapshot, reportCsvLabels(ui::catalogueOf(nullptr)), QStringLiteral("en"), QStringLiteral("S"), figures);
}

// What the program's figures show where: the tiles and the file as they have always been.
TEST(ReportFigures, WhereTheProgramsFiguresShow)
{
    const std::vector<ReportFigure>& figures = *reportFigures();
    // The order in each list counts. Revenue stands before receipts among the key figures but
    // after them among the day columns, so one place cannot borrow the order of another.
    struct Case {
        const char* name;
        FigurePlace place;
        std::vector<QString> keys;
    } cases[] = {
        { "the key figures", keyFigures,
            { QStringLiteral("revenue"), QStringLiteral("receipts"), QStringLiteral("avg-ticket"),
                QStringLiteral("profit"), QStringLiteral("discounts") } },
        { "tiles of their own", ownTile, { QStringLiteral("tax"), QStringLiteral("service") } },
        { "the file's day columns", dayColumn,
            { QStringLiteral("receipts"), QStringLiteral("revenue"), QStringLiteral("tax") } },
        { "the file's product columns", productColumn, { QStringLiteral("revenue"), QStringLiteral("profit") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(figureKeys(figuresIn(figures, c.place)), c.keys);
    }
    // A set drops duplicates, so it is as large as the list only if no key occurs twice.
    const QSet<QString> keys = [&] {
        QSet<QString> all;
        for (const ReportFigure& figure : figures)
            all.insert(figure.key);
        return all;
    }();
    EXPECT_EQ(size_t(keys.size()), figures.size()) << "every key once";
}

// A figure added to the list shows as a key figure, as a tile of its own and as a column of
// both of the file's tables, written as its format says, after the figures there were; one
// that the report leaves out shows nowhere.
TEST(ReportFigures, AFigureAddedShowsInTheTilesAndTheFile)
{
    Stage stage;
    struct Case {
        const char* name;
        FigureFormat format;
        // Without a value the report leaves the figure out, and then its day and product cells
        // must be missing too, although the functions for them still return numbers.
        std::optional<int64_t> total;
        QString tileCount; // the tile's count, for a count
        // One cell for each day of `twoDays()`. The added figure gives 50 for each receipt, so 2
        // and 1 receipts make 100 and 50: "1.00" and "0.50" as dollars, "100" and "50" as counts.
        std::vector<QString> dayCells;
        QString productCell;
    } cases[] = {
        { "an amount", FigureFormat::money, 250, QString(), { QStringLiteral("1.00"), QStringLiteral("0.50") },
            QStringLiteral("0.07") },
        { "a count", FigureFormat::count, 2500, QStringLiteral("2,500"),
            { QStringLiteral("100"), QStringLiteral("50") }, QStringLiteral("7") },
        { "left out", FigureFormat::money, std::nullopt, QString(), {}, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so the entry added for one case does not reach the next case or the program's
        // own list.
        std::vector<ReportFigure> figures = *reportFigures();
        // The label is a pointer to a catalogue method, so the title follows the window's
        // language: "Amount" in English. The key "returns" becomes the tile key "report-returns".
        figures.push_back({ .key = QStringLiteral("returns"),
            .icon = 0xE052,
            .label = &AppLocalizations::commonAmount,
            .format = c.format,
            .places = keyFigures | ownTile | dayColumn | productColumn,
            .column = 5,
            .total = [total = c.total](const ReportSnapshot&) { return total; },
            .ofDay = [](const DayBucket& day) { return day.orders * 50; },
            .ofProduct = [](const TopRow&) { return int64_t { 7 }; },
            .hint = [](const QWidget&, const ReportSnapshot&) { return QStringLiteral("taken back"); } });
        const ReportSnapshot snapshot = twoDays();
        const bool shown = c.total.has_value();

        // The expectations start from what the report shows without the added figure, and a shown
        // figure only appends to them. In the case that is left out, they therefore check that
        // nothing changed.
        std::vector<QString> keyTiles { QStringLiteral("report-revenue"), QStringLiteral("report-receipts"),
            QStringLiteral("report-avg-ticket"), QStringLiteral("report-profit") };
        std::vector<QString> own { QStringLiteral("report-tax") };
        std::vector<QString> days { QStringLiteral("Date,Receipts,Revenue,Tax"),
            QStringLiteral("2025-03-01,2,11.00,1.00"), QStringLiteral("2025-03-02,1,9.87,0.00") };
        std::vector<QString> products { QStringLiteral("Product,Quantity,Revenue,Gross profit"),
            QStringLiteral("Tea,2.5,6.00,2.25") };
        if (shown) {
            keyTiles.push_back(QStringLiteral("report-returns"));
            own.push_back(QStringLiteral("report-returns"));
            days[0] += QStringLiteral(",Amount");
            // Row 0 is the header, so the cell of day `i` belongs to row `i + 1`.
            for (size_t i = 0; i < c.dayCells.size(); ++i)
                days[i + 1] += QLatin1Char(',') + c.dayCells[i];
            products[0] += QStringLiteral(",Amount");
            products[1] += QLatin1Char(',') + c.productCell;
        }

        const std::vector<ui::KpiTile> tiles = reportKpis(stage.window, snapshot, {}, figures);
        EXPECT_EQ(keysOf(tiles), keyTiles);
        EXPECT_EQ(keysOf(ownTiles(stage.window, snapshot, figures)), own);
        const QString csv = csvOf(snapshot, figures);
        EXPECT_EQ(csvSection(csv, QStringLiteral("Date")), days) << csv.toStdString();
        EXPECT_EQ(csvSection(csv, QStringLiteral("Product")), products);
        if (!shown)
            continue;
        // The added figure is the last one in the list, so its tile is the last of the key
        // figures.
        const ui::KpiTile& added = tiles.back();
        EXPECT_EQ(added.title, QStringLiteral("Amount"));
        EXPECT_EQ(added.hint, QStringLiteral("taken back"));
        if (c.format == FigureFormat::money) {
            ASSERT_TRUE(added.value.money);
            EXPECT_EQ(added.value.money->minor, *c.total);
            EXPECT_EQ(added.value.money->currency, QStringLiteral("USD"));
        } else {
            // A count travels as finished text and has no money part, while an amount keeps its
            // minor units and currency for the tile to format.
            EXPECT_FALSE(added.value.money);
            EXPECT_EQ(added.value.count, c.tileCount);
        }
    }
}

// Where each of `chars` first stands in `text` drawn on one line in `direction`, as the tiles
// paint their hints: the middle of its glyph, in the order the characters are asked for.
std::vector<double> drawnXs(const QString& text, Qt::LayoutDirection direction, const QString& chars)
{
    std::vector<double> xs;
    for (const QChar c : chars) {
        // Only the first occurrence is looked up, so ask for characters that do not appear earlier
        // in the text. One that is missing gives -1.
        const qsizetype at = text.indexOf(c);
        xs.push_back(at < 0 ? -1 : test::drawnX(text, QFont(), direction, at));
    }
    return xs;
}

// A margin reads its number, minus first, then the percent sign, in the line's direction. Right
// to left the sign stood at the number's right, where that line is read first.
TEST(ReportKpis, TheMarginReadsItsNumberBeforeThePercentSign)
{
    const KpiTexts texts { QStringLiteral("Revenue today"), QStringLiteral("Receipts today"),
        QStringLiteral("Gross profit today"), QStringLiteral("No sale yet today.") };
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        Stage stage(tag);
        const QString hint = reportKpis(stage.window, snapshot(true, 0), texts)[3].hint;
        // For "-2.5 %" this gives the x of the minus, of the first digit and of the percent sign,
        // in that order whatever the direction.
        const std::vector<double> xs = drawnXs(hint, stage.window.layoutDirection(), QStringLiteral("-2%"));
        ASSERT_EQ(xs.size(), 3u);
        // A missing character would leave -1 in the list, and the comparisons below could then
        // pass without having measured anything.
        ASSERT_TRUE(xs[0] >= 0 && xs[1] >= 0 && xs[2] >= 0) << hint.toStdString();
        EXPECT_LT(xs[0], xs[1]) << "the minus at the figure's left in every direction";
        if (stage.window.layoutDirection() == Qt::RightToLeft)
            EXPECT_LT(xs[2], xs[0]) << "the sign at the number's left, read after it";
        else
            EXPECT_GT(xs[2], xs[1]) << "the sign at the number's right";
    }
}

TEST(ReportKpis, TaxServiceAndProfitNotes)
{
    Stage stage;
    ReportSnapshot s = snapshot(true, 0);
    // With no tax in the snapshot there is neither a tile nor a hint under the revenue.
    EXPECT_FALSE(taxTile(stage.window, s));
    EXPECT_FALSE(revenueTaxHint(stage.window, s));
    s.taxMinor = 2000;
    s.taxByRate = { { 1500, 2000 } };
    ASSERT_TRUE(taxTile(stage.window, s));
    EXPECT_TRUE(taxTile(stage.window, s)->hint.isEmpty()) << "one rate needs no breakdown";
    // The parts add up to the same 2000, now from two rates. Rates are in basis points, so 500
    // reads as 5% and 1500 as 15%.
    s.taxByRate = { { 500, 500 }, { 1500, 1500 } };
    const QString lri = QString(QChar(0x2066));
    const QString pdi = QString(QChar(0x2069));
    const auto money = [&](int64_t minor) {
        return lri + ui::defaultMoneyFormat(&stage.window, minor, QStringLiteral("IQD")) + pdi;
    };
    EXPECT_EQ(taxTile(stage.window, s)->hint,
        QStringLiteral("at 5%: ") + money(500) + QStringLiteral(" · at 15%: ") + money(1500));
    EXPECT_EQ(revenueTaxHint(stage.window, s), QStringLiteral("of which tax ") + money(2000));
    EXPECT_FALSE(serviceTile(stage.window, s));
    // The smallest amount above zero is enough to bring the service tile out.
    s.serviceMinor = 1;
    EXPECT_EQ(serviceTile(stage.window, s)->key, QStringLiteral("report-service"));

    struct Case {
        const char* name;
        ProfitNote note;
        int64_t missing;
        // No tone means that no note is expected at all.
        std::optional<ui::StatusTone> tone;
        bool quiet;
    } cases[] = {
        { "owner only", ProfitNote::ownerOnly, 0, ui::StatusTone::info, true },
        { "costs stay on the owner's device", ProfitNote::costNotOnDevice, 0, ui::StatusTone::info, false },
        { "no cost recorded", ProfitNote::noCostRecorded, 0, ui::StatusTone::info, false },
        { "lines without cost", ProfitNote::none, 3, ui::StatusTone::warn, false },
        { "every cost known", ProfitNote::none, 0, std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the cases without a note get a profit summary, because the count of lines without
        // cost lives in it.
        ReportSnapshot noted = snapshot(c.note == ProfitNote::none, 0);
        // Replaces the `ownerOnly` that `snapshot()` sets when it leaves the profit out.
        noted.profitNote = c.note;
        if (noted.profit)
            noted.profit->linesWithoutCost = c.missing;
        const auto options = profitNoteOptions(stage.window, noted);
        EXPECT_EQ(options.has_value(), c.tone.has_value());
        if (options) {
            EXPECT_EQ(options->tone, *c.tone);
            EXPECT_EQ(options->quiet, c.quiet);
        }
    }
}

TEST(KpiGrid, RowsFollowTheWidth)
{
    // 599 and 600 stand on either side of the step from two tiles in a row to more. With two in a
    // row an odd count puts the first tile alone, so 5 gives 1, 2, 2; wide rows hold up to four
    // and leave the rest at the end, so 5 gives 4, 1.
    struct Case {
        const char* name;
        int tiles;
        double width;
        std::vector<int> rows;
    } cases[] = {
        { "five on a phone: the first alone", 5, 400, { 1, 2, 2 } },
        { "four on a phone", 4, 400, { 2, 2 } },
        { "three on a phone", 3, 599, { 1, 2 } },
        { "five wide: four and one", 5, 1100, { 4, 1 } },
        { "three wide", 3, 600, { 3 } },
        { "none", 0, 1100, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KpiGrid::rowsFor(c.tiles, c.width), c.rows);
    }
    Stage stage("en", 420);
    // Profit and discount are both present, which makes the five tiles that the row sizes below
    // count on.
    std::vector<KpiTile> tiles = reportKpis(stage.window, snapshot(true, 700, 700), {});
    auto* grid = new KpiGrid(tiles, &stage.window);
    stage.column->addWidget(grid);
    stage.show();
    EXPECT_EQ(grid->rowSizes(), (std::vector<int> { 1, 2, 2 }));
    stage.window.resize(1100, 600);
    // The new width reaches the grid through queued events, so they have to run before the rows
    // are read again.
    tarlex::test::drainEvents();
    EXPECT_EQ(grid->rowSizes(), (std::vector<int> { 4, 1 }));
}

TEST(ChartFormat, TicksAndLabels)
{
    // The ticks are evenly spaced and the last one reaches the maximum or passes it: 45 gives
    // steps of 20 up to 60, while 750 is met exactly by steps of 250. Zero and negative maxima
    // still give one tick, at 1, so a chart never ends up with an empty scale.
    struct TickCase {
        const char* name;
        int64_t max;
        std::vector<int64_t> ticks;
    } ticks[] = {
        { "nothing", 0, { 1 } },
        { "negative", -40, { 1 } },
        { "two", 2, { 1, 2 } },
        { "seven", 7, { 3, 6, 9 } },
        { "forty-five", 45, { 20, 40, 60 } },
        { "seven hundred fifty", 750, { 250, 500, 750 } },
        { "a million", 1'000'000, { 500'000, 1'000'000 } },
    };
    for (const TickCase& c : ticks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(niceTicks(c.max), c.ticks);
    }
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    const AppLocalizations& de = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("de")));
    // The amount is first turned into major units by the currency's digits, then shortened to one
    // decimal at most: 125050 cents are 1250.50 dollars, shown as "1.3K", whereas 250000 dinars
    // have no minor digits and give "250K". A code that is not known is taken to have no minor
    // digits either.
    struct AmountCase {
        const char* name;
        int64_t minor;
        const char* currency;
        const AppLocalizations* texts;
        const char* locale;
        QString text;
    } amounts[] = {
        { "dinar thousands", 250'000, "IQD", &en, "en", QStringLiteral("250K") },
        { "dinar millions with one digit", 1'250'000, "IQD", &en, "en", QStringLiteral("1.3M") },
        { "dollars are major units", 125'050, "USD", &en, "en", QStringLiteral("1.3K") },
        { "small dollars", 4'550, "USD", &en, "en", QStringLiteral("45.5") },
        { "German thousands", 2'500'000, "IQD", &de, "de", QStringLiteral("2,5 Mio.") },
        { "an unknown code counts minor units", 1'500, "XYZ", &en, "en", QStringLiteral("1.5K") },
    };
    for (const AmountCase& c : amounts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            compactAmount(c.minor, QString::fromLatin1(c.currency), *c.texts, QString::fromLatin1(c.locale)), c.text);
    }
    EXPECT_EQ(hourLabel(9), QStringLiteral("09:00"));
    // The range ends one hour later, and after 23 that wraps to 00:00 and not 24:00. The isolate
    // keeps the start before the end in right-to-left text.
    EXPECT_EQ(hourRangeText(23), QChar(0x2066) + QStringLiteral("23:00\u201300:00") + QChar(0x2069));
}

TEST(ColumnChart, GeometryAndPointer)
{
    // The width is 308 with 8 kept free at the start, so ten columns get slots of (308 - 8) / 10 =
    // 30 and the first centre is 8 + 15 = 23. For x = 70, (70 - 8) / 30 is a little over 2, hence
    // index 2. Points outside are clamped to the first or last column. Right to left, x is
    // mirrored: 308 - 23 = 285.
    struct Case {
        const char* name;
        ColumnGeometry g;
        double x;
        int index;
        double center0;
    } cases[] = {
        { "left of the first column", { 308, 200, 10, 8, false }, 2, 0, 23 },
        { "in the third slot", { 308, 200, 10, 8, false }, 70, 2, 23 },
        { "right of the last", { 308, 200, 10, 8, false }, 400, 9, 23 },
        { "right to left mirrors", { 308, 200, 10, 8, true }, 300, 0, 285 },
        { "right to left, the far left is the last", { 308, 200, 10, 8, true }, 5, 9, 285 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.g.indexAt(c.x), c.index);
        EXPECT_DOUBLE_EQ(c.g.centerX(0), c.center0);
        // A bar takes 0.62 of its slot but at most 24 pixels, which makes 18.6 for a slot of 30.
        EXPECT_DOUBLE_EQ(c.g.barWidth(), std::min(0.62 * 30, 24.0));
    }
    // Here a slot is (100 - 8) / 90, about 1.02 pixels, and 0.62 of that would be too thin to see.
    EXPECT_DOUBLE_EQ((ColumnGeometry { 100, 200, 90, 8, false }.barWidth()), 2.0) << "narrow columns keep 2 pixels";

    Stage stage;
    std::vector<std::optional<int>> asked;
    std::vector<ColumnDatum> data;
    // The values repeat from 0 to 4000, so the largest is 4000 and the ticks are 2000 and 4000.
    // Column 3 holds just 1, a value tiny beside the others.
    for (int i = 0; i < 30; ++i)
        data.push_back(
            { i == 3 ? 1 : 1000 * (i % 5), QStringLiteral("%1.05").arg(i + 1, 2, 10, QLatin1Char('0')), {} });
    auto* chart = new ColumnChart({ .data = data,
                                      .onSelect = [&asked](std::optional<int> i) { asked.push_back(i); },
                                      .selected = 2,
                                      .height = 200 },
        &stage.window);
    stage.column->addWidget(chart);
    stage.window.resize(320, 300);
    stage.show();
    EXPECT_EQ(chart->ticks(), (std::vector<int64_t> { 2000, 4000 }));
    const std::vector<int> drawn = chart->drawnLabels();
    ASSERT_FALSE(drawn.empty());
    // The last column comes first in the list, so the labels are chosen from the end backwards.
    EXPECT_EQ(drawn.front(), 29) << "the last column's label is always drawn";
    EXPECT_LT(drawn.size(), data.size()) << "narrow columns thin their labels out";
    // Taken from the size the chart has on screen, so the presses below land in the middle of the
    // columns meant.
    const ColumnGeometry g = chart->geometryFor(chart->size());
    // The request is expected right after the press, before the button is released. Column 2 was
    // passed in as selected, so the chart asks for no selection.
    QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(int(g.centerX(2)), 100));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::nullopt) << "a tap on the selected column clears it";
    QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(int(g.centerX(2)), 100));
    QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(int(g.centerX(5)), 100));
    EXPECT_EQ(asked.back(), std::optional<int>(5));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(int(g.centerX(5)), 100));
}

// Readers find one node per column with its spoken label, its value and its slot on screen,
// mirrored right to left; new columns replace the nodes.
TEST(ColumnChart, ColumnsThroughAccessibility)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        Stage stage(tag);
        std::vector<ColumnDatum> data { { 1200, QStringLiteral("a"), QStringLiteral("Mon: 12.00") },
            { 0, QStringLiteral("b"), QStringLiteral("Tue: 0.00") },
            { 4500, QStringLiteral("c"), QStringLiteral("Wed: 45.00") } };
        auto* chart = new ColumnChart({ .data = data, .selected = 2, .height = 200 }, &stage.window);
        stage.column->addWidget(chart);
        stage.show();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(chart);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Chart);
        ASSERT_EQ(iface->childCount(), 3);
        EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty());
        // Starts beyond any screen position on the side that lets the first column pass its
        // comparison.
        int lastX = std::string(tag) == "ar" ? INT_MAX : INT_MIN;
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* column = iface->child(i);
            ASSERT_NE(column, nullptr);
            EXPECT_EQ(column->text(QAccessible::Name), data[size_t(i)].spokenLabel);
            EXPECT_EQ(column->text(QAccessible::Value), QString::number(data[size_t(i)].value));
            ASSERT_NE(column->valueInterface(), nullptr);
            EXPECT_EQ(column->valueInterface()->currentValue().toLongLong(), data[size_t(i)].value);
            EXPECT_EQ(column->state().selected, i == 2);
            EXPECT_EQ(iface->indexOfChild(column), i);
            EXPECT_EQ(column->parent(), iface);
            const QRect rect = column->rect();
            // The node covers the whole slot and not just the bar, so the second column, whose
            // value is 0, can still be found and is as tall as the chart.
            EXPECT_EQ(rect.height(), 200);
            if (std::string(tag) == "ar")
                EXPECT_LT(rect.center().x(), lastX) << "the first column stands at the right";
            else
                EXPECT_GT(rect.center().x(), lastX);
            lastX = rect.center().x();
            EXPECT_EQ(iface->childAt(rect.center().x(), rect.center().y()), column) << "the slot finds its column";
        }
        // One column replaces three while index 2 is selected. The chart's own interface stays in
        // use, but the column nodes fetched above are not touched after this.
        chart->setData({ { 7, QStringLiteral("x"), QStringLiteral("Only") } });
        ASSERT_EQ(iface->childCount(), 1);
        EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral("Only"));
        EXPECT_EQ(chart->selected(), std::nullopt) << "a selection past the new columns is dropped";
        EXPECT_EQ(chart->ticks(), (std::vector<int64_t> { 3, 6, 9 }));
        chart->setData({});
        EXPECT_EQ(iface->childCount(), 0);
    }
}

// Days run on from 2027-05-04, one for each entry. A day with revenue has 2 receipts and a day
// without still has 1, which gives the tests both the plural and the singular text, and a day with
// a receipt but no money.
std::vector<DayBucket> days(std::vector<int64_t> revenue)
{
    std::vector<DayBucket> out;
    for (size_t i = 0; i < revenue.size(); ++i)
        out.push_back({ QStringLiteral("2027-05-%1").arg(int(i) + 4, 2, 10, QLatin1Char('0')), revenue[i],
            revenue[i] > 0 ? 2 : 1, 0 });
    return out;
}

TEST(DayRevenueCard, ReadoutFollowsTheSelection)
{
    Stage stage;
    // The 5000 occurs at index 1 and index 3, that is on 5 and 7 May, to settle which one counts
    // as the best day.
    auto* card = new DayRevenueCard({ .days = days({ 1000, 5000, 0, 5000, 200, 0, 700 }),
                                        .currencyCode = QStringLiteral("IQD"),
                                        .locale = QStringLiteral("en") },
        &stage.window);
    stage.column->addWidget(card);
    stage.show();
    const QString may5 = formatDayKey(QStringLiteral("2027-05-05"), QStringLiteral("en"));
    EXPECT_EQ(card->readout()->content().headline, QStringLiteral("Best day · ") + may5) << "the earlier of two";
    EXPECT_EQ(card->readout()->content().amountMinor, std::optional<int64_t>(5000));
    EXPECT_EQ(card->readout()->content().detail, QStringLiteral("2 receipts"));
    card->select(2);
    EXPECT_EQ(card->readout()->content().headline, formatDayKey(QStringLiteral("2027-05-06"), QStringLiteral("en")));
    // A selected day without revenue shows an amount of 0, which is not the same as no amount, the
    // state of the empty card below.
    EXPECT_EQ(card->readout()->content().amountMinor, std::optional<int64_t>(0));
    EXPECT_EQ(card->readout()->content().detail, QStringLiteral("1 receipt"));
    EXPECT_EQ(card->chart()->selected(), std::optional<int>(2));
    // Clearing the selection brings the readout back to the best day.
    card->select(std::nullopt);
    EXPECT_TRUE(card->readout()->content().headline.startsWith(QStringLiteral("Best day")));

    auto* empty = new DayRevenueCard(
        { .days = days({ 0, 0, 0 }), .currencyCode = QStringLiteral("IQD"), .locale = QStringLiteral("en") },
        &stage.window);
    // These days have a receipt each but no revenue, so it is the money that decides whether
    // anything was sold. The scale falls back to the single tick at 1.
    EXPECT_EQ(empty->readout()->content().headline, QStringLiteral("Nothing was sold in this period."));
    EXPECT_FALSE(empty->readout()->content().amountMinor);
    EXPECT_EQ(empty->chart()->tickLabels(), (std::vector<QString> { QStringLiteral("1") }));
}

TEST(HourRevenueCard, HoursWithBusiness)
{
    // All 24 hours are present and numbered, and only the receipt count marks an hour as busy. The
    // revenue is not set, so `visibleHours` has to go by receipts.
    const auto hours = [](std::vector<int> busy) {
        std::vector<HourBucket> out(24);
        for (int h = 0; h < 24; ++h)
            out[size_t(h)].hour = h;
        for (int h : busy)
            out[size_t(h)].orders = 1;
        return out;
    };
    // At least eight hours are shown. Around 10 that is three before and four after, 7 to 14; at
    // the ends of the day the span is shifted and not cut, so 23 gives 16 to 23. A longer day
    // keeps its own limits, and a day without receipts shows all 24 hours.
    struct Case {
        const char* name;
        std::vector<int> busy;
        int first;
        int last;
    } cases[] = {
        { "only ten o'clock", { 10 }, 7, 14 },
        { "only the last hour", { 23 }, 16, 23 },
        { "the first hour", { 0 }, 0, 7 },
        { "a long day", { 8, 21 }, 8, 21 },
        { "nothing all day", {}, 0, 23 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HourBucket> shown = visibleHours(hours(c.busy));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().hour, c.first);
        EXPECT_EQ(shown.back().hour, c.last);
    }
    // Of equal values the first one wins, here index 2. When no column is above zero there is no
    // best one.
    EXPECT_EQ(bestColumn({ 0, 5, 9, 9, 2 }), std::optional<int>(2));
    EXPECT_EQ(bestColumn({ 0, 0 }), std::nullopt);
}

TEST(NoteBox, ToneAndForm)
{
    Stage stage;
    // No icon is given here, so the box has to take the one that belongs to its tone. The quiet
    // one below brings its own, which has to win over the tone's.
    auto* boxed = new NoteBox(
        { .text = QStringLiteral("Syncing needs your attention"), .tone = ui::StatusTone::warn }, &stage.window);
    auto* quiet = new NoteBox({ .text = QStringLiteral("Only the store owner sees profit and margin."),
                                  .tone = ui::StatusTone::info,
                                  .icon = 0xE0F9,
                                  .quiet = true },
        &stage.window);
    EXPECT_EQ(boxed->icon(), ui::statusToneIcon(ui::StatusTone::warn)) << "the tone's own icon";
    EXPECT_EQ(quiet->icon(), char32_t(0xE0F9));
    const ui::TarlexPalette& p = ui::paletteOf(&stage.window);
    // The boxed note uses the normal text colour even for a warning, and the quiet form mutes the
    // text.
    EXPECT_EQ(boxed->textLabel()->palette().color(QPalette::WindowText), p.foreground);
    EXPECT_EQ(quiet->textLabel()->palette().color(QPalette::WindowText), p.mutedForeground);
}

TEST(DayRevenueCard, GrabsInArabicAndEnglish)
{
    for (const char* tag : { "ar", "en" }) {
        SCOPED_TRACE(tag);
        Stage stage(tag, 640);
        auto* card = new DayRevenueCard({ .days = days({ 12000, 54000, 0, 31000, 8000, 0, 47000 }),
                                            .currencyCode = QStringLiteral("IQD"),
                                            .locale = QString::fromLatin1(tag) },
            &stage.window);
        stage.column->addWidget(card);
        stage.column->addStretch(1);
        stage.show();
        // Picks the fourth day, 31000, which is not the best one, so the picture shows a real
        // selection and not the default readout.
        card->select(3);
        // Lets the selection be painted before the window is grabbed.
        tarlex::test::drainEvents();
        // The check is only that the grab returns something that is not empty. No pixels are
        // compared, so a change in the look does not fail this test.
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(
            stage.window, QStringLiteral("day_revenue_card_%1").arg(QString::fromLatin1(tag)))
                         .isEmpty());
    }
}

} // namespace

} // namespace report_figures_test
