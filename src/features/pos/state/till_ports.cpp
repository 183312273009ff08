#include "features/pos/state/till_ports.h"

#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/pos/state/pos_cart_controller.h"
#include "services/print_service/print_service_providers.h"
#include "services/sync/sync_status.h"

namespace tarlex::pos {

namespace {

PaymentFlowServices paymentServicesOf(state::ProviderContainer* c)
{
    PaymentFlowServices services;
    services.clock = c->read(appClockProvider);
    services.booking = [c] { return c->read(paymentBookingProvider); };
    services.tillCart = [c] { return c->read(posCartProvider); };
    services.setTillCustomer
        = [c](const PosCustomerRef& customer) { c->notifier(posCartProvider).setCustomer(customer); };
    services.clearTillCart = [c] { c->notifier(posCartProvider).clear(); };
    services.nudgeSync = [c] {
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider)) {
            sync->nudge();
        }
    };
    services.receiptPrinter = [c] { return c->read(saleReceiptPrinterProvider); };
    services.printService = [c] { return c->read(printServiceProvider); };
    services.timers = c->read(app_state::timerFactoryProvider);
    return services;
}

} // namespace

TillPorts tillPorts(state::ProviderContainer& container)
{
    TillPorts ports;
    ports.payment = paymentServicesOf(&container);
    return ports;
}

} // namespace tarlex::pos
