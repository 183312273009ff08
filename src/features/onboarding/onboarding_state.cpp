#include "features/onboarding/onboarding_state.h"

#include "app_state/lock/pin_check.h"
#include "core/security/pin_hash.h"

#include <QCoreApplication>
#include <QPointer>

#include <thread>

namespace tarlex::onboarding {

namespace {

void hashOnWorker(const QString& pin, std::function<void(std::optional<QString>)> done)
{
    QPointer<QCoreApplication> target(QCoreApplication::instance());
    // The worker's own copy of the PIN, overwritten once hashed.
    QString secret(pin.constData(), pin.size());
    std::thread([secret = std::move(secret), done = std::move(done), target]() mutable {
        std::optional<QString> hash;
        try {
            hash = PinHash::hash(secret);
        } catch (const std::exception&) {
            // A failing random source or Argon2: the caller shows its failure.
        }
        secret.fill(QLatin1Char('0'));
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target.data(),
            [done = std::move(done), hash] {
                if (done)
                    done(hash);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace

const state::StateProvider<WelcomeStep> welcomeStepProvider(
    [](state::Ref&) { return WelcomeStep::language; }, { .name = "welcomeStepProvider" });

const state::StateProvider<std::optional<WelcomeNotice>> welcomeNoticeProvider(
    [](state::Ref&) { return std::optional<WelcomeNotice>(); }, { .name = "welcomeNoticeProvider" });

const state::StateProvider<CloudEntry> cloudEntryProvider(
    [](state::Ref&) { return CloudEntry::signIn; }, { .name = "cloudEntryProvider" });

const state::Provider<PinHasher> pinHasherProvider(
    [](state::Ref&) -> PinHasher { return &hashOnWorker; }, { .name = "pinHasherProvider" });

const state::Provider<std::chrono::milliseconds> firstSyncTimeoutProvider(
    [](state::Ref&) { return std::chrono::milliseconds(90'000); }, { .name = "firstSyncTimeoutProvider" });

bool isBuiltInDemoPin(const QString& pin)
{
    return app::isDemoPin(pin);
}

} // namespace tarlex::onboarding
