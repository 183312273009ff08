#pragma once

// The products another screen chooses before it opens label printing ("/labels"): they travel
// as the page's extra value, which the label screen reads back when the router builds it.

#include <QString>
#include <QVariant>

#include <vector>

namespace tarlex::labels {

QVariant chosenProducts(const std::vector<QString>& productIds);
// The ids an extra value carries; none for a page opened without a choice.
std::vector<QString> chosenProductsOf(const QVariant& extra);

} // namespace tarlex::labels
