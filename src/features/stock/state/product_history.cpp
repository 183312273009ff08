/*
 * Joins two sources of a product's movements into one list. The remote provider asks the cloud
 * once and turns its JSON entries into the same row type the local table uses; the movements
 * provider watches the local table and merges the cloud rows into each local result. Entries are
 * parsed one by one, so a bad one costs only itself. The local list never waits for the cloud:
 * when the answer arrives, the watch on the remote provider sets up the local query again with the
 * cloud rows in hand.
 */
#include "features/stock/state/product_history.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/cloud/device_api.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/watch_stream.h"
#include "data/sync/codec.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace tarlex::stock {

namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> textField(const Json& entry, const char* key)
{
    const auto found = entry.find(key);
    // A value of another type counts as absent and is not converted: an "id" sent as the number 7
    // gives none.
    if (found == entry.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<QDateTime> instantOf(const Json& value)
{
    QString text;
    if (value.is_string())
        text = QString::fromStdString(value.get<std::string>());
    else if (!value.is_null())
        text = QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    // The service writes UTC: a time without an offset is not the device's wall clock.
    if (at.timeSpec() == Qt::LocalTime)
        at.setTimeSpec(Qt::UTC);
    return at.toUTC();
}

std::optional<StockMovementRow> movementOf(const Json& entry, const QString& productId)
{
    if (!entry.is_object())
        return std::nullopt;
    const std::optional<QString> id = textField(entry, "id");
    const std::optional<QString> typeKey = textField(entry, "typeKey");
    if (!id || !typeKey)
        return std::nullopt;
    const auto created = entry.find("createdAt");
    if (created == entry.end())
        return std::nullopt;
    const std::optional<QDateTime> at = instantOf(*created);
    if (!at)
        return std::nullopt;
    StockMovementRow row;
    row.id = *id;
    row.productId = productId;
    row.typeKey = *typeKey;
    row.createdAt = *at;
    row.pushState = 2;
    const auto qty = entry.find("qtyDelta");
    try {
        // A missing amount is 0 and the movement is kept. An amount the codec throws on drops this
        // entry alone; uncaught, the exception would lose the whole list.
        row.qtyDeltaMilli = qty == entry.end() ? 0 : codec::milliFromJson(*qty, int64_t(0));
    } catch (...) {
        return std::nullopt;
    }
    // These fields are optional: a missing or non-text one stays empty and the row is still kept.
    row.lotId = textField(entry, "lotId");
    row.currencyCode = textField(entry, "currencyCode");
    row.refType = textField(entry, "refType");
    row.userId = textField(entry, "userId");
    row.note = textField(entry, "note");
    if (const auto cost = entry.find("unitCostMinor"); cost != entry.end() && cost->is_number()) {
        const double value = cost->get<double>();
        // Converting a double outside the int64_t range is undefined behaviour, so the bound sits
        // a little below the type's limit of about 9.22e18. A cost beyond it, or one that is not
        // finite, is left unset. Fractions are cut towards zero: 12.9 becomes 12 and -12.9 becomes
        // -12.
        if (std::isfinite(value) && std::abs(value) < 9.0e18)
            row.unitCostMinor = static_cast<int64_t>(std::trunc(value));
    }
    return row;
}

} // namespace

std::vector<StockMovementRow> movementsFromServer(const std::vector<Json>& entries, const QString& productId)
{
    std::vector<StockMovementRow> rows;
    rows.reserve(entries.size());
    for (const Json& entry : entries) {
        if (std::optional<StockMovementRow> row = movementOf(entry, productId))
            rows.push_back(std::move(*row));
    }
    return rows;
}

std::vector<StockMovementRow> movementsFromServer(const Json& value, const QString& productId)
{
    if (!value.is_array())
        return {};
    return movementsFromServer(std::vector<Json>(value.begin(), value.end()), productId);
}

std::vector<StockMovementRow> mergeMovements(
    const std::vector<StockMovementRow>& remote, const std::vector<StockMovementRow>& local)
{
    std::vector<StockMovementRow> merged = remote;
    std::set<QString> ids;
    for (const StockMovementRow& row : remote)
        ids.insert(row.id);
    for (const StockMovementRow& row : local) {
        // For a movement known to both sides the cloud's row wins. Cloud rows A and B with local
        // rows B and C give A, B and C, with B as the cloud sent it.
        if (!ids.count(row.id))
            merged.push_back(row);
    }
    // The sort is stable, so movements with the same time keep the cloud's rows ahead of the local
    // ones.
    std::stable_sort(merged.begin(), merged.end(),
        [](const StockMovementRow& a, const StockMovementRow& b) { return a.createdAt > b.createdAt; });
    return merged;
}

const state::FutureProviderFamily<ProductHistoryRemote, QString> productHistoryRemoteProvider(
    [](state::Ref& ref, const QString& productId, state::Completer<ProductHistoryRemote> done) {
        const app_state::AppSession session = ref.watch(app_state::sessionProvider);
        // Completes with an empty result that is not marked offline, since no request was tried.
        // Both session fields are checked before session.user is dereferenced below.
        if (session.appMode != QStringLiteral("cloud") || !session.user) {
            done.complete({});
            return;
        }
        const std::shared_ptr<DeviceApi> api = ref.watch(deviceApiProvider);
        // The callback holds its own reference to the api object and a copy of the product id, so
        // both are still there when the answer arrives after this function has returned.
        api->productMovements(
            session.user->userId, productId, [done, productId, api](const DeviceApiAnswer<std::vector<Json>>& answer) {
                if (const auto* entries = std::get_if<std::vector<Json>>(&answer)) {
                    try {
                        // An exception while the rows are built fails the future here and does not
                        // escape into the api's own code.
                        done.complete({ movementsFromServer(*entries, productId), false });
                    } catch (...) {
                        done.fail(std::current_exception());
                    }
                    return;
                }
                const DeviceApiException& failure = std::get<DeviceApiException>(answer);
                // Only a network failure or a timeout counts as offline. Any other failure
                // completes with no movements and offline false, so the local list still shows.
                const bool offline
                    = failure.kind() == DeviceApiErrorKind::network || failure.kind() == DeviceApiErrorKind::timeout;
                done.complete({ {}, offline });
            });
    },
    { .name = "productHistoryRemoteProvider" });

// A window limit below 1 is read as 1, because SQLite takes a negative LIMIT to mean no limit.
const state::StreamProviderFamily<std::vector<StockMovementRow>, MovementWindow> productMovementsProvider(
    [](state::Ref& ref, const MovementWindow& window, state::StreamSink<std::vector<StockMovementRow>> sink) {
        const state::AsyncValue<ProductHistoryRemote> remote
            = ref.watch(productHistoryRemoteProvider(window.productId));
        const std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // Empty until the cloud has answered, which is kept apart from an answer with no
        // movements.
        std::optional<std::vector<StockMovementRow>> cloud;
        if (remote.hasValue())
            cloud = remote.value().movements;
        // Only the newest rows of the window are read, by the product's index: a product with
        // a long sales history is not read whole to show its first screen.
        keepWatch(ref,
            watchRows(app->db(), app->stockMovements(),
                QStringLiteral("WHERE \"product_id\" = ? ORDER BY \"created_at\" DESC, \"id\" DESC LIMIT ?"),
                { SqlValue(window.productId), SqlValue(int64_t(std::max(window.limit, 1))) },
                streamListener<std::vector<StockMovementRow>>(sink,
                    [cloud](const std::vector<StockMovementRow>& local) {
                        // The limit applies to the local rows only, and the cloud's are merged in
                        // whole: with a limit of 100 and 30 movements known only to the cloud, up
                        // to 130 rows come out.
                        return cloud ? mergeMovements(*cloud, local) : local;
                    })),
            app);
    },
    { .name = "productMovementsProvider", .autoDispose = true });

} // namespace tarlex::stock
