/*
 * Converts label settings between enumeration values and their stored names, and copies, stores
 * and hashes the flags of the label content. One table per enumeration serves both directions, so
 * a name that is written can also be read back. Reading is lenient: an unknown name gives no value
 * and an unusable flag gives its default, without raising an error.
 */
#include "core/labels/label_options.h"

#include <QHashFunctions>

#include <array>
#include <utility>

namespace tarlex::labels {

using Json = nlohmann::ordered_json;

namespace {

template <class E, size_t N> using NameTable = std::array<std::pair<E, const char*>, N>;

constexpr NameTable<LabelLanguage, 3> kLanguages { {
    { LabelLanguage::tspl, "tspl" },
    { LabelLanguage::escpos, "escpos" },
    { LabelLanguage::pdf, "pdf" },
} };
constexpr NameTable<LabelSymbology, 4> kSymbologies { {
    { LabelSymbology::auto_, "auto" },
    { LabelSymbology::ean13, "ean13" },
    { LabelSymbology::code128, "code128" },
    { LabelSymbology::qr, "qr" },
} };
constexpr NameTable<LabelDesign, 4> kDesigns { {
    { LabelDesign::classic, "classic" },
    { LabelDesign::bigPrice, "bigPrice" },
    { LabelDesign::barcodeOnly, "barcodeOnly" },
    { LabelDesign::shelf, "shelf" },
} };
constexpr NameTable<LabelSheet, 2> kSheets { {
    { LabelSheet::a4_3x8, "a4_3x8" },
    { LabelSheet::a4_4x10, "a4_4x10" },
} };

// sheetGeometry picks entries by position, so their order matters. The measures must fit the page:
// three columns end at 7.2 + 2 × 66.0 + 63.5 = 202.7 mm of 210, eight rows at 13.0 + 8 × 33.9 =
// 284.2 mm of 297.
const std::array<LabelSheetGeometry, 2> kGeometries { {
    { LabelSheet::a4_3x8, 3, 8, 63.5, 33.9, 66.0, 33.9, 7.2, 13.0 },
    { LabelSheet::a4_4x10, 4, 10, 45.7, 25.4, 48.3, 25.4, 9.7, 21.5 },
} };

template <class E, size_t N> QString nameIn(const NameTable<E, N>& table, E value)
{
    for (const auto& [entry, name] : table) {
        if (entry == value) {
            return QString::fromLatin1(name);
        }
    }
    // A value without a table entry gives a null string, so a new enumeration value needs its
    // entry above.
    return {};
}

template <class E, size_t N> std::optional<E> parseIn(const NameTable<E, N>& table, const Json& json)
{
    // The type is tested first because get_ref throws when the JSON value is not a string.
    if (!json.is_string()) {
        return std::nullopt;
    }
    const std::string& text = json.get_ref<const std::string&>();
    for (const auto& [entry, name] : table) {
        // Compares the characters exactly, so "PDF" does not match "pdf".
        if (text == name) {
            return entry;
        }
    }
    return std::nullopt;
}

bool flagOr(const Json& object, const char* key, bool fallback)
{
    const auto found = object.find(key);
    // The number 1 or the text "true" is no boolean and gives the fallback; nothing is converted.
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

} // namespace

QString labelLanguageName(LabelLanguage language)
{
    return nameIn(kLanguages, language);
}

QString labelSymbologyName(LabelSymbology symbology)
{
    return nameIn(kSymbologies, symbology);
}

QString labelDesignName(LabelDesign design)
{
    return nameIn(kDesigns, design);
}

QString labelSheetName(LabelSheet sheet)
{
    return nameIn(kSheets, sheet);
}

std::optional<LabelLanguage> tryParseLabelLanguage(const Json& json)
{
    return parseIn(kLanguages, json);
}

std::optional<LabelSymbology> tryParseLabelSymbology(const Json& json)
{
    return parseIn(kSymbologies, json);
}

std::optional<LabelDesign> tryParseLabelDesign(const Json& json)
{
    return parseIn(kDesigns, json);
}

std::optional<LabelSheet> tryParseLabelSheet(const Json& json)
{
    return parseIn(kSheets, json);
}

const LabelSheetGeometry& sheetGeometry(LabelSheet sheet)
{
    // Every sheet other than a4_3x8 gets the second entry, so a further sheet needs its own case
    // here. The reference stays valid because the table lives as long as the program.
    return sheet == LabelSheet::a4_3x8 ? kGeometries[0] : kGeometries[1];
}

LabelContent LabelContent::copyWith(const Changes& changes) const
{
    LabelContent next = *this;
    // value_or asks whether a change is present, not whether it is true: an explicit false
    // switches the name off, while an unset change keeps the current flag.
    next.name = changes.name.value_or(name);
    next.price = changes.price.value_or(price);
    next.barcode = changes.barcode.value_or(barcode);
    next.store = changes.store.value_or(store);
    next.pack = changes.pack.value_or(pack);
    next.expiry = changes.expiry.value_or(expiry);
    return next;
}

Json LabelContent::toJson() const
{
    // ordered_json keeps the order of insertion, so the order of these assignments is the order of
    // the stored members.
    Json json = Json::object();
    json["name"] = name;
    json["price"] = price;
    json["barcode"] = barcode;
    json["store"] = store;
    json["pack"] = pack;
    json["expiry"] = expiry;
    return json;
}

LabelContent LabelContent::fromJson(const Json& json)
{
    const Json object = json.is_object() ? json : Json::object();
    LabelContent content;
    // These fallbacks repeat the initializers of LabelContent. Change both together, or an empty
    // object no longer reads as a default LabelContent.
    content.name = flagOr(object, "name", true);
    content.price = flagOr(object, "price", true);
    content.barcode = flagOr(object, "barcode", true);
    content.store = flagOr(object, "store", false);
    content.pack = flagOr(object, "pack", false);
    content.expiry = flagOr(object, "expiry", false);
    return content;
}

size_t qHash(const LabelContent& content, size_t seed) noexcept
{
    // Each flag has its own bit, so different contents give different numbers; the default content
    // gives 1 + 2 + 4 = 7.
    const unsigned bits = (content.name ? 1u : 0u) | (content.price ? 2u : 0u) | (content.barcode ? 4u : 0u)
        | (content.store ? 8u : 0u) | (content.pack ? 16u : 0u) | (content.expiry ? 32u : 0u);
    // The leading :: is needed: inside this namespace the plain name would find only the overload
    // for LabelContent.
    return ::qHash(bits, seed);
}

} // namespace tarlex::labels
