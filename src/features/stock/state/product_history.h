#pragma once

// A product's stock movements: the device's own, newest first and paged, joined on a device
// in cloud mode with the product's history held by the cloud service, so that movements made
// on other devices appear too.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "data/db/generated/stock_tables.g.h"

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace tarlex::stock {

struct ProductHistoryRemote {
    std::vector<StockMovementRow> movements;
    // The cloud could not be reached.
    bool offline = false;
    friend bool operator==(const ProductHistoryRemote&, const ProductHistoryRemote&) = default;
};

// The newest local movements read at first, and how many more each page adds.
inline constexpr int kMovementPage = 100;

// Which movements of a product: the newest `limit` of the device's own. The overview asks for
// the few it shows; the history screen asks for more as it scrolls.
struct MovementWindow {
    MovementWindow(QString id, int max = kMovementPage) // NOLINT(google-explicit-constructor)
        : productId(std::move(id))
        , limit(max)
    {
    }
    QString productId;
    int limit = kMovementPage;
    friend bool operator==(const MovementWindow&, const MovementWindow&) = default;
    friend size_t qHash(const MovementWindow& window, size_t seed = 0)
    {
        return qHashMulti(seed, window.productId, window.limit);
    }
};

// The cloud's entries read tolerantly: an entry that is not an object, lacks a text "id" or
// "typeKey", has no readable "createdAt" or an unreadable "qtyDelta" is skipped. A time
// without a zone offset is read as UTC, like every other time of the service.
std::vector<StockMovementRow> movementsFromServer(
    const std::vector<nlohmann::ordered_json>& entries, const QString& productId);
std::vector<StockMovementRow> movementsFromServer(const nlohmann::ordered_json& value, const QString& productId);

// All cloud movements, then the local ones the cloud does not have, newest first.
std::vector<StockMovementRow> mergeMovements(
    const std::vector<StockMovementRow>& remote, const std::vector<StockMovementRow>& local);

// The cloud's history of a product, asked once per product and session state; no request
// outside cloud mode or without a member signed in.
extern const state::FutureProviderFamily<ProductHistoryRemote, QString> productHistoryRemoteProvider;

// The merged movements: the local list as it is until the cloud has answered, then merged
// with each new local list.
extern const state::StreamProviderFamily<std::vector<StockMovementRow>, MovementWindow> productMovementsProvider;

} // namespace tarlex::stock
