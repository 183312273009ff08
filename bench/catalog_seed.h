// A large, deterministic catalogue for the benchmarks: Arabic and English names built from a
// skewed vocabulary (some words in many names, others in a few), a price per product, extra
// barcodes (packs and aliases) for every third product and lots for every fifth. Seeding is
// one transaction of prepared inserts.
#pragma once

#include "core/search_text.h"
#include "data/db/app_database.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarlex::bench {

// One vocabulary entry in both languages as UTF-8 literals, so seed() picks once and the Arabic
// and English names of a product say the same thing. An entry may hold several words; the
// benchmark's randomWord() takes only the first, "red" from "red bull".
struct Word {
    const char* ar;
    const char* en;
};

// Kinds of goods, most common first: a name picks them with a skew towards the front.
inline const std::vector<Word> kGoods {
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
inline const std::vector<Word> kBrands {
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
// Picked evenly, unlike goods and brands, so an entry lands in about a tenth of the names; "fat"
// sits in two entries and so in about a fifth.
inline const std::vector<Word> kVariants {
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
inline const std::vector<const char*> kSizes { "100g", "250g", "400g", "500g", "1kg", "2kg", "250ml", "500ml", "1l",
    "1.5l" };

// A small deterministic generator, so that every run seeds the same catalogue.
class Lcg {
public:
    uint64_t next()
    {
        // The unsigned state wraps modulo 2^64, which is well defined and part of the generator.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 31 bits: with a power-of-two modulus the low bits repeat after short
        // cycles, and callers reduce the result with small remainders.
        return m_state >> 33;
    }
    // Skewed towards the front: the smaller of two draws.
    std::size_t skewed(std::size_t size) { return std::min(next() % size, next() % size); }

private:
    // A fixed start, so a new generator repeats the same sequence; another value would change the
    // seeded names and the equality queries.
    uint64_t m_state = 42;
};

// A rare word: a made-up model name of three syllables.
inline QString modelName(Lcg& rng)
{
    static const char* syllables[] = { "ka", "lo", "mi", "ra", "zu", "ve", "to", "ni", "sa", "qu", "re", "do" };
    QString word;
    // Three draws from 12 syllables give at most 1728 names, so in 100000 products one name recurs
    // about 58 times. The 12 must match the array's length.
    for (int i = 0; i < 3; ++i)
        word += QLatin1String(syllables[rng.next() % 12]);
    return word;
}

// Expects the tables without earlier seed rows, as the ids are fixed; main() calls it only for a
// file that did not exist. The generator does not depend on count, so a smaller catalogue equals
// the first products of a larger one.
inline void seed(AppDatabase& app, int64_t count)
{
    Database& db = app.db();
    Lcg rng;
    // Without the enclosing transaction SQLite would commit after every insert, which is far
    // slower.
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                                  "VALUES ('s1', 'o1', 'Laden', 'IQD', 0)"));
        // The nine placeholders are bound by position in the loop below, so columns and arguments
        // must change together.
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
            // The smaller of two draws favours low indexes: of 30 goods the first comes up in 59
            // of 900 cases, the last in 1. A product takes nine draws in all; adding or moving one
            // changes the names that follow.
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
            // Zero padding makes text order follow the number, which matters where pages break
            // ties by id. scanBench() rebuilds the barcode and SKU from the number, so the formats
            // must agree: 42 gives 6200000000042 and SKU-42.
            const QString id = QStringLiteral("p%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString barcode = QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0'));
            const QString sku = QStringLiteral("SKU-%1").arg(i);
            // The JSON is put together without escaping, so vocabulary words must contain no
            // quotes or backslashes.
            const QString names = QStringLiteral("{\"ar\":\"%1\",\"en\":\"%2\"}").arg(ar, en);
            const LocalizedText localized { { QStringLiteral("ar"), ar }, { QStringLiteral("en"), en } };
            // Only the product's own barcode and SKU go in; the extra barcodes below are found
            // through product_barcodes.
            const QString search = buildProductSearch(localized, std::nullopt, barcode, sku);
            const bool packed = i % 3 == 0;
            // Every fiftieth product is inactive, so the search pages must leave it out, while the
            // bare scan statements still find it.
            db.execute(insertProduct,
                { id, QStringLiteral("c%1").arg(i % 40), names, search, barcode, sku, int64_t(24000),
                    packed ? SqlValue(int64_t(12)) : SqlValue(), int64_t(i % 50 == 0 ? 0 : 1) });
            db.execute(insertPrice, { id, int64_t(250 * (1 + i % 40)) });
            if (packed) {
                db.execute(
                    insertBarcode, { id, QStringLiteral("72%1").arg(i, 11, 10, QLatin1Char('0')), int64_t(12000) });
                // An alias for a single unit (1000 milli), beside the pack code above, which
                // stands for 12.
                db.execute(insertBarcode, { id, QStringLiteral("A%1").arg(i), int64_t(1000) });
            }
            if (i % 5 == 0) {
                db.execute(insertLot, { QStringLiteral("l%1").arg(i), id, QStringLiteral("L-%1").arg(i) });
                // One unit sold, so the stock is no longer the product's column alone: product 5
                // comes to 24000 - 1000 = 23000 milli, product 6 stays at 24000.
                db.execute(insertMovement, { QStringLiteral("m%1").arg(i), id });
            }
        }
    });
}

} // namespace tarlex::bench
