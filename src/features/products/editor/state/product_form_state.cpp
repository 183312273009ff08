/*
 * Derives the product editor's state from the route and the stored product, and turns it back into
 * the input for a save. initialFormState fills the fields, the level helpers lend the unit and
 * pack fields out as a LevelsForm and write them back, and the predicates compute their answers
 * from state and setup on each call. formInput takes the snapshot for saving, openSectionsFor
 * reveals fields with errors, and resetAfterCreate prepares the same state for the next product.
 * Typed amounts stay text until a helper parses them.
 */
#include "features/products/editor/state/product_form_state.h"

#include "core/catalog/catalog_input.h"
#include "core/catalog/pharmacy.h"
#include "core/js_string.h"
#include "core/pos/barcode_digits.h"
#include "core/profiles/business_profiles.h"
#include "core/stock/stock_op.h"
#include "data/backup/import_plan.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarlex::product_editor {

namespace {

// The focus values a route may carry. initialFormState compares against the same literals, so a
// renamed key has to change in both places.
const std::vector<QString>& focusKeys()
{
    static const std::vector<QString> keys { QStringLiteral("preis"), QStringLiteral("bild"), QStringLiteral("karton"),
        QStringLiteral("mehr"), QStringLiteral("apotheke") };
    return keys;
}

bool blank(const QString& text)
{
    return jsTrim(text).isEmpty();
}

// Sizes outside these three make initialFormState set packOther, so a stored pack of 10 starts as
// an "other" size and a pack of 12 does not.
bool isQuickPackSize(int64_t qty)
{
    return qty == 6 || qty == 12 || qty == 24;
}

} // namespace

// ---- The route ---------------------------------------------------------------------------

ProductEditRequest editRequestFor(
    const std::optional<QString>& productId, const std::vector<std::pair<QString, QString>>& query)
{
    ProductEditRequest request;
    request.productId = productId;
    // Returns the value of the first matching key, so a repeated query key has no further effect.
    const auto value = [&](const char* key) -> std::optional<QString> {
        for (const auto& [k, v] : query) {
            if (k == QLatin1String(key))
                return v;
        }
        return std::nullopt;
    };
    // An unknown focus key is ignored rather than stored, so later comparisons deal with known
    // keys or none.
    if (const auto focus = value("feld"); focus && std::ranges::find(focusKeys(), *focus) != focusKeys().end())
        request.focusKey = *focus;
    // Prefills and the till origin apply to a new product; for an existing one these query values
    // are dropped and cannot mix with stored data.
    if (!productId) {
        request.prefillBarcode = value("barcode").value_or(QString());
        request.prefillName = value("name").value_or(QString());
        request.prefillIngredient = value("wirkstoff").value_or(QString());
        request.fromPos = value("from") == QStringLiteral("pos");
    }
    return request;
}

EditRoutePage editRoutePage(const EditRouteInputs& in)
{
    // The order of these checks decides which page wins. Failure comes before loading, so a failed
    // context shows the error even while the product is still loading. Product flags count for an
    // existing product alone.
    if (in.contextFailed || (!in.isNew && in.productFailed))
        return EditRoutePage::error;
    if (in.contextLoading || (!in.isNew && in.productLoading))
        return EditRoutePage::loading;
    if (in.isNew && !in.canWrite)
        return EditRoutePage::noWriteNew;
    // Existence is tested before the write right, so a member who may not write still gets
    // notFound for a missing product and the overview for one that exists.
    if (!in.isNew && !in.productFound)
        return EditRoutePage::notFound;
    if (!in.isNew && !in.canWrite)
        return EditRoutePage::overview;
    // Units are waited for last and for a new product alone. A member who may not create products
    // has already received an answer above and does not wait for them.
    if (in.isNew && !in.unitsSettled)
        return EditRoutePage::loading;
    return EditRoutePage::form;
}

// ---- Inputs --------------------------------------------------------------------------------

bool ProductFormSetup::pharmacyOn() const
{
    return pharmacyFieldsOn(ctx.store.businessTypeKey, ctx.store.pharmacyFieldsEnabled);
}

bool ProductFormSetup::isPharmacyStore() const
{
    // Looks at the business type alone, unlike pharmacyOn(), which also takes the store's setting.
    // The two can differ, and initialFormState uses that to place the medicine fields.
    return ctx.store.businessTypeKey == QStringLiteral("PHARMACY");
}

bool ProductFormSetup::gastro() const
{
    const ProfileModules& modules = profileFor(ctx.store.businessTypeKey).modules;
    // One of the two modules is enough.
    return modules.tables || modules.kitchen;
}

bool ProductFormSetup::lotsModule() const
{
    return profileFor(ctx.store.businessTypeKey).modules.lots;
}

// ---- Set-up ---------------------------------------------------------------------------------

ProductFormState initialFormState(const ProductFormSetup& setup)
{
    ProductFormState s;
    const StoreRow& store = setup.store();
    const ProductRow* p = setup.detail ? &setup.detail->product : nullptr;

    for (const auto& [code, text] : p ? p->nameI18n : LocalizedText {})
        s.names[code] = text;

    // A stored barcode wins over the prefill and is taken as stored, while the prefill is trimmed.
    s.barcode = p && p->barcode ? *p->barcode : jsTrim(setup.prefillBarcode);
    s.sku = p && p->sku ? *p->sku : QString();

    s.unit = p ? p->unitKey : setup.startUnit.value_or(profileFor(store.businessTypeKey).defaultUnit);
    // Covers a stored or remembered unit that is present but empty. startUnit is copied after
    // this, so later unit comparisons start from the unit the form really shows.
    if (s.unit.isEmpty())
        s.unit = profileFor(store.businessTypeKey).defaultUnit;
    s.startUnit = s.unit;

    const std::optional<QString> wantedCategory = p ? p->categoryId : setup.rememberedCategoryId;
    // An id the context does not know is not taken over, so the form starts without a category
    // instead of pointing at one it cannot show. The brand below is treated the same way.
    if (wantedCategory && setup.ctx.category(wantedCategory))
        s.categoryId = wantedCategory;
    if (p && p->brandId
        && std::ranges::any_of(setup.ctx.brands, [&](const BrandRow& b) { return b.id == *p->brandId; }))
        s.brandId = p->brandId;
    if (p)
        s.printStationId = p->printStationId;

    // Absent columns are passed as empty raw values and storedLevels decides which levels result.
    // A new product starts with no levels.
    const Levels levels = p
        ? storedLevels(p->packLabel ? RawValue(p->packLabel->toStdString()) : RawValue(),
            p->packNameKey ? RawValue(p->packNameKey->toStdString()) : RawValue(),
            p->packQty ? RawValue(*p->packQty) : RawValue(), p->midQty ? RawValue(*p->midQty) : RawValue(),
            p->midNameKey ? RawValue(p->midNameKey->toStdString()) : RawValue(),
            p->midLabel ? RawValue(p->midLabel->toStdString()) : RawValue())
        : Levels {};

    std::optional<ProductPriceRow> price;
    if (setup.detail) {
        // The price in the store's main currency is preferred, then the first stored one. The
        // choice also fixes the form's currency and with it the number of decimals used for the
        // money texts.
        price = setup.detail->priceIn(store.primaryCurrencyCode);
        if (!price && !setup.detail->prices.empty())
            price = setup.detail->prices.front();
    }
    s.currency = price ? price->currencyCode : store.primaryCurrencyCode;
    const int digits = setup.ctx.minorUnitsOf(s.currency);
    const auto money = [&](const std::optional<int64_t>& v) { return v ? minorToInput(*v, digits) : QString(); };
    if (price) {
        s.sell = minorToInput(price->sellMinor, digits);
        s.cost = money(price->costMinor);
        // Pack and middle prices are shown only where the level itself was read, so a leftover
        // price without its level stays out of the form.
        if (levels.pack)
            s.packPrice = money(price->packSellMinor);
        if (levels.mid)
            s.midPrice = money(price->midSellMinor);
    }

    // Stock amounts count in thousandths, so 5000 gives a new product a warning threshold of 5.
    s.minStock = milliToInput(p ? p->minStockMilli : 5000);
    s.active = p ? p->isActive : true;
    s.discount = p ? p->isDiscountAllowed : true;
    // An own rate is recognised by being present, not by its size: a stored rate of 0 still counts
    // as own and does not follow the store.
    s.taxFollows = !(p && p->taxBp);
    s.tax = bpToPercentInput(p && p->taxBp ? *p->taxBp : store.defaultTaxBp);

    // A pack here implies a stored product, because new products got empty levels above. The
    // dereference of p for the sale unit relies on that.
    if (levels.pack) {
        s.packOn = true;
        s.packQty = QString::number(levels.pack->qty);
        s.packOther = !isQuickPackSize(levels.pack->qty);
        s.packNameKey = levels.pack->nameKey;
        s.packLabel = levels.pack->label.value_or(QString());
        s.saleUnit = normalizeSaleUnit(RawValue(p->defaultSaleUnit.toStdString()), true, levels.mid.has_value());
    } else {
        // The pack section starts open when the route asks for it; the size and name are filled in
        // either way, ready for when it is switched on.
        s.packOn = setup.focusKey == QStringLiteral("karton");
        s.packQty = QStringLiteral("12");
        s.packNameKey = QStringLiteral("carton");
        s.saleUnit = kSaleUnitBase;
    }
    if (levels.mid && levels.pack) {
        s.midOn = true;
        s.midQty = QString::number(levels.mid->qty);
        // Both figures are kept as text: a pack of 24 with a middle level of 6 gives 4 middle
        // units per pack.
        s.midPerPack = QString::number(levels.pack->qty / levels.mid->qty);
        s.midNameKey = levels.mid->nameKey;
        s.midLabel = levels.mid->label.value_or(QString());
    }
    // A price present at the start counts as touched, just like one the user typed.
    s.sellTouched = !blank(s.sell);
    s.midPriceTouched = !blank(s.midPrice);

    // With the fields off, pharmacy stays unset, and formInput hands it on unset as well.
    if (setup.pharmacyOn()) {
        PharmacyAttrs attrs = readPharmacyAttrs(p ? p->attributes : nlohmann::ordered_json::object());
        if (setup.isNew()) {
            // The second trim removes a space left at the end by the cut. An ingredient that is
            // blank after trimming leaves the attributes as they were read.
            const QString ingredient = jsTrim(firstCodePoints(jsTrim(setup.prefillIngredient), 120));
            if (!ingredient.isEmpty())
                attrs.activeIngredient = ingredient;
        }
        s.pharmacy = attrs.toJson();
    }

    if (setup.detail) {
        const std::optional<int64_t> packSize = levels.pack ? std::optional(levels.pack->qty) : std::nullopt;
        for (const ProductBarcodeRow& row : setup.detail->barcodes) {
            // The first barcode whose size equals the pack goes into the pack field: a pack of 12
            // matches 12000 thousandths. Further codes of that size become extra rows. The size is
            // remembered so that formInput can keep the code when the pack is switched off.
            if (packSize && s.packBarcode.isEmpty() && !s.packBarcodeSize && row.packSizeMilli == *packSize * 1000) {
                s.packBarcode = row.barcode;
                s.packBarcodeSize = *packSize;
                continue;
            }
            // The key comes from a running counter, not from the position, so it still identifies
            // its row after others are removed.
            s.extras.push_back(ExtraRow { s.nextExtraKey++, row.barcode, milliToInput(row.packSizeMilli),
                row.packSizeMilli != 1000, std::nullopt });
        }
    }

    s.attrFields = productAttributeFieldsFor(store.businessTypeKey);
    for (const ProductAttributeField& attribute : s.attrFields) {
        QString text;
        // The contains check has to come first: on a const JSON object, operator[] requires the
        // key to exist.
        if (p && p->attributes.is_object() && p->attributes.contains(attribute.key.toStdString())) {
            const auto& v = p->attributes[attribute.key.toStdString()];
            if (v.is_string())
                text = QString::fromStdString(v.get<std::string>());
            else if (v.is_number_integer())
                text = QString::number(v.get<int64_t>());
            else if (!v.is_null())
                text = QString::fromStdString(v.dump());
            // Only a JSON true switches a flag on; a text "true" or the number 1 leaves it off.
            if (attribute.kind == AttributeKind::flag)
                s.attrFlags[attribute.key] = v.is_boolean() && v.get<bool>();
        }
        // try_emplace keeps a flag read above and adds false when the attribute was not stored.
        // Other kinds get an entry even if its text is empty.
        if (attribute.kind == AttributeKind::flag)
            s.attrFlags.try_emplace(attribute.key, false);
        else
            s.attrText[attribute.key] = text;
    }

    // The medicine fields belong to the "more" section unless the store is a pharmacy, so a focus
    // on them or a prefilled ingredient opens that section just in this case.
    const bool pharmacyInMore = s.pharmacy && !setup.isPharmacyStore();
    s.moreOpen = setup.focusKey == QStringLiteral("mehr")
        || (pharmacyInMore
            && (setup.focusKey == QStringLiteral("apotheke")
                || (setup.isNew() && !jsTrim(setup.prefillIngredient).isEmpty())));
    s.expiryOpen = setup.lotsModule();
    return s;
}

void applyNamePrefill(ProductFormState& state, const ProductFormSetup& setup)
{
    // Guards against a second run, which would overwrite a name edited since. The mark is set even
    // when there is nothing to prefill.
    if (state.prefillApplied)
        return;
    state.prefillApplied = true;
    const QString name = jsTrim(setup.prefillName);
    if (setup.isNew() && !name.isEmpty())
        state.names[primaryNameLanguage(setup.locale)] = name;
}

// ---- Levels ----------------------------------------------------------------------------------

LevelsForm levelsOf(const ProductFormState& s)
{
    // Must stay the mirror image of writeLevels: callers change the copy and write it back, so a
    // field missing on one side would lose its change. Some names differ, such as packPrice here
    // and packSell there.
    LevelsForm f;
    f.unitKey = s.unit;
    f.packOn = s.packOn;
    f.packQty = s.packQty;
    f.packNameKey = s.packNameKey;
    f.packLabel = s.packLabel;
    f.midOn = s.midOn;
    f.midQty = s.midQty;
    f.midPerPack = s.midPerPack;
    f.midNameKey = s.midNameKey;
    f.midLabel = s.midLabel;
    f.saleUnit = s.saleUnit;
    f.barcode = s.barcode;
    f.packBarcode = s.packBarcode;
    f.sell = s.sell;
    f.packSell = s.packPrice;
    f.midSell = s.midPrice;
    f.sellTouched = s.sellTouched;
    f.midSellTouched = s.midPriceTouched;
    return f;
}

void writeLevels(ProductFormState& s, const LevelsForm& f)
{
    s.unit = f.unitKey;
    s.packOn = f.packOn;
    s.packQty = f.packQty;
    s.packNameKey = f.packNameKey;
    s.packLabel = f.packLabel;
    s.midOn = f.midOn;
    s.midQty = f.midQty;
    s.midPerPack = f.midPerPack;
    s.midNameKey = f.midNameKey;
    s.midLabel = f.midLabel;
    s.saleUnit = f.saleUnit;
    s.barcode = f.barcode;
    s.packBarcode = f.packBarcode;
    s.sell = f.sell;
    s.packPrice = f.packSell;
    s.midPrice = f.midSell;
    s.sellTouched = f.sellTouched;
    s.midPriceTouched = f.midSellTouched;
}

bool sellBelowCost(const ProductFormState& s)
{
    const Parsed<int64_t> sell = parseMoneyMinor(s.sell, s.currency);
    const Parsed<int64_t> cost = parseMoneyMinor(s.cost, s.currency);
    // Both texts must parse and the cost must be above zero, so a missing or zero cost raises no
    // warning. Equal prices are not below cost.
    return sell.value && cost.value && *cost.value > 0 && *sell.value < *cost.value;
}

bool wholeUnit(const ProductFormState& s, const ProductFormSetup& setup)
{
    return !setup.unitDefOf(s.unit).decimal;
}

bool packActive(const ProductFormState& s, const ProductFormSetup& setup)
{
    // packOn alone is not enough: with a decimal unit the pack is inactive although its fields
    // keep their values.
    return s.packOn && wholeUnit(s, setup);
}

bool hasStock(const ProductFormState& s, const ProductFormSetup& setup)
{
    // A negative stock counts as stock too, and so do dated lots when the total is zero.
    return !setup.isNew() && (setup.stockMilli() != 0 || s.hasDatedLots);
}

bool unitLocked(const ProductFormState& s, const ProductFormSetup& setup)
{
    // Stock locks the unit only if the starting unit is not a level unit; from a level unit the
    // change is left to unitDecision.
    return hasStock(s, setup) && !isLevelUnit(s.startUnit);
}

std::optional<int64_t> packQtyValue(const ProductFormState& s)
{
    return levelQtys(levelsOf(s)).pack;
}

bool initialInPack(const ProductFormState& s, const ProductFormSetup& setup)
{
    // An explicit choice wins. Otherwise the answer follows the sale unit, and a pack that is
    // inactive or has no readable size does not count.
    if (s.inPackChoice)
        return *s.inPackChoice;
    return startCountInPack(packActive(s, setup) && packQtyValue(s).has_value(), s.saleUnit);
}

std::optional<UnitChangeDecision> unitDecision(const ProductFormState& s, const ProductFormSetup& setup)
{
    if (setup.isNew())
        return std::nullopt;
    return unitChangeDecision(formLevels(levelsOf(s)), s.unit, s.startUnit, s.hasDatedLots, setup.stockMilli());
}

bool converts(const ProductFormState& s, const ProductFormSetup& setup)
{
    // A factor of 1 leaves the figures as they are, so it does not count as a conversion.
    const auto d = unitDecision(s, setup);
    return d && d->kind == UnitChangeDecisionKind::convert && d->factor != 1;
}

void syncMinStock(ProductFormState& s, const ProductFormSetup& setup)
{
    // A threshold the user edited is left alone.
    if (setup.isNew() || s.minStockEdited)
        return;
    // Starts from the stored value, not the shown text, so repeated calls do not multiply twice. A
    // stored 5000 with factor 12 becomes 60000, shown as 60, and returns to 5 when the conversion
    // is undone.
    int64_t value = setup.detail->product.minStockMilli;
    if (converts(s, setup)) {
        const int64_t factor = unitDecision(s, setup)->factor;
        if (factor > 0)
            value *= factor;
    }
    const QString text = milliToInput(value);
    if (s.minStock != text)
        s.minStock = text;
}

// ---- Codes typed twice -----------------------------------------------------------------------

bool twiceInForm(const ProductFormState& s, const ProductFormSetup& setup, const QString& text, int row)
{
    const QString code = jsTrim(text);
    if (code.isEmpty())
        return false;
    // Compares with the main code, an active pack code and the extra rows before `row`. With rows
    // A, B, A the third is reported and the first is not, so the mark falls on the later entry.
    if (code == jsTrim(s.barcode))
        return true;
    if (packActive(s, setup) && code == jsTrim(s.packBarcode))
        return true;
    for (int i = 0; i < row && i < int(s.extras.size()); ++i) {
        if (code == jsTrim(s.extras[size_t(i)].barcode))
            return true;
    }
    return false;
}

bool packBarcodeTwice(const ProductFormState& s, const QString& text)
{
    const QString code = jsTrim(text);
    if (code.isEmpty())
        return false;
    if (code == jsTrim(s.barcode))
        return true;
    // Unlike twiceInForm, this looks at the whole list of extra rows, since the pack field has no
    // position among them.
    return std::ranges::any_of(s.extras, [&](const ExtraRow& row) { return code == jsTrim(row.barcode); });
}

bool taxFollowsFor(const QString& text, const StoreRow& store)
{
    // Without an enabled, positive store rate there is nothing to follow. With a default of 1000
    // basis points, typing 10 gives true and 8 gives false.
    if (!store.taxEnabled || store.defaultTaxBp <= 0)
        return false;
    const Parsed<int64_t> parsed = parsePercentBp(text);
    return parsed.value && *parsed.value == store.defaultTaxBp;
}

// ---- The snapshot ----------------------------------------------------------------------------

ProductFormInput formInput(const ProductFormState& s, const ProductFormSetup& setup)
{
    ProductFormInput in;
    const ProductRow* p = setup.detail ? &setup.detail->product : nullptr;
    // For a new product the id and the previous values stay at their defaults. For an edited one
    // the old names and attributes travel along with the new ones.
    if (p) {
        in.id = p->id;
        in.previousNames = p->nameI18n;
        in.previousAttributes = p->attributes.is_object() ? p->attributes : nlohmann::ordered_json::object();
        in.imagePath = p->imagePath;
    }
    for (const QString& code :
        { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"), QStringLiteral("en") }) {
        // Four languages are listed in a fixed order; one without an entry in the state is passed
        // as empty text.
        const auto it = s.names.find(code);
        in.names.emplace_back(code, it == s.names.end() ? QString() : it->second);
    }
    in.barcode = latinizeBarcodeDigits(s.barcode);
    in.sku = s.sku;
    in.unit = s.unit;
    in.categoryId = s.categoryId;
    in.brandId = s.brandId;
    for (const ExtraRow& row : s.extras)
        in.extraBarcodes.push_back({ latinizeBarcodeDigits(row.barcode), row.pack });
    // Switching the pack off, or choosing a decimal unit, would otherwise drop its stored barcode.
    // It moves to the extra codes with the size it was loaded with: size 12 becomes 12000
    // thousandths and goes on as 12.
    if (!packActive(s, setup) && s.packBarcodeSize && !blank(s.packBarcode))
        in.extraBarcodes.push_back({ latinizeBarcodeDigits(s.packBarcode), milliToInput(*s.packBarcodeSize * 1000) });
    in.currency = s.currency;
    in.sell = s.sell;
    in.cost = s.cost;
    in.costShown = setup.costShown;
    in.minStock = s.minStock;
    in.initialStock = s.initialStock;
    in.initialInPack = initialInPack(s, setup);
    in.active = s.active;
    in.discountAllowed = s.discount;
    in.taxFollows = s.taxFollows;
    in.tax = s.tax;
    in.attrFields = s.attrFields;
    for (const auto& [key, text] : s.attrText)
        in.attrValues[key.toStdString()] = text.toStdString();
    for (const auto& [key, on] : s.attrFlags)
        in.attrValues[key.toStdString()] = on;
    // Left unset unless the user changed it, so an untouched station can be told apart from one
    // that was cleared.
    if (s.printStationChanged)
        in.printStation = s.printStationId;
    in.packOn = s.packOn;
    in.packQty = s.packQty;
    in.packNameKey = s.packNameKey;
    in.packLabel = s.packLabel;
    in.packPrice = s.packPrice;
    in.packBarcode = latinizeBarcodeDigits(s.packBarcode);
    in.saleUnit = s.saleUnit;
    in.units = setup.units;
    in.midOn = s.midOn;
    in.midQty = s.midQty;
    in.midPerPack = s.midPerPack;
    in.midNameKey = s.midNameKey;
    in.midLabel = s.midLabel;
    in.midPrice = s.midPrice;
    in.minStockInPacks = s.minStockInPacks;
    in.pharmacy = s.pharmacy;
    return in;
}

// ---- Sections with errors --------------------------------------------------------------------

bool openSectionsFor(ProductFormState& s, const ProductFormSetup& setup, const std::vector<QString>& fields)
{
    bool opened = false;
    // Records only real changes, so the result is false when the needed sections were open
    // already.
    const auto turnOn = [&](bool& flag) {
        if (!flag) {
            flag = true;
            opened = true;
        }
    };
    for (const QString& field : fields) {
        switch (sectionForField(field, setup.gastro())) {
        case FormSection::main:
            break;
        case FormSection::pack:
            turnOn(s.packOn);
            // An error on the pack size also needs the free size entry, which packOther turns on.
            // With medicine fields on, that flag is left as it is.
            if (field == ProductField::packQty && !s.packOther && !setup.pharmacyOn())
                turnOn(s.packOther);
            break;
        case FormSection::packNames:
            turnOn(s.packOn);
            turnOn(s.packNamesOpen);
            break;
        case FormSection::more:
            turnOn(s.moreOpen);
            break;
        }
    }
    return opened;
}

// ---- After a creation ------------------------------------------------------------------------

void resetAfterCreate(ProductFormState& s, const ProductFormSetup& setup, const QString& productId, const QString& name)
{
    for (auto& [code, text] : s.names)
        text.clear();
    // Unit and category are missing from this list on purpose of the code below as well: they
    // carry over to the next product.
    for (QString* text : { &s.barcode, &s.sku, &s.sell, &s.cost, &s.packCost, &s.initialStock, &s.expiry, &s.lotNumber,
             &s.packLabel, &s.packPrice, &s.packBarcode, &s.midQty, &s.midPerPack, &s.midPrice, &s.midLabel })
        text->clear();
    for (auto& [key, text] : s.attrText)
        text.clear();
    // Emptied rather than unset, so the medicine fields remain available for the next product.
    if (s.pharmacy)
        s.pharmacy = PharmacyAttrs::empty().toJson();
    s.sellTouched = false;
    s.midPriceTouched = false;
    s.moved.reset();
    s.minStockInPacks = false;
    s.minStockEdited = false;
    s.minStock = milliToInput(5000);
    s.tax = bpToPercentInput(setup.store().defaultTaxBp);
    s.taxFollows = true;
    for (auto& [key, on] : s.attrFlags)
        on = false;
    s.extras.clear();
    s.brandId.reset();
    s.printStationId.reset();
    s.printStationChanged = false;
    s.active = true;
    s.discount = true;
    // With templates and a pack in use, the level layout, names and sale unit stay and just the
    // size is emptied for new input. Otherwise the pack returns to the same defaults as in
    // initialFormState.
    if (setup.templates() && s.packOn) {
        s.packQty.clear();
    } else {
        s.packOn = false;
        s.packQty = QStringLiteral("12");
        s.packNameKey = QStringLiteral("carton");
        s.midOn = false;
        s.saleUnit = kSaleUnitBase;
    }
    s.packOther = false;
    s.packNamesOpen = false;
    s.packBarcodeSize.reset();
    s.packOwner.reset();
    s.barcodeOwner.reset();
    s.suggestion.reset();
    s.inPackChoice.reset();
    // A changed number separates lookups started for the finished product from those of the next
    // one.
    s.suggestSeq += 1;
    s.picked.reset();
    s.imageRemoved = false;
    s.errorCount = 0;
    s.dirty = false;
    // Set after the clearing, from the arguments, so the id and name of the product just created
    // remain available while the fields are empty.
    s.created = std::pair(productId, name);
}

SaveCaption saveCaption(const ProductFormState& s, const ProductFormSetup& setup)
{
    // Checked first because a conversion outranks the plain caption. It cannot apply to a new
    // product, for which unitDecision returns nothing.
    if (converts(s, setup))
        return SaveCaption::convertAndSave;
    if (setup.isNew())
        return setup.fromPos ? SaveCaption::addToBasket : SaveCaption::addProduct;
    return SaveCaption::save;
}

// ---- Suggestions -----------------------------------------------------------------------------

std::vector<QString> suggestionCandidates(const QString& code, const QString& key)
{
    std::vector<QString> out;
    const auto add = [&](const QString& c) {
        if (!c.isEmpty() && std::ranges::find(out, c) == out.end())
            out.push_back(c);
    };
    QString stripped = key;
    stripped.remove(QRegularExpression(QStringLiteral("^0+")));
    // The order is the order of preference, and add drops repeats. Code "012345678905" with key
    // "00012345678905" gives the code, "12345678905", the full key and "0012345678905"; the cut to
    // 12 repeats the code and is dropped.
    add(code);
    add(stripped);
    for (int length : { 14, 13, 12, 8 }) {
        // A length shorter than the stripped key would cut off significant digits, so in that
        // example 8 is skipped.
        if (length >= stripped.size())
            add(key.right(length));
    }
    return out;
}

std::optional<QString> suggestedCategoryId(const EditorSuggestion& suggestion, const CatalogContext& ctx)
{
    std::set<QString> wanted;
    // Both names go through the same normalisation as the category names below, so the comparison
    // does not depend on the raw spelling.
    for (const auto& name : { suggestion.categoryAr, suggestion.categoryEn }) {
        const QString n = backup::normalizeName(name);
        if (!n.isEmpty())
            wanted.insert(n);
    }
    if (wanted.empty())
        return std::nullopt;
    for (const CategoryRow& category : ctx.categories) {
        for (const auto& [code, text] : category.nameI18n) {
            // A match in one language is enough, and the first matching category in the context's
            // order wins.
            if (wanted.contains(backup::normalizeName(std::optional(text))))
                return category.id;
        }
    }
    return std::nullopt;
}

} // namespace tarlex::product_editor
