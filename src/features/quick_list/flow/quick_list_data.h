#pragma once

// The quick list's data layer: pages of products with their prices and stock for the grid, the
// number of products the grid's filter matches, a stored product as the grid's snapshot, and
// the grid's changes written back through the catalog and stock repositories one row after another, each
// row checked first against what is stored now, so a product changed elsewhere in the meantime
// is reported and not overwritten.

#include "data/repositories/catalog_models.h"
#include "features/quick_list/state/quick_env.h"
#include "features/quick_list/state/quick_state.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
class CatalogRepository;
class StockRepository;
}

namespace tarlex::quick_list {

inline constexpr int kQuickPageSize = 60;

// One page of at most 60 live products in shown-name order, then by id.
std::vector<ProductListItem> loadQuickProducts(CatalogRepository& repository, const std::optional<QString>& categoryId,
    const QString& language, const QString& query, int64_t offset = 0);
int64_t countQuickProducts(
    CatalogRepository& repository, const std::optional<QString>& categoryId, const QString& query);

// The first price row in the currency, else the product's first one; none without any.
std::optional<ProductPriceRow> quickPriceRow(const std::vector<ProductPriceRow>& prices, const QString& currency);
QuickBase quickBaseOf(const ProductListItem& item, const QuickEnv& env);

// `countNotBooked`: the product fields were written, but the count that came after them was
// not; a retry books it (the written fields then match what is stored).
enum class QuickSaveError { barcodeDuplicate, unitBlocked, changedElsewhere, failed, countNotBooked };
QString toString(QuickSaveError error); // "QuickSaveError.failed"

// Why one row was not saved, and the cell to point at.
struct QuickRowFailure {
    QuickSaveError error = QuickSaveError::failed;
    std::optional<QuickField> field;
    friend bool operator==(const QuickRowFailure&, const QuickRowFailure&) = default;
};

// Raised inside one row's save.
class QuickRowFailureError : public std::exception {
public:
    explicit QuickRowFailureError(QuickRowFailure failure)
        : m_failure(failure)
    {
    }
    const QuickRowFailure& failure() const noexcept { return m_failure; }
    const char* what() const noexcept override { return "quick list row not saved"; }

private:
    QuickRowFailure m_failure;
};

struct QuickSaveOutcome {
    QList<QString> savedKeys;
    std::vector<QuickBase> bases;
    QList<QString> failureKeys; // in save order
    QHash<QString, QuickRowFailure> failures;
    QuickSummary summary;
};

// One row's writes (a new product, or the fields and then the count of a stored one); gives
// the product id. Raises QuickRowFailureError.
QString saveQuickRow(
    CatalogRepository& repository, StockRepository& stock, const QuickEnv& env, const RowChange& change);

using QuickProgress = std::function<void(int done, int total)>;

// Every change in order, each row on its own; a failed row never stops the others.
QuickSaveOutcome saveQuickChanges(CatalogRepository& repository, StockRepository& stock, const QuickEnv& env,
    const std::vector<RowChange>& changes, const QuickProgress& onProgress = {});

// The same, one row per turn of the event loop, so the screen stays responsive while many rows
// are written. The run keeps the repository alive and finishes its rows even when whoever
// started it is gone; `onDone` is called with the outcome at the end.
void runQuickSave(std::shared_ptr<CatalogRepository> repository, std::shared_ptr<StockRepository> stock, QuickEnv env,
    std::vector<RowChange> changes, QuickProgress onProgress, std::function<void(QuickSaveOutcome)> onDone);

} // namespace tarlex::quick_list
