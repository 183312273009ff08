#pragma once

// A product's stock and its lots: the movements that change it and the lots they go into or
// come out of. A product's stock is never edited in place: it is the figure stored when its
// state last came from the cloud service plus every movement recorded since, and each lot's
// quantity is replayed from those movements (stock_lots.h).

#include "data/repositories/repo_support.h"
#include "data/repositories/stock_lots.h"

#include <optional>
#include <vector>

namespace tarlex {

class StockRepository final {
public:
    // Without a clock or session the repository uses its own (offset 0; nobody signed in).
    explicit StockRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // ---- Stock -----------------------------------------------------------------------------

    // The stock of one product in milli; 0 for an unknown id.
    int64_t stockMilliOf(const QString& productId);
    // The stock of the `products` row of the surrounding query, as an SQL integer
    // expression: the stored figure plus the sum of the product's movements. `productsTable`
    // is the name or alias the surrounding query gives `products`.
    static QString stockMilliExpr(const QString& productsTable = QStringLiteral("products"));
    // The product's movements on this device, newest first, again after every change.
    Watch<std::vector<StockMovementRow>> watchLocalMovements(
        const QString& productId, WatchListener<std::vector<StockMovementRow>> listener);

    // ---- Lots ------------------------------------------------------------------------------

    // The products that have live lots (of `productIds`, or all), each with its lots replayed.
    LotsByProduct lotsByProduct(const std::optional<std::vector<QString>>& productIds = std::nullopt);
    // None when the product has no live lot.
    std::optional<ProductLots> lotsOf(const QString& productId);
    // Every product's lots, now and after each change of lots, movements or products. A heavy
    // read: a large catalogue's lots are replayed on a worker's connection, so that the till's
    // first frame does not wait for them, and compared there with the last ones, so that the
    // listener gets the very value it had when nothing changed.
    Watch<SharedLotsByProduct> watchLotsByProduct(WatchListener<SharedLotsByProduct> listener);

    // ---- Movements and lot writes ----------------------------------------------------------
    // Quantities are thousandths of the product's base unit, days "YYYY-MM-DD"; `userId` is
    // recorded as the author. Every write needs "product.write" of `actingFor` (by default the
    // session's member) and is refused with CatalogException "forbidden" before anything is
    // read or written.

    // One movement of the caller's type (not 0); gives its id.
    QString adjustStock(int64_t deltaMilli, const std::optional<QString>& note, const QString& productId,
        const QString& typeKey, const std::optional<QString>& userId,
        const std::optional<Actor>& actingFor = std::nullopt);
    // Books the difference to the present stock as a "COUNT"; none when nothing was written
    // (no difference, and the product tracked already or `startTrackingOnMatch` off). Handed a
    // run of this repository's (beginCounts) made for the member it acts as, the right is not
    // read again.
    std::optional<QString> countStock(int64_t countedMilli, const QString& productId,
        const std::optional<QString>& userId, const std::optional<QString>& note = std::nullopt,
        bool startTrackingOnMatch = true, const std::optional<Actor>& actingFor = std::nullopt,
        const CheckedRun* run = nullptr);
    // The right of a run of counts (an import's) checked once for `actingFor`; CatalogException
    // "forbidden" when refused.
    CheckedRun beginCounts(const std::optional<Actor>& actingFor = std::nullopt) const;
    // Goods received (above 0) into the lot of that expiry and number that still holds stock,
    // or a new one; gives the movement's id.
    QString receiveStock(int64_t deltaMilli, const QString& expiryDate, const std::optional<QString>& lotNumber,
        const std::optional<QString>& note, const QString& productId, const std::optional<QString>& userId,
        const std::optional<Actor>& actingFor = std::nullopt);
    // Writes off up to what the lot holds now as "EXPIRED".
    QString writeOffLot(const QString& lotId, int64_t qtyMilli, const std::optional<QString>& userId,
        const std::optional<Actor>& actingFor = std::nullopt);
    // Moves what the lot holds into undated stock and stamps it deleted.
    void deleteLot(const QString& lotId, const std::optional<QString>& userId,
        const std::optional<Actor>& actingFor = std::nullopt);
    // Corrects a lot's expiry (none clears it) and number.
    void updateLot(const QString& lotId, const std::optional<QString>& expiryDate,
        const std::optional<QString>& lotNumber, const std::optional<Actor>& actingFor = std::nullopt);
    // Moves undated stock into the lot of that expiry and number; gives the lot's id.
    QString assignLot(const QString& expiryDate, const std::optional<QString>& lotNumber, const QString& productId,
        int64_t qtyMilli, const std::optional<QString>& userId, const std::optional<Actor>& actingFor = std::nullopt);

private:
    RepoContext m_context;
};

} // namespace tarlex
