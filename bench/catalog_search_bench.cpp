// The till's catalog reads on a large catalogue: the scan lookup of a code and a page of 120
// for a two-word search, each against the bare statement the lists would otherwise run (the
// search's LIKE conditions over every row, then the sort) on the same data.
//
// The catalogue has Arabic and English names built from a skewed vocabulary (some words in
// many names, others in a few), a price per product, extra barcodes (packs and aliases) for
// every third product and lots for every fifth. Seeding is one transaction of prepared
// inserts; the search index is built once afterwards, as on the first start of a file that
// came without it.
//
//     catalog_search_bench [products=100000] [rounds=15] [bare rounds=3]
#include "core/search_text.h"
#include "data/db/app_database.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarlex;

namespace {

struct Word {
    const char* ar;
    const char* en;
};

// Kinds of goods, most common first: a name picks them with a skew towards the front.
const std::vector<Word> kGoods {
    { "حليب", "milk" },
    { "ماء", "water" },
    { "عصير", "juice" },
    { "خبز", "bread" },
    { "رز", "rice" },
    { "سكر", "sugar" },
    { "شاي", "tea" },
    { "قهوة", "coffee" },
    { "زيت", "oil" },
    { "جبن", "cheese" },
    { "لبن", "yoghurt" },
    { "معكرونة", "pasta" },
    { "صابون", "soap" },
    { "شامبو", "shampoo" },
    { "معجون اسنان", "toothpaste" },
    { "بسكويت", "biscuit" },
    { "شوكولاتة", "chocolate" },
    { "دجاج", "chicken" },
    { "لحم", "beef" },
    { "تمر", "dates" },
    { "عسل", "honey" },
    { "طحين", "flour" },
    { "ملح", "salt" },
    { "فلفل", "pepper" },
    { "كاتشب", "ketchup" },
    { "مناديل", "tissues" },
    { "منظف", "detergent" },
    { "حفاضات", "diapers" },
    { "بطاريات", "batteries" },
    { "مصابيح", "bulbs" },
};
const std::vector<Word> kBrands {
    { "المراعي", "almarai" },
    { "نيدو", "nido" },
    { "نستله", "nestle" },
    { "ليبتون", "lipton" },
    { "الصافي", "alsafi" },
    { "هاينز", "heinz" },
    { "باريلا", "barilla" },
    { "دوف", "dove" },
    { "كولجيت", "colgate" },
    { "بامبرز", "pampers" },
    { "فيريرو", "ferrero" },
    { "كيري", "kiri" },
    { "سنبلة", "sunbula" },
    { "الوطنية", "alwataniya" },
    { "ديتول", "dettol" },
    { "بونجورنو", "bonjorno" },
    { "تايد", "tide" },
    { "فيري", "fairy" },
    { "ريد بول", "red bull" },
    { "بيبسي", "pepsi" },
};
const std::vector<Word> kVariants {
    { "كامل الدسم", "full fat" },
    { "قليل الدسم", "low fat" },
    { "بالفراولة", "strawberry" },
    { "بالشوكولاتة", "cocoa" },
    { "عضوي", "organic" },
    { "طازج", "fresh" },
    { "مجمد", "frozen" },
    { "عائلي", "family" },
    { "اقتصادي", "value" },
    { "اصلي", "original" },
};
const std::vector<const char*> kSizes { "100g", "250g", "400g", "500g", "1kg", "2kg", "250ml", "500ml", "1l", "1.5l" };

// A small deterministic generator, so that every run seeds the same catalogue.
class Lcg {
public:
    uint64_t next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return m_state >> 33;
    }
    // Skewed towards the front: the smaller of two draws.
    std::size_t skewed(std::size_t size) { return std::min(next() % size, next() % size); }

private:
    uint64_t m_state = 42;
};

// A rare word: a made-up model name of three syllables.
QString modelName(Lcg& rng)
{
    static const char* syllables[] = { "ka", "lo", "mi", "ra", "zu", "ve", "to", "ni", "sa", "qu", "re", "do" };
    QString word;
    for (int i = 0; i < 3; ++i)
        word += QLatin1String(syllables[rng.next() % 12]);
    return word;
}

void seed(AppDatabase& app, int64_t count)
{
    Database& db = app.db();
    Lcg rng;
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                                  "VALUES ('s1', 'o1', 'Laden', 'IQD', 0)"));
        const QString insertProduct = QStringLiteral(
            "INSERT INTO products (id, store_id, category_id, name_i18n, name_search, barcode, sku, stock_qty_milli, "
            "stock_tracked, pack_qty, is_active, created_at, updated_at) VALUES (?, 's1', ?, ?, ?, ?, ?, ?, 1, ?, ?, 0, 0)");
        const QString insertPrice = QStringLiteral(
            "INSERT INTO product_prices (product_id, currency_code, sell_minor, updated_at) VALUES (?, 'IQD', ?, 0)");
        const QString insertBarcode
            = QStringLiteral("INSERT INTO product_barcodes (product_id, barcode, pack_size_milli) VALUES (?, ?, ?)");
        const QString insertLot = QStringLiteral(
            "INSERT INTO stock_lots (id, product_id, lot_number, expiry_date, qty_remaining_milli, received_at) "
            "VALUES (?, ?, ?, '2027-06-30', 12000, 0)");
        const QString insertMovement = QStringLiteral(
            "INSERT INTO stock_movements (id, store_id, product_id, type_key, qty_delta_milli, created_at) "
            "VALUES (?, 's1', ?, 'SALE', -1000, 0)");
        for (int64_t i = 1; i <= count; ++i) {
            const Word& good = kGoods[rng.skewed(kGoods.size())];
            const Word& brand = kBrands[rng.skewed(kBrands.size())];
            const Word& variant = kVariants[rng.next() % kVariants.size()];
            const QString size = QLatin1String(kSizes[rng.next() % kSizes.size()]);
            const QString model = modelName(rng);
            const QString ar = QStringLiteral("%1 %2 %3 %4")
                                   .arg(QString::fromUtf8(good.ar), QString::fromUtf8(brand.ar),
                                       QString::fromUtf8(variant.ar), size);
            const QString en = QStringLiteral("%1 %2 %3 %4 %5")
                                   .arg(QString::fromUtf8(brand.en), QString::fromUtf8(good.en),
                                       QString::fromUtf8(variant.en), model, size);
            const QString id = QStringLiteral("p%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString barcode = QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0'));
            const QString sku = QStringLiteral("SKU-%1").arg(i);
            const QString names = QStringLiteral("{\"ar\":\"%1\",\"en\":\"%2\"}").arg(ar, en);
            const LocalizedText localized { { QStringLiteral("ar"), ar }, { QStringLiteral("en"), en } };
            const QString search = buildProductSearch(localized, std::nullopt, barcode, sku);
            const bool packed = i % 3 == 0;
            db.execute(insertProduct,
                { id, QStringLiteral("c%1").arg(i % 40), names, search, barcode, sku, int64_t(24000),
                    packed ? SqlValue(int64_t(12)) : SqlValue(), int64_t(i % 50 == 0 ? 0 : 1) });
            db.execute(insertPrice, { id, int64_t(250 * (1 + i % 40)) });
            if (packed) {
                db.execute(
                    insertBarcode, { id, QStringLiteral("72%1").arg(i, 11, 10, QLatin1Char('0')), int64_t(12000) });
                db.execute(insertBarcode, { id, QStringLiteral("A%1").arg(i), int64_t(1000) });
            }
            if (i % 5 == 0) {
                db.execute(insertLot, { QStringLiteral("l%1").arg(i), id, QStringLiteral("L-%1").arg(i) });
                db.execute(insertMovement, { QStringLiteral("m%1").arg(i), id });
            }
        }
    });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <class F> double medianMs(int rounds, F&& work)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

// The bare statement of a page: every word a LIKE over the search text of every row, the
// barcode tries, the stock of every matching row, the sort, then the page.
std::vector<QString> barePage(Database& db, const QString& query)
{
    QString sql = QStringLiteral("SELECT products.*, ") + CatalogRepository::stockMilliExpr()
        + QStringLiteral(" AS stock_milli FROM products WHERE deleted_at IS NULL AND is_active = 1");
    const std::optional<SqlCondition> words = tokensMatch(QStringLiteral("name_search"), query);
    std::vector<SqlValue> args;
    if (words) {
        sql += QStringLiteral(" AND ((") + words->sql
            + QStringLiteral(") OR barcode = ? OR id IN (SELECT product_id FROM product_barcodes WHERE barcode = ?))");
        args = words->args;
        args.emplace_back(query.trimmed());
        args.emplace_back(query.trimmed());
    }
    sql += QStringLiteral(" ORDER BY name_search, id LIMIT 120 OFFSET 0");
    std::vector<QString> ids;
    Statement s = db.prepare(sql);
    s.bindAll(args);
    while (s.step())
        ids.push_back(s.text(0));
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const auto arg
        = [&](int i, int64_t fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback; };
    const int64_t products = arg(1, 100000);
    const int rounds = int(arg(2, 15));
    const int bareRounds = int(arg(3, 3));

    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> app = AppDatabase::open(dir.filePath(QStringLiteral("bench.sqlite")));
    QElapsedTimer t;
    t.start();
    seed(*app, products);
    const double seedS = double(t.elapsed()) / 1000;
    t.restart();
    ensureRepositoryIndexes(*app);
    const double indexS = double(t.elapsed()) / 1000;
    t.restart();
    ensureProductSearchIndex(*app);
    const double searchS = double(t.elapsed()) / 1000;
    std::printf("seeded %lld products in %.1f s; repository indexes %.1f s; search index built in %.1f s\n",
        static_cast<long long>(products), seedS, indexS, searchS);

    CatalogRepository repo(*app);
    Database& db = app->db();

    // (a) The scan: own barcodes, pack barcodes, SKUs and misses spread over the catalogue.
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
    std::vector<double> scans;
    for (int r = 0; r < rounds; ++r) {
        for (const QString& code : codes) {
            QElapsedTimer one;
            one.start();
            repo.productByBarcode(code);
            scans.push_back(double(one.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("(a) productByBarcode: median %.4f ms over %zu scans\n", median(scans), scans.size());

    // (b) Two-word searches as a cashier types them: common and rare words, Arabic and Latin.
    const std::vector<const char*> queries {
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
    std::vector<double> searchMs;
    std::vector<double> bareMs;
    int differing = 0;
    std::printf("    %-22s %9s %9s %6s %s\n", "query", "search", "bare", "ratio", "rows");
    for (const char* text : queries) {
        const QString query = QString::fromUtf8(text);
        const ProductListQuery q { .query = query, .limit = 120 };
        std::vector<ProductListItem> rows;
        const double ours = medianMs(rounds, [&] { rows = repo.products(q); });
        std::vector<QString> bare;
        const double plain = medianMs(bareRounds, [&] { bare = barePage(db, query); });
        std::vector<QString> ids;
        for (const ProductListItem& item : rows)
            ids.push_back(item.product.id);
        if (ids != bare)
            ++differing;
        searchMs.push_back(ours);
        bareMs.push_back(plain);
        std::printf("    %-22s %8.2fms %8.2fms %6.1f %zu%s\n", text, ours, plain, plain / std::max(ours, 1e-6),
            ids.size(), ids == bare ? "" : "  DIFFERS");
    }
    const double ours = median(searchMs);
    const double plain = median(bareMs);
    std::printf("(b) page of 120, two words: median %.2f ms; bare statement median %.2f ms; bare/ours %.1f; "
                "%d of %zu pages differ\n",
        ours, plain, plain / std::max(ours, 1e-6), differing, queries.size());

    // Deeper pages by key cost what the first one does.
    std::optional<ProductPageKey> after;
    std::vector<double> pages;
    for (int page = 0; page < 20; ++page) {
        std::vector<ProductListItem> rows;
        pages.push_back(medianMs(1, [&] { rows = repo.products({ .limit = 120, .after = after }); }));
        if (rows.empty())
            break;
        after = ProductPageKey::of(rows.back());
    }
    std::printf("    plain list pages by key: median %.2f ms over %zu pages\n", median(pages), pages.size());
    return 0;
}
