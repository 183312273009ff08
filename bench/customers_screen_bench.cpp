// The customers screen over a large store: 20,000 customers and 200,000 ledger entries. It
// times the screen's open (construction to the first page of rows on screen) and one search
// keystroke after the pause (the query applied to the rows of the new page on screen), each
// the best of a few runs, with the debt book and the counts loading beside it.
//
//     customers_screen_bench [customers=20000] [entries=200000] [runs=5]
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/repo_indexes.h"
#include "data/sync/session_actor.h"
#include "features/customers/view/customers_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

using namespace tarlex;

namespace {

constexpr int64_t kBenchDay = 86'400'000;

QString benchCustomerId(int64_t n)
{
    return QStringLiteral("c%1").arg(n, 6, 10, QLatin1Char('0'));
}

void seedScreenStore(AppDatabase& app, int64_t customers, int64_t entries)
{
    Database& db = app.db();
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    db.transaction([&] {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(now - 400 * kBenchDay, QTimeZone::utc());
        insert(db, app.stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), at));
        insert(db, app.currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
        StoreCurrenciesCompanion primary
            = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("IQD"));
        primary.isPrimary = true;
        primary.isActive = true;
        insert(db, app.storeCurrencies(), primary);
        MembersCompanion owner = MembersCompanion::insert(
            QStringLiteral("owner"), QStringLiteral("s1"), QStringLiteral("Sara"), QStringLiteral("OWNER"), at);
        owner.isActive = true;
        owner.withoutPin = true;
        insert(db, app.members(), owner);
        const QString c = QStringLiteral(
            "INSERT INTO customers (id, store_id, name, search_text, credit_limit_minor, created_at, updated_at)"
            " VALUES (?, 's1', ?, ?, 0, ?, ?)");
        for (int64_t n = 0; n < customers; ++n) {
            const QString name = QStringLiteral("Kunde %1").arg(n);
            db.execute(
                c, { benchCustomerId(n), name, name.toLower(), now - 400 * kBenchDay + n, now - 400 * kBenchDay + n });
        }
        const QString l = QStringLiteral(
            "INSERT INTO customer_ledger_entries (id, store_id, customer_id, type_key, currency_code, amount_minor,"
            " created_at) VALUES (?, 's1', ?, ?, 'IQD', ?, ?)");
        for (int64_t n = 0; n < entries; ++n) {
            const bool payment = n % 3 == 2;
            db.execute(l,
                { QStringLiteral("e%1").arg(n, 8, 10, QLatin1Char('0')), benchCustomerId(n % customers),
                    payment ? QStringLiteral("PAYMENT") : QStringLiteral("CHARGE"),
                    payment ? int64_t(-4000) : int64_t(5000), now - 365 * kBenchDay + n * 60'000 });
        }
    });
    ensureRepositoryIndexes(app);
    db.execute(QStringLiteral("ANALYZE"));
}

// Runs events until `done` holds; the milliseconds it took.
double until(const QElapsedTimer& timer, const std::function<bool()>& done)
{
    while (!done() && timer.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::registerTarlexFonts();
    const int64_t customers = argc > 1 ? std::atoll(argv[1]) : 20'000;
    const int64_t entries = argc > 2 ? std::atoll(argv[2]) : 200'000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("customers.sqlite"));
    {
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        seedScreenStore(*app, customers, entries);
    }
    state::ProviderContainer container({ databasePathProvider.overrideWithValue(path) });
    container.read(kvRepositoryProvider)->appMode().set(QStringLiteral("offline"));
    container.notifier(app_state::sessionProvider).configure(QStringLiteral("offline"), QStringLiteral("s1"));
    container.notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    container.read(sessionActorProvider)->set(QStringLiteral("owner"));

    QWidget window;
    const AppLocale locale = AppLocale::fromTag(QStringLiteral("en"));
    new LocalizationScope(lookupAppLocalizations(locale), &window);
    ui::applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    ui::setReduceMotion(window, true);
    window.resize(1280, 900);
    window.show();

    double bestOpen = 1e18;
    double bestSearch = 1e18;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer open;
        open.start();
        auto* screen = new customers::CustomersScreen(container, nullptr, &window);
        screen->resize(window.size());
        screen->show();
        const double opened
            = until(open, [&] { return screen->findChild<QWidget*>(QStringLiteral("customer-c000000")); });
        bestOpen = std::min(bestOpen, opened);
        const QString wanted = QStringLiteral("customer-") + benchCustomerId(12345 - run);
        QElapsedTimer search;
        search.start();
        screen->setQuery(QStringLiteral("Kunde %1").arg(12345 - run));
        const double searched = until(search, [&] {
            QWidget* row = screen->findChild<QWidget*>(wanted);
            return row && row->isVisibleTo(screen);
        });
        bestSearch = std::min(bestSearch, searched);
        std::printf("run %d: open %.1f ms, search keystroke %.1f ms\n", run + 1, opened, searched);
        delete screen;
        QApplication::processEvents();
    }
    std::printf("customers screen, %lld customers: open %.1f ms, search to new rows %.1f ms (best of %d)\n",
        static_cast<long long>(customers), bestOpen, bestSearch, runs);
    return 0;
}
