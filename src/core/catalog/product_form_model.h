#pragma once

// The product form's save, before the database: the snapshot of every field as typed is
// checked field by field and turned either into the errors by field name, or into exactly
// what the catalog repository stores (the product, its one price row, its extra barcodes and
// the opening stock). Also the helpers that decide where the focus goes and which section
// opens for an error, and how edited names and attributes merge with the stored ones.

#include "core/catalog/catalog_input.h"
#include "core/catalog/product_draft.h"
#include "core/catalog/units.h"
#include "core/i18n_field.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tarlex {

// One extra barcode row as typed: the code and how many base units it stands for.
struct ExtraBarcodeInput {
    QString barcode;
    QString pack;
};

enum class AttributeKind { text, wholeNumber, flag };

// An attribute that the store's business type offers on its products.
struct ProductAttributeField {
    QString key;
    AttributeKind kind = AttributeKind::text;
    friend bool operator==(const ProductAttributeField&, const ProductAttributeField&) = default;
};

// The attributes of a business type: electronics keep a warranty in months, others none.
std::vector<ProductAttributeField> productAttributeFieldsFor(const QString& businessTypeKey);

// The form as the user left it; texts are untrimmed.
struct ProductFormInput {
    std::optional<QString> id;
    LocalizedText names; // "ar", "ckb", "kmr", "en" of the names editor
    LocalizedText previousNames;
    QString barcode;
    QString sku;
    QString unit = QStringLiteral("piece");
    std::optional<QString> categoryId;
    std::optional<QString> brandId;
    std::vector<ExtraBarcodeInput> extraBarcodes;
    QString currency;
    QString sell;
    QString cost;
    bool costShown = false;
    QString minStock;
    QString initialStock;
    bool initialInPack = false;
    bool active = true;
    bool discountAllowed = true;
    bool taxFollows = true;
    QString tax;
    nlohmann::ordered_json previousAttributes = nlohmann::ordered_json::object();
    std::vector<ProductAttributeField> attrFields;
    Keep<QString> printStation; // set only when the user changed it
    bool packOn = false;
    QString packQty;
    QString packNameKey = QStringLiteral("carton");
    QString packLabel;
    QString packPrice;
    QString packBarcode;
    QString saleUnit = QStringLiteral("base");
    std::vector<StoreUnitRef> units;
    bool midOn = false;
    QString midQty;
    QString midPerPack;
    QString midNameKey = QStringLiteral("strip");
    QString midLabel;
    QString midPrice;
    bool minStockInPacks = false;
    std::optional<nlohmann::ordered_json> pharmacy;
    nlohmann::ordered_json attrValues = nlohmann::ordered_json::object(); // key → text or flag
    std::optional<QString> imagePath;

    UnitDef unitDefinition() const { return unitDef(unit, units); }
    bool packActive() const { return packOn && !unitDefinition().decimal; }
};

// What the repository stores for a valid form.
struct ProductDrafts {
    ProductDraft product;
    std::vector<PriceDraft> prices; // exactly one
    std::vector<BarcodeDraft> barcodes;
    int64_t initialStockMilli = 0;
};

// Either drafts and no errors, or errors and no drafts.
struct ProductFormResult {
    std::optional<ProductDrafts> drafts;
    std::map<QString, InputError> errors;
};

// The form's field names, which key its errors, focus places and sections alike.
namespace ProductField {
inline const QString names = QStringLiteral("names");
inline const QString sell = QStringLiteral("sell");
inline const QString cost = QStringLiteral("cost");
inline const QString barcode = QStringLiteral("barcode");
inline const QString initialStock = QStringLiteral("initialStock");
inline const QString expiry = QStringLiteral("expiry");
inline const QString packQty = QStringLiteral("packQty");
inline const QString packLabel = QStringLiteral("packLabel");
inline const QString packPrice = QStringLiteral("packPrice");
inline const QString packBarcode = QStringLiteral("packBarcode");
inline const QString midQty = QStringLiteral("midQty");
inline const QString midPerPack = QStringLiteral("midPerPack");
inline const QString midLabel = QStringLiteral("midLabel");
inline const QString midPrice = QStringLiteral("midPrice");
inline const QString minStock = QStringLiteral("minStock");
inline const QString tax = QStringLiteral("tax");
inline const QString unit = QStringLiteral("unit");
// "extra.<i>.barcode" and "extra.<i>.pack" for the row at position i (blank rows counted).
QString extraBarcode(int index);
QString extraPack(int index);
// "attr." followed by the attribute key.
QString attribute(const QString& key);
} // namespace ProductField

// The section of the form that holds a field.
enum class FormSection { main, pack, packNames, more };

// The level name keys, in display order.
const std::vector<QString>& levelNameKeys();

ProductFormResult buildProductDrafts(const ProductFormInput& input);

// The field that gets the focus among those with errors, or none for an empty set. In a
// gastronomy form barcode, opening stock and expiry stand in the "more" section and come
// after the pack fields. A field outside the priority list is found by plain text order
// (QString's code units), so "extra.10.barcode" comes before "extra.2.barcode".
std::optional<QString> firstErrorField(const std::set<QString>& fields, bool gastronomy);
FormSection sectionForField(const QString& field, bool gastronomy);

// The names to store: stored names in languages the form does not edit first, in their
// order; then the four edited languages, trimmed, those left blank dropped.
LocalizedText mergeNames(const LocalizedText& stored, const LocalizedText& edited);
bool hasAnyName(const LocalizedText& names);
// The language whose name field comes first: the code itself for "ar", "ckb", "kmr" and
// "en", else "en".
QString primaryNameLanguage(const QString& languageCode);

// The stored attributes with each offered attribute set from `values` or removed; keys that
// no offered attribute names stay as stored.
nlohmann::ordered_json mergeAttributes(const nlohmann::ordered_json& stored,
    const std::vector<ProductAttributeField>& offered, const nlohmann::ordered_json& values);

// The first `count` code points of the text (a surrogate pair is never cut).
QString firstCodePoints(const QString& text, qsizetype count);

} // namespace tarlex
