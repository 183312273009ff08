#include "services/demo/demo_register_watch.h"

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "services/demo/demo_register_service.h"

#include <QGuiApplication>
#include <QObject>

#include <memory>

namespace tarlex::services {

const state::Provider<bool> demoRegisterWatchProvider(
    [](state::Ref& ref) {
        std::shared_ptr<DemoRegisterService> service;
        try {
            service = ref.watch(demoRegisterServiceProvider);
        } catch (const std::exception&) {
            // No settings to read (the bootstrap reports why): nothing to register.
            return false;
        }
        std::shared_ptr<app_state::AppTimer> timer = ref.read(app_state::timerFactoryProvider)->createTimer();
        // The life-cycle connection goes with this context when the provider is disposed.
        auto context = std::make_shared<QObject>();
        if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(application, &QGuiApplication::applicationStateChanged, context.get(),
                [service](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        service->run();
                });
        }
        ref.listen(app_state::sessionProvider,
            [service, timer, last = std::make_shared<std::optional<std::optional<QString>>>()](
                const app_state::AppSession*, const app_state::AppSession& next) {
                // Only a new app mode counts: locking, unlocking and renaming leave it alone.
                if (*last && **last == next.appMode)
                    return;
                *last = next.appMode;
                timer->stop();
                if (next.isDemo())
                    timer->start(kDemoRegisterPeriod, true, [service] { service->run(); });
                // Also outside demo mode: a forget request still pending goes out.
                service->run();
            },
            { .fireImmediately = true });
        ref.onDispose([timer, context]() mutable {
            timer->stop();
            context.reset();
        });
        return true;
    },
    { .name = "demoRegisterWatchProvider" });

} // namespace tarlex::services
