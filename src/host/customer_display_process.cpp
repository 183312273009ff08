#include "host/customer_display_process.h"

#include <QtGlobal>

namespace tarlex::host {

bool isCustomerDisplayProcess(const std::function<std::optional<QString>(const char*)>& environment)
{
    const char* name = "TARLEX_CUSTOMER_DISPLAY";
    if (environment) {
        const std::optional<QString> value = environment(name);
        return value && !value->isEmpty();
    }
    return !qEnvironmentVariable(name).isEmpty();
}

} // namespace tarlex::host
