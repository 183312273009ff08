/*
 * Registers a factory under the name "ExpensesScreen", which builds the screen from the request's
 * container and router as a child of the given widget.
 */
#include "features/expenses/view/expenses_routes.h"

#include "app_state/router/screen_registry.h"
#include "features/expenses/view/expenses_screen.h"

namespace tarlex::expenses {

void registerExpenseScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("ExpensesScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new ExpensesScreen(request.container, &request.router, &parent);
    });
}

} // namespace tarlex::expenses
