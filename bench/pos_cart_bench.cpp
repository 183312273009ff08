// The open sale at the till with 200 lines: adding one more product (a new line, and a merge
// into an existing one), recomputing the totals with tax and a cart discount, and writing the
// cart's stored JSON text as the autosave does.
#include "features/pos/state/pos_cart_ops.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

using namespace tarlex;
using namespace tarlex::pos;

constexpr int kLines = 200;

// The same number gives the same product id each time, which lets a benchmark build a product
// again and have it meet its line in the cart. Every third product has a tax rate of its own, the
// others have none.
PosProduct productNo(int n)
{
    PosProduct product;
    product.id = QStringLiteral("product-%1").arg(n);
    product.nameI18n = { { QStringLiteral("en"), QStringLiteral("Product %1").arg(n) },
        { QStringLiteral("ar"), QStringLiteral("منتج %1").arg(n) } };
    product.priceMinor = 250 + n;
    product.costMinor = 200;
    product.stockMilli = 100000;
    product.stockTracked = true;
    product.taxBp = n % 3 == 0 ? std::optional<int64_t>(500) : std::nullopt;
    product.pack = PosPack { 12, QStringLiteral("carton"), std::nullopt, 2700 + n, 2400 };
    product.pieceOffers = { PromoOffer { QStringLiteral("promo-%1").arg(n), 0, std::nullopt, 200 + n } };
    return product;
}

PosCartOps benchOps()
{
    // The counter is shared because the function holding it may be copied: all copies then go on
    // from one count and no id comes twice. The ids are the same in each run, the first ending in
    // 000000000001.
    auto counter = std::make_shared<int64_t>(0);
    return PosCartOps(
        [counter] { return QStringLiteral("0190a0b0-0000-7000-8000-%1").arg(++*counter, 12, 10, QLatin1Char('0')); });
}

// Products with an even number go in by the base unit, odd ones as packs. The line discount is put
// on the line at index 7, so the cart needs at least eight lines.
PosCartPtr cartOf(const PosCartOps& ops, int lines)
{
    PosCartPtr cart = PosCart::empty();
    for (int n = 0; n < lines; ++n)
        cart = ops.add(cart, productNo(n), 1000, 1000 + n, n % 2 == 0 ? kSaleUnitBase : kSaleUnitPack);
    return PosCartOps::setLineDiscount(PosCartOps::setCartDiscount(cart, 500), cart->lines[7].id, 0, 1000);
}

void BM_AddNewLineTo200(benchmark::State& state)
{
    const PosCartOps ops = benchOps();
    const PosCartPtr cart = cartOf(ops, kLines);
    // Number 201 is not among the products 0 to 199 in the cart, so it cannot merge.
    const PosProduct fresh = productNo(kLines + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ops.add(cart, fresh, 1000));
}
BENCHMARK(BM_AddNewLineTo200)->Unit(benchmark::kMicrosecond);

void BM_AddMergedLineTo200(benchmark::State& state)
{
    // Product 198 went in by the base unit, as even numbers do, and is added by the same unit
    // here. Number 199 is in the cart as a pack.
    const PosCartOps ops = benchOps();
    const PosCartPtr cart = cartOf(ops, kLines);
    // The last product sits at the end: the merge looks through every line.
    const PosProduct last = productNo(kLines - 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(ops.add(cart, last, 1000, 1000, kSaleUnitBase));
}
BENCHMARK(BM_AddMergedLineTo200)->Unit(benchmark::kMicrosecond);

void BM_TotalsOf200(benchmark::State& state)
{
    const PosCartPtr cart = cartOf(benchOps(), kLines);
    const PosTax tax { true, 1500, false, 1000, 1500, 0 };
    for (auto _ : state)
        benchmark::DoNotOptimize(cart->totals(&tax));
}
BENCHMARK(BM_TotalsOf200)->Unit(benchmark::kMicrosecond);

void BM_CartJsonTextOf200(benchmark::State& state)
{
    const PosCartPtr cart = cartOf(benchOps(), kLines);
    for (auto _ : state) {
        // Builds the JSON value and then its text. BM_CartJsonValueOf200 times the first step
        // alone, so the difference between the two is the cost of dump().
        const std::string text = cart->toJson().dump();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_CartJsonTextOf200)->Unit(benchmark::kMicrosecond);

void BM_CartJsonValueOf200(benchmark::State& state)
{
    const PosCartPtr cart = cartOf(benchOps(), kLines);
    for (auto _ : state)
        benchmark::DoNotOptimize(cart->toJson());
}
BENCHMARK(BM_CartJsonValueOf200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
