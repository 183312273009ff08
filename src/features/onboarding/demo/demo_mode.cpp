/*
 * Starts the demo shop, stores its contact, tells whether the demo is running and ends it. A start
 * wipes left-overs, seeds the shop through demoSeederProvider and, in the seeder's callback,
 * stores the settings before it configures the session. Both confirm dialogs end the demo through
 * resetForFlow, which calls resetDemoWith. The stored app mode ties these together: a start writes
 * it after its other settings, and a reset does nothing unless it says demo.
 */
#include "features/onboarding/demo/demo_mode.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/demo/demo_assets.h"
#include "data/demo/demo_seeder.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/onboarding_repository.h"
#include "features/onboarding/demo/demo_bar.h"
#include "features/onboarding/onboarding_state.h"
#include "services/demo/demo_register_service.h"
#include "ui/catalogue.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/lock/lock_overlays.h"

#include <QLoggingCategory>
#include <QPointer>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(demoLog, "tarlex.onboarding.demo")

const QString kDemoMode = QStringLiteral("demo");

// The pending flag is written last, so a write that throws earlier does not leave a registration
// pending without its contact.
void writeDemoContact(KvRepository& kv, const DemoContactDraft& contact)
{
    kv.write(QStringLiteral("demo.contact"), contact.encode());
    kv.write(QStringLiteral("demo.contactAsked"), QStringLiteral("1"));
    kv.write(QStringLiteral("demo.registerPending"), QStringLiteral("1"));
}

// Resets the demo for a flow that answers the user: a failure is logged and shown, never
// raised into the event loop.
bool resetForFlow(QWidget* context, state::ProviderContainer& container, bool forgetContact)
{
    try {
        // False here means that no demo was running, and below that the reset failed. The callers
        // treat both alike and do not navigate.
        return resetDemoWith(container, forgetContact);
    } catch (const std::exception& error) {
        qCWarning(demoLog) << "Demo nicht beendet:" << error.what();
        if (context)
            ui::showNotice(context, ui::catalogueOf(context).commonErrorGeneric(), ui::NoticeKind::error);
        return false;
    }
}

} // namespace

const state::Provider<DemoSeeder> demoSeederProvider(
    [](state::Ref& ref) -> DemoSeeder {
        state::ProviderContainer* container = &ref.container();
        // The function keeps the container's address and reads from it when called, so the
        // container must outlive it. A failure in the reads below is answered through done with no
        // value instead of an exception.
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
                    // The error arrives as an exception_ptr, and its text can only be read by
                    // throwing it again. The second handler takes exceptions not derived from
                    // std::exception, which would otherwise leave this callback before done is
                    // called.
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

// Runs in three steps: prepare, seed, store. A caught failure in the first or last step, or a
// seeder without a result, is reported to done as no store id, and the session stays unconfigured.
// An empty done is allowed.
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
    // The callback may run after this function has returned, so it holds the container's address
    // and copies of the business type, contact and done.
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
                // The guide is marked as pending only when this call really seeded the shop, not
                // when the seeder reports a shop without seeding.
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
            // The session follows the stored mode because demoActiveProvider runs again on a
            // session change and then reads that mode; in the other order it could still find the
            // old one.
            c->notifier(app_state::sessionProvider).configure(kDemoMode, outcome->storeId);
            if (done)
                done(outcome->storeId);
        });
}

// The contact and its pending flag are stored before the service runs. A write that throws reaches
// the caller, and the service is not started.
void saveDemoContactWith(state::ProviderContainer& container, const DemoContactDraft& contact)
{
    writeDemoContact(*container.read(kvRepositoryProvider), contact);
    container.read(services::demoRegisterServiceProvider)->run();
}

// Needs both the session and the stored mode to say demo. Only the session is watched, so a change
// of the stored mode alone does not update the answer.
const state::FutureProvider<bool> demoActiveProvider(
    [](state::Ref& ref, state::Completer<bool> done) {
        if (!ref.watch(app_state::sessionProvider).isDemo()) {
            done.complete(false);
            return;
        }
        done.complete(ref.read(kvRepositoryProvider)->identity().appMode().get() == kDemoMode);
    },
    { .name = "demoActiveProvider", .autoDispose = true });

// Loading counts as not in the demo, and so does an error, even one that still carries an earlier
// value.
bool watchDemoActive(state::Ref& ref)
{
    const state::AsyncValue<bool> active = ref.watch(demoActiveProvider);
    return active.hasValue() && !active.hasError() && active.value();
}

bool resetDemoWith(state::ProviderContainer& container, bool forgetContact)
{
    const std::shared_ptr<KvRepository> kv = container.read(kvRepositoryProvider);
    // This test keeps a shop that is not a demo from being wiped: in any other mode nothing is
    // touched.
    if (kv->identity().appMode().get() != kDemoMode)
        return false;
    AppDatabase& database = *container.read(appDatabaseProvider);
    // Null stands for keeping the contact, and the two tests below rely on it.
    const std::shared_ptr<services::DemoRegisterService> registration
        = forgetContact ? container.read(services::demoRegisterServiceProvider) : nullptr;
    // One transaction: the sample shop and, when asked, the demo's identity go together, and
    // the request to forget it stays behind for the service.
    database.db().transaction([&] {
        wipeLocalData(database, demoWipeKeep());
        if (registration)
            registration->dropIdentity();
    });
    // Runs after the transaction, not inside it. If the transaction throws, neither this nor the
    // session reset below is reached.
    if (registration)
        registration->run();
    // The session is reset only once the sample data is gone, and the welcome flow is then put at
    // its mode step for the caller to open.
    container.notifier(app_state::sessionProvider).reset();
    container.notifier(welcomeStepProvider).set(WelcomeStep::mode);
    return true;
}

void confirmLeaveDemo(QWidget* context, state::ProviderContainer& container, DemoGo go)
{
    if (!context)
        return;
    const AppLocalizations texts = ui::catalogueOf(context);
    // The checkbox writes here; the dialog's answer reads it once, and it goes with the last
    // of the two to let go of it.
    auto forget = std::make_shared<bool>(false);
    // The dialog may be answered after the widget is gone; the pointer is then null and even a
    // confirmed answer resets nothing. The container is captured by reference and must outlive the
    // dialog.
    QPointer<QWidget> alive(context);
    ui::showConfirmDialog(context,
        { .title = texts.onboardingLeaveDemoTitle(),
            .confirmLabel = texts.onboardingLeaveDemoConfirm(),
            .message = texts.onboardingLeaveDemoText(),
            .destructive = true,
            .extra = [forget](QWidget& parent) -> QWidget* { return new DemoForgetOption(forget, &parent); } },
        [alive, &container, forget, go](bool confirmed) {
            if (!confirmed || !alive)
                return;
            // Navigation waits for a reset that succeeded; after a failure the user stays where
            // they are, with the notice.
            if (resetForFlow(alive, container, *forget) && go)
                go(QStringLiteral("/welcome"));
        });
}

// Ends the demo as confirmLeaveDemo does, but without the option to forget the contact, so the
// registration identity is kept.
void createAccountFromDemo(QWidget* context, state::ProviderContainer& container, DemoGo go)
{
    if (!context)
        return;
    const AppLocalizations texts = ui::catalogueOf(context);
    QPointer<QWidget> alive(context);
    ui::showConfirmDialog(context,
        { .title = texts.demoStartCreateAccountTitle(),
            .confirmLabel = texts.demoStartCreateAccountConfirm(),
            .message = texts.demoStartCreateAccountText() },
        [alive, &container, go](bool confirmed) {
            if (!confirmed || !alive)
                return;
            // Nothing opened over the sample shop may write into the next one.
            if (QWidget* window = alive->window())
                lock::closeOverlaysForLock(*window);
            // Comes after the overlays are closed and before the entry is set, so a failed reset
            // changes neither the cloud entry nor the page.
            if (!resetForFlow(alive, container, false))
                return;
            // Set before navigating, so the cloud set-up page finds the sign-up entry when it
            // opens.
            container.notifier(cloudEntryProvider).set(CloudEntry::signUp);
            if (go)
                go(QStringLiteral("/setup/cloud"));
        });
}

} // namespace tarlex::onboarding
