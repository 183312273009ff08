/*
 * Checks a product's stock history from the parsing of the cloud's JSON up to the pixels drawn in
 * the list. The first two tests call the pure functions directly. The screen tests share a seeded
 * store in a real window, whose cloud client talks to a loopback peer, and book local movements
 * before opening the screen. Work in the window finishes through the event loop, so those tests
 * poll with waitFor until the model holds the expected rows and only then assert. The last test
 * reads a screen grab, since the order of sign and figure shows only after text layout.
 */
#include "../stock_window.h"

#include "data/cloud/device_api.h"
#include "data/cloud/http_exchange.h"
#include "features/stock/face/movement_texts.h"
#include "features/stock/state/product_history.h"
#include "features/stock/view/product_history_screen.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/locale_rules.h"
#include "support/http_peer.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include "data/providers/catalog_repository_provider.h"
#include "data/providers/kv_repository_provider.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QNetworkAccessManager>
#include <QScopeGuard>

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace tarlex::stock {
namespace product_history_test {
namespace {

using Json = nlohmann::ordered_json;
using stock_window::StockWindow;

const std::optional<QString> none;

AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// The year is fixed at 2026, so dates here must agree with the "today" text and the JSON times,
// which use the same year.
QDateTime utc(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

TEST(ProductHistory, ReadsCloudEntriesTolerantly)
{
    // Four of the eleven entries survive. A missing or numeric id, a missing or unreadable time, a
    // missing typeKey, a quantity that is not a number and a bare string each cost only their own
    // entry. A missing quantity is different from a bad one: m4 is kept with a change of 0, while
    // m7 with "lots" is dropped.
    const Json entries = Json::parse(R"([
        {"id": "m1", "createdAt": "2026-03-06T10:00:00Z", "typeKey": "SALE", "qtyDelta": -2},
        {"id": "m2", "createdAt": "2026-03-06T10:00:00", "typeKey": "PURCHASE", "qtyDelta": "1.25",
            "note": "from branch", "unitCostMinor": 1500.7, "lotId": null},
        {"id": "m3", "createdAt": "2026-03-06T11:00:00+03:00", "typeKey": "COUNT", "qtyDelta": 0.5},
        {"id": "m4", "createdAt": "2026-03-06T12:00:00Z", "typeKey": "WASTE"},
        "not an object",
        {"createdAt": "2026-03-06T10:00:00Z", "typeKey": "SALE", "qtyDelta": 1},
        {"id": 7, "createdAt": "2026-03-06T10:00:00Z", "typeKey": "SALE", "qtyDelta": 1},
        {"id": "m5", "typeKey": "SALE", "qtyDelta": 1},
        {"id": "m6", "createdAt": "yesterday", "typeKey": "SALE", "qtyDelta": 1},
        {"id": "m7", "createdAt": "2026-03-06T10:00:00Z", "typeKey": "SALE", "qtyDelta": "lots"},
        {"id": "m8", "createdAt": "2026-03-06T10:00:00Z", "qtyDelta": 1}
    ])");
    const std::vector<StockMovementRow> rows = movementsFromServer(entries, QStringLiteral("p-soap"));
    ASSERT_EQ(rows.size(), 4u);
    // Quantities become whole thousandths, from a JSON number or from numeric text: -2 gives -2000
    // and "1.25" gives 1250.
    const std::pair<const char*, int64_t> expected[] = { { "m1", -2000 }, { "m2", 1250 }, { "m3", 500 }, { "m4", 0 } };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, QLatin1String(expected[i].first));
        EXPECT_EQ(rows[i].qtyDeltaMilli, expected[i].second);
        EXPECT_EQ(rows[i].productId, u"p-soap");
        EXPECT_TRUE(rows[i].storeId.isEmpty());
        // Rows read from the cloud carry push state 2. The merge check below relies on this to
        // tell the cloud's form of m1 from the local one, which carries 1.
        EXPECT_EQ(rows[i].pushState, 2);
    }
    // A time without an offset is UTC, whatever the device's zone.
    EXPECT_EQ(rows[1].createdAt, utc(3, 6, 10, 0));
    // An offset in the text is applied: 11:00 at +03:00 is 08:00 UTC.
    EXPECT_EQ(rows[2].createdAt, utc(3, 6, 8, 0));
    EXPECT_EQ(rows[1].note, QStringLiteral("from branch"));
    // The fraction of a minor unit is cut off, not rounded: 1500.7 gives 1500, where rounding
    // would give 1501.
    EXPECT_EQ(rows[1].unitCostMinor, 1500);
    EXPECT_EQ(rows[1].lotId, std::nullopt);
    // An answer that is not an array, whether an object or a string, gives an empty list instead
    // of an error.
    EXPECT_TRUE(movementsFromServer(Json::object(), QStringLiteral("p")).empty());
    EXPECT_TRUE(movementsFromServer(Json("movements"), QStringLiteral("p")).empty());

    // Merged: the cloud's form of a shared movement once, newest first.
    StockMovementRow local;
    // This has the same id as the cloud's m1, so four cloud rows and two local ones merge into
    // five.
    local.id = QStringLiteral("m1");
    local.createdAt = utc(3, 6, 10, 0);
    local.pushState = 1;
    StockMovementRow own;
    own.id = QStringLiteral("l1");
    own.createdAt = utc(3, 7, 9, 0);
    const std::vector<StockMovementRow> merged = mergeMovements(rows, { own, local });
    ASSERT_EQ(merged.size(), 5u);
    // The local l1 is from 7 March and the cloud's rows are from 6 March, so it comes first
    // although it was passed in the second argument.
    EXPECT_EQ(merged[0].id, u"l1");
    EXPECT_EQ(std::count_if(merged.begin(), merged.end(), [](const auto& r) { return r.id == u"m1"; }), 1);
    // Of the two forms of m1, the cloud's wins: its state 2 remains and the local 1 is gone.
    EXPECT_EQ(std::find_if(merged.begin(), merged.end(), [](const auto& r) { return r.id == u"m1"; })->pushState, 2);
}

TEST(ProductHistory, DayHeadingsSignsAndNotes)
{
    const AppLocalizations en = english();
    const ZoneSetting baghdad = QStringLiteral("Asia/Baghdad");
    // Today is passed in as a calendar date, so the labels don't depend on the clock of the
    // machine that runs the test.
    const QString today = QStringLiteral("2026-03-07");
    struct Case {
        QDateTime at;
        const char* label;
    };
    // Baghdad is three hours ahead of UTC, so its 7 March runs from 21:00 UTC on the 6th to 20:59
    // on the 7th. The third case falls at 23:30 on the 5th, two days back, and so gets a written
    // date. The last is 23:59, the final minute of today.
    const Case cases[] = {
        { utc(3, 6, 21, 10), "Today" }, // 00:10 in Baghdad
        { utc(3, 6, 20, 30), "Yesterday" }, // 23:30 the day before
        { utc(3, 5, 20, 30), "05.03.2026" },
        { utc(3, 7, 20, 59), "Today" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(movementDayLabel(en, c.at, baghdad, today), QLatin1String(c.label));
    }
    // The same instant is yesterday in a zone behind UTC.
    EXPECT_EQ(movementDayLabel(en, utc(3, 6, 21, 10), QStringLiteral("America/New_York"), today), u"Yesterday");
    const UnitText units;
    // The text is wrapped in the Unicode left-to-right isolate (U+2066 to U+2069), which keeps the
    // sign before the figure inside right-to-left text. The minus is U+2212, not the ASCII hyphen,
    // and zero takes a plus.
    EXPECT_EQ(signedMovement(en, QStringLiteral("piece"), -2000, units), QStringLiteral("\u2066\u22122\u2069"));
    EXPECT_EQ(signedMovement(en, QStringLiteral("piece"), 0, units), QStringLiteral("\u2066+0\u2069"));
    EXPECT_EQ(signedMovement(en, QStringLiteral("kg"), 1250, units), QStringLiteral("\u2066+1.25\u2069"));
    // Two notes are codes and turn into translated text. Other notes are shown as typed with outer
    // blanks trimmed, and a note of blanks alone counts as no note.
    EXPECT_EQ(movementNoteText(en, QStringLiteral("lotAssigned")), en.expiryNoteLotAssigned());
    EXPECT_EQ(movementNoteText(en, QStringLiteral("lotRemoved")), en.expiryNoteLotRemoved());
    EXPECT_EQ(movementNoteText(en, QStringLiteral("  broken  ")), QStringLiteral("broken"));
    EXPECT_EQ(movementNoteText(en, QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(movementNoteText(en, none), std::nullopt);
}

// The seeded store in Baghdad's time with the stock window's goods, the cloud client pointed
// at the loopback peer.
class PeerWindow : public tarlex::testing::SeededStore {
public:
    // The peer must be listening already, since its address is copied here, and it should outlive
    // the window, so tests declare it first. The override reads the network member only when the
    // provider is first read. That must not happen while SeededStore is being constructed, because
    // members of this class are initialised after the base.
    PeerWindow(test::HttpPeer& peer, const char* mode, const char* role = "OWNER",
        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000), const char* language = "en")
        : SeededStore(
            role, mode, baghdadStock, { deviceApiProvider.overrideWith([this, base = peer.url(), timeout](state::Ref&) {
                return std::make_shared<DeviceApi>(DeviceApiConfig {
                    .baseUrl = base,
                    .network = network,
                    .deviceSecret = [] { return std::optional<QString>(QStringLiteral("secret")); },
                    .recordOffset = [](int64_t) {},
                    .nowMillis = [] { return QDateTime::currentMSecsSinceEpoch(); },
                    .timeout = timeout,
                });
            }) })
    {
        // Container, texts, theme and direction are put on the window before openScreen adds the
        // screen as its child.
        ui::attachContainerScope(window, *container);
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(language));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        window.setLayoutDirection(isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(800, 900);
    }
    // The screen holds a reference to the base's container. Deleting it here, and then draining
    // the events this leaves behind, happens while container, network and window all still exist.
    ~PeerWindow()
    {
        // Only direct children are listed, because deleting one also deletes its descendants. A
        // recursive list would go on to pointers already freed.
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    // Static, because it is handed to the base constructor before this object's own members exist.
    // It moves store s1 to Baghdad's time and then adds the goods.
    static void baghdadStock(AppDatabase& db)
    {
        StoresCompanion zone;
        zone.timezone = QStringLiteral("Asia/Baghdad");
        update(db.db(), db.stores(), zone, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
        stock_window::seedStock(db);
    }

    CatalogRepository& catalog() { return *container->read(catalogRepositoryProvider); }
    StockRepository& stock() { return *container->read(stockRepositoryProvider); }
    // Plain event processing can leave deleteLater objects pending when no outer event loop is
    // running, so their deletion is sent explicitly. The second drain handles what those deletions
    // post in turn.
    void settle()
    {
        test::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::drainEvents();
    }
    // The window owns the screen through its parent pointer. Exposure is checked with EXPECT
    // because googletest's ASSERT macros only work in functions that return void.
    ProductHistoryScreen* openScreen()
    {
        screen = new ProductHistoryScreen(*container, nullptr, QStringLiteral("p-soap"), &window);
        window.layout()->addWidget(screen);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        return screen;
    }
    // Copies the rows the model holds now, headings included. The screen pointer is null until
    // openScreen has run, so call that first.
    std::vector<HistoryLine> lines() const
    {
        std::vector<HistoryLine> all;
        const ui::SharedPages<HistoryLine>& rows = screen->model().rows();
        for (int64_t row = 0; row < rows.size(); ++row)
            all.push_back(rows[row]);
        return all;
    }
    // Leaves out the day headings, so that index 0 is the newest movement and the count is that of
    // movements alone.
    std::vector<HistoryLine> movementLines() const
    {
        std::vector<HistoryLine> rows;
        for (const HistoryLine& line : lines())
            if (!line.heading)
                rows.push_back(line);
        return rows;
    }
    // Settles before each check, so the condition sees the state after pending events and
    // deletions. The result tells whether it came true in time, and callers should assert it.
    bool waitFor(const std::function<bool()>& done)
    {
        return test::processEventsUntil(
            [&] {
                settle();
                return done();
            },
            8000);
    }
    // A missing note counts as not shown. isVisibleTo asks about the note relative to the window,
    // so the answer doesn't hang on whether the window itself is on screen.
    bool offlineShown() const
    {
        auto* note = window.findChild<QWidget*>(QStringLiteral("history-offline"));
        return note && note->isVisibleTo(&window);
    }
    void grab(const QString& name) { testing::saveScreenGrab(window, name); }

    // Declared before the window, and therefore destroyed after it. The client's configuration
    // shares ownership.
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    QWidget window;
    ProductHistoryScreen* screen = nullptr;
};

// Two local movements: one pushed (also in the cloud's answer), one still waiting.
void bookLocal(PeerWindow& w)
{
    w.stock().adjustStock(5000, none, QStringLiteral("p-soap"), QStringLiteral("PURCHASE"), none);
    w.m_wall.set(utc(3, 7, 9, 30));
    w.stock().adjustStock(-2000, QStringLiteral("lotRemoved"), QStringLiteral("p-soap"), QStringLiteral("WASTE"), none);
    // Renames the delivery to the id used in cloudAnswer and marks it as pushed, so the two can be
    // recognised as one movement. The row is found by its quantity, so no other booking here may
    // be 5000.
    w.app().db().execute(QStringLiteral(
        "UPDATE \"stock_movements\" SET \"push_state\" = 1, \"id\" = 'shared' WHERE \"qty_delta_milli\" = 5000"));
}

// Two of the four entries are usable: one entry has a numeric id, another an unreadable time.
// Since "shared" is also stored locally, merging with bookLocal's two movements gives three lines,
// not four.
QByteArray cloudAnswer()
{
    return QByteArrayLiteral(R"({"ok": true, "movements": [
        {"id": "shared", "createdAt": "2026-03-07T09:00:00Z", "typeKey": "PURCHASE", "qtyDelta": 5},
        {"id": "other", "createdAt": "2026-03-06T20:30:00", "typeKey": "SALE", "qtyDelta": -1},
        {"id": 5, "createdAt": "2026-03-06T10:00:00Z", "typeKey": "SALE"},
        {"id": "bad-time", "createdAt": "soon", "typeKey": "SALE", "qtyDelta": 1}
    ]})");
}

TEST(ProductHistoryScreen, LocalModeAsksNothingAndMarksNothing)
{
    test::HttpPeer peer;
    PeerWindow w(peer, "offline");
    bookLocal(w);
    w.openScreen();
    ASSERT_TRUE(w.waitFor([&] { return w.movementLines().size() == 2; }));
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_EQ(w.lines().front().text, u"Today");
    EXPECT_EQ(w.movementLines()[0].label, u"Thrown away");
    EXPECT_EQ(w.movementLines()[0].note, english().expiryNoteLotRemoved());
    EXPECT_TRUE(w.movementLines()[0].negative);
    EXPECT_EQ(w.movementLines()[0].time, u"12:30"); // Baghdad
    // The removal was never pushed, yet it carries no waiting mark here. The cloud test below
    // expects the mark on that same movement.
    for (const HistoryLine& line : w.movementLines())
        EXPECT_FALSE(line.waiting);
    EXPECT_FALSE(w.offlineShown());
}

TEST(ProductHistoryScreen, MergesTheCloudAnswerWithTheLocalMovements)
{
    test::HttpPeer peer;
    peer.answer(test::PeerAnswer::json(200, cloudAnswer()));
    PeerWindow w(peer, "cloud");
    bookLocal(w);
    w.openScreen();
    // The model keeps Qt's rules while the cloud's movements join the local ones.
    QAbstractItemModelTester tester(&w.screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The outcome is kept and asserted later, so that a failure message can report what the cloud
    // provider held and how many requests were made.
    const bool merged = w.waitFor([&] { return w.movementLines().size() == 3; });
    const auto remote = w.container->read(productHistoryRemoteProvider(QStringLiteral("p-soap")));
    ASSERT_TRUE(merged) << w.movementLines().size() << " lines; cloud answered " << remote.hasValue() << " with "
                        << (remote.hasValue() ? remote.value().movements.size() : 0) << " movements, "
                        << peer.requests().size() << " requests";
    const std::vector<test::PeerRequest> asked = peer.requestsTo("/api/v1/products/p-soap/movements");
    // Exactly one request: redrawing and merging must not ask the cloud again.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked.front().query().contains("actorUserId=m-owner"));
    EXPECT_TRUE(asked.front().query().contains("limit=50"));
    const std::vector<HistoryLine> rows = w.movementLines();
    // Newest first: the removal at 09:30, the delivery at 09:00, then the cloud's sale from the
    // evening before.
    EXPECT_EQ(rows[0].label, u"Thrown away");
    EXPECT_TRUE(rows[0].waiting); // never pushed
    EXPECT_EQ(rows[1].movementId, u"shared");
    EXPECT_FALSE(rows[1].waiting);
    // The offsetless cloud time is 20:30 UTC: 23:30 in Baghdad, yesterday.
    EXPECT_EQ(rows[2].movementId, u"other");
    EXPECT_EQ(rows[2].time, u"23:30");
    std::vector<QString> headings;
    for (const HistoryLine& line : w.lines())
        if (line.heading)
            headings.push_back(line.text);
    EXPECT_EQ(headings, (std::vector<QString> { "Today", "Yesterday" }));
    EXPECT_FALSE(w.offlineShown());
    w.grab(QStringLiteral("product_history_en"));
}

TEST(ProductHistoryScreen, FailuresShowTheOwnMovements)
{
    struct Case {
        const char* name;
        test::PeerAnswer answer;
        bool offline;
    };
    test::PeerAnswer silent;
    silent.kind = test::PeerAnswer::Kind::silent;
    test::PeerAnswer dropped;
    dropped.kind = test::PeerAnswer::Kind::close;
    // The offline note stands for a cloud that gave no reply, by time-out or dropped connection. A
    // 500 is a reply, so no note appears, though the local movements are shown in all three cases.
    const Case cases[] = {
        { "time-out", silent, true },
        { "network", dropped, true },
        { "server error", test::PeerAnswer::json(500, "{\"error\":\"boom\"}"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HttpPeer peer;
        peer.answer(c.answer);
        // The short time-out lets the silent case end soon instead of after the default five
        // seconds.
        PeerWindow w(peer, "cloud", "OWNER", std::chrono::milliseconds(300));
        bookLocal(w);
        w.openScreen();
        // A failed request still ends as a value of the provider, not as an error, so hasValue
        // marks the end of all three cases.
        ASSERT_TRUE(w.waitFor(
            [&] { return w.container->read(productHistoryRemoteProvider(QStringLiteral("p-soap"))).hasValue(); }));
        w.settle();
        EXPECT_EQ(w.offlineShown(), c.offline);
        EXPECT_EQ(w.movementLines().size(), 2u);
    }
}

TEST(ProductHistoryScreen, OwnerNoticeEmptyStateAndPaging)
{
    test::HttpPeer peer;
    {
        PeerWindow cashier(peer, "offline", "CASHIER");
        cashier.openScreen();
        EXPECT_NE(cashier.window.findChild<QWidget*>(QStringLiteral("history-owner-only")), nullptr);
        EXPECT_TRUE(cashier.lines().empty());
    }
    PeerWindow w(peer, "offline");
    w.openScreen();
    ASSERT_TRUE(w.waitFor([&] { return w.window.findChild<QWidget*>(QStringLiteral("history-empty")) != nullptr; }));
    // 250 sales: the first page, then more as the list reaches its end.
    for (int i = 0; i < 250; ++i) {
        // Gives the sales distinct times one second apart, from 09:00:00 to 09:04:09, all on one
        // day in Baghdad.
        w.m_wall.set(utc(3, 7, 9, 0).addSecs(i));
        w.stock().adjustStock(-1000, none, QStringLiteral("p-soap"), QStringLiteral("ADJUSTMENT"), none);
    }
    // Only one page is loaded although 250 movements exist. The next wait needs two full pages, so
    // kMovementPage can't exceed 125 unless more sales are booked.
    ASSERT_TRUE(w.waitFor([&] { return w.movementLines().size() == size_t(kMovementPage); }));
    EXPECT_TRUE(w.screen->model().canFetchMore({}));
    w.screen->model().fetchMore({});
    ASSERT_TRUE(w.waitFor([&] { return w.movementLines().size() == size_t(2 * kMovementPage); }));
    // Fetching more widens the window by one page; the rows already loaded stay in the list.
    EXPECT_EQ(w.screen->windowLimit(), 2 * kMovementPage);
}

// The runs of ink of `ink`'s colour across `area`, left to right: for each run of columns that
// hold some, how many rows it spans from its top ink to its bottom ink.
std::vector<int> inkRunHeights(const QImage& image, const QRect& area, const QColor& ink)
{
    // Adds up the differences of the three channels, so partly blended edge pixels still count as
    // ink. With ink (200, 40, 40), a pixel (220, 70, 70) differs by 80 and counts, while white
    // differs by 485 and doesn't.
    const auto near = [&](QColor c) {
        return std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 90;
    };
    std::vector<int> runs;
    int top = -1;
    int bottom = -1;
    // Goes one column past the right edge. The inner loop reads no pixels there, so that column is
    // empty and closes a run that touches the edge.
    for (int x = area.left(); x <= area.right() + 1; ++x) {
        int columnTop = -1;
        int columnBottom = -1;
        for (int y = area.top(); x <= area.right() && y <= area.bottom(); ++y) {
            if (!near(image.pixelColor(x, y)))
                continue;
            if (columnTop < 0)
                columnTop = y;
            columnBottom = y;
        }
        // One column without ink ends a run. If its columns span rows 10 to 12 and 9 to 14, the
        // run covers 9 to 14 and its height is 6.
        if (columnTop >= 0) {
            top = top < 0 ? columnTop : std::min(top, columnTop);
            bottom = std::max(bottom, columnBottom);
        } else if (top >= 0) {
            runs.push_back(bottom - top + 1);
            top = bottom = -1;
        }
    }
    return runs;
}

// A taking from stock reads "−2" in every direction: right to left the minus stands at the
// figure's left, as the till writes a signed count. Arabic read "2−", the sign behind.
TEST(ProductHistoryScreen, ATakingReadsWithItsSignBeforeTheFigureInEveryDirection)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        // As in the program: a painter on the screen takes the application's direction.
        const Qt::LayoutDirection was = QApplication::layoutDirection();
        // The direction belongs to the whole application. The guard puts it back on every way out,
        // including the early return of a failed ASSERT, so later tests aren't drawn mirrored.
        const auto restore = qScopeGuard([was] { QApplication::setLayoutDirection(was); });
        QApplication::setLayoutDirection(
            isRtlLocale(AppLocale::fromTag(QString::fromLatin1(language))) ? Qt::RightToLeft : Qt::LeftToRight);
        test::HttpPeer peer;
        PeerWindow w(peer, "offline", "OWNER", std::chrono::milliseconds(5000), language);
        bookLocal(w);
        w.openScreen();
        ASSERT_TRUE(w.waitFor([&] { return w.movementLines().size() == 2; }));
        w.grab(QStringLiteral("product_history_sign_") + QString::fromLatin1(language));
        QAbstractItemView* list = w.screen->listView();
        ASSERT_NE(list, nullptr);
        // Finds the removal by its negative flag, since the heading also takes up a row. bookLocal
        // books a single negative movement, so one row matches.
        int row = -1;
        for (int i = 0; i < w.screen->model().rowCount({}); ++i) {
            const HistoryLine* line = w.screen->model().itemAt(i);
            if (line && !line->heading && line->negative)
                row = i;
        }
        ASSERT_GE(row, 0);
        const QRect rect = list->visualRect(w.screen->model().index(row, 0));
        ASSERT_FALSE(rect.isEmpty());
        // The viewport is grabbed, not the list, because visualRect gives viewport coordinates.
        const QImage image = list->viewport()->grab().toImage();
        // The rectangle is in logical pixels and the image in device pixels. At a ratio of 2, a
        // left edge of 10 is column 20 of the image.
        const double dpr = image.devicePixelRatio();
        const QRect area(QPoint(int(rect.left() * dpr), int(rect.top() * dpr)),
            QPoint(int(rect.right() * dpr), int(rect.bottom() * dpr)));
        const std::vector<int> runs = inkRunHeights(image, area, ui::themeOf(list).palette().danger);
        // Each glyph set apart by an empty column makes its own run, so this needs a one-digit
        // figure and nothing else in the row in the danger colour.
        ASSERT_EQ(runs.size(), 2u) << "the minus and the figure, in the danger colour";
        // Tells the order by height: a minus 2 pixels high before a digit 14 high passes with 6 <
        // 14. With the sign behind the figure it would be 42 < 2, which fails.
        EXPECT_LT(runs[0] * 3, runs[1]) << "the flat minus at the left, the figure at the right";
    }
}

} // namespace
} // namespace product_history_test
} // namespace tarlex::stock
