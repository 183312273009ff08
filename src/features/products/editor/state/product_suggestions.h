#pragma once

// The name suggestions a pharmacy gets for a scanned retail barcode: a catalogue delivered
// among the application's assets ("assets/suggest/pharmacy.json", format "tarlex-suggest"),
// read once per program run on a worker thread, and looked up by the 14-digit GTIN form of
// the code. A missing or damaged catalogue only means that no suggestion is ever offered:
// nothing here reports a failure to the form.

#include "core/state/provider.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace tarlex::product_editor {

// The asset path of the catalogue and the resource it is compiled into.
inline const QString kSuggestCatalogAsset = QStringLiteral("assets/suggest/pharmacy.json");
inline const QString kSuggestCatalogResource = QStringLiteral(":/assets/suggest/pharmacy.json");

// One catalogue entry. Texts are trimmed; an empty text is none.
struct ProductSuggestion {
    std::optional<QString> nameAr;
    std::optional<QString> nameEn;
    std::optional<QString> categoryAr;
    std::optional<QString> categoryEn;
    QString unit; // unit key of the base unit, e.g. "tablet"

    friend bool operator==(const ProductSuggestion&, const ProductSuggestion&) = default;
};

using SuggestionMap = QHash<QString, ProductSuggestion>;

// The two arrays of a catalogue file that passed the format and version check.
struct SuggestArrays {
    nlohmann::ordered_json categories = nlohmann::ordered_json::array();
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
};

// True exactly for the business type "pharmacy", in any case.
bool suggestionsFor(const QString& businessTypeKey);

// The 14-digit lookup key of a scanned or typed code: Arabic-Indic digits read as ASCII, a GS1
// element string starting with the GTIN identifier "01" reduced to its GTIN, then a GTIN-8,
// -12, -13 or -14 with a valid check digit, padded with zeros to 14 digits. None otherwise,
// and for a code of zeros only.
std::optional<QString> suggestKey(const QString& code);

// The "categories" and "items" of a catalogue text whose "format" is "tarlex-suggest" and
// whose "formatVersion" is an integer below 2; none for anything else.
std::optional<SuggestArrays> parseSuggestJson(const QByteArray& utf8);

// The map from lookup key to suggestion. Malformed items are skipped; a later item with the
// same key replaces an earlier one.
SuggestionMap buildSuggestions(const SuggestArrays& arrays);

// Hands the catalogue's text to `done` on the application's thread, or none when it cannot
// be read. `done` is called at most once.
using SuggestLoadDone = std::function<void(std::optional<QByteArray>)>;
using SuggestLoader = std::function<void(SuggestLoadDone done)>;

// Reads the file at `path` (the compiled-in catalogue by default) on a worker thread.
SuggestLoader fileSuggestLoader(const QString& path = kSuggestCatalogResource);

// The catalogue for the whole program run: the first find that needs it starts the one load,
// every later find (also one made while the load runs) waits for that same result, and a
// failed load is not retried. Lives on the application's thread.
class SuggestCatalog final {
public:
    enum class LoadState { notStarted, loading, loaded, failed };

    using FindDone = std::function<void(std::optional<ProductSuggestion>)>;

    explicit SuggestCatalog(SuggestLoader loader);
    ~SuggestCatalog();
    SuggestCatalog(const SuggestCatalog&) = delete;
    SuggestCatalog& operator=(const SuggestCatalog&) = delete;

    // The suggestion for `code`, handed to `done` later on the application's thread (never
    // before find returns); none when the business type has no catalogue, the code gives no
    // key, the catalogue could not be read or does not hold the key. `done` is dropped
    // without a call once `receiver` is gone, so a closed form hears nothing.
    void find(const QString& businessTypeKey, const QString& code, QObject* receiver, FindDone done);

    LoadState loadState() const;
    // How many entries the loaded catalogue holds (0 before it is loaded).
    qsizetype size() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

// The loader the program reads the catalogue with; tests put a fixture in its place.
extern const state::Provider<SuggestLoader> suggestLoaderProvider;
// One catalogue for the whole program.
extern const state::Provider<std::shared_ptr<SuggestCatalog>> suggestCatalogProvider;

} // namespace tarlex::product_editor
