#include "data/backup/catalog_import.h"

#include "core/catalog/pack.h"
#include "core/catalog/product_limits.h"
#include "core/catalog/units.h"
#include "core/errors.h"
#include "data/backup/backup_images.h"
#include "data/backup/import_units.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/db/column_forms.h"
#include "data/db/store_unit_store.h"
#include "data/db/table_access.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/stock_repository.h"
#include "data/repositories/store_unit_repository.h"
#include "data/sync/codec.h"
#include "data/sync/outbox_dao.h"

#include <set>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>

#include <unordered_map>

namespace tarlex::backup {

namespace {

using ImportJson = nlohmann::ordered_json;

constexpr int64_t kProgressEvery = 25;
constexpr int64_t kMaxTaxBp = 10000;

const ImportJson* importField(const ImportJson& row, const char* key)
{
    if (!row.is_object())
        return nullptr;
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &*found;
}

const ImportJson& importValue(const ImportJson& row, const char* key)
{
    static const ImportJson none;
    const ImportJson* value = importField(row, key);
    return value ? *value : none;
}

// A JSON value in its text form; null and a missing value give none.
std::optional<QString> importText(const ImportJson& row, const char* key)
{
    const ImportJson* value = importField(row, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

std::optional<int64_t> importInt(const ImportJson& row, const char* key)
{
    const ImportJson* value = importField(row, key);
    if (!value || value->is_null())
        return std::nullopt;
    try {
        return codec::intOrNull(*value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool importFlag(const ImportJson& row, const char* key)
{
    const ImportJson* value = importField(row, key);
    if (!value)
        return true;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    if (value->is_string()) {
        const std::string text = value->get<std::string>();
        return text == "true" || text == "1";
    }
    return true;
}

int64_t importMilli(const ImportJson& row, const char* key, int64_t fallback)
{
    const ImportJson* value = importField(row, key);
    if (!value)
        return fallback;
    try {
        return codec::milliFromJson(*value, fallback);
    } catch (const std::exception&) {
        return fallback;
    }
}

I18nMap importNames(const ImportJson& row, const char* key = "nameI18n")
{
    I18nMap names;
    const ImportJson* value = importField(row, key);
    if (!value || !value->is_object())
        return names;
    for (const auto& [language, text] : value->items()) {
        if (!text.is_string())
            continue;
        const QString name = QString::fromStdString(text.get<std::string>());
        if (!name.trimmed().isEmpty())
            names.emplace_back(QString::fromStdString(language), name);
    }
    return names;
}

// The store's names overlaid entry by entry with the file's.
I18nMap overlayNames(I18nMap base, const I18nMap& overlay)
{
    for (const auto& entry : overlay) {
        const QString& language = entry.first;
        auto found = std::find_if(
            base.begin(), base.end(), [&language](const auto& stored) { return stored.first == language; });
        if (found != base.end())
            found->second = entry.second;
        else
            base.push_back(entry);
    }
    return base;
}

std::unordered_map<QString, ImportJson> rowsById(const ImportJson& section, const char* key)
{
    std::unordered_map<QString, ImportJson> rows;
    for (const ImportJson& row : TarlexContent::rows(section, key)) {
        // The first row of an id, as the plan takes it.
        if (const std::optional<QString> id = importText(row, "id"))
            rows.emplace(*id, row);
    }
    return rows;
}

std::vector<QString> acceptedCurrencies(AppDatabase& database, const StoreRow& store)
{
    std::vector<QString> codes;
    for (const StoreCurrencyRow& row : selectRows(database.db(), database.storeCurrencies(),
             QStringLiteral("WHERE store_id = ? AND (is_active = 1 OR is_primary = 1)"), { store.id }))
        codes.push_back(row.currencyCode);
    return codes;
}

// A tax rate outside 0 to 100 %, a negative cost and a price not above zero are no values.
std::optional<int64_t> inRange(std::optional<int64_t> value, int64_t low, std::optional<int64_t> high = std::nullopt)
{
    if (!value || *value < low || (high && *value > *high))
        return std::nullopt;
    return value;
}

} // namespace

struct CatalogImporter::Run {
    std::shared_ptr<CatalogImporter> importer;
    std::shared_ptr<const TarlexContent> content;
    Progress onProgress;
    Done done;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    CatalogImportResult result;
    // Product id -> archive path, queue order; each image is read from the file only when its
    // turn comes, so that no more than one is held at a time.
    std::vector<std::pair<QString, QString>> images;
    std::map<QString, int64_t> activity;

    void pump(const std::shared_ptr<Run>& self);
    void finishImages(const std::shared_ptr<Run>& self, size_t index);
    void fail(std::exception_ptr error)
    {
        Done callback = std::move(done);
        done = nullptr;
        if (callback)
            callback(std::nullopt, error);
    }
};

CatalogImporter::CatalogImporter(Parts parts)
    : m_parts(std::move(parts))
{
}

Actor CatalogImporter::actor() const
{
    return m_parts.catalog->context().sessionActor();
}

bool CatalogImporter::mayImport() const
{
    return checkAccess(*m_parts.database, actor(), QString::fromLatin1(kImportRight)) == Access::allowed;
}

bool CatalogImporter::mayImportCustomers() const
{
    return checkAccess(*m_parts.database, actor(), QString::fromLatin1(kImportCustomersRight)) == Access::allowed;
}

TargetSnapshot CatalogImporter::snapshot()
{
    AppDatabase& database = *m_parts.database;
    const StoreRow store = requireStore(database);
    TargetSnapshot target;
    target.primaryCurrency = store.primaryCurrencyCode;
    target.currencies = acceptedCurrencies(database, store);
    for (const CategoryRow& row : selectRows(database.db(), database.categories()))
        target.categories.push_back({ row.id, row.nameI18n, row.deletedAt.has_value() });
    for (const BrandRow& row : selectRows(database.db(), database.brands()))
        target.brands.push_back({ row.id, row.nameI18n, row.deletedAt.has_value() });
    // Only the columns the plan compares: a large catalogue's full rows would hold the screens.
    using tarlex::db::mapColumn;
    using tarlex::db::mapOptionalColumn;
    const std::vector<ResultRow> products = database.db().select(
        QStringLiteral("SELECT id, barcode, sku, deleted_at IS NOT NULL, name_i18n FROM products"));
    target.products.reserve(products.size());
    for (const ResultRow& row : products) {
        const std::vector<SqlValue>& v = row.values();
        target.products.push_back({ mapColumn<QString>(v[0], "id"), mapOptionalColumn<QString>(v[1], "barcode"),
            mapOptionalColumn<QString>(v[2], "sku"), mapColumn<bool>(v[3], "deleted"),
            mapColumn<I18nMap>(v[4], "name_i18n") });
    }
    for (const CustomerRow& row : selectRows(database.db(), database.customers()))
        target.customers.push_back({ row.id, row.name, row.phone, row.deletedAt.has_value() });
    return target;
}

CatalogImporter::PlanRequest CatalogImporter::planRequest(const TarlexContent& content, const PlanOptions& options)
{
    const StoreRow store = requireStore(*m_parts.database);
    PlanRequest request;
    if (!content.manifest.storeId.isEmpty())
        request.fileStore = content.manifest.storeId;
    // Customers are planned only for a member who may book their balances.
    request.options = options.importCustomers && !mayImportCustomers()
        ? options.copyWith(std::nullopt, std::nullopt, false, false)
        : options;
    // An opening balance is a decision on a balance, the store settings' right (a manager's
    // import would otherwise stop at the first customer with one).
    if (request.options.openingBalances
        && checkAccess(*m_parts.database, actor(), QString::fromLatin1(kOpeningBalancesRight)) != Access::allowed)
        request.options = request.options.copyWith(std::nullopt, std::nullopt, std::nullopt, false);
    request.storeId = store.id;
    return request;
}

ImportPlan CatalogImporter::preview(const TarlexContent& content, const PlanOptions& options)
{
    const PlanRequest request = planRequest(content, options);
    return planImport(FileKeys::fromParts(content.catalog, content.customers), request.options, request.fileStore,
        snapshot(), request.storeId);
}

void CatalogImporter::offload(std::function<void()> work, std::function<void()> then)
{
    if (m_parts.offload) {
        m_parts.offload(std::move(work), std::move(then));
        return;
    }
    work();
    then();
}

void CatalogImporter::previewOffThread(
    std::shared_ptr<const TarlexContent> content, const PlanOptions& options, PreviewDone done)
{
    PlanRequest request;
    try {
        request = planRequest(*content, options);
        if (!m_previewTarget)
            m_previewTarget = std::make_shared<const TargetSnapshot>(snapshot());
    } catch (...) {
        done(std::nullopt, std::current_exception());
        return;
    }
    auto plan = std::make_shared<std::optional<ImportPlan>>();
    auto error = std::make_shared<std::exception_ptr>();
    offload(
        [content, request, target = m_previewTarget, plan, error] {
            try {
                *plan = planImport(FileKeys::fromParts(content->catalog, content->customers), request.options,
                    request.fileStore, *target, request.storeId);
            } catch (...) {
                *error = std::current_exception();
            }
        },
        [plan, error, done = std::move(done)] { done(std::move(*plan), *error); });
}

// The file's side of an import, worked out off the screens' thread: the plan and the file's
// rows by id.
struct CatalogImporter::Prepared {
    ImportPlan plan;
    std::unordered_map<QString, ImportJson> categories;
    std::unordered_map<QString, ImportJson> brands;
    // Shared by the row steps: one copy of the file's rows, however many products there are.
    std::shared_ptr<const std::unordered_map<QString, ImportJson>> products;
    std::unordered_map<QString, ImportJson> customers;
    std::exception_ptr error;
};

void CatalogImporter::apply(
    std::shared_ptr<const TarlexContent> content, const PlanOptions& options, Progress onProgress, Done done)
{
    auto run = std::make_shared<Run>();
    run->importer = shared_from_this();
    run->content = content;
    run->onProgress = std::move(onProgress);
    run->done = std::move(done);
    PlanRequest request;
    std::shared_ptr<const TargetSnapshot> target;
    try {
        // Nothing is read or written for a member who may not change products.
        if (!mayImport())
            throw CatalogException(QStringLiteral("forbidden"));
        // Planned again against the store as it is now, not as the previews saw it.
        request = planRequest(*content, options);
        target = std::make_shared<const TargetSnapshot>(snapshot());
    } catch (...) {
        run->fail(std::current_exception());
        return;
    }
    auto prepared = std::make_shared<Prepared>();
    offload(
        [content, request, target, prepared] {
            try {
                prepared->plan = planImport(FileKeys::fromParts(content->catalog, content->customers), request.options,
                    request.fileStore, *target, request.storeId);
                prepared->categories = rowsById(content->catalog, "categories");
                prepared->brands = rowsById(content->catalog, "brands");
                prepared->products = std::make_shared<const std::unordered_map<QString, ImportJson>>(
                    rowsById(content->catalog, "products"));
                prepared->customers = rowsById(content->customers, "customers");
            } catch (...) {
                prepared->error = std::current_exception();
            }
        },
        [self = shared_from_this(), run, prepared] {
            if (prepared->error) {
                run->fail(prepared->error);
                return;
            }
            self->build(run, *prepared);
        });
}

void CatalogImporter::build(const std::shared_ptr<Run>& run, Prepared& prepared)
{
    const std::shared_ptr<const TarlexContent>& content = run->content;
    try {
        const ImportPlan& plan = prepared.plan;
        AppDatabase& database = *m_parts.database;
        const Actor actor = this->actor();
        const std::optional<QString> actorUserId = actor.userId();
        const auto& categories = prepared.categories;
        const auto& brands = prepared.brands;
        const auto products = prepared.products;
        const auto& customers = prepared.customers;

        std::unordered_map<QString, QString> categoryTargets;
        for (const PlannedRef& row : plan.categories)
            categoryTargets.emplace(row.fileId, row.targetId);
        for (const PlannedRef& row : plan.categories) {
            if (row.action != u"create") {
                run->steps.emplace_back([] {});
                continue;
            }
            run->activity[QStringLiteral("categories")] += 1;
            run->steps.emplace_back(
                [this, row, categoryTargets, actor,
                    file = categories.count(row.fileId) ? categories.at(row.fileId) : ImportJson::object()] {
                    static const QRegularExpression colour(QRegularExpression::anchoredPattern("#[0-9a-fA-F]{6}"));
                    CategoryDraft draft;
                    draft.id = row.targetId;
                    draft.nameI18n = importNames(file);
                    const std::optional<QString> code = importText(file, "colorCode");
                    draft.colorCode = code && colour.match(*code).hasMatch() ? *code : QStringLiteral("#3B82F6");
                    if (const std::optional<QString> parent = importText(file, "parentId")) {
                        if (const auto found = categoryTargets.find(*parent); found != categoryTargets.end())
                            draft.parentId = found->second;
                    }
                    draft.sortOrder = importInt(file, "sortOrder").value_or(100);
                    m_parts.categories->saveCategory(draft, actor);
                });
        }
        for (const PlannedRef& row : plan.brands) {
            if (row.action != u"create") {
                run->steps.emplace_back([] {});
                continue;
            }
            run->activity[QStringLiteral("brands")] += 1;
            const auto brandRow = brands.find(row.fileId);
            const ImportJson file = brandRow == brands.end() ? ImportJson::object() : brandRow->second;
            run->steps.emplace_back([this, row, actor, file] {
                BrandDraft draft;
                draft.id = row.targetId;
                draft.nameI18n = importNames(file);
                m_parts.categories->saveBrand(draft, actor);
            });
        }

        // Own units first, outside the row steps: the products below need their ids.
        const StoreRow store = requireStore(database);
        std::vector<TargetUnit> ownUnits;
        for (const StoreUnitRow& unit : selectRows(database.db(), database.storeUnits(),
                 QStringLiteral("WHERE store_id = ? ORDER BY created_at, id"), { store.id })) {
            if (!unit.builtinKey && unit.name)
                ownUnits.push_back({ unit.id, *unit.name, unit.allowsDecimal });
        }
        int placeholderCount = 0;
        const UnitImportPlan unitPlan
            = planUnitImport(readFileUnits(importValue(content->catalog, "storeUnits")), ownUnits, [&placeholderCount] {
                  return QChar(u'\0') + QStringLiteral("neu-") + QString::number(placeholderCount++);
              });
        std::map<QString, QString> created;
        for (const UnitCreate& create : unitPlan.creates) {
            try {
                const StoreUnitRow row = m_parts.units->createCustomUnit(create.allowsDecimal, create.name);
                if (!create.active)
                    m_parts.units->setUnitActive(row.id, false);
                created[create.key] = row.id;
                ++run->result.unitsCreated;
            } catch (const StoreUnitException&) {
                ++run->result.unitsSkipped;
            }
        }
        run->result.unitsMatched = unitPlan.matched;
        run->result.unitsSkipped += int64_t(unitPlan.skipped.size());
        auto unitMap = std::make_shared<std::map<QString, QString>>();
        for (const auto& [fileId, target] : unitPlan.map) {
            if (!target.startsWith(QChar(u'\0')))
                (*unitMap)[fileId] = target;
            else if (const auto found = created.find(target); found != created.end())
                (*unitMap)[fileId] = found->second;
        }
        const auto refs = std::make_shared<const std::vector<StoreUnitRef>>(storeUnitRefs(database, store.id));
        auto ownIds = std::make_shared<QSet<QString>>();
        for (const StoreUnitRef& ref : *refs) {
            if (!ref.builtinKey && ref.name)
                ownIds->insert(ref.id);
        }
        auto owners = std::make_shared<std::unordered_map<QString, QString>>();
        for (const ResultRow& row : database.db().select(
                 QStringLiteral("SELECT barcode, id FROM products WHERE barcode IS NOT NULL AND barcode <> ''"))) {
            (*owners)[std::get<QString>(row.values().at(0))] = std::get<QString>(row.values().at(1));
        }

        Run* r = run.get();
        for (const PlannedProduct& planned : plan.products) {
            if (planned.action != u"create" && planned.action != u"update") {
                ++r->result.skipped;
                continue;
            }
            r->steps.emplace_back([this, r, planned, products, unitMap, refs, ownIds, owners, actor, actorUserId] {
                static const ImportJson noRow = ImportJson::object();
                const auto fileRow = products->find(planned.fileId);
                const ImportJson& file = fileRow == products->end() ? noRow : fileRow->second;
                const QString targetId = *planned.targetId;
                const bool creating = planned.action == u"create";
                std::optional<ProductDetail> existing;
                if (!creating)
                    existing = m_parts.catalog->productById(targetId);
                std::optional<QString> barcode = importText(file, "barcode");
                if (barcode)
                    barcode = barcode->trimmed();
                ImportJson priceRow = ImportJson::object();
                for (ImportJson& candidate : TarlexContent::rows(file, "prices")) {
                    if (importText(candidate, "currencyCode") == planned.currencyCode) {
                        priceRow = std::move(candidate);
                        break;
                    }
                }
                const QString unit = resolveProductUnit(*ownIds, creating, importedUnit(file, *unitMap),
                    importText(file, "unitKey").value_or(QStringLiteral("piece")),
                    existing ? std::optional<QString>(existing->product.unitKey) : std::nullopt);
                const UnitDef unitDefinition = unitDef(unit, *refs);
                const Levels fileLevels = normalizeLevels(importValue(file, "midLabel"),
                    importValue(file, "midNameKey"), importValue(file, "midQty"), importValue(file, "packLabel"),
                    importValue(file, "packNameKey"), importValue(file, "packQty"), unitDefinition);
                const bool hasPack = importField(file, "packQty") != nullptr;
                QString unitKey = unit;
                bool keepUnit = false;
                bool convert = false;
                if (existing && existing->product.unitKey != unit) {
                    const ProductRow& old = existing->product;
                    const Levels levels = hasPack
                        ? fileLevels
                        : storedLevels(ImportJson(old.packLabel.value_or(QString()).toStdString()),
                            old.packNameKey ? ImportJson(old.packNameKey->toStdString()) : ImportJson(),
                            old.packQty ? ImportJson(*old.packQty) : ImportJson(),
                            old.midQty ? ImportJson(*old.midQty) : ImportJson(),
                            old.midNameKey ? ImportJson(old.midNameKey->toStdString()) : ImportJson(),
                            old.midLabel ? ImportJson(old.midLabel->toStdString()) : ImportJson());
                    const UnitChange change = m_parts.catalog->unitChangeFor(targetId, unit, levels);
                    if (change.kind == UnitChangeKind::blocked && !planned.stockTarget) {
                        keepUnit = true;
                        unitKey = old.unitKey;
                    } else {
                        convert = change.kind == UnitChangeKind::convert;
                    }
                }
                ProductDraft draft;
                draft.id = targetId;
                draft.nameI18n = overlayNames(existing ? existing->product.nameI18n : I18nMap {}, importNames(file));
                draft.categoryId = planned.categoryId;
                draft.brandId = planned.brandId;
                draft.barcode = barcode;
                draft.sku = importText(file, "sku");
                draft.unitKey = unitKey;
                draft.minStockMilli = importMilli(file, "minStockWarning", 5000);
                draft.isDiscountAllowed = importFlag(file, "isDiscountAllowed");
                draft.taxBp = inRange(importInt(file, "taxBp"), 0, kMaxTaxBp);
                if (const ImportJson* attributes = importField(file, "attributes");
                    attributes && attributes->is_object())
                    draft.attributes = *attributes;
                draft.imagePath = existing ? existing->product.imagePath : std::nullopt;
                draft.isActive = importFlag(file, "isActive");
                if (hasPack && !keepUnit)
                    draft.pack = fileLevels.pack;
                if (importField(file, "midQty") && !keepUnit)
                    draft.mid = fileLevels.mid;
                if (const ImportJson* saleUnit = importField(file, "defaultSaleUnit"); saleUnit && !keepUnit)
                    draft.defaultSaleUnit
                        = saleUnit->is_null() ? QStringLiteral("base") : importText(file, "defaultSaleUnit").value();

                PriceDraft priceDraft;
                priceDraft.currencyCode = planned.currencyCode.value_or(QString());
                priceDraft.sellMinor = importInt(priceRow, "sellMinor").value_or(0);
                if (priceDraft.sellMinor <= 0 || priceDraft.sellMinor > kProductPriceMaxMinor) {
                    // Another row of the same currency than the one planned: the plan's own check.
                    ++r->result.skipped;
                    return;
                }
                if (m_parts.canSeeCost)
                    priceDraft.costMinor = inRange(importInt(priceRow, "costMinor"), 0, kProductPriceMaxMinor);
                if (importField(priceRow, "packSellMinor"))
                    priceDraft.packSellMinor = inRange(importInt(priceRow, "packSellMinor"), 1, kProductPriceMaxMinor);
                if (importField(priceRow, "midSellMinor"))
                    priceDraft.midSellMinor = inRange(importInt(priceRow, "midSellMinor"), 1, kProductPriceMaxMinor);

                std::vector<BarcodeDraft> extras;
                for (const ImportJson& extra : TarlexContent::rows(file, "barcodes")) {
                    std::optional<QString> code = importText(extra, "barcode");
                    if (!code)
                        continue;
                    *code = code->trimmed();
                    if (code->isEmpty() || code->size() > kProductCodeMaxLength || code == barcode)
                        continue;
                    if (const auto owner = owners->find(*code); owner != owners->end() && owner->second != targetId)
                        continue;
                    extras.push_back({ *code, importMilli(extra, "packSize", 1000) });
                }
                ProductSave save;
                save.prices = std::vector<PriceDraft> { priceDraft };
                save.dropOtherCurrencies = true;
                save.barcodes = extras;
                save.userId = actorUserId;
                save.actingFor = actor;
                try {
                    if (convert)
                        m_parts.catalog->changeUnitWithConversion(draft, save);
                    else
                        m_parts.catalog->saveProduct(draft, save);
                } catch (const DuplicateBarcodeException&) {
                    ++r->result.skipped;
                    throw;
                }
                if (barcode && !barcode->isEmpty())
                    (*owners)[*barcode] = targetId;
                ++(creating ? r->result.created : r->result.updated);
                if (planned.stockTarget) {
                    const int64_t counted = codec::milliFromJson(ImportJson(planned.stockTarget->toStdString()));
                    if (m_parts.stock->countStock(counted, targetId, actorUserId, std::nullopt, false, actor))
                        r->activity[QStringLiteral("stock")] += 1;
                    Database& db = m_parts.database->db();
                    Transaction mark(db);
                    db.execute(
                        QStringLiteral("UPDATE products SET stock_tracked = 1 WHERE id = ? AND stock_tracked = 0"),
                        { targetId });
                    if (db.changes() > 0)
                        m_parts.catalog->context().outbox().markDirty(SyncKind::products, targetId);
                    mark.commit();
                }
                if (const std::optional<QString> reference = importText(file, "imagePath");
                    reference && (creating || !existing->product.imagePath)) {
                    if (const std::optional<QString> path = r->content->imagePathOf(*reference);
                        path && r->content->holdsImage(*path)) {
                        auto queued = std::find_if(r->images.begin(), r->images.end(),
                            [&](const auto& entry) { return entry.first == targetId; });
                        if (queued != r->images.end())
                            queued->second = *path;
                        else
                            r->images.emplace_back(targetId, *path);
                    }
                }
            });
        }

        const std::vector<QString> codes = acceptedCurrencies(database, store);
        std::set<QString> accepted(codes.begin(), codes.end());
        accepted.insert(store.primaryCurrencyCode);
        for (const PlannedCustomer& planned : plan.customers) {
            if (planned.action != u"create")
                continue;
            const auto fileRow = customers.find(planned.fileId);
            const ImportJson file = fileRow == customers.end() ? ImportJson::object() : fileRow->second;
            r->steps.emplace_back([this, r, planned, file, accepted, actor, actorUserId] {
                const QString name = importText(file, "name").value_or(QString()).trimmed();
                if (name.isEmpty())
                    return;
                CustomerDraft draft;
                draft.id = planned.targetId;
                draft.name = name;
                draft.phone = importText(file, "phone");
                draft.address = importText(file, "address");
                draft.note = importText(file, "note");
                const int64_t limit = importInt(file, "creditLimitMinor").value_or(0);
                const std::optional<QString> currency = importText(file, "creditLimitCurrency");
                if (currency && accepted.count(*currency) && limit >= 1) {
                    draft.creditLimitMinor = limit;
                    draft.creditLimitCurrency = currency;
                }
                m_parts.customers->saveCustomer(draft);
                for (const OpeningBalance& balance : planned.openingBalances) {
                    LedgerEntryDraft entry;
                    entry.amountMinor = balance.amountMinor;
                    entry.currencyCode = balance.currencyCode;
                    entry.customerId = *planned.targetId;
                    entry.typeKey = QStringLiteral("OPENING");
                    entry.userId = actorUserId;
                    m_parts.customers->addLedgerEntry(entry, actor);
                    r->activity[QStringLiteral("opening")] += 1;
                }
                ++r->result.customers;
            });
        }
    } catch (...) {
        run->fail(std::current_exception());
        return;
    }
    // The first batch gets a turn of its own too: building the steps was this turn's work.
    if (m_parts.defer)
        m_parts.defer([run] { run->pump(run); });
    else
        run->pump(run);
}

void CatalogImporter::Run::pump(const std::shared_ptr<Run>& self)
{
    const Parts& parts = importer->m_parts;
    Database& db = parts.database->db();
    const int64_t total = int64_t(steps.size());
    std::exception_ptr failure;
    {
        // One transaction per batch; each row in a savepoint, so a refused row goes alone.
        Transaction batch(db);
        const size_t end = std::min(steps.size(), next + size_t(std::max(1, parts.batchRows)));
        QElapsedTimer spent;
        spent.start();
        const size_t first = next;
        for (; next < end && (next == first || spent.elapsed() < parts.batchTime.count()); ++next) {
            try {
                Transaction row(db);
                steps[next]();
                row.commit();
            } catch (const DuplicateBarcodeException&) {
                // Counted as skipped by the step; the import goes on.
            } catch (...) {
                failure = std::current_exception();
                ++next;
                break;
            }
            const int64_t doneSteps = int64_t(next) + 1;
            if (onProgress && (doneSteps % kProgressEvery == 0 || doneSteps == total))
                onProgress(doneSteps, total);
        }
        // What was written before a failure stays.
        batch.commit();
    }
    if (failure) {
        fail(failure);
        return;
    }
    if (next < steps.size()) {
        if (parts.defer)
            parts.defer([self] { self->pump(self); });
        else
            pump(self);
        return;
    }
    if (total == 0 && onProgress)
        onProgress(0, 0);
    finishImages(self, 0);
}

void CatalogImporter::Run::finishImages(const std::shared_ptr<Run>& self, size_t index)
{
    const Parts& parts = importer->m_parts;
    while (index < images.size()) {
        const QString productId = images[index].first;
        const std::optional<QByteArray> read = content->image(images[index].second);
        ++index;
        // An image the file does not hold is passed over, as is anything but a JPEG, PNG or WebP
        // picture.
        if (!read)
            continue;
        const QByteArray& bytes = *read;
        const std::optional<QString> extension = imageExtensionOf(bytes);
        if (!extension)
            continue;
        if (!parts.saveImage) {
            ++result.imagesFailed;
            continue;
        }
        parts.saveImage(productId, bytes, *extension, [self, index](bool saved) {
            if (!saved)
                ++self->result.imagesFailed;
            self->finishImages(self, index);
        });
        return;
    }
    if (parts.recordActivity) {
        std::map<QString, int64_t> counts { { QStringLiteral("categories"), activity[QStringLiteral("categories")] },
            { QStringLiteral("brands"), activity[QStringLiteral("brands")] },
            { QStringLiteral("products"), result.created + result.updated },
            { QStringLiteral("customers"), result.customers },
            { QStringLiteral("stock"), activity[QStringLiteral("stock")] },
            { QStringLiteral("opening"), activity[QStringLiteral("opening")] } };
        parts.recordActivity(QStringLiteral("catalogImport"), importer->actor().userId(), counts);
    }
    Done callback = std::move(done);
    done = nullptr;
    if (callback)
        callback(result, nullptr);
}

} // namespace tarlex::backup
