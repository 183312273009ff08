/*
 * Turns the typed product form into either a map of errors or the drafts for one save. The builder
 * functions read their own fields and add to one shared error map, so several mistakes can be
 * reported together. The pack levels are built first, because minimum stock, opening stock and the
 * pack barcode depend on the resulting pack. Stored names and attributes are merged in after the
 * map proves empty. The functions after the save path work on their own: they choose the focus and
 * section for an error, merge names and attributes, and cut text by code points.
 */
#include "core/catalog/product_form_model.h"

#include "core/catalog/pack.h"
#include "core/catalog/pharmacy.h"
#include "core/errors.h"
#include "core/js_string.h"
#include "core/money/checked_math.h"

#include <algorithm>

namespace tarlex {

namespace {

const QString kCustom = QStringLiteral("custom");

bool blankField(const QString& text)
{
    return jsTrim(text).isEmpty();
}

// A level's own name: the trimmed label cut to 40 code points and trimmed again.
std::optional<QString> levelLabel(const QString& nameKey, const QString& label)
{
    // A label typed before switching to a fixed name key is dropped here, so the stored text
    // cannot contradict the key.
    if (nameKey != kCustom)
        return std::nullopt;
    // The second trim matters when the cut ends on a space: 39 letters, a space and more text are
    // cut to 40 code points, then stored as the 39 letters.
    return jsTrim(firstCodePoints(jsTrim(label), 40));
}

bool validLevelQty(const std::optional<int64_t>& qty)
{
    // An absent number counts as invalid, so callers may dereference the quantity once this
    // returns true.
    return qty && validPackQty(RawValue(*qty));
}

// a × b, or none when it leaves int64 (a typed count of absurd size).
std::optional<int64_t> checkedProduct(int64_t a, int64_t b)
{
    // The overflow exception becomes an empty result, which callers report as an error on the
    // field. For example, 5,000,000,000 × 5,000,000,000 is beyond the int64 limit of about 9.2 ×
    // 10^18.
    try {
        return checkedMul(a, b);
    } catch (const ArgumentError&) {
        return std::nullopt;
    }
}

// The collected outcome of the level fields.
struct LevelDraft {
    // The middle level and both prices are filled in only together with or after the pack, so an
    // empty pack means the other three are empty too.
    std::optional<Pack> pack;
    std::optional<Pack> mid;
    std::optional<int64_t> packPrice;
    std::optional<int64_t> midPrice;
};

using Errors = std::map<QString, InputError>;

// A level price: blank is none; an unreadable amount or one below 1 is an error.
std::optional<int64_t> levelPrice(const QString& text, const QString& currency, const QString& field, Errors& errors)
{
    // Blank returns before parsing because having no level price is allowed. A typed 0 is an error
    // instead, so it cannot be mistaken for "no price".
    if (blankField(text))
        return std::nullopt;
    const Parsed<int64_t> parsed = parseMoneyMinor(text, currency);
    if (parsed.error || !parsed.value || *parsed.value < 1) {
        errors[field] = InputError::invalidAmount;
        return std::nullopt;
    }
    return parsed.value;
}

// The pack total with the middle level on, and the middle quantity when it is valid.
std::optional<int64_t> packTotalWithMid(const ProductFormInput& in, std::optional<int64_t>& midQty, Errors& errors)
{
    // The pack total comes from one of two inputs. With 10 in the middle level and 5 middles per
    // pack it is 10 × 5 = 50 base units; with midPerPack blank it is read directly from packQty.
    const Parsed<int64_t> mid = parseWholeNumber(in.midQty);
    if (mid.error || !validLevelQty(mid.value)) {
        errors[ProductField::midQty] = InputError::notWhole;
        return std::nullopt;
    }
    // Handed out before the total is checked, so it can be set even when this returns none; the
    // caller must test the total first.
    midQty = mid.value;
    std::optional<int64_t> total;
    if (!blankField(in.midPerPack)) {
        // A count below 2 leaves the total empty and falls through to the shared check below,
        // which records the error.
        const Parsed<int64_t> perPack = parseWholeNumber(in.midPerPack);
        if (!perPack.error && perPack.value && *perPack.value >= 2)
            total = checkedProduct(*midQty, *perPack.value);
    } else {
        total = parseWholeNumber(in.packQty).value;
    }
    // The order of the tests matters: the first one proves that the total exists before the second
    // dereferences it. Both ways of typing the total report under midPerPack.
    if (!validLevelQty(total) || !validMidQty(RawValue(*midQty), *total)) {
        errors[ProductField::midPerPack] = InputError::notWhole;
        return std::nullopt;
    }
    return total;
}

LevelDraft buildLevels(const ProductFormInput& in, Errors& errors)
{
    LevelDraft out;
    // With the pack switched off or a decimal unit, text left in the level fields is not parsed
    // and cannot block the save.
    if (!in.packActive())
        return out;
    std::optional<int64_t> total;
    std::optional<int64_t> midQty;
    bool midLabelMissing = false;
    std::optional<int64_t> midPrice;
    if (in.midOn) {
        total = packTotalWithMid(in, midQty, errors);
        // Checked even when the quantities failed, so the user sees the missing label in the same
        // pass.
        if (in.midNameKey == kCustom && blankField(in.midLabel)) {
            errors[ProductField::midLabel] = InputError::required;
            midLabelMissing = true;
        }
        midPrice = levelPrice(in.midPrice, in.currency, ProductField::midPrice, errors);
    } else {
        const Parsed<int64_t> qty = parseWholeNumber(in.packQty);
        if (qty.error || !validLevelQty(qty.value))
            errors[ProductField::packQty] = InputError::notWhole;
        else
            total = qty.value;
    }
    bool packLabelMissing = false;
    if (in.packNameKey == kCustom && blankField(in.packLabel)) {
        errors[ProductField::packLabel] = InputError::required;
        packLabelMissing = true;
    }
    const std::optional<int64_t> packPrice = levelPrice(in.packPrice, in.currency, ProductField::packPrice, errors);
    // Both cases have already recorded an error, so the empty result cannot reach storage. Later
    // builders just see no pack and continue checking their own fields.
    if (!total || packLabelMissing)
        return out;
    const std::vector<QString>& keys = levelNameKeys();
    const auto known = [&](const QString& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    // An unknown key becomes "carton", and the label is then judged by the replaced key: "crate"
    // with a typed label gives a carton without a label.
    const QString packKey = known(in.packNameKey) ? in.packNameKey : QStringLiteral("carton");
    out.pack = Pack { *total, packKey, levelLabel(packKey, in.packLabel) };
    out.packPrice = packPrice;
    // The middle level is added only after the pack exists. A missing custom label skips it, so no
    // level is built with a blank name of its own.
    if (in.midOn && midQty && !midLabelMissing) {
        const QString midKey = known(in.midNameKey) ? in.midNameKey : QStringLiteral("strip");
        out.mid = Pack { *midQty, midKey, levelLabel(midKey, in.midLabel) };
        out.midPrice = midPrice;
    }
    return out;
}

int64_t buildMinStock(const ProductFormInput& in, const std::optional<Pack>& pack, Errors& errors)
{
    // The count is a plain number here, so the pack size is first turned into thousandths: 3 packs
    // of 12 give 12 × 1000 × 3 = 36000. A count without a value is taken as 0.
    if (in.minStockInPacks && pack) {
        const Parsed<int64_t> count = parseWholeNumber(in.minStock);
        if (count.error) {
            errors[ProductField::minStock] = *count.error;
            return 0;
        }
        const std::optional<int64_t> milli = checkedProduct(pack->qty * 1000, count.value.value_or(0));
        if (!milli)
            errors[ProductField::minStock] = InputError::invalidNumber;
        return milli.value_or(0);
    }
    // Also reached when packs were chosen but no pack could be built; the number is then read in
    // base units. Units without decimals accept whole numbers only.
    const Parsed<int64_t> parsed = parseQuantityMilli(in.minStock, !in.unitDefinition().decimal);
    if (parsed.error)
        errors[ProductField::minStock] = *parsed.error;
    return parsed.value.value_or(0);
}

int64_t buildInitialStock(const ProductFormInput& in, const std::optional<Pack>& pack, Errors& errors)
{
    // Opening stock belongs to new products. For an existing one the field is ignored, whatever it
    // holds, and cannot raise an error.
    if (in.id)
        return 0;
    // The factor is the bare pack size, because the typed amount is already parsed into
    // thousandths: 2 packs of 12 give 2000 × 12 = 24000. Multiplying by 1000 again, as for the
    // minimum stock, would be wrong here.
    const std::optional<int64_t> factor = in.initialInPack && pack ? std::optional(pack->qty) : std::nullopt;
    const Parsed<int64_t> parsed = parseQuantityMilli(in.initialStock, !in.unitDefinition().decimal || factor);
    if (parsed.error) {
        errors[ProductField::initialStock] = *parsed.error;
        return 0;
    }
    const std::optional<int64_t> milli = checkedProduct(parsed.value.value_or(0), factor.value_or(1));
    if (!milli)
        errors[ProductField::initialStock] = InputError::invalidNumber;
    return milli.value_or(0);
}

// The extra rows (and the pack barcode) checked against each other and the main barcode.
std::vector<BarcodeDraft> buildBarcodes(const ProductFormInput& in, QString& packBarcode, Errors& errors)
{
    // Codes are claimed in the order main, pack, extra rows, so the error lands on the later field
    // of a clashing pair. Comparison uses trimmed codes, the same form that is stored.
    std::set<QString> seen;
    if (const QString main = jsTrim(in.barcode); !main.isEmpty())
        seen.insert(main);
    // The pack barcode is returned through the parameter rather than in the list, since its
    // quantity comes from the pack and is added by the caller. With the pack inactive it stays
    // untouched and claims no code.
    if (in.packActive()) {
        packBarcode = jsTrim(in.packBarcode);
        if (!packBarcode.isEmpty() && !seen.insert(packBarcode).second)
            errors[ProductField::packBarcode] = InputError::duplicate;
    }
    const bool wholeOnly = !in.unitDefinition().decimal;
    std::vector<BarcodeDraft> drafts;
    for (int i = 0; i < int(in.extraBarcodes.size()); ++i) {
        const QString code = jsTrim(in.extraBarcodes[std::size_t(i)].barcode);
        // A row without a code is skipped before its quantity is read, so a leftover quantity
        // raises no error. The index still counts it: a duplicate in the second row is reported as
        // "extra.1.barcode" even if the first row is blank.
        if (code.isEmpty())
            continue;
        const Parsed<int64_t> pack = parseQuantityMilli(in.extraBarcodes[std::size_t(i)].pack, wholeOnly, false, true);
        // The code is claimed even if its quantity is unreadable, so a later row repeating it is
        // still marked as a duplicate.
        const bool duplicate = !seen.insert(code).second;
        if (duplicate)
            errors[ProductField::extraBarcode(i)] = InputError::duplicate;
        if (pack.error)
            errors[ProductField::extraPack(i)] = *pack.error;
        if (!duplicate && !pack.error)
            drafts.push_back(BarcodeDraft { code, *pack.value });
    }
    return drafts;
}

nlohmann::ordered_json buildAttributeValues(const ProductFormInput& in, Errors& errors)
{
    // Converts the raw form values into typed JSON for mergeAttributes, which decides what is
    // kept. A null value there means that the key is removed.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const ProductAttributeField& attribute : in.attrFields) {
        const std::string key = attribute.key.toStdString();
        const auto found = in.attrValues.find(key);
        const nlohmann::ordered_json v = found != in.attrValues.end() ? *found : nlohmann::ordered_json();
        switch (attribute.kind) {
        case AttributeKind::flag:
            values[key] = v.is_boolean() && v.get<bool>();
            break;
        // Numbers arrive from the form as text; a value of another type is read as an empty
        // string.
        case AttributeKind::wholeNumber: {
            const Parsed<int64_t> parsed
                = parseWholeNumber(v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString());
            if (parsed.error)
                errors[ProductField::attribute(attribute.key)] = *parsed.error;
            values[key] = parsed.value ? nlohmann::ordered_json(*parsed.value) : nlohmann::ordered_json();
            break;
        }
        case AttributeKind::text:
            values[key] = v.is_string() ? v : nlohmann::ordered_json();
            break;
        }
    }
    return values;
}

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

QString ProductField::extraBarcode(int index)
{
    return QStringLiteral("extra.%1.barcode").arg(index);
}

QString ProductField::extraPack(int index)
{
    return QStringLiteral("extra.%1.pack").arg(index);
}

// firstErrorField recognises attribute errors by this same prefix, so the two must change
// together. A warranty error is keyed "attr.warrantyMonths".
QString ProductField::attribute(const QString& key)
{
    return QStringLiteral("attr.") + key;
}

// Also the list of keys that buildLevels accepts. Removing "custom" would turn custom levels into
// the fallback names and lose their labels.
const std::vector<QString>& levelNameKeys()
{
    static const std::vector<QString> keys
        = { QStringLiteral("carton"), QStringLiteral("box"), QStringLiteral("packet"), QStringLiteral("dozen"),
              QStringLiteral("bundle"), QStringLiteral("bag"), QStringLiteral("strip"), QStringLiteral("custom") };
    return keys;
}

// The match is exact and case-sensitive. With an empty result, mergeAttributes leaves the stored
// attributes as they are.
std::vector<ProductAttributeField> productAttributeFieldsFor(const QString& businessTypeKey)
{
    if (businessTypeKey == QLatin1String("ELECTRONICS"))
        return { ProductAttributeField { QStringLiteral("warrantyMonths"), AttributeKind::wholeNumber } };
    return {};
}

ProductFormResult buildProductDrafts(const ProductFormInput& in)
{
    Errors errors;
    if (!hasAnyName(in.names))
        errors[ProductField::names] = InputError::required;
    const Parsed<int64_t> sell = parseMoneyMinor(in.sell, in.currency, true);
    if (sell.error)
        errors[ProductField::sell] = *sell.error;
    std::optional<int64_t> cost;
    // A hidden cost is not parsed and stays none, so saving a form without the cost field does not
    // overwrite the stored cost.
    if (in.costShown) {
        const Parsed<int64_t> parsed = parseMoneyMinor(in.cost, in.currency);
        if (parsed.error)
            errors[ProductField::cost] = *parsed.error;
        cost = parsed.value;
    }
    // Must come before the two stock builders, which convert pack counts with the pack found here.
    const LevelDraft levels = buildLevels(in, errors);
    const int64_t minStock = buildMinStock(in, levels.pack, errors);
    const int64_t initialStock = buildInitialStock(in, levels.pack, errors);
    std::optional<int64_t> taxBp;
    // When the product follows the store's rate, text left in the tax field is ignored and the
    // rate stays none.
    if (!in.taxFollows) {
        const Parsed<int64_t> parsed = parsePercentBp(in.tax);
        if (parsed.error)
            errors[ProductField::tax] = *parsed.error;
        taxBp = parsed.value;
    }
    QString packBarcode;
    std::vector<BarcodeDraft> barcodes = buildBarcodes(in, packBarcode, errors);
    const nlohmann::ordered_json attrValues = buildAttributeValues(in, errors);
    // The single gate between checking and building: below this line the parsed values are known
    // to be free of errors.
    if (!errors.empty())
        return ProductFormResult { std::nullopt, std::move(errors) };

    // The pharmacy changes are applied last and so win over the merge for their own keys. When the
    // form carries none, stored pharmacy details pass through unless an offered attribute uses
    // their key.
    nlohmann::ordered_json attributes = mergeAttributes(in.previousAttributes, in.attrFields, attrValues);
    if (in.pharmacy)
        attributes = writePharmacyAttrs(attributes, *in.pharmacy);

    ProductDrafts drafts;
    ProductDraft& p = drafts.product;
    p.id = in.id;
    p.nameI18n = mergeNames(in.previousNames, in.names);
    p.categoryId = in.categoryId;
    p.brandId = in.brandId;
    p.barcode = nonEmpty(jsTrim(in.barcode));
    p.sku = nonEmpty(jsTrim(in.sku));
    p.unitKey = in.unit;
    p.minStockMilli = minStock;
    p.isDiscountAllowed = in.discountAllowed;
    p.taxBp = taxBp;
    p.attributes = std::move(attributes);
    p.imagePath = in.imagePath;
    p.isActive = in.active;
    p.printStationId = in.printStation;
    // The outer optional is set even when the level is empty, so switching the pack off clears the
    // stored pack and middle level instead of keeping them. The level prices below work the same
    // way.
    p.pack = std::optional(levels.pack);
    p.mid = std::optional(levels.mid);
    // Without a pack the sale unit falls back to the base unit, so it cannot point to a level that
    // is being cleared.
    p.defaultSaleUnit = std::optional(levels.pack
            ? normalizeSaleUnit(RawValue(in.saleUnit.toStdString()), true, levels.mid.has_value())
            : kSaleUnitBase);
    // Dereferencing the selling price relies on a missing amount having been reported as an error
    // above.
    drafts.prices.push_back(
        PriceDraft { in.currency, *sell.value, cost, std::optional(levels.packPrice), std::optional(levels.midPrice) });
    // One scan of the pack barcode stands for the whole pack: a pack of 12 is stored as 12000
    // thousandths.
    if (levels.pack && !packBarcode.isEmpty())
        barcodes.push_back(BarcodeDraft { packBarcode, levels.pack->qty * 1000 });
    drafts.barcodes = std::move(barcodes);
    drafts.initialStockMilli = initialStock;
    return ProductFormResult { std::move(drafts), {} };
}

std::optional<QString> firstErrorField(const std::set<QString>& fields, bool gastronomy)
{
    if (fields.empty())
        return std::nullopt;
    // The list ranks the fields, and the first one present in the set wins. With errors in
    // packQty, an attribute and tax, the focus goes to packQty.
    std::vector<QString> order = { ProductField::names, ProductField::sell, ProductField::cost };
    const std::vector<QString> stockFields
        = { ProductField::barcode, ProductField::initialStock, ProductField::expiry };
    if (!gastronomy)
        order.insert(order.end(), stockFields.begin(), stockFields.end());
    order.insert(order.end(),
        { ProductField::packQty, ProductField::packLabel, ProductField::midQty, ProductField::midPerPack,
            ProductField::midLabel, ProductField::packPrice, ProductField::midPrice, ProductField::packBarcode });
    if (gastronomy)
        order.insert(order.end(), stockFields.begin(), stockFields.end());
    // Attribute names depend on the business type, so they are taken from the errors themselves
    // and ranked before minimum stock and tax.
    for (const QString& field : fields) {
        if (field.startsWith(QLatin1String("attr.")))
            order.push_back(field); // the set is sorted already
    }
    order.insert(order.end(), { ProductField::minStock, ProductField::tax });
    for (const QString& field : order) {
        if (fields.count(field))
            return field;
    }
    // Plain text order, code unit by code unit ("extra.10.barcode" before "extra.2.barcode"):
    // the order the set keeps already.
    return *fields.begin();
}

// Fields not named here, such as tax, minimum stock, attributes and extra barcode rows, fall
// through to the last section. A new field needs its own test if it is shown elsewhere.
FormSection sectionForField(const QString& field, bool gastronomy)
{
    using namespace ProductField;
    if (field == names || field == sell || field == cost)
        return FormSection::main;
    if (field == barcode || field == initialStock || field == expiry)
        return gastronomy ? FormSection::more : FormSection::main;
    if (field == packQty || field == packPrice || field == packBarcode || field == midQty || field == midPerPack
        || field == midPrice || field == midLabel)
        return FormSection::pack;
    if (field == packLabel)
        return FormSection::packNames;
    return FormSection::more;
}

LocalizedText mergeNames(const LocalizedText& stored, const LocalizedText& edited)
{
    LocalizedText out;
    // Presence in the edited names decides, not content. A language edited to blank is skipped
    // here and again below, which is how clearing a name deletes it; an edited language missing
    // from the list keeps its stored name.
    for (const auto& [code, name] : stored) {
        if (!localizedEntry(edited, code))
            out.emplace_back(code, name);
    }
    for (const char* code : { "ar", "ckb", "kmr", "en" }) {
        const QString language = QString::fromLatin1(code);
        if (const QString* name = localizedEntry(edited, language)) {
            if (const QString trimmed = jsTrim(*name); !trimmed.isEmpty())
                out.emplace_back(language, trimmed);
        }
    }
    return out;
}

// Uses the same trimming as mergeNames, so a name of spaces alone does not satisfy the required
// check.
bool hasAnyName(const LocalizedText& names)
{
    return std::any_of(names.begin(), names.end(), [](const auto& entry) { return !blankField(entry.second); });
}

// Codes are compared whole: "ckb" is returned as it is, while a longer form such as "ar-IQ" gives
// "en".
QString primaryNameLanguage(const QString& languageCode)
{
    for (const char* code : { "ar", "ckb", "kmr", "en" }) {
        if (languageCode == QLatin1String(code))
            return languageCode;
    }
    return QStringLiteral("en");
}

nlohmann::ordered_json mergeAttributes(const nlohmann::ordered_json& stored,
    const std::vector<ProductAttributeField>& offered, const nlohmann::ordered_json& values)
{
    // A stored value that is not an object is replaced by an empty one, because the key access
    // below needs an object.
    nlohmann::ordered_json out = stored.is_object() ? stored : nlohmann::ordered_json::object();
    for (const ProductAttributeField& attribute : offered) {
        const std::string key = attribute.key.toStdString();
        const auto found = values.find(key);
        const nlohmann::ordered_json v = found != values.end() ? *found : nlohmann::ordered_json();
        // Stays empty for a false flag, a number below 1, blank text or a value of the wrong type.
        // A warranty of 24 is kept, while 0 removes the key, so absence is the one stored form of
        // "not set".
        std::optional<nlohmann::ordered_json> kept;
        if (attribute.kind == AttributeKind::flag && v.is_boolean() && v.get<bool>())
            kept = true;
        else if (attribute.kind == AttributeKind::wholeNumber && v.is_number_integer() && v.get<int64_t>() >= 1)
            kept = v;
        else if (attribute.kind == AttributeKind::text && v.is_string()) {
            const QString text = jsTrim(QString::fromStdString(v.get<std::string>()));
            if (!text.isEmpty())
                kept = text.toStdString();
        }
        // Overwriting an existing key keeps its place in the ordered map, and a new key goes to
        // the end. Erasing a key that is not there does nothing.
        if (kept)
            out[key] = *kept;
        else
            out.erase(key);
    }
    return out;
}

QString firstCodePoints(const QString& text, qsizetype count)
{
    // Counts code points but advances in UTF-16 units: for a letter followed by an emoji, a count
    // of 2 gives 1 + 2 = 3 units. A lone surrogate counts as one point, and a text shorter than
    // the count is returned whole.
    qsizetype units = 0;
    for (qsizetype points = 0; points < count && units < text.size(); ++points)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate())
            ? 2
            : 1;
    return text.left(units);
}

} // namespace tarlex
