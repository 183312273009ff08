/*
 * Packs product ids into a QVariant as a QStringList and unpacks them in the same order.
 */
#include "features/labels/state/label_choice.h"

#include <QStringList>

namespace tarlex::labels {

QVariant chosenProducts(const std::vector<QString>& productIds)
{
    QStringList ids;
    for (const QString& id : productIds)
        ids << id;
    return QVariant(ids);
}

std::vector<QString> chosenProductsOf(const QVariant& extra)
{
    std::vector<QString> ids;
    // The exact type is asked for because toStringList() would also turn a plain QString into a
    // list.
    if (extra.typeId() == QMetaType::QStringList) {
        for (const QString& id : extra.toStringList())
            ids.push_back(id);
    }
    return ids;
}

} // namespace tarlex::labels
