/*
 * Answers whether the sample shop is running, reads back what a demo kept, and builds the seeder
 * that fills the database. The seeder gathers its inputs first and then hands them to seedDemo,
 * whose result comes back through a callback; failed reads of those inputs and failed seeding both
 * reach the caller as an empty optional. The active check needs the session and the stored app
 * mode to agree.
 */
#include "features/onboarding/state/demo_state.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/demo/demo_assets.h"
#include "data/demo/demo_seeder.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/onboarding/state/onboarding_state.h"

#include <QLoggingCategory>

namespace tarlex::onboarding {

namespace {

// Must equal the mode string startDemoWith stores, or the check below can't turn true.
const QString kDemoAppMode = QStringLiteral("demo");

Q_LOGGING_CATEGORY(demoSeedLog, "tarlex.onboarding.demo")

} // namespace

const state::FutureProvider<bool> demoActiveProvider(
    [](state::Ref& ref, state::Completer<bool> done) {
        // The session is watched but the stored mode is only read, so a session change reruns this
        // while a write to the key alone doesn't. startDemoWith stores the mode before it
        // configures the session, which lets the rerun find it.
        if (!ref.watch(app_state::sessionProvider).isDemo()) {
            done.complete(false);
            return;
        }
        done.complete(ref.read(kvRepositoryProvider)->identity().appMode().get() == kDemoAppMode);
    },
    { .name = "demoActiveProvider", .autoDispose = true });

bool watchDemoActive(state::Ref& ref)
{
    const state::AsyncValue<bool> active = ref.watch(demoActiveProvider);
    return active.hasValue() && !active.hasError() && active.value();
}

DemoKept readDemoKept(state::ProviderContainer& container)
{
    KvRepository& kv = *container.read(kvRepositoryProvider);
    return { kv.read(QStringLiteral("demo.businessType")),
        DemoContactDraft::decode(kv.read(QStringLiteral("demo.contact"))), kv.read(QStringLiteral("demo.id")) };
}

const state::Provider<DemoSeeder> demoSeederProvider(
    [](state::Ref& ref) -> DemoSeeder {
        // The seeder keeps a bare pointer, so it mustn't be called once the container is gone.
        // Database, locale, hasher and clock are looked up at each call, not when the provider is
        // created.
        state::ProviderContainer* container = &ref.container();
        return [container](const QString& businessType, std::function<void(std::optional<DemoSeeded>)> done) {
            std::shared_ptr<AppDatabase> database;
            QString catalog;
            std::optional<QString> locale;
            try {
                database = container->read(appDatabaseProvider);
                catalog = loadDemoCatalogAsset();
                locale = container->read(kvRepositoryProvider)->preferences().locale().get();
            } catch (const std::exception& error) {
                qCWarning(demoSeedLog) << "Demodaten nicht gelesen:" << error.what();
                done(std::nullopt);
                return;
            }
            seedDemo(database, businessType, catalog, container->read(pinHasherProvider), std::nullopt, locale,
                container->read(appClockProvider),
                [done](std::optional<DemoSeedResult> result, std::exception_ptr error) {
                    if (!result) {
                        // Rethrowing is how the message is got out of an exception_ptr. A missing
                        // result without an error skips the log and still reports none.
                        try {
                            if (error)
                                std::rethrow_exception(error);
                        } catch (const std::exception& raised) {
                            qCWarning(demoSeedLog) << "Musterladen nicht angelegt:" << raised.what();
                        } catch (...) {
                            qCWarning(demoSeedLog) << "Musterladen nicht angelegt";
                        }
                        done(std::nullopt);
                        return;
                    }
                    done(DemoSeeded { result->storeId, result->seeded });
                });
        };
    },
    { .name = "demoSeederProvider" });

} // namespace tarlex::onboarding
