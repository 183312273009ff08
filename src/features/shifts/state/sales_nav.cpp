/*
 * Moves between the sales screens through a router that may be null, in which case nothing
 * happens.
 */
#include "features/shifts/state/sales_nav.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"

namespace tarlex::shifts::SalesNav {

void back(app_state::Router* router, const QString& fallback)
{
    if (!router)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(fallback);
}

void openPos(app_state::Router* router)
{
    if (router)
        router->go(QStringLiteral("/pos"));
}

bool openShift(app_state::Router* router, const QString& shiftId, std::function<void()> closed)
{
    if (!router)
        return false;
    // The page's result is ignored; `closed` only learns that the page has gone, and may be empty.
    return router->push(app_state::Routes::shift(shiftId), [closed = std::move(closed)](const QVariant&) {
        if (closed)
            closed();
    });
}

} // namespace tarlex::shifts::SalesNav
