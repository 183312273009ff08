#include "features/pos/state/scan_route.h"

namespace tarlex::pos {

app_state::Location productEditorLocationForCode(const std::optional<QString>& code)
{
    if (!code)
        return app_state::Location(QStringLiteral("/products/new"));
    return app_state::Location::fromSegments({ QStringLiteral("products"), QStringLiteral("new") },
        { { QStringLiteral("barcode"), *code }, { QStringLiteral("from"), QStringLiteral("pos") } });
}

} // namespace tarlex::pos
