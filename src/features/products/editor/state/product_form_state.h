#pragma once

// The product editor's form as plain values: what the route asks for, the inputs fixed for
// one form, every field as typed, and the pure rules over them (set-up from a stored product
// or from prefills, the levels record, codes typed twice, the unit change decision, the
// snapshot handed to the drafts, the reset for the next product). The flow changes this
// state; the screen only shows it.

#include "core/catalog/levels_form.h"
#include "core/catalog/product_form_model.h"
#include "data/images/product_image_uploader.h"
#include "data/providers/catalog_providers.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tarlex::product_editor {

// ---- The route ---------------------------------------------------------------------------

// What "/products/new" and "/products/<id>/edit" ask for. The query keys are the ones the
// rest of the program already writes: "feld" (the section to open), "barcode", "name",
// "wirkstoff" (active ingredient) and "from".
struct ProductEditRequest {
    std::optional<QString> productId;
    std::optional<QString> focusKey; // "preis", "bild", "karton", "mehr" or "apotheke"
    QString prefillBarcode;
    QString prefillName;
    QString prefillIngredient;
    bool fromPos = false;
    friend bool operator==(const ProductEditRequest&, const ProductEditRequest&) = default;
};

// The request of a route: an unknown focus key is dropped; an existing product drops the
// prefills and the till flag.
ProductEditRequest editRequestFor(
    const std::optional<QString>& productId, const std::vector<std::pair<QString, QString>>& query);

enum class EditRoutePage { error, loading, noWriteNew, notFound, overview, form };

struct EditRouteInputs {
    bool isNew = true;
    bool canWrite = false;
    bool contextFailed = false;
    bool contextLoading = false;
    bool productFailed = false;
    bool productLoading = false;
    // Existing products: the detail is there and not deleted.
    bool productFound = true;
    // New products: the unit rows and used units have answered (a failure counts).
    bool unitsSettled = true;
};

// In the order the route decides: failures, loading, a new product without the right to
// write, a missing product, the overview for readers, the form.
EditRoutePage editRoutePage(const EditRouteInputs& in);

// ---- Inputs of one form -------------------------------------------------------------------

struct ProductFormSetup {
    CatalogContext ctx;
    std::optional<ProductDetail> detail; // none for a new product
    std::optional<QString> focusKey;
    QString prefillBarcode;
    QString prefillName;
    QString prefillIngredient;
    bool fromPos = false;
    std::optional<QString> startUnit;
    std::optional<QString> rememberedCategoryId;
    bool costShown = false;
    // The store's own units, to tell whole units from decimal ones.
    std::vector<StoreUnitRef> units;
    // The interface language code.
    QString locale = QStringLiteral("en");

    bool isNew() const { return !detail.has_value(); }
    const StoreRow& store() const { return ctx.store; }
    int64_t stockMilli() const { return detail ? detail->stockMilli : 0; }
    bool pharmacyOn() const;
    bool templates() const { return pharmacyOn(); }
    bool isPharmacyStore() const;
    bool gastro() const;
    bool lotsModule() const;
    UnitDef unitDefOf(const QString& key) const { return unitDef(key, units); }
};

// ---- The form's state ---------------------------------------------------------------------

struct ExtraRow {
    int key = 0; // unique within the form
    QString barcode;
    QString pack = QStringLiteral("1");
    bool locked = false; // a stored code for more than one base unit: only removable
    std::optional<QString> owner {}; // another product's name, found by the save
    friend bool operator==(const ExtraRow&, const ExtraRow&) = default;
};

// A product the suggestion catalogue knows for a scanned code.
struct EditorSuggestion {
    std::optional<QString> nameAr;
    std::optional<QString> nameEn;
    std::optional<QString> categoryAr;
    std::optional<QString> categoryEn;
    QString unitKey;
    friend bool operator==(const EditorSuggestion&, const EditorSuggestion&) = default;
};

struct ProductFormState {
    std::map<QString, QString> names; // "ar", "ckb", "kmr", "en"
    QString barcode;
    QString sku;
    QString sell;
    QString cost;
    QString currency;
    QString minStock;
    QString initialStock;
    QString expiry;
    QString lotNumber;
    std::optional<bool> inPackChoice;
    QString tax;
    bool taxFollows = true;
    bool active = true;
    bool discount = true;
    QString unit;
    QString startUnit;
    bool packOn = false;
    QString packQty = QStringLiteral("12");
    QString packNameKey = QStringLiteral("carton");
    QString packLabel;
    QString packPrice;
    QString packBarcode;
    bool packOther = false;
    bool midOn = false;
    QString midQty;
    QString midPerPack;
    QString midNameKey = QStringLiteral("strip");
    QString midLabel;
    QString midPrice;
    QString saleUnit = QStringLiteral("base");
    bool sellTouched = false;
    bool midPriceTouched = false;
    std::optional<int64_t> packBarcodeSize; // base units of the stored pack barcode loaded
    std::vector<ExtraRow> extras;
    int nextExtraKey = 0;
    std::vector<ProductAttributeField> attrFields;
    std::map<QString, QString> attrText;
    std::map<QString, bool> attrFlags;
    std::optional<QString> categoryId;
    std::optional<QString> brandId;
    std::optional<QString> printStationId;
    bool printStationChanged = false;
    // The six pharmacy values as stored (PharmacyAttrs::toJson); present only while the
    // pharmacy fields are on.
    std::optional<nlohmann::ordered_json> pharmacy;
    bool expiryOpen = false;
    bool hasDatedLots = false;
    std::optional<MovedToPack> moved;
    // The cost of one pack, moved there with the price: the base cost follows it while the pack
    // quantity changes, until the cost is typed again.
    QString packCost;
    bool minStockInPacks = false;
    bool minStockEdited = false;
    bool moreOpen = false;
    bool packNamesOpen = false;
    bool allUnits = false;
    std::optional<QString> barcodeOwner;
    std::optional<QString> packOwner;
    std::optional<EditorSuggestion> suggestion;
    int suggestSeq = 0;
    std::optional<PickedProductImage> picked;
    bool imageRemoved = false;
    std::optional<std::pair<QString, QString>> created; // id, name
    int errorCount = 0;
    bool saving = false;
    bool dirty = false;
    bool prefillApplied = false;

    friend bool operator==(const ProductFormState&, const ProductFormState&) = default;
};

// The state when the form first shows.
ProductFormState initialFormState(const ProductFormSetup& setup);
// The name prefill (once per form): a new product's trimmed name into the name field of the
// interface language.
void applyNamePrefill(ProductFormState& state, const ProductFormSetup& setup);

// ---- Rules over the state -----------------------------------------------------------------

LevelsForm levelsOf(const ProductFormState& state);
void writeLevels(ProductFormState& state, const LevelsForm& levels);

bool wholeUnit(const ProductFormState& state, const ProductFormSetup& setup);
// The pack level is on and the unit is counted in whole numbers.
bool packActive(const ProductFormState& state, const ProductFormSetup& setup);
// An existing product with stock or with a dated lot.
bool hasStock(const ProductFormState& state, const ProductFormSetup& setup);
bool unitLocked(const ProductFormState& state, const ProductFormSetup& setup);
std::optional<int64_t> packQtyValue(const ProductFormState& state);
// The price of one base unit is below its cost (both typed and valid, the cost above 0).
bool sellBelowCost(const ProductFormState& state);
bool initialInPack(const ProductFormState& state, const ProductFormSetup& setup);

// None for a new product.
std::optional<UnitChangeDecision> unitDecision(const ProductFormState& state, const ProductFormSetup& setup);
bool converts(const ProductFormState& state, const ProductFormSetup& setup);
// The stored minimum, converted while a conversion is pending, unless the user typed one.
void syncMinStock(ProductFormState& state, const ProductFormSetup& setup);

// Codes typed twice in the form (trimmed; an empty code never repeats).
bool twiceInForm(const ProductFormState& state, const ProductFormSetup& setup, const QString& text, int row);
bool packBarcodeTwice(const ProductFormState& state, const QString& text);

// The tax follows the store's standard rate exactly when the store's tax is on, its rate is
// above 0 and the text reads as that rate.
bool taxFollowsFor(const QString& text, const StoreRow& store);

// The snapshot handed to the drafts. Barcodes go over with Arabic-script digits made ASCII.
ProductFormInput formInput(const ProductFormState& state, const ProductFormSetup& setup);

// Opens the sections that hold the fields; true when any section opened.
bool openSectionsFor(ProductFormState& state, const ProductFormSetup& setup, const std::vector<QString>& fields);

// Empties the form for the next product and shows the created banner.
void resetAfterCreate(
    ProductFormState& state, const ProductFormSetup& setup, const QString& productId, const QString& name);

enum class SaveCaption { convertAndSave, addToBasket, addProduct, save };
SaveCaption saveCaption(const ProductFormState& state, const ProductFormSetup& setup);

// ---- Suggestions --------------------------------------------------------------------------

// The codes that must all be unknown to the catalog before a suggestion shows: the code,
// the key without leading zeros, then the key's last 14, 13, 12 and 8 digits (none shorter
// than the stripped key), without repeats.
std::vector<QString> suggestionCandidates(const QString& code, const QString& key);
// The first category of the context whose name matches the suggestion's category name.
std::optional<QString> suggestedCategoryId(const EditorSuggestion& suggestion, const CatalogContext& ctx);

} // namespace tarlex::product_editor
