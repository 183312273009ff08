/*
 * Keeps the label picks and the filtered rows in step while product lists, queries and scans come
 * in. setProducts() builds an index, here or on the pool, and adopt() installs it, settles the
 * waiting ids and scans and calls refilter(), which the query setters use too. Work on the pool
 * gets copies or shared pointers; members change in the callbacks that offThread() queues to the
 * event loop, where m_indexRun and m_filterRun tell a late result from the current one. The
 * methods take no locks, so they belong on the event loop's thread.
 */
#include "features/labels/flow/label_picks.h"

#include "core/pos/barcode_digits.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace tarlex::labels {

namespace {

// Runs `work` on the pool and hands its result to `apply` on the event loop, unless `alive`
// has gone by then.
template <class Work, class Apply> void offThread(std::weak_ptr<int> alive, Work work, Apply apply)
{
    // `work` may outlive the LabelPicks, so it must not touch its members; `apply` may, as `alive`
    // is tested on the event loop just before it runs.
    QThreadPool::globalInstance()->start([alive, work = std::move(work), apply = std::move(apply)]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, result, apply = std::move(apply)]() mutable {
                if (alive.lock())
                    apply(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace

LabelPicks::LabelPicks(
    std::vector<QString> preselect, std::function<QDateTime()> now, std::function<void()> changed, QObject* parent)
    : QObject(parent)
    , m_preselect(std::move(preselect))
    , m_now(std::move(now))
    , m_changed(std::move(changed))
    , m_rows(std::make_shared<const std::vector<int32_t>>())
    , m_latestFilter(std::make_shared<std::atomic<uint64_t>>(0))
    , m_alive(std::make_shared<int>(0))
{
}

// Waits for nothing: with m_alive gone, results still on their way are dropped when they reach the
// event loop.
LabelPicks::~LabelPicks() = default;

// Lists are compared by pointer, so an equal list in a new object is indexed again. With 1,999
// products the index is in place when this returns; with 2,000 it comes later through adopt().
void LabelPicks::setProducts(const LabelProductList& products, const QString& language, bool complete)
{
    // A part never replaces a whole list, nor one on its way.
    if (products == m_indexedList || (!complete && (m_complete || m_indexingComplete)))
        return;
    m_indexedList = products;
    m_indexingComplete = complete;
    // Counted up for the direct path too, so that an index still being built for an earlier list
    // is refused when it arrives.
    const uint64_t run = ++m_indexRun;
    if (!products || int(products->size()) < kIndexOnWorkerFrom) {
        adopt(std::make_shared<const LabelProductIndex>(products, language), complete);
        return;
    }
    m_indexing = true;
    notify();
    offThread(
        m_alive, [products, language] { return std::make_shared<const LabelProductIndex>(products, language); },
        [this, run, complete](std::shared_ptr<const LabelProductIndex> index) {
            if (run == m_indexRun)
                adopt(std::move(index), complete);
        });
}

void LabelPicks::adopt(std::shared_ptr<const LabelProductIndex> index, bool complete)
{
    m_index = std::move(index);
    m_indexing = false;
    m_complete = complete;
    // The rows hold positions in the old list, so no key may match them any more and refilter()
    // below has to work the query again.
    m_rowsKey.clear();
    // Each id is chosen once, when a list first holds it: one the user took out again stays
    // out when the whole catalog comes.
    std::erase_if(m_preselect, [&](const QString& id) {
        // An id the list lacks goes on waiting after a partial list and is given up after a
        // complete one.
        if (m_index->positionOf(id) < 0)
            return complete;
        if (!m_picks.contains(id))
            add(id, {});
        return true;
    });
    if (complete) {
        // Comes after m_index and m_complete are set, since scan() reads both: a code still
        // unknown now goes to the search field, not back among the waiting ones.
        for (const QString& code : std::exchange(m_laterScans, {}))
            scan(code);
    }
    refilter();
    notify();
}

QString LabelPicks::keyOf(const LabelQuery& query) const
{
    // The index address gives the same query over another list a different key, and the search
    // form lets texts that normalise alike share one.
    return QString::number(quintptr(m_index.get())) + QLatin1Char('|') + labelQueryText(query.search) + QLatin1Char('|')
        + labelFilterName(query.filter) + QLatin1Char('|') + query.categoryId.value_or(QString());
}

void LabelPicks::refilter()
{
    if (!m_index)
        return;
    const QString key = keyOf(m_query);
    // Going back to the query of the rows shown while another one is pending does not stop here: a
    // new run has to replace the pending one, or that one's rows would be taken.
    if (key == m_rowsKey && !m_pendingKey) {
        return;
    }
    if (m_pendingKey && *m_pendingKey == key)
        return;
    const uint64_t run = ++m_filterRun;
    // Relaxed order is enough, as the number guards no other data: the rows travel through the
    // event queue and are checked against m_filterRun there.
    m_latestFilter->store(run, std::memory_order_relaxed);
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTimeUtc();
    if (m_index->size() < kWorkerFrom) {
        // The run number raised above also makes a run still on a worker stale, so its rows cannot
        // replace these.
        m_pendingKey.reset();
        m_rows = std::make_shared<const std::vector<int32_t>>(m_index->filter(m_query, now));
        m_rowsKey = key;
        return;
    }
    m_pendingKey = key;
    offThread(
        m_alive,
        [index = m_index, query = m_query, now, latest = m_latestFilter, run] {
            // A keystroke that came after this one makes this run stop where it is.
            return std::make_shared<const std::vector<int32_t>>(
                index->filter(query, now, [&latest, run] { return latest->load(std::memory_order_relaxed) == run; }));
        },
        [this, run, key](LabelRows rows) {
            // Only the newest query's rows are taken; an older run that ends later is dropped.
            if (run != m_filterRun)
                return;
            m_pendingKey.reset();
            m_rows = std::move(rows);
            m_rowsKey = key;
            // The setter's own notify() ran while the earlier rows were still shown.
            notify();
        });
}

void LabelPicks::setSearch(const QString& text)
{
    if (m_query.search == text)
        return;
    m_query.search = text;
    refilter();
    notify();
}

void LabelPicks::setFilter(LabelFilter filter)
{
    m_query.filter = filter;
    refilter();
    notify();
}

void LabelPicks::setCategory(std::optional<QString> categoryId)
{
    m_query.categoryId = std::move(categoryId);
    refilter();
    notify();
}

void LabelPicks::resetFilters()
{
    m_query = LabelQuery {};
    refilter();
    notify();
}

const LabelPick* LabelPicks::pick(const QString& productId) const
{
    // The pointer handed out leads into m_picks and holds only until the picks next change.
    const auto it = m_picks.constFind(productId);
    return it == m_picks.constEnd() ? nullptr : &*it;
}

int LabelPicks::totalCopies() const
{
    int total = 0;
    for (const LabelPick& pick : m_picks)
        total += pick.qty;
    return total;
}

// The product must not be picked yet, which the callers check: m_order and m_picks hold the same
// ids, and a second add would list the id twice and reset its pick.
void LabelPicks::add(const QString& productId, LabelPick pick)
{
    m_order.push_back(productId);
    m_picks.insert(productId, pick);
}

void LabelPicks::toggle(const QString& productId)
{
    if (m_picks.remove(productId) > 0)
        m_order.erase(std::remove(m_order.begin(), m_order.end(), productId), m_order.end());
    else
        add(productId, {});
    notify();
}

void LabelPicks::setQty(const QString& productId, int qty)
{
    const auto it = m_picks.find(productId);
    if (it == m_picks.end())
        return;
    // 0 becomes 1 and 1500 becomes 999.
    it->qty = std::clamp(qty, 1, kMaxLabelCopies);
    notify();
}

void LabelPicks::setCarton(const QString& productId, bool carton)
{
    const auto it = m_picks.find(productId);
    if (it == m_picks.end() || it->carton == carton)
        return;
    it->carton = carton;
    notify();
}

void LabelPicks::flipSkip(const QString& productId)
{
    const auto it = m_picks.find(productId);
    if (it == m_picks.end())
        return;
    it->skip = !it->skip;
    notify();
}

void LabelPicks::selectAllListed()
{
    if (!m_index)
        return;
    // New picks are appended in row order; those already there keep their copies and their piece
    // or pack choice.
    for (const int32_t position : *m_rows) {
        const QString& id = m_index->at(position).id;
        if (!m_picks.contains(id))
            add(id, {});
    }
    notify();
}

void LabelPicks::clear()
{
    m_order.clear();
    m_picks.clear();
    notify();
}

bool LabelPicks::scan(const QString& text)
{
    const QString code = latinizeBarcodeDigits(text.trimmed());
    if (code.isEmpty() || !m_index)
        return true;
    const std::optional<LabelProductIndex::ScanMatch> match = m_index->matchCode(code);
    if (!match && !m_complete) {
        // Perhaps a product past the first page: asked again once the whole catalog is here.
        m_laterScans.push_back(code);
        return true;
    }
    if (!match) {
        m_query.search = code;
        refilter();
        notify();
        return false;
    }
    const QString& id = m_index->at(match->position).id;
    const auto it = m_picks.find(id);
    // An existing pick only gains a copy, up to the limit, and stays piece or pack whichever
    // barcode was read; a new one takes that from the match.
    if (it != m_picks.end())
        it->qty = std::min(it->qty + 1, kMaxLabelCopies);
    else
        add(id, LabelPick { .carton = match->pack });
    // An earlier scan without a match may have left its code here, which would keep the list
    // narrowed to it.
    m_query.search.clear();
    refilter();
    notify();
    return true;
}

int LabelPicks::unresolved(const LabelSettings& settings) const
{
    if (!settings.content.barcode || !m_index)
        return 0;
    int count = 0;
    for (const QString& id : m_order) {
        const int32_t position = m_index->positionOf(id);
        if (position < 0)
            continue;
        // In a const method QHash's operator[] inserts nothing and returns a copy, which the
        // reference keeps alive.
        const LabelPick& pick = m_picks[id];
        if (!pick.carton && !pick.skip && !m_index->at(position).hasBarcode())
            ++count;
    }
    return count;
}

std::vector<LabelEntry> LabelPicks::entries() const
{
    std::vector<LabelEntry> entries;
    for (const QString& id : m_order) {
        if (std::optional<LabelEntry> entry = entryOf(id))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

std::optional<LabelEntry> LabelPicks::entryOf(const QString& productId) const
{
    const auto it = m_picks.constFind(productId);
    // One test for three cases: no index yet, not picked and not listed all end as -1, so `it` is
    // dereferenced below only when it points at a pick.
    const int32_t position = m_index && it != m_picks.constEnd() ? m_index->positionOf(productId) : -1;
    if (position < 0)
        return std::nullopt;
    const LabelPick& pick = *it;
    const LabelProduct& product = m_index->at(position);
    std::optional<QString> code;
    // A pack without a barcode of its own prints none and does not fall back to the piece's;
    // `skip` counts for pieces only.
    if (pick.carton) {
        if (product.pack && product.pack->barcode && !product.pack->barcode->trimmed().isEmpty())
            code = product.pack->barcode->trimmed();
    } else if (!pick.skip && product.hasBarcode()) {
        code = product.barcode->trimmed();
    }
    return LabelEntry { product, pick.qty, pick.carton, code };
}

void LabelPicks::notify()
{
    if (m_changed)
        m_changed();
}

} // namespace tarlex::labels
