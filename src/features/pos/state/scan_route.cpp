/*
 * Passes the code and its origin on as separate query values, so this function never joins them
 * into a path itself.
 */
#include "features/pos/state/scan_route.h"
#include "app_state/router/routes.h"

namespace tarlex::pos {

app_state::Location productEditorLocationForCode(const std::optional<QString>& code)
{
    if (!code)
        return app_state::Routes::productNew();
    return app_state::Routes::productNew(
        { { QStringLiteral("barcode"), *code }, { QStringLiteral("from"), QStringLiteral("pos") } });
}

} // namespace tarlex::pos
