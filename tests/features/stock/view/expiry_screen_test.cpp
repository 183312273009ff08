#include "../../routed_screens.h"
#include "../stock_window.h"

#include "app_state/router/router.h"
#include "features/stock/flow/stock_flow.h"
#include "features/stock/state/expiry_data.h"
#include "features/stock/state/stock_ports.h"
#include "features/stock/view/expiry_list.h"
#include "features/stock/view/expiry_screen.h"
#include "ui/container_scope.h"
#include "ui/controls/page_layout.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/theme_scope.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tarlex::stock {
namespace expiry_screen_test {
namespace {

using stock_window::StockWindow;

const std::optional<QString> none;

// On the 7th of March: soap expired on the 4th, rice expires today, milk in June.
void seedLots(StockWindow& w)
{
    w.stock().receiveStock(
        2000, QStringLiteral("2026-03-04"), QStringLiteral("L-9"), none, QStringLiteral("p-soap"), none);
    w.stock().receiveStock(1500, QStringLiteral("2026-03-07"), none, none, QStringLiteral("p-rice"), none);
    w.stock().receiveStock(24000, QStringLiteral("2026-06-30"), none, none, QStringLiteral("p-milk"), none);
}

struct ScreenWindow : StockWindow {
    explicit ScreenWindow(
        const char* role = "OWNER", const char* locale = "en", bool seed = true, app_state::Router* router = nullptr)
        : StockWindow(role, locale)
    {
        if (seed) {
            // Seeding needs a member allowed to write.
            if (QByteArray(role) == "OWNER")
                seedLots(*this);
        }
        screen = show(new ExpiryScreen(*container, router, &window));
        waitForData();
    }
    void waitForData()
    {
        test::processEventsUntil(
            [this] {
                const auto data = container->read(expiryDataProvider);
                return data.hasValue();
            },
            5000);
        settle();
        settle();
    }
    int tile(const char* name) const
    {
        auto* tile = find(QString::fromLatin1(name));
        if (!tile)
            return -1;
        return tile->findChild<QLabel*>(QStringLiteral("tile-count"))->text().toInt();
    }
    // The list's row of a lot, -1 when it is not listed.
    int row(const QString& lotId) const { return screen->model().rowOf(lotId); }
    QVariant role(const QString& lotId, int role) const
    {
        const ExpiryListModel& model = screen->model();
        return model.data(model.index(row(lotId)), role);
    }
    ui::AdaptiveListView* list() const { return screen->listView(); }
    // Clicks the middle of a hit area of the lot's row, as the pointer would.
    void clickRow(const QString& lotId, bool writeOff)
    {
        ui::AdaptiveListView* view = list();
        ASSERT_NE(view, nullptr);
        const int at = row(lotId);
        ASSERT_GE(at, 0);
        const QRect area = writeOff ? expiryWriteOffRect(*view, at) : expiryOpenRect(*view, at);
        ASSERT_FALSE(area.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
        settle();
        settle();
    }
    QWidget* newestNamed(const QString& name) const
    {
        const QList<QWidget*> all = window.findChildren<QWidget*>(name);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisibleTo(&window))
                return *it;
        return nullptr;
    }
    QString lotOf(const QString& productId) { return lots(productId).front().id; }

    ExpiryScreen* screen = nullptr;
};

TEST(ExpiryScreen, TilesRowsBadgesAndRights)
{
    ScreenWindow w;
    EXPECT_EQ(w.tile("expiry-tile-expired"), 1);
    EXPECT_EQ(w.tile("expiry-tile-week"), 1);
    EXPECT_EQ(w.tile("expiry-tile-month"), 0);
    const QString soap = w.lotOf(QStringLiteral("p-soap"));
    const QString rice = w.lotOf(QStringLiteral("p-rice"));
    const QString milk = w.lotOf(QStringLiteral("p-milk"));
    struct Case {
        QString lot;
        const char* badge;
        ui::StatusTone tone;
        bool writeOff;
    };
    const Case cases[] = {
        { soap, "expired 3 days ago", ui::StatusTone::danger, true },
        { rice, "expires today", ui::StatusTone::warn, false },
        { milk, "115 days left", ui::StatusTone::pending, false },
    };
    // The soonest day first.
    EXPECT_EQ(w.row(soap), 0);
    EXPECT_EQ(w.row(rice), 1);
    EXPECT_EQ(w.row(milk), 2);
    ASSERT_NE(w.list(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badge);
        ASSERT_GE(w.row(c.lot), 0);
        EXPECT_EQ(w.role(c.lot, BadgeRole).toString(), QLatin1String(c.badge));
        EXPECT_EQ(w.role(c.lot, ToneRole).toInt(), static_cast<int>(c.tone));
        EXPECT_EQ(w.role(c.lot, WriteOffRole).toBool(), c.writeOff);
        EXPECT_EQ(expiryWriteOffRect(*w.list(), w.row(c.lot)).isEmpty(), !c.writeOff);
        EXPECT_EQ(w.role(c.lot, ValueRole).toString(), QString()); // no cost
        EXPECT_TRUE(w.role(c.lot, TappableRole).toBool()); // the owner may open the product
        // A screen reader reads the name and the badge.
        const QString spoken = w.role(c.lot, Qt::AccessibleTextRole).toString();
        EXPECT_TRUE(spoken.contains(QLatin1String(c.badge))) << spoken.toStdString();
    }
    EXPECT_EQ(w.role(soap, NameRole).toString(), u"Item p-soap");
    EXPECT_EQ(w.role(soap, DayRole).toString(), u"04.03.2026");
    EXPECT_EQ(w.role(soap, LotNumberRole).toString(), u"Lot number L-9");
    EXPECT_EQ(w.role(rice, LotNumberRole).toString(), QString());
    EXPECT_EQ(w.role(rice, QuantityRole).toString(),
        QStringLiteral("\u20661.500\u2069 kg")); // weighed: three decimals
    // The write-off stands at the end side under the content.
    const QRect button = expiryWriteOffRect(*w.list(), w.row(soap));
    const QRect open = expiryOpenRect(*w.list(), w.row(soap));
    EXPECT_GT(button.center().x(), w.list()->viewport()->width() / 2);
    EXPECT_GT(button.top(), open.bottom());
    EXPECT_GE(open.height(), 44);
    w.grab(QStringLiteral("expiry_screen_en_wide"));
    w.window.resize(400, 900);
    w.settle();
    EXPECT_EQ(w.newestNamed(QStringLiteral("tile-hint")), nullptr); // hints need 480
    w.grab(QStringLiteral("expiry_screen_en_narrow"));
}

TEST(ExpiryScreen, WritesOffPartThenAllOfAnExpiredLot)
{
    ScreenWindow w;
    QAbstractItemModelTester tester(&w.screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString soap = w.lotOf(QStringLiteral("p-soap"));
    w.clickRow(soap, true);
    auto* qty = w.inSheet<ui::KTextField>(QStringLiteral("writeoff-qty"));
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(qty->text(), u"2");
    struct Case {
        const char* typed;
        const char* error;
    };
    const Case refused[] = {
        { "0", "Enter a quantity above zero." },
        { "3", "Enter a quantity above 0, up to 2" },
        { "1.5", "Enter a whole number." },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        qty->lineEdit()->selectAll();
        QTest::keyClicks(qty->lineEdit(), QString::fromLatin1(c.typed));
        w.click(w.inSheet<QWidget>(QStringLiteral("writeoff-submit")));
        EXPECT_EQ(qty->errorShown(), QLatin1String(c.error));
    }
    qty->lineEdit()->selectAll();
    QTest::keyClicks(qty->lineEdit(), QStringLiteral("1"));
    w.click(w.inSheet<QWidget>(QStringLiteral("writeoff-submit")));
    EXPECT_EQ(w.notice(), u"Booked as thrown away");
    w.waitForData();
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            w.settle();
            return w.role(soap, QuantityRole).toString() == QStringLiteral("\u20661\u2069 pcs") && w.sheetCount() == 0;
        },
        5000));
    EXPECT_EQ(w.movements(QStringLiteral("p-soap")).back().qtyDeltaMilli, -1000);

    w.clickRow(soap, true);
    w.click(w.inSheet<QWidget>(QStringLiteral("writeoff-submit")));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            w.settle();
            return w.row(soap) < 0;
        },
        5000));
    EXPECT_EQ(w.tile("expiry-tile-expired"), 0);
}

// The program's window holds no provider container of its own, as the test window does: the
// write-off sheet still opens from the screen, inside the screen's providers.
TEST(ExpiryScreen, TheWriteOffOpensInAWindowWithoutProvidersOfItsOwn)
{
    ScreenWindow w;
    delete w.window.findChild<ui::ContainerScope*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(ui::containerScopeOf(&w.window), nullptr);
    const QString soap = w.lotOf(QStringLiteral("p-soap"));
    w.clickRow(soap, true);
    auto* qty = w.inSheet<ui::KTextField>(QStringLiteral("writeoff-qty"));
    ASSERT_NE(qty, nullptr);
    qty->lineEdit()->selectAll();
    QTest::keyClicks(qty->lineEdit(), QStringLiteral("2"));
    w.click(w.inSheet<QWidget>(QStringLiteral("writeoff-submit")));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            w.settle();
            return w.row(soap) < 0;
        },
        5000));
    EXPECT_EQ(w.tile("expiry-tile-expired"), 0);
}

TEST(ExpiryScreen, CashierEmptyStateAndArabicGrabs)
{
    {
        ScreenWindow cashier("CASHIER", "en", false);
        EXPECT_NE(cashier.newestNamed(QStringLiteral("expiry-empty")), nullptr);
    }
    {
        StockWindow owner;
        seedLots(owner);
        auto& session = owner.container->notifier(app_state::sessionProvider);
        session.unlock({ QStringLiteral("m-cash"), QStringLiteral("Sara"), QStringLiteral("CASHIER") });
        auto* screen = owner.show(new ExpiryScreen(*owner.container, nullptr, &owner.window));
        test::processEventsUntil([&] { return owner.container->read(expiryDataProvider).hasValue(); }, 5000);
        owner.settle();
        owner.settle();
        const QString soap = owner.lots(QStringLiteral("p-soap")).front().id;
        const ExpiryListModel& model = screen->model();
        const int row = model.rowOf(soap);
        ASSERT_GE(row, 0);
        EXPECT_FALSE(model.data(model.index(row), WriteOffRole).toBool());
        ASSERT_NE(screen->listView(), nullptr);
        EXPECT_TRUE(expiryWriteOffRect(*screen->listView(), row).isEmpty());
        // Where the button would stand, a press opens nothing.
        const QRect card = screen->listView()->visualRect(model.index(row));
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, card.bottomRight() - QPoint(40, 20));
        owner.settle();
        EXPECT_EQ(owner.sheetCount(), 0);
    }
    for (const QSize size : { QSize(1100, 900), QSize(420, 860) }) {
        ScreenWindow ar("OWNER", "ar");
        ar.window.resize(size);
        ar.settle();
        // Right to left the write-off stands at the left, the end side.
        const QString soap = ar.lotOf(QStringLiteral("p-soap"));
        const QRect button = expiryWriteOffRect(*ar.list(), ar.row(soap));
        EXPECT_LT(button.center().x(), ar.list()->viewport()->width() / 2);
        // The name stands at the start, the right: its first line has ink right of the middle.
        const QRect card = ar.list()->visualRect(ar.list()->model()->index(ar.row(soap), 0));
        const QImage shot = ar.list()->viewport()->grab().toImage();
        const QColor ink = ui::themeOf(ar.list()).palette().cardForeground;
        bool inkRight = false;
        for (int y = card.top() + 12; y < card.top() + 34 && !inkRight; ++y) {
            for (int x = card.center().x() + 20; x < card.right() - 8 && !inkRight; ++x) {
                const QColor c = shot.pixelColor(int(x * shot.devicePixelRatio()), int(y * shot.devicePixelRatio()));
                inkRight = std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green())
                        + std::abs(c.blue() - ink.blue())
                    < 60;
            }
        }
        EXPECT_TRUE(inkRight) << "the name is not at the right";
        ar.grab(QStringLiteral("expiry_screen_ar_%1").arg(size.width()));
    }
}

TEST(ExpiryScreen, RowsOpenTheirProductAndTheEmptyStateLeadsToTheProducts)
{
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/expiry")));
    ScreenWindow w("OWNER", "en", true, &router);
    const QString rice = w.lotOf(QStringLiteral("p-rice"));
    w.clickRow(rice, false);
    EXPECT_EQ(router.currentLocation().toString(), u"/products/p-rice");
    EXPECT_EQ(w.sheetCount(), 0);
    // The keyboard opens the current row.
    router.go(QStringLiteral("/expiry"));
    ui::AdaptiveListView* list = w.list();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    list->setCurrentIndex(w.screen->model().index(w.row(w.lotOf(QStringLiteral("p-milk")))));
    QTest::keyClick(list, Qt::Key_Return);
    w.settle();
    EXPECT_EQ(router.currentLocation().toString(), u"/products/p-milk");
    // Delete offers the write-off of the current row, where the row offers one.
    router.go(QStringLiteral("/expiry"));
    list = w.list();
    ASSERT_NE(list, nullptr);
    int withWriteOff = -1;
    for (int row = 0; row < w.screen->model().rowCount(); ++row) {
        if (w.screen->model().itemAt(row)->writeOff) {
            withWriteOff = row;
            break;
        }
    }
    ASSERT_GE(withWriteOff, 0);
    list->setFocus();
    list->setCurrentIndex(w.screen->model().index(withWriteOff));
    QTest::keyClick(list, Qt::Key_Delete);
    w.settle();
    EXPECT_EQ(w.sheetCount(), 1);
    EXPECT_EQ(router.currentLocation().toString(), u"/expiry");

    app_state::Router empty({}, app_state::Location::parse(QStringLiteral("/expiry")));
    ScreenWindow none("OWNER", "en", false, &empty);
    auto* state = qobject_cast<ui::EmptyState*>(none.newestNamed(QStringLiteral("expiry-empty")));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(none.screen->listView(), nullptr);
    ASSERT_NE(state->actionButton(), nullptr);
    none.click(state->actionButton());
    EXPECT_EQ(empty.currentLocation().toString(), u"/products");
    EXPECT_FALSE(empty.canPop()); // replaced, not pushed
}

TEST(ExpiryScreen, AWriteOffElsewhereKeepsTheListTheCurrentRowAndTheKeys)
{
    ScreenWindow w;
    const QPointer<ui::AdaptiveListView> list = w.list();
    ASSERT_NE(list, nullptr);
    QAbstractItemModelTester tester(&w.screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString soap = w.lotOf(QStringLiteral("p-soap"));
    const QString milk = w.lotOf(QStringLiteral("p-milk"));
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    w.settle();
    ASSERT_EQ(list->currentIndex().row(), w.row(milk));
    // Another screen books the whole expired soap as thrown away: its row, above the current
    // one, goes, and the tiles count one expired lot less.
    StockFlow(stockPorts(*w.container)).writeOffLot(soap, 2000);
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            w.settle();
            return w.row(soap) < 0;
        },
        5000));
    w.settle();
    ASSERT_EQ(w.list(), list.data()) << "the same list";
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex().row(), w.row(milk)) << "the current row stays on the milk";
    EXPECT_EQ(QApplication::focusWidget(), list.data()) << "the list keeps the keys";
    EXPECT_EQ(w.tile("expiry-tile-expired"), 0);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), w.row(w.lotOf(QStringLiteral("p-rice"))));
}

// Three thousand dated lots, each of its own product, written as the sync leaves them.
void seedManyLots(AppDatabase& app)
{
    stock_window::seedStock(app);
    app.db().transaction([&] {
        for (int i = 0; i < 3000; ++i) {
            const QString id = QStringLiteral("p-bulk-%1").arg(i, 4, 10, QLatin1Char('0'));
            ProductsCompanion product = ProductsCompanion::insert(
                id, QStringLiteral("s1"), stock_window::seededAt(), stock_window::seededAt());
            product.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Bulk ") + id } };
            product.nameSearch = id;
            product.unitKey = QStringLiteral("piece");
            product.stockQtyMilli = 5000;
            product.stockTracked = true;
            insert(app.db(), app.products(), product);
            StockLotsCompanion lot
                = StockLotsCompanion::insert(QStringLiteral("lot-%1").arg(i), id, stock_window::seededAt());
            lot.expiryDate = std::optional<QString>(QStringLiteral("2026-%1-%2")
                                                        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                                        .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
            lot.qtyRemainingMilli = 5000;
            insert(app.db(), app.stockLots(), lot);
        }
    });
}

TEST(ExpiryScreen, ThousandsOfLotsBuildNoWidgetPerRow)
{
    ScreenWindow few;
    ASSERT_EQ(few.screen->model().rowCount(), 3);
    const qsizetype fewWidgets = few.screen->findChildren<QWidget*>().size();

    StockWindow many("OWNER", "en", seedManyLots);
    auto* screen = many.show(new ExpiryScreen(*many.container, nullptr, &many.window));
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->model().rowCount() == 3000; }, 20000));
    many.settle();
    many.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(screen->listView(), nullptr);
    EXPECT_EQ(screen->findChildren<QWidget*>().size(), fewWidgets);
    // The list is as tall as its rows and stands in the page, whose scrolling shows the rest.
    const int last = screen->model().rowCount() - 1;
    EXPECT_GT(screen->listView()->height(), 3000 * 44);
    EXPECT_EQ(screen->listView()->visualRect(screen->model().index(last)).bottom() + 1,
        screen->listView()->viewport()->height());
    EXPECT_EQ(screen->listView()->height(), screen->listView()->heightForWidth(screen->listView()->width()));
    EXPECT_EQ(screen->model().data(screen->model().index(0), DayRole).toString(), u"01.01.2026");
    many.grab(QStringLiteral("expiry_screen_en_many"));
}

// The widths the expiry list is laid out at while it holds rows, as it hears of anything.
class ListWidths final : public QObject {
public:
    ListWidths() { qApp->installEventFilter(this); }
    ~ListWidths() override { qApp->removeEventFilter(this); }
    std::vector<double> widths;

protected:
    bool eventFilter(QObject* watched, QEvent*) override
    {
        auto* list = qobject_cast<ui::AdaptiveListView*>(watched);
        if (list && list->objectName() == u"expiry-list" && list->model() && list->model()->rowCount() > 0)
            widths.push_back(list->listLayout().cellWidth);
        return false;
    }
};

// Opened through the router, the page comes with its loading state and is made again when the
// lots come: the list is made at the width it shows at, and its rows, thousands of them in a
// pharmacy, are laid out there from the first, never at a new widget's 100 pixels first.
TEST(ExpiryScreen, TheRoutedListIsLaidOutAtTheWidthItShowsAtFromItsFirstRows)
{
    StockWindow w;
    seedLots(w);
    test::RoutedScreens routed(QStringLiteral("/expiry"));
    ListWidths seen;
    w.show(routed.makeView(*w.container, w.window));
    auto* screen = routed.top<ExpiryScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->listView() && screen->model().rowCount() == 3; }));
    w.settle();
    ui::AdaptiveListView* list = screen->listView();
    ASSERT_TRUE(list->isVisible());
    ASSERT_FALSE(seen.widths.empty());
    for (const double width : seen.widths)
        EXPECT_EQ(width, list->viewport()->width());
    EXPECT_EQ(list->width(), ui::pageLayoutFor(screen->width()).segmentWidth());
}

// What makes the expiry list measure its rows anew (a change of its style or font) while it
// holds rows, as it hears of anything.
class ListRestyles final : public QObject {
public:
    ListRestyles() { qApp->installEventFilter(this); }
    ~ListRestyles() override { qApp->removeEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = qobject_cast<ui::AdaptiveListView*>(watched);
        if (list && list->objectName() == u"expiry-list" && list->model() && list->model()->rowCount() > 0
            && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange))
            ++seen;
        return false;
    }
};

// Thousands of lots, their rows made on a worker, come to a page that is made again for them:
// the list is put in its place in the page before it holds them, so that they are measured
// once, and not again when the page's column gives the list its style anew.
TEST(ExpiryScreen, TheRoutedListMeasuresThousandsOfRowsOnceWhenTheyCome)
{
    StockWindow w("OWNER", "en", seedManyLots);
    test::RoutedScreens routed(QStringLiteral("/expiry"));
    ListRestyles restyles;
    ListWidths seen;
    w.show(routed.makeView(*w.container, w.window));
    auto* screen = routed.top<ExpiryScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(
        test::processEventsUntil([&] { return screen->listView() && screen->model().rowCount() == 3000; }, 20000));
    w.settle();
    ui::AdaptiveListView* list = screen->listView();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(restyles.seen, 0);
    ASSERT_FALSE(seen.widths.empty());
    for (const double width : seen.widths)
        EXPECT_EQ(width, list->viewport()->width());
    EXPECT_EQ(list->height(), list->heightForWidth(list->width()));
    // The keys walk the rows the list was given when it showed.
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex().row(), 2999);
}

// Rows with nothing at the end side beside the name (no quantity, no value), as the screen does
// not make them: there the widths the sums give land on whole pixels, where the row's own
// measure asks for more room than none, and the widths its name changes lines at still match
// its measure at every width.
TEST(ExpiryScreen, ARowsLinesChangeAtTheWidthsItsOwnMeasureFinds)
{
    ScreenWindow w;
    ASSERT_NE(w.list(), nullptr);
    const ExpiryRowFonts fonts = expiryRowFonts(w.list());
    const QFontMetricsF name(fonts.name);
    const QFontMetricsF value(fonts.value);
    std::vector<ExpiryListItem> items;
    for (const QString& text : { QStringLiteral("A"), QStringLiteral("Paracetamol"), QStringLiteral("Two\nlines"),
             QStringLiteral("Sirup für die Nacht, 200 ml, für Kinder ab zwei Jahren") }) {
        for (const bool writeOff : { false, true }) {
            ExpiryListItem item;
            item.name = text;
            item.writeOff = writeOff;
            item.widths = expiryRowWidths(item, name, value);
            items.push_back(item);
        }
    }
    std::unique_ptr<ExpiryListModel> model = expiryListModel();
    model->resetRows(items);
    ui::AdaptiveListView* list = expiryList(*model, nullptr, std::nullopt, {}, {}, &w.window);
    const auto* delegate = qobject_cast<const ExpiryRowDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    std::vector<double> atOnce(items.size());
    for (int width = 0; width <= 800; ++width) {
        ASSERT_TRUE(delegate->heightsOf(ui::ListForm::rows, *model, 0, int(items.size()), width, atOnce.data()));
        for (int row = 0; row < int(items.size()); ++row)
            ASSERT_EQ(atOnce[size_t(row)], delegate->heightOf(ui::ListForm::rows, model->index(row), width))
                << "row " << row << " at " << width;
    }
    delete list;
}

// Products whose names stand on one line, wrap at narrow widths or at most, break a line of
// their own or are empty, each with one dated lot: the expired ones with their write-off, the
// costed ones with their value.
void seedNamedLots(AppDatabase& app)
{
    stock_window::seedStock(app);
    struct Named {
        const char* id;
        QString name;
        const char* expiry;
        int64_t costMinor;
    };
    const Named named[] = {
        { "p-tea", QStringLiteral("Tea"), "2026-03-01", 0 },
        { "p-para", QStringLiteral("Paracetamol 500 mg tablets"), "2026-03-02", 250 },
        { "p-long",
            QStringLiteral("Amoxicillin and clavulanic acid 875 mg / 125 mg film-coated tablets, box of twenty"),
            "2026-04-01", 1200 },
        { "p-break", QStringLiteral("Eye drops\nfor the night"), "2026-03-03", 0 },
        { "p-none", QString(), "2026-05-01", 0 },
        { "p-ar", QStringLiteral("شراب السعال للأطفال بنكهة الفراولة"), "2026-06-01", 900 },
    };
    app.db().transaction([&] {
        for (const Named& product : named) {
            const QString id = QString::fromLatin1(product.id);
            ProductsCompanion row = ProductsCompanion::insert(
                id, QStringLiteral("s1"), stock_window::seededAt(), stock_window::seededAt());
            row.nameI18n
                = product.name.isEmpty() ? LocalizedText {} : LocalizedText { { QStringLiteral("en"), product.name } };
            row.nameSearch = id;
            row.unitKey = QStringLiteral("piece");
            row.stockQtyMilli = 120000;
            row.stockTracked = true;
            insert(app.db(), app.products(), row);
            StockLotsCompanion lot
                = StockLotsCompanion::insert(QStringLiteral("lot-") + id, id, stock_window::seededAt());
            lot.expiryDate = std::optional<QString>(QString::fromLatin1(product.expiry));
            lot.qtyRemainingMilli = 120000;
            if (product.costMinor > 0)
                lot.costMinor = std::optional<int64_t>(product.costMinor);
            insert(app.db(), app.stockLots(), lot);
        }
    });
}

// The page asks for the list's height at widths it never lays the rows out at, which the
// delegate answers from the rows' kinds and the widths their names change lines at: at every
// width the same as each row measured on its own, and again once a row changes in place.
TEST(ExpiryScreen, TheListsHeightAtAnyWidthIsThatOfItsRowsMeasuredEach)
{
    StockWindow w("OWNER", "en", seedNamedLots);
    auto* screen = w.show(new ExpiryScreen(*w.container, nullptr, &w.window));
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->model().rowCount() == 6; }, 5000));
    w.settle();
    ui::AdaptiveListView* list = screen->listView();
    ASSERT_NE(list, nullptr);
    const auto* delegate = qobject_cast<const ExpiryRowDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const ExpiryListModel& model = screen->model();
    ASSERT_EQ(list->width(), list->viewport()->width()); // no frame or margins around the rows
    const auto rowsAt = [&](int width) {
        double sum = 0;
        for (int row = 0; row < model.rowCount(); ++row)
            sum += delegate->heightOf(ui::ListForm::rows, model.index(row), width);
        return sum;
    };
    const auto heightsHold = [&] {
        const int rows = model.rowCount();
        // The room above the first row and under the last.
        const double around = list->contentHeight() - rowsAt(list->viewport()->width());
        std::vector<double> atOnce(static_cast<size_t>(rows));
        const double wide = rowsAt(1400);
        int twoLines = 0;
        for (int width = 0; width <= 1400; ++width) {
            ASSERT_TRUE(delegate->heightsOf(ui::ListForm::rows, model, 0, rows, width, atOnce.data()));
            for (int row = 0; row < rows; ++row) {
                const double each = delegate->heightOf(ui::ListForm::rows, model.index(row), width);
                ASSERT_EQ(atOnce[size_t(row)], each) << "row " << row << " at " << width;
            }
            const double sum = rowsAt(width);
            ASSERT_EQ(delegate->heightsSum(ui::ListForm::rows, model, rows, width), sum) << width;
            ASSERT_EQ(list->heightForWidth(width), int(std::ceil(around + sum))) << width;
            twoLines += sum > wide ? 1 : 0;
        }
        // The names did wrap at some of the widths.
        EXPECT_GT(twoLines, 100);
    };
    {
        SCOPED_TRACE("as shown");
        heightsHold();
    }
    // Most of a lot thrown away elsewhere: its quantity, narrower, leaves its name more room.
    const int para = model.rowOf(QStringLiteral("lot-p-para"));
    ASSERT_GE(para, 0);
    const QString before = model.data(model.index(para), QuantityRole).toString();
    StockFlow(stockPorts(*w.container)).writeOffLot(QStringLiteral("lot-p-para"), 119000);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return model.data(model.index(para), QuantityRole).toString() != before; }, 5000));
    w.settle();
    {
        SCOPED_TRACE("after the write-off");
        heightsHold();
    }
}

} // namespace
} // namespace expiry_screen_test
} // namespace tarlex::stock
