#pragma once

// The overview's column of labelled rows about a product: its pack, its medicine data, its
// unit, warning threshold and special flags, its alternatives and its bookings. Each row with
// an action opens the editor at its field or the product's history.

#include "core/catalog/unit_text.h"
#include "data/db/generated/stock_tables.g.h"
#include "data/providers/catalog_providers.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::catalog {

struct InfoColumnInput {
    ProductDetail detail;
    CatalogContext context;
    bool mayEdit = false;
    // Not a compact layout: the latest bookings are shown.
    bool wide = false;
    // Newest first.
    std::vector<StockMovementRow> movements;
    // The store row; none while it loads.
    std::optional<StoreRow> store;
    QString storeDay;
    UnitText units;
};

class ProductInfoColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductInfoColumn)

public:
    ProductInfoColumn(
        state::ProviderContainer& container, app_state::Router* router, InfoColumnInput input, QWidget* parent);

private:
    QWidget* infoRow(const QString& key, const QString& label, QWidget* value, std::function<void()> onTap);
    QWidget* valueText(const QString& text, const QColor& color = {});
    void openEditor(const QString& focus);
    void openHistory();

    QPointer<app_state::Router> m_router;
    QString m_productId;
};

// "Today", "Yesterday" or the day's date of a booking, by the store's zone and day.
QString movementDayText(const QWidget* context, const QDateTime& at, const QString& timeZone, const QString& storeDay);
// A booked amount with its sign (U+2212 for a decrease), isolated left to right.
QString signedMovementText(const QWidget* context, const UnitText& units, const QString& unitKey, int64_t deltaMilli);

} // namespace tarlex::catalog
