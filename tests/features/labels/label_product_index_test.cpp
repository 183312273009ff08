/*
 * Checks how label products are searched, scanned and picked. The index tests run on a shelf of
 * four products and compare ids in the order the index gives them, because name order also decides
 * which product a shared code finds. The picks tests feed product lists to LabelPicks, which
 * builds such an index, keeps the filtered rows and holds the chosen products. A large list is
 * indexed off the calling thread, so that test runs the event loop before it reads results, while
 * the small lists are ready at once.
 */
#include "features/labels/flow/label_picks.h"
#include "features/labels/flow/label_product_index.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace tarlex::labels::label_product_index_test {
namespace {

// A fixed clock: product ages and the filter for new products both count from it, so results do
// not depend on the day of the run.
const QDateTime kNow(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC);

// The age is given in days before kNow. A barcode of nullopt means none was entered, which the
// shelf needs to keep apart from one that holds just a space.
LabelProduct product(const char* id, const char* en, const char* ar, std::optional<QString> barcode,
    std::optional<QString> category, int daysOld)
{
    LabelProduct p;
    p.id = QString::fromLatin1(id);
    p.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromUtf8(en) },
        { QStringLiteral("ar"), QString::fromUtf8(ar) } };
    p.barcode = std::move(barcode);
    p.categoryId = std::move(category);
    p.createdAt = kNow.addDays(-daysOld);
    return p;
}

// Tea, black tea, a teapot, and rice whose main code is a space but whose pack of 6 has a
// code; the teapot's main code is also the rice pack's code.
LabelProductList shelf()
{
    // The ages 10, 40, 1 and 31 days lie on both sides of the 30 day limit, with the teapot one
    // day past it.
    std::vector<LabelProduct> all;
    all.push_back(product("p-tea", "Tea", "شاي", QStringLiteral("5901234123457"), QStringLiteral("c-drinks"), 10));
    all.push_back(product("p-black", "Black tea", "شاي أسود", std::nullopt, QStringLiteral("c-drinks"), 40));
    LabelProduct rice = product("p-rice", "Rice", "رز", QStringLiteral(" "), QStringLiteral("c-food"), 1);
    rice.pack = LabelPack { 6, QStringLiteral("carton"), std::nullopt, 9000, QStringLiteral("9780201379624") };
    all.push_back(rice);
    LabelProduct pot = product("p-pot", "Teapot", "إبريق", QStringLiteral(" 9780201379624 "), std::nullopt, 31);
    pot.sku = QStringLiteral("TP-1");
    all.push_back(pot);
    return std::make_shared<const std::vector<LabelProduct>>(std::move(all));
}

// Turns index positions into ids and keeps their order, so expectations check the sorting too.
std::vector<QString> ids(const LabelProductIndex& index, const std::vector<int32_t>& rows)
{
    std::vector<QString> out;
    for (const int32_t position : rows)
        out.push_back(index.at(position).id);
    return out;
}

TEST(LabelProductIndex, FiltersByCategoryBarcodeAgeAndTextInNameOrder)
{
    const LabelProductIndex index(shelf(), QStringLiteral("en"));
    struct Case {
        const char* what;
        LabelQuery query;
        std::vector<QString> expected;
    };
    const auto list = [](std::initializer_list<const char*> names) {
        std::vector<QString> out;
        for (const char* name : names)
            out.push_back(QString::fromLatin1(name));
        return out;
    };
    // By English name the order is Black tea, Rice, Tea, Teapot. By id p-pot would come before
    // p-rice, so the first case shows that names are the key. "TE" finds three of them, which
    // shows that case does not matter and that a match may start inside a name.
    const Case cases[] = {
        { "everything, by name", {}, list({ "p-black", "p-rice", "p-tea", "p-pot" }) },
        { "text in any name", { .search = QStringLiteral("TE") }, list({ "p-black", "p-tea", "p-pot" }) },
        { "Arabic name", { .search = QString::fromUtf8("شاي") }, list({ "p-black", "p-tea" }) },
        { "barcode digits", { .search = QStringLiteral("590123") }, list({ "p-tea" }) },
        { "Arabic-Indic digits", { .search = QString::fromUtf8("٥٩٠١٢٣") }, list({ "p-tea" }) },
        { "pack barcode", { .search = QStringLiteral("97802013") }, list({ "p-rice", "p-pot" }) },
        { "SKU", { .search = QStringLiteral("tp-1") }, list({ "p-pot" }) },
        { "no main barcode (a space is none)", { .filter = LabelFilter::noBarcode }, list({ "p-black", "p-rice" }) },
        { "new within 30 days", { .filter = LabelFilter::fresh }, list({ "p-rice", "p-tea" }) },
        { "category and text", { .search = QStringLiteral("tea"), .categoryId = QStringLiteral("c-drinks") },
            list({ "p-black", "p-tea" }) },
        { "category without products", { .categoryId = QStringLiteral("c-none") }, {} },
        { "no match", { .search = QStringLiteral("coffee") }, {} },
    };
    // The filter gets kNow as its present: rice at 1 day and tea at 10 pass as new, the teapot at
    // 31 does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids(index, index.filter(c.query, kNow)), c.expected);
    }
    // A run no longer wanted stops before it has walked the list.
    EXPECT_TRUE(index.filter({ .filter = LabelFilter::noBarcode }, kNow, [] { return false; }).empty());
    // positionOf turns the id into the position that searchText takes. The barcode is part of the
    // searched text, which is why a few of its digits find a product.
    EXPECT_EQ(
        index.searchText(index.positionOf(QStringLiteral("p-tea"))).contains(QStringLiteral("5901234123457")), true);
}

TEST(LabelProductIndex, NamesAreSortedInTheScreensLanguage)
{
    const LabelProductIndex index(shelf(), QStringLiteral("ar"));
    // إبريق, رز, شاي, شاي أسود
    EXPECT_EQ(ids(index, index.sorted()),
        (std::vector<QString> {
            QStringLiteral("p-pot"), QStringLiteral("p-rice"), QStringLiteral("p-tea"), QStringLiteral("p-black") }));
}

TEST(LabelProductIndex, ACodeFindsTheFirstProductInNameOrderByItsOwnOrItsPackCode)
{
    const LabelProductIndex index(shelf(), QStringLiteral("en"));
    struct Case {
        const char* code;
        const char* id; // none: no match
        bool pack;
    };
    // A scan needs the whole code: "590123" finds tea in the search above but matches nothing
    // here. A blank code matches nothing either, although the rice's main code is a space.
    const Case cases[] = {
        { "5901234123457", "p-tea", false },
        // Rice comes before the teapot: its pack code wins over the teapot's trimmed own code.
        { "9780201379624", "p-rice", true },
        { "590123", nullptr, false },
        { " ", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<LabelProductIndex::ScanMatch> match = index.matchCode(QString::fromLatin1(c.code));
        // A null id stands for an expected miss, and the loop goes on before match is read.
        if (!c.id) {
            EXPECT_FALSE(match);
            continue;
        }
        ASSERT_TRUE(match);
        EXPECT_EQ(index.at(match->position).id, QString::fromLatin1(c.id));
        EXPECT_EQ(match->pack, c.pack);
    }
    // In Arabic the teapot comes first, and its own code wins.
    const LabelProductIndex arabic(shelf(), QStringLiteral("ar"));
    // The same shared code as above, with the other result: name order decides, not whether the
    // code is a pack's.
    const auto match = arabic.matchCode(QStringLiteral("9780201379624"));
    ASSERT_TRUE(match);
    EXPECT_EQ(arabic.at(match->position).id, QStringLiteral("p-pot"));
    EXPECT_FALSE(match->pack);
}

TEST(LabelPicks, ALargeCatalogIsIndexedAndFilteredOnAWorkerAndTheNewestKeystrokeWins)
{
    std::vector<LabelProduct> all;
    // 5000 past the limit, so that setProducts takes the worker's way.
    const int count = LabelPicks::kWorkerFrom + 5000;
    all.reserve(size_t(count));
    // Each tenth product is Milk and the others are Bread, so the search below leaves a real part
    // of the list.
    for (int i = 0; i < count; ++i) {
        const QByteArray id = "p-" + QByteArray::number(i);
        const QByteArray name = (i % 10 == 0 ? "Milk " : "Bread ") + QByteArray::number(i);
        // "62" and the number padded to 11 digits make 13: for i = 24999 the code is
        // 6200000024999.
        all.push_back(product(id.constData(), name.constData(), name.constData(),
            QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0')), std::nullopt, 0));
    }
    const auto products = std::make_shared<const std::vector<LabelProduct>>(std::move(all));
    int changes = 0;
    // One preselected id is in the list and one is not. The unknown one has to be gone from the
    // order once the list is indexed.
    LabelPicks picks(
        { QStringLiteral("p-7"), QStringLiteral("p-gone") }, [] { return kNow; }, [&] { ++changes; });
    picks.setProducts(products, QStringLiteral("en"));
    // No event has been processed since setProducts, so the worker's index cannot have been taken
    // over yet.
    EXPECT_TRUE(picks.indexing());
    EXPECT_EQ(picks.index(), nullptr);
    // The rows are read next, so waiting for the index alone would not do: the filter run must be
    // over too.
    ASSERT_TRUE(test::processEventsUntil([&] { return picks.index() && !picks.filtering(); }));
    EXPECT_EQ(picks.order(), (std::vector<QString> { QStringLiteral("p-7") }));
    EXPECT_EQ(int(picks.rows()->size()), count);

    // Four searches without running the event loop in between, so an older run's result could
    // still arrive after the last text is set.
    for (const char* text : { "m", "mi", "mil", "milk 1" })
        picks.setSearch(QString::fromLatin1(text));
    EXPECT_TRUE(picks.filtering());
    ASSERT_TRUE(test::processEventsUntil([&] { return !picks.filtering(); }));
    // The same search run directly on the index gives the rows to expect. They must not be empty,
    // or two empty lists would pass for a match.
    const std::vector<int32_t> expected = picks.index()->filter({ .search = QStringLiteral("milk 1") }, kNow);
    EXPECT_EQ(*picks.rows(), expected);
    EXPECT_FALSE(expected.empty());

    // The same list again is not indexed again; a scan on the large list still finds its code.
    const std::shared_ptr<const LabelProductIndex> indexed = picks.index();
    // The pointers are compared, not the contents. Holding the old index keeps its address taken,
    // so a new one could not pass for it.
    picks.setProducts(products, QStringLiteral("en"));
    EXPECT_EQ(picks.index(), indexed);
    // Product 24999 is a Bread, which the search "milk 1" hides: a scan looks in the whole index,
    // not in the filtered rows.
    EXPECT_TRUE(picks.scan(QStringLiteral("6200000024999")));
    ASSERT_NE(picks.pick(QStringLiteral("p-24999")), nullptr);
}

// A large catalog's screen lists its first page while the whole is read: what that page
// lacks (a product to preselect, a scanned code) waits for the whole list instead of being
// dropped or reported unknown, and a page that comes late never replaces the whole list.
TEST(LabelPicks, TheFirstPageStandsInUntilTheWholeCatalogComes)
{
    std::vector<LabelProduct> all;
    // The names run from Item 100 to Item 149, with equal length, so name order is also number
    // order.
    for (int i = 0; i < 50; ++i) {
        const QByteArray id = "p-" + QByteArray::number(i);
        const QByteArray name = "Item " + QByteArray::number(100 + i);
        all.push_back(product(id.constData(), name.constData(), name.constData(),
            QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0')), std::nullopt, 0));
    }
    const auto whole = std::make_shared<const std::vector<LabelProduct>>(all);
    // The page holds p-0 to p-9. Of the preselected ids p-3 is on it, p-40 is only in the whole
    // list and p-gone is in neither.
    const auto page = std::make_shared<const std::vector<LabelProduct>>(all.begin(), all.begin() + 10);
    LabelPicks picks(
        { QStringLiteral("p-3"), QStringLiteral("p-40"), QStringLiteral("p-gone") }, [] { return kNow; }, [] {});
    // The last argument says the list is not the whole catalog. Without it the missing ids would
    // count as unknown and be dropped.
    picks.setProducts(page, QStringLiteral("en"), false);
    ASSERT_TRUE(picks.index());
    EXPECT_FALSE(picks.complete());
    EXPECT_EQ(int(picks.rows()->size()), 10);
    EXPECT_EQ(picks.order(), (std::vector<QString> { QStringLiteral("p-3") }));

    // Taken out again on the page, it stays out; a code of the page counts at once, one past
    // it is not reported unknown.
    picks.toggle(QStringLiteral("p-3"));
    EXPECT_TRUE(picks.scan(QStringLiteral("6200000000005")));
    EXPECT_TRUE(picks.scan(QStringLiteral("6200000000045")));
    // A code that waits for the whole list leaves the search field's text alone, so the page's
    // rows stay as they were.
    EXPECT_TRUE(picks.query().search.isEmpty());
    EXPECT_EQ(picks.order(), (std::vector<QString> { QStringLiteral("p-5") }));

    picks.setProducts(whole, QStringLiteral("en"));
    EXPECT_TRUE(picks.complete());
    EXPECT_EQ(int(picks.rows()->size()), 50);
    // p-5 was counted on the page. p-40 waited from the preselection and p-45 from the scan, and
    // both join now. p-3 stays out because it was toggled off, and p-gone is in no list.
    EXPECT_EQ(picks.order(),
        (std::vector<QString> { QStringLiteral("p-5"), QStringLiteral("p-40"), QStringLiteral("p-45") }));

    const std::shared_ptr<const LabelProductIndex> indexed = picks.index();
    // A late page of 10 must not push out the 50, so the index has to be the very same object.
    picks.setProducts(page, QStringLiteral("en"), false);
    EXPECT_EQ(picks.index(), indexed);
    // With the whole catalog an unknown code is one.
    EXPECT_FALSE(picks.scan(QStringLiteral("6299999999999")));
}

} // namespace
} // namespace tarlex::labels::label_product_index_test
