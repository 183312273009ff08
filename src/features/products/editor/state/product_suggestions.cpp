/*
 * Turns a scanned barcode into a product suggestion for pharmacy stores, using a JSON catalogue
 * that is loaded on demand. A code is first normalized to a 14-digit key; the first find with a
 * usable key starts the load, and finds that arrive meanwhile wait in a list. The bytes are parsed
 * and indexed on a worker, then the waiting finds are answered together through their receivers'
 * event queues. The load runs at most once per catalogue: after a failure each later find gets no
 * suggestion and nothing is read again. The shared state has no lock, so find and the load
 * callbacks must run on the same thread.
 */
#include "features/products/editor/state/product_suggestions.h"

#include "core/js_string.h"
#include "core/json_text.h"
#include "core/pos/barcode_digits.h"
#include "core/support/on_worker.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace tarlex::product_editor {

using SuggestJson = nlohmann::ordered_json;

namespace {

constexpr qsizetype kSuggestGtinLength = 14;
constexpr qsizetype kSuggestElementPrefix = 16; // "01" and the 14 digits of the GTIN

// QChar::isDigit would also accept digits of other scripts, which must not end up in a key.
bool isSuggestAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Empty text counts as all digits, so callers check the length first.
bool allSuggestAsciiDigits(QStringView text)
{
    for (const QChar c : text) {
        if (!isSuggestAsciiDigit(c))
            return false;
    }
    return true;
}

// A value that is not a string and a string of only whitespace both become none, so a blank name
// never shows up as a name.
std::optional<QString> suggestTextAt(const SuggestJson& value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string& raw = value.get_ref<const std::string&>();
    const QString trimmed = jsTrim(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

struct SuggestCategoryNames {
    std::optional<QString> ar;
    std::optional<QString> en;
};

// An element that is not an object gives an empty pair instead of being skipped, because items
// refer to categories by position.
SuggestCategoryNames suggestCategoryOf(const SuggestJson& element)
{
    if (!element.is_object())
        return {};
    SuggestCategoryNames names;
    if (const auto it = element.find("ar"); it != element.end())
        names.ar = suggestTextAt(*it);
    if (const auto it = element.find("en"); it != element.end())
        names.en = suggestTextAt(*it);
    return names;
}

// Whole numbers below 2 are accepted; 1.0 and "1" are not. The unsigned test has to come first:
// is_number_integer is also true for unsigned values, and a huge one read as int64 could turn
// negative and pass.
bool suggestVersionReadable(const SuggestJson& version)
{
    if (version.is_number_unsigned())
        return version.get<std::uint64_t>() < 2;
    if (version.is_number_integer())
        return version.get<std::int64_t>() < 2;
    return false;
}

} // namespace

bool suggestionsFor(const QString& businessTypeKey)
{
    return businessTypeKey.toLower() == QLatin1String("pharmacy");
}

// Brings the accepted lengths to one 14-digit form, so the same product matches however it was
// scanned: 4012345678901 becomes 04012345678901, and an element string starting 0104012345678901
// gives that same key. Other lengths, other characters or a wrong check digit give none.
std::optional<QString> suggestKey(const QString& code)
{
    QString text = jsTrim(latinizeBarcodeDigits(jsTrim(code)));
    // A GS1 element string (a data matrix on a medicine pack): the GTIN follows the
    // application identifier 01 and later elements (expiry, lot) are not part of the key.
    if (text.size() >= kSuggestElementPrefix && allSuggestAsciiDigits(QStringView(text).first(kSuggestElementPrefix))
        && text.startsWith(QLatin1String("01")))
        text = text.mid(2, kSuggestGtinLength);
    const qsizetype length = text.size();
    if (length != 8 && length != 12 && length != 13 && length != 14)
        return std::nullopt;
    if (!allSuggestAsciiDigits(text) || !gtinCheckValid(text))
        return std::nullopt;
    // Padding on the left keeps the check digit valid, because its weights are counted from the
    // right. A code of only zeros passes the check digit as well, hence the separate test below.
    const QString key = text.rightJustified(kSuggestGtinLength, QLatin1Char('0'));
    if (key == QString(kSuggestGtinLength, QLatin1Char('0')))
        return std::nullopt;
    return key;
}

// Returns none unless the format name, the version and both arrays fit. Single elements are not
// checked here; buildSuggestions skips or blanks the bad ones.
std::optional<SuggestArrays> parseSuggestJson(const QByteArray& utf8)
{
    const std::optional<SuggestJson> parsed
        = readJsonText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const SuggestJson& root = *parsed;
    const auto format = root.find("format");
    if (format == root.end() || !format->is_string() || format->get_ref<const std::string&>() != "tarlex-suggest")
        return std::nullopt;
    const auto version = root.find("formatVersion");
    if (version == root.end() || !suggestVersionReadable(*version))
        return std::nullopt;
    const auto categories = root.find("categories");
    const auto items = root.find("items");
    if (categories == root.end() || !categories->is_array() || items == root.end() || !items->is_array())
        return std::nullopt;
    return SuggestArrays { *categories, *items };
}

// Each item is an array: key, Arabic name, English name, category position, unit. One malformed
// item is dropped without losing the rest.
SuggestionMap buildSuggestions(const SuggestArrays& arrays)
{
    std::vector<SuggestCategoryNames> categories;
    if (arrays.categories.is_array()) {
        categories.reserve(arrays.categories.size());
        for (const SuggestJson& element : arrays.categories)
            categories.push_back(suggestCategoryOf(element));
    }
    SuggestionMap map;
    if (!arrays.items.is_array())
        return map;
    map.reserve(qsizetype(arrays.items.size()));
    for (const SuggestJson& item : arrays.items) {
        // The size test must come first, since operator[] on a const JSON array does not check
        // bounds. Only the key and the unit have to be strings; a blank unit keeps the item with
        // an empty unit.
        if (!item.is_array() || item.size() < 5 || !item[0].is_string() || !item[4].is_string())
            continue;
        ProductSuggestion suggestion;
        suggestion.nameAr = suggestTextAt(item[1]);
        suggestion.nameEn = suggestTextAt(item[2]);
        const SuggestJson& position = item[3];
        // A missing, negative or too large position leaves the item without a category. With 3
        // categories, 2 is the last position that resolves.
        std::optional<std::size_t> index;
        if (position.is_number_unsigned())
            index = position.get<std::uint64_t>();
        else if (position.is_number_integer() && position.get<std::int64_t>() >= 0)
            index = std::size_t(position.get<std::int64_t>());
        if (index && *index < categories.size()) {
            suggestion.categoryAr = categories[*index].ar;
            suggestion.categoryEn = categories[*index].en;
        }
        suggestion.unit = suggestTextAt(item[4]).value_or(QString());
        const std::string& key = item[0].get_ref<const std::string&>();
        // The key is stored as written, so an item is found only if the file already holds the
        // 14-digit form that suggestKey produces. A repeated key keeps the last item.
        map.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), std::move(suggestion));
    }
    return map;
}

SuggestLoader fileSuggestLoader(const QString& path)
{
    // The path is captured by value in both lambdas because they run after this function has
    // returned. A file that cannot be opened answers none; an empty one answers empty bytes, which
    // fail later in parsing.
    return [path](SuggestLoadDone done) {
        onWorker(
            [path]() -> std::optional<QByteArray> {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return std::nullopt;
                return file.readAll();
            },
            std::move(done));
    };
}

// ---- SuggestCatalog ---------------------------------------------------------------------

struct SuggestCatalog::Shared {
    // A find that arrived before the load ended. The QPointer turns null when the receiver is
    // destroyed, and answerLater then drops the answer.
    struct Waiter {
        QString key;
        QPointer<QObject> receiver;
        FindDone done;
    };

    SuggestLoader loader;
    LoadState state = LoadState::notStarted;
    SuggestionMap map;
    std::vector<Waiter> waiters;

    // Ends the load, with none meaning failure. State and map are set before the loop because
    // lookup reads both; after a failure every waiter gets none.
    void finish(std::optional<SuggestionMap> loaded)
    {
        if (state != LoadState::loading)
            return;
        state = loaded ? LoadState::loaded : LoadState::failed;
        if (loaded)
            map = std::move(*loaded);
        std::vector<Waiter> ready = std::exchange(waiters, {});
        for (Waiter& waiter : ready)
            answerLater(waiter.receiver, std::move(waiter.done), lookup(waiter.key));
    }

    // Always through the receiver's queue, so that no answer arrives inside find (a loader
    // may fail at once) and none reaches a form that has closed in the meantime.
    static void answerLater(QObject* receiver, FindDone done, std::optional<ProductSuggestion> answer)
    {
        if (!receiver)
            return;
        QMetaObject::invokeMethod(
            receiver, [done = std::move(done), answer = std::move(answer)] { done(answer); }, Qt::QueuedConnection);
    }

    std::optional<ProductSuggestion> lookup(const QString& key) const
    {
        if (state != LoadState::loaded)
            return std::nullopt;
        const auto it = map.constFind(key);
        if (it == map.constEnd())
            return std::nullopt;
        return *it;
    }
};

SuggestCatalog::SuggestCatalog(SuggestLoader loader)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->loader = std::move(loader);
}

SuggestCatalog::~SuggestCatalog() = default;

SuggestCatalog::LoadState SuggestCatalog::loadState() const
{
    return m_shared->state;
}

qsizetype SuggestCatalog::size() const
{
    return m_shared->state == LoadState::loaded ? m_shared->map.size() : 0;
}

// Does nothing without a receiver or a callback; otherwise the answer comes later through the
// receiver's queue, even when it is already known. A store of another type or an unusable code is
// answered without starting the load.
void SuggestCatalog::find(const QString& businessTypeKey, const QString& code, QObject* receiver, FindDone done)
{
    if (!receiver || !done)
        return;
    const std::optional<QString> key = suggestionsFor(businessTypeKey) ? suggestKey(code) : std::nullopt;
    if (!key) {
        Shared::answerLater(receiver, std::move(done), std::nullopt);
        return;
    }
    Shared& shared = *m_shared;
    switch (shared.state) {
    case LoadState::loaded:
    case LoadState::failed:
        Shared::answerLater(receiver, std::move(done), shared.lookup(*key));
        return;
    case LoadState::loading:
        shared.waiters.push_back({ *key, receiver, std::move(done) });
        return;
    case LoadState::notStarted:
        break;
    }
    // Both steps must precede the loader call, which may answer at once: finish ignores a result
    // unless the state is loading, and it answers only the waiters already listed.
    shared.state = LoadState::loading;
    shared.waiters.push_back({ *key, receiver, std::move(done) });
    // The callbacks hold the catalogue weakly: a catalogue released before its load ends
    // (a container torn down in a test) simply drops the result.
    const std::weak_ptr<Shared> weak = m_shared;
    const auto parsed = [weak](std::optional<SuggestionMap> map) {
        if (const std::shared_ptr<Shared> alive = weak.lock())
            alive->finish(std::move(map));
    };
    // A loader that answers twice is heard once: a late second answer must not replace the
    // first while that one is still being decoded.
    auto answered = std::make_shared<bool>(false);
    const auto loaded = [weak, parsed, answered](std::optional<QByteArray> text) {
        if (std::exchange(*answered, true))
            return;
        const std::shared_ptr<Shared> alive = weak.lock();
        if (!alive || alive->state != LoadState::loading)
            return;
        if (!text) {
            alive->finish(std::nullopt);
            return;
        }
        // Decoding a catalogue of thousands of items would hold the form's thread; building
        // the map is pure work on the decoded value, so it goes along on the worker.
        onWorker(
            [text = std::move(*text)]() -> std::optional<SuggestionMap> {
                // An exception while decoding becomes an ordinary failed load, so the waiting
                // finds still get their answer.
                try {
                    const std::optional<SuggestArrays> arrays = parseSuggestJson(text);
                    if (!arrays)
                        return std::nullopt;
                    return buildSuggestions(*arrays);
                } catch (...) {
                    return std::nullopt;
                }
            },
            parsed);
    };
    // A missing or throwing loader ends as a failed load instead of leaving the waiters pending.
    // If it had already answered before throwing, that answer stands; if not, setting the flag
    // here shuts out a late one.
    try {
        if (!shared.loader)
            throw std::runtime_error("no loader");
        shared.loader(loaded);
    } catch (...) {
        if (!std::exchange(*answered, true))
            shared.finish(std::nullopt);
    }
}

// Creating the loader opens no file; the read happens when the catalogue first calls it.
const state::Provider<SuggestLoader> suggestLoaderProvider(
    [](state::Ref&) -> SuggestLoader { return fileSuggestLoader(); }, { .name = "suggestLoaderProvider" });

const state::Provider<std::shared_ptr<SuggestCatalog>> suggestCatalogProvider(
    [](state::Ref& ref) { return std::make_shared<SuggestCatalog>(ref.watch(suggestLoaderProvider)); },
    { .name = "suggestCatalogProvider" });

} // namespace tarlex::product_editor
