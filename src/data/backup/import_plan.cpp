#include "data/backup/import_plan.h"

#include "core/catalog/product_limits.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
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

bool planDeleted(const PlanJson& row)
{
    return planOptionalText(row, "deletedAt").has_value();
}

bool planHasName(const NameMap& names)
{
    return std::any_of(names.begin(), names.end(), [](const auto& entry) { return !entry.second.trimmed().isEmpty(); });
}

bool planWithinFormLimits(const FileProduct& row)
{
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
        if (existing != byId.end() && !existing->second->deleted) {
            planned.push_back({ row.id, QStringLiteral("match"), id });
            continue;
        }
        const std::set<QString> names = planNameKeys(row.names);
        const TargetRef* byName = nullptr;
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

struct BarcodeClaim {
    QString targetId;
    NameMap names;
};

} // namespace

PlanOptions PlanOptions::copyWith(std::optional<bool> update, std::optional<bool> stock, std::optional<bool> customers,
    std::optional<bool> opening) const
{
    return PlanOptions { update.value_or(updateExisting), stock.value_or(takeStock),
        customers.value_or(importCustomers), opening.value_or(openingBalances) };
}

namespace {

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

void FileKeys::addProduct(const PlanJson& row)
{
    const std::optional<QString> id = fileIdOf(row);
    if (!id)
        return;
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
    for (const PlanJson* price : planRows(row, "prices")) {
        const PlanJson* currency = planField(*price, "currencyCode");
        const std::optional<int64_t> sell = planInteger(planField(*price, "sellMinor"));
        if (currency && currency->is_string() && sell)
            product.prices.push_back({ planText(currency->get<std::string>()), *sell });
    }
    products.push_back(std::move(product));
}

FileKeys FileKeys::fromParts(const PlanJson& catalog, const PlanJson& customers)
{
    FileKeys keys;
    const auto idOf = &fileIdOf;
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
        const PlanJson* name = planField(*row, "name");
        keys.customers.push_back({ *id, name && name->is_string() ? planText(name->get<std::string>()) : QString(),
            planOptionalText(*row, "phone"), planDeleted(*row) });
    }
    for (const PlanJson* row : planRows(customers, "balances")) {
        const PlanJson* customer = planField(*row, "customerId");
        const PlanJson* currency = planField(*row, "currencyCode");
        const std::optional<int64_t> amount = planInteger(planField(*row, "balanceMinor"));
        if (customer && customer->is_string() && currency && currency->is_string() && amount)
            keys.balances.push_back(
                { planText(customer->get<std::string>()), planText(currency->get<std::string>()), *amount });
    }
    return keys;
}

QString normalizeName(const std::optional<QString>& text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString out = text.value_or(QString()).trimmed();
    out.replace(spaces, QStringLiteral(" "));
    return out.toLower();
}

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
    while (zeros + 1 < integer.size() && integer[zeros] == u'0')
        ++zeros;
    integer.remove(0, zeros);
    QString fraction = match.captured(3);
    while (fraction.size() < 3)
        fraction.append(QLatin1Char('0'));
    const QString digits = integer + fraction;
    const bool nonZero = std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; });
    const QString sign = !match.captured(1).isEmpty() && nonZero ? QStringLiteral("-") : QString();
    return sign + integer + QLatin1Char('.') + fraction;
}

ImportPlan planImport(const FileKeys& file, const PlanOptions& options, const std::optional<QString>& fileStoreId,
    const TargetSnapshot& target, const QString& targetStoreId)
{
    ImportPlan plan;
    plan.sameStore = fileStoreId && *fileStoreId == targetStoreId;
    const PlanContext context { plan.sameStore, targetStoreId };
    plan.categories = planRefs(file.categories, target.categories, context);
    plan.brands = planRefs(file.brands, target.brands, context);
    std::unordered_map<QString, QString> categoryIds;
    std::unordered_map<QString, QString> brandIds;
    for (const PlannedRef& row : plan.categories)
        categoryIds.emplace(row.fileId, row.targetId);
    for (const PlannedRef& row : plan.brands)
        brandIds.emplace(row.fileId, row.targetId);

    std::set<QString> accepted(target.currencies.begin(), target.currencies.end());
    accepted.insert(target.primaryCurrency);

    std::unordered_map<QString, const TargetProduct*> productById;
    std::unordered_map<QString, const TargetProduct*> productByBarcode; // the last one wins
    std::unordered_map<QString, const TargetProduct*> productBySku; // the first live one wins
    for (const TargetProduct& row : target.products) {
        productById.emplace(row.id, &row);
        if (const std::optional<QString> barcode = planTrimmed(row.barcode))
            productByBarcode[*barcode] = &row;
        if (const std::optional<QString> sku = planTrimmed(row.sku); sku && !row.deleted)
            productBySku.emplace(*sku, &row);
    }
    std::unordered_map<QString, BarcodeClaim> claims;
    std::map<QString, int64_t> skippedCurrencies;
    // The store ids the file's rows name by their own id. A barcode or SKU that leads to one of
    // them leads to another row's product, never to this row's: matching it there would let a
    // row the first import refused overwrite that product on the second.
    std::set<QString> namedByFile;
    for (const FileProduct& row : file.products) {
        if (!row.deleted)
            namedByFile.insert(context.idFor(row.id));
    }
    auto anotherRows = [&namedByFile](const TargetProduct* found, const QString& own) {
        return found->id != own && namedByFile.count(found->id) > 0;
    };

    // A file that names one id twice describes one product: the first row is planned, the
    // others are skipped, so that nothing counts a product twice.
    std::set<QString> plannedIds;
    for (const FileProduct& row : file.products) {
        if (row.deleted)
            continue;
        const std::optional<QString> barcode = planTrimmed(row.barcode);
        const std::optional<QString> sku = planTrimmed(row.sku);
        const QString computed = context.idFor(row.id);
        PlannedProduct planned { row.id, QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt };
        auto skip = [&plan, &planned](const char* reason) {
            planned.action = QStringLiteral("skip");
            planned.reason = QString::fromLatin1(reason);
            plan.products.push_back(planned);
        };
        if (!plannedIds.insert(row.id).second) {
            skip("duplicate");
            continue;
        }
        // What the product form would not take is no product: a name, barcode or code longer
        // than its fields, a price above its amount fields.
        if (!planWithinFormLimits(row)) {
            skip("tooLong");
            continue;
        }
        const TargetProduct* match = nullptr;
        bool byBarcode = false;
        if (const auto found = productById.find(computed); found != productById.end()) {
            if (found->second->deleted) {
                skip("deleted");
                continue;
            }
            match = found->second;
        }
        if (!match && barcode) {
            if (const auto found = productByBarcode.find(*barcode); found != productByBarcode.end()) {
                match = found->second;
                byBarcode = true;
            }
        }
        if (!match && sku) {
            if (const auto found = productBySku.find(*sku);
                found != productBySku.end() && !anotherRows(found->second, computed))
                match = found->second;
        }
        if (match && byBarcode && (match->deleted || anotherRows(match, computed))) {
            plan.conflicts.push_back({ *barcode, row.id, match->id, match->names });
            skip("barcode");
            continue;
        }
        const QString storeId = match ? match->id : computed;
        // A new product needs a name the till can show; an update keeps the store's names.
        if (!match && !planHasName(row.names)) {
            skip("noName");
            continue;
        }
        if (match && !options.updateExisting) {
            planned.action = QStringLiteral("keep");
            planned.targetId = storeId;
            plan.products.push_back(planned);
            if (barcode && !claims.count(*barcode))
                claims.emplace(*barcode, BarcodeClaim { storeId, match->names });
            continue;
        }
        if (barcode) {
            std::optional<std::pair<QString, NameMap>> other;
            const auto claim = claims.find(*barcode);
            const auto holder = productByBarcode.find(*barcode);
            if (claim != claims.end() && claim->second.targetId != storeId)
                other = std::make_pair(claim->second.targetId, claim->second.names);
            else if (holder != productByBarcode.end() && holder->second->id != storeId)
                other = std::make_pair(holder->second->id, holder->second->names);
            if (other) {
                plan.conflicts.push_back({ *barcode, row.id, other->first, other->second });
                skip("barcode");
                continue;
            }
        }
        std::vector<const FilePrice*> positive;
        for (const FilePrice& price : row.prices) {
            if (price.sellMinor > 0 && price.sellMinor <= kProductPriceMaxMinor)
                positive.push_back(&price);
        }
        if (positive.empty()) {
            const bool tooHigh = std::any_of(row.prices.begin(), row.prices.end(),
                [](const FilePrice& price) { return price.sellMinor > kProductPriceMaxMinor; });
            skip(tooHigh ? "priceTooHigh" : "noPrice");
            continue;
        }
        const FilePrice* chosen = nullptr;
        for (const FilePrice* price : positive) {
            if (price->currencyCode == target.primaryCurrency) {
                chosen = price;
                break;
            }
        }
        for (size_t i = 0; !chosen && i < positive.size(); ++i) {
            if (accepted.count(positive[i]->currencyCode))
                chosen = positive[i];
        }
        if (!chosen) {
            ++skippedCurrencies[positive.front()->currencyCode];
            skip("currency");
            continue;
        }
        if (barcode)
            claims[*barcode] = BarcodeClaim { storeId, row.names };
        planned.action = match ? QStringLiteral("update") : QStringLiteral("create");
        if (match && match->id != computed)
            ++plan.matchedByCode;
        planned.targetId = storeId;
        planned.currencyCode = chosen->currencyCode;
        if (row.categoryId) {
            if (const auto found = categoryIds.find(*row.categoryId); found != categoryIds.end())
                planned.categoryId = found->second;
        }
        if (row.brandId) {
            if (const auto found = brandIds.find(*row.brandId); found != brandIds.end())
                planned.brandId = found->second;
        }
        if (options.takeStock && row.stockTracked)
            planned.stockTarget = stockTargetOf(row.stockQuantity);
        plan.products.push_back(planned);
    }

    if (options.importCustomers) {
        std::unordered_map<QString, const TargetCustomer*> customerById;
        std::unordered_map<QString, QString> byPhone;
        std::unordered_map<QString, QString> byName;
        for (const TargetCustomer& row : target.customers) {
            customerById.emplace(row.id, &row);
            if (row.deleted)
                continue;
            const QString phone = normalizePhone(row.phone);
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
            if (existing != customerById.end())
                matched = existing->second->id;
            else if (!phone.isEmpty()) {
                if (const auto found = byPhone.find(phone); found != byPhone.end())
                    matched = found->second;
            } else if (const auto found = byName.find(name); !name.isEmpty() && found != byName.end())
                matched = found->second;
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
            if (!phone.isEmpty())
                byPhone.emplace(phone, computed);
            else if (!name.isEmpty())
                byName.emplace(name, computed);
            PlannedCustomer planned { row.id, QStringLiteral("create"), computed, std::nullopt, {} };
            if (options.openingBalances) {
                if (const auto found = balances.find(row.id); found != balances.end()) {
                    for (const FileBalance* balance : found->second) {
                        if (balance->balanceMinor != 0 && accepted.count(balance->currencyCode))
                            planned.openingBalances.push_back({ balance->currencyCode, balance->balanceMinor });
                    }
                }
            }
            plan.customers.push_back(std::move(planned));
        }
    }

    for (const auto& [code, count] : skippedCurrencies)
        plan.skippedCurrencies.emplace_back(code, count);
    PlanCounts& counts = plan.counts;
    for (const PlannedRef& row : plan.categories)
        ++(row.action == u"create" ? counts.categoriesNew : counts.categoriesMatched);
    for (const PlannedRef& row : plan.brands)
        ++(row.action == u"create" ? counts.brandsNew : counts.brandsMatched);
    for (const PlannedProduct& row : plan.products) {
        if (row.action == u"create")
            ++counts.productsNew;
        else if (row.action == u"update")
            ++counts.productsUpdated;
        else
            ++counts.productsSkipped;
    }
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

PlanJson PlannedProduct::toJson() const
{
    return PlanJson { { "fileId", planUtf8(fileId) }, { "action", planUtf8(action) },
        { "targetId", planOptional(targetId) }, { "reason", planOptional(reason) },
        { "currencyCode", planOptional(currencyCode) }, { "categoryId", planOptional(categoryId) },
        { "brandId", planOptional(brandId) }, { "stockTarget", planOptional(stockTarget) } };
}

PlanJson OpeningBalance::toJson() const
{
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
