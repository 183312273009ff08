#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

namespace tarlex::ui {
class ColumnList;
}

namespace tarlex::styleguide {

struct SampleProduct {
    QString name;
    int64_t priceMinor; // Iraqi dinar
    int64_t stockMilli;
};

std::vector<SampleProduct> sampleProducts(const QWidget& context);
// The sample list: product, price and stock; a low stock as a warning badge unless
// `plainStock` (the shell demo shows every stock as a figure).
ui::ColumnList* sampleProductList(
    QWidget& parent, std::vector<SampleProduct> products, QWidget* empty, bool plainStock = false);

} // namespace tarlex::styleguide
