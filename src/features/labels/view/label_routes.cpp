#include "features/labels/view/label_routes.h"

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "core/state/provider_container.h"
#include "features/labels/view/label_print_screen.h"
#include "features/labels/view/label_settings_screen.h"
#include "ui/catalog/plain_page.h"

#include <QStringList>
#include <QVariant>

namespace tarlex::labels {

void openLabelPrint(QWidget* context, app_state::Router* router, const std::vector<QString>& productIds)
{
    if (router) {
        QStringList ids;
        for (const QString& id : productIds)
            ids << id;
        router->push(app_state::Location::parse(QStringLiteral("/labels")), {}, QVariant(ids));
        return;
    }
    catalog::pushPlainPage(context, [productIds](state::ProviderContainer& container, QWidget& parent) {
        return new LabelPrintScreen(container, nullptr, productIds, &parent);
    });
}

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
