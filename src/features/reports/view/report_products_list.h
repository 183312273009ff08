#pragma once

// The rows of "/reports/products" on the list kit: a head naming the columns over one painted
// row per product (its rank, its name on at most two lines, revenue, quantity and, for who
// may see it, gross profit). On a narrow list the figures go under the name. Fifty rows build
// no widget each.

#include "features/reports/view/report_products_screen.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex::ui {
class TarlexTheme;
}

namespace tarlex::reports {

// One line of the list: the head, or a product, its texts made for the screen's language.
struct ProductsListItem {
    bool head = false;
    QString key; // the product's id; "custom" for sales without a product
    QString rank;
    QString name; // the head: the product column's label
    QString revenue;
    QString quantity;
    std::optional<QString> profit; // none while profit is hidden
    bool revenueNegative = false;
    bool profitNegative = false;

    friend bool operator==(const ProductsListItem&, const ProductsListItem&) = default;
};

// The head and the rows of `page`, with the profit column when the report has profit.
std::vector<ProductsListItem> productsListItems(
    const QWidget& context, const ProductsPage& page, const ReportSnapshot& report);

using ProductsListModel = ui::ListModel<ProductsListItem>;
std::unique_ptr<ProductsListModel> productsListModel();
const ProductsListModel* productsListModelOf(const ui::AdaptiveListView& list);

// Where the texts of a line stand in the list's viewport, each in the room it is drawn in.
struct ProductsRowGeometry {
    QRect rank;
    QRect name;
    QRect revenue;
    QRect quantity;
    QRect profit;
    bool stacked = false; // the figures under the name
};
ProductsRowGeometry productsRowGeometry(const ui::AdaptiveListView& list, int row);

class ProductsRowDelegate final : public ui::ListItemDelegate {
public:
    explicit ProductsRowDelegate(const ProductsListModel& model, QObject* parent = nullptr);

    static ProductsRowGeometry layout(
        const ui::TarlexTheme& theme, const ProductsListItem& item, const QRect& rect, Qt::LayoutDirection direction);
    static QStringList nameLines(const ui::TarlexTheme& theme, const ProductsListItem& item, int width);

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;

private:
    const ProductsListModel& m_model;
};

// The list, as tall as its rows, so that the page around it scrolls.
ui::AdaptiveListView* productsList(ProductsListModel& model, QWidget* parent);

} // namespace tarlex::reports
