// The till's catalog reads on a large catalogue, each beside bare SQLite on the same file in
// the same run:
//   (a) the scan lookup of a code, against the three lookup statements alone and with the
//       detail reads (prices, extra barcodes, stock), prepared once and stepped by hand;
//   (b) a page of 120 for a two-word search, against the bare LIKE statement (every word a
//       LIKE over every row, the stock of every match, the sort) and a bare FTS5 statement
//       (the rows whose text holds every longer word as a trigram phrase, then the same
//       conditions, the stock and the sort);
//   (c) equality: random queries, page by page, against the reference LIKE query.
//
// The catalogue is the benchmarks' seeded one; the search index and then the product page's
// indexes with the movement sums are built once afterwards, as the program builds them after
// the first start of a file that came without them (the scan reads the stock from the sums,
// which every file the program has opened holds). With a folder given, each size's file is
// kept there and used again by the next run.
//
//     catalog_search_bench [sizes=10000,100000] [rounds=15] [bare LIKE rounds=3]
//                          [equality queries=200] [folder] [build]
//
// With "build" last, (d) then drops the search index and times its background build.
#include "catalog_seed.h"
#include "core/search_text.h"
#include "data/db/app_database.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;
using tarlex::bench::Lcg;
using tarlex::bench::seed;

namespace {

struct Spread {
    double median = 0;
    double p90 = 0;
};

Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const auto at
        = [&](double q) { return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))]; };
    return { at(0.5), at(0.9) };
}

template <class F> double timedMs(F&& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

double ratio(double ours, double bare)
{
    return ours / std::max(bare, 1e-9);
}

// ---- (a) the scan, bare -------------------------------------------------------------------

// One statement prepared once, stepped through the C API.
class BareStatement {
public:
    BareStatement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
    }
    ~BareStatement() { sqlite3_finalize(m_stmt); }
    BareStatement(const BareStatement&) = delete;
    BareStatement& operator=(const BareStatement&) = delete;

    // Binds the text, steps through every row reading each column as the row mapping would
    // (text as UTF-8, numbers as integers) and gives the number of rows.
    int run(const QByteArray& text)
    {
        sqlite3_bind_text(m_stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            ++rows;
            for (int i = 0, n = sqlite3_column_count(m_stmt); i < n; ++i) {
                if (sqlite3_column_type(m_stmt, i) == SQLITE_TEXT)
                    m_sink += sqlite3_column_bytes(m_stmt, i) + int(sqlite3_column_text(m_stmt, i)[0]);
                else
                    m_sink += int(sqlite3_column_int64(m_stmt, i));
            }
        }
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return rows;
    }
    // The first column of the first row as text (the product's id); empty when none.
    QByteArray firstText(const QByteArray& text)
    {
        sqlite3_bind_text(m_stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        QByteArray out;
        if (sqlite3_step(m_stmt) == SQLITE_ROW) {
            for (int i = 0, n = sqlite3_column_count(m_stmt); i < n; ++i) {
                if (sqlite3_column_type(m_stmt, i) == SQLITE_TEXT)
                    m_sink += sqlite3_column_bytes(m_stmt, i);
            }
            out = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, 0)));
        }
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return out;
    }
    int sink() const { return m_sink; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_sink = 0;
};

struct BareScan {
    explicit BareScan(sqlite3* db)
        : own(db, "SELECT * FROM products WHERE barcode = ? AND deleted_at IS NULL ORDER BY id LIMIT 1")
        , extra(db,
              "SELECT p.*, b.pack_size_milli FROM product_barcodes AS b JOIN products AS p ON p.id = b.product_id "
              "WHERE b.barcode = ? AND p.deleted_at IS NULL ORDER BY b.product_id LIMIT 1")
        , sku(db, "SELECT * FROM products WHERE sku = ? AND deleted_at IS NULL ORDER BY id LIMIT 1")
        , prices(db, "SELECT * FROM product_prices WHERE product_id = ? ORDER BY currency_code")
        , barcodes(db, "SELECT * FROM product_barcodes WHERE product_id = ? ORDER BY barcode")
        , stock(db,
              "SELECT products.stock_qty_milli + COALESCE((SELECT SUM(qty_delta_milli) FROM stock_movements WHERE "
              "stock_movements.product_id = products.id), 0) FROM products WHERE id = ? LIMIT 1")
    {
    }
    // The product id the code finds, or empty; with `detail` the three detail reads follow.
    QByteArray lookup(const QByteArray& code, bool detail)
    {
        QByteArray id = own.firstText(code);
        if (id.isEmpty())
            id = extra.firstText(code);
        if (id.isEmpty())
            id = sku.firstText(code);
        if (detail && !id.isEmpty()) {
            prices.run(id);
            barcodes.run(id);
            stock.run(id);
        }
        return id;
    }
    BareStatement own, extra, sku, prices, barcodes, stock;
};

void scanBench(AppDatabase& app, int64_t products, int rounds)
{
    CatalogRepository repo(app);
    // Own barcodes, pack barcodes, SKUs and misses spread over the catalogue.
    std::vector<QString> codes;
    for (int i = 0; i < 200; ++i) {
        const int64_t n = 1 + (int64_t(i) * 7919 * 127) % products;
        const int64_t packed = std::max<int64_t>(3, n - n % 3);
        switch (i % 4) {
        case 0:
            codes.push_back(QStringLiteral("62%1").arg(n, 11, 10, QLatin1Char('0')));
            break;
        case 1:
            codes.push_back(QStringLiteral("72%1").arg(packed, 11, 10, QLatin1Char('0')));
            break;
        case 2:
            codes.push_back(QStringLiteral("SKU-%1").arg(n));
            break;
        default:
            codes.push_back(QStringLiteral("999%1").arg(n)); // unknown: all three tries miss
        }
    }
    std::vector<QByteArray> utf8;
    for (const QString& code : codes)
        utf8.push_back(code.toUtf8());

    BareScan bare(app.db().handle());
    std::vector<double> ours;
    std::vector<double> lookups;
    std::vector<double> withDetail;
    int differing = 0;
    // Interleaved, so that all three see the same state of the caches.
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            std::optional<ProductLookup> found;
            ours.push_back(timedMs([&] { found = repo.productByBarcode(codes[i]); }));
            QByteArray id;
            lookups.push_back(timedMs([&] { id = bare.lookup(utf8[i], false); }));
            withDetail.push_back(timedMs([&] { bare.lookup(utf8[i], true); }));
            if (r == 0 && (found ? found->product.product.id.toUtf8() : QByteArray()) != id)
                ++differing;
        }
    }
    const Spread o = spreadOf(ours);
    const Spread l = spreadOf(lookups);
    const Spread d = spreadOf(withDetail);
    std::printf("(a) scan, %zu codes x %d rounds: productByBarcode median %.4f ms (p90 %.4f); bare lookups "
                "%.4f ms (p90 %.4f), ratio %.2f; bare with detail reads %.4f ms (p90 %.4f), ratio %.2f; "
                "%d codes differ\n",
        codes.size(), rounds, o.median, o.p90, l.median, l.p90, ratio(o.median, l.median), d.median, d.p90,
        ratio(o.median, d.median), differing);
}

// ---- (b) the search, bare -----------------------------------------------------------------

const QString kPageColumns = QStringLiteral("SELECT products.*, ");

// The words' LIKE conditions and the barcode tries over the whole table, as the rules state
// the search, with the stock of every matching row, sorted, then the page.
// The rules' conditions of a search, as the reference statements write them: every word a
// LIKE over the search text, or the code itself as a barcode.
void appendLikeConditions(QString& sql, std::vector<SqlValue>& args, const QString& query)
{
    const std::optional<SqlCondition> words = tokensMatch(QStringLiteral("name_search"), query);
    if (!words)
        return;
    sql += QStringLiteral(" AND ((") + words->sql
        + QStringLiteral(") OR barcode = ? OR id IN (SELECT product_id FROM product_barcodes WHERE barcode = ?))");
    args = words->args;
    args.emplace_back(query.trimmed());
    args.emplace_back(query.trimmed());
}

std::vector<QString> bareLikePage(Database& db, const QString& query)
{
    QString sql = kPageColumns + StockRepository::stockMilliExpr()
        + QStringLiteral(" AS stock_milli FROM products WHERE deleted_at IS NULL AND is_active = 1");
    std::vector<SqlValue> args;
    appendLikeConditions(sql, args, query);
    sql += QStringLiteral(" ORDER BY name_search, id LIMIT 120 OFFSET 0");
    std::vector<QString> ids;
    Statement s = db.prepare(sql);
    s.bindAll(args);
    while (s.step())
        ids.push_back(s.text(0));
    return ids;
}

// FTS5 as one would write it by hand: every word of three characters or more as a trigram
// phrase, the rows holding them all (and the barcode tries), then the same LIKE conditions,
// the stock, the sort and the page. Without such a word it is the LIKE statement.
std::vector<QString> bareFtsPage(Database& db, const QString& query)
{
    QStringList phrases;
    for (QString token : searchTokens(query)) {
        if (token.size() >= 3)
            phrases << QLatin1Char('"') + token.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    const std::optional<SqlCondition> words = tokensMatch(QStringLiteral("name_search"), query);
    if (phrases.isEmpty() || !words)
        return bareLikePage(db, query);
    const QString sql = kPageColumns + StockRepository::stockMilliExpr()
        + QStringLiteral(
            " AS stock_milli FROM products WHERE rowid IN (SELECT o.product_rowid FROM product_search AS f "
            "JOIN product_search_list AS o ON o.sort_key = f.rowid WHERE f.product_search MATCH ? UNION SELECT rowid FROM products WHERE barcode = ? UNION SELECT "
            "products.rowid FROM product_barcodes JOIN products ON products.id = "
            "product_barcodes.product_id WHERE product_barcodes.barcode = ?) AND deleted_at IS NULL "
            "AND is_active = 1 AND ((")
        + words->sql
        + QStringLiteral(") OR barcode = ? OR id IN (SELECT product_id FROM product_barcodes WHERE barcode = ?)) "
                         "ORDER BY name_search, id LIMIT 120 OFFSET 0");
    std::vector<SqlValue> args { phrases.join(QStringLiteral(" AND ")), query.trimmed(), query.trimmed() };
    args.insert(args.end(), words->args.begin(), words->args.end());
    args.emplace_back(query.trimmed());
    args.emplace_back(query.trimmed());
    std::vector<QString> ids;
    Statement s = db.prepare(sql);
    s.bindAll(args);
    while (s.step())
        ids.push_back(s.text(0));
    return ids;
}

std::vector<QString> idsOf(const std::vector<ProductListItem>& rows)
{
    std::vector<QString> ids;
    for (const ProductListItem& item : rows)
        ids.push_back(item.product.id);
    return ids;
}

// Two-word searches as a cashier types them: common and rare words, Arabic and Latin.
const std::vector<const char*> kQueries {
    "حليب نيدو",
    "ماء المراعي",
    "عصير بالفراولة",
    "شاي ليبتون",
    "قهوة نستله",
    "جبن كيري",
    "رز الوطنية",
    "شامبو دوف",
    "milk nido",
    "water almarai",
    "juice fresh",
    "tea lipton",
    "coffee organic",
    "pasta barilla",
    "soap dettol",
    "kalomi 500g",
    "zuveto milk",
    "مصابيح اقتصادي",
    "batteries family",
    "حفاضات بامبرز",
};

void searchBench(AppDatabase& app, int rounds, int bareRounds)
{
    CatalogQueryRepository repo(app);
    Database& db = app.db();
    std::vector<double> ours;
    std::vector<double> like;
    std::vector<double> fts;
    int differing = 0;
    std::printf("    %-22s %9s %9s %9s %5s\n", "query", "ours", "LIKE", "FTS5", "rows");
    for (const char* text : kQueries) {
        const QString query = QString::fromUtf8(text);
        const ProductListQuery q { .query = query, .limit = 120 };
        std::vector<double> mine;
        std::vector<double> likeMs;
        std::vector<double> ftsMs;
        std::vector<QString> ids;
        std::vector<QString> likeIds;
        std::vector<QString> ftsIds;
        for (int r = 0; r < rounds; ++r) {
            mine.push_back(timedMs([&] { ids = idsOf(repo.products(q)); }));
            ftsMs.push_back(timedMs([&] { ftsIds = bareFtsPage(db, query); }));
            if (r < bareRounds)
                likeMs.push_back(timedMs([&] { likeIds = bareLikePage(db, query); }));
        }
        const bool same = ids == likeIds && ids == ftsIds;
        differing += same ? 0 : 1;
        std::printf("    %-22s %8.2fms %8.2fms %8.2fms %5zu%s\n", text, spreadOf(mine).median, spreadOf(likeMs).median,
            spreadOf(ftsMs).median, ids.size(), same ? "" : "  DIFFERS");
        ours.insert(ours.end(), mine.begin(), mine.end());
        like.insert(like.end(), likeMs.begin(), likeMs.end());
        fts.insert(fts.end(), ftsMs.begin(), ftsMs.end());
    }
    const Spread o = spreadOf(ours);
    const Spread l = spreadOf(like);
    const Spread f = spreadOf(fts);
    std::printf("(b) page of 120, two words, %zu queries: ours median %.2f ms, p90 %.2f ms; bare LIKE median %.2f ms, "
                "p90 %.2f ms (ours/LIKE %.3f); bare FTS5 median %.2f ms, p90 %.2f ms (ours/FTS5 %.2f); %d of %zu "
                "pages differ\n",
        kQueries.size(), o.median, o.p90, l.median, l.p90, ratio(o.median, l.median), f.median, f.p90,
        ratio(o.median, f.median), differing, kQueries.size());

    // The same pages with a larger page cache on the connection (64 MB instead of SQLite's
    // 2 MB), for comparison only: the program's connections keep their own setting.
    db.execute(QStringLiteral("PRAGMA cache_size = -65536"));
    std::vector<double> cached;
    for (int r = 0; r < rounds; ++r) {
        for (const char* text : kQueries) {
            const ProductListQuery q { .query = QString::fromUtf8(text), .limit = 120 };
            cached.push_back(timedMs([&] { repo.products(q); }));
        }
    }
    db.execute(QStringLiteral("PRAGMA cache_size = -2000"));
    const Spread c = spreadOf(cached);
    std::printf("    with a 64 MB page cache: ours median %.2f ms, p90 %.2f ms\n", c.median, c.p90);

    // Deeper pages by key cost what the first one does.
    std::optional<ProductPageKey> after;
    std::vector<double> pages;
    for (int page = 0; page < 20; ++page) {
        std::vector<ProductListItem> rows;
        pages.push_back(timedMs([&] { rows = repo.products({ .limit = 120, .after = after }); }));
        if (rows.empty())
            break;
        after = ProductPageKey::of(rows.back());
    }
    std::printf("    plain list pages by key: median %.2f ms over %zu pages\n", spreadOf(pages).median, pages.size());
}

// ---- (c) equality ---------------------------------------------------------------------------

// A word as a cashier might type it: whole or half-typed, in upper case, with a vowel mark,
// another form of alef, yeh or heh, or Arabic-Indic digits.
QString typedWord(Lcg& rng, QString word)
{
    switch (rng.next() % 8) {
    case 0:
        return word.left(std::max<qsizetype>(1, word.size() / 2)); // half-typed
    case 1:
        return word.toUpper();
    case 2:
        return word.replace(QChar(0x0627), QChar(0x0623)).replace(QChar(0x064A), QChar(0x0649));
    case 3:
        return word.replace(QChar(0x0647), QChar(0x0629));
    case 4:
        return word.size() > 1 ? word.left(1) + QChar(0x064E) + word.mid(1) : word; // a fatha
    case 5: {
        QString eastern;
        for (const QChar c : word)
            eastern += c.isDigit() && c.unicode() < 0x80 ? QChar(char16_t(0x0660 + (c.unicode() - u'0'))) : c;
        return eastern;
    }
    default:
        return word;
    }
}

QString randomWord(Lcg& rng)
{
    using namespace tarlex::bench;
    const bool arabic = rng.next() % 2 == 0;
    const auto pick = [&](const std::vector<Word>& words) {
        const Word& w = words[rng.next() % words.size()];
        return QString::fromUtf8(arabic ? w.ar : w.en).split(QLatin1Char(' ')).first();
    };
    switch (rng.next() % 6) {
    case 0:
    case 1:
        return pick(kGoods);
    case 2:
        return pick(kBrands);
    case 3:
        return pick(kVariants);
    case 4:
        return QLatin1String(kSizes[rng.next() % kSizes.size()]);
    default:
        return modelName(rng).left(int(3 + rng.next() % 4));
    }
}

// The reference: the rules' statement, LIKE over every row, ids only.
std::vector<QString> referencePage(Database& db, const QString& query, int64_t offset)
{
    QString sql = QStringLiteral("SELECT id FROM products WHERE deleted_at IS NULL AND is_active = 1");
    std::vector<SqlValue> args;
    appendLikeConditions(sql, args, query);
    sql += QStringLiteral(" ORDER BY name_search, id LIMIT 120 OFFSET ?");
    args.emplace_back(offset);
    std::vector<QString> ids;
    Statement s = db.prepare(sql);
    s.bindAll(args);
    while (s.step())
        ids.push_back(s.text(0));
    return ids;
}

void equalityCheck(AppDatabase& app, int count)
{
    CatalogQueryRepository repo(app);
    Lcg rng;
    int differing = 0;
    int64_t rows = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        QStringList words;
        for (int w = 0, n = 1 + int(rng.next() % 2); w < n; ++w)
            words << typedWord(rng, randomWord(rng));
        const QString query = words.join(QLatin1Char(' '));
        const int64_t offset = 120 * int64_t(rng.next() % 3);
        const std::vector<QString> ours = idsOf(repo.products({ .query = query, .limit = 120, .offset = offset }));
        const std::vector<QString> reference = referencePage(app.db(), query, offset);
        rows += int64_t(reference.size());
        if (ours != reference) {
            ++differing;
            std::printf("    DIFFERS: \"%s\" offset %lld: %zu rows, reference %zu\n", qPrintable(query),
                static_cast<long long>(offset), ours.size(), reference.size());
        }
    }
    std::printf("(c) equality: %d random queries (pages 1 to 3, %lld rows in all) against the LIKE query: %d differ "
                "(%.0f s)\n",
        count, static_cast<long long>(rows), differing, double(t.elapsed()) / 1000);
}

// The background build as the program's worker runs it: the index dropped, then built in
// short transactions on a connection of its own. The worker rests after each batch as long as
// the batch took, so the program's wall time is about twice the figure given here.
void backgroundBuild(AppDatabase& app, const QString& path)
{
    dropProductSearchIndex(app.db());
    std::unique_ptr<Database> worker = Database::open(path);
    worker->applyConnectionPragmas();
    worker->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    int batches = 0;
    double longest = 0;
    std::vector<double> batchMs;
    QElapsedTimer batch;
    batch.start();
    const double totalMs = timedMs([&] {
        buildProductSearchIndex(*worker, [&](const ProductSearchBuildProgress&) {
            ++batches;
            batchMs.push_back(double(batch.nsecsElapsed()) / 1e6);
            longest = std::max(longest, batchMs.back());
            batch.restart();
            return true;
        });
    });
    std::printf("(d) background build: %.1f s in %d batches (median %.1f ms, p90 %.1f ms, longest %.1f ms); "
                "complete: %s\n",
        totalMs / 1000, batches, spreadOf(batchMs).median, spreadOf(batchMs).p90, longest,
        productSearchIndexPresent(app.db()) ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const QStringList sizes
        = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("10000,100000")).split(QLatin1Char(','));
    const int rounds = int(arg(2, 15));
    const int bareRounds = int(arg(3, 3));
    const int equalityQueries = int(arg(4, 200));
    QTemporaryDir scratch;
    const QString folder = argc > 5 ? QString::fromLocal8Bit(argv[5]) : scratch.path();

    for (const QString& size : sizes) {
        const int64_t products = size.toLongLong();
        if (products <= 0)
            continue;
        const QString path = QDir(folder).filePath(QStringLiteral("catalog-%1.sqlite").arg(products));
        const bool seeded = QFileInfo::exists(path);
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
        std::printf("== %lld products\n", static_cast<long long>(products));
        if (!seeded) {
            const double seedS = timedMs([&] { seed(*app, products); }) / 1000;
            const double indexS = timedMs([&] { ensureRepositoryIndexes(*app); }) / 1000;
            const double searchS = timedMs([&] { ensureProductSearchIndex(*app); }) / 1000;
            const double pageS = timedMs([&] { ensureProductPageIndexes(app->db()); }) / 1000;
            std::printf("seeded in %.1f s; repository indexes %.1f s; search index built in %.1f s; the page's "
                        "indexes and movement sums in %.1f s\n",
                seedS, indexS, searchS, pageS);
            app->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } else {
            ensureRepositoryIndexes(*app);
            ensureProductSearchIndex(*app);
            ensureProductPageIndexes(app->db());
        }
        std::printf("movement sums %s\n", productStockSumsPresent(app->db()) ? "present" : "MISSING");
        scanBench(*app, products, rounds);
        searchBench(*app, rounds, bareRounds);
        if (equalityQueries > 0)
            equalityCheck(*app, equalityQueries);
        if (argc > 6 && QString::fromLocal8Bit(argv[6]) == QLatin1String("build"))
            backgroundBuild(*app, path);
        std::fflush(stdout);
    }
    return 0;
}
