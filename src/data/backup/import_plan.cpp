/*
 * Works out what an import would do to the store, without writing anything. The file's JSON is
 * reduced to FileKeys, categories and brands are matched first, and ProductPlanner then decides
 * product by product, using the store lookups of TargetProducts and the claims kept in PlanKeys;
 * customers follow in planImport. Rows from another store get ids derived by importId, so a
 * repeated import meets its own rows again. The planner needs the file's live products announced
 * through name() before the first plan(), and finish() afterwards to move its tallies into the
 * plan.
 */
#include "data/backup/import_plan.h"

#include "core/catalog/product_limits.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

namespace tarlex::backup {

namespace {

QString planText(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::string planUtf8(const QString& text)
{
    return text.toStdString();
}

// An unset value is written as null rather than left out, so the key is there either way.
PlanJson planOptional(const std::optional<QString>& text)
{
    return text ? PlanJson(planUtf8(*text)) : PlanJson(nullptr);
}

PlanJson planNamesJson(const NameMap& names)
{
    PlanJson out = PlanJson::object();
    for (const auto& [language, text] : names)
        out[planUtf8(language)] = planUtf8(text);
    return out;
}

// Tolerates a malformed section: one that is no object, or a key that is missing or no array,
// gives no rows, and entries that are not objects are passed over. The pointers lead into
// `section`, which must outlive them.
std::vector<const PlanJson*> planRows(const PlanJson& section, const char* key)
{
    std::vector<const PlanJson*> rows;
    if (!section.is_object())
        return rows;
    const auto found = section.find(key);
    if (found == section.end() || !found->is_array())
        return rows;
    for (const PlanJson& row : *found) {
        if (row.is_object())
            rows.push_back(&row);
    }
    return rows;
}

const PlanJson* planField(const PlanJson& row, const char* key)
{
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &*found;
}

// Blank text counts as absent, but other text comes back with its outer spaces. Callers that
// compare codes trim them through planTrimmed.
std::optional<QString> planOptionalText(const PlanJson& row, const char* key)
{
    const PlanJson* value = planField(row, key);
    if (!value || !value->is_string())
        return std::nullopt;
    QString text = planText(value->get<std::string>());
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// Any non-blank text under "deletedAt" marks the row as deleted; its content is not read as a
// date. Null, or a value that is not text, leaves the row live.
bool planDeleted(const PlanJson& row)
{
    return planOptionalText(row, "deletedAt").has_value();
}

bool planHasName(const NameMap& names)
{
    return std::any_of(names.begin(), names.end(), [](const auto& entry) { return !entry.second.trimmed().isEmpty(); });
}

// Walked without recursion: a file may nest its values as deep as it likes.
bool planAttributesFit(const PlanJson* attributes)
{
    if (!attributes || !attributes->is_object())
        return true;
    // No more UTF-16 units than UTF-8 bytes: a short text is not converted to be measured.
    const auto fits = [](const std::string& text) {
        // The byte count settles the common case cheaply. A text over the limit in bytes can still
        // fit: an Arabic letter takes two UTF-8 bytes but one UTF-16 unit, so only then is it
        // converted and measured.
        return text.size() <= size_t(kProductAttributeMaxLength) || planText(text).size() <= kProductAttributeMaxLength;
    };
    // The values still to be looked at. Their order does not matter, since one text or key that is
    // too long fails the whole product; numbers, booleans and null pass.
    std::vector<const PlanJson*> open { attributes };
    while (!open.empty()) {
        const PlanJson& value = *open.back();
        open.pop_back();
        if (value.is_string() && !fits(value.get_ref<const std::string&>()))
            return false;
        if (value.is_object()) {
            for (const auto& [key, member] : value.items()) {
                if (!fits(key))
                    return false;
                open.push_back(&member);
            }
        } else if (value.is_array()) {
            for (const PlanJson& member : value)
                open.push_back(&member);
        }
    }
    return true;
}

// Codes and names are measured without their outer spaces, so padding alone does not refuse a
// product. Prices are not judged here but in currencyOf, which gives them reasons of their own.
bool planWithinFormLimits(const FileProduct& row)
{
    if (!row.attributesFit)
        return false;
    const auto codeFits
        = [](const std::optional<QString>& code) { return !code || code->trimmed().size() <= kProductCodeMaxLength; };
    if (!codeFits(row.barcode) || !codeFits(row.sku))
        return false;
    for (const auto& entry : row.names) {
        if (entry.second.trimmed().size() > kProductNameMaxLength)
            return false;
    }
    return true;
}

NameMap planNames(const PlanJson& row)
{
    NameMap names;
    const PlanJson* value = planField(row, "nameI18n");
    if (!value || !value->is_object())
        return names;
    for (const auto& [language, text] : value->items()) {
        if (text.is_string())
            names.emplace_back(planText(language), planText(text.get<std::string>()));
    }
    return names;
}

// Accepts whole JSON numbers only, so 12.0 or "12" gives none. An unsigned value above the signed
// range, from 9223372036854775808 on, also gives none instead of wrapping to a negative amount.
std::optional<int64_t> planInteger(const PlanJson* value)
{
    if (!value || !value->is_number_integer())
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<uint64_t>();
        if (unsignedValue > uint64_t(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return int64_t(unsignedValue);
    }
    return value->get<int64_t>();
}

// The names of all languages go into one set, so two rows can match although the shared name is
// stored under different languages. Blank names are dropped; otherwise any two rows with an empty
// name would match.
std::set<QString> planNameKeys(const NameMap& names)
{
    std::set<QString> keys;
    for (const auto& [language, text] : names) {
        const QString key = normalizeName(text);
        if (!key.isEmpty())
            keys.insert(key);
    }
    return keys;
}

bool planShareName(const std::set<QString>& a, const std::set<QString>& b)
{
    for (const QString& key : a) {
        if (b.count(key))
            return true;
    }
    return false;
}

std::optional<QString> planTrimmed(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Decides under which id a file row is looked up and created in the store. A file of the same
// store keeps its ids; any other gets derived ones. ProductPlanner::idFor must follow the same
// rule.
struct PlanContext {
    bool sameStore;
    QString targetStoreId;
    QString idFor(const QString& fileId) const { return sameStore ? fileId : importId(targetStoreId, fileId); }
};

// Categories and brands alike: by id, else by a shared name, else created.
std::vector<PlannedRef> planRefs(
    const std::vector<FileRef>& file, const std::vector<TargetRef>& target, const PlanContext& context)
{
    std::unordered_map<QString, const TargetRef*> byId;
    for (const TargetRef& row : target)
        byId.emplace(row.id, &row);
    // Runs parallel to `target` by index, so the store's names are normalised once and not again
    // for each row of the file.
    std::vector<std::set<QString>> targetNames;
    targetNames.reserve(target.size());
    for (const TargetRef& row : target)
        targetNames.push_back(planNameKeys(row.names));
    std::vector<PlannedRef> planned;
    for (const FileRef& row : file) {
        if (row.deleted)
            continue;
        const QString id = context.idFor(row.id);
        const auto existing = byId.find(id);
        // The id is tried before any name, so a category renamed in the store since the last
        // import is still recognised.
        if (existing != byId.end() && !existing->second->deleted) {
            planned.push_back({ row.id, QStringLiteral("match"), id });
            continue;
        }
        const std::set<QString> names = planNameKeys(row.names);
        const TargetRef* byName = nullptr;
        // The first live store row sharing a name wins. File rows are compared with the store
        // only, not with one another.
        for (size_t i = 0; i < target.size() && !names.empty(); ++i) {
            if (!target[i].deleted && planShareName(names, targetNames[i])) {
                byName = &target[i];
                break;
            }
        }
        if (byName)
            planned.push_back({ row.id, QStringLiteral("match"), byName->id });
        else if (existing == byId.end())
            planned.push_back({ row.id, QStringLiteral("create"), id });
        // A soft-deleted row under the id and no name match: the row is left out.
    }
    return planned;
}

} // namespace

// An argument left unset keeps the present setting. The values are filled in by position, so their
// order must stay that of the fields in PlanOptions.
PlanOptions PlanOptions::copyWith(std::optional<bool> update, std::optional<bool> stock, std::optional<bool> customers,
    std::optional<bool> opening) const
{
    return PlanOptions { update.value_or(updateExisting), stock.value_or(takeStock),
        customers.value_or(importCustomers), opening.value_or(openingBalances) };
}

namespace {

// The id is returned exactly as the file has it, spaces included, because other rows refer to it
// by the same text. A blank or non-text id gives none, and the row is then dropped by the callers.
std::optional<QString> fileIdOf(const PlanJson& row)
{
    const PlanJson* value = planField(row, "id");
    if (!value || !value->is_string())
        return std::nullopt;
    QString id = planText(value->get<std::string>());
    if (id.trimmed().isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

FileKeys FileKeys::fromParts(const PlanJson& catalog, const PlanJson& customers)
{
    FileKeys keys;
    const auto idOf = &fileIdOf;
    // Shared by categories and brands. Deleted rows are kept with their flag, and planRefs passes
    // over them.
    auto refs = [&idOf](const PlanJson& section, const char* key) {
        std::vector<FileRef> out;
        for (const PlanJson* row : planRows(section, key)) {
            if (const std::optional<QString> id = idOf(*row))
                out.push_back({ *id, planNames(*row), planDeleted(*row) });
        }
        return out;
    };
    keys.categories = refs(catalog, "categories");
    keys.brands = refs(catalog, "brands");
    for (const PlanJson* row : planRows(catalog, "products"))
        keys.addProduct(*row);
    for (const PlanJson* row : planRows(customers, "customers")) {
        const std::optional<QString> id = idOf(*row);
        if (!id)
            continue;
        // A name that is missing or not text becomes empty instead of dropping the customer: the
        // row may still match by id or phone, and is skipped as "noName" only if it would have to
        // be created.
        const PlanJson* name = planField(*row, "name");
        keys.customers.push_back({ *id, name && name->is_string() ? planText(name->get<std::string>()) : QString(),
            planOptionalText(*row, "phone"), planDeleted(*row) });
    }
    for (const PlanJson* row : planRows(customers, "balances")) {
        const PlanJson* customer = planField(*row, "customerId");
        const PlanJson* currency = planField(*row, "currencyCode");
        const std::optional<int64_t> amount = planInteger(planField(*row, "balanceMinor"));
        // A balance counts only with all three of its fields readable. Whether its customer exists
        // is not checked here; planImport looks balances up from the customer, so one without a
        // customer has no effect.
        if (customer && customer->is_string() && currency && currency->is_string() && amount)
            keys.balances.push_back(
                { planText(customer->get<std::string>()), planText(currency->get<std::string>()), *amount });
    }
    return keys;
}

// The form in which names are compared, never shown. Runs of white space, Unicode ones included,
// shrink to one space and the case is folded: "  Fresh   MILK " becomes "fresh milk". No text
// gives an empty string, which callers must not treat as a match.
QString normalizeName(const std::optional<QString>& text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString out = text.value_or(QString()).trimmed();
    out.replace(spaces, QStringLiteral(" "));
    return out.toLower();
}

// Brings different spellings of one number to the same digits: "+964 770 123 4567", "00964 770 123
// 4567" and "0770 123 4567" all become "7701234567". Fewer than six remaining digits give an empty
// string, which callers treat as having no phone.
QString normalizePhone(const std::optional<QString>& text)
{
    if (!text)
        return {};
    QString digits;
    for (const QChar c : *text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digits.append(c);
        else if (u >= 0x0660 && u <= 0x0669)
            digits.append(QChar(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            digits.append(QChar(u'0' + (u - 0x06F0)));
    }
    // The order matters: "00" has to go before "964" can be seen at the start, and the leading
    // zeros go last, because one may follow the prefix, as in "964 0770 123 4567".
    if (digits.startsWith(QStringLiteral("00")))
        digits.remove(0, 2);
    if (digits.startsWith(QStringLiteral("964")))
        digits.remove(0, 3);
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == u'0')
        ++zeros;
    digits.remove(0, zeros);
    return digits.size() >= 6 ? digits : QString();
}

// The same store and file id give the same result each time, which is how a second import finds
// the rows of the first. Changing the prefix, the separators or the cut would make those rows look
// new. The store id is part of the hash, so one file imported into two stores gives different ids.
// The first 32 hex digits are grouped 8-4-4-4-12.
QString importId(const QString& storeId, const QString& fileId)
{
    const QByteArray hex = QCryptographicHash::hash(
        (QStringLiteral("tarlex-import|") + storeId + QLatin1Char('|') + fileId).toUtf8(), QCryptographicHash::Sha256)
                               .toHex()
                               .left(32);
    const QString h = QString::fromLatin1(hex);
    return h.mid(0, 8) + QLatin1Char('-') + h.mid(8, 4) + QLatin1Char('-') + h.mid(12, 4) + QLatin1Char('-')
        + h.mid(16, 4) + QLatin1Char('-') + h.mid(20, 12);
}

// Brings a stock count to text with exactly three decimals, working on the characters so that
// neither rounding nor overflow can change it. "-007.5" becomes "-7.500" and "12." becomes
// "12.000". More than three decimals, a plus sign or a comma give none.
std::optional<QString> stockTargetOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(-?)([0-9]+)(?:\\.([0-9]{0,3}))?")));
    const QRegularExpressionMatch match = pattern.match(text->trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString integer = match.captured(2);
    qsizetype zeros = 0;
    // Stops before the last digit, so "000" keeps one zero and becomes "0.000".
    while (zeros + 1 < integer.size() && integer[zeros] == u'0')
        ++zeros;
    integer.remove(0, zeros);
    QString fraction = match.captured(3);
    while (fraction.size() < 3)
        fraction.append(QLatin1Char('0'));
    const QString digits = integer + fraction;
    // Zero has one form only: "-0.0" loses its sign and becomes "0.000".
    const bool nonZero = std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; });
    const QString sign = !match.captured(1).isEmpty() && nonZero ? QStringLiteral("-") : QString();
    return sign + integer + QLatin1Char('.') + fraction;
}

// Only a missing id refuses the row. Other fields that are absent or of the wrong type are left
// empty, and ProductPlanner::plan judges what remains.
std::optional<FileProduct> fileProductOf(const PlanJson& row)
{
    const std::optional<QString> id = fileIdOf(row);
    if (!id)
        return std::nullopt;
    FileProduct product;
    product.id = *id;
    product.barcode = planOptionalText(row, "barcode");
    product.sku = planOptionalText(row, "sku");
    product.names = planNames(row);
    product.categoryId = planOptionalText(row, "categoryId");
    product.brandId = planOptionalText(row, "brandId");
    product.deleted = planDeleted(row);
    const PlanJson* tracked = planField(row, "stockTracked");
    product.stockTracked = tracked && tracked->is_boolean() && tracked->get<bool>();
    product.stockQuantity = planOptionalText(row, "stockQuantity");
    product.attributesFit = planAttributesFit(planField(row, "attributes"));
    for (const PlanJson* price : planRows(row, "prices")) {
        const PlanJson* currency = planField(*price, "currencyCode");
        const std::optional<int64_t> sell = planInteger(planField(*price, "sellMinor"));
        // Zero, negative and excessive prices are kept as well: currencyOf needs them to tell a
        // price that is too high from no price at all.
        if (currency && currency->is_string() && sell)
            product.prices.push_back({ planText(currency->get<std::string>()), *sell });
    }
    return product;
}

void FileKeys::addProduct(const PlanJson& row)
{
    if (std::optional<FileProduct> product = fileProductOf(row))
        products.push_back(std::move(*product));
}

// A key of fixed size for ids and barcodes, however long the text is, taken from the leading bytes
// of a SHA-256 over its UTF-16 units. The text is not normalised, so barcodes have to be trimmed
// before. The bytes are copied in the machine's own order, so a key is comparable only on machines
// of the same byte order.
KeyDigest KeyDigest::of(const QString& text)
{
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))),
        QCryptographicHash::Sha256);
    KeyDigest key;
    if (hash.size() < qsizetype(sizeof key.high + sizeof key.low))
        return key;
    std::memcpy(&key.high, hash.constData(), sizeof key.high);
    std::memcpy(&key.low, hash.constData() + sizeof key.high, sizeof key.low);
    return key;
}

// The maps point into `products`, which must outlive this object and stay unchanged. Deleted
// products are found by id and by barcode, so that the planner can refuse a row instead of
// creating a second product beside them; by SKU only live ones are found.
SnapshotProducts::SnapshotProducts(const std::vector<TargetProduct>& products)
{
    for (const TargetProduct& row : products) {
        m_byId.emplace(row.id, &row);
        if (const std::optional<QString> barcode = planTrimmed(row.barcode))
            m_byBarcode[*barcode] = &row; // the last one wins
        if (const std::optional<QString> sku = planTrimmed(row.sku); sku && !row.deleted)
            m_bySku.emplace(*sku, &row); // the first live one wins
    }
}

namespace {

std::optional<TargetProduct> foundIn(const std::unordered_map<QString, const TargetProduct*>& rows, const QString& key)
{
    const auto found = rows.find(key);
    if (found == rows.end())
        return std::nullopt;
    return *found->second;
}

} // namespace

std::optional<TargetProduct> SnapshotProducts::byId(const QString& id) const
{
    return foundIn(m_byId, id);
}

std::optional<TargetProduct> SnapshotProducts::byBarcode(const QString& barcode) const
{
    return foundIn(m_byBarcode, barcode);
}

std::optional<TargetProduct> SnapshotProducts::bySku(const QString& sku) const
{
    return foundIn(m_bySku, sku);
}

// The categories and brands of `plan` must be planned already, since their file ids are turned
// into store ids here. `store` and `keys` are borrowed and must outlive the planner.
ProductPlanner::ProductPlanner(const ImportPlan& plan, const PlanOptions& options, const QString& targetStoreId,
    const QString& primaryCurrency, const std::vector<QString>& currencies, const TargetProducts* store, PlanKeys* keys,
    bool keepConflicts)
    : m_options(options)
    , m_sameStore(plan.sameStore)
    , m_targetStoreId(targetStoreId)
    , m_primaryCurrency(primaryCurrency)
    , m_accepted(currencies.begin(), currencies.end())
    , m_store(store)
    , m_keys(keys)
    , m_keepConflicts(keepConflicts)
{
    // The primary currency is accepted even when the store's list of currencies does not contain
    // it.
    m_accepted.insert(primaryCurrency);
    for (const PlannedRef& row : plan.categories)
        m_categoryIds.emplace(row.fileId, row.targetId);
    for (const PlannedRef& row : plan.brands)
        m_brandIds.emplace(row.fileId, row.targetId);
}

QString ProductPlanner::idFor(const QString& fileId) const
{
    return m_sameStore ? fileId : importId(m_targetStoreId, fileId);
}

// Has to run for the file's rows before the first plan(), because a code in an early row may lead
// to a product that only a later row names.
void ProductPlanner::name(const FileProduct& row)
{
    // The store ids the file's rows name by their own id. A barcode or SKU that leads to one of
    // them leads to another row's product, never to this row's: matching it there would let a
    // row the first import refused overwrite that product on the second.
    if (!row.deleted)
        m_keys->addNamed(KeyDigest::of(idFor(row.id)));
}

bool ProductPlanner::anotherRows(const TargetProduct& found, const QString& own) const
{
    return found.id != own && m_keys->named(KeyDigest::of(found.id));
}

// Three answers: none when no price is in range, an empty string when there are usable prices but
// none in an accepted currency, else the currency to use. `tooHigh` is written only in the first
// case, so the caller must set it beforehand.
std::optional<QString> ProductPlanner::currencyOf(const FileProduct& row, bool* tooHigh) const
{
    std::vector<const FilePrice*> positive;
    for (const FilePrice& price : row.prices) {
        if (price.sellMinor > 0 && price.sellMinor <= kProductPriceMaxMinor)
            positive.push_back(&price);
    }
    if (positive.empty()) {
        // A price above the limit matters only when no other is usable: a row with one excessive
        // and one valid price is taken with the valid one.
        if (tooHigh)
            *tooHigh = std::any_of(row.prices.begin(), row.prices.end(),
                [](const FilePrice& price) { return price.sellMinor > kProductPriceMaxMinor; });
        return std::nullopt;
    }
    // The primary currency wins wherever it stands in the list; after it, the first accepted one
    // in the file's order. With a primary of USD and EUR also accepted, prices in EUR then USD
    // give USD.
    for (const FilePrice* price : positive) {
        if (price->currencyCode == m_primaryCurrency)
            return price->currencyCode;
    }
    for (const FilePrice* price : positive) {
        if (m_accepted.count(price->currencyCode))
            return price->currencyCode;
    }
    return QString(); // prices, but none in a currency of the store
}

// Called once plan() has settled that the row has a usable currency. A category or brand that was
// not planned, for instance one deleted in the file, leaves the field unset and does not refuse
// the product.
PlannedProduct ProductPlanner::planned(const FileProduct& row, const QString& action, const QString& targetId) const
{
    PlannedProduct planned { row.id, action, targetId, std::nullopt, currencyOf(row, nullptr), std::nullopt,
        std::nullopt, std::nullopt };
    if (row.categoryId) {
        if (const auto found = m_categoryIds.find(*row.categoryId); found != m_categoryIds.end())
            planned.categoryId = found->second;
    }
    if (row.brandId) {
        if (const auto found = m_brandIds.find(*row.brandId); found != m_brandIds.end())
            planned.brandId = found->second;
    }
    // No target means that the import has no count to set: stock is not wanted, the product is not
    // tracked, or its quantity cannot be read.
    if (m_options.takeStock && row.stockTracked)
        planned.stockTarget = stockTargetOf(row.stockQuantity);
    return planned;
}

// Decides one live row. A store product is sought by id, then barcode, then SKU; the refusals
// follow in a fixed order, and the first that applies is the reason reported. The barcode is
// claimed only when the row is accepted or its product kept.
PlannedProduct ProductPlanner::plan(const FileProduct& row)
{
    const std::optional<QString> barcode = planTrimmed(row.barcode);
    const std::optional<QString> sku = planTrimmed(row.sku);
    const QString computed = idFor(row.id);
    PlannedProduct planned { row.id, QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt };
    auto skip = [this, &planned](const char* reason) {
        planned.action = QStringLiteral("skip");
        planned.reason = QString::fromLatin1(reason);
        ++m_counts.productsSkipped;
        return planned;
    };
    auto conflict = [this](const QString& code, const QString& fileId, const QString& withId, const NameMap& names) {
        if (!m_keepConflicts)
            return;
        ++m_conflictCount;
        // The count goes on beyond the conflicts that are kept, so a file full of them costs
        // little memory while the total stays right.
        if (m_conflicts.size() < kKeptConflicts)
            m_conflicts.push_back({ code, fileId, withId, names });
    };
    // A file that names one id twice describes one product: the first row is planned, the
    // others are skipped, so that nothing counts a product twice.
    if (!m_keys->addPlanned(KeyDigest::of(row.id)))
        return skip("duplicate");
    // What the product form would not take is no product: a name, barcode, code or text
    // attribute longer than its fields, a price above its amount fields.
    if (!planWithinFormLimits(row))
        return skip("tooLong");
    std::optional<TargetProduct> match;
    bool byBarcode = false;
    if (std::optional<TargetProduct> found = m_store->byId(computed)) {
        // A product deleted in the store is not brought back by an import, and its row is not
        // tried by barcode or SKU either.
        if (found->deleted)
            return skip("deleted");
        match = std::move(found);
    }
    // Looked up even when the id has matched already: further down it shows whether the row's
    // barcode belongs to a different product.
    std::optional<TargetProduct> holder;
    if (barcode) {
        holder = m_store->byBarcode(*barcode);
        if (!match && holder) {
            match = holder;
            byBarcode = true;
        }
    }
    // The SKU is the weakest sign and is tried last. One that leads to another row's product is
    // passed over without a conflict, and the row goes on as a new product.
    if (!match && sku) {
        if (std::optional<TargetProduct> found = m_store->bySku(*sku); found && !anotherRows(*found, computed))
            match = std::move(found);
    }
    // The barcode leads to a deleted product or to one that another row of the file stands for.
    // Updating it would change the wrong product, and creating a second one would double the
    // barcode.
    if (match && byBarcode && (match->deleted || anotherRows(*match, computed))) {
        conflict(*barcode, row.id, match->id, match->names);
        return skip("barcode");
    }
    const QString storeId = match ? match->id : computed;
    const KeyDigest storeKey = KeyDigest::of(storeId);
    // A new product needs a name the till can show; an update keeps the store's names.
    if (!match && !planHasName(row.names))
        return skip("noName");
    // The product is in the store and updates are off. It counts as skipped but still claims its
    // barcode, so that a later row cannot take it; an earlier claim is left as it is.
    if (match && !m_options.updateExisting) {
        planned.action = QStringLiteral("keep");
        planned.targetId = storeId;
        ++m_counts.productsSkipped;
        if (barcode)
            claim(*barcode, storeKey, storeId, match->names, false);
        return planned;
    }
    if (barcode) {
        const std::optional<KeyDigest> claimed = m_keys->claim(KeyDigest::of(*barcode));
        // Two rows of the file with one barcode: if rows A and B both carry 123 and the store has
        // neither, A claims it for its id, and B, which leads to another id, is skipped. A claim
        // for the same product is no clash.
        if (claimed && !(*claimed == storeKey)) {
            if (m_keepConflicts) {
                if (const std::optional<PlanKeys::Shown> shown = m_keys->shown(KeyDigest::of(*barcode)))
                    conflict(*barcode, row.id, shown->targetId, shown->names);
            }
            return skip("barcode");
        }
        // Reached when the row matched by id but its barcode belongs to a different store product;
        // taking the update would give two products the same barcode.
        if (holder && holder->id != storeId) {
            conflict(*barcode, row.id, holder->id, holder->names);
            return skip("barcode");
        }
    }
    bool tooHigh = false;
    const std::optional<QString> currency = currencyOf(row, &tooHigh);
    if (!currency) {
        if (!tooHigh)
            ++m_withoutPrice;
        return skip(tooHigh ? "priceTooHigh" : "noPrice");
    }
    if (currency->isEmpty()) {
        // Each row is counted once, under the currency of its first price in range, so the numbers
        // add up to rows and not to prices.
        for (const FilePrice& price : row.prices) {
            if (price.sellMinor > 0 && price.sellMinor <= kProductPriceMaxMinor) {
                ++m_skippedCurrencies[price.currencyCode];
                break;
            }
        }
        return skip("currency");
    }
    // Claimed only after the price checks, so a row refused for its price does not block the
    // barcode for a later, valid row.
    if (barcode)
        claim(*barcode, storeKey, storeId, row.names, true);
    const bool update = match.has_value();
    // The store product has an id other than the derived one, so it was the barcode or the SKU
    // that found it.
    if (update && match->id != computed)
        ++m_matchedByCode;
    ++(update ? m_counts.productsUpdated : m_counts.productsNew);
    return this->planned(row, update ? QStringLiteral("update") : QStringLiteral("create"), storeId);
}

// With `replace` unset an existing claim stays untouched, names included. With it set, plan() has
// already made sure that an earlier claim is for the same product. The names are stored only when
// conflicts are kept, because nothing else reads them here.
void ProductPlanner::claim(
    const QString& barcode, const KeyDigest& target, const QString& targetId, const NameMap& names, bool replace)
{
    const KeyDigest key = KeyDigest::of(barcode);
    if (!replace && m_keys->claim(key))
        return;
    m_keys->setClaim(key, target, true);
    if (m_keepConflicts)
        m_keys->setShown(key, PlanKeys::Shown { targetId, names });
}

std::optional<PlanKeys::Shown> MemoryPlanKeys::shown(const KeyDigest& barcode) const
{
    const auto found = m_shown.find(barcode);
    if (found == m_shown.end())
        return std::nullopt;
    return found->second;
}

std::optional<KeyDigest> MemoryPlanKeys::claim(const KeyDigest& barcode) const
{
    const auto found = m_claims.find(barcode);
    if (found == m_claims.end())
        return std::nullopt;
    return found->second;
}

void MemoryPlanKeys::setClaim(const KeyDigest& barcode, const KeyDigest& storeId, bool replace)
{
    if (replace)
        m_claims[barcode] = storeId;
    else
        m_claims.try_emplace(barcode, storeId);
}

// Call it once, after the last plan(). The figures are added to those in the plan, and the product
// counts, code matches and skipped currencies are not cleared here, so a second call would add
// them again.
void ProductPlanner::finish(ImportPlan& plan)
{
    plan.conflicts.insert(
        plan.conflicts.end(), std::make_move_iterator(m_conflicts.begin()), std::make_move_iterator(m_conflicts.end()));
    m_conflicts.clear();
    plan.conflictCount += m_conflictCount;
    m_conflictCount = 0;
    plan.productsWithoutPrice += std::exchange(m_withoutPrice, 0);
    for (const auto& [code, count] : m_skippedCurrencies)
        plan.skippedCurrencies.emplace_back(code, count);
    plan.matchedByCode += m_matchedByCode;
    plan.counts.productsNew += m_counts.productsNew;
    plan.counts.productsUpdated += m_counts.productsUpdated;
    plan.counts.productsSkipped += m_counts.productsSkipped;
}

// The order of the steps is fixed: categories and brands come before the planner that maps them,
// and all products are named before the first is planned. The product lookups point into `target`,
// which therefore has to stay unchanged during the call.
ImportPlan planImport(const FileKeys& file, const PlanOptions& options, const std::optional<QString>& fileStoreId,
    const TargetSnapshot& target, const QString& targetStoreId)
{
    ImportPlan plan;
    // A file that names no store counts as foreign, so its ids are derived.
    plan.sameStore = fileStoreId && *fileStoreId == targetStoreId;
    const PlanContext context { plan.sameStore, targetStoreId };
    plan.categories = planRefs(file.categories, target.categories, context);
    plan.brands = planRefs(file.brands, target.brands, context);
    std::set<QString> accepted(target.currencies.begin(), target.currencies.end());
    accepted.insert(target.primaryCurrency);

    const SnapshotProducts store(target.products);
    MemoryPlanKeys keys;
    ProductPlanner planner(
        plan, options, targetStoreId, target.primaryCurrency, target.currencies, &store, &keys, true);
    for (const FileProduct& row : file.products)
        planner.name(row);
    plan.products.reserve(file.products.size());
    for (const FileProduct& row : file.products) {
        // A product deleted in the file gets no entry and no count, and the store's own product is
        // left alone.
        if (!row.deleted)
            plan.products.push_back(planner.plan(row));
    }

    if (options.importCustomers) {
        std::unordered_map<QString, const TargetCustomer*> customerById;
        std::unordered_map<QString, QString> byPhone;
        std::unordered_map<QString, QString> byName;
        for (const TargetCustomer& row : target.customers) {
            // Deleted customers are found by id only. Leaving them out of the phone and name maps
            // lets a new customer with the same number be created.
            customerById.emplace(row.id, &row);
            if (row.deleted)
                continue;
            const QString phone = normalizePhone(row.phone);
            // A customer with a usable phone is known by it alone and is not entered by name. Two
            // people of the same name are thus not merged when one of them has a number.
            if (!phone.isEmpty()) {
                byPhone.emplace(phone, row.id);
                continue;
            }
            const QString name = normalizeName(row.name);
            if (!name.isEmpty())
                byName.emplace(name, row.id);
        }
        std::unordered_map<QString, std::vector<const FileBalance*>> balances;
        for (const FileBalance& balance : file.balances)
            balances[balance.customerId].push_back(&balance);
        for (const FileCustomer& row : file.customers) {
            if (row.deleted)
                continue;
            const QString computed = context.idFor(row.id);
            const auto existing = customerById.find(computed);
            if (existing != customerById.end() && existing->second->deleted) {
                plan.customers.push_back(
                    { row.id, QStringLiteral("skip"), std::nullopt, QStringLiteral("deleted"), {} });
                continue;
            }
            const QString phone = normalizePhone(row.phone);
            const QString name = normalizeName(row.name);
            std::optional<QString> matched;
            // Id first, then phone, and the name only for a row without a usable phone. A phone
            // the store does not know therefore means a new customer, even if the name exists.
            if (existing != customerById.end())
                matched = existing->second->id;
            else if (!phone.isEmpty()) {
                if (const auto found = byPhone.find(phone); found != byPhone.end())
                    matched = found->second;
            } else if (const auto found = byName.find(name); !name.isEmpty() && found != byName.end())
                matched = found->second;
            // A matched customer gets no opening balances. This keeps a repeated import from
            // booking a debt twice: the first run creates the customer with 5000, the second finds
            // the derived id and plans nothing to book.
            if (matched) {
                plan.customers.push_back({ row.id, QStringLiteral("match"), matched, std::nullopt, {} });
                continue;
            }
            // The importer writes no customer without a name (trimmed as it trims).
            if (row.name.trimmed().isEmpty()) {
                plan.customers.push_back(
                    { row.id, QStringLiteral("skip"), std::nullopt, QStringLiteral("noName"), {} });
                continue;
            }
            // The new customer joins the lookup, so a later row of the file with the same phone,
            // or the same name when neither has one, matches it instead of creating a second.
            if (!phone.isEmpty())
                byPhone.emplace(phone, computed);
            else if (!name.isEmpty())
                byName.emplace(name, computed);
            PlannedCustomer planned { row.id, QStringLiteral("create"), computed, std::nullopt, {} };
            if (options.openingBalances) {
                if (const auto found = balances.find(row.id); found != balances.end()) {
                    for (const FileBalance* balance : found->second) {
                        // Zero balances and those in a currency the store does not accept are
                        // dropped one by one; the customer is created all the same. Negative
                        // amounts are kept.
                        if (balance->balanceMinor != 0 && accepted.count(balance->currencyCode))
                            planned.openingBalances.push_back({ balance->currencyCode, balance->balanceMinor });
                    }
                }
            }
            plan.customers.push_back(std::move(planned));
        }
    }

    // Brings in the product figures; those of categories, brands and customers are counted from
    // the planned rows below.
    planner.finish(plan);
    PlanCounts& counts = plan.counts;
    for (const PlannedRef& row : plan.categories)
        ++(row.action == u"create" ? counts.categoriesNew : counts.categoriesMatched);
    for (const PlannedRef& row : plan.brands)
        ++(row.action == u"create" ? counts.brandsNew : counts.brandsMatched);
    for (const PlannedCustomer& row : plan.customers) {
        if (row.action == u"create")
            ++counts.customersNew;
        else if (row.action == u"match")
            ++counts.customersMatched;
        else
            ++counts.customersSkipped;
    }
    return plan;
}

PlanJson PlannedRef::toJson() const
{
    return PlanJson { { "fileId", planUtf8(fileId) }, { "action", planUtf8(action) },
        { "targetId", planUtf8(targetId) } };
}

// Fields without a value are written as null, so each product has the same keys whatever its
// action.
PlanJson PlannedProduct::toJson() const
{
    return PlanJson { { "fileId", planUtf8(fileId) }, { "action", planUtf8(action) },
        { "targetId", planOptional(targetId) }, { "reason", planOptional(reason) },
        { "currencyCode", planOptional(currencyCode) }, { "categoryId", planOptional(categoryId) },
        { "brandId", planOptional(brandId) }, { "stockTarget", planOptional(stockTarget) } };
}

PlanJson OpeningBalance::toJson() const
{
    // The amount stays a whole number of minor units, so no fraction is ever formed.
    return PlanJson { { "currencyCode", planUtf8(currencyCode) }, { "amountMinor", amountMinor } };
}

PlanJson PlannedCustomer::toJson() const
{
    PlanJson balances = PlanJson::array();
    for (const OpeningBalance& balance : openingBalances)
        balances.push_back(balance.toJson());
    return PlanJson { { "fileId", planUtf8(fileId) }, { "action", planUtf8(action) },
        { "targetId", planOptional(targetId) }, { "reason", planOptional(reason) }, { "openingBalances", balances } };
}

PlanJson PlanConflict::toJson() const
{
    return PlanJson { { "barcode", planUtf8(barcode) }, { "fileId", planUtf8(fileId) }, { "withId", planUtf8(withId) },
        { "withNames", planNamesJson(withNames) } };
}

PlanJson PlanCounts::toJson() const
{
    return PlanJson { { "categoriesNew", categoriesNew }, { "categoriesMatched", categoriesMatched },
        { "brandsNew", brandsNew }, { "brandsMatched", brandsMatched }, { "productsNew", productsNew },
        { "productsUpdated", productsUpdated }, { "productsSkipped", productsSkipped },
        { "customersNew", customersNew }, { "customersMatched", customersMatched },
        { "customersSkipped", customersSkipped } };
}

PlanJson ImportPlan::toJson() const
{
    auto list = [](const auto& rows) {
        PlanJson out = PlanJson::array();
        for (const auto& row : rows)
            out.push_back(row.toJson());
        return out;
    };
    PlanJson skipped = PlanJson::array();
    for (const auto& [code, count] : skippedCurrencies)
        skipped.push_back(PlanJson { { "currencyCode", planUtf8(code) }, { "count", count } });
    return PlanJson { { "sameStore", sameStore }, { "categories", list(categories) }, { "brands", list(brands) },
        { "products", list(products) }, { "customers", list(customers) }, { "conflicts", list(conflicts) },
        { "skippedCurrencies", skipped }, { "counts", counts.toJson() } };
}

} // namespace tarlex::backup
