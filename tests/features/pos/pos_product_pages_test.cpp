#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/repositories/catalog_query_repository.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_product_pages.h"
#include "till_fixture.h"

#include <gtest/gtest.h>

namespace pos_product_pages_test {

using namespace tarlex;
using namespace tarlex::pos;

namespace {

class PosProductPagesTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore();
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }
    // Keeps a provider alive as a screen watching it would.
    template <class P> void keep(const P& provider)
    {
        m_kept.push_back(container->listen(provider, [](const auto*, const auto&) {}));
    }
    PosProductPages pages()
    {
        const auto value = container->read(posProductPagesProvider);
        EXPECT_TRUE(value.hasValue()) << (value.hasError() ? value.error()->what() : "loading");
        return value.hasValue() ? value.value() : PosProductPages();
    }
    int64_t pageCount() { return container->read(posPagesProvider); }
    PosFilterController& filter() { return container->notifier(posFilterProvider); }
    // `count` products of a category, named so that they sort in number order.
    void addProducts(const QString& prefix, int count, const std::optional<QString>& category)
    {
        for (int i = 0; i < count; ++i) {
            const QString id = prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            addProduct({ .id = id, .name = id, .categoryId = category });
        }
    }

    std::vector<state::Subscription> m_kept;
};

// A full page may have more behind it; the second page of exactly 120 products is empty and
// ends the paging, and a further request asks for nothing.
TEST_F(PosProductPagesTest, PagesOfACategory)
{
    addProducts(QStringLiteral("a"), 120, QStringLiteral("c1"));
    addProducts(QStringLiteral("b"), 2, QStringLiteral("c2"));
    keep(posProductPagesProvider);
    filter().setCategory(QStringLiteral("c1"));
    tarlex::test::drainEvents();

    PosProductPages first = pages();
    ASSERT_EQ(first.pages.size(), 1u);
    EXPECT_EQ(first.count(), 120u);
    EXPECT_TRUE(first.hasMore);
    EXPECT_FALSE(first.loadingMore);
    EXPECT_EQ(first.merged().front().id, QStringLiteral("a000"));
    EXPECT_EQ(first.merged().back().id, QStringLiteral("a119"));

    posLoadMore(*container);
    EXPECT_EQ(pageCount(), 2);
    PosProductPages second = pages();
    EXPECT_EQ(second.pages.size(), 2u);
    EXPECT_TRUE(second.pages.back().products().empty());
    EXPECT_EQ(second.count(), 120u);
    EXPECT_FALSE(second.hasMore);

    posLoadMore(*container);
    EXPECT_EQ(pageCount(), 2);
    ASSERT_TRUE(container->read(posProductsProvider).hasValue());
    EXPECT_EQ(container->read(posProductsProvider).value().size(), 120u);
}

// Far down the list a page is read on a worker: it comes a turn later, with the very rows the
// same page read at once has, and it follows a write as the pages before it do.
TEST_F(PosProductPagesTest, APageFarDownIsReadOnAWorkerWithTheSameRows)
{
    const int64_t deep = kPosWorkerPageFrom;
    addProducts(QStringLiteral("d"), int((deep + 1) * kPosProductPageSize + 5), std::nullopt);
    const PosPageKey key { std::nullopt, deep, QString() };
    std::vector<ProductListItem> worker;
    auto sub = container->listen(posRawPageProvider(key), [&](const auto*, const auto& value) {
        if (value.hasValue())
            worker = value.value();
    });
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !worker.empty(); }));
    ProductListQuery query;
    query.limit = kPosProductPageSize;
    query.offset = deep * kPosProductPageSize;
    const std::vector<ProductListItem> atOnce = container->read(catalogQueryRepositoryProvider)->products(query);
    ASSERT_EQ(worker.size(), atOnce.size());
    for (size_t i = 0; i < atOnce.size(); ++i)
        EXPECT_EQ(worker[i].product.id, atOnce[i].product.id) << i;

    const QString shown = worker.front().product.id;
    db().execute(
        QStringLiteral("UPDATE \"products\" SET \"name_i18n\" = '{\"en\":\"Renamed\"}' WHERE \"id\" = ?"), { shown });
    // Written by hand, so announced by hand as the table layer announces its writes.
    db().markWritten(QStringLiteral("products"));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        return pickI18n(worker.front().product.nameI18n, QStringLiteral("en")) == QStringLiteral("Renamed");
    })) << "a write reaches the page on the worker too";
}

// One more page is made on its own: the pages loaded before it stay the very same objects,
// and a changed product remakes only the page that lists it.
TEST_F(PosProductPagesTest, LoadedPagesAreShared)
{
    addProducts(QStringLiteral("a"), 250, QStringLiteral("c1"));
    keep(posProductPagesProvider);
    filter().setCategory(QStringLiteral("c1"));
    tarlex::test::drainEvents();
    const PosProductPages first = pages();
    posLoadMore(*container);
    tarlex::test::drainEvents();
    const PosProductPages second = pages();
    ASSERT_EQ(second.pages.size(), 2u);
    EXPECT_TRUE(second.pages[0].sameAs(first.pages[0]));
    EXPECT_EQ(second.count(), 240u);

    ProductsCompanion stock;
    stock.stockQtyMilli = int64_t(7000);
    update(db(), app().products(), stock, QStringLiteral("id = ?"), { QStringLiteral("a130") });
    // A write's re-reads run on a worker: their rows come through the event loop.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        const PosProduct* found = pages().find(QStringLiteral("a130"));
        return found && found->stockMilli == 7000;
    }));
    tarlex::test::drainEvents();
    const PosProductPages changed = pages();
    ASSERT_EQ(changed.pages.size(), 2u);
    EXPECT_TRUE(changed.pages[0].sameAs(second.pages[0]));
    EXPECT_FALSE(changed.pages[1].sameAs(second.pages[1]));
    const PosProduct* stocked = changed.find(QStringLiteral("a130"));
    ASSERT_NE(stocked, nullptr);
    EXPECT_EQ(stocked->stockMilli, 7000);
}

// The page count starts over when the trimmed text or the category changes, not when only
// surrounding spaces do.
TEST_F(PosProductPagesTest, PagingStartsOverWithANewFilter)
{
    addProducts(QStringLiteral("tea"), 130, std::nullopt);
    keep(posProductPagesProvider);
    filter().setText(QStringLiteral("tea"));
    tarlex::test::drainEvents();
    ASSERT_TRUE(pages().hasMore);
    posLoadMore(*container);
    ASSERT_EQ(pageCount(), 2);
    EXPECT_EQ(pages().count(), 130u);

    filter().setText(QStringLiteral("  tea "));
    tarlex::test::drainEvents();
    EXPECT_EQ(pageCount(), 2);
    filter().setText(QStringLiteral("tea1"));
    tarlex::test::drainEvents();
    EXPECT_EQ(pageCount(), 1);
    EXPECT_EQ(pages().count(), 30u);
    posLoadMore(*container);
    EXPECT_EQ(pageCount(), 1);

    filter().setText(QStringLiteral("tea"));
    posLoadMore(*container);
    ASSERT_EQ(pageCount(), 2);
    filter().setCategory(QStringLiteral("none-yet"));
    tarlex::test::drainEvents();
    EXPECT_EQ(pageCount(), 1);
    EXPECT_TRUE(pages().merged().empty());
    EXPECT_FALSE(pages().hasMore);
}

// Products the till cannot price are left out; inactive and deleted ones are not listed.
TEST_F(PosProductPagesTest, OnlySellableProductsAreListed)
{
    addProduct({ .id = QStringLiteral("p1"), .name = QStringLiteral("Bread") });
    addProduct({ .id = QStringLiteral("p2"), .name = QStringLiteral("Cheese"), .priceIqd = std::nullopt });
    addPrice(QStringLiteral("p2"), QStringLiteral("USD"), 250);
    addProduct({ .id = QStringLiteral("p3"), .name = QStringLiteral("Dates"), .active = false });
    addProduct({ .id = QStringLiteral("p4"), .name = QStringLiteral("Eggs"), .deleted = true });
    keep(posProductsProvider);
    tarlex::test::drainEvents();
    ASSERT_TRUE(container->read(posProductsProvider).hasValue());
    std::vector<QString> ids;
    const auto listed = container->read(posProductsProvider);
    for (const PosProduct& product : listed.value())
        ids.push_back(product.id);
    EXPECT_EQ(ids, std::vector<QString> { QStringLiteral("p1") });

    // With a dollar rate the dollar-priced product sells, converted.
    linkCurrency(QStringLiteral("USD"), false, 10);
    addRate(QStringLiteral("r1"), QStringLiteral("USD"), QStringLiteral("IQD"), 1'300'000'000);
    tarlex::test::drainEvents();
    const auto products = container->read(posProductsProvider).value();
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[1].id, QStringLiteral("p2"));
    EXPECT_EQ(products[1].priceMinor, 3250);
}

// A page that is still loading keeps the list open, and asking for more meanwhile asks for
// nothing; a page's error without a value is the list's error.
TEST_F(PosProductPagesTest, LoadingAndFailingPages)
{
    auto full = std::make_shared<std::vector<ProductListItem>>();
    for (int i = 0; i < 120; ++i) {
        ProductListItem item;
        item.product.id = QStringLiteral("x%1").arg(i);
        item.prices.push_back(
            ProductPriceRow { .productId = item.product.id, .currencyCode = QStringLiteral("IQD"), .sellMinor = 500 });
        full->push_back(item);
    }
    auto failSecond = std::make_shared<bool>(false);
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("till.sqlite"))),
            appClockProvider.overrideWithValue(clock),
            posRawPageProvider.overrideWith([full, failSecond](state::Ref&, const PosPageKey& key,
                                                state::StreamSink<std::vector<ProductListItem>> sink) {
                if (key.page == 0)
                    sink.add(*full);
                else if (*failSecond)
                    sink.addError("page broken");
            }),
        },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    keep(posProductPagesProvider);

    EXPECT_TRUE(pages().hasMore);
    posLoadMore(*container);
    ASSERT_EQ(pageCount(), 2);
    const PosProductPages loading = pages();
    EXPECT_TRUE(loading.loadingMore);
    EXPECT_TRUE(loading.hasMore);
    EXPECT_EQ(loading.count(), 120u);
    posLoadMore(*container);
    EXPECT_EQ(pageCount(), 2);

    *failSecond = true;
    container->invalidate(posRawPageProvider);
    const auto failed = container->read(posProductPagesProvider);
    ASSERT_TRUE(failed.hasError());
    EXPECT_STREQ(failed.error()->what(), "page broken");
}

} // namespace

} // namespace pos_product_pages_test
