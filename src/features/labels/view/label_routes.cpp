#include "features/labels/view/label_routes.h"

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/labels/view/label_print_screen.h"
#include "features/labels/view/label_settings_screen.h"

#include <QStringList>
#include <QVariant>

namespace tarlex::labels {

void registerLabelScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("LabelPrintScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        std::vector<QString> ids;
        const QVariant& extra = request.page.extra;
        if (extra.typeId() == QMetaType::QStringList) {
            for (const QString& id : extra.toStringList())
                ids.push_back(id);
        }
        return new LabelPrintScreen(request.container, &request.router, std::move(ids), &parent);
    });
    registry.add(QStringLiteral("LabelSettingsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new LabelSettingsScreen(request.container, &request.router, &parent);
    });
}

} // namespace tarlex::labels
