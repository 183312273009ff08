/*
 * Applies one pulled page to the local database inside a single transaction. The reference part
 * goes first, since it yields the store id that the readers need; without it the id comes from the
 * local database. Then the changes are walked in the order of kindSteps, where each kind has a
 * function that reads an entry and writes it. The cursor and the reference hash are stored last. A
 * failing record is rethrown as PullRecordError, which leaves the transaction and undoes the page.
 */
#include "data/sync/pull_applier.h"

#include "data/db/kv_entry.h"
#include "data/db/table_access.h"
#include "data/sync/back_office_records.h"
#include "data/sync/catalog_pull.h"
#include "data/sync/codec.h"
#include "data/sync/floor_plan_records.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "data/sync/order_pull.h"
#include "data/sync/people_records.h"
#include "data/sync/promotion_records.h"
#include "data/sync/pull_steps.h"
#include "data/sync/reference_records.h"

#include <functional>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;
using Step = std::function<void(const Json& entry, const QString& storeId)>;
// A kind whose entries are read and applied together; gives the entries handed on.
using GroupStep = std::function<int64_t(const std::vector<Json>& entries, const QString& storeId)>;

// Pairs a kind with the code that applies it. A kind uses either step or group; apply looks at
// group first, so a step beside it would not run.
struct KindStep {
    SyncKind kind;
    Step step; // empty (and no group): the kind's records cannot be applied on this device yet
    GroupStep group = {};
};

void putKv(AppDatabase& app, const QString& key, const QString& value)
{
    writeKvEntry(app.db(), key, value);
}

// Serves the error messages; a record without an id gives an empty text, which PullRecordError
// leaves out.
QString entityIdOf(const Json& entry)
{
    const Json& id = codec::field(entry, "id");
    return id.is_null() ? QString() : codec::textOf(id);
}

// The order of this list is the order of writing, whatever order the page has: brands are applied
// before products even if the page names products first. A new kind needs a row here for its
// entries to be looked up. The lambdas hold app and clock by reference, so the list must not
// outlive them.
std::vector<KindStep> kindSteps(AppDatabase& app, const Clock& clock)
{
    using enum SyncKind;
    return {
        { categories, [&app](const Json& e, const QString& s) { applyPulledCategory(app, categoryFromPull(e, s)); } },
        { brands, [&app](const Json& e, const QString& s) { applyPulledBrand(app, brandFromPull(e, s)); } },
        { storeUnits, [&app](const Json& e, const QString& s) { applyPulledStoreUnit(app, storeUnitFromPull(e, s)); } },
        { products, [&app](const Json& e, const QString& s) { applyPulledProduct(app, productFromPull(e, s)); } },
        { customers, [&app](const Json& e, const QString& s) { applyPulledCustomer(app, customerFromPull(e, s)); } },
        { customerStatuses,
            [&app](const Json& e, const QString& s) { applyPulledCustomerStatus(app, customerStatusFromPull(e, s)); } },
        { customerLedgerEntries,
            [&app](const Json& e, const QString& s) { applyPulledLedgerEntry(app, ledgerEntryFromPull(e, s)); } },
        { cashierShifts, [&app](const Json& e, const QString& s) { applyPulledShift(app, shiftFromPull(e, s)); } },
        { orders, {},
            [&app, &clock](
                const std::vector<Json>& e, const QString& s) { return applyPulledOrders(app, clock, e, s); } },
        { reservations,
            [&app](const Json& e, const QString&) { applyPulledReservation(app, reservationFromPull(e)); } },
        { employees, [&app](const Json& e, const QString& s) { applyPulledEmployee(app, employeeFromPull(e, s)); } },
        { employeeAdvances,
            [&app](const Json& e, const QString& s) { applyPulledAdvance(app, employeeAdvanceFromPull(e, s)); } },
        { salaryPayouts,
            [&app](const Json& e, const QString& s) { applyPulledSalaryPayout(app, salaryPayoutFromPull(e, s)); } },
        { expenseCategories,
            [&app](
                const Json& e, const QString& s) { applyPulledExpenseCategory(app, expenseCategoryFromPull(e, s)); } },
        { expenses, [&app](const Json& e, const QString& s) { applyPulledExpense(app, expenseFromPull(e, s)); } },
        { promotions,
            [&app](const Json& e, const QString& s) {
                // One entry is read twice, for its columns and for its product ids. The result is
                // dropped, so a promotion that was not written still counts as applied.
                applyPulledPromotion(app, promotionFromPull(e, s), promotionProductIdsFromPull(e));
            } },
        { promotionCodes,
            [&app](const Json& e, const QString& s) { applyPulledPromotionCode(app, promotionCodeFromPull(e, s)); } },
    };
}

} // namespace

// The base class is initialised before the members, so the message is composed from the arguments
// before they are moved away. Kind "orders", id "o7" and reason "x" end the message with "orders
// o7: x"; without an id it ends with "orders: x".
PullRecordError::PullRecordError(QString kind, QString entityId, QString reason)
    : StateError(QStringLiteral("Abruf nicht anwendbar: ") + kind
        + (entityId.isEmpty() ? QString() : QStringLiteral(" ") + entityId) + QStringLiteral(": ") + reason)
    , m_kind(std::move(kind))
    , m_entityId(std::move(entityId))
    , m_reason(std::move(reason))
{
}

PullApplier::PullApplier(AppDatabase& database, const Clock& clock)
    : m_app(database)
    , m_clock(clock)
{
}

QString PullApplier::currentStoreId(AppDatabase& app)
{
    const std::vector<ResultRow> stores = app.db().select(QStringLiteral("SELECT id FROM stores LIMIT 1"));
    if (!stores.empty())
        return std::get<QString>(stores.front().values().at(0));
    if (const std::optional<QString> stored = kvEntryValue(app, QStringLiteral("storeId")))
        return *stored;
    // Raised outside the try blocks that wrap record failures, so it reaches the caller of apply
    // as a plain StateError.
    throw StateError(QStringLiteral("Abruf ohne Laden: erst Stammdaten (since = 0) holen."));
}

QString PullApplier::applyReference(const Json& block)
{
    // The id is read ahead of the real parsing so that an error can name the store even when
    // referenceFromPull fails.
    const Json& store = codec::field(block, "store");
    const Json& id = codec::field(store, "id");
    const QString storeId = id.is_null() ? QString() : codec::textOf(id);
    try {
        // Reading and writing share one time, so the clock cannot move between the two.
        const QDateTime now = m_clock.now();
        const PulledReference reference = referenceFromPull(block, now);
        applyPulledReference(m_app, reference, now);
        return reference.storeId();
    } catch (const TarlexError& e) {
        throw PullRecordError(QStringLiteral("reference"), storeId, e.message());
    } catch (const std::exception& e) {
        throw PullRecordError(QStringLiteral("reference"), storeId, QString::fromUtf8(e.what()));
    }
}

PullApplied PullApplier::apply(const Json& page)
{
    // Some steps open a transaction of their own inside this one; an exception passing through
    // here still has to undo the whole page, so none may be swallowed on the way.
    return m_app.db().transaction([&] {
        const Json& reference = codec::field(page, "reference");
        const QString storeId = reference.is_object() ? applyReference(reference) : currentStoreId(m_app);

        const Json changes = codec::mapOf(codec::field(page, "changes"));
        int64_t applied = 0;
        for (const KindStep& kind : kindSteps(m_app, m_clock)) {
            const std::vector<Json> entries = codec::listOfMaps(codec::field(changes, wireName(kind.kind).latin1()));
            // A group is called even with no entries, and its return value is added as it is,
            // because it may hand on a different number than it was given.
            if (kind.group) {
                applied += kind.group(entries, storeId); // names a failing record itself
                continue;
            }
            for (const Json& entry : entries) {
                const QString kindName = wireName(kind.kind);
                // Checked per entry, so a kind without a step does no harm until the page really
                // brings a record of it. Skipping the record instead would move the cursor past
                // it.
                if (!kind.step) {
                    throw PullRecordError(
                        kindName, entityIdOf(entry), QStringLiteral("Art kann hier noch nicht übernommen werden"));
                }
                // TarlexError is caught first for its own message; the second handler covers other
                // exceptions, such as the type errors of the JSON library.
                try {
                    kind.step(entry, storeId);
                } catch (const TarlexError& e) {
                    throw PullRecordError(kindName, entityIdOf(entry), e.message());
                } catch (const std::exception& e) {
                    throw PullRecordError(kindName, entityIdOf(entry), QString::fromUtf8(e.what()));
                }
                // Counts entries whose step returned, including those where the step kept the
                // local row.
                ++applied;
            }
        }

        PullApplied result;
        // A page without nextSince stores "0" as the cursor, and one without hasMore is taken as
        // the last.
        result.nextSince = codec::strOr(codec::field(page, "nextSince"), QStringLiteral("0"));
        result.refHash = codec::strOrNull(codec::field(page, "refHash"));
        result.hasMore = codec::boolOf(codec::field(page, "hasMore"), false);
        result.applied = applied;
        putKv(m_app, QStringLiteral("lastPullSeq"), result.nextSince);
        // A page without a hash leaves the stored one as it is.
        if (result.refHash)
            putKv(m_app, QStringLiteral("refHash"), *result.refHash);
        // These marks outlive the pages in between: if page A has hasMore true and page B false,
        // they stay after A and go with B. The removal belongs to the transaction, so it is undone
        // if the page fails.
        if (!result.hasMore) {
            remove(m_app.db(), m_app.kvEntries(), QStringLiteral("key LIKE 'sync.staleBill.%'"));
            remove(m_app.db(), m_app.kvEntries(), QStringLiteral("key = 'sync.packUnknown'"));
            remove(m_app.db(), m_app.kvEntries(), QStringLiteral("key = 'sync.unitsUnknown'"));
        }
        return result;
    });
}

} // namespace tarlex
