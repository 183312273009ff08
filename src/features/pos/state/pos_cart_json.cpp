// The stored form of the open sale: the autosave copy and the payload of a parked sale. The
// writer fixes the key order; the reader keeps whatever it can of an older or damaged copy
// field by field, but a value of the wrong type under a key that holds "X or null" means the
// copy is not one of ours, and the whole read fails.

#include "core/errors.h"
#include "features/pos/state/pos_cart.h"

#include <cmath>

namespace tarlex::pos {

using json = nlohmann::ordered_json;

namespace {

// QString::toStdString encodes as UTF-8, the encoding the json library expects in its strings;
// cartText is the way back.
std::string cartUtf8(const QString& text)
{
    return text.toStdString();
}
QString cartText(const json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

// An unset value is written as an explicit null, so the key stays in the stored object. textOrNull
// and textIfAny read that null and an absent key alike as none.
json cartOptText(const std::optional<QString>& text)
{
    return text ? json(cartUtf8(*text)) : json(nullptr);
}
json cartOptInt(const std::optional<int64_t>& number)
{
    return number ? json(*number) : json(nullptr);
}

// Does not return, which is why the readers below can end on a call to it without a return of
// their own. The offending value goes into the exception as compact text; the replace handler
// keeps dump from throwing its own error when that text holds invalid UTF-8.
[[noreturn]] void cartTypeError(const char* key, const json& value)
{
    throw FormatException(QStringLiteral("Warenkorb: unerwarteter Typ unter \"%1\"").arg(QLatin1String(key)),
        QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace)));
}

// Null means the key is absent; a key that holds null still gives a pointer, so callers that treat
// the two alike test both. The pointer refers into the given object and is good only while that
// object lives unchanged.
const json* cartField(const json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// Integer or null (an absent key counts as null); anything else fails the read.
std::optional<int64_t> intOrNull(const json& object, const char* key)
{
    const json* value = cartField(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number_integer()) {
        // The library keeps large positive integers as unsigned and would wrap them on conversion:
        // 9223372036854775808, one above INT64_MAX, would come back negative. Such a number fails
        // the read instead.
        if (value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            cartTypeError(key, *value);
        return value->get<int64_t>();
    }
    cartTypeError(key, *value);
}

// The strict reader for text: a number or an object under the key throws, where textIfAny would
// quietly give none. Choosing between the two decides whether one bad field costs the field or the
// whole copy.
std::optional<QString> textOrNull(const json& object, const char* key)
{
    const json* value = cartField(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return cartText(*value);
    cartTypeError(key, *value);
}

// Strict like the two readers above: 0, 1 or "true" are not booleans here and fail the read.
std::optional<bool> boolOrNull(const json& object, const char* key)
{
    const json* value = cartField(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    cartTypeError(key, *value);
}

// Taken when it is text, none otherwise.
std::optional<QString> textIfAny(const json& object, const char* key)
{
    const json* value = cartField(object, key);
    return value && value->is_string() ? std::optional<QString>(cartText(*value)) : std::nullopt;
}

// An integer that fits int64, or none.
std::optional<int64_t> int64Of(const json& value)
{
    // The test goes by the stored type, not the value: 5 passes, while 5.0 is a real number and
    // gives none.
    if (!value.is_number_integer())
        return std::nullopt;
    if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        return std::nullopt;
    return value.get<int64_t>();
}

// Absent, null, real, text and too large all end as none, so a caller can't tell them apart. Use
// intOrNull where a wrong type has to stop the read.
std::optional<int64_t> intIfAny(const json& object, const char* key)
{
    const json* value = cartField(object, key);
    return value ? int64Of(*value) : std::nullopt;
}

json packJson(const PosPack& pack)
{
    json object = json::object();
    object["qty"] = pack.qty;
    object["nameKey"] = cartUtf8(pack.nameKey);
    object["label"] = cartOptText(pack.label);
    object["priceMinor"] = pack.priceMinor;
    object["costMinor"] = cartOptInt(pack.costMinor);
    return object;
}

// Has two ways to fail. A pack without a usable count or price gives none, and the line goes on
// without it; a cost of the wrong type or a whole real count throws through the line and the cart
// up to the caller.
std::optional<PosPack> packFromJson(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const json* qty = cartField(value, "qty");
    if (qty && qty->is_number_float()) {
        // A count of 12.0 throws here, while 12.5 passes this test, is refused by intIfAny and
        // only costs the pack.
        const double number = qty->get<double>();
        // A whole number written as a real one is not a count we ever wrote.
        if (std::isfinite(number) && std::trunc(number) == number)
            cartTypeError("qty", *qty);
    }
    const std::optional<int64_t> count = intIfAny(value, "qty");
    const std::optional<int64_t> price = intIfAny(value, "priceMinor");
    // Read before the range check, so a cost of the wrong type fails the read even when the pack
    // would have been dropped anyway.
    const std::optional<int64_t> cost = intOrNull(value, "costMinor");
    // A pack holds 2 to 10000 pieces. A count of 1 is refused because packQty 1 on a line already
    // stands for the single piece.
    if (!count || *count < 2 || *count > 10000 || !price)
        return std::nullopt;
    return PosPack { *count, textIfAny(value, "nameKey").value_or(QStringLiteral("carton")), textIfAny(value, "label"),
        *price, cost };
}

// Decides whether a line's pharmacy data is worth writing. Empty text counts as not filled in, but
// a set prescription or fridge flag is enough without any text.
bool pharmacyFilled(const PharmacyAttrs& attrs)
{
    const auto filled = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    return filled(attrs.activeIngredient) || filled(attrs.strength) || filled(attrs.dosageForm)
        || filled(attrs.location) || attrs.prescription || attrs.fridge;
}

json offersJson(const std::vector<PromoOffer>& offers)
{
    json array = json::array();
    for (const PromoOffer& offer : offers)
        array.push_back(offer.toJson());
    return array;
}

// Keeps the stored order and skips elements that PromoOffer::fromJson turns down, so one bad offer
// doesn't take the others with it. Anything but an array gives an empty list.
std::vector<PromoOffer> offersFromJson(const json& object, const char* key)
{
    std::vector<PromoOffer> offers;
    const json* value = cartField(object, key);
    if (!value || !value->is_array())
        return offers;
    for (const json& element : *value) {
        if (std::optional<PromoOffer> offer = PromoOffer::fromJson(element))
            offers.push_back(std::move(*offer));
    }
    return offers;
}

json customerJson(const PosCustomerRef& customer)
{
    json object = json::object();
    object["id"] = cartUtf8(customer.id);
    object["name"] = cartUtf8(customer.name);
    object["phone"] = cartOptText(customer.phone);
    object["creditLimitMinor"] = customer.creditLimitMinor;
    object["creditLimitCurrency"] = cartOptText(customer.creditLimitCurrency);
    return object;
}

// Takes the pointer straight from cartField, so null here means the cart had no customer key.
// Without both id and name there is no customer; with both, the remaining fields are read strictly
// and a wrong type among them fails the whole read.
std::optional<PosCustomerRef> customerFromJson(const json* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const std::optional<QString> id = textIfAny(*value, "id");
    const std::optional<QString> name = textIfAny(*value, "name");
    if (!id || !name)
        return std::nullopt;
    // A missing or null limit becomes 0, since the field in the customer has no unset state to
    // hold.
    return PosCustomerRef { *id, *name, textOrNull(*value, "phone"), intOrNull(*value, "creditLimitMinor").value_or(0),
        textOrNull(*value, "creditLimitCurrency") };
}

json couponJson(const PosCoupon& coupon)
{
    json object = json::object();
    object["codeId"] = cartUtf8(coupon.codeId);
    object["code"] = cartUtf8(coupon.code);
    object["promotionId"] = cartUtf8(coupon.promotionId);
    object["targetKey"] = cartUtf8(coupon.targetKey);
    // Unset amounts of a coupon leave their key out rather than store null, unlike the customer's
    // optional fields. The reader takes both forms as none.
    if (coupon.percentBp)
        object["percentBp"] = *coupon.percentBp;
    if (coupon.amountMinor)
        object["amountMinor"] = *coupon.amountMinor;
    if (coupon.minTotalMinor)
        object["minTotalMinor"] = *coupon.minTotalMinor;
    json ids = json::array();
    for (const QString& id : coupon.productIds)
        ids.push_back(cartUtf8(id));
    object["productIds"] = std::move(ids);
    return object;
}

// Lenient throughout: a damaged coupon is lost or loses a field, but it can't fail the cart. The
// two ids and the code are required, the rest is optional.
std::optional<PosCoupon> couponFromJson(const json* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const std::optional<QString> codeId = textIfAny(*value, "codeId");
    const std::optional<QString> code = textIfAny(*value, "code");
    const std::optional<QString> promotionId = textIfAny(*value, "promotionId");
    if (!codeId || !code || !promotionId)
        return std::nullopt;
    PosCoupon coupon;
    coupon.codeId = *codeId;
    coupon.code = *code;
    coupon.promotionId = *promotionId;
    // Only the exact text "invoice" selects the invoice; an absent key, another word or a wrong
    // type all become "items".
    coupon.targetKey = textIfAny(*value, "targetKey") == QStringLiteral("invoice") ? QStringLiteral("invoice")
                                                                                   : QStringLiteral("items");
    coupon.percentBp = intIfAny(*value, "percentBp");
    coupon.amountMinor = intIfAny(*value, "amountMinor");
    coupon.minTotalMinor = intIfAny(*value, "minTotalMinor");
    // A missing or damaged list leaves productIds empty, and elements that are not text are
    // skipped one by one.
    if (const json* ids = cartField(*value, "productIds"); ids && ids->is_array()) {
        for (const json& id : *ids) {
            if (id.is_string())
                coupon.productIds.push_back(cartText(id));
        }
    }
    return coupon;
}

} // namespace

// Keys written without a condition are part of every stored line. The conditional ones are left
// out when they hold what fromJson would fill in anyway, so each condition here has to agree with
// the reader's default.
json PosCartLine::toJson() const
{
    json object = json::object();
    object["id"] = cartUtf8(id);
    object["productId"] = cartOptText(productId);
    object["nameI18n"] = localizedTextToJson(nameI18n);
    object["unitKey"] = cartUtf8(unitKey);
    object["unitPriceMinor"] = unitPriceMinor;
    object["quantityMilli"] = quantityMilli;
    object["discountMinor"] = discountMinor;
    // Left out at 0, which fromJson restores as its default.
    if (discountBp > 0)
        object["discountBp"] = discountBp;
    object["isDiscountAllowed"] = isDiscountAllowed;
    object["costMinor"] = cartOptInt(costMinor);
    object["stockMilli"] = stockMilli;
    object["priceFromLabel"] = priceFromLabel;
    object["foreignPriced"] = foreignPriced;
    object["taxBp"] = cartOptInt(taxBp);
    object["stockTracked"] = stockTracked;
    if (categoryId)
        object["categoryId"] = cartUtf8(*categoryId);
    if (printStationId)
        object["printStationId"] = cartUtf8(*printStationId);
    // A line sold by the piece has packQty 1 and stores none of these three keys; the reader puts
    // the 1 back.
    if (packQty > 1) {
        object["packQty"] = packQty;
        object["packNameKey"] = cartOptText(packNameKey);
        object["packLabel"] = cartOptText(packLabel);
    }
    // The price and cost of a single piece belong to the line in memory but are stored inside the
    // pack object, and fromJson looks for them there.
    if (pack) {
        json packObject = packJson(*pack);
        packObject["piecePriceMinor"] = cartOptInt(piecePriceMinor);
        packObject["pieceCostMinor"] = cartOptInt(pieceCostMinor);
        object["pack"] = std::move(packObject);
    }
    if (mid)
        object["mid"] = packJson(*mid);
    if (unitDecimal)
        object["unitDecimal"] = true;
    if (unitName)
        object["unitName"] = cartUtf8(*unitName);
    // Attributes that are present but blank are not stored, so after a reload such a line has no
    // pharmacy data at all.
    if (pharmacy && pharmacyFilled(*pharmacy))
        object["pharmacy"] = pharmacy->toJson();
    // The promotion and its saving per unit are stored as a pair, only with a saving above 0. The
    // reader applies the same rule from its side.
    if (promotionId && promoUnitMinor > 0) {
        object["promotionId"] = cartUtf8(*promotionId);
        object["promoUnitMinor"] = promoUnitMinor;
    }
    if (!pieceOffers.empty())
        object["pieceOffers"] = offersJson(pieceOffers);
    if (!packOffers.empty())
        object["packOffers"] = offersJson(packOffers);
    return object;
}

// Gives none for a line that lacks its basics, which makes the cart skip it, and lets the
// exceptions of the strict readers pass through. Flags and amounts missing from an older copy get
// defaults that describe an ordinary piece.
std::optional<PosCartLine> PosCartLine::fromJson(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<QString> id = textIfAny(value, "id");
    const std::optional<int64_t> unitPrice = intIfAny(value, "unitPriceMinor");
    const std::optional<int64_t> quantity = intIfAny(value, "quantityMilli");
    const json* product = cartField(value, "productId");
    // The productId key has to be there even when it holds null: null marks a custom line, while
    // an absent key drops the line. This is why the field is fetched with cartField and not with
    // textIfAny, which would merge the two cases.
    if (!id || !unitPrice || !quantity || !product || !(product->is_string() || product->is_null()))
        return std::nullopt;
    const bool custom = product->is_null();

    PosCartLine line;
    line.id = *id;
    if (!custom)
        line.productId = cartText(*product);
    if (const json* names = cartField(value, "nameI18n"))
        line.nameI18n = localizedTextFromJson(*names);
    line.unitKey = textOrNull(value, "unitKey").value_or(QStringLiteral("piece"));
    line.unitPriceMinor = *unitPrice;
    line.quantityMilli = *quantity;
    line.discountMinor = intOrNull(value, "discountMinor").value_or(0);
    // Limited to 0 to 100 percent in hundredths: a stored 12000 becomes 10000 and -5 becomes 0.
    line.discountBp = std::clamp<int64_t>(intOrNull(value, "discountBp").value_or(0), 0, 10000);
    // This flag and stockTracked default to true, the other two to false, so an absent key leaves
    // a line discountable and tracked in stock.
    line.isDiscountAllowed = boolOrNull(value, "isDiscountAllowed").value_or(true);
    line.priceFromLabel = boolOrNull(value, "priceFromLabel").value_or(false);
    line.foreignPriced = boolOrNull(value, "foreignPriced").value_or(false);
    line.stockTracked = boolOrNull(value, "stockTracked").value_or(true);
    line.costMinor = intOrNull(value, "costMinor");
    line.taxBp = intOrNull(value, "taxBp");
    line.stockMilli = intOrNull(value, "stockMilli").value_or(0);
    line.categoryId = textIfAny(value, "categoryId");
    line.printStationId = textIfAny(value, "printStationId");
    line.packNameKey = textIfAny(value, "packNameKey");
    line.packLabel = textIfAny(value, "packLabel");
    if (!custom) {
        const int64_t packQty = intOrNull(value, "packQty").value_or(1);
        // An out-of-range count falls back to a single piece: 0 and 20000 both become 1. Custom
        // lines skip this and keep the default of the struct.
        line.packQty = packQty >= 1 && packQty <= 10000 ? packQty : 1;
    }
    // The middle level is read only beside a pack object, because it has no meaning without one. A
    // pack that packFromJson turns down stays unset, but the piece price and cost are still taken
    // from the same object.
    if (const json* pack = cartField(value, "pack"); pack && pack->is_object()) {
        line.pack = packFromJson(*pack);
        if (const json* mid = cartField(value, "mid"))
            line.mid = packFromJson(*mid);
        line.piecePriceMinor = intOrNull(*pack, "piecePriceMinor");
        line.pieceCostMinor = intOrNull(*pack, "pieceCostMinor");
    }
    // Units, pharmacy data and promotions belong to a product, so on a custom line these keys are
    // ignored even if present.
    if (!custom) {
        const json* decimal = cartField(value, "unitDecimal");
        line.unitDecimal = decimal && decimal->is_boolean() && decimal->get<bool>();
        line.unitName = textIfAny(value, "unitName");
        if (const json* pharmacy = cartField(value, "pharmacy"); pharmacy && pharmacy->is_object())
            line.pharmacy = readPharmacyAttrs(*pharmacy);
        const std::optional<QString> promotionId = textIfAny(value, "promotionId");
        const std::optional<int64_t> saving = intIfAny(value, "promoUnitMinor");
        // Both or neither: an id without a saving, or with a saving of 0, leaves the line without
        // a promotion.
        if (promotionId && saving && *saving >= 1) {
            line.promotionId = promotionId;
            line.promoUnitMinor = *saving;
        }
        line.pieceOffers = offersFromJson(value, "pieceOffers");
        line.packOffers = offersFromJson(value, "packOffers");
    }
    return line;
}

// Lines keep their order. Customer, discounts and lines are written in every copy; the other parts
// appear only when the cart has them.
json PosCart::toJson() const
{
    json object = json::object();
    object["v"] = 1;
    json lineArray = json::array();
    for (const PosCartLine& line : lines)
        lineArray.push_back(line.toJson());
    object["lines"] = std::move(lineArray);
    object["customer"] = customer ? customerJson(*customer) : json(nullptr);
    object["cartDiscountMinor"] = cartDiscountMinor;
    object["cartDiscountBp"] = cartDiscountBp;
    // The approved percentage is stored only together with the approver; without one it reads back
    // as 0.
    if (discountApprovedBy) {
        object["discountApprovedBy"] = cartUtf8(*discountApprovedBy);
        object["discountApprovedBp"] = discountApprovedBp;
    }
    if (tableId)
        object["tableId"] = cartUtf8(*tableId);
    // The list of pairs becomes an object keyed by line id, so an id can hold just one quantity in
    // the stored form.
    if (!kitchenSentMilli.empty()) {
        json sent = json::object();
        for (const auto& [lineId, milli] : kitchenSentMilli)
            sent[cartUtf8(lineId)] = milli;
        object["kitchenSent"] = std::move(sent);
    }
    if (fulfillment)
        object["fulfillment"] = fulfillment->toJson();
    if (coupon)
        object["coupon"] = couponJson(*coupon);
    return object;
}

// Input that is not an object gives a default cart rather than an error. Lines that
// PosCartLine::fromJson turns down are left out, but an exception from any line or strict field
// ends the read without a cart.
PosCart PosCart::fromJson(const json& value)
{
    PosCart cart;
    if (!value.is_object())
        return cart;
    if (const json* lineArray = cartField(value, "lines"); lineArray && lineArray->is_array()) {
        for (const json& element : *lineArray) {
            if (std::optional<PosCartLine> line = PosCartLine::fromJson(element))
                cart.lines.push_back(std::move(*line));
        }
    }
    cart.customer = customerFromJson(cartField(value, "customer"));
    cart.cartDiscountMinor = intOrNull(value, "cartDiscountMinor").value_or(0);
    cart.cartDiscountBp = intOrNull(value, "cartDiscountBp").value_or(0);
    cart.discountApprovedBy = textOrNull(value, "discountApprovedBy");
    cart.discountApprovedBp = intOrNull(value, "discountApprovedBp").value_or(0);
    cart.tableId = textIfAny(value, "tableId");
    if (const json* sent = cartField(value, "kitchenSent"); sent && sent->is_object()) {
        for (const auto& [lineId, milli] : sent->items()) {
            const std::optional<int64_t> count = int64Of(milli);
            // Quantities below 1 say nothing was sent and are dropped, as are values that are not
            // integers.
            if (count && *count >= 1)
                cart.kitchenSentMilli.emplace_back(QString::fromStdString(lineId), *count);
        }
    }
    if (const json* fulfillment = cartField(value, "fulfillment"))
        cart.fulfillment = parseFulfillment(*fulfillment);
    cart.coupon = couponFromJson(cartField(value, "coupon"));
    return cart;
}

} // namespace tarlex::pos
