#include "features/backup/flow/import_job.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "services/sync/sync_status.h"
#include "support/event_loop.h"
#include "support/seeded_store.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace import_job_test {

namespace {

using namespace tarlex;
using namespace tarlex::backup;
using Json = nlohmann::ordered_json;
using tarlex::test::processEventsUntil;

// A sync service that counts the early pushes it is asked for.
class PushCounter final : public SyncService {
public:
    void syncNow() override { }
    void nudge() override { ++nudges; }
    int nudges = 0;
};

// The seeded shop in IQD as "Al-Nour", its owner signed in, without any screen.
struct Shop {
    Shop() { container.notifier(syncServiceProvider).set(sync); }
    // The cost kept for the imported tea (it gets an id of this shop), none without one.
    std::optional<int64_t> importedCost()
    {
        const auto rows
            = container.read(appDatabaseProvider)
                  ->db()
                  .select(QStringLiteral("SELECT pp.cost_minor FROM product_prices pp "
                                         "JOIN products p ON p.id = pp.product_id WHERE p.barcode = '100'"));
        EXPECT_EQ(rows.size(), 1u) << "the tea is imported with its price";
        if (rows.empty() || std::holds_alternative<std::monostate>(rows.front().values().at(0)))
            return std::nullopt;
        return std::get<int64_t>(rows.front().values().at(0));
    }

    tarlex::testing::SeededStore seeded { "OWNER", "offline", [](AppDatabase& app) {
                                             StoresCompanion change;
                                             change.name = QStringLiteral("Al-Nour");
                                             tarlex::testing::changeSeededStore(app, change);
                                         } };
    state::ProviderContainer& container = *seeded.container;
    std::shared_ptr<PushCounter> sync = std::make_shared<PushCounter>();
};

// Another shop's file with one product, its price and cost in IQD.
std::shared_ptr<const TarlexContent> teaFile()
{
    auto content = std::make_shared<TarlexContent>();
    content->manifest.storeId = QStringLiteral("other");
    content->manifest.storeName = QStringLiteral("Al-Nour");
    content->manifest.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    content->catalog = Json { { "products",
        Json::array({ Json { { "id", "p-tea" }, { "nameI18n", { { "en", "Tea" } } }, { "barcode", "100" },
            { "prices",
                Json::array(
                    { Json { { "currencyCode", "IQD" }, { "sellMinor", 500 }, { "costMinor", 300 } } }) } } }) } };
    content->customers = Json::object();
    return content;
}

// The file's costs come in only for a member who may read costs, on a device that is no
// terminal (a terminal never shows them); each import asks for an early push once.
TEST(ImportJobTest, CostsComeInWhereTheyMayBeSeenAndEachImportAsksForAnEarlyPush)
{
    struct Case {
        const char* name;
        std::optional<QString> profile;
        std::optional<int64_t> cost;
    };
    const Case cases[] = {
        { "the owner's own device", std::nullopt, 300 },
        { "a terminal", QStringLiteral("terminal"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop;
        if (c.profile)
            shop.container.read(kvRepositoryProvider)->identity().deviceProfile().set(*c.profile);
        ImportJob job(importPorts(shop.container));
        ASSERT_TRUE(job.ready());
        const PlanOptions options {
            .updateExisting = true, .takeStock = false, .importCustomers = false, .openingBalances = false
        };
        std::optional<ImportPlan> plan;
        job.preview(teaFile(), options, [&](std::optional<ImportPlan> planned) { plan = std::move(planned); });
        ASSERT_TRUE(processEventsUntil([&] { return plan.has_value(); }));
        EXPECT_EQ(plan->counts.productsNew, 1);
        EXPECT_EQ(shop.sync->nudges, 0) << "a preview writes nothing";

        std::optional<bool> imported;
        std::optional<CatalogImportResult> result;
        job.apply(
            teaFile(), options, [](int64_t, int64_t) {},
            [&](bool ok, std::optional<CatalogImportResult> outcome) {
                imported = ok;
                result = std::move(outcome);
            });
        ASSERT_TRUE(processEventsUntil([&] { return imported.has_value(); }, 30000));
        EXPECT_TRUE(*imported);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->created, 1);
        EXPECT_EQ(shop.importedCost(), c.cost);
        EXPECT_EQ(shop.sync->nudges, 1);
    }
}

} // namespace

} // namespace import_job_test
