#include "features/pos/state/scan_route.h"

namespace tarlex::pos {

app::Location productEditorLocationForCode(const std::optional<QString>& code)
{
    if (!code)
        return app::Location(QStringLiteral("/products/new"));
    return app::Location::fromSegments({ QStringLiteral("products"), QStringLiteral("new") },
        { { QStringLiteral("barcode"), *code }, { QStringLiteral("from"), QStringLiteral("pos") } });
}

} // namespace tarlex::pos
