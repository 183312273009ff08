/*
 * Checks what the till offers beside the catalog: quick products ranked from past sales, and
 * substitutes for a medicine. The ranking functions are called directly with lists in memory,
 * while the two fixtures write rows to the till's database and read the outcome through the
 * container's providers. Rows changed by raw SQL are announced with markWritten, and events are
 * drained before a result is read. The fixtures hold their subscriptions, so the providers stay
 * listened to for the whole test.
 */
#include "features/pos/state/quick_products.h"
#include "features/pos/state/substitutes.h"
#include "till_fixture.h"

#include <gtest/gtest.h>

namespace quick_substitutes_test {

using namespace tarlex;
using namespace tarlex::pos;

namespace {

constexpr int64_t kDayMs = 24 * 3600 * 1000;

std::vector<QString> ids(std::initializer_list<const char*> names)
{
    std::vector<QString> out;
    for (const char* name : names)
        out.push_back(QString::fromLatin1(name));
    return out;
}

// A merged list holds at most twelve ids without repeats: the first eight of the top list, then
// recent ones not yet taken, then more of the top while places are free.
TEST(QuickRanking, MergeTakesTopThenRecentThenTop)
{
    struct Case {
        const char* name;
        std::vector<QString> recent;
        std::vector<QString> top;
        std::vector<QString> merged;
    };
    // In the first case t1 is also recent and is skipped, so r1 to r4 fill places nine to twelve
    // and t9 and t10 stay out. In the second only r1 is new; t9, t10 and t11 follow it and t12 no
    // longer fits.
    const Case cases[] = {
        { "eight top, four recent, full at twelve", ids({ "r1", "t1", "r2", "r3", "r4", "r5", "r6" }),
            ids({ "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10" }),
            ids({ "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "r1", "r2", "r3", "r4" }) },
        { "few recent: the rest from the top", ids({ "t2", "r1" }),
            ids({ "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "t11", "t12" }),
            ids({ "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "r1", "t9", "t10", "t11" }) },
        { "fewer than eight sold: all, top first, no repeats", ids({ "b", "a", "c" }), ids({ "a", "b", "c" }),
            ids({ "a", "b", "c" }) },
        { "nothing", {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergeQuick(c.recent, c.top), c.merged);
    }
}

TEST(QuickRanking, TopAndRecentOrders)
{
    // A stat is an id, a count and the time of the last sale. By count c leads with 5; d, a and b
    // tie on 3, so the later time puts d ahead and the id puts a before b. The last entry has the
    // latest time but a count of 0, so it appears in neither ranking.
    const std::vector<SoldStat> stats {
        { QStringLiteral("b"), 3, 100 },
        { QStringLiteral("a"), 3, 100 },
        { QStringLiteral("c"), 5, 50 },
        { QStringLiteral("d"), 3, 200 },
        { QStringLiteral("none"), 0, 900 },
    };
    EXPECT_EQ(rankTopSold(stats), ids({ "c", "d", "a", "b" }));
    EXPECT_EQ(rankRecentSold(stats), ids({ "d", "a", "b", "c" }));
    // Fifteen products tied at one sale, with times 0 to 14: the top list is cut at twelve, and
    // p14, the latest, leads the recent one.
    std::vector<SoldStat> many;
    for (int i = 0; i < 15; ++i)
        many.push_back({ QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), 1, i });
    EXPECT_EQ(rankTopSold(many).size(), 12u);
    EXPECT_EQ(rankRecentSold(many).front(), QStringLiteral("p14"));
}

class QuickProductsTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore();
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }
    // An order of the store, `daysAgo` before the clock's time, with one line per product.
    void sell(const QString& order, double daysAgo, const std::vector<QString>& products, const char* status = "paid",
        bool voided = false)
    {
        const int64_t created = at().toMSecsSinceEpoch() - static_cast<int64_t>(daysAgo * kDayMs);
        db().execute(QStringLiteral("INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, "
                                    "payment_status_key, voided_at, created_at, updated_at) "
                                    "VALUES (?, 's1', ?, 'c', 'IQD', ?, ?, ?, 0)"),
            { order, order, QString::fromLatin1(status), voided ? SqlValue(int64_t(1)) : SqlValue(), created });
        // The item id joins order and product, so the same product twice in one call would repeat
        // an id. Each line sells one unit, 1000 thousandths.
        for (const QString& product : products)
            db().execute(QStringLiteral("INSERT INTO order_items (id, order_id, product_id, quantity_milli, "
                                        "unit_price_minor, subtotal_minor) VALUES (?, ?, ?, 1000, 1, 1)"),
                { order + QLatin1Char('-') + product, order, product });
        // Announced after the items are in, so that a read started by this notice finds the order
        // with its lines.
        db().markWritten(QStringLiteral("orders"));
    }
    std::vector<QString> quick()
    {
        // Subscribed on the first call and then kept, so a later call in the same test sees the
        // same provider updated after a write.
        if (!m_kept)
            m_kept = container->listen(posQuickProvider, [](const auto*, const auto&) {});
        // The month's sales are read on a worker: their first result, and each after a write,
        // comes through the event loop (the write's notice first, which marks the read due).
        tarlex::test::drainEvents();
        // A value alone is not enough: after a write the earlier result may still be there while
        // the new read runs, so loading has to be over as well.
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] {
            const auto stats = container->read(posQuickItemsProvider);
            return stats.hasValue() && !stats.isLoading();
        }));
        tarlex::test::drainEvents();
        std::vector<QString> out;
        for (const PosProduct& product : container->read(posQuickProvider))
            out.push_back(product.id);
        return out;
    }

private:
    std::optional<state::Subscription> m_kept;
};

// With one sale each, the time alone decides, and both rankings start at q01. The merge takes q01
// to q08 from the top list, skips them among the recent ones and adds q09 to q12.
TEST_F(QuickProductsTest, TwentyProductsSoldOnceOnDifferentDays)
{
    std::vector<QString> expected;
    for (int i = 1; i <= 20; ++i) {
        const QString id = QStringLiteral("q%1").arg(i, 2, 10, QLatin1Char('0'));
        addProduct({ id, QStringLiteral("Item ") + id });
        sell(QStringLiteral("o") + id, i, { id });
        if (i <= 12)
            expected.push_back(id);
    }
    EXPECT_EQ(quick(), expected) << "the eight most recent by the count tie, then four more recent ones";
}

TEST_F(QuickProductsTest, OnlySettledSalesOfTheWindowCount)
{
    addProduct({ QStringLiteral("old"), QStringLiteral("Old favourite") });
    addProduct({ QStringLiteral("tea"), QStringLiteral("Tea") });
    addProduct({ QStringLiteral("cake"), QStringLiteral("Cake") });
    addProduct({ QStringLiteral("soup"), QStringLiteral("Soup") });
    // Five sales, 31 to 35 days old, would put this product first if they counted, but they lie
    // before the window.
    for (int i = 0; i < 5; ++i)
        sell(QStringLiteral("old%1").arg(i), 31 + i, { QStringLiteral("old") });
    // Tea sells twice and cake once, so tea leads. Soup occurs in an unpaid and in a voided order
    // and therefore stays out.
    sell(QStringLiteral("o1"), 1, { QStringLiteral("tea"), QStringLiteral("cake") });
    sell(QStringLiteral("o2"), 2, { QStringLiteral("tea") });
    sell(QStringLiteral("open"), 1, { QStringLiteral("soup") }, "open");
    sell(QStringLiteral("void"), 1, { QStringLiteral("soup") }, "paid", true);
    EXPECT_EQ(quick(), ids({ "tea", "cake" }));

    // The sales of tea stay in the orders; the state of the product itself takes it out of the
    // offer.
    db().execute(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = 'tea'"));
    db().markWritten(QStringLiteral("products"));
    EXPECT_EQ(quick(), ids({ "cake" })) << "a deactivated product drops out without a gap";
}

TEST_F(QuickProductsTest, NoSalesNoQuickProducts)
{
    addProduct({ QStringLiteral("tea"), QStringLiteral("Tea") });
    EXPECT_TRUE(quick().empty());
}

class SubstitutesTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore([](StoresCompanion& store) {
            store.businessTypeKey = QStringLiteral("PHARMACY");
            store.displayLocale = QStringLiteral("en");
        });
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }
    // No trackedStock and a trackedStock of 0 both store a quantity of 0 and differ in
    // stock_tracked: the first product counts as available, the second as out of stock.
    void addDrug(const char* id, const char* name, const char* ingredient, std::optional<const char*> strength,
        int64_t price, std::optional<int64_t> trackedStock = std::nullopt, bool active = true, bool deleted = false)
    {
        addProduct({ QString::fromLatin1(id), QString::fromUtf8(name), std::nullopt, price, trackedStock.value_or(0),
            std::nullopt, active, deleted });
        nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
        attributes["activeIngredient"] = ingredient;
        if (strength)
            attributes["strength"] = *strength;
        db().execute(QStringLiteral("UPDATE products SET attributes = ?, stock_tracked = ? WHERE id = ?"),
            { QString::fromStdString(attributes.dump()), int64_t(trackedStock ? 1 : 0), QString::fromLatin1(id) });
        db().markWritten(QStringLiteral("products"));
    }
    std::vector<PosSubstitute> substitutes(const SubstituteKey& key)
    {
        // The count is listened to as well, because a test reads it right after this call without
        // draining events again.
        m_kept.push_back(container->listen(posSubstitutesProvider(key), [](const auto*, const auto&) {}));
        m_kept.push_back(container->listen(posSubstituteCountProvider(key), [](const auto*, const auto&) {}));
        tarlex::test::drainEvents();
        const auto value = container->read(posSubstitutesProvider(key));
        EXPECT_TRUE(value.hasValue());
        return value.hasValue() ? value.value() : std::vector<PosSubstitute> {};
    }
    static SubstituteKey paracetamol(std::optional<QString> strength = QStringLiteral("500 mg"))
    {
        return SubstituteKey { QStringLiteral("asked"), QStringLiteral("Paracetamol"), std::move(strength) };
    }

    std::vector<state::Subscription> m_kept;
};

TEST_F(SubstitutesTest, SameIngredientAndStrengthInStockAndCheaperFirst)
{
    // Alpha and beta match although case and spacing differ (500mg, 500 mg). Gamma has another
    // strength and drops out, while delta, with none recorded, stays in. The one called empty
    // costs only 500 but comes last, as its tracked stock is 0. Off is inactive and gone is
    // deleted.
    addDrug("asked", "Paracetamol Asked", "Paracetamol", "500 mg", 3000);
    addDrug("alpha", "Paracetamol Alpha", "paracetamol", "500 mg", 2000, 5000);
    addDrug("beta", "paracetamol beta", "PARACETAMOL", "500mg", 1500);
    addDrug("gamma", "Paracetamol Gamma", "Paracetamol", "250 mg", 1000);
    addDrug("delta", "Paracetamol Delta", "Paracetamol", std::nullopt, 2500);
    addDrug("empty", "Paracetamol Empty", "Paracetamol", "500 mg", 500, 0);
    addDrug("off", "Paracetamol Off", "Paracetamol", "500 mg", 100, std::nullopt, false);
    addDrug("gone", "Paracetamol Gone", "Paracetamol", "500 mg", 100, std::nullopt, true, true);
    addDrug("panadol", "Panadol", "Paracetamol", "500 mg", 100);

    const std::vector<PosSubstitute> found = substitutes(paracetamol());
    std::vector<QString> order;
    for (const PosSubstitute& s : found)
        order.push_back(s.product.id);
    // Panadol's name lacks the ingredient, so the catalog search does not find it.
    EXPECT_EQ(order, ids({ "beta", "alpha", "delta", "empty" }));
    EXPECT_TRUE(found[0].available) << "a product without stock tracking is always available";
    EXPECT_FALSE(found[3].available);
    EXPECT_EQ(found[1].product.priceMinor, 2000);
    // Counts what is available: beta, alpha and delta, without the one out of stock.
    EXPECT_EQ(container->read(posSubstituteCountProvider(paracetamol())), 3);

    const std::vector<PosSubstitute> anyStrength = substitutes(paracetamol(std::nullopt));
    EXPECT_EQ(anyStrength.size(), 5u) << "without a strength the 250 mg one matches too";
}

TEST_F(SubstitutesTest, AtMostTwentyOffered)
{
    for (int i = 0; i < 25; ++i) {
        const QByteArray id = QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        const QByteArray name = "Ibuprofen " + id;
        // Prices fall from 5,000 for d00 to 2,600 for d24. The twentieth cheapest is d05 at 4,500,
        // so d00 to d04 are cut: the limit applies after the sorting.
        addDrug(id.constData(), name.constData(), "Ibuprofen", std::nullopt, 5000 - i * 100);
    }
    // No product has the id x, so none is left out as the one asked about and all 25 compete for
    // the places.
    const std::vector<PosSubstitute> found
        = substitutes(SubstituteKey { QStringLiteral("x"), QStringLiteral("Ibuprofen"), std::nullopt });
    ASSERT_EQ(found.size(), 20u);
    EXPECT_EQ(found.front().product.id, QStringLiteral("d24")) << "the cheapest first";
    EXPECT_EQ(found.back().product.id, QStringLiteral("d05"));
}

TEST(SubstituteKey, NeedsAnIngredientThatIsNotBlank)
{
    PosProduct product;
    product.id = QStringLiteral("p1");
    EXPECT_EQ(substituteKeyOf(product), std::nullopt) << "no pharmacy attributes";
    PharmacyAttrs attrs;
    attrs.activeIngredient = QStringLiteral("   ");
    product.pharmacy = attrs;
    EXPECT_EQ(substituteKeyOf(product), std::nullopt) << "a blank ingredient";
    attrs.activeIngredient = QStringLiteral("Amoxicillin");
    attrs.strength = QStringLiteral("250 mg");
    product.pharmacy = attrs;
    EXPECT_EQ(substituteKeyOf(product),
        (SubstituteKey { QStringLiteral("p1"), QStringLiteral("Amoxicillin"), QStringLiteral("250 mg") }));
}

} // namespace

} // namespace quick_substitutes_test
