#include "features/onboarding/flow/demo_mode.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/demo/demo_assets.h"
#include "data/demo/demo_seeder.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/onboarding_repository.h"
#include "features/common/demo/demo_bar.h"
#include "features/onboarding/state/demo_state.h"
#include "features/onboarding/state/onboarding_state.h"
#include "services/demo/demo_register_service.h"
#include "ui/catalogue.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/lock/lock_overlays.h"

#include <QLoggingCategory>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(demoLog, "tarlex.onboarding.demo")

const QString kDemoMode = QStringLiteral("demo");

void writeDemoContact(KvRepository& kv, const DemoContactDraft& contact)
{
    kv.write(QStringLiteral("demo.contact"), contact.encode());
    kv.write(QStringLiteral("demo.contactAsked"), QStringLiteral("1"));
    kv.write(QStringLiteral("demo.registerPending"), QStringLiteral("1"));
}

} // namespace

const state::Provider<DemoSeeder> demoSeederProvider(
    [](state::Ref& ref) -> DemoSeeder {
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
                qCWarning(demoLog) << "Demodaten nicht gelesen:" << error.what();
                done(std::nullopt);
                return;
            }
            seedDemo(database, businessType, catalog, container->read(pinHasherProvider), std::nullopt, locale,
                container->read(appClockProvider),
                [done](std::optional<DemoSeedResult> result, std::exception_ptr error) {
                    if (!result) {
                        try {
                            if (error)
                                std::rethrow_exception(error);
                        } catch (const std::exception& raised) {
                            qCWarning(demoLog) << "Musterladen nicht angelegt:" << raised.what();
                        } catch (...) {
                            qCWarning(demoLog) << "Musterladen nicht angelegt";
                        }
                        done(std::nullopt);
                        return;
                    }
                    done(DemoSeeded { result->storeId, result->seeded });
                });
        };
    },
    { .name = "demoSeederProvider" });

void startDemoWith(state::ProviderContainer& container, const QString& businessType, const DemoContactDraft& contact,
    std::function<void(std::optional<QString> storeId)> done)
{
    try {
        KvRepository& kv = *container.read(kvRepositoryProvider);
        // Left-overs of a set-up broken off go; the registration state of an earlier demo stays.
        if (!kv.identity().appMode().get())
            wipeLocalData(*container.read(appDatabaseProvider), demoWipeKeep());
    } catch (const std::exception& error) {
        qCWarning(demoLog) << "Demo nicht vorbereitet:" << error.what();
        if (done)
            done(std::nullopt);
        return;
    }
    state::ProviderContainer* c = &container;
    container.read(demoSeederProvider)(
        businessType, [c, businessType, contact, done](std::optional<DemoSeeded> outcome) {
            if (!outcome) {
                if (done)
                    done(std::nullopt);
                return;
            }
            try {
                KvRepository& kv = *c->read(kvRepositoryProvider);
                kv.write(QStringLiteral("demo.businessType"), businessType);
                writeDemoContact(kv, contact);
                if (outcome->seeded)
                    kv.write(QString::fromLatin1(kGuidePendingKey), QStringLiteral("demo"));
                // Last: a start broken off before this line begins again at the welcome screen.
                kv.identity().appMode().set(kDemoMode);
            } catch (const std::exception& error) {
                qCWarning(demoLog) << "Demo nicht gestartet:" << error.what();
                if (done)
                    done(std::nullopt);
                return;
            }
            c->notifier(app_state::sessionProvider).configure(kDemoMode, outcome->storeId);
            if (done)
                done(outcome->storeId);
        });
}

void saveDemoContactWith(state::ProviderContainer& container, const DemoContactDraft& contact)
{
    writeDemoContact(*container.read(kvRepositoryProvider), contact);
    container.read(services::demoRegisterServiceProvider)->run();
}

bool resetDemoWith(state::ProviderContainer& container, bool forgetContact)
{
    const std::shared_ptr<KvRepository> kv = container.read(kvRepositoryProvider);
    if (kv->identity().appMode().get() != kDemoMode)
        return false;
    AppDatabase& database = *container.read(appDatabaseProvider);
    const std::shared_ptr<services::DemoRegisterService> registration
        = forgetContact ? container.read(services::demoRegisterServiceProvider) : nullptr;
    // One transaction: the sample shop and, when asked, the demo's identity go together, and
    // the request to forget it stays behind for the service.
    database.db().transaction([&] {
        wipeLocalData(database, demoWipeKeep());
        if (registration)
            registration->dropIdentity();
    });
    if (registration)
        registration->run();
    container.notifier(app_state::sessionProvider).reset();
    container.notifier(welcomeStepProvider).set(WelcomeStep::mode);
    return true;
}

} // namespace tarlex::onboarding
