#pragma once

// What the label print screen has chosen and shows: the products picked with their copies,
// piece or pack and "without barcode", the search and filters, and the filtered rows. The
// index and a filter over a large catalog are worked on a worker thread; of several filter
// runs in flight only the newest one's rows are taken.

#include "features/labels/flow/label_product_index.h"
#include "platform/printing/labels/label_settings.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::labels {

struct LabelPick {
    int qty = 1; // 1 to 999
    bool carton = false;
    bool skip = false; // print without a barcode

    friend bool operator==(const LabelPick&, const LabelPick&) = default;
};

inline constexpr int kMaxLabelCopies = 999;

class LabelPicks final : public QObject {
    Q_DISABLE_COPY_MOVE(LabelPicks)

public:
    // From this many products on, filtering runs on a worker; indexing, which costs some
    // microseconds a product, from kIndexOnWorkerFrom on.
    static constexpr int kWorkerFrom = 20'000;
    static constexpr int kIndexOnWorkerFrom = 2'000;

    // `preselect`: the ids to choose once the first product list arrives. `now` is the time
    // the "New" filter counts from; `changed` runs after every change the screen shows.
    LabelPicks(std::vector<QString> preselect, std::function<QDateTime()> now, std::function<void()> changed,
        QObject* parent = nullptr);
    ~LabelPicks() override;

    // Indexes another product list (the same list again changes nothing). A list that is not
    // `complete` (the first page of a large catalog) is shown until the whole one comes: the
    // ids to preselect and the scanned codes it lacks wait for that one.
    void setProducts(const LabelProductList& products, const QString& language, bool complete = true);
    // None until the first list is indexed.
    const std::shared_ptr<const LabelProductIndex>& index() const { return m_index; }
    bool indexing() const { return m_indexing; }
    // Whether the index shown is that of a whole catalog.
    bool complete() const { return m_complete; }

    const LabelQuery& query() const { return m_query; }
    void setSearch(const QString& text);
    void setFilter(LabelFilter filter);
    void setCategory(std::optional<QString> categoryId);
    // Empty search, every product, every category.
    void resetFilters();
    // The rows that pass the query; those of the last query until a newer one is worked.
    const LabelRows& rows() const { return m_rows; }
    // Whether a newer query is still being worked.
    bool filtering() const { return m_pendingKey.has_value(); }

    // In the order chosen; picks of products that left the list stay.
    const std::vector<QString>& order() const { return m_order; }
    const LabelPick* pick(const QString& productId) const;
    int pickCount() const { return int(m_order.size()); }
    int totalCopies() const;

    void toggle(const QString& productId);
    void setQty(const QString& productId, int qty);
    void setCarton(const QString& productId, bool carton);
    void flipSkip(const QString& productId);
    // A default pick for every listed product without one.
    void selectAllListed();
    void clear();

    // A code from the scanner, the camera or the submitted search field; false when it
    // named no product (then it stands in the search field).
    bool scan(const QString& text);

    // Picks of listed products that would print without a barcode although the content has
    // one; 0 when the content has no barcode.
    int unresolved(const LabelSettings& settings) const;
    // The picks of listed products, in pick order, with the code each prints.
    std::vector<LabelEntry> entries() const;
    // The entry of one picked product; none when it is not picked or not listed.
    std::optional<LabelEntry> entryOf(const QString& productId) const;

private:
    void adopt(std::shared_ptr<const LabelProductIndex> index, bool complete);
    void refilter();
    QString keyOf(const LabelQuery& query) const;
    void add(const QString& productId, LabelPick pick);
    void notify();

    // Those still to be found in a list.
    std::vector<QString> m_preselect;
    // Codes scanned while only part of the catalog was indexed, that named none of that part.
    std::vector<QString> m_laterScans;
    std::function<QDateTime()> m_now;
    std::function<void()> m_changed;
    LabelProductList m_indexedList;
    std::shared_ptr<const LabelProductIndex> m_index;
    bool m_indexing = false;
    bool m_complete = false;
    bool m_indexingComplete = false;
    uint64_t m_indexRun = 0;
    LabelQuery m_query;
    LabelRows m_rows;
    QString m_rowsKey;
    std::optional<QString> m_pendingKey;
    uint64_t m_filterRun = 0;
    // The newest filter run, read by the runs on workers.
    std::shared_ptr<std::atomic<uint64_t>> m_latestFilter;
    std::vector<QString> m_order;
    QHash<QString, LabelPick> m_picks;
    // Work handed to a worker reports back only while this lives.
    std::shared_ptr<int> m_alive;
};

} // namespace tarlex::labels
