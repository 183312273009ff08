/*
 * Binds each port to a provider of the container. The lambdas look their provider up when called,
 * not when the ports are made, so a call works with what the container holds at that moment.
 */
#include "features/shell/state/shell_ports.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/shell/state/update_reminder.h"
#include "services/update/update_state.h"

namespace tarlex::shell {

ShellPorts shellPorts(state::ProviderContainer& container)
{
    // Each lambda keeps a copy of this pointer, not of the container, so the container must
    // outlive the ports and whatever they were copied into.
    state::ProviderContainer* c = &container;
    ShellPorts ports;
    ports.setLocale = [c](const QString& tag) { c->read(app_state::preferencesProvider)->setLocale(tag); };
    ports.setThemeMode
        = [c](app_state::ThemeMode mode) { c->read(app_state::preferencesProvider)->setThemeMode(mode); };
    ports.forgetLastUser = [c] { c->notifier(app_state::lastUserProvider).set(std::nullopt); };
    ports.lock = [c] { c->notifier(app_state::sessionProvider).lock(); };
    ports.installUpdate = [c] {
        // The shared pointer holds the service until installNow returns. True means that a service
        // was there to ask, not that the install succeeded.
        const std::shared_ptr<UpdateService> service = c->read(updateServiceProvider);
        if (!service)
            return false;
        service->installNow();
        return true;
    };
    ports.readSetting = [c](const QString& key) { return c->read(kvRepositoryProvider)->read(key); };
    ports.writeSetting
        = [c](const QString& key, const QString& value) { c->read(kvRepositoryProvider)->write(key, value); };
    ports.deadlineNow = [c] { return updateDeadlineNow(*c->read(appClockProvider)); };
    ports.reminderDecided = [c] { return c->read(startReminderDecidedProvider); };
    ports.decideReminder = [c] { c->notifier(startReminderDecidedProvider).set(true); };
    return ports;
}

} // namespace tarlex::shell
