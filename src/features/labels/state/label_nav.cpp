/*
 * Pushes "/labels" with the ids as a QStringList, the type chosenProductsOf() asks for; with
 * another type the choice would be read as empty.
 */
#include "features/labels/state/label_nav.h"

#include "app_state/router/router.h"

#include <QStringList>
#include <QVariant>

namespace tarlex::labels {

void openLabelPrint(app_state::Router* router, const std::vector<QString>& productIds)
{
    if (!router)
        return;
    QStringList ids;
    for (const QString& id : productIds)
        ids << id;
    router->push(app_state::Location::parse(QStringLiteral("/labels")), {}, QVariant(ids));
}

} // namespace tarlex::labels
