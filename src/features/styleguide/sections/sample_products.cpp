/*
 * Supplies three sample products and a list that shows them with name, price and stock columns.
 * The caller passes the rows and the widget for the empty state, so the same columns serve a
 * filled and an empty list.
 */
#include "features/styleguide/sections/sample_products.h"

#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"

#include <QLabel>

namespace tarlex::styleguide {

using namespace tarlex::ui;

std::vector<SampleProduct> sampleProducts(const QWidget& context)
{
    const AppLocalizations t = catalogueOf(&context);
    return { { t.uiSgProductRice(), 7000, 42000 }, { t.uiSgProductTea(), 2250, 8000 },
        { t.uiSgProductOil(), 9000, 114000 } };
}

ResponsiveListView* sampleProductList(
    QWidget& parent, std::vector<SampleProduct> products, QWidget* empty, bool plainStock)
{
    const AppLocalizations t = catalogueOf(&parent);
    std::vector<ListColumn<SampleProduct>> columns {
        { t.commonProduct(),
            [](QWidget& cellParent, const SampleProduct& p) -> QWidget* {
                auto* label = new QLabel(p.name, &cellParent);
                // Plain text keeps a QLabel from reading markup in a name as rich text.
                label->setTextFormat(Qt::PlainText);
                return label;
            },
            4 },
        { t.commonPrice(),
            [](QWidget& cellParent, const SampleProduct& p) -> QWidget* {
                return new MoneyText({ .minor = p.priceMinor, .currency = QStringLiteral("IQD") }, &cellParent);
            },
            2, true },
        { t.catalogItemTileStock(),
            [plainStock](QWidget& cellParent, const SampleProduct& p) -> QWidget* {
                // Integer division drops the fraction: 9999 gives 9 and takes the warning badge,
                // 10000 gives 10 and is written plainly.
                const int64_t units = p.stockMilli / 1000;
                // plainStock switches the badge off whatever the stock. It is captured by value,
                // so the cell builder does not depend on this call's parameters staying alive.
                if (units >= 10 || plainStock) {
                    return new LtrText(QString::number(units), {}, &cellParent);
                }
                return new StatusBadge(StatusTone::warn, QString::number(units), std::nullopt, &cellParent);
            },
            2, true },
    };
    return makeResponsiveList<SampleProduct>(std::move(products), columns, empty, {}, &parent);
}

} // namespace tarlex::styleguide
