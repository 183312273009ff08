// The font engines one long session of the program makes, in the program as main() builds it
// (host::Program) over a sample supermarket, offscreen in its window: the owner signed in, the
// till with a cart, a few back-office screens and the start guide, each
// visited in every language the program speaks (Arabic, Kurdish in both scripts, English,
// German), the language switched while a page is open and the window made smaller and larger
// again on the way.
//
// Qt keeps font engines in one cache per thread; once it holds 256 of them and more than 8 MB
// it trims, and an engine trimmed is matched against the font database and loaded again at
// its next use. The cache itself is private to Qt: what is counted here is what Qt writes
// under its logging category qt.text.font.match (a run of Qt's own, not ours):
//   - matches: each walk of the font database for a request that the cache did not hold
//     (QFontDatabasePrivate::match), with the request's family, pixel size, weight and style;
//     the first match of a request is an engine made, a later one an engine made again;
//   - matched again: a request matched after it was matched before. A request that is drawn in
//     both scripts (Latin and Arabic) is matched once for each, so up to one repeat a request
//     may be a second script and not a reload; "more than twice" counts only sure reloads;
//   - level-one hits: a font whose engine the cache still held after its own entry was gone.
// Engines alive at a time are not visible from outside Qt; the distinct requests are an upper
// bound of the engines the session needs at once.
//
//     font_engines_bench [rounds=2] [table=30]
#include "app_state/preferences/preferences.h"
#include "app_state/router/router.h"
#include "app_state/session/unlock.h"
#include "core/security/pin_hash.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/demo/demo_assets.h"
#include "data/demo/demo_seeder.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/onboarding_repository.h"
#include "host/app_root.h"
#include "host/program.h"
#include "program_bench.h"
#include "screen_bench.h"
#include "ui/catalogue.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

using namespace tarlex;

namespace {

// What Qt's font matching wrote since the bench began counting.
struct FontCount {
    long matches = 0;
    long levelOneHits = 0;
    // Per request (family, pixel size, weight, style, script as Qt names them): its matches.
    std::map<QString, long> requests;

    long matchedAgain() const
    {
        long again = 0;
        for (const auto& [request, times] : requests)
            again += times - 1;
        return again;
    }
    long matchedMoreThanTwice() const
    {
        long again = 0;
        for (const auto& [request, times] : requests)
            again += std::max(0L, times - 2);
        return again;
    }
};

FontCount g_count;
bool g_counting = false;
QtMessageHandler g_previous = nullptr;

// "QFontDatabasePrivate::match" with the request that follows it on the next lines.
const QRegularExpression& requestPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(family: (.*) \[.*\], script: (\d+).*weight: (\d+), style: (\d+).*pixelSize: ([0-9.e+-]+))"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && std::strcmp(context.category, "qt.text.font.match") == 0) {
        if (!g_counting)
            return;
        if (message.startsWith(QLatin1String("Cache hit level 1"))) {
            ++g_count.levelOneHits;
        } else if (message.startsWith(QLatin1String("QFontDatabasePrivate::match"))) {
            ++g_count.matches;
            const QRegularExpressionMatch m = requestPattern().match(message);
            if (m.hasMatch()) {
                const QString key = QStringLiteral("%1 | %2 px | weight %3%4 | script %5")
                                        .arg(m.captured(1), -24)
                                        .arg(m.captured(5), 4)
                                        .arg(m.captured(3), 3)
                                        .arg(m.captured(4) == u"0" ? QString() : QStringLiteral(" italic"))
                                        .arg(m.captured(2));
                ++g_count.requests[key];
            }
        }
        return;
    }
    if (g_previous)
        g_previous(type, context, message);
}

// The sample supermarket, its names in Arabic, on a device that last spoke Arabic; its start
// guide done and its contact asked for, as a shop that has been used.
void seedShop(const QString& path)
{
    state::ProviderContainer seeder(
        { databasePathProvider.overrideWithValue(path) }, { .scheduler = [](std::function<void()>) {} });
    std::optional<DemoSeedResult> made;
    seedDemo(
        seeder.read(appDatabaseProvider), QStringLiteral("SUPERMARKET"), loadDemoCatalogAsset(),
        [](const QString& pin, std::function<void(std::optional<QString>)> done) { done(PinHash::hash(pin)); },
        std::nullopt, QStringLiteral("ar"), seeder.read(appClockProvider),
        [&](std::optional<DemoSeedResult> result, std::exception_ptr) { made = result; });
    if (!made || !made->seeded) {
        std::fprintf(stderr, "the sample shop was not made\n");
        std::exit(1);
    }
    KvRepository& kv = *seeder.read(kvRepositoryProvider);
    kv.write(QStringLiteral("demo.businessType"), QStringLiteral("SUPERMARKET"));
    kv.write(QStringLiteral("demo.contactAsked"), QStringLiteral("1"));
    kv.identity().appMode().set(QStringLiteral("demo"));
    kv.preferences().locale().set(QStringLiteral("ar"));
    finishStartGuide(kv, QDateTime::currentDateTimeUtc());
}

QString firstValue(host::TarlexApp& app, const QString& sql)
{
    AppDatabase& db = *app.container().read(appDatabaseProvider);
    const std::vector<ResultRow> rows = db.db().select(sql);
    if (rows.empty() || rows.front().values().empty())
        return {};
    const QString* text = std::get_if<QString>(&rows.front().values().front());
    return text ? *text : QString();
}

void printStep(const char* step, double ms, const FontCount& before)
{
    std::printf("  %-40s matches %5ld (+%4ld), requests %4zu, matched again %5ld (more than twice %5ld), "
                "level-one hits %5ld, %6.0f ms\n",
        step, g_count.matches, g_count.matches - before.matches, g_count.requests.size(), g_count.matchedAgain(),
        g_count.matchedMoreThanTwice(), g_count.levelOneHits, ms);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    g_previous = qInstallMessageHandler(onMessage);
    bench::LoopTimingApplication application(argc, argv, true);
    host::prepareApplication(application);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=true"));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const int tableRows = argc > 2 ? std::max(0, std::atoi(argv[2])) : 30;

    const QString path = QDir(home.path()).filePath(QStringLiteral("shop.sqlite"));
    seedShop(path);

    host::ProgramOptions options;
    options.screen = [] { return std::optional<QRect>(QRect(0, 0, 1440, 900)); };
    options.overrides.push_back(databasePathProvider.overrideWithValue(path));
    g_counting = true;
    QElapsedTimer whole;
    whole.start();
    {
        host::Program program(std::move(options));
        QWidget& window = program.window();
        window.show();
        host::TarlexApp& app = program.app();
        ui::setReduceMotion(window, true);
        bench::runUntil([&] { return bench::at(app) == QLatin1String("/lock"); }, "the lock screen");
        const QString owner = firstValue(
            app, QStringLiteral("SELECT user_id FROM members WHERE role_key = 'OWNER' AND is_active = 1 LIMIT 1"));
        app_state::unlockMember(app.container(), bench::memberOf(app, owner));
        bench::runUntil([&] { return bench::at(app) != QLatin1String("/lock"); }, "the owner signed in");
        bench::runFor(1000);
        const QString barcode = firstValue(app,
            QStringLiteral("SELECT barcode FROM products WHERE deleted_at IS NULL AND barcode <> '' "
                           "ORDER BY name_search LIMIT 1"));

        std::printf("the session, %d rounds over the languages (Qt's font matching logged)\n", rounds);
        const auto speak = [&](const QString& code) {
            app.container().read(app_state::preferencesProvider)->setLocale(code);
            bench::runUntil(
                [&] { return ui::catalogueOf(&window).localeName() == code; }, "the window speaking the language");
            bench::runFor(300);
        };
        const auto visit = [&](const QString& page) {
            app.router().go(page);
            bench::runUntil([&] { return bench::at(app) == page; }, qPrintable(page), 10'000);
            bench::runFor(300);
        };
        const QStringList languages { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
            QStringLiteral("en"), QStringLiteral("de") };
        const QStringList pages { QStringLiteral("/home"), QStringLiteral("/products"), QStringLiteral("/customers"),
            QStringLiteral("/orders"), QStringLiteral("/reports"), QStringLiteral("/settings"),
            QStringLiteral("/settings/printer"), QStringLiteral("/staff"), QStringLiteral("/start-guide"),
            QStringLiteral("/pos") };
        FontCount lastStep;
        for (int round = 0; round < rounds; ++round) {
            for (const QString& language : languages) {
                const FontCount before = g_count;
                QElapsedTimer step;
                step.start();
                // Switched while the till (the last page of the walk) is open.
                speak(language);
                for (const QString& page : pages)
                    visit(page);
                // A product scanned into the cart, and the window smaller and larger again.
                if (auto* search = window.findChild<QLineEdit*>(QStringLiteral("pos-search"));
                    search && search->isVisible() && !barcode.isEmpty()) {
                    search->setFocus();
                    QTest::keyClicks(search, barcode);
                    QTest::keyClick(search, Qt::Key_Return);
                    bench::runFor(300);
                }
                window.resize(1024, 768);
                bench::runFor(300);
                window.resize(1280, 800);
                bench::runFor(300);
                const QByteArray name = QStringLiteral("round %1, %2").arg(round + 1).arg(language).toUtf8();
                printStep(name.constData(), double(step.nsecsElapsed()) / 1e6, before);
                lastStep = before;
            }
        }
        // What the last step matched: in a session that runs as it should, what it met for
        // the first time; the rest are engines Qt had dropped and loaded again.
        std::printf("\nmatched in the last step\n");
        for (const auto& [request, times] : g_count.requests) {
            const auto was = lastStep.requests.find(request);
            const long before = was == lastStep.requests.end() ? 0 : was->second;
            if (times > before)
                std::printf("  %5ld  %s\n", times - before, qPrintable(request));
        }
    }
    g_counting = false;
    const double wholeMs = double(whole.nsecsElapsed()) / 1e6;

    // The requests by family, and how many pixel sizes each family was asked in.
    std::map<QString, std::pair<long, std::set<QString>>> families;
    static const QRegularExpression sizeOf(QStringLiteral(R"(\| *([0-9.]+) px)"));
    for (const auto& [request, times] : g_count.requests) {
        const QString family = request.section(u'|', 0, 0).trimmed();
        auto& [requests, sizes] = families[family];
        ++requests;
        sizes.insert(sizeOf.match(request).captured(1));
    }
    std::printf("\nrequests by family: distinct requests, distinct pixel sizes\n");
    for (const auto& [family, entry] : families)
        std::printf("  %-28s %4ld requests, %3zu sizes\n", qPrintable(family), entry.first, entry.second.size());

    std::vector<std::pair<QString, long>> byTimes(g_count.requests.begin(), g_count.requests.end());
    std::sort(byTimes.begin(), byTimes.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (tableRows > 0)
        std::printf("\nthe requests matched most often\n");
    for (size_t i = 0; i < byTimes.size() && i < size_t(tableRows); ++i)
        std::printf("  %5ld  %s\n", byTimes[i].second, qPrintable(byTimes[i].first));

    std::printf("\nsummary: %ld font matches, %zu distinct requests (engines made at least once), %ld matched again "
                "(more than twice: %ld), %ld level-one hits; session %.0f ms\n",
        g_count.matches, g_count.requests.size(), g_count.matchedAgain(), g_count.matchedMoreThanTwice(),
        g_count.levelOneHits, wholeMs);
    std::printf("the cache's bound: it trims once it holds 256 entries and more than 8 MB of engines; the distinct "
                "requests stand beside the 256 (ratio %.2f)\n",
        double(g_count.requests.size()) / 256.0);
    return 0;
}
