/*
 * Puts a PosScreen into a window over a seeded database, so that tests can drive it as a cashier
 * would. The constructor writes the rows, signs the cashier in and shows the window still empty;
 * the screen itself comes with the first call of screen(), so rows changed before that are there
 * for its first load. From then on clicks and grabs work on what the window shows at that moment,
 * with the event loop drained around them. Payment requests and navigation are collected in
 * payments and wentTo, which tests read back.
 */
#include "pos_screen_support.h"

#include "app_state/session/app_session.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/repositories/currency_repository.h"
#include "features/pos/flow/payment_flow.h"
#include "features/pos/state/pos_cart_controller.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarlex::test {

namespace {

// A fixed instant in UTC, so the seeded rows carry the same times on every run, whatever the clock
// or the time zone of the machine.
QDateTime seededAt()
{
    return QDateTime::fromMSecsSinceEpoch(1709285400000, QTimeZone::utc());
}

} // namespace

// The seed's store row: in Baghdad's time, shifts off, a supermarket unless the seed asks for
// a restaurant, then the seed's own changes; no store at all when the seed wants none.
void TillScreenWindow::shapeStore(AppDatabase& app)
{
    if (!m_seed.withStore) {
        // The link rows name the store by its id, so they go first; the other order would leave
        // links to a store that is gone.
        remove(app.db(), app.storeCurrencies(), QStringLiteral("\"store_id\" = ?"), { QStringLiteral("s1") });
        remove(app.db(), app.stores(), QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
        return;
    }
    StoresCompanion store;
    store.timezone = QStringLiteral("Asia/Baghdad");
    store.shiftsEnabled = false;
    store.businessTypeKey = m_seed.restaurant ? QStringLiteral("RESTAURANT") : QStringLiteral("SUPERMARKET");
    // Called after the defaults, so a seed can override them: the shift test turns shiftsEnabled
    // on here.
    if (m_seed.store)
        m_seed.store(store);
    update(app.db(), app.stores(), store, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
}

// The callback holds this while the object is still being built: shapeStore may read m_seed,
// declared before m_store, but not the router or the window, declared after it. m_seed.extra is
// given away here and must not be relied on later.
TillScreenWindow::TillScreenWindow(TillScreenSeed seed)
    : m_seed(std::move(seed))
    , m_store(
          nullptr, "offline", [this](AppDatabase& app) { shapeStore(app); }, std::move(m_seed.extra))
{
    AppDatabase& app = m_store.app();
    if (m_seed.withStore) {
        CurrenciesCompanion iqd = CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD"));
        // Without minor units a price is a count of whole dinars: 1500 below is 1500 dinar, not
        // 15.00.
        iqd.minorUnits = 0;
        insert(app.db(), app.currencies(), iqd, InsertMode::insertOrReplace);
        StoreCurrenciesCompanion link = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("IQD"));
        link.isPrimary = true;
        link.displayOrder = 0;
        insert(app.db(), app.storeCurrencies(), link, InsertMode::insertOrReplace);
        insert(app.db(), app.members(),
            MembersCompanion::insert(
                QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Lina"), m_seed.role, seededAt()));
        // The barcodes carry correct check digits, 13 digits long twice and 8 once. For 96385074:
        // 3 * (9 + 3 + 5 + 7) + 6 + 8 + 0 = 86, and the last digit 4 fills that up to 90.
        addProduct(QStringLiteral("p1"), QStringLiteral("Black tea"), 1500, QStringLiteral("4006381333931"));
        addProduct(QStringLiteral("p2"), QStringLiteral("Cake"), 4000, QStringLiteral("5901234123457"));
        addProduct(QStringLiteral("p3"), QStringLiteral("Cola"), 750, QStringLiteral("96385074"));
        if (m_seed.restaurant) {
            insert(app.db(), app.serviceAreas(),
                ServiceAreasCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"), seededAt()));
            insert(app.db(), app.restaurantTables(),
                RestaurantTablesCompanion::insert(
                    QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("5"), seededAt()));
            insert(app.db(), app.restaurantTables(),
                RestaurantTablesCompanion::insert(
                    QStringLiteral("t2"), QStringLiteral("a1"), QStringLiteral("6"), seededAt()));
        }
    }
    // Depends on signIn alone: with withStore false the session still holds c1 although no member
    // row was written, so the screen gets past the lock to "pos-not-found".
    if (m_seed.signIn)
        container()
            .notifier(app_state::sessionProvider)
            .unlock(app_state::SessionUser { QStringLiteral("c1"), QStringLiteral("Lina"), m_seed.role });

    QString start = QStringLiteral("/pos");
    if (m_seed.tableId)
        start += QStringLiteral("?table=") + *m_seed.tableId;
    m_router = std::make_unique<app_state::Router>(app_state::Router::Redirect {}, app_state::Location::parse(start));

    const AppLocale locale = AppLocale::fromTag(m_seed.language);
    new LocalizationScope(lookupAppLocalizations(locale), &m_window);
    ui::applyTheme(m_window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    ui::setReduceMotion(m_window, true);
    m_window.resize(m_seed.size);
    m_window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    // Qt reports the keyboard focus only for a widget of the active window, and tests wait for
    // hasFocus() on the search field.
    QApplication::setActiveWindow(&m_window);
    drainEvents();
}

TillScreenWindow::~TillScreenWindow()
{
    // The widgets go before the container they read; overlays of the window go with them.
    for (QWidget* child : m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // Lets work queued by the deleted widgets run while the container is alive. The members go
    // after this body in reverse order: the window, the router, then the store with its container.
    drainEvents();
}

pos::PosScreen& TillScreenWindow::screen()
{
    if (!m_screen) {
        pos::PosScreen::Options options;
        options.tableId = m_seed.tableId;
        options.router = m_router.get();
        options.adjust = [this](pos::PosDialogs& dialogs, pos::PosNeighbours& neighbours) {
            // A record of the request takes the place of the sheet. The done callback is dropped,
            // so the till never hears of a finished or cancelled payment.
            dialogs.showPaymentSheet = [this](QWidget*, std::shared_ptr<pos::PaymentFlow> flow,
                                           pos::PosDone<SaleResult>) { payments.push_back(flow->request()); };
            // The original go is copied before it is replaced; the new one notes the location and
            // then still navigates.
            auto go = neighbours.go;
            neighbours.go = [this, go](const QString& location) {
                wentTo.push_back(location);
                if (go)
                    go(location);
            };
        };
        m_screen = new pos::PosScreen(container(), std::move(options), &m_window);
        m_screen->setGeometry(m_window.rect());
        m_screen->show();
        // Loads arrive through watched reads at the end of event-loop turns.
        processEventsUntil(
            [this] {
                // Whichever of the four outcomes shows first ends the wait. After 3000 ms the
                // screen is returned all the same, and the test's own checks report what is
                // absent.
                return find(QStringLiteral("pos-layout")) || find(QStringLiteral("pos-locked"))
                    || find(QStringLiteral("pos-not-found")) || find(QStringLiteral("pos-error"));
            },
            3000);
        drainEvents();
    }
    return *m_screen;
}

pos::PosCartPtr TillScreenWindow::cart()
{
    return container().read(pos::posCartProvider);
}

void TillScreenWindow::addProduct(const QString& id, const QString& name, int64_t priceIqd, const QString& barcode)
{
    AppDatabase& app = *container().read(appDatabaseProvider);
    ProductsCompanion row = ProductsCompanion::insert(id, QStringLiteral("s1"), seededAt(), seededAt());
    row.nameI18n
        = LocalizedText { { QStringLiteral("en"), name }, { QStringLiteral("ar"), QStringLiteral("صنف ") + name } };
    // Lowercase and without the Arabic prefix, so typing "co" can match Cola in an Arabic window
    // as well.
    row.nameSearch = name.toLower();
    row.barcode = barcode;
    // Quantities count thousandths: 50'000 is a stock of 50 pieces, and a cart line of one piece
    // holds 1000.
    row.stockQtyMilli = 50'000;
    insert(app.db(), app.products(), row);
    ProductPricesCompanion price = ProductPricesCompanion::insert(id, QStringLiteral("IQD"), seededAt());
    price.sellMinor = priceIqd;
    insert(app.db(), app.productPrices(), price, InsertMode::insertOrReplace);
}

void TillScreenWindow::removeTable(const QString& id)
{
    AppDatabase& app = *container().read(appDatabaseProvider);
    RestaurantTablesCompanion patch {};
    // The row stays in the table and is only marked as deleted, unlike the rows shapeStore removes
    // outright.
    patch.deletedAt = std::optional<QDateTime>(seededAt());
    update(app.db(), app.restaurantTables(), patch, QStringLiteral("id = ?"), { SqlValue(id) });
}

// False means that no visible button has the name. True says only that the click was sent, not
// that the button was enabled or did anything.
bool TillScreenWindow::click(const QString& name)
{
    auto* button = find<QAbstractButton>(name);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    drainEvents();
    return true;
}

void TillScreenWindow::grab(const QString& name)
{
    drainEvents();
    // The language becomes part of the name, as in "till-quiet-chips-ar", so a test that loops
    // over languages does not overwrite its own pictures.
    const QString path = testing::saveScreenGrab(m_window, name + QStringLiteral("-") + m_seed.language);
    EXPECT_FALSE(path.isEmpty()) << "grab " << name.toStdString();
}

} // namespace tarlex::test
