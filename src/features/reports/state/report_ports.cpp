/*
 * Connects the report flows to the container's providers through functions that read at the moment
 * they are called, so a flow gets the state of that moment and not of when the ports were made.
 */
#include "features/reports/state/report_ports.h"

#include "core/state/provider_container.h"
#include "features/reports/state/report_exporter.h"
#include "features/reports/state/report_providers.h"

namespace tarlex::reports {

ReportPorts reportPorts(state::ProviderContainer& container)
{
    // The functions keep this plain pointer, so the container must outlive the ports.
    state::ProviderContainer* c = &container;
    ReportPorts ports;
    ports.storeName = [c] {
        // Still loading, failed without a value, or no store: each gives an empty name.
        const auto env = c->read(reportEnvProvider);
        return env.hasValue() && env.value() ? env.value()->store.name : QString();
    };
    ports.exporter = [c] { return c->read(reportExporterProvider); };
    ports.figures = [c] { return c->read(reportFiguresProvider); };
    return ports;
}

} // namespace tarlex::reports
