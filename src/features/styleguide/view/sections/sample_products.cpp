/*
 * Supplies the sample products and turns a list of them into a three-column table. Other sections
 * can use the products alone, as the keyboard list does, or pass them to sampleProductList, which
 * formats one row for each.
 */
#include "features/styleguide/view/sections/sample_products.h"

#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/lists/column_list.h"

namespace tarlex::styleguide {

using namespace tarlex::ui;

std::vector<SampleProduct> sampleProducts(const QWidget& context)
{
    const AppLocalizations t = catalogueOf(&context);
    return { { t.uiSgProductRice(), 7000, 42000 }, { t.uiSgProductTea(), 2250, 8000 },
        { t.uiSgProductOil(), 9000, 114000 } };
}

ColumnList* sampleProductList(QWidget& parent, std::vector<SampleProduct> products, QWidget* empty, bool plainStock)
{
    const AppLocalizations t = catalogueOf(&parent);
    auto* list = new ColumnList(
        { { t.commonProduct(), 4, false }, { t.commonPrice(), 2, true }, { t.catalogItemTileStock(), 2, true } },
        &parent);
    list->setObjectName(QStringLiteral("sg-product-list"));
    // A sample of the look only: its rows open nothing.
    list->setRowsOpen(false);
    std::vector<ColumnRow> rows;
    for (size_t i = 0; i < products.size(); ++i) {
        const SampleProduct& product = products[i];
        // Stock is held in thousandths, and the integer division drops the fraction: 42000 gives
        // 42, and 9999 gives 9.
        const int64_t units = product.stockMilli / 1000;
        const QString stock = QString::number(units);
        // Fewer than 10 whole units become a warning badge unless plainStock is set. Of the sample
        // products, tea with 8000 / 1000 = 8 gets the badge, while rice with 42 and oil with 114
        // stay plain.
        const CellPiece stockPiece = units >= 10 || plainStock
            ? CellPiece::plain(stock)
            : CellPiece::badge(StatusTone::warn, stock, statusToneIcon(StatusTone::warn));
        // The row's key is its position in the vector, so it is unique within this list but
        // changes if the products are reordered.
        rows.push_back({ QString::number(i),
            { { { CellPiece::plain(product.name) } },
                { { CellPiece::plain(
                    defaultMoneyFormat(&parent, product.priceMinor, QStringLiteral("IQD")), CellFont::amount) } },
                { { stockPiece } } },
            {} });
    }
    list->setRows(std::move(rows));
    list->setEmptyWidget(empty);
    return list;
}

} // namespace tarlex::styleguide
