/*
 * Turns a scanned code into one ScanResult: a product to add, a request for the weight, a missing
 * price, a coupon or an unknown code. resolve tries coupons first, then product barcodes, and
 * turns to resolveLabel only when the catalog does not know the whole code. Both ways build the
 * product through productOf, with the currency, rates, promotions and units given to the
 * constructor. Quantities are in thousandths, so 1000 means one of the sale unit.
 */
#include "features/pos/state/scan_resolver.h"

#include "core/catalog/measure.h"
#include "core/pos/barcode_digits.h"
#include "core/sale/coupon.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/coupon_repository.h"

namespace tarlex::pos {

QString toString(const ScanResult& result)
{
    struct Text {
        QString operator()(const ScanAdd& add) const
        {
            QString text = QStringLiteral("ScanAdd(") + add.product.id + QStringLiteral(", ")
                + QString::number(add.quantityMilli) + QStringLiteral(", ") + add.unit;
            if (add.unitPriceMinor)
                text += QStringLiteral(", ") + QString::number(*add.unitPriceMinor);
            return text + QLatin1Char(')');
        }
        QString operator()(const ScanNeedsWeight& needs) const
        {
            return QStringLiteral("ScanNeedsWeight(") + needs.product.id + QLatin1Char(')');
        }
        QString operator()(const ScanNoPrice&) const { return QStringLiteral("ScanNoPrice"); }
        QString operator()(const ScanCoupon& coupon) const
        {
            return QStringLiteral("ScanCoupon(") + coupon.hit.code.code + QLatin1Char(')');
        }
        QString operator()(const ScanUnknown& unknown) const
        {
            return QStringLiteral("ScanUnknown(") + unknown.code + QLatin1Char(')');
        }
    };
    // Text needs an overload for each kind of result; a new kind without one does not compile.
    return std::visit(Text {}, result);
}

ScanResolver::ScanResolver(std::vector<StoreUnitRef> storeUnits, CatalogRepository& catalog, CouponRepository* coupons,
    QString currency, std::optional<RateContext> rates, QHash<QString, std::vector<PromotionRule>> promotions)
    : m_storeUnits(std::move(storeUnits))
    , m_catalog(catalog)
    , m_coupons(coupons)
    , m_currency(std::move(currency))
    , m_rates(std::move(rates))
    , m_promotions(std::move(promotions))
{
}

std::optional<PosProduct> ScanResolver::productOf(const ProductDetail& detail) const
{
    // A product without promotions gets an empty list from the hash. When no till product comes
    // back, both callers answer ScanNoPrice.
    return posProductFrom(detail, m_currency, m_rates, m_promotions.value(detail.product.id), m_storeUnits);
}

ScanResult ScanResolver::resolve(const QString& raw) const
{
    // Digits are converted before anything else, so the lookups, the label parsing and the code in
    // ScanUnknown all use the same form.
    const QString code = latinizeBarcodeDigits(raw.trimmed());
    if (code.isEmpty())
        return ScanUnknown { QString() };

    // A coupon-shaped code that no coupon owns may still be a product's code.
    if (m_coupons && couponLooksLikeCode(code)) {
        // Coupons are asked before products, so a code that both own is taken as the coupon.
        if (std::optional<CouponHit> hit = m_coupons->lookup(code))
            return ScanCoupon { std::move(*hit) };
    }

    const std::optional<ProductLookup> lookup = m_catalog.productByBarcode(code);
    const std::optional<WeightBarcode> label = parseWeightBarcode(code);
    if (!lookup) {
        // The value of a label is only trusted when its check digit holds: a misread digit
        // must not become a price or a weight.
        if (label && hasValidEan13CheckDigit(code)) {
            if (std::optional<ScanResult> result = resolveLabel(*label))
                return std::move(*result);
        }
        return ScanUnknown { code };
    }

    const std::optional<PosProduct> product = productOf(lookup->product);
    if (!product)
        return ScanNoPrice {};

    if (isMeasured(product->unitKey)) {
        // The whole label is itself the product's barcode here, so the weight is asked for and not
        // read from the label's digits.
        if (lookup->match == ProductMatch::barcode && label)
            return ScanNeedsWeight { *product };
        // Goods sold by the meter need a measured length, unless a pack barcode already fixes the
        // quantity.
        if (product->unitKey == QLatin1String("meter") && lookup->match != ProductMatch::packBarcode)
            return ScanNeedsWeight { *product };
    }

    if (lookup->match == ProductMatch::packBarcode && product->pack) {
        // For a pack of 6 the barcode's quantity is 6000, which matches 6 * 1000 and adds one
        // pack, not six pieces. A quantity that fits neither pack nor mid is added in base units
        // below.
        if (lookup->qtyMilli == product->pack->qty * 1000)
            return ScanAdd { *product, 1000, kSaleUnitPack };
        if (product->mid && lookup->qtyMilli == product->mid->qty * 1000)
            return ScanAdd { *product, 1000, kSaleUnitMid };
    }
    return ScanAdd { *product, lookup->qtyMilli, kSaleUnitBase };
}

std::optional<ScanResult> ScanResolver::resolveLabel(const WeightBarcode& label) const
{
    QStringList candidates;
    const auto offer = [&candidates](const QString& candidate) {
        // Skips empty and repeated forms, so that the catalog is not asked twice for the same
        // code.
        if (!candidate.isEmpty() && !candidates.contains(candidate))
            candidates.append(candidate);
    };
    offer(label.itemCode);
    offer(stripZeros(label.itemCode));
    // The label's code with its value digits set to zero: item code 12345 gives 212345000000 plus
    // the check digit.
    offer(withCheckDigit(QStringLiteral("2") + label.itemCode + QStringLiteral("000000")));

    std::optional<ProductLookup> lookup;
    // The first form the catalog knows wins, so the order of the offers is their priority.
    for (const QString& candidate : candidates) {
        lookup = m_catalog.productByBarcode(candidate);
        if (lookup)
            break;
    }
    if (!lookup)
        return std::nullopt;

    const std::optional<PosProduct> product = productOf(lookup->product);
    if (!product)
        return ScanNoPrice {};
    // A label value of 0 says nothing about weight or price, so this is tested before the value is
    // used either way.
    if (label.value < 1)
        return ScanNeedsWeight { *product };
    if (isMeasured(product->unitKey))
        return ScanAdd { *product, quantityToMilli(quantityFromLabel(product->unitKey, label.value)), kSaleUnitBase };
    // For goods that are not measured the value is the price: 1250 adds one piece at 1250 minor
    // units.
    return ScanAdd { *product, 1000, kSaleUnitBase, label.value };
}

} // namespace tarlex::pos
