// After each sale at the till the tiles and the quick list follow it: the sold product's tile
// shows its stock less what was sold, and the quick list names the latest seller up front (among
// the best sellers, or first after them) and keeps the one sold before it. The product page is
// read again for it on a worker, never on the interface thread: in a large catalogue that read
// alone takes longer than a frame.

#include "journey.h"
#include "statements_seen.h"

#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "features/pos/state/quick_products.h"
#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/quick_strip.h"
#include "support/at_rest.h"
#include "support/event_loop.h"

#include <QTest>

#include <sqlite3.h>

#include <optional>

namespace till_after_sale_journey_test {

using namespace tarlex;

namespace {

// Whether a statement is the product page query's (its page of row keys first).
bool readsTheProductPage(std::string_view sql)
{
    return sql.find("\"page_rowid\"") != std::string_view::npos;
}

// Whether a statement reads a setting (a key of `kv`, its value bound).
bool readsASetting(std::string_view sql)
{
    return sql.find("FROM \"kv\"") != std::string_view::npos;
}

class TillAfterSale : public journey::Journey {
protected:
    pos::ProductResults* grid() const { return find<pos::ProductResults>(QStringLiteral("pos-grid")); }

    // The ids of the quick list's chips, in their order.
    std::vector<QString> quickList() const
    {
        std::vector<QString> ids;
        pos::QuickStrip* strip = grid() ? grid()->quickStrip() : nullptr;
        if (!strip)
            return ids;
        const QString prefix = QStringLiteral("pos-quick-");
        for (QWidget* chip : strip->findChildren<QWidget*>()) {
            const QString name = chip->objectName();
            if (name.startsWith(prefix) && name != QStringLiteral("pos-quick-strip")
                && name != QStringLiteral("pos-quick-title"))
                ids.push_back(name.mid(prefix.size()));
        }
        // In the order they stand in, whichever way the language reads.
        std::sort(ids.begin(), ids.end(), [&](const QString& a, const QString& b) {
            const QWidget* left = strip->findChild<QWidget*>(prefix + a);
            const QWidget* right = strip->findChild<QWidget*>(prefix + b);
            return strip->isRightToLeft() ? left->x() > right->x() : left->x() < right->x();
        });
        return ids;
    }

    // The result index of the product on the grid; none when it is not shown.
    std::optional<int64_t> shownAt(const QString& id) const
    {
        pos::ProductResults* results = grid();
        for (int64_t i = 0; results && i < results->resultCount(); ++i) {
            if (const pos::PosProduct* product = results->productAt(i); product && product->id == id)
                return i;
        }
        return std::nullopt;
    }

    // What the product's tile counts in stock now, in thousandths; none when it is not shown.
    std::optional<int64_t> tileStock(const QString& id) const
    {
        const std::optional<int64_t> index = shownAt(id);
        return index ? std::optional(grid()->cellFor(*index).product->stockMilli) : std::nullopt;
    }

    // Two products in stock, tracked, on the grid's first screen and out of the quick list.
    std::vector<QString> twoToSell() const
    {
        std::vector<QString> ids;
        const std::vector<QString> quick = quickList();
        pos::ProductResults* results = grid();
        const auto [first, count] = results->cellsInView();
        for (int64_t i = first; i < first + count && ids.size() < 2; ++i) {
            const pos::PosProduct* product = results->productAt(i);
            if (product && product->stockTracked && product->stockMilli >= 2000
                && std::find(quick.begin(), quick.end(), product->id) == quick.end())
                ids.push_back(product->id);
        }
        return ids;
    }

    // The product's tile tapped, the cart paid in cash, the success view left for a new sale.
    void sell(const QString& id)
    {
        const std::optional<int64_t> index = shownAt(id);
        ASSERT_TRUE(index.has_value());
        clickAt(*grid()->viewport(), grid()->cellRect(*index).center().toPoint());
        ASSERT_TRUE(cartShows(QStringLiteral("1"))) << "the tap added the product";
        click(QStringLiteral("pos-pay"));
        ASSERT_NE(find(QStringLiteral("pos-payment-sheet")), nullptr);
        type(QStringLiteral("1000000"));
        click(QStringLiteral("pos-confirm"));
        ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the sale is booked";
        click(QStringLiteral("pos-success-new-sale"));
        ASSERT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("pos-success"), 0); }));
    }
};

TEST_F(TillAfterSale, TheTilesStockAndTheQuickListFollowEachSaleReadOnAWorker)
{
    startTheDemoPharmacy();
    ASSERT_FALSE(HasFatalFailure());
    // The demo's members in their order: the owner, the manager, then the cashier.
    signInWithTheKeys(2, QStringLiteral("3872"));
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_NE(grid(), nullptr);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return grid()->view() == pos::ProductResults::View::grid && grid()->cellsInView().second > 0; }));
    const std::vector<QString> sold = twoToSell();
    ASSERT_EQ(sold.size(), 2u) << "two products in stock on the first screen, out of the quick list";

    const journey::StatementsSeen pageReads(container().read(appDatabaseProvider)->db().handle(), readsTheProductPage);
    for (size_t i = 0; i < sold.size(); ++i) {
        SCOPED_TRACE(sold[i].toStdString());
        const int64_t before = *tileStock(sold[i]);
        sell(sold[i]);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(test::processEventsUntil([&] { return tileStock(sold[i]) == before - 1000; }))
            << "the tile shows the stock less the one sold";
        // The best sellers stand first; the latest seller is among them or the first after them,
        // and the one sold before it stays in the list.
        EXPECT_TRUE(test::processEventsUntil([&] {
            const std::vector<QString> quick = quickList();
            const auto latest = std::find(quick.begin(), quick.end(), sold[i]);
            return latest != quick.end() && size_t(latest - quick.begin()) <= pos::kQuickTopFirst
                && (i == 0 || std::find(quick.begin(), quick.end(), sold[i - 1]) != quick.end());
        })) << "the quick list names the latest seller up front, and the one sold before it";
    }
    EXPECT_EQ(pageReads.statements().size(), 0u) << "the interface thread read the product page again";
}

// A sale writes the invoice counter and drops the saved cart, both in the device's settings
// table. The settings the screens watch (the device's profile, its printers, labels, scanner, the
// till's design) are read on the interface thread, so a sale must not wake them: at a large
// file one such read of a cold page took longer than a frame.
TEST_F(TillAfterSale, ASaleReadsNoneOfTheDevicesSettingsAgainOnTheInterfaceThread)
{
    startTheDemoPharmacy();
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(2, QStringLiteral("3872"));
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return grid()->view() == pos::ProductResults::View::grid && grid()->cellsInView().second > 0; }));
    const std::vector<QString> sold = twoToSell();
    ASSERT_FALSE(sold.empty());
    // The first sale's after-effects (the quick list, the tile's stock) settle before the count.
    sell(sold.front());
    ASSERT_FALSE(HasFatalFailure());
    const int64_t before = *tileStock(sold.back());

    std::vector<std::string> reads;
    {
        const journey::StatementsSeen seen(container().read(appDatabaseProvider)->db().handle(), readsASetting,
            journey::StatementsSeen::Text::withValues);
        sell(sold.back());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(test::processEventsUntil([&] { return tileStock(sold.back()) == before - 1000; }));
        // The sale's other echoes come in: the till at rest, no further setting read.
        ASSERT_TRUE(test::atRest([&] { return std::pair(seen.statements().size(), test::scene()); }))
            << "the till never came to rest";
        reads = seen.statements();
    }
    // Not a watch's: the receipt's print asks for its printer. The till's header and its demo
    // bar stay as the sale goes through, so the bar does not ask again whether a notice is due.
    const auto asked = [](const std::string& read) { return read.find("'printerSettings'") != std::string::npos; };
    std::erase_if(reads, asked);
    EXPECT_TRUE(reads.empty()) << "settings read again on the interface thread: " << ::testing::PrintToString(reads);
}

// A new shop's first sale puts its product into the quick list: the tiles stay where they were,
// under the pointer that sells the next one. The quick strip came above them with that list
// and pushed every tile down by its height.
TEST_F(TillAfterSale, TheFirstSaleMovesNoTile)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    ASSERT_FALSE(HasFatalFailure());
    addProduct(QStringLiteral("Tea"), QStringLiteral("1050"), QStringLiteral("1234567890128"), journey::kTypingGapMs);
    ASSERT_FALSE(HasFatalFailure());
    addProduct(QStringLiteral("Sugar"), QStringLiteral("2000"), QStringLiteral("4006381333931"), journey::kTypingGapMs);
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_NE(grid(), nullptr);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return grid()->view() == pos::ProductResults::View::grid && grid()->resultCount() == 2; }));
    ASSERT_TRUE(test::sceneAtRest());
    ASSERT_EQ(grid()->quickStrip(), nullptr) << "nothing sold yet, no quick list";
    const QString tea = productByBarcode(QStringLiteral("1234567890128"), "id").toString();
    const QString sugar = productByBarcode(QStringLiteral("4006381333931"), "id").toString();
    const auto placeOf = [&](const QString& id) {
        const std::optional<int64_t> index = shownAt(id);
        return index ? grid()->cellRect(*index).translated(grid()->viewport()->mapTo(&window(), QPoint(0, 0)))
                     : QRectF();
    };
    const QRectF teaBefore = placeOf(tea);
    const QRectF sugarBefore = placeOf(sugar);
    ASSERT_FALSE(teaBefore.isEmpty());

    ASSERT_NO_FATAL_FAILURE(sell(tea));
    ASSERT_TRUE(test::processEventsUntil([&] { return !container().read(pos::posQuickProvider).empty(); }, 10000))
        << "the sale reached the quick list";
    ASSERT_TRUE(test::sceneAtRest());
    EXPECT_EQ(placeOf(tea), teaBefore) << "the sold product's tile stays where it was";
    EXPECT_EQ(placeOf(sugar), sugarBefore) << "the next product's tile stays under the pointer";
}

} // namespace

} // namespace till_after_sale_journey_test
